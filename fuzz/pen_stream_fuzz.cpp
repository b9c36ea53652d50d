// SPDX-License-Identifier: GPL-3.0-or-later
// The pen's byte stream as the link reads it during a fetch.
//
// Input: an option byte, a keep count, then the bytes the pen sends.
//   option bit 0: colour by quality, bit 1: size by class, bit 2: keep a blank that ends a
//   scan, bits 3-4: separator (TAB, BLANK, LF, none), bit 5: the text window holds text
//   before the fetch, bits 6-7: 0 or 1 a text fetch, 2 a kept-words fetch, 3 the kept-words
//   list given as text lines.
//   keep count: the number of kept words to trim to, a signed byte; beyond ±100 it stands for
//   the largest counts (101 .. 127 up to kLargestKeepCount) and the bottom end of the int
//   range (-101 .. -128 down to INT_MIN).
// Text fetch: 0x84 L, 2·L bytes of pairs, a check byte; 0x83 ends; any other header byte is
// noise the link passes over. Kept-words fetch: 0x84 and a record of four bytes.
#include "fuzz_check.h"
#include "fuzz_pen_port.h"
#include "link/kept_words.h"
#include "link/pen_char_table.h"
#include "link/text_block.h"
#include "platform/error.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

using namespace vellix;

namespace {

constexpr std::uint8_t kBlockFollows = 0x84;
constexpr std::uint8_t kEndOfText = 0x83;

struct Inserted {
    char16_t ch;
    CharAttributes attributes;
    friend bool operator==(const Inserted&, const Inserted&) = default;
};

class RecordingSink final : public TextSink {
public:
    void insert(char16_t ch, const CharAttributes& attributes) override { inserted.push_back({ch, attributes}); }
    std::vector<Inserted> inserted;
};

bool xorCheckHolds(std::span<const std::uint8_t> body, int length)
{
    std::uint8_t x = 0;
    for (int i = 0; i < 2 * length; ++i)
        x ^= body[i];
    return x == body[2 * length];
}

// What a block must put into the text window, from the rules the link follows: the separator
// between two scans unless a line break is at either side (or the window is still empty),
// then every character mapped with its own attributes, a final blank left out on request.
std::vector<Inserted> expectedRendering(std::span<const std::uint8_t> body, int length, bool windowEmpty,
                                        const RenderSwitches& switches, const RenderPalette& palette,
                                        const RenderCursor& before)
{
    std::vector<Inserted> out;
    if (!windowEmpty && switches.separator != 0 && body[0] != 0x0A && before.lastChar != 0x0A) {
        // The separator is the program's, not the pen's: it carries no attribute byte.
        CharAttributes separator = before.current;
        separator.attribute = -1;
        out.push_back({switches.separator, separator});
    }
    CharAttributes attributes = before.current;
    for (int i = 0; i < length; ++i) {
        const std::uint8_t code = body[2 * i];
        const std::uint8_t attribute = body[2 * i + 1];
        if (switches.showColour)
            attributes.color = palette.colorOfQuality[attribute >> 6];
        if (switches.showSize)
            attributes.pointSize = palette.sizeOfClass[attribute & 3];
        attributes.attribute = attribute;
        if (i == length - 1 && penCharTable[code] == 0x20 && !switches.showLastBlank)
            continue;
        out.push_back({penCharToUnicode(code), attributes});
    }
    return out;
}

void fuzzTextFetch(FuzzBytePort& port, const RenderSwitches& switches, bool windowHadText)
{
    // Distinct values for every class, so that a wrong class shows.
    RenderPalette palette;
    RenderCursor cursor; // as a fetch starts: last character a line feed, attributes unset
    int written = 0;
    while (port.byteReady()) {
        const std::uint8_t header = port.readByte();
        if (header == kEndOfText)
            break;
        if (header != kBlockFollows || !port.byteReady())
            continue;
        const int length = port.readByte();
        const int bodySize = textBlockBodySize(length);
        FUZZ_CHECK(bodySize == 2 * length + 1);
        const std::size_t waitingBefore = port.remaining();
        const std::span<const std::uint8_t> body = port.waiting(static_cast<std::size_t>(bodySize));

        // A block that has not fully arrived is never good, however the check would come out.
        if (static_cast<int>(body.size()) < bodySize) {
            FUZZ_CHECK(!textBlockCheck(port, length));
            FUZZ_CHECK(!textBlockCheck(body, length));
            break;
        }
        const bool byPort = textBlockCheck(port, length);
        FUZZ_CHECK(port.remaining() == waitingBefore); // the check takes nothing
        const bool byBuffer = textBlockCheck(body, length);
        FUZZ_CHECK(byPort == byBuffer);
        FUZZ_CHECK(byBuffer == xorCheckHolds(body, length));
        FUZZ_CHECK(!textBlockCheck(body.first(body.size() - 1), length));
        if (!byBuffer) {
            port.skip(body.size()); // the pen sends it again; here the stream just goes on
            continue;
        }

        std::vector<std::uint8_t> taken(body.size());
        for (std::uint8_t& byte : taken)
            byte = port.readByte();
        cursor.current.color = 0; // black before every block, whatever the switches say
        const RenderCursor before = cursor;
        const bool windowEmpty = !windowHadText && written == 0;
        RecordingSink sink;
        const int count = renderTextBlock(taken, length, windowEmpty, switches, palette, cursor, sink);

        FUZZ_CHECK(count == static_cast<int>(sink.inserted.size()));
        FUZZ_CHECK(count <= length + 1);
        FUZZ_CHECK(sink.inserted == expectedRendering(taken, length, windowEmpty, switches, palette, before));
        if (length > 0) {
            FUZZ_CHECK(cursor.lastChar == penCharTable[taken[2 * length - 2]]);
            FUZZ_CHECK(cursor.attrByte == taken[2 * length - 1]);
        } else {
            FUZZ_CHECK(cursor.lastChar == before.lastChar);
            FUZZ_CHECK(cursor.current == before.current);
        }
        // Only the line feed of all control codes may reach the text window, and the
        // separator that was asked for.
        for (const Inserted& in : sink.inserted)
            FUZZ_CHECK(in.ch >= 0x20 || in.ch == u'\n' || in.ch == switches.separator);
        written += count;
    }
}

void checkTrim(const QStringList& before, int keep, const KeptWords& after)
{
    const qsizetype expected = std::min<qsizetype>(before.size(), qsizetype(4) * std::max(0, keep));
    FUZZ_CHECK(after.lines() == before.mid(before.size() - expected));
}

void fuzzKeptWordsFetch(FuzzBytePort& port, int keep)
{
    using Record = std::array<std::uint8_t, KeptWords::kRecordSize>;
    KeptWords words;
    std::vector<Record> stored;
    while (port.byteReady()) {
        const std::uint8_t header = port.readByte();
        if (header == kEndOfText)
            break;
        if (header != kBlockFollows)
            continue;
        const std::size_t waitingBefore = port.remaining();
        const int linesBefore = words.lineCount();
        if (waitingBefore < KeptWords::kRecordSize) {
            FUZZ_CHECK(!words.checkAndStore(port));
            FUZZ_CHECK(port.remaining() == waitingBefore && words.lineCount() == linesBefore);
            break;
        }
        const std::span<const std::uint8_t> bytes = port.waiting(KeptWords::kRecordSize);
        const Record record{bytes[0], bytes[1], bytes[2], bytes[3]};
        const bool good = (record[0] ^ record[1] ^ record[2] ^ record[3]) == 0;
        FUZZ_CHECK(KeptWords::recordCheck(record) == good);
        FUZZ_CHECK(words.checkAndStore(port) == good);
        if (!good) {
            // A bad record stays waiting for the link to flush.
            FUZZ_CHECK(port.remaining() == waitingBefore && words.lineCount() == linesBefore);
            continue;
        }
        FUZZ_CHECK(port.remaining() == waitingBefore - KeptWords::kRecordSize);
        FUZZ_CHECK(words.lineCount() == linesBefore + KeptWords::kRecordSize);
        for (int n = 0; n < KeptWords::kRecordSize; ++n)
            FUZZ_CHECK(words.lines().at(linesBefore + n) == QString::number(record[n]));
        FUZZ_CHECK(words.wordBytes(linesBefore) == record);
        stored.push_back(record);
    }

    const QStringList all = words.lines();
    words.trim(keep);
    checkTrim(all, keep, words);
    // Written back, the kept words are the most recent ones, byte for byte, in order.
    const std::size_t kept = static_cast<std::size_t>(words.lineCount() / KeptWords::kRecordSize);
    for (std::size_t w = 0; w < kept; ++w) {
        const int index = static_cast<int>(w) * KeptWords::kRecordSize;
        FUZZ_CHECK(words.hasWordAt(index));
        FUZZ_CHECK(words.wordBytes(index) == stored[stored.size() - kept + w]);
    }
    FUZZ_CHECK(!words.hasWordAt(static_cast<int>(kept) * KeptWords::kRecordSize));
}

// A line that is the plain decimal text of a byte.
bool isByteText(const QString& line, std::uint8_t& value)
{
    if (line.isEmpty() || line.size() > 3)
        return false;
    int v = 0;
    for (const QChar c : line) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    if (v > 255 || QString::number(v) != line)
        return false;
    value = static_cast<std::uint8_t>(v);
    return true;
}

// Whatever the list holds, reading a word gives its bytes or a failure with a message.
void fuzzKeptWordsList(std::span<const std::uint8_t> bytes, int keep)
{
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
            .split(u'\n');
    KeptWords words;
    words.setLines(lines);
    const int count = words.lineCount();
    // The words where the write-back reads them, and the places just outside the list.
    std::vector<int> indexes{-1, count - 3, count};
    for (int index = 0; index < count && indexes.size() < 64; index += KeptWords::kRecordSize)
        indexes.push_back(index);
    for (const int index : indexes) {
        const bool whole = index >= 0 && index + KeptWords::kRecordSize <= count;
        FUZZ_CHECK(words.hasWordAt(index) == whole);
        std::array<std::uint8_t, KeptWords::kRecordSize> expected{};
        bool plain = whole;
        for (int n = 0; plain && n < KeptWords::kRecordSize; ++n)
            plain = isByteText(lines.at(index + n), expected[n]);
        try {
            const auto got = words.wordBytes(index);
            FUZZ_CHECK(whole);
            if (plain)
                FUZZ_CHECK(got == expected);
        } catch (const Error& e) {
            FUZZ_CHECK(!plain);
            FUZZ_CHECK(!e.message().isEmpty());
        }
    }
    words.trim(keep);
    checkTrim(lines, keep, words);
}

// The largest keep count the target asks for. The settings allow 0 to 20; trimming counts
// the lines to keep as four per word in an int, which overflows above INT_MAX / 4, so larger
// counts are left out until trimming takes any int.
constexpr int kLargestKeepCount = std::numeric_limits<int>::max() / KeptWords::kRecordSize;

int keepCount(std::uint8_t byte)
{
    const int k = static_cast<std::int8_t>(byte);
    if (k > 100)
        return kLargestKeepCount - (127 - k);
    if (k < -100)
        return std::numeric_limits<int>::min() + (k + 128);
    return k;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t options = data[0];
    const int keep = keepCount(data[1]);
    const std::span<const std::uint8_t> stream(data + 2, size - 2);

    RenderSwitches switches;
    switches.showColour = options & 0x01;
    switches.showSize = options & 0x02;
    switches.showLastBlank = options & 0x04;
    static constexpr std::uint8_t separators[4] = {9, 32, 10, 0};
    switches.separator = separators[(options >> 3) & 3];
    const bool windowHadText = options & 0x20;

    FuzzBytePort port(stream);
    switch (options >> 6) {
    case 0:
    case 1: fuzzTextFetch(port, switches, windowHadText); break;
    case 2: fuzzKeptWordsFetch(port, keep); break;
    default: fuzzKeptWordsList(stream, keep); break;
    }
    return 0;
}
