// SPDX-License-Identifier: GPL-3.0-or-later
#include "expected_text.h"

#include "pen-emulator/pen_charset.h"

namespace vellix::soak {

namespace {

// The pen's line-feed code; it is compared with the shown character, after translation to CP1252.
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kBlank = 0x20;

ExpectedPiece separatorPiece(std::uint8_t separator)
{
    ExpectedPiece p;
    p.kind = ExpectedPiece::Separator;
    // A line-feed separator is written as CR LF, like a line break in the window's text; a tab or
    // blank separator is its single character.
    p.text = separator == kLineFeed ? QStringLiteral("\r\n") : QString(QChar(separator));
    return p;
}

} // namespace

ExpectedText renderScans(const std::vector<emulator::Scan>& scans, bool windowEmpty,
                         const RenderRules& rules)
{
    ExpectedText out;
    // Starting as a line feed keeps a separator from going in before the first scan of the fetch.
    std::uint8_t lastChar = kLineFeed;
    int lastSize = -1; // a separator goes in with the size the last character left
    for (const emulator::Scan& scan : scans) {
        // An empty scan's "first character" is its check byte, 0.
        const std::uint8_t firstCode = scan.empty() ? 0 : scan.front().code;
        // Whether nothing has gone into an empty window yet. For example, if the first scan is a
        // lone blank and showLastBlank is false, the text is still empty, so the next scan gets no
        // separator.
        const bool empty = windowEmpty && out.text.isEmpty();
        if (!empty && firstCode != kLineFeed && lastChar != kLineFeed && rules.separator != 0) {
            ExpectedPiece p = separatorPiece(rules.separator);
            // The size of the last character processed, including a final blank that was left out
            // of the text.
            p.size = lastSize;
            out.text += p.text;
            out.pieces.push_back(std::move(p));
        }
        for (size_t i = 0; i < scan.size(); ++i) {
            const std::uint8_t shown = emulator::penCodeToCp1252(scan[i].code);
            lastChar = shown;
            lastSize = emulator::sizeOf(scan[i].attr);
            // A dropped final blank has already set lastChar and lastSize, so the next scan's
            // separator still follows it.
            if (i + 1 == scan.size() && shown == kBlank && !rules.showLastBlank)
                continue;
            ExpectedPiece p;
            p.quality = emulator::qualityOf(scan[i].attr);
            p.size = emulator::sizeOf(scan[i].attr);
            if (shown == kLineFeed) {
                p.kind = ExpectedPiece::LineBreak;
                p.text = QStringLiteral("\r\n");
            } else {
                // The text comes from the Unicode table, but the line-feed and blank tests above
                // use the CP1252 code.
                const char32_t ch = emulator::penCodeToUnicode(scan[i].code);
                p.text = QString::fromUcs4(&ch, 1);
            }
            out.text += p.text;
            out.pieces.push_back(std::move(p));
        }
        // Each scan adds an entry, even an empty one, so two entries in a row can be equal.
        out.scanEnds.push_back(static_cast<int>(out.text.size()));
        out.scanPieceEnds.push_back(static_cast<int>(out.pieces.size()));
    }
    return out;
}

int wholeScansIn(const QString& fetched, const ExpectedText& expected)
{
    if (fetched.isEmpty())
        return 0;
    // The first matching end wins, so when empty scans repeat an end, the smallest scan count is
    // returned.
    for (size_t k = 0; k < expected.scanEnds.size(); ++k) {
        if (expected.scanEnds[k] == fetched.size()
            && QStringView(expected.text).left(fetched.size()) == fetched)
            return static_cast<int>(k) + 1;
    }
    return -1;
}

bool fetchedPart(const QString& after, const QString& before, int caret, QString& fetched)
{
    fetched.clear();
    // A caret outside the old text, or a window that lost text, cannot hold an insertion.
    if (caret < 0 || caret > before.size() || after.size() < before.size())
        return false;
    // Example: before "abcd", caret 2, after "abXYcd". Then tail is 2, "ab" and "cd" both stay,
    // and the fetched part is mid(2, 6 - 4), which is "XY".
    const qsizetype tail = before.size() - caret;
    if (QStringView(after).left(caret) != QStringView(before).left(caret)
        || QStringView(after).right(tail) != QStringView(before).right(tail))
        return false;
    fetched = after.mid(caret, after.size() - before.size());
    return true;
}

} // namespace vellix::soak
