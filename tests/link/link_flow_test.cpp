// SPDX-License-Identifier: GPL-3.0-or-later
// The pen link's connections, tick by tick in simulated time against the pen model: which
// states run, which bytes pass at which speed and when, and what the user sees.
#include "editor/rich_edit.h"
#include "support/link_rig.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace vellix;
using namespace vellix::test;
using Bytes = std::vector<std::uint8_t>;
using States = std::vector<int>;

namespace {

// The bytes the link sent from `from` on.
Bytes sentFrom(const FakePort& port, size_t from = 0)
{
    // The whole sent stream is taken first; the start is clamped with std::min, so a `from` past
    // the end gives an empty result instead of an iterator beyond the end, e.g. from 10 on seven
    // sent bytes yields no bytes.
    const Bytes all = port.sentBytes();
    return Bytes(all.begin() + std::min(from, all.size()), all.end());
}

// Returns the speed of the n-th sending of `byte`, counting from 0, or -1 when the byte went out
// fewer times. The same value can go out as a command, a speed index or an acknowledgement, so
// `occurrence` tells them apart.
std::int32_t baudOfSent(const FakePort& port, std::uint8_t byte, int occurrence = 0)
{
    // `occurrence` is only decremented when the byte matches, because of the short-circuit of &&.
    // The post-decrement makes 0 pick the first match: with occurrence 1, the first match sees 1
    // and goes on, and the second match sees 0.
    for (const SentByte& s : port.sent)
        if (s.byte == byte && occurrence-- == 0)
            return s.baud;
    return -1;
}

// Same walk as baudOfSent, but it gives the simulated send time in microseconds; -1 means no such
// sending, so a difference taken from it is only meaningful once the byte is known to have gone
// out.
std::int64_t timeOfSent(const FakePort& port, std::uint8_t byte, int occurrence = 0)
{
    for (const SentByte& s : port.sent)
        if (s.byte == byte && occurrence-- == 0)
            return s.timeUs;
    return -1;
}

// Ticks until `blocks` more blocks have been rendered (the tick that leaves state 5).
void runBlocks(LinkRig& rig, int blocks)
{
    // A block counts as rendered when the last recorded tick ran in state 1004 and left the link
    // in state 5. The loop also stops when tick() reports that nothing is left to run, so fewer
    // blocks may come in than were asked for.
    while (blocks > 0 && rig.tick())
        if (rig.ticks.back().state == 1004 && rig.link().state() == 5)
            --blocks;
}

QTextCharFormat formatOfChar(RichEdit* edit, int documentPosition)
{
    QTextCursor cursor(edit->document());
    // QTextCursor::charFormat gives the format of the character before the cursor, so the cursor
    // is put one past the character to be read; position 0 reads the first character.
    cursor.setPosition(documentPosition + 1);
    return cursor.charFormat();
}

} // namespace

TEST(LinkFlows, FetchOfHAndIFollowsTheWireExchange)
{
    LinkRig rig;
    // Speed index 4 runs the fetch at 9600 Bd (see SpeedSetUp), while the wake-up and command
    // bytes still go at 300 Bd.
    rig.settings.speedIndex = 4;
    rig.settings.showFarbe = true;
    rig.settings.showSize = true;
    // The expected colour is QColor(0x12, 0x34, 0x56): the lowest byte of the setting becomes red
    // and the highest becomes blue.
    rig.settings.farbe[0] = 0x563412; // very good
    rig.settings.schrifthoehe[1] = 14;
    rig.link().FormCreate();
    // One scan whose class byte selects both the colour set above and the size of 14 points
    // checked below.
    rig.pen->scans = {PenScan::text("Hi", 0xC1)};

    rig.link().B_TavikClick();
    rig.run();

    EXPECT_EQ(rig.states(), (States{1001, 0, 128, 4, 1002, 132, 1004, 5, 132, 1}));
    // The first 0x04 is the fetch command and the second is the speed index byte for index 4,
    // which is why baudOfSent(0x04) with occurrence 0 finds the 300 Bd command. Then come the
    // acknowledgement 0x05 and two goodbyes, 0x01.
    EXPECT_EQ(rig.port->sentBytes(), (Bytes{0x00, 0x04, 0x04, 0x00, 0x05, 0x01, 0x01}));
    EXPECT_EQ(baudOfSent(*rig.port, 0x04), 300);
    EXPECT_EQ(baudOfSent(*rig.port, 0x05), 9600) << "the acknowledgement goes at the fetch speed";
    EXPECT_EQ(baudOfSent(*rig.port, 0x01, 0), 9600);
    EXPECT_EQ(baudOfSent(*rig.port, 0x01, 1), 300) << "state 1 says goodbye at 300 Bd";
    EXPECT_EQ(rig.pen->misheardByPc, 0);

    RichEdit* edit = rig.host.edit;
    EXPECT_EQ(edit->text(), QStringLiteral("Hi"));
    for (int i = 0; i < 2; ++i) {
        const QTextCharFormat f = formatOfChar(edit, i);
        EXPECT_EQ(f.foreground().color(), QColor(0x12, 0x34, 0x56)) << i;
        EXPECT_EQ(f.fontPointSize(), 14) << i;
        // The font family is checked for each character as well; only the first family of the list
        // counts.
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    }
    EXPECT_EQ(rig.link().charsLoaded(), 2);
    EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE"));
    EXPECT_FALSE(rig.link().Timer1->isActive());
    // Tag back at kIdle, together with the stopped timer, is what lets the next command start from
    // state 1001.
    EXPECT_EQ(rig.link().Tag, T_RS232::kIdle);
    EXPECT_EQ(edit->selStart(), 0) << "the caret goes to the start of the text";
}

TEST(LinkFlows, FetchOfSeveralScansShowsTheGrowingCount)
{
    LinkRig rig;
    rig.settings.speedIndex = 8;
    rig.settings.trennzeichenIndex = 1; // BLANK
    rig.link().FormCreate();
    rig.pen->scans = {PenScan::text("one"), PenScan::text("two"), PenScan::text("three")};
    rig.settings.autoSave = true;

    rig.link().B_TavikClick();
    rig.run();

    // Each of the three blocks adds the run 1004, 5, 132 (block read, acknowledged, next header
    // looked for). The closing 132 finds the end of data and state 1 follows.
    EXPECT_EQ(rig.states(), (States{1001, 0, 128, 4, 1002, 132, 1004, 5, 132, 1004, 5, 132,
                                    1004, 5, 132, 1}));
    EXPECT_EQ(rig.host.edit->text(), QStringLiteral("one two three"));
    // Every header shows the length so far; the task bar shows the same number.
    for (const char* count : {"0", "3", "7"})
        EXPECT_TRUE(rig.host.statuses.contains(QLatin1String(count))) << count;
    // 13 is the length of "one two three", blanks included, and matches the text handed to the
    // automatic save.
    EXPECT_EQ(rig.link().charsLoaded(), 13);
    EXPECT_EQ(rig.host.saves, 1);
    EXPECT_EQ(rig.host.savedTexts.value(0), QStringLiteral("one two three"));
    EXPECT_EQ(applicationTitle(), QStringLiteral("Vellix"));
    // Speed index 8, load 3: wait 3 ms, first header look 2 × 3 + 50 ms after the speed change.
    EXPECT_EQ(rig.link().fields().waitFactor, 3);
    EXPECT_EQ(rig.timeOfState(132) - rig.timeOfState(1002), 56000);
    EXPECT_EQ(rig.pen->misheardByPc, 0);
}

TEST(LinkFlows, FetchShowsAndHidesWhatItDrives)
{
    LinkRig rig;
    rig.pen->scans = {PenScan::text("x")};
    rig.link().B_TavikClick();

    // Reaching state 4 means the pen answered the search, so the search animation is already off
    // while the commands stay disabled.
    ASSERT_TRUE(rig.runUntil(4));
    EXPECT_FALSE(rig.host.commandsEnabled);
    EXPECT_FALSE(rig.host.animation(LinkAnimation::Search)) << "hidden once the pen answered";
    ASSERT_TRUE(rig.runUntil(1002));
    EXPECT_TRUE(rig.host.animation(LinkAnimation::Copy));
    // The collapse is undone when the run ends, as checked below.
    EXPECT_TRUE(rig.host.collapsed) << "ShowTransmit off hides the text window";
    rig.run();
    EXPECT_TRUE(rig.host.commandsEnabled);
    EXPECT_FALSE(rig.host.animation(LinkAnimation::Copy));
    EXPECT_FALSE(rig.host.collapsed);

    // With showTransmit on, the window is never collapsed and the status "> PC" is shown exactly
    // once over the whole fetch.
    LinkRig shown;
    shown.settings.showTransmit = true;
    shown.link().B_TavikClick();
    shown.run();
    EXPECT_FALSE(shown.host.collapsed);
    EXPECT_EQ(std::count(shown.host.statuses.begin(), shown.host.statuses.end(), "> PC"), 1);
}

TEST(LinkFlows, FetchReplacesTheSelectionAndInsertsAtTheCaret)
{
    LinkRig rig;
    rig.host.edit->setText(QStringLiteral("before [old] after"));
    // Position 7 with length 5 selects "[old]", since "before " is seven characters. The fetch
    // replaces the selection, and only the three inserted characters count as loaded.
    rig.host.edit->select(7, 5);
    rig.pen->scans = {PenScan::text("new")};
    rig.link().B_TavikClick();
    rig.run();
    EXPECT_EQ(rig.host.edit->text(), QStringLiteral("before new after"));
    EXPECT_EQ(rig.link().charsLoaded(), 3);
}

TEST(LinkFlows, SearchRepeatsUntilThePenAnswers)
{
    LinkRig rig;
    // The pen stays silent for two searches, so the run 1001, 0, 128 appears three times before
    // state 4.
    rig.pen->silentFinds = 2;
    rig.link().B_TavikClick();
    rig.run();

    const States expected{1001, 0, 128, 1001, 0, 128, 1001, 0, 128, 4};
    const States seen = rig.states();
    ASSERT_GE(seen.size(), expected.size());
    EXPECT_EQ(States(seen.begin(), seen.begin() + expected.size()), expected);
    // About every 951 ms: 1 + 350 + 600.
    EXPECT_EQ(rig.timeOfState(1001, 1) - rig.timeOfState(1001, 0), 951000);
    // Three opens, one for each search, show that the port is closed between looks.
    EXPECT_EQ(rig.port->opens, 3) << "the port is closed and opened again for each look";
    EXPECT_TRUE(rig.host.statuses.contains(QStringLiteral("COM     1")));
    EXPECT_TRUE(rig.host.statuses.contains(QStringLiteral("FIND")));
    EXPECT_TRUE(rig.host.statuses.contains(QStringLiteral("CONNECT")));
}

TEST(LinkFlows, DirectEraseWaitsForThePenAt300Bd)
{
    LinkRig rig;
    // With no kept words to keep, the erase goes straight to 0x07 with no kept-word fetch before
    // it; the sent bytes are only wake-up, erase and goodbye.
    rig.settings.uebersetzungszeilen = 0;
    rig.prompts.questionAnswers = {true};
    rig.link().TavikLoeschenClick();

    ASSERT_EQ(rig.prompts.count(ShownPrompt::Question), 1);
    EXPECT_EQ(rig.prompts.shown.last().text, QStringLiteral("Lesestift-Speicher löschen (EEPROM)"));
    EXPECT_EQ(rig.prompts.shown.last().caption, QStringLiteral("Vellix"));

    // The erase animation is checked while state 131 polls for the end of the erase, and it is
    // checked again as hidden after the run.
    ASSERT_TRUE(rig.runUntil(131));
    EXPECT_TRUE(rig.host.animation(LinkAnimation::Erase));
    rig.run();
    EXPECT_EQ(rig.states(), (States{1001, 0, 128, 7, 1007, 131, 1}));
    EXPECT_EQ(rig.port->sentBytes(), (Bytes{0x00, 0x07, 0x01}));
    EXPECT_EQ(baudOfSent(*rig.port, 0x07), 300);
    const std::int64_t erase = timeOfSent(*rig.port, 0x07);
    EXPECT_EQ(rig.timeOfState(131) - erase, 5500000) << "first look 4000 + 1500 ms after 0x07";
    // The goodbye 0x01 leaves 100 ms after the poll that saw the erase end.
    EXPECT_EQ(timeOfSent(*rig.port, 0x01) - rig.timeOfState(131), 100000);
    EXPECT_TRUE(rig.host.statuses.contains(QStringLiteral("ERASE..")));
    EXPECT_EQ(rig.pen->erases, 1);
    EXPECT_FALSE(rig.host.animation(LinkAnimation::Erase));
}

TEST(LinkFlows, EraseAnsweredLateOrInTime)
{
    struct Case {
        std::int64_t eraseUs;
        bool error;
        int polls;
    };
    // Polls at 5.5, 7.0 ... 20.5 s after 0x07; the pen hears 0x07 about 37 ms after it left.
    const Case cases[] = {{3000000, false, 1}, {5700000, false, 2}, {20400000, false, 11},
                          {20500000, true, 11}, {30000000, true, 11}};
    for (const Case& c : cases) {
        LinkRig rig;
        rig.pen->eraseUs = c.eraseUs;
        rig.prompts.questionAnswers = {true};
        rig.link().TavikLoeschenClick();
        rig.run();
        const auto s = rig.states();
        EXPECT_EQ(std::count(s.begin(), s.end(), 131), c.polls) << c.eraseUs;
        EXPECT_EQ(rig.prompts.beeps, c.error ? 1 : 0) << c.eraseUs;
        EXPECT_EQ(rig.host.statuses.contains(QStringLiteral("ERROR")), c.error) << c.eraseUs;
        if (c.error) {
            const std::int64_t erase = timeOfSent(*rig.port, 0x07);
            // 22.5 s is the last poll at 20.5 s plus the 2 s during which ERROR stays shown.
            EXPECT_EQ(rig.ticks.back().timeUs - erase, 22500000) << "state 1 2000 ms after the last poll";
        }
        EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE"));
    }
}

TEST(LinkFlows, EraseWithOneKeptWordExchangesExactlyTheseBytes)
{
    LinkRig rig;
    // Keeping one kept word of two keeps b, the later one; only b is written back after the erase.
    rig.settings.uebersetzungszeilen = 1;
    rig.settings.speedIndex = 8;
    rig.link().FormCreate();
    const KeptRecord a = keptRecord(0x11, 0x22, 0x33);
    const KeptRecord b = keptRecord(0x12, 0x34, 0x56);
    rig.pen->keptWords = {a, b};
    rig.prompts.questionAnswers = {true};

    rig.link().TavikLoeschenClick();
    rig.run();

    // In this stream the fetch with speed index 0x08 is followed by one 0x05 for each kept record,
    // then the erase 0x07 at 300 Bd, then the write-back of b's four bytes, ended by 0x0A and the
    // goodbye.
    EXPECT_EQ(rig.port->sentBytes(),
              (Bytes{0x00, 0x04, 0x08, 0x01, 0x05, 0x05, 0x07, 0x08, 0x00, 0x01, 0x09, b[0], b[1],
                     b[2], b[3], 0x0A, 0x01}));
    EXPECT_EQ(baudOfSent(*rig.port, 0x07), 300);
    // Kept-word records are read in state 1008 instead of 1004; the erase (7, 1007, 131) and the
    // write-back (8, 133) then run on the same connection.
    EXPECT_EQ(rig.states(), (States{1001, 0, 128, 4, 1002, 132, 1008, 5, 132, 1008, 5, 132, 7,
                                    1007, 131, 8, 133, 133, 1}));
    // The first three lines are the bytes of b in decimal: 0x12 = 18, 0x34 = 52, 0x56 = 86.
    EXPECT_EQ(rig.link().transli.lines(), QStringList({"18", "52", "86", "112"}));
    ASSERT_EQ(rig.pen->writtenBack.size(), 1u);
    EXPECT_EQ(rig.pen->writtenBack[0], b);
    EXPECT_EQ(rig.pen->erases, 1);
    EXPECT_TRUE(rig.host.edit->text().isEmpty()) << "kept words are no text";
    EXPECT_EQ(rig.pen->misheardByPc, 0);
}

TEST(LinkFlows, EraseWithKeptWordsKeepsTheMostRecent)
{
    LinkRig rig;
    rig.settings.uebersetzungszeilen = 3;
    for (std::uint8_t i = 1; i <= 5; ++i)
        rig.pen->keptWords.push_back(keptRecord(i, 0, 0));
    rig.prompts.questionAnswers = {true};
    rig.link().TavikLoeschenClick();
    rig.run();
    ASSERT_EQ(rig.pen->writtenBack.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.pen->writtenBack[i][0], 3 + i);
    EXPECT_TRUE(rig.host.statuses.contains(QStringLiteral("PC >")));
    EXPECT_TRUE(rig.host.statuses.contains(QStringLiteral("PC >>")));
}

TEST(LinkFlows, WriteBackWithAnEmptyListEndsAtTheFirstReady)
{
    LinkRig rig;
    rig.settings.uebersetzungszeilen = 2;
    rig.prompts.questionAnswers = {true};
    rig.link().TavikLoeschenClick();
    rig.run();
    const Bytes sent = rig.port->sentBytes();
    ASSERT_GE(sent.size(), 5u);
    // With nothing fetched and two words allowed, the write-back ends at its start: 0x08, the
    // pen's ready, 0x0A, goodbye.
    EXPECT_EQ(Bytes(sent.end() - 5, sent.end()), (Bytes{0x08, 0x00, 0x01, 0x0A, 0x01}));
    EXPECT_TRUE(rig.pen->writtenBack.empty());
}

TEST(LinkFlows, RepeatRequestsDuringTheWriteBack)
{
    const KeptRecord w[3] = {keptRecord(1, 1, 1), keptRecord(2, 2, 2), keptRecord(3, 3, 3)};
    struct Case {
        const char* name;
        std::uint8_t firstReply;
        std::set<int> repeatAfter;
        std::vector<KeptRecord> expected;
    };
    // A first reply of 0x86 asks for the first word before any was sent, yet it adds no duplicate.
    // A repeat after word n sends word n twice, and the pen keeps both copies.
    const Case cases[] = {
        {"0x86 before the first word sends the first", 0x86, {}, {w[0], w[1], w[2]}},
        {"0x86 after the second word sends it again", 0x85, {1}, {w[0], w[1], w[1], w[2]}},
        {"0x86 after the first word sends it again", 0x85, {0}, {w[0], w[0], w[1], w[2]}},
    };
    for (const Case& c : cases) {
        LinkRig rig;
        rig.settings.uebersetzungszeilen = 3;
        rig.pen->keptWords = {w[0], w[1], w[2]};
        rig.pen->writeBackReady = c.firstReply;
        rig.pen->repeatWordAfter = c.repeatAfter;
        rig.prompts.questionAnswers = {true};
        rig.link().TavikLoeschenClick();
        rig.run();
        EXPECT_EQ(rig.pen->writtenBack, c.expected) << c.name;
        EXPECT_EQ(rig.host.statuses.contains(QStringLiteral("REPEAT >>")), !c.repeatAfter.empty())
            << c.name;
    }
}

TEST(LinkFlows, EraseWithoutKeptWordsGoesStraightToTheErase)
{
    LinkRig rig;
    rig.settings.uebersetzungszeilen = 0;
    rig.link().transli.setLines({"1", "2", "3", "0"});
    // The first answer, false, cancels the question; the second click gets true and sets Tag to 7
    // at once, so the erase is direct.
    rig.prompts.questionAnswers = {false, true};
    rig.link().TavikLoeschenClick();
    EXPECT_FALSE(rig.link().Timer1->isActive()) << "Cancel starts nothing";
    rig.link().TavikLoeschenClick();
    EXPECT_EQ(rig.link().Tag, 7);
    rig.run();
    // A direct erase neither reads nor trims the kept-word list: its four lines stay.
    EXPECT_EQ(rig.link().transli.lineCount(), 4) << "a direct erase leaves the list alone";
    EXPECT_TRUE(rig.pen->writtenBack.empty());
}

TEST(LinkFlows, ReadStatusAndConfiguration)
{
    LinkRig rig;
    rig.link().startReadConfiguration();
    rig.run();
    EXPECT_EQ(rig.states(), (States{1001, 0, 128, 2, 130, 1}));
    EXPECT_EQ(rig.port->sentBytes(), (Bytes{0x00, 0x02, 0x01}));
    EXPECT_EQ(rig.konfig.reads, 1);
    // The eight bytes of the pen's status record are passed unchanged to the configuration panel.
    EXPECT_EQ(rig.konfig.record, (Bytes{0, 1, 0, 1, 100, 3, 1, 22}));
    EXPECT_EQ(rig.link().fields().replyByte, 0) << "the mode byte";
    EXPECT_EQ(rig.konfig.panelShown, 1);
    EXPECT_EQ(rig.konfig.closed, 0);
    EXPECT_TRUE(rig.host.statuses.contains(QStringLiteral("CONFIGURE >")));
    EXPECT_TRUE(rig.host.statuses.contains(QStringLiteral("CONFIGURE >>")));
}

TEST(LinkFlows, WriteConfigurationAndItsAcknowledgement)
{
    struct Case {
        std::int64_t ackUs;
        bool error;
    };
    // The acknowledgement is looked for once, 1.5 s after state 3. One that comes at 0.3 s is seen
    // by that poll; one at 1.6 s misses it and gives ERROR, shown for 2 s instead of the 100 ms
    // before the goodbye.
    for (const Case& c : {Case{300000, false}, Case{1600000, true}}) {
        LinkRig rig;
        rig.konfig.bytes = {0x00, 0x04, 0x02, 0x00};
        rig.pen->configAckUs = c.ackUs;
        rig.link().startWriteConfiguration();
        rig.run();
        EXPECT_EQ(rig.states(), (States{1001, 0, 128, 3, 131, 1})) << c.ackUs;
        EXPECT_EQ(rig.port->sentBytes(), (Bytes{0x00, 0x03, 0x00, 0x04, 0x02, 0x00, 0x01}));
        EXPECT_EQ(rig.pen->configuration, (Bytes{0x00, 0x04, 0x02, 0x00}));
        EXPECT_EQ(rig.prompts.beeps, c.error ? 1 : 0);
        EXPECT_EQ(rig.host.statuses.contains(QStringLiteral("ERROR")), c.error);
        const std::int64_t poll = rig.timeOfState(131);
        EXPECT_EQ(poll - rig.timeOfState(3), 1500000);
        EXPECT_EQ(rig.ticks.back().timeUs - poll, c.error ? 2000000 : 100000);
    }
}

TEST(LinkFlows, ConfigurationWriteAfterAnEraseWithKeptWordsWritesNothingBack)
{
    LinkRig rig;
    rig.settings.uebersetzungszeilen = 1;
    rig.pen->keptWords = {keptRecord(7, 8, 9)};
    rig.prompts.questionAnswers = {true};
    rig.link().TavikLoeschenClick();
    rig.run();
    ASSERT_EQ(rig.pen->writtenBack.size(), 1u);

    // Only the bytes after the erase are compared. The keep mode of the erase must not carry over
    // into the configuration write, so writtenBack stays at one.
    const size_t before = rig.port->sent.size();
    rig.ticks.clear();
    rig.link().startWriteConfiguration();
    rig.run();
    EXPECT_EQ(rig.states(), (States{1001, 0, 128, 3, 131, 1}));
    EXPECT_EQ(sentFrom(*rig.port, before), (Bytes{0x00, 0x03, 0x00, 0x04, 0x02, 0x00, 0x01}));
    EXPECT_EQ(rig.pen->writtenBack.size(), 1u);
}

TEST(LinkFlows, CancelWhileIdle)
{
    // Never connected: nothing to tell the pen, and no port error either.
    LinkRig idle;
    idle.link().UebertragungAbbrechenClick();
    idle.run();
    EXPECT_EQ(idle.states(), (States{1}));
    EXPECT_EQ(idle.host.status(), QStringLiteral("OFFLINE"));
    EXPECT_FALSE(idle.link().Timer1->isActive());
    // A cancel without a connection only runs state 1, and no port is opened for it.
    EXPECT_TRUE(idle.port->sent.empty());

    // After a connection the port stays open: the cancel and state 1 each send 0x01.
    LinkRig after;
    after.link().B_TavikClick();
    after.run();
    const size_t before = after.port->sent.size();
    after.ticks.clear();
    after.link().UebertragungAbbrechenClick();
    after.run();
    EXPECT_EQ(after.states(), (States{1}));
    // The first 0x01 is the cancel's own; the second comes from state 1.
    EXPECT_EQ(sentFrom(*after.port, before), (Bytes{0x01, 0x01}));
    EXPECT_FALSE(after.link().Timer1->isActive());
}

TEST(LinkFlows, CancelWhileRunningEndsAtTheNextTick)
{
    LinkRig rig;
    rig.pen->scans = {PenScan::text("aa"), PenScan::text("bb"), PenScan::text("cc"),
                      PenScan::text("dd")};
    rig.settings.trennzeichenIndex = 2; // LF
    rig.link().B_TavikClick();
    runBlocks(rig, 2);
    rig.link().UebertragungAbbrechenClick();
    // The cancel sets the timer to 1 ms, so state 1 runs at the very next tick; the two blocks
    // already rendered stay in the window.
    EXPECT_EQ(rig.link().Timer1->interval(), 1);
    rig.ticks.clear();
    rig.run();
    EXPECT_EQ(rig.states(), (States{1}));
    EXPECT_EQ(rig.host.edit->text(), QStringLiteral("aa\r\nbb"));
    EXPECT_TRUE(rig.host.commandsEnabled);
    EXPECT_FALSE(rig.host.animation(LinkAnimation::Copy));
    EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE"));
}

TEST(LinkFlows, CommandsArrivingInsideATickWait)
{
    LinkRig rig;
    rig.pen->scans = {PenScan::text("ab"), PenScan::text("cd")};
    // The pen's 20 ms latency puts the next header on the line while state 132 is still waiting
    // inside its tick.
    rig.pen->latencyUs = 20000; // the header comes while state 132 waits
    rig.link().B_TavikClick();
    runBlocks(rig, 1);
    ASSERT_TRUE(rig.tick()); // 5: acknowledged
    ASSERT_EQ(rig.link().state(), 132);

    int calls = 0;
    const size_t sentBefore = rig.port->sent.size();
    // onEvents runs each time the clock processes events during a wait. The cancel and the timer
    // call are made only on the first call; the nested Timer1Timer must not start a second tick.
    rig.clock.onEvents = [&] {
        if (calls++ == 0) {
            rig.link().UebertragungAbbrechenClick();
            // The re-enabled timer fires while the tick still waits: no tick inside a tick.
            rig.link().Timer1Timer();
        }
    };
    ASSERT_TRUE(rig.tick());
    rig.clock.onEvents = nullptr;
    // More than one call shows that the tick went on waiting after the cancel and the nested timer
    // call.
    EXPECT_GT(calls, 1);
    // The tick's own later writes win over the cancel: the header moved it on.
    EXPECT_EQ(rig.link().state(), 1004);
    EXPECT_TRUE(rig.link().Timer1->isActive());
    EXPECT_EQ(sentFrom(*rig.port, sentBefore), (Bytes{0x01})) << "only the cancel's own 0x01";
}

TEST(LinkFlows, AutomaticFetchAtStart)
{
    struct Case {
        bool autoLoad;
        const char* existing;
        bool starts;
    };
    // An automatic fetch starts only with autoLoad on and an empty window; text already present,
    // or autoLoad off, leaves the timer stopped.
    for (const Case& c : {Case{true, "", true}, Case{true, "x", false}, Case{false, "", false}}) {
        LinkRig rig;
        rig.host.edit->setText(QLatin1String(c.existing));
        rig.settings.autoLoad = c.autoLoad;
        rig.link().FormCreate();
        EXPECT_EQ(rig.link().Timer1->isActive(), c.starts) << c.autoLoad << c.existing;
        if (c.starts) {
            EXPECT_EQ(rig.link().Tag, 4);
            EXPECT_EQ(rig.link().state(), 1001);
            EXPECT_EQ(rig.link().Timer1->interval(), 1);
            // A fetch at start is a plain fetch, so keep mode is off; an erase after a fetch turns
            // it on (see AutomaticEraseAfterAFetch).
            EXPECT_FALSE(rig.link().fields().keepMode);
        }
        EXPECT_TRUE(rig.host.edit->isEnabled());
    }
}

TEST(LinkFlows, AutomaticEraseAfterAFetch)
{
    struct Case {
        const char* name;
        bool answer;
        bool penEmpty;
        bool asked;
        bool erased;
    };
    const Case cases[] = {
        {"OK erases with kept words", true, false, true, true},
        {"Cancel keeps the pen", false, false, true, false},
        {"nothing fetched into an empty window: no question", true, true, false, false},
    };
    for (const Case& c : cases) {
        LinkRig rig;
        rig.settings.autoDelete = true;
        rig.settings.autoSave = true;
        rig.settings.uebersetzungszeilen = 1;
        if (!c.penEmpty)
            rig.pen->scans = {PenScan::text("text")};
        rig.pen->keptWords = {keptRecord(4, 5, 6)};
        rig.prompts.questionAnswers = {c.answer};
        rig.link().B_TavikClick();
        // Ticks run only until the automatic save, so the state right after the question can be
        // checked before the run goes on.
        while (rig.host.saves == 0 && rig.tick()) {
        }
        EXPECT_EQ(rig.prompts.count(ShownPrompt::Question), c.asked ? 1 : 0) << c.name;
        EXPECT_EQ(rig.host.saves, 1) << c.name << ": the automatic save follows the question";
        if (c.erased) {
            // After OK the erase starts as a new connection from state 1001, 1 ms later, in keep
            // mode, so that the kept words are fetched and written back.
            EXPECT_EQ(rig.link().state(), 1001) << c.name;
            EXPECT_EQ(rig.link().Timer1->interval(), 1);
            EXPECT_TRUE(rig.link().fields().keepMode);
        }
        rig.run();
        EXPECT_EQ(rig.pen->erases, c.erased ? 1 : 0) << c.name;
        EXPECT_EQ(rig.pen->writtenBack.size(), c.erased ? 1u : 0u) << c.name;
        EXPECT_EQ(rig.host.edit->text(), c.penEmpty ? QString() : QStringLiteral("text")) << c.name;
        // Only the four characters of "text" count; the kept-word fetch of the erase adds none.
        EXPECT_EQ(rig.link().charsLoaded(), c.penEmpty ? 0 : 4)
            << c.name << ": the kept-word fetch of the erase is no fetch of text";
    }
}

TEST(LinkFlows, CharsLoadedCountsOnlyTheTextAFetchAdded)
{
    // The kept-word fetch before an erase brings no text: the count of the last fetch stays,
    // whether the erase follows the fetch by itself or is asked for later.
    for (bool autoDelete : {true, false}) {
        LinkRig rig;
        rig.settings.uebersetzungszeilen = 1;
        rig.settings.autoDelete = autoDelete;
        // Earlier text in the window also stays out of the count: charsLoaded is 4 both with the
        // automatic erase and with an erase asked for afterwards.
        rig.host.edit->setText(QStringLiteral("earlier text"));
        rig.pen->scans = {PenScan::text("text")};
        rig.pen->keptWords = {keptRecord(4, 5, 6)};
        rig.prompts.questionAnswers = {true};
        rig.link().B_TavikClick();
        rig.run();
        EXPECT_EQ(rig.link().charsLoaded(), 4);
        if (!autoDelete) {
            rig.link().TavikLoeschenClick();
            rig.run();
        }
        EXPECT_EQ(rig.pen->erases, 1) << autoDelete;
        EXPECT_EQ(rig.pen->writtenBack.size(), 1u) << autoDelete;
        EXPECT_EQ(rig.link().charsLoaded(), 4) << autoDelete;
    }
}

TEST(LinkFlows, SpeedSetUp)
{
    struct Case {
        int speedIndex;
        int load;
        std::int32_t baud;
        int index;
        int wait;
    };
    const Case cases[] = {
        {0, 40, 300, 0, 18000}, {4, 3, 9600, 4, 75}, {8, 3, 115200, 8, 3}, {1, 1, 1200, 1, 100},
        {6, 0, 38400, 6, 6},   // a load below the range counts as 1
        {-1, 3, 2400, 2, 300}, // no speed chosen: the previous speed stays
    };
    // Each case is followed by a FormCreate at speed index 2 and load 3, so that the case with
    // speed index -1 inherits 2400 Bd and a wait of 300.
    LinkRig rig;
    // Speed index 2 is set up once before the loop, so the first case starts from the same state
    // as all the others.
    rig.settings.speedIndex = 2;
    rig.link().FormCreate();
    for (const Case& c : cases) {
        rig.settings.speedIndex = c.speedIndex;
        rig.settings.last = c.load;
        rig.link().FormCreate();
        EXPECT_EQ(rig.link().fields().baudRate, c.baud) << c.speedIndex;
        EXPECT_EQ(rig.link().fields().speedIndex, c.index) << c.speedIndex;
        EXPECT_EQ(rig.link().fields().waitFactor, c.wait) << c.speedIndex;
        rig.settings.speedIndex = 2; // back to the previous speed for the no-choice case
        rig.settings.last = 3;
        rig.link().FormCreate();
    }
}

TEST(LinkFlows, DestroyingTheWindowEndsAnOpenConnection)
{
    LinkRig rig;
    rig.link().B_TavikClick();
    rig.run();
    ASSERT_TRUE(rig.port->isOpen());
    const size_t before = rig.port->sent.size();
    // Destroying the window says goodbye with one 0x01 and closes the port that the finished fetch
    // had left open.
    rig.link().FormDestroy();
    EXPECT_FALSE(rig.port->isOpen());
    EXPECT_EQ(sentFrom(*rig.port, before), (Bytes{0x01}));
}

// The polls of a block that is still coming in keep to their schedule: a tick that comes
// late (the machine was slow to wake the link) does not push back every later look at the
// line, a poll the timer starts a fraction of a millisecond early waits for its time, and
// polls that were missed are not made up. Other delays still count from the end of a tick.
TEST(LinkFlows, PollsOfABlockKeepToTheirSchedule)
{
    LinkRig rig;
    rig.settings.speedIndex = 8; // 115200 Bd, wait 3 ms
    rig.link().FormCreate();
    // A block of 200 characters keeps the line busy long enough for several polls in state 1004.
    std::string long_(200, 'x');
    // The first block goes in with the try counter at 2; the second, long one is polled at
    // 3 ms: 403 bytes, about 38 ms on the line.
    rig.pen->scans = {PenScan::text("a"), PenScan::text(long_.c_str())};
    rig.link().B_TavikClick();
    runBlocks(rig, 1);
    ASSERT_TRUE(rig.runUntil(1004));
    ASSERT_EQ(rig.link().Timer1->interval(), 1);
    // The timer stands at 1 ms, so the first poll is due 1 ms from now; every later expectation
    // counts from here.
    const std::int64_t firstDue = rig.clock.nowUs + 1000;

    // The first poll comes 700 us late: the next one is still due 3 ms after the first was.
    rig.clock.advance(700);
    ASSERT_TRUE(rig.tick());
    ASSERT_EQ(rig.link().state(), 1004);
    // The poll came 700 us late; the next one is due 3000 us after the due time, so 2300 us are
    // left, rounded down to 2 ms.
    EXPECT_EQ(rig.link().Timer1->interval(), 2) << "2.3 ms left, started on whole milliseconds";

    // The timer comes 0.3 ms early; the poll waits for its time.
    ASSERT_TRUE(rig.tick());
    // A 2 ms timer started at +700 us fires at +2700 us, 0.3 ms early; the tick waits until +3000
    // before it looks at the line.
    EXPECT_EQ(rig.ticks.back().timeUs, firstDue + 2700);
    EXPECT_GE(rig.clock.nowUs, firstDue + 3000);
    EXPECT_LT(rig.clock.nowUs, firstDue + 3100);
    ASSERT_EQ(rig.link().state(), 1004);
    EXPECT_EQ(rig.link().Timer1->interval(), (firstDue + 6000 - rig.clock.nowUs) / 1000) << "due at +6 ms";

    // A poll 7 ms late: the polls due at +9 and +12 ms are not made up, the next is due at +15.
    rig.clock.advance(7000);
    // Run at about +13 ms, this poll skips the ones due at +9 and +12; the interval points at +15
    // ms.
    ASSERT_TRUE(rig.tick());
    ASSERT_EQ(rig.link().state(), 1004);
    const std::int64_t left = firstDue + 15000 - rig.clock.nowUs;
    EXPECT_EQ(rig.link().Timer1->interval(), left / 1000);

    // A poll later than a tenth of a second starts a schedule of its own.
    rig.clock.advance(150000);
    // A delay above 100 ms drops the schedule. The block is complete by now, so the state moves to
    // 5 with a 1 ms timer.
    ASSERT_TRUE(rig.tick());
    // The block is in by now: acknowledge in 1 ms, then the next header 3 ms after that
    // tick ended, however late it came.
    ASSERT_EQ(rig.link().state(), 5);
    EXPECT_EQ(rig.link().Timer1->interval(), 1);
    rig.clock.advance(900);
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(rig.link().state(), 132);
    // After the acknowledgement, the wait of 3 ms before the next header look counts from the end
    // of this tick, not from a schedule.
    EXPECT_EQ(rig.link().Timer1->interval(), 3);
    rig.run();
    EXPECT_EQ(rig.host.edit->text(), QString::fromStdString("a" + long_));
    EXPECT_EQ(rig.pen->misheardByPc, 0);
}

TEST(LinkFlows, EndOfDataIsTakenWithinAFewByteTimes)
{
    // An end marker waits a moment for a block header behind it, which would make it a stray
    // byte; a header follows a stray byte within a byte time or two. So the wait is counted
    // in byte times at the line speed, whatever the background load stretches the waits to.
    struct Case {
        int speedIndex;
        int load;
        std::int32_t baud;
    };
    for (const Case& c : {Case{0, 40, 300}, Case{0, 3, 300}, Case{8, 3, 115200}, Case{8, 40, 115200}}) {
        for (bool keptWords : {false, true}) {
            SCOPED_TRACE(std::to_string(c.baud) + " Bd, load " + std::to_string(c.load)
                         + (keptWords ? ", kept words" : ", text"));
            LinkRig rig;
            rig.settings.speedIndex = c.speedIndex;
            rig.settings.last = c.load;
            rig.settings.uebersetzungszeilen = 5;
            rig.link().FormCreate();
            const KeptRecord a = keptRecord(1, 2, 3);
            rig.pen->scans = {PenScan::text("one")};
            rig.pen->keptWords = {a};
            if (keptWords) {
                rig.prompts.questionAnswers = {true};
                rig.link().TavikLoeschenClick();
            } else {
                rig.link().B_TavikClick();
            }
            rig.run();

            // The end marker of the fetch, and the tick that took it.
            const auto end = std::find_if(rig.port->arrived.begin(), rig.port->arrived.end(),
                                          [](const SentByte& b) { return b.byte == 0x83; });
            ASSERT_NE(end, rig.port->arrived.end());
            std::int64_t takenFrom = -1;
            // Ticks are in time order, so the last block-header tick before the closing byte (0x07
            // or 0x01) wins. The std::max starts the count at the marker's arrival if that tick
            // began before it came in.
            for (const TickRecord& t : rig.ticks)
                if (t.state == T_RS232::BlockHeader && t.timeUs <= timeOfSent(*rig.port, keptWords ? 0x07 : 0x01))
                    takenFrom = std::max(t.timeUs, end->timeUs);
            ASSERT_GE(takenFrom, 0);
            // Four bytes of 11 bits plus 60 ms: at 300 Bd, 146666 + 60000 = 206666 us; at 115200
            // Bd, 381 + 60000 = 60381 us. The load does not enter this bound.
            const std::int64_t fewByteTimesUs = 4 * 11'000'000LL / c.baud + 60'000;
            if (keptWords) {
                // The erase follows the end of the kept words after the state's own 300 ms.
                EXPECT_LE(timeOfSent(*rig.port, 0x07) - takenFrom, fewByteTimesUs + 300'000);
                EXPECT_EQ(rig.pen->erases, 1);
                EXPECT_EQ(rig.pen->writtenBack, (std::vector<KeptRecord>{a}));
            } else {
                // For a text fetch, the goodbye follows the taken end marker within those few byte
                // times, with no state delay added.
                EXPECT_LE(timeOfSent(*rig.port, 0x01) - takenFrom, fewByteTimesUs);
                EXPECT_EQ(rig.host.edit->text(), QStringLiteral("one"));
            }
            EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE"));
        }
    }
}
