// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How sure the pen was of a character, kept with the character in the text.
//
// The pen rates every character it reads with a quality class, 0 (bad) to 3 (very good). The
// class travels with the character as a property of its character format, whatever colour the
// character is shown in. Characters the pen did not read (typed, pasted from another program,
// a separator the program put between scans, or a character the user has checked) carry no
// class.

#include <QTextCharFormat>
#include <QTextFormat>

namespace vellix {

constexpr int kScanQualityProperty = QTextFormat::UserProperty + 0x5651;
constexpr int kNoScanQuality = -1;

inline int scanQuality(const QTextCharFormat& format)
{
    return format.hasProperty(kScanQualityProperty) ? format.intProperty(kScanQualityProperty)
                                                    : kNoScanQuality;
}

inline void setScanQuality(QTextCharFormat& format, int quality)
{
    if (quality < 0 || quality > 3)
        format.clearProperty(kScanQualityProperty);
    else
        format.setProperty(kScanQualityProperty, quality);
}

} // namespace vellix
