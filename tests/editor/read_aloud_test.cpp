// SPDX-License-Identifier: GPL-3.0-or-later
// Reading aloud in the main window, as the user meets it: the command by its key, menu, tool
// bar button and context menu; the word being heard marked in view and never an edit; the same
// key pauses and resumes, Escape stops, typing stops; no sound device is a message, not a
// hang; Save as Audio writes a WAV file whole, or leaves the old one on Cancel or failure.
#include "editor/read_aloud_commands.h"
#include "editor/spoken_word_marker.h"
#include "editor/status_line.h"
#include "editor/scan_quality.h"
#include "language/t_base_multi_lang.h"
#include "language/t_multi_lang.h"
#include "main_window_fixture.h"
#include "speech/fake_speech.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

namespace vellix::test {
namespace {

using speech::FakeEngine;
using State = speech::ReadAloudController::State;

// A shown and exposed main window with reading aloud wired to a fake engine and a fake sound
// output. The test controls playback by hand through out and pump().
class ReadAloud : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Installing the translations gives the status label texts it can change when the
        // interface language changes.
        installMultiLang(window.get(), QStringLiteral("T_Main"));
        window->wordById = [w = window.get()](const QString& id) { return wordById(w, id); };
        // Each output the controller opens is a FakeOutput over the shared out state. The tests
        // read paused, closed, played and written there and can make opening fail.
        commands = new ReadAloudCommands(window.get(), engine, [this] { return std::make_unique<speech::FakeOutput>(out); },
                                         speech::SpeechProducer::Mode::Inline);
        ReadAloudHooks hooks;
        hooks.settings = [this] { return settingsRecord; };
        hooks.penTextLanguage = [this] { return penLanguage; };
        hooks.dictionaryLanguage = [this] { return dictionaryLanguage; };
        // The hooks read settingsRecord, penLanguage and dictionaryLanguage each time they are
        // called, so a test can change those fields between runs.
        commands->setHooks(hooks);
        commands->followLanguage();
        window->resize(500, 300);
        window->show();
        window->activateWindow();
        text().setFocus();
        // Key clicks and visibility checks need a window that is really shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void setText(const QString& t)
    {
        text().setPlainText(t);
        // The undo stack is cleared here, so the isUndoAvailable check later sees only changes
        // made while reading.
        text().document()->clearUndoRedoStacks();
        text().setModified(false);
    }
    void caretAt(int position)
    {
        QTextCursor c = text().textCursor();
        c.setPosition(position);
        text().setTextCursor(c);
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&text(), static_cast<Qt::Key>(key), modifiers);
    }
    void play(qint64 n)
    {
        // Advances playback by n samples, but never past what has been written, then lets the
        // controller react. For example, play(kSamplesPerWord) moves the mark on by one word.
        out.played = std::min(out.played + n, out.written);
        commands->controller().pump();
    }
    QString marked() const
    {
        const WordHighlight& h = commands->highlight();
        // The marked text is taken from the document using the highlight's position and length. It
        // is empty once the length is 0.
        return window->RichEdit1->document()->toPlainText().mid(h.position(), h.length());
    }
    State state() { return commands->controller().state(); }

    FakeEngine engine;
    speech::FakeOutputState out;
    ReadAloudCommands* commands = nullptr;
    // -1 stands for "no language" from the pen or the dictionary, as in the voice test's table.
    int penLanguage = -1;
    int dictionaryLanguage = -1;
};

TEST_F(ReadAloud, TheCommandSitsInTheMenusTheToolBarAndTheContextMenu)
{
    QAction* read = window->action(QStringLiteral("Vorlesen"));
    QAction* stop = window->action(QStringLiteral("VorlesenBeenden"));
    QAction* save = window->action(QStringLiteral("AlsAudioSpeichern"));
    ASSERT_TRUE(read && stop && save);
    EXPECT_EQ(read->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    EXPECT_TRUE(stop->shortcut().isEmpty());  // Escape belongs to others while nothing is read
    auto* edit = window->menuBar()->findChild<QMenu*>(QStringLiteral("EditMenu"));
    auto* file = window->menuBar()->findChild<QMenu*>(QStringLiteral("Datei1"));
    ASSERT_TRUE(edit && file);
    EXPECT_TRUE(edit->actions().contains(read));
    EXPECT_TRUE(edit->actions().contains(stop));
    EXPECT_TRUE(file->actions().contains(save));
    EXPECT_TRUE(window->toolButtons().contains(window->B_Vorlesen));
    EXPECT_EQ(window->B_Vorlesen->toolTip(), QStringLiteral("Vorlesen"));

    setText(QStringLiteral("eins zwei"));
    // The entry is looked for among the popup's direct children first, then anywhere in the
    // window.
    QAction* entry = window->PopupMenu1->findChild<QAction*>(QStringLiteral("Vorlesen1"), Qt::FindDirectChildrenOnly);
    if (!entry)
        entry = window->findChild<QAction*>(QStringLiteral("Vorlesen1"));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(window->PopupMenu1->actions().contains(entry));
    entry->trigger();
    EXPECT_EQ(state(), State::Speaking);
    // While speaking, the tool bar button pauses, just as the key does.
    window->B_Vorlesen->click();
    EXPECT_EQ(state(), State::Paused);
}

TEST_F(ReadAloud, ReadsFromTheCaretAndMarksTheWordWithoutEditing)
{
    setText(QStringLiteral("eins zwei\ndrei"));
    // Position 5 is the start of "zwei". Reading starts at the caret's word, so "eins" is never
    // spoken.
    caretAt(5);
    press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(state(), State::Speaking);
    EXPECT_EQ(marked(), QStringLiteral("zwei"));
    EXPECT_FALSE(commands->highlight().markRects().isEmpty());
    EXPECT_TRUE(commands->statusLabel()->isVisible());
    EXPECT_EQ(commands->statusLabel()->text(), QStringLiteral("Vorlesen"));
    EXPECT_EQ(window->action(QStringLiteral("VorlesenBeenden"))->shortcut(), QKeySequence(Qt::Key_Escape));
    // One word's worth of samples played moves the mark to "drei"; the second word's worth ends
    // the reading.
    play(FakeEngine::kSamplesPerWord);
    EXPECT_EQ(marked(), QStringLiteral("drei"));
    // The mark is painted, not written: no undo step, no change, caret where it was.
    EXPECT_FALSE(text().isModified());
    EXPECT_FALSE(text().document()->isUndoAvailable());
    EXPECT_EQ(text().textCursor().position(), 5);
    play(FakeEngine::kSamplesPerWord);
    EXPECT_EQ(state(), State::Idle);
    EXPECT_EQ(commands->highlight().length(), 0);
    EXPECT_FALSE(commands->statusLabel()->isVisible());
    // The pieces the engine received, joined together, cover exactly the text from the caret to
    // the end, newline included.
    EXPECT_EQ(engine.spoken.join(QString()), QStringLiteral("zwei\ndrei"));
}

TEST_F(ReadAloud, ReadsOnlyTheSelection)
{
    setText(QStringLiteral("eins zwei drei"));
    // This selection covers "zwei", and only that word is handed to the engine.
    text().select(5, 4);
    window->action(QStringLiteral("Vorlesen"))->trigger();
    EXPECT_EQ(engine.spoken, QStringList{QStringLiteral("zwei")});
    EXPECT_EQ(marked(), QStringLiteral("zwei"));
}

TEST_F(ReadAloud, TheSameKeyPausesAndResumesAndEscapeStops)
{
    setText(QStringLiteral("eins zwei drei"));
    caretAt(0);
    press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    // The second press pauses; the third one resumes.
    press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(state(), State::Paused);
    EXPECT_TRUE(out.paused);
    EXPECT_EQ(commands->statusLabel()->text(), QStringLiteral("Vorlesen angehalten"));
    press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(state(), State::Speaking);
    EXPECT_FALSE(out.paused);
    // While reading, Escape is the stop command's shortcut, as the reading test checks. It is
    // cleared again after stopping.
    press(Qt::Key_Escape);
    EXPECT_EQ(state(), State::Idle);
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(commands->highlight().length(), 0);
    EXPECT_FALSE(commands->statusLabel()->isVisible());
    EXPECT_TRUE(window->action(QStringLiteral("VorlesenBeenden"))->shortcut().isEmpty());
}

TEST_F(ReadAloud, TypingStopsTheReadingAndKeepsWhatWasTyped)
{
    setText(QStringLiteral("eins zwei drei"));
    caretAt(14);
    // The empty selection puts the caret at 0, so the typed letter lands in front of "eins".
    text().select(0, 0);
    window->action(QStringLiteral("Vorlesen"))->trigger();
    ASSERT_EQ(state(), State::Speaking);
    press(Qt::Key_X);
    EXPECT_EQ(state(), State::Idle);
    EXPECT_EQ(commands->highlight().length(), 0);
    EXPECT_EQ(text().document()->toPlainText(), QStringLiteral("xeins zwei drei"));
}

TEST_F(ReadAloud, NoSoundDeviceSaysWhyAndGoesOn)
{
    setText(QStringLiteral("eins"));
    caretAt(0);
    // Opening the output fails: the reading must end in Idle with one message and no hanging
    // status label.
    out.failOpen = true;
    press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(state(), State::Idle);
    ASSERT_EQ(prompts.count(ShownPrompt::Message), 1);
    EXPECT_TRUE(prompts.lastText(ShownPrompt::Message).contains(QStringLiteral("kein Tonausgabegerät")))
        << prompts.lastText(ShownPrompt::Message).toStdString();
    EXPECT_FALSE(commands->statusLabel()->isVisible());

    engine.rate = 0;  // no synthesiser at all
    out.failOpen = false;
    press(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(prompts.lastText(ShownPrompt::Message).contains(QStringLiteral("espeak-ng")));
    // The second failure adds a second message instead of replacing the first one.
    EXPECT_EQ(prompts.count(ShownPrompt::Message), 2);
}

TEST_F(ReadAloud, TheMarkedWordIsScrolledIntoView)
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("Zeile %1").arg(i);
    setText(lines.join(QLatin1Char('\n')));
    // Block 150 lies far below the first screen of a 300-pixel-high window. Scrolling to the top
    // first means only the reader's own scrolling can bring the word into view.
    const int far = text().document()->findBlockByNumber(150).position();
    caretAt(far);
    text().verticalScrollBar()->setValue(0);
    window->action(QStringLiteral("Vorlesen"))->trigger();
    ASSERT_EQ(marked(), QStringLiteral("Zeile"));
    const QRect view = text().viewport()->rect();
    const auto rects = commands->highlight().markRects();
    ASSERT_FALSE(rects.isEmpty());
    // The mark's rectangles are compared with the viewport's own rectangle, so they must already
    // be in viewport coordinates.
    EXPECT_TRUE(view.contains(rects.first().toRect())) << rects.first().y() << " in " << view.height();
}

TEST_F(ReadAloud, DoubtfulWordsAreSpelledWhenTheSettingSaysSo)
{
    setText(QString());
    QTextCursor c(text().document());
    QTextCharFormat good, bad;
    // Quality 3 counts as sure and 1 as doubtful. The word "Hqus" is built from runs that carry
    // one doubtful letter, and it is the only word spelled; "Das" and "steht" are not.
    setScanQuality(good, 3);
    setScanQuality(bad, 1);
    c.insertText(QStringLiteral("Das "), good);
    c.insertText(QStringLiteral("H"), good);
    c.insertText(QStringLiteral("q"), bad);
    c.insertText(QStringLiteral("us steht"), good);
    caretAt(0);
    window->action(QStringLiteral("Vorlesen"))->trigger();
    EXPECT_EQ(engine.spelled, QStringList{QStringLiteral("Hqus")});

    // Reading is stopped before the setting changes. The setting is read again at the next start,
    // so the second run spells nothing.
    window->action(QStringLiteral("VorlesenBeenden"))->trigger();
    engine.spelled.clear();
    settingsRecord.buchstabieren = false;
    window->action(QStringLiteral("Vorlesen"))->trigger();
    EXPECT_TRUE(engine.spelled.isEmpty());
}

TEST_F(ReadAloud, TheVoiceIsThatOfTheTextsLanguage)
{
    // In the table, the pen's language wins over the dictionary's, and the dictionary's wins over
    // the interface language. A value of -1 passes the choice on to the next source.
    struct Case { int pen, dictionary, interface; const char* language; };
    const Case cases[] = {
        {-1, -1, 2, "fr"},  // interface language
        {-1, 0, 2, "de"},   // the proofreading dictionary's
        {4, 0, 2, "it"},    // the pen's text language
        {3, -1, 1, "es"},
        {-1, -1, 1, "en"},
    };
    settingsRecord.vorleseStimme = QStringLiteral("f2");
    settingsRecord.vorleseTempo = 220;
    for (const Case& c : cases) {
        penLanguage = c.pen;
        dictionaryLanguage = c.dictionary;
        settingsRecord.sprachePcIndex = c.interface;
        // The voice is worked out from the hooks at each call. Only its language changes between
        // cases; variant and rate always come from the settings.
        const speech::VoiceSettings v = commands->voice();
        EXPECT_EQ(v.language, QString::fromLatin1(c.language));
        EXPECT_EQ(v.variant, QStringLiteral("f2"));
        EXPECT_EQ(v.rate, 220);
    }
}

TEST_F(ReadAloud, SaveAsAudioWritesTheWholeTextAsWav)
{
    setText(QStringLiteral("eins zwei drei"));
    const QString file = path(QStringLiteral("text.wav"));
    // The file already holds "old", so the check shows it was overwritten.
    writeAll(file, "old");
    prompts.fileAnswers.push_back({true, file, 1});
    window->action(QStringLiteral("AlsAudioSpeichern"))->trigger();
    ASSERT_EQ(prompts.fileRequests.size(), 1);
    // The save dialog offers the wav and ogg suffixes.
    EXPECT_EQ(prompts.fileRequests.first().filterSuffixes, (QStringList{QStringLiteral("wav"), QStringLiteral("ogg")}));
    const QByteArray wav = readAll(file);
    ASSERT_GE(wav.size(), 44);
    EXPECT_EQ(wav.left(4), QByteArray("RIFF"));
    // A 44-byte header plus three words of FakeEngine::kSamplesPerWord samples, at two bytes for
    // each sample.
    EXPECT_EQ(wav.size(), 44 + 3 * FakeEngine::kSamplesPerWord * 2);
    EXPECT_EQ(prompts.count(ShownPrompt::Message), 0);
}

TEST_F(ReadAloud, CancelOrAFailedWriteLeavesTheOldFile)
{
    QString many;
    // 400 sentences make a text long enough that the engine is called more than once, so the
    // cancel on the second call lands part-way through.
    for (int i = 0; i < 400; ++i)
        many += QStringLiteral("Satz Nummer %1 ist kurz. ").arg(i);
    setText(many);
    const QString file = path(QStringLiteral("text.wav"));
    writeAll(file, "old");
    int calls = 0;
    // On the second synthesis call the progress dialog, if it is shown, is cancelled, just as a
    // user would press Cancel.
    engine.onSynthesize = [&] {
        if (++calls == 2)
            if (auto* progress = window->findChild<QProgressDialog*>(QStringLiteral("AudioProgress")))
                progress->cancel();
    };
    prompts.fileAnswers.push_back({true, file, 1});
    window->action(QStringLiteral("AlsAudioSpeichern"))->trigger();
    EXPECT_EQ(readAll(file), QByteArray("old"));
    // Fewer characters than the text holds were synthesized, so the work stopped early instead of
    // running to the end.
    EXPECT_LT(engine.charactersSynthesized, many.size());
    EXPECT_EQ(prompts.count(ShownPrompt::Message), 0);

    // A folder where the file should be: the write fails, the message names the file.
    engine.onSynthesize = nullptr;
    const QString folder = path(QStringLiteral("ordner.wav"));
    // A folder stands at the target name, so writing the WAV file there fails.
    ASSERT_TRUE(QDir().mkpath(folder));
    prompts.fileAnswers.push_back({true, folder, 1});
    window->action(QStringLiteral("AlsAudioSpeichern"))->trigger();
    ASSERT_EQ(prompts.count(ShownPrompt::Message), 1);
    EXPECT_TRUE(prompts.lastText(ShownPrompt::Message).contains(folder));
    // The failed save leaves the folder in place.
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace
} // namespace vellix::test

namespace vellix::test {
namespace {

TEST_F(ReadAloud, TheStatusLineSaysItInTheInterfaceLanguage)
{
    setText(QStringLiteral("eins zwei"));
    caretAt(0);
    window->action(QStringLiteral("Vorlesen"))->trigger();
    // The label follows a language switch while reading goes on. Switching back to 0 restores
    // German for the other tests.
    TBaseMultiLang::SetGlobalLanguage(1);
    EXPECT_EQ(commands->statusLabel()->text(), QStringLiteral("Reading aloud"));
    TBaseMultiLang::SetGlobalLanguage(0);
    EXPECT_EQ(commands->statusLabel()->text(), QStringLiteral("Vorlesen"));
}

} // namespace
} // namespace vellix::test
