// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetched_formats.h"

#include "editor/scan_quality.h"

#include <cstdint>

namespace vellix {

// The low byte is red, the next green, the third blue, and the top byte is ignored. For example,
// 0x0000FF gives pure red.
QColor colorOfColorRef(ColorRef value)
{
    const auto v = static_cast<std::uint32_t>(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Cached formats are copies of the old base, so they must go when the base changes.
void FetchedFormats::setBase(const QTextCharFormat& base)
{
    base_ = base;
    formats_.clear();
}

QTextCharFormat FetchedFormats::formatFor(const CharAttributes& attributes)
{
    // A negative attribute means the character has no attribute byte and so no quality class.
    const int quality = attributes.attribute < 0
                            ? kNoScanQuality
                            : qualityClass(static_cast<std::uint8_t>(attributes.attribute));
    // Colour (24 bits), point size (up to 16 bits here) and the quality class or none.
    const quint64 key = (static_cast<quint64>(static_cast<std::uint32_t>(attributes.color)) << 24)
                        | (static_cast<quint64>(static_cast<std::uint32_t>(attributes.pointSize)) << 3)
                        | static_cast<quint64>(quality + 1);
    // Each combination of colour, size and quality is built once per fetch and then served from
    // the hash.
    auto it = formats_.find(key);
    if (it != formats_.end())
        return it.value();
    QTextCharFormat format = base_;
    format.setForeground(colorOfColorRef(attributes.color));
    // A size of 0 or less keeps the base format's size.
    if (attributes.pointSize > 0)
        format.setFontPointSize(attributes.pointSize);
    setScanQuality(format, quality);
    formats_.insert(key, format);
    return format;
}

} // namespace vellix
