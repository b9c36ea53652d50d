// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_block.h"

#include "com_port_interface.h"
#include "pen_char_table.h"

namespace vellix {

bool textBlockCheck(std::span<const std::uint8_t> body, int length)
{
    if (length < 0 || static_cast<int>(body.size()) < textBlockBodySize(length))
        return false;
    std::uint8_t x = 0;
    for (int i = 0; i < 2 * length; ++i)
        x ^= body[i];
    return x == body[2 * length];
}

bool textBlockCheck(const ComPortInterface& port, int length)
{
    if (length < 0 || port.bytesWaiting() < textBlockBodySize(length))
        return false;
    std::uint8_t x = 0;
    for (int n = 1; n <= 2 * length; ++n)
        x ^= port.peekByte(static_cast<std::uint16_t>(n));
    return x == port.peekByte(static_cast<std::uint16_t>(2 * length + 1));
}

RenderPalette RenderPalette::fromSettings(const PcSettings& settings)
{
    RenderPalette palette;
    for (int i = 0; i < 4; ++i) {
        palette.sizeOfClass[i] = settings.schrifthoehe[i];
        // Quality 3 (very good) takes the first colour of the settings, quality 0 the last.
        palette.colorOfQuality[i] = settings.farbe[3 - i];
    }
    return palette;
}

int renderTextBlock(std::span<const std::uint8_t> body, int length, bool textWindowEmpty,
                    const RenderSwitches& switches, const RenderPalette& palette,
                    RenderCursor& cursor, TextSink& sink)
{
    int inserted = 0;
    // Scans are kept apart by the separator, except at the start of the text and around line
    // breaks. With L = 0 the first byte is the check byte; the rule looks at it all the same.
    const std::uint8_t firstCode = body.empty() ? 0 : body[0];
    if (!textWindowEmpty && firstCode != 0x0A && cursor.lastChar != 0x0A && switches.separator != 0) {
        CharAttributes separator = cursor.current;
        separator.attribute = -1;
        sink.insert(switches.separator, separator);
        ++inserted;
    }
    for (int i = 0; i < length; ++i) {
        const std::uint8_t mapped = penCharTable[body[2 * i]];
        cursor.lastChar = mapped;
        cursor.attrByte = body[2 * i + 1];
        if (switches.showColour)
            cursor.current.color = palette.colorOfQuality[qualityClass(cursor.attrByte)];
        if (switches.showSize)
            cursor.current.pointSize = palette.sizeOfClass[sizeClass(cursor.attrByte)];
        cursor.current.attribute = cursor.attrByte;
        if (i == length - 1 && mapped == 0x20 && !switches.showLastBlank)
            continue;
        sink.insert(penCharToUnicode(body[2 * i]), cursor.current);
        ++inserted;
    }
    return inserted;
}

} // namespace vellix
