// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as anyone may have left it, then one key written into it.
//
// Input: the file's bytes, then, each after a NUL byte, the section, the key and the value of
// the write, and a mode byte (bit 0: the write is held and flushed, as a whole save does).
// Missing parts take the program's own names; names lose the characters that no section or
// key name can hold ("[]=" and line breaks, a leading ";" or "#", blanks at the ends).
//
// Reads: every key the file seems to name answers with its value or the fallback, never with
// more than one line or more than the longest value. The write: the value reads back, every
// other line of the file is still there in its order, with the file's line ends and byte
// order mark, and every other key reads as before.
#include "fuzz_check.h"
#include "platform/cp1252.h"
#include "platform/error.h"
#include "settings/private_profile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

using vellix::PrivateProfile;

namespace {

// Never a value: values are single lines.
const QString kMissing = QStringLiteral("\n(missing)");

struct Name {
    QString section;
    QString key;
};

QString usableName(const QByteArray& bytes)
{
    QString name = QString::fromUtf8(bytes);
    name.remove(QChar(u'\r')).remove(QChar(u'\n')).remove(QChar(u'[')).remove(QChar(u']')).remove(QChar(u'='));
    name = name.trimmed();
    while (name.startsWith(u';') || name.startsWith(u'#'))
        name = name.mid(1).trimmed();
    return name;
}

bool sameName(const Name& a, const Name& b)
{
    return a.section.compare(b.section, Qt::CaseInsensitive) == 0
           && a.key.compare(b.key, Qt::CaseInsensitive) == 0;
}

// The file's lines as text: the encoding guessed as the program does, byte order marks
// dropped, no final empty line. Carriage returns at the end of a line count as its line end:
// a last line without a line break that ends in them ("\r", "\r\r": old Mac line ends) may
// come back with fewer, and the file then with a CR LF, which changes no value. A last line
// of nothing but carriage returns may come back as an empty line or not at all
// (`crOnlyLastLine`).
QStringList linesOf(const QByteArray& bytes, bool* crOnlyLastLine = nullptr)
{
    QString text = vellix::decodeUtf8OrCp1252(bytes);
    while (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(u'\n');
    if (crOnlyLastLine)
        *crOnlyLastLine = !lines.back().isEmpty() && lines.back().count(u'\r') == lines.back().size();
    for (QString& line : lines)
        while (line.endsWith(u'\r'))
            line.chop(1);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Whether `after` is `before` with only the written entry replaced or put in, or its section
// appended with it (after a blank line).
bool onlyTheEntryChanged(const QStringList& before, const QStringList& after, const QString& key)
{
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const qsizetype removed = before.size() - prefix - suffix;
    const QStringList added = after.mid(prefix, after.size() - prefix - suffix);
    if (removed > 1 || added.size() > 3) // none added when the entry was already written so
        return false;
    if (removed == 1 && added.size() != 1)
        return false;
    for (const QString& line : added)
        if (!(line.isEmpty() || line.startsWith(u'[') || line.startsWith(key)))
            return false;
    return true;
}

// Names the file seems to hold: every "key=" line under the "[section]" line before it. Only
// a way to find keys worth reading; what they hold is the reader's to say.
QList<Name> namesIn(const QStringList& lines)
{
    QList<Name> names;
    QString section;
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            section = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        } else if (const qsizetype eq = t.indexOf(u'='); eq >= 0) {
            names.append({section, t.left(eq).trimmed()});
        }
        if (names.size() >= 16)
            break;
    }
    return names;
}

QList<QString> readAll(const PrivateProfile& profile, const QList<Name>& names)
{
    QList<QString> values;
    for (const Name& n : names) {
        const QString value = profile.readString(n.section, n.key, kMissing);
        FUZZ_CHECK(profile.contains(n.section, n.key) == (value != kMissing));
        if (value != kMissing) {
            FUZZ_CHECK(!value.contains(u'\n'));
            FUZZ_CHECK(value.size() <= PrivateProfile::maxValueLength);
            int parsed = 0;
            if (PrivateProfile::parseInteger(value, parsed)) {
                FUZZ_CHECK(profile.readInteger(n.section, n.key, 0) == parsed);
                FUZZ_CHECK(profile.readBool(n.section, n.key, false) == (parsed != 0));
                // What the program writes for an integer reads as that integer.
                int again = parsed + 1;
                FUZZ_CHECK(PrivateProfile::parseInteger(QString::number(parsed), again) && again == parsed);
            } else {
                FUZZ_CHECK(profile.readInteger(n.section, n.key, 7) == 7);
            }
        }
        values.append(value);
    }
    return values;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

std::unique_ptr<QTemporaryDir> scratch;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Each input is written to a file and saved over once: on a memory file system that costs
    // little, where there is one.
    const QString shm = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    scratch = std::make_unique<QTemporaryDir>(base + QStringLiteral("/vellix-ini-fuzz-XXXXXX"));
    if (!scratch->isValid()) {
        std::fprintf(stderr, "no scratch folder in %s\n", qPrintable(base));
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> parts = input.split('\0');
    const QByteArray fileBytes = parts.value(0);
    Name written{QStringLiteral("TAVIK"), QStringLiteral("ComPort")};
    QString value = QStringLiteral("2");
    if (parts.size() > 1)
        written.section = usableName(parts[1]);
    if (parts.size() > 2)
        written.key = usableName(parts[2]);
    if (parts.size() > 3)
        value = QString::fromUtf8(parts[3]);
    const bool held = parts.size() > 4 && !parts[4].isEmpty() && (parts[4][0] & 1);

    const QString path = scratch->filePath(QStringLiteral("VellixPC.ini"));
    writeFile(path, fileBytes);

    bool crOnlyLastLine = false;
    const QStringList linesBefore = linesOf(fileBytes, &crOnlyLastLine);
    QList<Name> names = namesIn(linesBefore);
    names.append(written);
    names.append({QStringLiteral("tavik"), QStringLiteral("Schriftfarbe1")});

    PrivateProfile profile(path);
    const QList<QString> valuesBefore = readAll(profile, names);

    try {
        if (held) {
            profile.holdWrites();
            profile.writeString(written.section, written.key, value);
            FUZZ_CHECK(readFile(path) == fileBytes); // nothing reaches the file before the flush
            profile.flush();
        } else {
            profile.writeString(written.section, written.key, value);
        }
    } catch (const vellix::Error& e) {
        std::fprintf(stderr, "write failed: %s\n", qPrintable(e.message()));
        FUZZ_CHECK(false);
    }

    // The value reads back as one line, at most as long as a value is read.
    QString expected = value;
    expected.replace(u'\r', u' ').replace(u'\n', u' ');
    expected.truncate(PrivateProfile::maxValueLength);
    const PrivateProfile after(path);
    FUZZ_CHECK(after.readString(written.section, written.key, kMissing) == expected);
    FUZZ_CHECK(profile.readString(written.section, written.key, kMissing) == expected);

    const QList<QString> valuesAfter = readAll(after, names);
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!sameName(names[i], written))
            FUZZ_CHECK(valuesAfter[i] == valuesBefore[i]);

    // Every other line stays: the file differs from before by the entry replaced or put in,
    // or by the section appended with it (after a blank line). A file that starts with more
    // than one byte order mark may lose the extra marks, and with them an empty first line
    // or the blank line before an appended section; its values are checked all the same.
    const QByteArray bytesAfter = readFile(path);
    const QString textBefore = vellix::decodeUtf8OrCp1252(fileBytes);
    if (textBefore.startsWith(QChar(0xFEFF)))
        return 0;
    const QStringList linesAfter = linesOf(bytesAfter);
    FUZZ_CHECK(onlyTheEntryChanged(linesBefore, linesAfter, written.key)
               || (crOnlyLastLine && onlyTheEntryChanged(linesBefore + QStringList{QString()}, linesAfter, written.key)));

    // The file keeps its byte order mark and its kind of line end.
    const bool bom = fileBytes.startsWith("\xEF\xBB\xBF");
    FUZZ_CHECK(bytesAfter.startsWith("\xEF\xBB\xBF") == bom);
    const bool crlf = textBefore.contains(QLatin1String("\r\n"));
    const qsizetype breaks = bytesAfter.count('\n');
    const qsizetype crlfBreaks = bytesAfter.count("\r\n");
    if (crlf)
        FUZZ_CHECK(crlfBreaks == breaks);
    else if (!textBefore.endsWith(u'\r'))
        FUZZ_CHECK(crlfBreaks == 0);
    return 0;
}
