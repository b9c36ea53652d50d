// SPDX-License-Identifier: GPL-3.0-or-later
// The soak's judge on commands made up here: a judge that lets a wrong text window pass, or
// blames the link for damage no check can see, would make the soak's figures worthless.
#include "soak/soak_checks.h"

#include <gtest/gtest.h>

#include <set>

using namespace vellix;
using namespace vellix::soak;
using vellix::emulator::KeptWord;
using vellix::emulator::PenChar;
using vellix::emulator::Scan;

namespace {

// As in the expected-text test, each byte becomes a pen code with attribute 0xC1.
Scan scan(const QByteArray& codes)
{
    Scan s;
    for (char c : codes)
        s.push_back(PenChar{static_cast<std::uint8_t>(c), 0xC1});
    return s;
}

// Only Violation findings are collected; LineLimit and any other severity are left out, so an
// empty set still allows them.
std::set<QString> violationKinds(const Verdict& v)
{
    std::set<QString> out;
    for (const Finding& f : v.findings)
        if (f.severity == Finding::Violation)
            out.insert(f.kind);
    return out;
}

// The pen holds scans "one" and "two" and three kept words, and it is left unchanged. With a blank
// separator and colour and size off, a good fetch into an empty window is "one two".
// uebersetzungszeilen 2 is why Erase expects the last two words back.
class SoakJudge : public ::testing::Test {
protected:
    SoakJudge()
    {
        settings.trennzeichenIndex = 1; // blank
        settings.showLastBlank = true;
        settings.showFarbe = false;
        settings.showSize = false;
        settings.uebersetzungszeilen = 2;
        record.penBefore.scans = {scan("one"), scan("two")};
        record.penBefore.words = {KeptWord{{1, 2, 3}}, KeptWord{{4, 5, 6}}, KeptWord{{7, 8, 9}}};
        // penAfter starts equal to penBefore, so by default a fetch leaves the pen as it was.
        record.penAfter = record.penBefore;
        record.connectionErrorText = QStringLiteral("Verbindung wegen Fehler abgebrochen.");
        record.noDataText = QStringLiteral("Im VELLIX sind keine Daten gespeichert.");
        record.status = QStringLiteral("OFFLINE");
        record.applicationTitle = QStringLiteral("Vellix");
    }

    // A fetch into an empty window that ended with `after` in it, every character black.
    void fetched(const QString& after)
    {
        // charsLoaded counts the whole text, which only fits while textBefore is empty; every call
        // rebuilds fetchedChars from scratch.
        record.kind = CommandKind::Fetch;
        record.textAfter = after;
        record.charsLoaded = static_cast<int>(after.size());
        record.fetchedChars.clear();
        for (QChar c : after)
            record.fetchedChars.push_back(ShownChar{c, QColor(Qt::black), 0, false, false});
    }

    // The link read a block header with length L and then took the body in the next tick.
    void tookBlock(int tick, const QByteArray& body, int length)
    {
        // Each wire byte becomes a Read event: 0x84 and the length at tick with state 132, then
        // every body byte at tick + 1 with state 1004. This is the pattern takenRecords pairs up.
        const auto read = [this](int t, int state, int value) {
            WireEvent e;
            e.kind = WireEvent::Read;
            e.tick = t;
            e.state = state;
            e.value = value;
            record.wire.push_back(e);
        };
        read(tick, 132, 0x84);
        read(tick, 132, length);
        for (char b : body)
            read(tick + 1, 1004, static_cast<std::uint8_t>(b));
    }

    Verdict judge() const { return judgeCommand(record, settings); }

    PcSettings settings;
    CommandRecord record;
};

} // namespace

TEST_F(SoakJudge, FetchText)
{
    struct Case {
        const char* name;
        QString after;
        QString shownFailure; // a status that shows the failure, or none
        std::set<QString> violations;
    };
    // A completed fetch must match exactly. Once a failure status is shown, stopping after whole
    // scans (even after none) passes, but a cut or repeated scan does not.
    const Case cases[] = {
        {"complete", "one two", {}, {}},
        {"completed without the last scan", "one", {}, {"completed fetch differs"}},
        {"completed with a scan twice", "one two two", {}, {"completed fetch differs"}},
        {"failed after whole scans", "one", "COM PORT ?", {}},
        {"failed before any scan", "", "COM PORT ?", {}},
        {"failed in the middle of a scan", "one tw", "COM PORT ?", {"failed fetch left part of a scan"}},
        {"failed with a scan twice", "one one", "COM PORT ?", {"failed fetch left part of a scan"}},
    };
    for (const Case& c : cases) {
        fetched(c.after);
        // The status list is replaced in every case, so no failure carries over from the case
        // before.
        record.statuses = c.shownFailure.isEmpty() ? QStringList{} : QStringList{c.shownFailure};
        EXPECT_EQ(violationKinds(judge()), c.violations) << c.name;
    }
}

TEST_F(SoakJudge, TextThatWasThereBeforeMustStay)
{
    record.textBefore = QStringLiteral("old text");
    // With caret 4 in "old text", the fetch must keep "old " in front and "text" behind; "olX"
    // changes the front.
    record.caret = 4;
    fetched(QStringLiteral("olX one twotext"));
    EXPECT_TRUE(violationKinds(judge()).count(QStringLiteral("text before the fetch changed")));
    fetched(QStringLiteral("old one twotext"));
    // This is the right result: "one two" lands at the caret with no leading separator. Dropping
    // the four entries of "old " makes fetchedChars start at the caret, and charsLoaded is set to
    // the 7 characters of "one two".
    record.fetchedChars.erase(record.fetchedChars.begin(), record.fetchedChars.begin() + 4);
    record.charsLoaded = 7;
    EXPECT_TRUE(violationKinds(judge()).empty()) << "the first scan into a full window gets no separator";
}

TEST_F(SoakJudge, CountAndAttributesOfACompletedFetch)
{
    fetched(QStringLiteral("one two"));
    // Seven characters were added, so a count of 0 is a violation.
    record.charsLoaded = 0;
    EXPECT_TRUE(violationKinds(judge()).count(QStringLiteral("count of added characters")));

    fetched(QStringLiteral("one two"));
    // Index 5 is the "w" of "two"; one red character among black ones is wrong.
    record.fetchedChars[5].colour = QColor(Qt::red);
    EXPECT_TRUE(violationKinds(judge()).count(QStringLiteral("character attributes")));

    fetched(QStringLiteral("one two"));
    // With colour on, every character of quality 3 must be shown in SchriftFarbe0, so an all-red
    // window is right.
    settings.showFarbe = true;
    settings.farbe[0] = 0x0000FF; // quality 3 shows in SchriftFarbe0, red
    for (ShownChar& c : record.fetchedChars)
        c.colour = QColor(Qt::red);
    EXPECT_TRUE(violationKinds(judge()).empty());
}

TEST_F(SoakJudge, DamageTheCheckByteCannotSeeIsNotTheLinksFault)
{
    // The pen sent "two"; damage that kept the check byte right made it "twX" on the way.
    fetched(QStringLiteral("one twX"));
    // mid(2) skips two leading bytes of the block, because tookBlock writes the 0x84 and length
    // reads itself; the body then matches the damaged text that was shown.
    tookBlock(1, vellix::emulator::textBlock(scan("twX")).mid(2), 3);
    const Verdict v = judge();
    EXPECT_FALSE(v.violated());
    ASSERT_FALSE(v.findings.empty());
    // Text that matches a block really taken off the wire becomes a LineLimit finding, not a
    // violation.
    EXPECT_EQ(v.findings.front().severity, Finding::LineLimit);

    // Two attribute bytes flipped in the same bit keep the check byte: the text is right, a
    // colour is not.
    settings.showFarbe = true;
    fetched(QStringLiteral("one two"));
    record.fetchedChars[4].colour = colorFromRef(settings.farbe[1]); // quality 2 instead of 3
    Scan damaged = scan("two");
    // Both attribute bytes change together, which is the case the comment above says the check
    // byte cannot see.
    damaged[0].attr = 0x81;
    damaged[1].attr = 0x81;
    record.wire.clear();
    tookBlock(1, vellix::emulator::textBlock(damaged).mid(2), 3);
    const Verdict colours = judge();
    EXPECT_FALSE(colours.violated());
    ASSERT_FALSE(colours.findings.empty());
    EXPECT_EQ(colours.findings.front().kind, QStringLiteral("character attributes"));
    settings.showFarbe = false;
    // Colour goes off again and the "twX" text comes back for the last check.
    fetched(QStringLiteral("one twX"));

    // The same text with only real blocks taken is the link's fault.
    record.wire.clear();
    const QByteArray one = vellix::emulator::textBlock(scan("one"));
    // Only the block of "one" was taken, so nothing on the wire explains "twX", and the same text
    // now counts against the link.
    tookBlock(1, one.mid(2), 3);
    EXPECT_TRUE(judge().violated());
}

TEST_F(SoakJudge, Erase)
{
    record.kind = CommandKind::Erase;
    const std::vector<KeptWord> kept = {KeptWord{{4, 5, 6}}, KeptWord{{7, 8, 9}}};
    struct Case {
        const char* name;
        std::vector<Scan> scans;
        std::vector<KeptWord> words;
        QString shownFailure;
        std::set<QString> violations;
    };
    // Erase must empty the scans and leave the last two kept words. With a failure shown, fewer
    // words or no erase at all is accepted, but a doubled or unknown word never is.
    const Case cases[] = {
        {"erased, the last two words back", {}, kept, {}, {}},
        {"erased, a word lost without a failure shown", {}, {kept[1]}, {}, {"completed erase left the wrong pen"}},
        {"not erased without a failure shown", record.penBefore.scans, record.penBefore.words, {}, {"completed erase left the wrong pen"}},
        {"not erased, failure shown", record.penBefore.scans, record.penBefore.words, "ERROR", {}},
        {"erased, write-back cut short, failure shown", {}, {kept[0]}, "ERROR", {}},
        {"a word written back twice", {}, {kept[0], kept[0]}, "ERROR", {"kept word doubled or made up"}},
        {"a word the pen never held", {}, {KeptWord{{9, 9, 9}}}, "ERROR", {"kept word doubled or made up"}},
    };
    for (const Case& c : cases) {
        record.penAfter.scans = c.scans;
        record.penAfter.words = c.words;
        record.statuses = c.shownFailure.isEmpty() ? QStringList{} : QStringList{c.shownFailure};
        EXPECT_EQ(violationKinds(judge()), c.violations) << c.name;
    }
}

TEST_F(SoakJudge, EqualNeighbours)
{
    // The pen held the same scan twice, and the same word twice. Losing one of them is the
    // link's fault, unless the line was silent from an acknowledgement to the repeat request
    // after it: those bytes are a lost acknowledgement's too, and the link takes them so.
    record.penBefore.scans = {scan("one"), scan("one"), scan("two")};
    record.penBefore.words = {KeptWord{{1, 2, 3}}, KeptWord{{4, 5, 6}}, KeptWord{{4, 5, 6}}};
    settings.uebersetzungszeilen = 3;
    // Event ticks follow the order in which events are added. penAnswered puts a stray read
    // between the two Sent events and gives the flush event value 4; without it the flush value is
    // 0 and the line was silent.
    const auto wire = [this](bool penAnswered) {
        record.wire.clear();
        const auto add = [this](WireEvent::Kind kind, int state, int value) {
            WireEvent e;
            e.kind = kind;
            e.tick = static_cast<int>(record.wire.size()) + 1;
            e.state = state;
            e.value = value;
            record.wire.push_back(e);
        };
        add(WireEvent::Sent, 5, 0x05);
        if (penAnswered)
            add(WireEvent::Read, 132, 0x03); // what was left of a record that lost its header
        add(WireEvent::FlushInput, 6, penAnswered ? 4 : 0);
        add(WireEvent::Sent, 6, 0x06);
    };
    struct Case {
        const char* name;
        bool erase;
        QString fetched;
        std::vector<KeptWord> wordsAfter;
        bool penAnswered;
        bool violation;
        bool lineLimit;
    };
    const std::vector<KeptWord> all = record.penBefore.words;
    const std::vector<KeptWord> oneTwinLess = {all[0], all[1]};
    // A lost scan with no twin, "two" here, stays the link's fault whether or not the line was
    // silent.
    const Case cases[] = {
        {"both scans", false, "one one two", {}, false, false, false},
        {"one scan lost, the pen had answered", false, "one two", {}, true, true, false},
        {"one scan lost on a silent line", false, "one two", {}, false, false, true},
        {"a scan lost that has no twin", false, "one one", {}, false, true, false},
        {"both words", true, {}, all, false, false, false},
        {"one word lost, the pen had answered", true, {}, oneTwinLess, true, true, false},
        {"one word lost on a silent line", true, {}, oneTwinLess, false, false, true},
    };
    for (const Case& c : cases) {
        record.statuses.clear();
        if (c.erase) {
            record.kind = CommandKind::Erase;
            record.textAfter.clear();
            record.penAfter.scans.clear();
            record.penAfter.words = c.wordsAfter;
        } else {
            fetched(c.fetched);
            // A fetch leaves the pen as it was, while an erase empties the scans and keeps the
            // case's words.
            record.penAfter = record.penBefore;
        }
        wire(c.penAnswered);
        const Verdict v = judge();
        EXPECT_EQ(v.violated(), c.violation) << c.name;
        // A loss on a silent line shows as a LineLimit finding instead of a violation, so both are
        // checked.
        const bool lineLimit = std::any_of(v.findings.begin(), v.findings.end(), [](const Finding& f) {
            return f.severity == Finding::LineLimit;
        });
        EXPECT_EQ(lineLimit, c.lineLimit) << c.name;
    }
}

TEST_F(SoakJudge, DeclinedEraseMustNotReachThePen)
{
    record.kind = CommandKind::Erase;
    record.declined = true;
    EXPECT_TRUE(violationKinds(judge()).empty());
    WireEvent sent;
    sent.kind = WireEvent::Sent;
    // Once the erase was declined, a single Sent event, even with every field at its default,
    // counts as the erase having run.
    record.wire.push_back(sent);
    EXPECT_TRUE(violationKinds(judge()).count(QStringLiteral("declined erase ran")));
}

TEST_F(SoakJudge, IdleStateAndTheNextCommand)
{
    fetched(QStringLiteral("one two"));
    // "> PC" with commands disabled after the fetch is a wrong idle state.
    record.status = QStringLiteral("> PC");
    record.commandsEnabled = false;
    EXPECT_TRUE(violationKinds(judge()).count(QStringLiteral("idle link in a wrong state")));

    fetched(QStringLiteral("one two"));
    record.status = QStringLiteral("OFFLINE");
    record.commandsEnabled = true;
    record.returnedToIdle = false;
    EXPECT_TRUE(violationKinds(judge()).count(QStringLiteral("link not idle")));

    record.returnedToIdle = true;
    record.followUp = true;
    record.statuses = {QStringLiteral("COM PORT ?")};
    // A follow-up command that shows a failure and loads nothing counts as the next command
    // failing.
    fetched(QStringLiteral(""));
    EXPECT_TRUE(violationKinds(judge()).count(QStringLiteral("next command failed")));
}

TEST(SoakTakenRecords, BodiesFollowTheirHeaders)
{
    std::vector<WireEvent> wire;
    const auto add = [&](int tick, int state, int value) {
        WireEvent e;
        e.kind = WireEvent::Read;
        e.tick = tick;
        e.state = state;
        e.value = value;
        wire.push_back(e);
    };
    // The first block's header pair at tick 1 takes the five body bytes at tick 2, so length 2 is
    // kept apart from the body size.
    add(1, 132, 0x84);
    add(1, 132, 2);
    add(2, 1004, 'H');
    add(2, 1004, 0xC1);
    add(2, 1004, 'i');
    add(2, 1004, 0xC1);
    add(2, 1004, 0x21);
    add(3, 132, 0x37); // noise: no block follows
    // This header has no length read, and its body reads carry state 1008; the record comes out
    // flagged as a kept word.
    add(4, 132, 0x84);
    add(5, 1008, 0x12);
    add(5, 1008, 0x34);
    add(5, 1008, 0x56);
    add(5, 1008, 0x70);
    const std::vector<TakenRecord> taken = takenRecords(wire);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_FALSE(taken[0].keptWord);
    EXPECT_EQ(taken[0].length, 2);
    EXPECT_EQ(taken[0].body, QByteArray("H\xC1i\xC1\x21"));
    EXPECT_TRUE(taken[1].keptWord);
    EXPECT_EQ(taken[1].body, QByteArray("\x12\x34\x56\x70"));
}
