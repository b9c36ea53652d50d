// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/private_profile.h"

#include "platform/cp1252.h"
#include "language/messages.h"
#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vellix {

namespace {

bool isComment(QStringView trimmed)
{
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

// The name of a "[name]" line, or a null string when the line is no section header.
QString sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return {};
    const qsizetype close = t.indexOf(u']');
    const QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return name.isNull() ? QStringLiteral("") : name;
}

// Splits "key=value"; false for lines without "=" and for comments.
bool splitEntry(const QString& line, QString& key, QString& value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || isComment(t) || t.startsWith(u'['))
        return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    // A value in matching quotes is read without them, so that a value may keep blanks at
    // its ends.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return true;
}

// The text a value is written as: one line, and quoted when reading it back would otherwise
// lose blanks at its ends or a pair of quotes around it.
QString encodeValue(const QString& value)
{
    QString v = value;
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    const bool quoted = v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
    if (v != v.trimmed() || quoted)
        v = u'"' + v + u'"';
    return v;
}

} // namespace

PrivateProfile::PrivateProfile(const QString& filePath)
    : path_(filePath)
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return; // a missing or unreadable file reads as empty: every key gives its default
    const QByteArray bytes = file.readAll();
    bom_ = bytes.startsWith("\xEF\xBB\xBF");
    QString text = decodeUtf8OrCp1252(bytes);
    // A file saved by several editors in turn may start with more than one mark; all of them
    // go, so that the first line reads the same before and after a write (which keeps one).
    qsizetype marks = 0;
    while (marks < text.size() && text.at(marks) == QChar(0xFEFF))
        ++marks;
    text.remove(0, marks);
    if (text.contains(QLatin1String("\r\n")))
        newline_ = QStringLiteral("\r\n");
    lines_ = text.split(u'\n');
    for (QString& line : lines_)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (!lines_.isEmpty() && lines_.back().isEmpty())
        lines_.removeLast(); // the final line break
}

PrivateProfile::Found PrivateProfile::find(const QString& section, const QString& key) const
{
    Found found;
    bool inSection = false;
    for (int i = 0; i < lines_.size(); ++i) {
        const QString name = sectionName(lines_[i]);
        if (!name.isNull()) {
            if (inSection)
                break; // only the first section of that name counts
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                found.sectionLine = i;
                found.lastEntryLine = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!lines_[i].trimmed().isEmpty())
            found.lastEntryLine = i;
        QString k, v;
        if (found.keyLine < 0 && splitEntry(lines_[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0)
            found.keyLine = i;
    }
    return found;
}

bool PrivateProfile::contains(const QString& section, const QString& key) const
{
    return find(section, key).keyLine >= 0;
}

QString PrivateProfile::readString(const QString& section, const QString& key, const QString& fallback) const
{
    const Found f = find(section, key);
    if (f.keyLine < 0)
        return fallback;
    QString k, v;
    splitEntry(lines_[f.keyLine], k, v);
    return v.left(maxValueLength);
}

bool PrivateProfile::parseInteger(const QString& text, int& value)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (t.size() > 2 && (t.startsWith(QLatin1String("0x")) || t.startsWith(QLatin1String("0X")))) {
        // Hexadecimal is a 32-bit pattern: "0xFFFFFFFF" is -1.
        const QStringView digits = QStringView(t).mid(2);
        if (digits.size() > 8)
            return false;
        const uint u = digits.toUInt(&ok, 16);
        if (!ok)
            return false;
        value = static_cast<int>(u);
        return true;
    }
    const int v = t.toInt(&ok, 10);
    if (!ok)
        return false;
    value = v;
    return true;
}

int PrivateProfile::readInteger(const QString& section, const QString& key, int fallback) const
{
    int value = fallback;
    if (!parseInteger(readString(section, key, QString()), value))
        return fallback;
    return value;
}

bool PrivateProfile::readBool(const QString& section, const QString& key, bool fallback) const
{
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void PrivateProfile::writeString(const QString& section, const QString& key, const QString& value)
{
    QStringList lines = lines_;
    const QString entry = key + u'=' + encodeValue(value);
    const Found f = find(section, key);
    if (f.keyLine >= 0) {
        lines[f.keyLine] = entry;
    } else if (f.sectionLine >= 0) {
        lines.insert(f.lastEntryLine + 1, entry);
    } else {
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            lines.append(QString());
        lines.append(u'[' + section + u']');
        lines.append(entry);
    }
    if (holding_) {
        lines_ = lines;
        pending_ = true;
        return;
    }
    commit(lines);
    lines_ = lines;
}

void PrivateProfile::holdWrites()
{
    if (!holding_)
        heldFrom_ = lines_;
    holding_ = true;
}

void PrivateProfile::flush()
{
    holding_ = false;
    if (!pending_)
        return;
    pending_ = false;
    try {
        commit(lines_);
    } catch (...) {
        lines_ = heldFrom_; // nothing of the held writes reached the file
        throw;
    }
}

void PrivateProfile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void PrivateProfile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void PrivateProfile::commit(const QStringList& lines)
{
    QByteArray bytes;
    if (bom_)
        bytes = "\xEF\xBB\xBF";
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += newline_.toLatin1();
    }
    const QFileInfo info(path_);
    QDir().mkpath(info.absolutePath());
    // Whole or not at all: the user's comments and other sections must survive a full disk.
    if (const int code = writeFileAtomically(path_, bytes))
        throw fileError(FileOperation::Settings, path_, code);
}

} // namespace vellix
