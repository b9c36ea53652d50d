// What the link does when the port, the line or the pen fails: every row of its failure
// handling, and the repairs that keep the text whole block by block.
#include "editor/rich_edit.h"
#include "support/link_rig.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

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

} // namespace

TEST(LinkFailures, PortThatCannotBeOpened)
{
    LinkRig rig;
    rig.port->failOpen = ComErrorKind::AccessDenied;
    rig.link().B_TavikClick();
    rig.run();

    EXPECT_EQ(rig.states(), (States{1001}));
    EXPECT_EQ(rig.host.status(), QStringLiteral("COM PORT ?"));
    EXPECT_EQ(rig.host.detail,
              QStringLiteral("Permission denied: join the group 'dialout' to use the serial port"));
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
    EXPECT_EQ(rig.host.detail, QStringLiteral("The serial device has gone away"));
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
        {"block cut short, then the rest of the line is silent", {}, {}, {}, {{1, 3}}, 0},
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
        rig.run(c.truncated.empty() ? 600000 : 60000);
        const Bytes sent = rig.port->sentBytes();
        EXPECT_EQ(countOf(sent, 0x06), c.repeats) << c.name;
        if (!c.truncated.empty()) {
            // The block never completes: the link keeps looking, the count stops.
            EXPECT_TRUE(rig.link().Timer1->isActive()) << c.name;
            EXPECT_EQ(rig.link().state(), 1004) << c.name;
            EXPECT_EQ(rig.host.status(), QStringLiteral("3")) << c.name;
            EXPECT_EQ(rig.host.edit->text(), QStringLiteral("one"))
                << c.name << ": a stalled fetch writes what it has";
            rig.link().UebertragungAbbrechenClick();
            rig.run();
            EXPECT_EQ(rig.host.edit->text(), QStringLiteral("one")) << c.name;
            continue;
        }
        EXPECT_EQ(rig.host.edit->text(), QStringLiteral("one two three four")) << c.name;
        EXPECT_EQ(rig.host.statuses.contains(QStringLiteral("> REPEAT")), c.repeats > 0) << c.name;
        EXPECT_EQ(rig.host.status(), QStringLiteral("OFFLINE")) << c.name;
        EXPECT_EQ(rig.link().charsLoaded(), 18) << c.name;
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

TEST(LinkFailures, TooManyTriesEndTheConnectionWithTheMessage)
{
    LinkRig rig;
    rig.settings.speedIndex = 8; // no speed index byte that reads as 0x06
    rig.link().FormCreate();
    rig.pen->scans = scans({"good", "bad"});
    for (int t = 1; t < 40; ++t)
        rig.pen->corruptCheck.insert(t);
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
        bool erasedEarly;
    };
    // At 300 Bd, so that the pen, still in its fetch, hears the erase that follows.
    const Case cases[] = {
        {"one bad record is requested again", {1}, false},
        {"a record that never passes goes on to the erase", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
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
        EXPECT_EQ(rig.pen->erases, 1) << c.name;
        const auto states = rig.states();
        EXPECT_EQ(std::count(states.begin(), states.end(), 6), c.erasedEarly ? 7 : 1) << c.name;
        if (c.erasedEarly)
            EXPECT_EQ(rig.pen->writtenBack, (std::vector<KeptRecord>{a})) << c.name;
        else
            EXPECT_EQ(rig.pen->writtenBack, (std::vector<KeptRecord>{a, b, d})) << c.name;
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

TEST(LinkFailures, StatusRequestWithoutTheRecord)
{
    LinkRig rig;
    rig.pen->answerStatus = false;
    rig.link().startReadConfiguration();
    rig.run();
    EXPECT_EQ(rig.states(), (States{1001, 0, 128, 2, 130, 1}));
    ASSERT_EQ(rig.prompts.count(ShownPrompt::Message), 1);
    EXPECT_EQ(rig.prompts.shown.last().text, QStringLiteral("RS232 error"));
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
