// SPDX-License-Identifier: GPL-3.0-or-later
// The document of the main window as a file: new, open, save, save as, the automatic save
// "LastTXT.rtf" in the data folder, printing and the printer set-up.
//
// The format switch of the text window (rich or plain) decides how every read and write
// goes: open sets it from the filter entry; save as writes the format the typed name's
// extension (or, for a bare name, the type showing) stands for and always ends with rich
// text.
#include "t_main.h"

#include "rtf_reader.h"

#include "common_file_dialog.h"
#include "rich_edit.h"
#include "save_target.h"

#include "platform/error.h"
#include "platform/prompts.h"

#include <QFileInfo>
#include <QTextCursor>
#include <QLabel>
#include <QPrinter>

namespace vellix {

namespace {
const QString kCaptionPrefix = QStringLiteral("Vellix - ");
const QString kVellix = QStringLiteral("Vellix");
const QString kAutomaticSaveName = QStringLiteral("LastTXT.rtf");
} // namespace

QString T_Main::automaticSavePath() const
{
    QString folder = settings ? settings().datenDir : QString();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + kAutomaticSaveName;
}

void T_Main::automaticSave()
{
    // Neither the file name, the caption nor the modified flag change.
    saveDocumentCopy(automaticSavePath());
}

void T_Main::saveDocumentCopy(const QString& path) const
{
    RichEdit1->saveToFile(path);
}

void T_Main::setDocumentFolder(const QString& folder)
{
    OpenDialog->setInitialDir(folder);
    SaveDialog->setInitialDir(folder);
}

void T_Main::FileNew()
{
    if (RichEdit1->isModified() && !confirm(tx_verwerfen))
        return;
    RichEdit1->clear();
    RichEdit1->setText(QString());
    RichEdit1->setModified(false);
    setCaption(kCaptionPrefix);
    Dateiname.clear();
}

void T_Main::insertRtfAtCaret(const QByteArray& rtf)
{
    QTextCursor cursor = RichEdit1->textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    RtfReader().read(rtf, cursor);
    cursor.endEditBlock();
    RichEdit1->setTextCursor(cursor);
    RichEdit1->setFocus();
}

bool T_Main::openRtfAsNew(const QByteArray& rtf)
{
    if (RichEdit1->isModified() && !confirm(tx_verwerfen))
        return false;
    RichEdit1->clear();
    QTextCursor cursor(RichEdit1->document());
    RtfReader().read(rtf, cursor);
    RichEdit1->setModified(true);
    setCaption(kCaptionPrefix);
    Dateiname.clear();
    RichEdit1->moveCursor(QTextCursor::Start);
    return true;
}

void T_Main::FileOpen()
{
    if (RichEdit1->isModified() && !confirm(tx_verwerfen))
        return;
    if (!OpenDialog->execute(this))
        return;
    const QString name = OpenDialog->fileName();

    // What a failed load must leave as it was: a name pointing at a file that did not load
    // would let the next save overwrite that file with the old text.
    const QString previousName = Dateiname;
    const QString previousCaption = caption_;
    const bool previousPlain = RichEdit1->isPlainTextMode();

    setCaption(kCaptionPrefix + name);
    RichEdit1->setPlainTextMode(OpenDialog->filterIndex() == 2);
    Dateiname = name;
    try {
        // Rich text mode falls back to plain text when the file is no RTF.
        RichEdit1->loadFromFile(name);
    } catch (...) {
        Dateiname = previousName;
        setCaption(previousCaption);
        RichEdit1->setPlainTextMode(previousPlain);
        throw;
    }
    RichEdit1->setModified(false);
    // The dialog offers no read-only option, so the text is editable after every open.
    RichEdit1->setReadOnly(false);
}

void T_Main::FileSaveItemClick()
{
    bool saved = false;
    if (!Dateiname.isEmpty()) {
        RichEdit1->saveToFile(Dateiname);
        saved = true;
    } else {
        saved = FileSaveAs();
    }
    // Only a written document counts as saved: a cancelled or refused save keeps the
    // modified flag, so that closing still asks.
    if (saved)
        RichEdit1->setModified(false);
}

void T_Main::Speichernunter1Click()
{
    FileSaveAs();
}

bool T_Main::FileSaveAs()
{
    // The switch follows the types the user picks in the dialog as they change; a cancelled
    // dialog puts it back, so that the next save still writes the document's own format.
    const bool plainBefore = RichEdit1->isPlainTextMode();
    if (!SaveDialog->execute(this)) {
        RichEdit1->setPlainTextMode(plainBefore);
        return false;
    }
    const int type = SaveDialog->filterIndex();
    const SaveTarget target = saveTargetFor(SaveDialog->fileName(),
                                            type == 1 ? TextFormat::Rich : TextFormat::Plain,
                                            SaveDialog->filterExtension(type));
    const QString& name = target.fileName;
    if (QFileInfo::exists(name) && !confirm(tx_ueberschreiben)) {
        RichEdit1->setPlainTextMode(plainBefore);
        return false;
    }

    setCaption(kCaptionPrefix + name);
    Dateiname = name;
    SaveDialog->setFileName(name);
    // The name's extension, or for a bare name the type showing, decides this write.
    RichEdit1->setPlainTextMode(target.format == TextFormat::Plain);
    try {
        RichEdit1->saveToFile(name);
    } catch (...) {
        RichEdit1->setPlainTextMode(false);
        throw;
    }
    RichEdit1->setModified(false);
    RichEdit1->setPlainTextMode(false);
    return true;
}

void T_Main::SaveDialogTypeChange(int filterIndex)
{
    RichEdit1->setPlainTextMode(filterIndex != 1);
}

void T_Main::FilePrint()
{
    QPrinter& p = printer();
    if (!prompts().printDialog(this, p))
        return;
    RichEdit1->print(p, printAreaFor(p.width(), p.height()), QStringLiteral("VellixPC-Text"));
}

void T_Main::FilePrintSetup()
{
    prompts().printSetup(this, printer());
}

} // namespace vellix
