// SPDX-License-Identifier: GPL-3.0-or-later
// Reading aloud as the window drives it, on a synthesiser and an output that tests control:
// the current word follows what has been played, pause holds it, stop and an edit end it, a
// missing sound device or voice is a failure at the start, a long text is synthesised only a
// piece ahead, and doubtful words are spelled.
#include "fake_speech.h"
#include "speech/read_aloud_controller.h"

#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace vellix::speech {
namespace {

using State = ReadAloudController::State;
using End = ReadAloudController::End;

// Each test gets a fresh engine, output state, document and controller; the two vectors record the
// controller's signals so a test can compare whole sequences afterwards.
class Reading : public ::testing::Test {
protected:
    FakeEngine engine;
    // The output factory binds every FakeOutput it makes to this one state, so a test sets
    // failOpen or room before start and reads opened, written or closed afterwards.
    FakeOutputState out;
    QTextDocument doc;
    std::unique_ptr<ReadAloudController> controller;
    std::vector<std::pair<int, int>> words;  // wordChanged, in order
    std::vector<End> ends;

    void SetUp() override
    {
        // The factory makes a new output on each call, so the same controller can be started again
        // and each start gets an output tied to out.
        controller = std::make_unique<ReadAloudController>(
            engine, [this] { return std::make_unique<FakeOutput>(out); }, SpeechProducer::Mode::Inline);
        QObject::connect(controller.get(), &ReadAloudController::wordChanged,
                         [this](int p, int l) { words.emplace_back(p, l); });
        QObject::connect(controller.get(), &ReadAloudController::ended, [this](End how) { ends.push_back(how); });
    }
    // The output plays n more samples, then the controller takes its step.
    void play(qint64 n)
    {
        // Played is capped at written because a device cannot play samples it was never given;
        // with room 100, a large play still leaves played no higher than what the pump has written
        // so far.
        out.played = std::min(out.played + n, out.written);
        controller->pump();
    }
    QString wordText() const
    {
        // The const_cast is needed only because QTextCursor wants a non-const document; the cursor
        // only selects. With wordLength 0 the result is empty.
        QTextCursor c(const_cast<QTextDocument*>(&doc));
        c.setPosition(controller->wordPosition());
        c.setPosition(controller->wordPosition() + controller->wordLength(), QTextCursor::KeepAnchor);
        return c.selectedText();
    }
};

TEST_F(Reading, TheWordFollowsWhatHasBeenPlayed)
{
    // The words stand at 0, 5, 10 and 15, since the paragraph break counts as one position. The
    // fake engine gives each word 1000 samples, so "zwei" plays from 0, "drei" from 1000 and
    // "vier" from 2000.
    doc.setPlainText(QStringLiteral("eins zwei\ndrei vier"));
    doc.setModified(false);
    const int undoSteps = doc.availableUndoSteps();
    ASSERT_TRUE(controller->start(&doc, 5, doc.characterCount()));  // caret before "zwei"
    EXPECT_EQ(controller->state(), State::Speaking);
    EXPECT_TRUE(out.opened);
    EXPECT_EQ(wordText(), QStringLiteral("zwei"));  // its sound starts at sample 0
    play(FakeEngine::kSamplesPerWord - 1);
    EXPECT_EQ(wordText(), QStringLiteral("zwei"));
    play(1);
    EXPECT_EQ(wordText(), QStringLiteral("drei"));
    play(FakeEngine::kSamplesPerWord);
    EXPECT_EQ(wordText(), QStringLiteral("vier"));
    play(FakeEngine::kSamplesPerWord);
    EXPECT_EQ(controller->state(), State::Idle);
    EXPECT_EQ(ends, std::vector<End>{End::Finished});
    // The last pair (0, 0) is the mark being cleared when the reading finishes.
    const std::vector<std::pair<int, int>> expected{{5, 4}, {10, 4}, {15, 4}, {0, 0}};
    EXPECT_EQ(words, expected);
    EXPECT_TRUE(out.closed);
    // Reading must leave the document unmodified and add no undo step.
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(doc.availableUndoSteps(), undoSteps);
}

TEST_F(Reading, PauseHoldsTheWordAndResumeGoesOn)
{
    doc.setPlainText(QStringLiteral("eins zwei drei"));
    ASSERT_TRUE(controller->start(&doc, 0, doc.characterCount()));
    controller->pauseOrResume();
    EXPECT_EQ(controller->state(), State::Paused);
    EXPECT_TRUE(out.paused);
    out.played = 2 * FakeEngine::kSamplesPerWord;  // a late sample count changes nothing while paused
    controller->pump();
    EXPECT_EQ(wordText(), QStringLiteral("eins"));
    controller->pauseOrResume();
    EXPECT_EQ(controller->state(), State::Speaking);
    EXPECT_FALSE(out.paused);
    // On resume the mark catches up at once with sample 2000, the start of the third word.
    EXPECT_EQ(wordText(), QStringLiteral("drei"));
}

TEST_F(Reading, StopEndsAtOnce)
{
    doc.setPlainText(QStringLiteral("eins zwei drei"));
    ASSERT_TRUE(controller->start(&doc, 0, doc.characterCount()));
    play(FakeEngine::kSamplesPerWord);
    // Stop comes after one word has played, so it ends a reading in the middle.
    controller->stop();
    EXPECT_EQ(controller->state(), State::Idle);
    EXPECT_EQ(controller->wordLength(), 0);
    EXPECT_TRUE(out.closed);
    EXPECT_EQ(ends, std::vector<End>{End::Stopped});
    controller->stop();  // twice is harmless
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(Reading, AnEditEndsTheReadingWhetherSpeakingOrPaused)
{
    for (const bool paused : {false, true}) {
        ends.clear();
        // The state is reset so that opened, closed and written from the first pass do not carry
        // into the paused pass.
        out = FakeOutputState{};
        doc.setPlainText(QStringLiteral("eins zwei drei"));
        ASSERT_TRUE(controller->start(&doc, 0, doc.characterCount()));
        if (paused)
            controller->pauseOrResume();
        // Inserting at position 0 changes the document while it is being read.
        QTextCursor(&doc).insertText(QStringLiteral("x"));
        EXPECT_EQ(controller->state(), State::Idle);
        EXPECT_EQ(ends, std::vector<End>{End::Edited});
        EXPECT_EQ(controller->wordLength(), 0);
        play(10 * FakeEngine::kSamplesPerWord);  // nothing more happens
        EXPECT_EQ(ends.size(), 1u);
    }
}

TEST_F(Reading, NoSoundDeviceOrVoiceIsAFailureAtTheStart)
{
    doc.setPlainText(QStringLiteral("eins"));
    out.failOpen = true;
    EXPECT_FALSE(controller->start(&doc, 0, doc.characterCount()));
    EXPECT_EQ(controller->failure(), ReadAloudController::Failure::NoAudioDevice);
    EXPECT_EQ(controller->failureDetail(), QStringLiteral("no card"));
    EXPECT_EQ(controller->state(), State::Idle);

    out.failOpen = false;
    // This voice stays missing for the rest of the test.
    engine.voicesMissing = {QStringLiteral("it")};
    controller->setVoice({QStringLiteral("it"), {}, 175});
    EXPECT_FALSE(controller->start(&doc, 0, doc.characterCount()));
    EXPECT_EQ(controller->failure(), ReadAloudController::Failure::NoVoice);

    // The voice "it" is still missing here, so the expected NoSpeech shows that a zero sample rate
    // is reported ahead of the missing voice.
    engine.rate = 0;
    EXPECT_FALSE(controller->start(&doc, 0, doc.characterCount()));
    EXPECT_EQ(controller->failure(), ReadAloudController::Failure::NoSpeech);
    EXPECT_TRUE(engine.spoken.isEmpty());
}

TEST_F(Reading, ALongTextIsSynthesisedOnlyAPieceAhead)
{
    QString text;
    // About 120,000 characters in all: 20000 words of six characters plus ". " after every twelfth
    // word.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("Wort%1 ").arg(i % 10) + (i % 12 == 11 ? QStringLiteral(". ") : QString());
    doc.setPlainText(text);
    ASSERT_TRUE(controller->start(&doc, 0, doc.characterCount()));
    // Enough is made for a few seconds, not the text.
    EXPECT_LT(engine.charactersSynthesized, 2000);
    EXPECT_GT(out.written, 0);
    const qint64 before = engine.charactersSynthesized;
    for (int i = 0; i < 50; ++i)
        play(engine.rate);
    EXPECT_GT(engine.charactersSynthesized, before);
    EXPECT_LT(engine.charactersSynthesized, 20000);
}

TEST_F(Reading, DoubtfulWordsAreSpelledAndMarkedWhileSpelled)
{
    doc.setPlainText(QStringLiteral("Das Hqus steht"));
    // Only "Hqus" (position 4, length 4) is doubtful.
    controller->setDoubtCheck([](int position, int length) { return position == 4 && length == 4; });
    ASSERT_TRUE(controller->start(&doc, 0, doc.characterCount()));
    // The spelling is already produced by start, because the synthesis ahead reaches that word.
    EXPECT_EQ(engine.spelled, QStringList{QStringLiteral("Hqus")});
    play(2 * FakeEngine::kSamplesPerWord);  // "Das", "Hqus" read; its spelling begins
    EXPECT_EQ(wordText(), QStringLiteral("Hqus"));
    // Four letters at 300 samples each put "steht" at sample 3200. The mark stays on "Hqus"
    // through all 1200 samples of its spelling.
    play(4 * FakeEngine::kSamplesPerLetter);
    EXPECT_EQ(wordText(), QStringLiteral("steht"));
}

TEST_F(Reading, AnOutputThatTakesLittleGetsTheRestLater)
{
    doc.setPlainText(QStringLiteral("eins zwei drei"));
    // Each write takes at most 100 samples, so start hands over only the first 100.
    out.room = 100;
    ASSERT_TRUE(controller->start(&doc, 0, doc.characterCount()));
    EXPECT_EQ(out.written, 100);
    for (int i = 0; i < 40; ++i)
        play(100);
    // All three words' 3000 samples arrive in the end. The 40 plays allow up to 4000 samples to be
    // played, enough for every pump to take its share.
    EXPECT_EQ(out.written, 3 * FakeEngine::kSamplesPerWord);
    EXPECT_EQ(controller->state(), State::Idle);
}

} // namespace
} // namespace vellix::speech
