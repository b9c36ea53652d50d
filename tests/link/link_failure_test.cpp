// SPDX-License-Identifier: GPL-3.0-or-later
// What the link does when the port, the line or the pen fails: every row of its failure
// handling, and the repairs that keep the text whole block by block.
#include "editor/rich_edit.h"
#include "support/link_rig.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextCharFormat>
#include <QTextDocument>

using namespace vellix;
using namespace vellix::test;
using Bytes = std::vector<std::uint8_t>;
using States = std::vector<int>;

namespace {

std::vector<PenScan> scans(std::initializer_list<const char*> texts)
{
    std::vector<PenScan> out;
    for (const char* t : texts)
        out.push_back(PenScan::text(t));
    return out;
}

int countOf(const Bytes& bytes, std::uint8_t byte)
{
    return static_cast<int>(std::count(bytes.begin(), bytes.end(), byte));
}

// Repeat requests made: ticks of state 6 (a count of 0x06 bytes would take in speed indexes
// and kept-word bytes too).
// The two commands that take blocks from the pen: a fetch of the text, or an erase (confirmed)
// that first fetches the kept words.
void fetchOrEraseWithKeptWords(LinkRig& rig, bool keptWords)
{
    if (keptWords) {
        rig.prompts.questionAnswers = {true};
        rig.link().TavikLoeschenClick();
    } else {
        rig.link().B_TavikClick();
    }
}

int repeatsOf(LinkRig& rig)
{
    const auto states = rig.states();
    return static_cast<int>(std::count(states.begin(), states.end(), int(T_RS232::Repeat)));
}

} // namespace

TEST(LinkFailures, PortThatCannotBeOpened)
{
    LinkRig rig;
    rig.port->failOpen = ComErrorKind::AccessDenied;
    rig.link().B_TavikClick();
    rig.run();

    EXPECT_EQ(rig.states(), (States{1001}));
    EXPECT_EQ(rig.host.status(), QStringLiteral("COM PORT ?"));
    // The cause is worded in the interface language (German until one is chosen).
    EXPECT_EQ(rig.host.detail, QStringLiteral("Zugriff auf /dev/ttyS0 verweigert: der Gruppe dialout beitreten "
                                              "(sudo usermod -aG dialout $USER) und neu anmelden"));
    EXPECT_EQ(rig.link().state(), 1);
    EXPECT_FALSE(rig.link().Timer1->isActive());
    // Nothing else is undone until the next command or a cancel.
    EXPECT_FALSE(rig.host.commandsEnabled);
    EXPECT_TRUE(rig.host.animation(LinkAnimation::Search));

    rig.port->failOpen.reset();
    rig.link().B_TavikClick();
    EXPECT_TRUE(rig.host.detail.isEmpty()) << "the next command clears the cause";
    rig.run();
    EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE"));
    EXPECT_TRUE(rig.host.commandsEnabled);
}

TEST(LinkFailures, NoPortChosen)
{
    LinkRig rig;
    rig.settings.comPortIndex = -1;
    rig.link().B_TavikClick();
    rig.run();
    EXPECT_EQ(rig.host.statuses.first(), QStringLiteral("COM     "));
    EXPECT_EQ(rig.host.status(), QStringLiteral("COM PORT ?"));
    EXPECT_FALSE(rig.host.detail.isEmpty());
    EXPECT_FALSE(rig.port->isOpen());
}

TEST(LinkFailures, HangUpMidTransferLeavesWholeBlocksAndAUsableProgram)
{
    LinkRig rig;
    rig.settings.trennzeichenIndex = 1;
    rig.pen->scans = scans({"alpha", "beta", "gamma", "delta", "epsilon"});
    rig.pen->truncated[3] = 4; // the line dies while the fourth block is on it
    rig.link().B_TavikClick();
    while (rig.tick()) {
        if (rig.pen->transmissions == 4 && rig.link().state() == 1004)
            rig.port->deviceGone = true;
    }
    EXPECT_EQ(rig.host.status(), QStringLiteral("COM PORT ?"));
    EXPECT_EQ(rig.host.detail, QStringLiteral("Die serielle Schnittstelle ist nicht mehr verfügbar"));
    EXPECT_EQ(rig.host.edit->text(), QStringLiteral("alpha beta gamma"));
    EXPECT_FALSE(rig.port->isOpen()) << "a failed port is closed, so the next command opens it anew";

    // The program stays usable: a cancel goes off-line, a new fetch runs on a working port.
    rig.port->deviceGone = false;
    rig.pen->restart(); // plugged in again
    rig.link().UebertragungAbbrechenClick();
    rig.run();
    EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE"));
    EXPECT_TRUE(rig.host.commandsEnabled);
    rig.pen->scans = scans({"zeta"});
    rig.link().B_TavikClick();
    rig.run();
    EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE"));
    EXPECT_EQ(rig.host.edit->text(), QStringLiteral("zetaalpha beta gamma"))
        << "inserted at the caret, which state 1 put at the start";
}

TEST(LinkFailures, BadBlocksAreRequestedAgainWithoutDuplicates)
{
    struct Case {
        const char* name;
        std::set<int> corrupt;  // transmissions with a wrong check byte
        std::set<int> lost;     // transmissions that never arrive
        std::set<int> deaf;     // acknowledgements the pen does not hear
        std::map<int, int> truncated;
        int repeats;
    };
    const Case cases[] = {
        {"bad check byte", {1}, {}, {}, {}, 1},
        {"bad check byte twice", {1, 2}, {}, {}, {}, 2},
        {"header of the next block lost: the pen sends that block again", {}, {2}, {}, {}, 1},
        {"acknowledgement not heard: the pen sends the last block again", {}, {}, {1}, {}, 1},
        {"block cut short, then the line is silent: asked for again", {}, {}, {}, {{1, 3}}, 1},
    };
    for (const Case& c : cases) {
        LinkRig rig;
        rig.settings.trennzeichenIndex = 1;
        rig.settings.speedIndex = 8;
        rig.link().FormCreate();
        rig.pen->scans = scans({"one", "two", "three", "four"});
        rig.pen->corruptCheck = c.corrupt;
        rig.pen->lostTransmissions = c.lost;
        rig.pen->deafToAck = c.deaf;
        rig.pen->truncated = c.truncated;
        rig.link().B_TavikClick();
        rig.run();
        const Bytes sent = rig.port->sentBytes();
        EXPECT_EQ(countOf(sent, 0x06), c.repeats) << c.name;
        EXPECT_EQ(rig.host.edit->text(), QStringLiteral("one two three four")) << c.name;
        EXPECT_EQ(rig.host.statuses.contains(QStringLiteral("> REPEAT")), c.repeats > 0) << c.name;
        EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE")) << c.name;
        EXPECT_EQ(rig.link().charsLoaded(), 18) << c.name;
    }
}

TEST(LinkFailures, PartWhoseBytesStopIsAskedForAgainAfterALongSilence)
{
    // A pen that stops in mid-block must not leave the link waiting for ever; but a slow line
    // or a busy computer must not make it give up on a block that is still coming.
    struct Case {
        const char* name;
        int speedIndex;
        int load;
        bool keptWords;
        std::int64_t silenceMs; // the least silence before the repeat request
    };
    const Case cases[] = {
        {"text block, fast line: a few seconds", 8, 3, false, 3000},
        {"text block, 300 Bd: scaled with the wait", 0, 3, false, 20 * 450 * 3},
        {"text block, fast line, busy computer", 8, 40, false, 3000},
        {"kept-word record", 8, 3, true, 3000},
    };
    for (const Case& c : cases) {
        LinkRig rig;
        rig.settings.speedIndex = c.speedIndex;
        rig.settings.last = c.load;
        rig.settings.trennzeichenIndex = 1;
        rig.settings.uebersetzungszeilen = 5;
        rig.link().FormCreate();
        const KeptRecord a = keptRecord(1, 2, 3), b = keptRecord(4, 5, 6);
        rig.pen->scans = scans({"one", "two", "three"});
        rig.pen->keptWords = {a, b};
        rig.pen->truncated[1] = 2; // the second sending stops two bytes short
        const int part = c.keptWords ? T_RS232::KeptWordRecord : T_RS232::TextBlock;
        fetchOrEraseWithKeptWords(rig, c.keptWords);
        rig.run();
        // From the first look at the stalled part to the repeat request: the silence, and the
        // time its first bytes took on the line (at most 300 ms here).
        const auto states = rig.states();
        const auto repeat = std::find(states.begin(), states.end(), int(T_RS232::Repeat));
        ASSERT_NE(repeat, states.end()) << c.name;
        auto first = repeat;
        while (first != states.begin() && *(first - 1) == part)
            --first;
        ASSERT_NE(first, repeat) << c.name;
        const std::int64_t waitedMs =
            (rig.ticks[repeat - states.begin()].timeUs - rig.ticks[first - states.begin()].timeUs) / 1000;
        const int waitFactor = rig.link().fields().waitFactor;
        EXPECT_GE(waitedMs, c.silenceMs) << c.name;
        EXPECT_LE(waitedMs, c.silenceMs + 300 + 4 * waitFactor) << c.name;
        EXPECT_EQ(repeatsOf(rig), 1) << c.name;
        EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE")) << c.name;
        if (c.keptWords) {
            EXPECT_EQ(rig.pen->writtenBack, (std::vector<KeptRecord>{a, b})) << c.name;
        } else {
            EXPECT_EQ(rig.host.edit->text(), QStringLiteral("one two three")) << c.name;
            EXPECT_EQ(rig.link().charsLoaded(), 13) << c.name;
        }
    }
}

TEST(LinkFailures, RepeatedBlockStartsFromTheAttributesBeforeIt)
{
    // The separator takes the size in force before its block; a block taken out by a repeat
    // request and sent again must find the sizes as they were, not as the block left them.
    struct Case {
        const char* name;
        std::set<int> deaf;
        std::set<int> lost;
        int separatorAt;       // position of the separator checked
        int expectedPoints;    // its size: the size of the character before it
    };
    const Case cases[] = {
        {"acknowledgement not heard: the same block again", {1}, {}, 2, 8},
        {"next block lost: the block taken out comes back", {}, {2}, 5, 16},
    };
    for (const Case& c : cases) {
        LinkRig rig;
        rig.settings.speedIndex = 8;
        rig.link().FormCreate();
        rig.settings.trennzeichenIndex = 1; // blank
        rig.settings.showSize = true;
        rig.settings.showFarbe = true;
        rig.pen->scans = {PenScan::text("ab", 0xC0), PenScan::text("cd", 0x03), PenScan::text("ef", 0xC0)};
        rig.pen->deafToAck = c.deaf;
        rig.pen->lostTransmissions = c.lost;
        rig.link().B_TavikClick();
        rig.run();
        ASSERT_EQ(rig.host.edit->text(), QStringLiteral("ab cd ef")) << c.name;
        ASSERT_EQ(repeatsOf(rig), 1) << c.name;
        QTextCursor cursor(rig.host.edit->document());
        const auto formatAt = [&](int position) {
            cursor.setPosition(position + 1);
            return cursor.charFormat();
        };
        EXPECT_EQ(formatAt(c.separatorAt).fontPointSize(), c.expectedPoints) << c.name;
        EXPECT_EQ(formatAt(c.separatorAt).foreground().color(), QColor(Qt::black)) << c.name;
        // Every character keeps the size and colour of its own class.
        const int sizes[] = {8, 8, 0, 16, 16, 0, 8, 8};
        for (int p : {0, 1, 3, 4, 6, 7})
            EXPECT_EQ(formatAt(p).fontPointSize(), sizes[p]) << c.name << " at " << p;
        EXPECT_EQ(formatAt(3).foreground().color(), QColor(255, 0, 0)) << c.name;
    }
}

TEST(LinkFailures, StrayEndMarker)
{
    // The pen is silent after its end of data until it is asked again: an end marker with a
    // block header right behind it is noise. A real end stands, whatever follows it.
    struct Case {
        const char* name;
        bool keptWords;
        std::map<int, std::uint8_t> strayBefore;
        std::vector<std::uint8_t> afterEnd;
        int damagedEnds;
        int repeats;
    };
    const Case cases[] = {
        {"0x83 before the second block", false, {{1, 0x83}}, {}, 0, 0},
        {"0x83 before the first block", false, {{0, 0x83}}, {}, 0, 0},
        {"0x83 before the second kept word", true, {{1, 0x83}}, {}, 0, 0},
        {"noise behind the real end", false, {}, {0x00}, 0, 0},
        {"damaged end marker: asked again, the pen sends it again", false, {}, {}, 1, 1},
    };
    // On a fast line, and on the slowest with the waits stretched most: the wait for a
    // header behind an end marker is counted in byte times, not in the waits of the transfer.
    for (const auto& [speedIndex, load] : {std::pair{8, 3}, std::pair{0, 40}})
    for (const Case& c : cases) {
        SCOPED_TRACE("speed index " + std::to_string(speedIndex) + ", load " + std::to_string(load));
        LinkRig rig;
        rig.settings.speedIndex = speedIndex;
        rig.settings.last = load;
        rig.settings.trennzeichenIndex = 1;
        rig.settings.uebersetzungszeilen = 5;
        rig.link().FormCreate();
        const KeptRecord a = keptRecord(1, 2, 3), b = keptRecord(4, 5, 6), d = keptRecord(7, 8, 9);
        rig.pen->scans = scans({"one", "two", "three"});
        rig.pen->keptWords = {a, b, d};
        rig.pen->strayBefore = c.strayBefore;
        rig.pen->afterEnd = c.afterEnd;
        rig.pen->damagedEnds = c.damagedEnds;
        fetchOrEraseWithKeptWords(rig, c.keptWords);
        rig.run();
        EXPECT_EQ(repeatsOf(rig), c.repeats) << c.name;
        EXPECT_EQ(rig.prompts.count(ShownPrompt::Message), 0) << c.name;
        EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE")) << c.name;
        if (c.keptWords) {
            EXPECT_EQ(rig.pen->erases, 1) << c.name;
            EXPECT_EQ(rig.pen->writtenBack, (std::vector<KeptRecord>{a, b, d})) << c.name;
        } else {
            EXPECT_EQ(rig.host.edit->text(), QStringLiteral("one two three")) << c.name;
            EXPECT_EQ(rig.link().charsLoaded(), 13) << c.name;
        }
    }
}

TEST(LinkFailures, RepeatRemovesExactlyTheLastBlockEvenAcrossLineBreaks)
{
    // A pen that missed the acknowledgement sends the block again; the link takes the block
    // out and renders the repeat, so the text must come out the same, line breaks included.
    // With the text window shown the block is already in the window when it is taken out;
    // collapsed, it is still waiting to be written.
    for (bool shown : {false, true}) {
        for (bool lostNext : {false, true}) {
            LinkRig rig;
            rig.settings.showTransmit = shown;
            rig.settings.trennzeichenIndex = 2; // LF
            rig.pen->scans = {PenScan::text("first"), PenScan::text("x\ny\nz"), PenScan::text("last")};
            if (lostNext)
                rig.pen->lostTransmissions = {2};
            else
                rig.pen->deafToAck = {1};
            rig.link().B_TavikClick();
            rig.run();
            EXPECT_EQ(rig.host.edit->text(), QStringLiteral("first\r\nx\r\ny\r\nz\r\nlast"))
                << (shown ? "shown" : "collapsed") << (lostNext ? ", next block lost" : ", ack lost");
            EXPECT_TRUE(rig.host.statuses.contains(QStringLiteral("> REPEAT")));
        }
    }
}

TEST(LinkFailures, ConnectionErrorMessageOffersTheConnectionDoctor)
{
  for (bool take : {false, true}) {
    LinkRig rig;
    rig.host.doctorCaption = QStringLiteral("Connection &Doctor...");
    rig.prompts.actionAnswers = {take};
    rig.settings.speedIndex = 8;
    rig.link().FormCreate();
    rig.pen->scans = scans({"good", "bad"});
    for (int t = 1; t < 40; ++t)
        rig.pen->corruptCheck.insert(t);
    rig.link().B_TavikClick();
    rig.run();
    ASSERT_EQ(rig.prompts.count(ShownPrompt::Message), 1);
    EXPECT_EQ(rig.prompts.shown.last().text, rig.link().tx_verbindungsfehler->text());
    EXPECT_EQ(rig.prompts.offeredActions, QStringList {rig.host.doctorCaption});
    EXPECT_EQ(rig.host.doctorShown, take ? 1 : 0);
    EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE"));
  }
}

TEST(LinkFailures, TooManyTriesEndTheConnectionWithTheMessage)
{
  for (bool stops : {false, true}) {
    SCOPED_TRACE(stops ? "the pen stops in mid-block every time" : "a bad check byte every time");
    LinkRig rig;
    rig.settings.speedIndex = 8; // no speed index byte that reads as 0x06
    rig.link().FormCreate();
    rig.pen->scans = scans({"good", "bad"});
    for (int t = 1; t < 40; ++t) {
        if (stops)
            rig.pen->truncated[t] = 3;
        else
            rig.pen->corruptCheck.insert(t);
    }
    rig.link().B_TavikClick();
    rig.run();
    ASSERT_EQ(rig.prompts.count(ShownPrompt::Message), 1);
    EXPECT_EQ(rig.prompts.shown.last().text, rig.link().tx_verbindungsfehler->text());
    EXPECT_EQ(rig.prompts.shown.last().caption, QStringLiteral("Vellix"));
    EXPECT_TRUE(rig.link().tx_verbindungsfehler->text().startsWith(
        QStringLiteral("Verbindung wegen Fehler abgebrochen. Bitte Lesestift  AUS")));
    EXPECT_EQ(countOf(rig.port->sentBytes(), 0x06), 8);
    EXPECT_EQ(rig.host.edit->text(), QStringLiteral("good"));
    EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE"));
    EXPECT_EQ(rig.link().charsLoaded(), 0) << "a fetch that ends otherwise keeps the length before it";
  }
}

TEST(LinkFailures, EmptyPen)
{
    LinkRig rig;
    rig.settings.autoSave = true;
    rig.link().B_TavikClick();
    rig.run();
    EXPECT_EQ(rig.states(), (States{1001, 0, 128, 4, 1002, 132, 1}));
    ASSERT_EQ(rig.prompts.count(ShownPrompt::Message), 1);
    EXPECT_EQ(rig.prompts.shown.last().text, QStringLiteral("Im VELLIX sind keine Daten gespeichert."));
    EXPECT_EQ(rig.prompts.shown.last().caption, QStringLiteral("Vellix"));
    EXPECT_EQ(rig.link().charsLoaded(), 0);
    EXPECT_EQ(rig.host.saves, 1) << "LastTXT.rtf is written even when the pen held nothing";
}

TEST(LinkFailures, FailedAutomaticSaveIsReportedAndTheLinkGoesOffline)
{
    LinkRig rig;
    rig.settings.autoSave = true;
    rig.host.saveFailure = QStringLiteral("Cannot write LastTXT.rtf");
    rig.pen->scans = scans({"abc"});
    rig.link().B_TavikClick();
    rig.run();
    EXPECT_EQ(rig.prompts.lastText(ShownPrompt::Error), QStringLiteral("Cannot write LastTXT.rtf"));
    EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE"));
    EXPECT_TRUE(rig.host.commandsEnabled);
}

TEST(LinkFailures, KeptWordRecordsThatFailTheirCheck)
{
    struct Case {
        const char* name;
        std::set<int> corrupt;
        bool givenUp;
    };
    // At 300 Bd, so that the pen, still in its fetch, would hear an erase that follows.
    const Case cases[] = {
        {"one bad record is requested again", {1}, false},
        {"a record that never passes: no erase, the words stay in the pen",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
    };
    for (const Case& c : cases) {
        LinkRig rig;
        rig.settings.speedIndex = 0;
        rig.link().FormCreate();
        rig.settings.uebersetzungszeilen = 5;
        const KeptRecord a = keptRecord(1, 2, 3), b = keptRecord(4, 5, 6), d = keptRecord(7, 8, 9);
        rig.pen->keptWords = {a, b, d};
        rig.pen->corruptKeptRecord = c.corrupt;
        rig.prompts.questionAnswers = {true};
        rig.link().TavikLoeschenClick();
        rig.run();
        EXPECT_TRUE(rig.host.statuses.contains(QStringLiteral("> REPEAT"))) << c.name;
        EXPECT_EQ(rig.pen->erases, c.givenUp ? 0 : 1) << c.name;
        const auto states = rig.states();
        EXPECT_EQ(std::count(states.begin(), states.end(), 6), c.givenUp ? 7 : 1) << c.name;
        if (c.givenUp) {
            EXPECT_EQ(countOf(rig.port->sentBytes(), 0x07), 0) << c.name;
        }
        EXPECT_EQ(rig.host.statuses.contains(QStringLiteral("ERROR")), c.givenUp) << c.name;
        EXPECT_EQ(rig.prompts.beeps, c.givenUp ? 1 : 0) << c.name;
        EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE")) << c.name;
        if (c.givenUp) {
            EXPECT_TRUE(rig.pen->writtenBack.empty()) << c.name;
            EXPECT_EQ(rig.pen->keptWords, (std::vector<KeptRecord>{a, b, d})) << c.name;
            // "ERROR" stays readable before the link goes off-line.
            EXPECT_EQ(rig.ticks.back().timeUs - rig.ticks[rig.ticks.size() - 2].timeUs, 2000000)
                << c.name;
        } else {
            EXPECT_EQ(rig.pen->writtenBack, (std::vector<KeptRecord>{a, b, d})) << c.name;
        }
    }
}

TEST(LinkFailures, WriteBackThatThePenDoesNotConfirm)
{
    // Kept words the pen did not confirm may be lost: the user is told, as for an erase
    // that does not end.
    struct Case {
        const char* name;
        bool penHasWords;
        bool answerWriteBack;
        std::uint8_t ready;
        std::set<int> silentAfter;
        bool error;
        size_t writtenBack;
    };
    const Case cases[] = {
        {"no answer to the start", true, false, 0x85, {}, true, 0},
        {"a wrong answer to the start", true, true, 0x00, {}, true, 0},
        {"no answer after the first word", true, true, 0x85, {0}, true, 1},
        {"no answer after the last word", true, true, 0x85, {1}, true, 2},
        {"all confirmed", true, true, 0x85, {}, false, 2},
        {"no words to keep: nothing is lost", false, false, 0x85, {}, false, 0},
    };
    for (const Case& c : cases) {
        LinkRig rig;
        rig.settings.uebersetzungszeilen = 5;
        if (c.penHasWords)
            rig.pen->keptWords = {keptRecord(1, 2, 3), keptRecord(4, 5, 6)};
        rig.pen->scans = scans({"text"});
        rig.pen->answerWriteBack = c.answerWriteBack;
        rig.pen->writeBackReady = c.ready;
        rig.pen->silentAfterWord = c.silentAfter;
        rig.prompts.questionAnswers = {true};
        rig.link().TavikLoeschenClick();
        rig.run();
        EXPECT_EQ(rig.pen->erases, 1) << c.name;
        EXPECT_EQ(rig.pen->writtenBack.size(), c.writtenBack) << c.name;
        EXPECT_EQ(rig.host.statuses.contains(QStringLiteral("ERROR")), c.error) << c.name;
        EXPECT_EQ(rig.prompts.beeps, c.error ? 1 : 0) << c.name;
        EXPECT_EQ(countOf(rig.port->sentBytes(), 0x0A), c.error || !c.answerWriteBack ? 0 : 1) << c.name;
        EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE")) << c.name;
        EXPECT_FALSE(rig.link().Timer1->isActive()) << c.name;
        EXPECT_TRUE(rig.host.commandsEnabled) << c.name;
        if (c.error) {
            EXPECT_EQ(rig.ticks.back().timeUs - rig.ticks[rig.ticks.size() - 2].timeUs, 2000000)
                << c.name << ": ERROR stays readable before the link goes off-line";
        }
    }
}

TEST(LinkFailures, KeptWordSentAgainIsKeptOnce)
{
    LinkRig rig;
    rig.settings.uebersetzungszeilen = 5;
    const KeptRecord a = keptRecord(1, 2, 3), b = keptRecord(4, 5, 6);
    rig.pen->keptWords = {a, b};
    rig.pen->deafToAck = {0};
    rig.prompts.questionAnswers = {true};
    rig.link().TavikLoeschenClick();
    rig.run();
    EXPECT_EQ(rig.pen->writtenBack, (std::vector<KeptRecord>{a, b}));
}

TEST(LinkFailures, EqualNeighboursAreKeptApartAfterARepeatRequest)
{
    // Two scans or kept words alike, one after the other. Whether the record after a repeat
    // request is the one already taken again or the next one is told by what came after the
    // acknowledgement: any byte of the pen's means it heard it and moved on; a silent line
    // means the acknowledgement was lost and the pen sends the same record again. (A second
    // record lost whole, every byte of it, leaves the line just as silent: that one the
    // bytes cannot tell from a lost acknowledgement.)
    struct Case {
        const char* name;
        std::set<int> lostHeaders;
        std::map<int, std::uint8_t> strayBefore;
        std::map<int, std::uint8_t> strayAfter;
        std::set<int> deaf;
        std::set<int> corrupt;
    };
    const Case cases[] = {
        {"header of the second sending lost, the rest arrives", {1}, {}, {}, {}, {}},
        {"noise before the second sending", {}, {{1, 0x00}}, {}, {}, {}},
        {"second sending with a wrong check byte", {}, {}, {}, {}, {1}},
        {"acknowledgement of the first not heard: the first comes again", {}, {}, {}, {0}, {}},
        {"a stray byte behind the first, then its acknowledgement not heard", {}, {}, {{0, 0x55}},
         {0}, {}},
    };
    for (const Case& c : cases) {
        for (bool keptWords : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (keptWords ? ", kept words" : ", text"));
            LinkRig rig;
            rig.settings.speedIndex = 8;
            rig.settings.trennzeichenIndex = 1;
            rig.settings.uebersetzungszeilen = 5;
            rig.link().FormCreate();
            const KeptRecord a = keptRecord(1, 2, 3), b = keptRecord(4, 5, 6);
            rig.pen->scans = scans({"same", "same", "last"});
            rig.pen->keptWords = {a, a, b};
            rig.pen->lostHeaders = c.lostHeaders;
            rig.pen->strayBefore = c.strayBefore;
            rig.pen->strayAfter = c.strayAfter;
            rig.pen->deafToAck = c.deaf;
            if (keptWords)
                for (int t : c.corrupt)
                    rig.pen->corruptKeptRecord.insert(t);
            else
                rig.pen->corruptCheck = c.corrupt;
            fetchOrEraseWithKeptWords(rig, keptWords);
            rig.run();
            EXPECT_EQ(repeatsOf(rig), 1);
            EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE"));
            if (keptWords) {
                EXPECT_EQ(rig.pen->erases, 1);
                EXPECT_EQ(rig.pen->writtenBack, (std::vector<KeptRecord>{a, a, b}));
            } else {
                EXPECT_EQ(rig.host.edit->text(), QStringLiteral("same same last"));
                EXPECT_EQ(rig.link().charsLoaded(), 14);
            }
        }
    }
}

TEST(LinkFailures, StatusRequestWithoutTheRecord)
{
    LinkRig rig;
    rig.pen->answerStatus = false;
    rig.link().startReadConfiguration();
    rig.run();
    EXPECT_EQ(rig.states(), (States{1001, 0, 128, 2, 130, 1}));
    ASSERT_EQ(rig.prompts.count(ShownPrompt::Message), 1);
    EXPECT_EQ(rig.prompts.shown.last().text, QStringLiteral("RS232-Fehler")) << "in the interface language";
    EXPECT_EQ(rig.prompts.shown.last().caption, QStringLiteral("Vellix"));
    EXPECT_EQ(rig.konfig.closed, 1);
    EXPECT_EQ(rig.konfig.panelShown, 1);
    EXPECT_EQ(rig.konfig.reads, 0);
}

TEST(LinkFailures, ConfigurationCancelOnlySetsTheState)
{
    LinkRig rig;
    rig.link().startReadConfiguration();
    ASSERT_TRUE(rig.runUntil(128));
    rig.link().Timer1->stop();
    rig.link().cancelConfiguration();
    EXPECT_EQ(rig.link().state(), 1);
    EXPECT_FALSE(rig.link().Timer1->isActive());
}

TEST(LinkFailures, UnknownStateFlushesAndGoesOffline)
{
    LinkRig rig;
    rig.pen->scans = scans({"abc"});
    rig.link().B_TavikClick();
    ASSERT_TRUE(rig.runUntil(132));
    rig.link().Timer1->Tag = 777;
    const int flushes = rig.port->inputFlushes;
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.port->inputFlushes, flushes + 1);
    EXPECT_EQ(rig.link().state(), 1);
    EXPECT_EQ(rig.link().Timer1->interval(), 500);
    rig.run();
    EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE"));
}

TEST(LinkFailures, SendFailureInsideATick)
{
    LinkRig rig;
    rig.pen->scans = scans({"abc", "def"});
    rig.link().B_TavikClick();
    ASSERT_TRUE(rig.runUntil(5));
    rig.port->failSend = ComErrorKind::OutputBufferTooSmall;
    rig.run();
    EXPECT_EQ(rig.host.status(), QStringLiteral("COM PORT ?"));
    EXPECT_EQ(rig.host.edit->text(), QStringLiteral("abc"));
    // A cancel still works when sending does not.
    rig.link().UebertragungAbbrechenClick();
    rig.run();
    EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE"));
}

TEST(LinkFailures, FocusOnlyWhenTheTextWindowCanTakeIt)
{
    LinkRig rig;
    auto* other = new QLineEdit(&rig.host.window);
    rig.host.window.layout()->addWidget(other);
    rig.host.window.show();
    QApplication::setActiveWindow(&rig.host.window);
    other->setFocus();
    QApplication::processEvents();
    if (!rig.host.window.isActiveWindow() || !other->hasFocus())
        GTEST_SKIP() << "this platform plugin does not activate windows";

    struct Case {
        const char* name;
        bool disable;
        bool takesFocus;
    };
    for (const Case& c : {Case{"disabled text window", true, false}, Case{"usable", false, true}}) {
        other->setFocus();
        rig.host.edit->setEnabled(!c.disable);
        rig.link().UebertragungAbbrechenClick();
        EXPECT_TRUE(rig.tick()) << c.name;
        EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE")) << c.name << ": the tick ran";
        EXPECT_EQ(rig.host.edit->hasFocus(), c.takesFocus) << c.name;
    }
    rig.host.edit->setEnabled(true);
}
