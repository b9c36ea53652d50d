// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC program's settings record as its readers see it: a snapshot of the live values.
// The settings dialog owns the live record (its controls); readers take a snapshot at the
// moment they need a value, so a change in the dialog is in effect at once.

#include <QColor>
#include <QString>
#include <cstdint>

namespace vellix {

// Colours are 0x00BBGGRR, red in the lowest byte, as stored in the settings file.
using ColorRef = std::int32_t;

struct PcSettings {
    // List indexes: position in the fixed list, -1 = nothing selected.
    int comPortIndex = 1;       // "ComPort": entries "1".."12"
    int speedIndex = 6;         // "speed0to8": entries "0; 300".."8; 115200"
    int sprachePcIndex = 1;     // "SprachePC": DEUTSCH, ENGLISH, FRANÇAIS, ESPAÑOL, ITALIANO
    int trennzeichenIndex = 3;  // "Trennzeichen1": TAB, BLANK, LF, NONE

    bool showFarbe = false;      // "ZeigeFarbe"
    bool showSize = true;        // "ZeigeHoehe"
    bool showBold = false;       // "ZeigeBold"
    bool showKursiv = false;     // "ZeigeKursiv"
    bool showLastBlank = true;   // "ZeigeLetztesBlank"
    bool autoLoad = true;        // "AutoLaden"
    bool autoDelete = false;     // "AutoLoeschen"
    bool autoSave = true;        // "AutoSichern"
    bool showTransmit = false;   // "ShowTransmit"
    bool tavikTrennzeichen = false; // "TavikTrennzeichen": kept, read by nobody

    QString schriftMonospace = QStringLiteral("Courier New"); // "SchriftMonospace"
    QString datenDir;            // "Datenverzeichnis": empty or ends with the folder separator

    int last = 3;                // "Hintergrundlast" 1..40
    int schrifthoehe[4] = {8, 10, 12, 16};                    // "Schrifthoehe0".."3", 4..32 pt
    ColorRef farbe[4] = {0, 16711680, 32768, 255};           // "SchriftFarbe0".."3"
    ColorRef farbeEdit = 16711680;                           // "SchriftFarbeEdit"
    int uebersetzungszeilen = 0;  // "Uebersetzungszeilen" 0..20

    // Reading aloud.
    int vorleseTempo = 175;       // "VorleseTempo": words per minute, 80..450
    QString vorleseStimme;        // "VorleseStimme": voice variant, empty = the language's own
    bool buchstabieren = true;    // "Buchstabieren": spell doubtful words after reading them

    // The serial device the chosen COM number opens ("ComDevice<n>", else /dev/ttyS<n-1>);
    // empty when no port is chosen.
    QString comDevice = QStringLiteral("/dev/ttyS1");

    // Derived from the separator choice: 9 TAB, 32 BLANK, 10 LF, 0 NONE or no choice.
    std::uint8_t trennzeichenChar() const
    {
        switch (trennzeichenIndex) {
        case 0: return 9;
        case 1: return 32;
        case 2: return 10;
        default: return 0;
        }
    }

    // The COM number of the chosen entry ("1".."12"), 0 when nothing is chosen.
    int comPortNumber() const { return comPortIndex >= 0 && comPortIndex < 12 ? comPortIndex + 1 : 0; }
};

inline QColor colorFromRef(ColorRef c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

inline ColorRef colorRefOf(const QColor& c)
{
    return static_cast<ColorRef>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

} // namespace vellix
