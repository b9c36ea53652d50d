// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_store.h"

#include "settings/private_profile.h"
#include "settings/settings_file.h"

#include <QtGlobal>

namespace vellix {

namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

} // namespace

// Every field starts from the default record and falls back to its default when the key is
// missing, so a file with no keys yields exactly PcSettings{} apart from comDevice.
PcSettings readPcSettings(const PrivateProfile& ini)
{
    const PcSettings d; // the defaults
    PcSettings s;
    const QString t = settingsSection();
    // Stored list indexes are not clamped but turned into -1: with languageCount 5, SprachePC=5 or
    // -3 both give -1, meaning no language selected.
    auto index = [&](const char* name, int fallback, int count) {
        return listIndexOrNone(ini.readInteger(t, key(name), fallback), count);
    };
    // Out-of-range integers are pulled to the nearer bound: Hintergrundlast=0 reads as 1,
    // Hintergrundlast=99 as 40.
    auto ranged = [&](const QString& name, int fallback, int lo, int hi) {
        return qBound(lo, ini.readInteger(t, name, fallback), hi);
    };
    auto flag = [&](const char* name, bool fallback) { return ini.readBool(t, key(name), fallback); };

    s.sprachePcIndex = index("SprachePC", d.sprachePcIndex, languageCount);
    s.comPortIndex = index("ComPort", d.comPortIndex, comPortCount);
    s.speedIndex = index("speed0to8", d.speedIndex, speedCount);
    s.trennzeichenIndex = index("Trennzeichen1", d.trennzeichenIndex, separatorCount);
    s.showFarbe = flag("ZeigeFarbe", d.showFarbe);
    s.showSize = flag("ZeigeHoehe", d.showSize);
    s.showBold = flag("ZeigeBold", d.showBold);
    s.showKursiv = flag("ZeigeKursiv", d.showKursiv);
    s.showLastBlank = flag("ZeigeLetztesBlank", d.showLastBlank);
    s.autoLoad = flag("AutoLaden", d.autoLoad);
    s.autoDelete = flag("AutoLoeschen", d.autoDelete);
    s.autoSave = flag("AutoSichern", d.autoSave);
    s.showTransmit = flag("ShowTransmit", d.showTransmit);
    s.tavikTrennzeichen = flag("TavikTrennzeichen", d.tavikTrennzeichen);
    // The font name and data folder are taken as stored, without trimming or normalising; only the
    // voice name is trimmed.
    s.schriftMonospace = ini.readString(t, key("SchriftMonospace"), d.schriftMonospace);
    s.datenDir = ini.readString(t, key("Datenverzeichnis"), d.datenDir);
    s.last = ranged(key("Hintergrundlast"), d.last, lastMin, lastMax);
    for (int i = 0; i < 4; ++i)
        s.schrifthoehe[i] = ranged(QStringLiteral("Schrifthoehe%1").arg(i), d.schrifthoehe[i],
                                   schrifthoeheMin, schrifthoeheMax);
    // Colour values and the edit colour get no range check.
    for (int i = 0; i < 4; ++i)
        s.farbe[i] = ini.readInteger(t, QStringLiteral("Schriftfarbe%1").arg(i), d.farbe[i]);
    s.farbeEdit = ini.readInteger(t, key("SchriftfarbeEdit"), d.farbeEdit);
    s.uebersetzungszeilen = ranged(key("Uebersetzungszeilen"), d.uebersetzungszeilen,
                                   uebersetzungszeilenMin, uebersetzungszeilenMax);
    s.vorleseTempo = ranged(key("VorleseTempo"), d.vorleseTempo, vorleseTempoMin, vorleseTempoMax);
    s.vorleseStimme = ini.readString(t, key("VorleseStimme"), d.vorleseStimme).trimmed();
    s.buchstabieren = flag("Buchstabieren", d.buchstabieren);

    // at() needs com to be no greater than comPortCount, the length of the list readComDevices
    // always returns; a port number of 0 or less leaves comDevice empty.
    const int com = s.comPortNumber();
    s.comDevice = com > 0 ? readComDevices(ini).at(com - 1) : QString();
    return s;
}

// Only the record's own keys are written; the ComDevice keys are written by the caller and are not
// part of the held write.
void writePcSettings(PrivateProfile& ini, const PcSettings& s)
{
    const QString t = settingsSection();
    // Holding the writes collects them so that the flush at the end puts them into the file
    // together, which is what lets a refused write leave the file unchanged.
    ini.holdWrites();
    ini.writeInteger(t, key("ComPort"), s.comPortIndex);
    ini.writeInteger(t, key("Trennzeichen1"), s.trennzeichenIndex);
    ini.writeInteger(t, key("speed0to8"), s.speedIndex);
    ini.writeInteger(t, key("SprachePC"), s.sprachePcIndex);
    ini.writeBool(t, key("ZeigeFarbe"), s.showFarbe);
    ini.writeBool(t, key("ZeigeHoehe"), s.showSize);
    ini.writeBool(t, key("ZeigeBold"), s.showBold);
    ini.writeBool(t, key("ZeigeKursiv"), s.showKursiv);
    ini.writeBool(t, key("ZeigeLetztesBlank"), s.showLastBlank);
    ini.writeBool(t, key("AutoLaden"), s.autoLoad);
    ini.writeBool(t, key("AutoLoeschen"), s.autoDelete);
    ini.writeBool(t, key("AutoSichern"), s.autoSave);
    ini.writeBool(t, key("ShowTransmit"), s.showTransmit);
    ini.writeBool(t, key("TavikTrennzeichen"), s.tavikTrennzeichen);
    ini.writeString(t, key("SchriftMonospace"), s.schriftMonospace);
    ini.writeString(t, key("Datenverzeichnis"), s.datenDir);
    ini.writeInteger(t, key("Hintergrundlast"), s.last);
    for (int i = 0; i < 4; ++i)
        ini.writeInteger(t, QStringLiteral("Schrifthoehe%1").arg(i), s.schrifthoehe[i]);
    for (int i = 0; i < 4; ++i)
        ini.writeInteger(t, QStringLiteral("SchriftFarbe%1").arg(i), s.farbe[i]);
    ini.writeInteger(t, key("SchriftFarbeEdit"), s.farbeEdit);
    ini.writeInteger(t, key("Uebersetzungszeilen"), s.uebersetzungszeilen);
    ini.writeInteger(t, key("VorleseTempo"), s.vorleseTempo);
    ini.writeString(t, key("VorleseStimme"), s.vorleseStimme);
    ini.writeBool(t, key("Buchstabieren"), s.buchstabieren);
    ini.flush();
}

// COM n sits at index n-1 in the result. A stored value is trimmed, and an empty or blank one
// falls back to the default device: "ComDevice3= /dev/ttyUSB0 " gives "/dev/ttyUSB0" at index 2,
// while a missing ComDevice5 gives /dev/ttyS4 at index 4.
QStringList readComDevices(const PrivateProfile& ini)
{
    QStringList devices;
    for (int n = 1; n <= comPortCount; ++n) {
        const QString stored =
            ini.readString(settingsSection(), QStringLiteral("ComDevice%1").arg(n), QString()).trimmed();
        devices.append(stored.isEmpty() ? defaultComDevice(n) : stored);
    }
    return devices;
}

} // namespace vellix
