// SPDX-License-Identifier: GPL-3.0-or-later
// The archive window with its real translation table, driven by the keyboard: the list newest
// first, the search as it is typed, Insert into a text window as one undo step, Delete after
// the question, Export through the file dialog, and the names screen readers read.
#include "archive/fetch_archive.h"
#include "archive/t_archiv.h"
#include "archive_fixture.h"
#include "editor/rich_edit.h"
#include "editor/rtf_reader.h"
#include "language/resources.h"
#include "language/t_base_multi_lang.h"
#include "language/t_multi_lang.h"
#include "support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QKeySequence>
#include <QRadioButton>
#include <QSet>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>

using namespace vellix;
using namespace vellix::archive;
using namespace vellix::test;

namespace {

// An archive of three fetches, shown in an archive window in language 1. Inserts reach a RichEdit
// through a hook, and the keep-days setting reaches a plain field.
class ArchiveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        initLanguageResources();
        // Language 1 is the one whose texts the expectations below quote, such as "Found in" and
        // "Size on disk: ".
        TBaseMultiLang::SetGlobalLanguage(1);
        archive = std::make_unique<FetchArchive>(dir.filePath(QStringLiteral("a.sqlite")));
        ASSERT_TRUE(archive->open().ok);
        const char* fetches[] = {"Das Zitat aus dem März", "Zweiter Text über Bücher", "Dritter Text"};
        qint64 time = 1'700'000'000'000;
        for (const char* text : fetches) {
            QTextDocument document;
            // Quality class 0 for every character, which the fixture colours red.
            appendScans(document, {{QString::fromUtf8(text), 0}});
            archive->storeFetch(document, 0, document.characterCount() - 1, {time += 60000, QStringLiteral("COM 2"), 38400, {}, 1});
            // Marking the pen erased after each fetch makes the next one a new fetch rather than a
            // resend of old scans.
            archive->penErased(QStringLiteral("COM 2"));
        }
        window = std::make_unique<T_Archiv>(archive.get());
        installMultiLang(window.get(), QStringLiteral("T_Archiv"));
        window->followLanguage();
        T_Archiv::Hooks hooks;
        // The edit block makes the whole RTF insertion a single undo step, which the insert test
        // checks with one undo.
        hooks.insertRtf = [this](const QByteArray& rtf) {
            QTextCursor cursor = edit.textCursor();
            cursor.beginEditBlock();
            RtfReader().read(rtf, cursor);
            cursor.endEditBlock();
        };
        // Both hooks work on keepDays, so a test reads the stored setting from the fixture.
        hooks.keepDays = [this] { return keepDays; };
        hooks.setKeepDays = [this](int days) { keepDays = days; };
        window->setHooks(hooks);
        window->showArchive();
        // Waiting for activation lets focus changes and key clicks reach the window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        // The window is destroyed first; then the global language goes back to 0, the language
        // other tests start in.
        window.reset();
        TBaseMultiLang::SetGlobalLanguage(0);
    }

    // A button reached by the keyboard and pressed with the space bar.
    static void press(QAbstractButton* button)
    {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }

    QStringList column(int c) const
    {
        QStringList out;
        // Reads the displayed text of column c in each row of the list's model.
        QAbstractItemModel* model = window->Liste->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, c).data().toString();
        return out;
    }

    ScriptedPrompts prompts;
    QTemporaryDir dir;
    std::unique_ptr<FetchArchive> archive;
    std::unique_ptr<T_Archiv> window;
    RichEdit edit;
    int keepDays = 0;
};

} // namespace

TEST_F(ArchiveWindow, ListsNewestFirstAndSearchesAsTyped)
{
    // Each fetch was stored one minute after the one before, so the last stored comes first.
    EXPECT_EQ(column(3), (QStringList{QStringLiteral("Dritter Text"), QStringLiteral("Zweiter Text über Bücher"),
                                      QStringLiteral("Das Zitat aus dem März")}));
    EXPECT_EQ(column(2), (QStringList(3, QStringLiteral("100.0 %"))));
    EXPECT_EQ(window->Vorschau->toPlainText(), QStringLiteral("Dritter Text")) << "the newest is shown";

    // A prefix of a word is enough: "ub" finds "über". The column then shows the hit marked with »
    // and «, its header changes, and the preview follows the only hit.
    QTest::keyClicks(window->Suche, QStringLiteral("ub"));
    EXPECT_EQ(column(3), QStringList{QStringLiteral("Zweiter Text »über« Bücher")});
    EXPECT_EQ(window->Liste->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Found in"));
    EXPECT_EQ(window->Vorschau->toPlainText(), QStringLiteral("Zweiter Text über Bücher"));
    QTest::keyClick(window->Suche, Qt::Key_Backspace);
    QTest::keyClick(window->Suche, Qt::Key_Backspace);
    // Two backspaces empty the field; "MARZ" then finds "März" regardless of case and the umlaut.
    QTest::keyClicks(window->Suche, QStringLiteral("MARZ"));
    EXPECT_EQ(column(3), QStringList{QStringLiteral("Das Zitat aus dem »März«")});
}

TEST_F(ArchiveWindow, InsertIsOneUndoStepAndKeepsTheColours)
{
    edit.setPlainText(QStringLiteral("vorher "));
    edit.moveCursor(QTextCursor::End);
    // The search leaves the Zitat fetch as the only row, and Insert takes that fetch.
    QTest::keyClicks(window->Suche, QStringLiteral("zitat"));
    press(window->B_Einfuegen);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("vorher Das Zitat aus dem März"));
    QTextCursor at(edit.document());
    // "vorher " fills positions 0 to 6, so the format at 10 is that of the s of "Das", which is
    // part of the inserted text.
    at.setPosition(10);
    EXPECT_EQ(at.charFormat().foreground().color(), QColor(Qt::red)) << "quality class 0 is red in the fixture";
    // A single undo removes the whole insertion.
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("vorher "));
}

TEST_F(ArchiveWindow, DeleteAsksFirst)
{
    window->Liste->setFocus();
    // The first question is answered no, the second yes.
    prompts.questionAnswers = {false, true};
    QTest::keyClick(window->Liste, Qt::Key_Delete);
    EXPECT_EQ(archive->count(), 3) << "Cancel keeps it";
    // The button asks again; after the yes, the selected fetch, the newest, is gone.
    press(window->B_Loeschen);
    EXPECT_EQ(archive->count(), 2);
    EXPECT_EQ(prompts.count(ShownPrompt::Question), 2);
    EXPECT_TRUE(prompts.lastText(ShownPrompt::Question).startsWith(QStringLiteral("Delete the fetch of ")));
    EXPECT_EQ(column(3), (QStringList{QStringLiteral("Zweiter Text über Bücher"), QStringLiteral("Das Zitat aus dem März")}));
}

TEST_F(ArchiveWindow, ExportWritesRtfOrText)
{
    for (int filter : {1, 2}) {
        const QString path = dir.filePath(filter == 1 ? QStringLiteral("out.rtf") : QStringLiteral("out.txt"));
        // The scripted dialog returns the path and filter 1 for RTF or 2 for plain text; the text
        // file holds only "Dritter Text", the fetch selected at the start.
        prompts.fileAnswers = {FileDialogResult{true, path, filter}};
        press(window->B_Export);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << filter;
        const QByteArray bytes = file.readAll();
        if (filter == 1)
            EXPECT_TRUE(bytes.startsWith("{\\rtf1")) << bytes.left(40).constData();
        else
            EXPECT_EQ(bytes, QByteArray("Dritter Text"));
    }
}

TEST_F(ArchiveWindow, KeepOnlyTheLastDaysIsStored)
{
    // Choosing the days option stores the spin box's current value through the hook and enables
    // the box.
    press(window->R_Tage);
    EXPECT_EQ(keepDays, window->Tage->value());
    EXPECT_TRUE(window->Tage->isEnabled());
    EXPECT_EQ(archive->count(), 3) << "nothing goes before the next fetch is stored";
    // Choosing to keep all stores 0 through the same hook.
    press(window->R_Alle);
    EXPECT_EQ(keepDays, 0);
    EXPECT_TRUE(window->L_Groesse->text().startsWith(QStringLiteral("Size on disk: ")));
}

TEST_F(ArchiveWindow, EveryControlHasANameInTheInterfaceLanguage)
{
    for (quint8 language = 0; language < 5; ++language) {
        TBaseMultiLang::SetGlobalLanguage(language);
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Hidden and unfocusable widgets and labels are not judged, nor are the inner parts of
            // the list, preview, spin box and search field, which are named through their owners.
            if (!w->isVisibleTo(window.get()) || w->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel*>(w))
                continue;
            if (w == window->Liste->viewport() || w->parent() == window->Liste || w->parent() == window->Vorschau
                || w->parent() == window->Tage || w->parent() == window->Suche)
                continue;
            // The name judged is a button's text, else its buddy label's text, else the accessible
            // name.
            QString name = w->accessibleName();
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                name = b->text();
            else if (QLabel* buddy = [&]() -> QLabel* {
                         for (QLabel* l : window->findChildren<QLabel*>())
                             if (l->buddy() == w)
                                 return l;
                         return nullptr;
                     }())
                name = buddy->text();
            EXPECT_FALSE(name.isEmpty()) << w->objectName().toStdString() << " in language " << int(language);
        }
    }
}

TEST_F(ArchiveWindow, AcceleratorsDoNotClashInAnyLanguage)
{
    for (quint8 language = 0; language < 5; ++language) {
        TBaseMultiLang::SetGlobalLanguage(language);
        // keys starts empty for each language, so an accelerator need only be unique within one
        // language.
        QSet<int> keys;
        QStringList captions;
        for (QPushButton* b : window->findChildren<QPushButton*>())
            captions << b->text();
        captions << window->R_Alle->text() << window->R_Tage->text();
        for (QLabel* l : {window->L_Suche, window->L_Liste, window->L_Vorschau})
            captions << l->text();
        for (const QString& caption : captions) {
            // mnemonic() gives the key of the ampersand letter; with none it returns an empty
            // sequence, whose first key converts to 0.
            const int key = QKeySequence::mnemonic(caption)[0].toCombined();
            EXPECT_NE(key, 0) << caption.toStdString() << " has no accelerator in language " << int(language);
            EXPECT_FALSE(keys.contains(key)) << caption.toStdString() << " shares its accelerator in language " << int(language);
            keys.insert(key);
        }
    }
}
