// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pen's text blocks. After the header byte 0x84 the pen sends L (0..255), then L pairs of
// character code and attribute byte, then a check byte: the XOR of the 2·L pair bytes.
// Attribute byte: quality class in bits 7..6 (0 bad .. 3 very good), size class in bits 1..0
// (0 small .. 3 very large).

#include "settings/pc_settings.h"

#include <cstdint>
#include <span>

namespace vellix {

class ComPortInterface;

// Bytes that follow L: the pairs and the check byte.
constexpr int textBlockBodySize(int length) { return 2 * length + 1; }

// The check over a block body: the XOR of every pair byte equals the check byte. It covers all
// 2·L bytes for every L, so a long scan is checked as thoroughly as a short one.
bool textBlockCheck(std::span<const std::uint8_t> body, int length);
// The same over the port's waiting bytes (1 .. 2·L + 1), without taking any.
bool textBlockCheck(const ComPortInterface& port, int length);

inline int qualityClass(std::uint8_t attribute) { return attribute >> 6; }
inline int sizeClass(std::uint8_t attribute) { return attribute & 0x03; }

// What the settings say about rendering; the switches and the separator are read at every block.
struct RenderSwitches {
    bool showColour = false;    // colour by quality
    bool showSize = true;       // size by class
    bool showLastBlank = true;  // keep a blank that ends a scan
    std::uint8_t separator = 0; // 9, 32, 10, or 0 for none
};

// Sizes and colours taken once at the start of a fetch.
struct RenderPalette {
    int sizeOfClass[4] = {8, 10, 12, 16};
    ColorRef colorOfQuality[4] = {255, 32768, 16711680, 0}; // quality 0 (bad) .. 3 (very good)

    static RenderPalette fromSettings(const PcSettings& settings);
};

// The insertion attributes the link changes per character. A size of 0 means the link has not
// set one, so the character keeps the size the text window's insertion format had. The
// attribute byte is the pen's own for the character, or -1 for one the pen did not send (the
// separator between scans).
struct CharAttributes {
    ColorRef color = 0;
    int pointSize = 0;
    int attribute = -1;
    friend bool operator==(const CharAttributes&, const CharAttributes&) = default;
};

class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void insert(char16_t ch, const CharAttributes& attributes) = 0;
};

// The link's running values that a block reads and leaves behind.
struct RenderCursor {
    std::uint8_t lastChar = 10;  // last mapped character; line feed at the start of a fetch
    std::uint8_t attrByte = 0;
    CharAttributes current;      // insertion attributes in force
};

// Renders one checked block body (2·L + 1 bytes) into the sink: the separator when the rules
// ask for one, then every character mapped through the pen's table with its attributes,
// leaving out a blank that ends the scan unless it is to be shown. Returns the number of
// characters inserted.
int renderTextBlock(std::span<const std::uint8_t> body, int length, bool textWindowEmpty,
                    const RenderSwitches& switches, const RenderPalette& palette,
                    RenderCursor& cursor, TextSink& sink);

} // namespace vellix
