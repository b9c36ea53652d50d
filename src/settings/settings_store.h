// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing the settings record in the settings file, key by key in the order the
// program has always used, with every value brought into its list or range on the way in.

#include "settings/pc_settings.h"

#include <QStringList>

namespace vellix {

class PrivateProfile;

// Entries of the four lists; an index outside its list means "nothing selected".
inline constexpr int comPortCount = 12;
inline constexpr int speedCount = 9;
inline constexpr int languageCount = 5;
inline constexpr int separatorCount = 4;

// Ranges of the integer fields.
inline constexpr int lastMin = 1, lastMax = 40;
inline constexpr int schrifthoeheMin = 4, schrifthoeheMax = 32;
inline constexpr int uebersetzungszeilenMin = 0, uebersetzungszeilenMax = 20;
inline constexpr int vorleseTempoMin = 80, vorleseTempoMax = 450;

// The record as the file holds it; missing keys give the defaults, a list index outside its
// list gives -1, an integer outside its range the nearest bound. comDevice is that of the
// chosen port (see readComDevices).
PcSettings readPcSettings(const PrivateProfile& ini);

// Writes every key of the record (not the serial devices) in one atomic write; raises
// vellix::Error when the file refuses it, and the file is then unchanged.
void writePcSettings(PrivateProfile& ini, const PcSettings& settings);

// The device of each COM number 1..12 (index 0..11): "ComDevice<n>" or /dev/ttyS<n-1>.
QStringList readComDevices(const PrivateProfile& ini);

// An index of a list with count entries, or -1.
inline int listIndexOrNone(int index, int count)
{
    return index >= 0 && index < count ? index : -1;
}

} // namespace vellix
