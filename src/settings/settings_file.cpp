// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include "settings/private_profile.h"

#include <QDir>
#include <QStandardPaths>

namespace vellix {

QString settingsFilePath()
{
    // Every function here reads or writes this one file, below the platform's generic config
    // folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("VellixPC.ini"));
}

QString defaultComDevice(int comNumber)
{
    if (comNumber < 1)
        return {};
    // COM numbers start at 1 and ttyS at 0: COM2 gives /dev/ttyS1.
    return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
}

QString readComDevice(int comNumber)
{
    if (comNumber < 1)
        return {};
    // Each call reads the file anew, so it sees writes made since.
    const QString device = PrivateProfile(settingsFilePath())
        .readString(settingsSection(), QStringLiteral("ComDevice%1").arg(comNumber), QString())
        .trimmed();
    // A missing or blank key falls back to the ttyS default.
    return device.isEmpty() ? defaultComDevice(comNumber) : device;
}

void writeComDevice(int comNumber, const QString& device)
{
    if (comNumber < 1)
        return;
    // Written to disk at once, keeping every other line; a failing write raises from writeString.
    PrivateProfile(settingsFilePath())
        .writeString(settingsSection(), QStringLiteral("ComDevice%1").arg(comNumber), device.trimmed());
}

std::optional<WindowPosition> readWindowPosition()
{
    const PrivateProfile ini(settingsFilePath());
    const QString s = settingsSection();
    // Without the Fensterposition flag the stored numbers are ignored.
    if (!ini.readBool(s, QStringLiteral("Fensterposition"), false))
        return std::nullopt;
    WindowPosition p;
    // A missing or non-integer value keeps WindowPosition's own default.
    p.top = ini.readInteger(s, QStringLiteral("FensterTop"), p.top);
    p.left = ini.readInteger(s, QStringLiteral("FensterLeft"), p.left);
    p.width = ini.readInteger(s, QStringLiteral("FensterWidth"), p.width);
    p.height = ini.readInteger(s, QStringLiteral("FensterHeight"), p.height);
    return p;
}

void writeWindowPosition(const WindowPosition& position)
{
    PrivateProfile ini(settingsFilePath());
    const QString s = settingsSection();
    // Held until flush, so the flag and the four numbers reach the file in one atomic write,
    // together or not at all.
    ini.holdWrites();
    ini.writeBool(s, QStringLiteral("Fensterposition"), true);
    ini.writeInteger(s, QStringLiteral("FensterTop"), position.top);
    ini.writeInteger(s, QStringLiteral("FensterWidth"), position.width);
    ini.writeInteger(s, QStringLiteral("FensterHeight"), position.height);
    ini.writeInteger(s, QStringLiteral("FensterLeft"), position.left);
    ini.flush();
}

bool readMarkDoubtfulWords()
{
    // Marking is on when the key is missing.
    return PrivateProfile(settingsFilePath()).readBool(settingsSection(), QStringLiteral("ZweifelMarkieren"), true);
}

void writeMarkDoubtfulWords(bool on)
{
    PrivateProfile(settingsFilePath()).writeBool(settingsSection(), QStringLiteral("ZweifelMarkieren"), on);
}

} // namespace vellix
