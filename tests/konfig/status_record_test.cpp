// SPDX-License-Identifier: GPL-3.0-or-later
// The pen's status record as it lands in the configuration dialog: complete replies, replies
// cut short, and the reply cut between the two version bytes.
#include "link/com_port_error.h"
#include "link/com_port_interface.h"
#include "link/t_konfig.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <deque>
#include <gtest/gtest.h>

using namespace vellix;

namespace {

// A port whose received bytes are simply waiting in a queue.
class WaitingBytes : public ComPortInterface {
public:
    // The queue keeps the reply in order: its front is the next byte the dialog reads.
    explicit WaitingBytes(std::initializer_list<std::uint8_t> bytes) : bytes_(bytes) {}
    void setComNumber(std::uint16_t) override {}
    std::uint16_t comNumber() const override { return 1; }
    void setBaud(std::int32_t) override {}
    std::int32_t baud() const override { return 300; }
    void open() override {}
    void close() override {}
    bool isOpen() const override { return true; }
    std::uint16_t bytesWaiting() const override { return static_cast<std::uint16_t>(bytes_.size()); }
    bool byteReady() const override { return !bytes_.empty(); }
    // Peeking counts from 1, so n = 1 is the front byte. Asking for 0 or past the end raises
    // BufferIsEmpty, as readByte does on an empty queue; that is how a reply cut short reaches the
    // dialog.
    std::uint8_t peekByte(std::uint16_t n) const override
    {
        if (n < 1 || n > bytes_.size())
            throw ComPortError(ComErrorKind::BufferIsEmpty);
        return bytes_[n - 1];
    }
    std::uint8_t readByte() override
    {
        if (bytes_.empty())
            throw ComPortError(ComErrorKind::BufferIsEmpty);
        const std::uint8_t b = bytes_.front();
        bytes_.pop_front();
        return b;
    }
    void sendByte(std::uint8_t) override {}
    // Flushing drops every byte still waiting, so a later read raises.
    void flushInput() override { bytes_.clear(); }
    void flushOutput() override {}

private:
    std::deque<std::uint8_t> bytes_;
};

// The dialog's controls as read back after a reply. fieldsOf leaves version null; the version
// label is compared on its own.
struct Fields {
    bool capture;
    int menu, source, target, memory, battery;
    const char* version;
};

Fields fieldsOf(const T_Konfig& d)
{
    return {d.RB_texterfassung->isChecked(), d.SpracheMenue->currentIndex(),
            d.SpracheQuelle->currentIndex(), d.SpracheZiel->currentIndex(),
            d.GaugeSpeicher->value(), d.GaugeSpannung->value(),
            nullptr};
}

} // namespace

TEST(StatusRecord, RepliesLandInTheFields)
{
    // Reply bytes in order: mode, menu language, source, target, memory, battery, major and minor
    // version. In the expected values the memory gauge is 100 minus its byte, held at 0 (40 gives
    // 60, 150 gives 0). Battery bytes 0, 1, 2 and 3 give 0, 34, 68 and 100. The version is four
    // spaces, then major, a dot and minor (1 and 22 give "    1.22"). A reply that stops before
    // the version bytes keeps "QUORB" and raises nothing.
    struct Case {
        const char* what;
        std::initializer_list<std::uint8_t> reply; // after the 0x82 the link has taken
        Fields expected;
    };
    // Start values of every case: the dialog's design values (no selection, 20 and 75).
    const Case cases[] = {
        {"complete, capture", {0, 1, 0, 1, 100, 3, 1, 22}, {true, 1, 0, 1, 0, 100, "    1.22"}},
        {"complete, translate", {1, 0, 1, 0, 40, 2, 2, 5}, {false, 0, 1, 0, 60, 68, "    2.5"}},
        // Translate mode from the header byte, then the pair rule finds no source: capture.
        {"nothing after the header", {}, {true, -1, -1, -1, 20, 75, "QUORB"}},
        {"cut after the gauges", {0, 2, 3, 1, 150, 0}, {true, 2, 3, 1, 0, 0, "QUORB"}},
        {"source byte 7 leaves no selection", {0, 0, 7, 0, 50, 1, 1, 0}, {true, 0, -1, 0, 50, 34, "    1.0"}},
    };
    for (const auto& c : cases) {
        // A fresh dialog for each row, so that every row starts from the design values.
        T_Konfig dialog;
        WaitingBytes port(c.reply);
        std::uint8_t replyByte = 0x82;
        dialog.readStatusRecord(port, replyByte);
        const Fields got = fieldsOf(dialog);
        EXPECT_EQ(got.capture, c.expected.capture) << c.what;
        EXPECT_EQ(got.menu, c.expected.menu) << c.what;
        EXPECT_EQ(got.source, c.expected.source) << c.what;
        EXPECT_EQ(got.target, c.expected.target) << c.what;
        EXPECT_EQ(got.memory, c.expected.memory) << c.what;
        EXPECT_EQ(got.battery, c.expected.battery) << c.what;
        EXPECT_EQ(dialog.Version->text(), QString::fromLatin1(c.expected.version)) << c.what;
    }
}

// A reply cut after the major number must raise, and the label must not show half a version.
TEST(StatusRecord, ReplyCutBetweenVersionBytesRaisesAndKeepsQuorb)
{
    T_Konfig dialog;
    WaitingBytes port({0, 1, 0, 1, 100, 3, 1});
    std::uint8_t replyByte = 0x82;
    try {
        dialog.readStatusRecord(port, replyByte);
        FAIL() << "the missing minor number must raise";
    } catch (const ComPortError& e) {
        EXPECT_EQ(e.kind(), ComErrorKind::BufferIsEmpty);
    }
    EXPECT_EQ(dialog.Version->text(), QStringLiteral("QUORB"));
}

// With no mode byte waiting, the mode comes from the reply byte passed in; 0 here gives capture.
TEST(StatusRecord, MissingModeByteFollowsThePreviousReplyByte)
{
    T_Konfig dialog;
    WaitingBytes port({});
    std::uint8_t replyByte = 0; // what the link held before
    dialog.readStatusRecord(port, replyByte);
    EXPECT_TRUE(dialog.RB_texterfassung->isChecked());
}
