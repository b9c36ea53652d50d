// SPDX-License-Identifier: GPL-3.0-or-later
// The document as a file: the questions before new, open and close, the format switch
// across open, save and save as, the automatic save and the failures.
#include "file_dialog_driver.h"
#include "main_window_fixture.h"

#include "editor/common_file_dialog.h"
#include "language/t_base_multi_lang.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

namespace vellix::test {
namespace {

using Kind = ShownPrompt::Kind;

// Tests the main window's handling of documents through MainWindowTest, which provides the window,
// the text widget, scripted prompts, the settings record and paths in a test folder. chosen()
// builds an accepted file dialog answer. In these answers filter 1 is the RTF entry and filter 2
// the text entry, which switches the text widget to plain text mode. Automatic saves go to
// LastTXT.rtf in the data folder. The tests cover the questions asked before close, new and open,
// how the format switch moves through open, save and save as, and how failed loads and saves are
// reported. RealFileDialogTest drives the real file dialog from the keyboard.
FileDialogResult chosen(const QString& file, int filter)
{
    return {true, file, filter};
}

// A file counts as RTF only if it starts with the "{\rtf" header.
bool isRtf(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

class DocumentsTest : public MainWindowTest {};

// --- questions -------------------------------------------------------------------------

struct CloseCase {
    const char* name;
    bool modified;
    bool autoSave;
    std::optional<bool> answer;  // unset: no question expected
    bool closes;
};

TEST_F(DocumentsTest, CloseAsksOnlyForAModifiedTextAndSavesAutomaticallyFirst)
{
    // A question comes only when the text is modified. The automatic save runs before that
    // question, so the file is written even when Cancel keeps the window open.
    const CloseCase cases[] = {
        {"unmodified, no automatic save", false, false, {}, true},
        {"unmodified, automatic save", false, true, {}, true},
        {"modified, OK", true, false, true, true},
        {"modified, Cancel", true, false, false, false},
        {"modified, automatic save, Cancel", true, true, false, false},
        {"modified, automatic save, OK", true, true, true, true},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case keeps answers and modified state from leaking into the next
        // case.
        makeWindow();
        prompts.shown.clear();
        const QString lastTxt = path(QStringLiteral("LastTXT.rtf"));
        // Removing the file first means that its existence afterwards proves this close wrote it.
        QFile::remove(lastTxt);
        settingsRecord.autoSave = c.autoSave;
        text().setText(QStringLiteral("Gescannter Text"));
        text().setModified(c.modified);
        if (c.answer)
            prompts.questionAnswers.push_back(*c.answer);

        // close() returns false when the answer is Cancel.
        EXPECT_EQ(window->close(), c.closes);
        EXPECT_EQ(prompts.count(Kind::Question), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(prompts.lastText(Kind::Question), QStringLiteral("PROGRAMM OHNE SPEICHERN BEENDEN"));
            EXPECT_EQ(prompts.shown.last().caption, QStringLiteral("Vellix"));
        }
        EXPECT_EQ(QFile::exists(lastTxt), c.autoSave);
        if (c.autoSave) {
            EXPECT_TRUE(isRtf(readAll(lastTxt)));
        }
        // The automatic save does not count as saving the document.
        EXPECT_EQ(text().isModified(), c.modified);
    }
}

TEST_F(DocumentsTest, FailedAutomaticSaveSwitchesItOffSilentlyAndTheQuestionFollows)
{
    settingsRecord.autoSave = true;
    // This folder does not exist, so the automatic save fails.
    settingsRecord.datenDir = path(QStringLiteral("missing/folder/"));
    text().setText(QStringLiteral("x"));
    text().setModified(true);
    prompts.questionAnswers = {false};
    EXPECT_FALSE(window->FormCloseQuery());
    // The failure only switches the automatic save off and counts the switch; no error is shown,
    // and the question still follows.
    EXPECT_EQ(autoSaveSwitchedOff, 1);
    EXPECT_EQ(prompts.count(Kind::Error), 0);
    EXPECT_EQ(prompts.count(Kind::Question), 1);

    // The table command does the same before it shows the table.
    int tables = 0;
    // The table window is replaced by a counter, so the test only sees that the table was reached.
    window->showTabelle = [&] { ++tables; };
    // The failed save switched the setting off, so it is turned on again for the table command to
    // try, and fail, a second time.
    settingsRecord.autoSave = true;
    window->B_tabelle->click();
    EXPECT_EQ(autoSaveSwitchedOff, 2);
    EXPECT_EQ(tables, 1);
}

TEST_F(DocumentsTest, TableCommandSavesAutomaticallyBeforeTheTableShows)
{
    settingsRecord.autoSave = true;
    text().setText(QStringLiteral("a\tb"));
    bool savedBefore = false;
    // Checks for the file at the moment the table would show, which proves the save came first.
    window->showTabelle = [&] { savedBefore = QFile::exists(path(QStringLiteral("LastTXT.rtf"))); };
    window->action(QStringLiteral("Tabellenbearbeitung"))->trigger();
    EXPECT_TRUE(savedBefore);
}

struct DiscardCase {
    const char* command;
    bool modified;
    std::optional<bool> answer;
    bool changes;
};

TEST_F(DocumentsTest, NewAndOpenAskBeforeDiscardingChanges)
{
    const QString other = path(QStringLiteral("other.txt"));
    writeAll(other, "Anderer Text");
    const DiscardCase cases[] = {
        {"Neu1", false, {}, true}, {"Neu1", true, false, false}, {"Neu1", true, true, true},
        {"ffnen1", false, {}, true}, {"ffnen1", true, false, false}, {"ffnen1", true, true, true},
    };
    for (const DiscardCase& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.modified ? " modified" : "") +
                     (c.answer ? (*c.answer ? " OK" : " Cancel") : ""));
        makeWindow();
        prompts.shown.clear();
        text().setText(QStringLiteral("Mein Text"));
        text().setModified(c.modified);
        if (c.answer)
            prompts.questionAnswers.push_back(*c.answer);
        // "Neu1" and "ffnen1" are the action names of New and Open.
        const bool opening = QLatin1String(c.command) == QLatin1String("ffnen1");
        // A file answer is queued only when the command goes ahead; a refused question never
        // reaches the file dialog.
        if (opening && c.changes)
            prompts.fileAnswers.push_back(chosen(other, 2));

        window->action(QLatin1String(c.command))->trigger();

        EXPECT_EQ(prompts.count(Kind::Question), c.answer ? 1 : 0);
        if (c.answer) {
            EXPECT_EQ(prompts.lastText(Kind::Question), QStringLiteral("Änderungen (im Textfenster) verwerfen ?"));
        }
        EXPECT_EQ(prompts.count(Kind::OpenFile), opening && c.changes ? 1 : 0);
        // A refused question leaves the text, its modified flag and the window title as they were.
        if (!c.changes) {
            EXPECT_EQ(text().text(), QStringLiteral("Mein Text"));
            EXPECT_TRUE(text().isModified());
            EXPECT_EQ(window->windowTitle(), QStringLiteral("VELLIX"));
        } else {
            EXPECT_EQ(text().text(), opening ? QStringLiteral("Anderer Text") : QString());
            EXPECT_FALSE(text().isModified());
            // After New the name is empty, so the title ends with the separator alone.
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Vellix - ") + (opening ? other : QString()));
            EXPECT_EQ(window->dateiname(), opening ? other : QString());
        }
    }
}

TEST_F(DocumentsTest, NewKeepsTheFormatSwitch)
{
    // Plain text mode survives New.
    text().setPlainTextMode(true);
    window->FileNew();
    EXPECT_TRUE(text().isPlainTextMode());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vellix - "));
}

// --- files -----------------------------------------------------------------------------

TEST_F(DocumentsTest, TheFormatSwitchAcrossOpenSaveAndSaveAs)
{
    // Each case: prepare a file, run commands, check what lands in the file.
    const QString txt = path(QStringLiteral("notes.txt"));

    {
        SCOPED_TRACE("a .txt opened through the RTF entry is read as plain text, saved as RTF");
        makeWindow();
        writeAll(txt, "Zeile 1\r\nZeile 2");
        prompts.fileAnswers = {chosen(txt, 1)};
        // The RTF entry reads the .txt as plain text but leaves plain text mode off, so the next
        // save writes RTF.
        window->FileOpen();
        EXPECT_EQ(text().text(), QStringLiteral("Zeile 1\r\nZeile 2"));
        EXPECT_FALSE(text().isPlainTextMode());
        text().setText(QStringLiteral("Zeile 1\r\nZeile 2!"));
        window->FileSaveItemClick();
        EXPECT_TRUE(isRtf(readAll(txt)));
        EXPECT_FALSE(text().isModified());
    }
    {
        SCOPED_TRACE("opened through the text entry, every save writes plain text");
        makeWindow();
        writeAll(txt, "Zeile 1\r\nZeile 2");
        prompts.fileAnswers = {chosen(txt, 2)};
        window->FileOpen();
        // The text entry turns plain text mode on, and the mode holds for every later save.
        EXPECT_TRUE(text().isPlainTextMode());
        text().setText(QStringLiteral("Neu\r\nText"));
        window->FileSaveItemClick();
        EXPECT_EQ(readAll(txt), QByteArray("Neu\r\nText"));
        window->FileSaveItemClick();
        EXPECT_EQ(readAll(txt), QByteArray("Neu\r\nText"));
    }
    {
        SCOPED_TRACE("save as .txt writes plain text; the next save writes RTF to the same file");
        makeWindow();
        const QString target = path(QStringLiteral("out.txt"));
        text().setText(QStringLiteral("Hallo"));
        prompts.fileAnswers = {chosen(target, 1)};
        // The typed .txt extension writes plain text even under the RTF entry, without turning the
        // mode on, so the next save writes RTF to the same file.
        window->Speichernunter1Click();
        EXPECT_EQ(readAll(target), QByteArray("Hallo"));
        EXPECT_FALSE(text().isPlainTextMode());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Vellix - ") + target);
        window->FileSaveItemClick();
        EXPECT_TRUE(isRtf(readAll(target)));
    }
    {
        SCOPED_TRACE("a bare name takes the extension of the chosen type");
        makeWindow();
        text().setText(QStringLiteral("Hallo"));
        // The two dialogs are answered in order. "bare" gets .txt from filter 2 and "rich" gets
        // .rtf from filter 1, and the last save names the document.
        prompts.fileAnswers = {chosen(path(QStringLiteral("bare")), 2), chosen(path(QStringLiteral("rich")), 1)};
        window->Speichernunter1Click();
        window->Speichernunter1Click();
        EXPECT_EQ(readAll(path(QStringLiteral("bare.txt"))), QByteArray("Hallo"));
        EXPECT_TRUE(isRtf(readAll(path(QStringLiteral("rich.rtf")))));
        EXPECT_EQ(window->dateiname(), path(QStringLiteral("rich.rtf")));
    }
}

TEST_F(DocumentsTest, SaveAsWritesTheFormatTheTypedExtensionNamesWhateverTypeShows)
{
    text().setText(QStringLiteral("Brief"));
    // Saved once as Text: the dialog comes back with "Text" showing.
    prompts.fileAnswers = {chosen(path(QStringLiteral("first")), 2)};
    ASSERT_TRUE(window->FileSaveAs());
    EXPECT_EQ(readAll(path(QStringLiteral("first.txt"))), QByteArray("Brief"));

    // The typed extension decides the format whatever type is showing, and its case is ignored.
    const struct { const char* typed; int type; bool rtf; } cases[] = {
        {"letter.rtf", 2, true},
        {"LETTER2.RTF", 2, true},
        {"notes.txt", 1, false},
        {"notes2.TxT", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.fileAnswers = {chosen(path(QLatin1String(c.typed)), c.type)};
        ASSERT_TRUE(window->FileSaveAs());
        const QByteArray written = readAll(path(QLatin1String(c.typed)));
        EXPECT_EQ(isRtf(written), c.rtf);
        EXPECT_EQ(window->dateiname(), path(QLatin1String(c.typed)));
        // However the save as ran, plain text mode is off afterwards.
        EXPECT_FALSE(text().isPlainTextMode()) << "save as ends with rich text";
    }
}

TEST_F(DocumentsTest, TypePickedInTheSaveDialogSwitchesAtOnceAndACancelPutsItBack)
{
    text().setText(QStringLiteral("Brief"));
    bool plainWhileOpen = false;
    // typeChange fires while the dialog is still open, so the lambda sees the switch at that
    // moment.
    QObject::connect(window->SaveDialog, &CommonFileDialog::typeChange, window.get(),
            [&] { plainWhileOpen = text().isPlainTextMode(); });

    // The scripted dialog picks type 2 and is then cancelled.
    prompts.typePicks = {{2}};
    prompts.fileAnswers = {FileDialogResult{}};
    // FileSaveAs returns false on cancel, and the switch goes back to rich text.
    EXPECT_FALSE(window->FileSaveAs());
    EXPECT_TRUE(plainWhileOpen) << "the pick switches at once";
    EXPECT_FALSE(text().isPlainTextMode()) << "a cancelled dialog leaves the switch as it was";

    // Picks 2 and then 1, so the dialog ends on RTF and the bare "brief" becomes brief.rtf.
    prompts.typePicks = {{2, 1}};
    prompts.fileAnswers = {chosen(path(QStringLiteral("brief")), 1)};
    ASSERT_TRUE(window->FileSaveAs());
    EXPECT_TRUE(isRtf(readAll(path(QStringLiteral("brief.rtf")))));
}

// The real dialog, driven at the keyboard as a user would.
class RealFileDialogTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The real file dialog replaces the scripted answers; the document folder is set so that
        // the dialog opens in the test folder.
        prompts.realFileDialogs = true;
        window->setDocumentFolder(dir.path());
    }
};

TEST_F(RealFileDialogTest, ALetterTypedAsRtfAfterATextSaveIsWrittenAsRtf)
{
    text().setText(QStringLiteral("Lieber Hans"));
    {
        FileDialogDriver user(1, QStringLiteral("first"));  // Down: "Text (.txt)"
        window->action(QStringLiteral("Speichernunter1"))->trigger();
        ASSERT_TRUE(user.sawDialog);
        EXPECT_FALSE(user.refused);
        // The type shown when the dialog closes is the full filter text of the entry chosen.
        EXPECT_EQ(user.typeShownAtEnd, QStringLiteral("Text (.txt) (*.txt)"));
    }
    EXPECT_EQ(readAll(path(QStringLiteral("first.txt"))), QByteArray("Lieber Hans"));
    {
        FileDialogDriver user(0, QStringLiteral("letter.rtf"));
        window->action(QStringLiteral("Speichernunter1"))->trigger();
        ASSERT_TRUE(user.sawDialog);
        // The second dialog opens with the type last used, yet the typed .rtf extension still
        // wins.
        EXPECT_EQ(user.typeShownAtStart, QStringLiteral("Text (.txt) (*.txt)"));
    }
    const QByteArray letter = readAll(path(QStringLiteral("letter.rtf")));
    EXPECT_TRUE(isRtf(letter)) << letter.left(40).toStdString();
    EXPECT_EQ(window->dateiname(), path(QStringLiteral("letter.rtf")));
}

TEST_F(RealFileDialogTest, ABareNameFindsTheFileOfTheTypeShowingOrUnderEveryFileTheFileAsTyped)
{
    writeAll(path(QStringLiteral("README")), "Liesmich");
    writeAll(path(QStringLiteral("brief.rtf")), "{\\rtf1 Brief}");
    const struct { int steps; const char* typed; const char* file; const char* text; } cases[] = {
        {2, "README", "README", "Liesmich"},   // "*.*", the third type
        {0, "brief", "brief.rtf", "Brief"},    // "*.rtf" adds its extension
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        makeWindow();
        window->setDocumentFolder(dir.path());
        // The driver presses Down steps times in the type list and then types the name.
        FileDialogDriver user(c.steps, QLatin1String(c.typed));
        window->action(QStringLiteral("ffnen1"))->trigger();
        ASSERT_TRUE(user.sawDialog);
        EXPECT_FALSE(user.refused) << "the dialog would not open the name";
        EXPECT_EQ(window->dateiname(), path(QLatin1String(c.file)));
        EXPECT_EQ(text().text(), QLatin1String(c.text));
    }
}

TEST_F(DocumentsTest, SaveAsOntoAnExistingFileAsksAndCancelLeavesEverything)
{
    const QString existing = path(QStringLiteral("old.rtf"));
    writeAll(existing, "{\\rtf1 alt}");
    text().setText(QStringLiteral("neu"));
    text().setModified(true);

    prompts.fileAnswers = {chosen(existing, 1)};
    prompts.questionAnswers = {false};
    // Refusing to overwrite makes save as return false and leaves the file, the name, the title
    // and the modified flag untouched.
    EXPECT_FALSE(window->FileSaveAs());
    EXPECT_EQ(prompts.lastText(Kind::Question), QStringLiteral("Datei überschreiben"));
    EXPECT_EQ(readAll(existing), QByteArray("{\\rtf1 alt}"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VELLIX"));
    EXPECT_TRUE(window->dateiname().isEmpty());
    EXPECT_TRUE(text().isModified());

    prompts.fileAnswers = {chosen(existing, 1)};
    prompts.questionAnswers = {true};
    // Accepting overwrites the file and clears the modified flag.
    EXPECT_TRUE(window->FileSaveAs());
    EXPECT_TRUE(readAll(existing).contains("neu"));
    EXPECT_FALSE(text().isModified());
}

TEST_F(DocumentsTest, SaveThatWritesNothingKeepsTheModifiedFlag)
{
    text().setText(QStringLiteral("ungesichert"));
    text().setModified(true);
    {
        SCOPED_TRACE("save dialog cancelled");
        prompts.fileAnswers = {FileDialogResult{}};
        // The document has no name yet, so Save goes through the save as dialog.
        window->action(QStringLiteral("Speichern1"))->trigger();
        EXPECT_TRUE(text().isModified());
    }
    {
        SCOPED_TRACE("overwrite refused");
        const QString existing = path(QStringLiteral("da.rtf"));
        writeAll(existing, "x");
        prompts.fileAnswers = {chosen(existing, 1)};
        prompts.questionAnswers = {false};
        window->action(QStringLiteral("Speichern1"))->trigger();
        EXPECT_TRUE(text().isModified());
    }
    {
        SCOPED_TRACE("the write fails: the error shows and the flag stays");
        // The folder is missing, so the write fails.
        prompts.fileAnswers = {chosen(path(QStringLiteral("no/such/folder/x.rtf")), 1)};
        window->action(QStringLiteral("Speichern1"))->trigger();
        EXPECT_EQ(prompts.count(Kind::Error), 1);
        EXPECT_TRUE(text().isModified());
        EXPECT_FALSE(text().isPlainTextMode());
        // Closing still asks, so the text cannot be lost unawares.
        prompts.questionAnswers = {false};
        EXPECT_FALSE(window->close());
    }
}

TEST_F(DocumentsTest, FailedOpenKeepsNameCaptionAndText)
{
    // Save as first names the document, so the failed open below has a name to keep.
    const QString mine = path(QStringLiteral("mine.rtf"));
    text().setText(QStringLiteral("Mein Text"));
    prompts.fileAnswers = {chosen(mine, 1)};
    ASSERT_TRUE(window->FileSaveAs());

    // Filter 2 would switch to plain text mode, but a failed open leaves the mode off.
    prompts.fileAnswers = {chosen(path(QStringLiteral("gone.txt")), 2)};
    window->action(QStringLiteral("ffnen1"))->trigger();
    EXPECT_EQ(prompts.count(Kind::Error), 1);
    EXPECT_EQ(window->dateiname(), mine);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vellix - ") + mine);
    EXPECT_EQ(text().text(), QStringLiteral("Mein Text"));
    EXPECT_FALSE(text().isPlainTextMode());
}

TEST_F(DocumentsTest, LoadAndSaveFailuresSpeakTheInterfaceLanguage)
{
    struct Case {
        int language;
        const char* open;  // %1: the missing file
        const char* save;  // %1: the file in a missing folder
    };
    const Case cases[] = {
        {0, "Die Datei \"%1\" kann nicht geöffnet werden: Die Datei oder der Ordner existiert nicht.",
         "Die Datei \"%1\" kann nicht gespeichert werden: Die Datei oder der Ordner existiert nicht. "
         "Eine vorhandene Datei dieses Namens bleibt unverändert."},
        {1, "The file \"%1\" cannot be opened: No such file or folder.",
         "The file \"%1\" cannot be saved: No such file or folder. An existing file of that name is left as it was."},
        {2, "Impossible d'ouvrir le fichier « %1 » : Fichier ou dossier inexistant.",
         "Impossible d'enregistrer le fichier « %1 » : Fichier ou dossier inexistant. "
         "Un fichier existant de ce nom reste inchangé."},
        {3, "No se puede abrir el archivo \"%1\": No existe el archivo o la carpeta.",
         "No se puede guardar el archivo \"%1\": No existe el archivo o la carpeta. "
         "Un archivo existente con ese nombre queda sin cambios."},
        {4, "Impossibile aprire il file \"%1\": File o cartella inesistente.",
         "Impossibile salvare il file \"%1\": File o cartella inesistente. Un file esistente con quel nome resta invariato."},
    };
    const QString gone = path(QStringLiteral("gone.rtf"));
    const QString nowhere = path(QStringLiteral("no/such/folder/x.rtf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        TBaseMultiLang::SetGlobalLanguage(static_cast<quint8>(c.language));
        prompts.fileAnswers = {chosen(gone, 1)};
        window->action(QStringLiteral("ffnen1"))->trigger();
        // %1 is replaced by the full path that could not be opened.
        EXPECT_EQ(prompts.lastText(Kind::Error), QString::fromUtf8(c.open).arg(gone));
        prompts.fileAnswers = {chosen(nowhere, 1)};
        window->action(QStringLiteral("Speichernunter1"))->trigger();
        // The save message adds that an existing file of that name is left unchanged.
        EXPECT_EQ(prompts.lastText(Kind::Error), QString::fromUtf8(c.save).arg(nowhere));
    }
    // The global language is shared, so later tests get it back at 0.
    TBaseMultiLang::SetGlobalLanguage(0);
}

TEST_F(DocumentsTest, AutomaticSaveIsWrittenBesideANamedDocumentAndNeverNamed)
{
    const QString named = path(QStringLiteral("brief.rtf"));
    text().setText(QStringLiteral("Brief"));
    prompts.fileAnswers = {chosen(named, 1)};
    ASSERT_TRUE(window->FileSaveAs());
    text().setText(QStringLiteral("Brief, weiter"));

    // The automatic save writes only LastTXT.rtf. The named document keeps its file contents, its
    // name, its title and its modified flag.
    window->automaticSave();
    EXPECT_TRUE(readAll(path(QStringLiteral("LastTXT.rtf"))).contains("weiter"));
    EXPECT_FALSE(readAll(named).contains("weiter"));
    EXPECT_EQ(window->dateiname(), named);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vellix - ") + named);
    EXPECT_TRUE(text().isModified());

    // In plain text mode the automatic save writes plain text, whatever its name says.
    text().setPlainTextMode(true);
    window->automaticSave();
    // The mode, not the .rtf extension of LastTXT.rtf, decides the format: the file now holds
    // plain text.
    EXPECT_EQ(readAll(path(QStringLiteral("LastTXT.rtf"))), QByteArray("Brief, weiter"));
}

TEST_F(DocumentsTest, DialogsStartInTheDataFolderAndRememberTheirChoice)
{
    window->setDocumentFolder(path(QStringLiteral("daten")));
    prompts.fileAnswers = {FileDialogResult{}};
    window->FileOpen();
    ASSERT_EQ(prompts.fileRequests.size(), 1);
    const FileDialogRequest& open = prompts.fileRequests.first();
    // The open dialog starts in the document folder, titled "Öffnen", with three filters.
    EXPECT_EQ(open.directory, path(QStringLiteral("daten")));
    EXPECT_EQ(open.title, QStringLiteral("Öffnen"));
    EXPECT_EQ(open.filters.size(), 3);

    const QString file = path(QStringLiteral("a.txt"));
    writeAll(file, "a");
    // The second open is cancelled, so the request it made shows what the dialog remembered from
    // the first.
    prompts.fileAnswers = {chosen(file, 2), FileDialogResult{}};
    window->FileOpen();
    window->FileOpen();
    EXPECT_EQ(prompts.fileRequests.last().fileName, file);
    EXPECT_EQ(prompts.fileRequests.last().filterIndex, 2);
}

// The archive's Insert and Open: RTF at the caret as one undo step, and RTF as a new document
// after the question about a modified text.
TEST_F(DocumentsTest, ArchivedTextGoesInAtTheCaretOrAsANewDocument)
{
    const QByteArray rtf = "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\cf1 aus dem Archiv}";
    text().setText(QStringLiteral("vorher nachher"));
    // The caret sits at 7, between "vorher " and "nachher", with nothing selected.
    text().select(7, 0);
    window->insertRtfAtCaret(rtf);
    EXPECT_EQ(text().text(), QStringLiteral("vorher aus dem Archivnachher"));
    text().undo();
    // A single undo removes the whole inserted text.
    EXPECT_EQ(text().text(), QStringLiteral("vorher nachher")) << "one undo step";

    text().setModified(true);
    prompts.questionAnswers = {false};
    // With the text modified, refusing the question returns false and keeps the text.
    EXPECT_FALSE(window->openRtfAsNew(rtf));
    EXPECT_EQ(text().text(), QStringLiteral("vorher nachher"));
    prompts.questionAnswers = {true};
    EXPECT_TRUE(window->openRtfAsNew(rtf));
    EXPECT_EQ(text().text(), QStringLiteral("aus dem Archiv"));
    EXPECT_TRUE(window->dateiname().isEmpty());
    // The archived text has no file behind it, so it starts out modified with an empty name.
    EXPECT_TRUE(text().isModified()) << "not saved anywhere yet";
}

} // namespace
} // namespace vellix::test
