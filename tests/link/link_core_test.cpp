// SPDX-License-Identifier: GPL-3.0-or-later
// The link core on its own: no widget, no window, the fetched text in a plain document.
// This program links the core and Qt Gui only; it runs the link's states against the
// simulated pen in simulated time and reads the text back from the document.
#include "editor/scan_quality.h"
#include "link/core/document_text_writer.h"
#include "link/core/pen_link.h"
#include "link/link_clock.h"
#include "link/support/fake_port.h"
#include "link/support/simulated_pen.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <set>

using namespace vellix;
using namespace vellix::test;

namespace {

// Simulated time in microseconds, shared by the link, the fake port and the simulated pen. Each
// advance pushes the new time to both, so port and pen must be set before the first advance;
// CoreRig sets them. waitStep moves on by 50 µs, and processEvents has no event loop to run.
class Clock : public LinkClock {
public:
    std::int64_t nowMs() override { return nowUs / 1000; }
    std::int64_t nowMicros() override { return nowUs; }
    void processEvents() override {}
    void waitStep() override { advance(50); }
    void advance(std::int64_t us)
    {
        nowUs += us;
        port->nowUs = nowUs;
        pen->advanceTo(nowUs);
    }
    std::int64_t nowUs = 0;
    FakePort* port = nullptr;
    SimulatedPen* pen = nullptr;
};

// A frontend with no window: it records what the link shows and asks.
class DocumentFrontend : public LinkFrontend {
public:
    void setLinkStatus(const QString& text) override { statuses.append(text); }
    void setLinkStatusDetail(const QString&) override {}
    void setAnimationVisible(LinkAnimation, bool) override {}
    void setPenCommandsEnabled(bool enabled) override { commandsEnabled = enabled; }
    void setTextWindowCollapsed(bool) override {}
    // Records the document's plain text at each save, so a test can count the saves and see what
    // each one held.
    void automaticSave() override { savedTexts.append(document.toPlainText()); }
    // Returns the key itself, so statuses compare against keys such as "OFFLINE".
    QString mainWord(const QString& key) override { return key; }
    // Fetched text goes through the writer into this frontend's own document.
    FetchedText& fetchedText() override { return writer; }
    void setTextInputEnabled(bool enabled) override { inputEnabled = enabled; }
    void setTitle(const QString&) override {}
    void showMessage(const QString& text) override { messages.append(text); }
    // Every question is answered no.
    bool askQuestion(const QString&) override { return false; }
    void showError(const QString& text) override { messages.append(text); }
    void beep() override {}
    void reportConnectionError() override { messages.append(QStringLiteral("connection error")); }
    QString noDataText() override { return QStringLiteral("no data"); }

    QTextDocument document;
    // Declared after document, so the document exists when the writer is bound to it.
    DocumentTextWriter writer{document};
    QStringList statuses;
    QStringList messages;
    QStringList savedTexts;
    bool commandsEnabled = true;
    bool inputEnabled = true;
};

// Wires a fake port, a simulated pen on that port, the clock and a PenLink. The link owns the
// port, while the rig keeps a raw pointer to it for the clock.
struct CoreRig {
    CoreRig()
    {
        auto fake = std::make_unique<FakePort>();
        // Keep the raw pointer before the unique_ptr is moved into the link.
        port = fake.get();
        pen = std::make_unique<SimulatedPen>(*port);
        clock.port = port;
        clock.pen = pen.get();
        settings.autoLoad = false;
        settings.autoSave = true;
        settings.comPortIndex = 0;
        settings.speedIndex = 8;
        settings.trennzeichenIndex = 1; // BLANK
        settings.showFarbe = true;
        // The lambda reads the rig's settings on each call, so changes a test makes after
        // construction, such as the separator, still reach the link.
        link = std::make_unique<PenLink>(std::move(fake), frontend, [this] { return settings; }, &clock);
        link->FormCreate();
    }
    // Drives the link by hand: each step advances the clock by Timer1's interval (ms times 1000
    // gives µs) and fires the timer. It stops when the timer stops, or after 100000 steps if the
    // link never ends.
    void run()
    {
        for (int n = 0; n < 100000 && link->Timer1->isActive(); ++n) {
            clock.advance(std::int64_t(link->Timer1->interval()) * 1000);
            link->Timer1Timer();
        }
    }

    DocumentFrontend frontend;
    PcSettings settings;
    Clock clock;
    FakePort* port = nullptr;
    std::unique_ptr<SimulatedPen> pen;
    std::unique_ptr<PenLink> link;
};

// A cursor's char format is that of the character before it, so position + 1 yields the format of
// the character at position.
QTextCharFormat formatAt(QTextDocument& document, int position)
{
    QTextCursor cursor(&document);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

} // namespace

TEST(LinkCore, FetchIntoAPlainDocumentKeepsEveryRuleOfTheTextWindow)
{
    // One scan of each fault the pen's line has: the text comes out the same every time,
    // each scan once and whole.
    struct Case {
        const char* name;
        // Block indexes at which the pen spoils the check byte, ignores the acknowledgement, or
        // loses the transmission.
        std::set<int> corruptCheck, deafToAck, lost;
    };
    const Case cases[] = {
        {"clean line", {}, {}, {}},
        {"a bad check byte is asked for again", {1}, {}, {}},
        {"an acknowledgement the pen missed: the block it sends again stands once", {}, {0}, {}},
        {"a lost block is asked for again", {}, {}, {2}},
    };
    for (const Case& c : cases) {
        CoreRig rig;
        rig.pen->scans = {PenScan::text("one", 0xC1), PenScan::text("two", 0x02),
                          PenScan::text("three", 0x83)};
        rig.pen->corruptCheck = c.corruptCheck;
        rig.pen->deafToAck = c.deafToAck;
        rig.pen->lostTransmissions = c.lost;
        rig.link->B_TavikClick();
        rig.run();

        QTextDocument& doc = rig.frontend.document;
        // With the blank separator: "one" + blank + "two" + blank + "three" gives 3 + 1 + 3 + 1 +
        // 5 = 13 characters.
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("one two three")) << c.name;
        EXPECT_EQ(rig.link->charsLoaded(), 13) << c.name;
        EXPECT_EQ(rig.frontend.savedTexts, QStringList{QStringLiteral("one two three")})
            << c.name << ": saved once, with the last block in";
        EXPECT_EQ(rig.frontend.statuses.last(), QStringLiteral("OFFLINE")) << c.name;
        EXPECT_TRUE(rig.frontend.inputEnabled) << c.name;
        EXPECT_TRUE(rig.frontend.messages.isEmpty()) << c.name;

        // Quality class as a format property, colour by quality, size by class; the blank
        // the link put between scans has no class.
        const PcSettings& s = rig.settings;
        // Position 0 is in "one", 3 is the blank, 4 is in "two", and 8 is in "three". The expected
        // font sizes come from schrifthoehe indexes 1, 2 and 3.
        EXPECT_EQ(scanQuality(formatAt(doc, 0)), 3) << c.name;
        EXPECT_EQ(formatAt(doc, 0).foreground().color(), QColor(Qt::black)) << c.name;
        EXPECT_EQ(formatAt(doc, 0).fontPointSize(), s.schrifthoehe[1]) << c.name;
        EXPECT_EQ(scanQuality(formatAt(doc, 3)), kNoScanQuality) << c.name;
        EXPECT_EQ(scanQuality(formatAt(doc, 4)), 0) << c.name;
        EXPECT_EQ(formatAt(doc, 4).foreground().color(), QColor(Qt::red)) << c.name;
        EXPECT_EQ(formatAt(doc, 4).fontPointSize(), s.schrifthoehe[2]) << c.name;
        EXPECT_EQ(scanQuality(formatAt(doc, 8)), 2) << c.name;
        EXPECT_EQ(formatAt(doc, 8).fontPointSize(), s.schrifthoehe[3]) << c.name;
    }
}

TEST(LinkCore, LineFeedsCountTwoAndCancelKeepsWholeBlocks)
{
    CoreRig rig;
    // Changing the rig's settings here reaches the link through the settings lambda.
    rig.settings.trennzeichenIndex = 2; // LF
    rig.pen->scans = {PenScan::text("ab"), PenScan::text("cd"), PenScan::text("ef")};
    rig.link->B_TavikClick();
    // Cancel once the second block is in.
    for (int n = 0; n < 10000 && rig.link->Timer1->isActive(); ++n) {
        rig.clock.advance(std::int64_t(rig.link->Timer1->interval()) * 1000);
        rig.link->Timer1Timer();
        // Six characters means "ab", a line break counted as two, and "cd". Acknowledge marks that
        // the second block is wholly in.
        if (rig.frontend.writer.textLength() == 6 && rig.link->state() == PenLink::Acknowledge)
            break;
    }
    // The document shows only "ab\ncd", five characters, while the writer's length counts six.
    ASSERT_EQ(rig.frontend.writer.textLength(), 6) << "ab, a line break (two), cd";
    rig.link->UebertragungAbbrechenClick();
    rig.run();
    EXPECT_EQ(rig.frontend.document.toPlainText(), QStringLiteral("ab\ncd"));
    EXPECT_EQ(rig.frontend.statuses.last(), QStringLiteral("OFFLINE"));
    // The cancelled fetch never reached the end of the text, so automaticSave was never called.
    EXPECT_TRUE(rig.frontend.savedTexts.isEmpty()) << "only the end of the text saves";
    EXPECT_FALSE(rig.link->running());
}

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless one is already chosen, so the test runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the document; no widgets
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
