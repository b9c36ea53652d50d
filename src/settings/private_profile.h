// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private-profile (INI) file with the semantics the settings have always had on Windows:
// section and key names match without regard to case, values are text, a missing file,
// section or key gives the caller's default, and a write changes one key in place while
// every other line and comment of the file stays as it was.
//
// An object reads the file once when it is made and is meant to live for one load or save.
// Each write goes to disk at once (atomically), so keys written before a failing write stay
// written; between holdWrites() and flush() the writes are collected and go to disk as one
// atomic write instead (all or none, and one sync instead of one per key).

#include <QString>
#include <QStringList>

namespace vellix {

class PrivateProfile {
public:
    // Text values are read up to this many characters.
    static constexpr int maxValueLength = 1023;

    explicit PrivateProfile(const QString& filePath);

    const QString& filePath() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& fallback) const;
    // Signed decimal; a text longer than two characters that starts with "0x" or "0X" is
    // hexadecimal. A missing key or a text that is no integer gives the fallback.
    int readInteger(const QString& section, const QString& key, int fallback) const;
    // Read as an integer; any value other than 0 is true.
    bool readBool(const QString& section, const QString& key, bool fallback) const;
    bool contains(const QString& section, const QString& key) const;

    // Raise vellix::FileError (its message in the interface language, with the reason)
    // when the file cannot be written; the file on disk is then unchanged.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    void holdWrites();
    // Writes what was collected since holdWrites(); raises vellix::Error as a write does.
    void flush();

    // Parses one integer text by the rules of readInteger; false when it is no integer.
    static bool parseInteger(const QString& text, int& value);

private:
    struct Found {
        int sectionLine = -1;  // line of the section header, -1 when missing
        int keyLine = -1;      // line of the key, -1 when missing
        int lastEntryLine = -1; // last non-blank line of the section
    };
    Found find(const QString& section, const QString& key) const;
    void commit(const QStringList& lines);

    QString path_;
    QStringList lines_;
    QString newline_ = QStringLiteral("\n");
    bool bom_ = false;
    bool holding_ = false;
    bool pending_ = false;
    QStringList heldFrom_; // the lines on disk when writes began to be held
};

} // namespace vellix
