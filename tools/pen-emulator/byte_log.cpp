// SPDX-License-Identifier: GPL-3.0-or-later
#include "byte_log.h"

#include "platform/error.h"

#include <cerrno>
#include <cstring>

namespace vellix::emulator {

// Closes the log file if one was opened.
ByteLog::~ByteLog()
{
    if (file_)
        std::fclose(file_);
}

void ByteLog::openFile(const QString& path)
{
    // The file is opened before the lock is taken. The glibc "e" flag sets close-on-exec. A failed
    // open throws with the system's error text, and any earlier file stays in place.
    std::FILE* f = std::fopen(path.toLocal8Bit().constData(), "we");
    if (!f)
        throw Error(QStringLiteral("cannot write the log %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = f;
}

// Each byte is written as two upper-case hex digits, so 10 becomes "0A". Data is split into lines
// of 32 bytes: 40 bytes give one line of 32 and one of 8, both with the same time stamp. Empty
// data writes nothing.
void ByteLog::bytes(Time t, bool fromPen, QByteArrayView data)
{
    if (!enabled())
        return;
    // Long runs (a whole block sent at once) are wrapped, each piece with the same stamp.
    constexpr qsizetype kPerLine = 32;
    for (qsizetype start = 0; start < data.size(); start += kPerLine) {
        QString text;
        const qsizetype end = std::min(data.size(), start + kPerLine);
        for (qsizetype i = start; i < end; ++i) {
            if (i > start)
                text += u' ';
            text += QString::number(static_cast<std::uint8_t>(data[i]), 16).rightJustified(2, u'0').toUpper();
        }
        write(t, fromPen ? QStringLiteral("pen") : QStringLiteral("pc "), text);
    }
}

void ByteLog::note(Time t, const QString& text)
{
    if (!enabled())
        return;
    write(t, QStringLiteral("** "), text);
}

void ByteLog::write(Time t, const QString& tag, const QString& text)
{
    // The time is written in seconds, three decimals, right-aligned in 10 characters; 1.5 s gives
    // "     1.500". Tags take three characters each, so the columns line up.
    const double seconds = std::chrono::duration<double>(t).count();
    const QString line = QStringLiteral("%1 %2 %3").arg(seconds, 10, 'f', 3).arg(tag, text);
    const QByteArray bytes = line.toUtf8() + '\n';
    // Each line is written whole under the lock, and the file is flushed after every line.
    std::lock_guard lock(mutex_);
    if (file_) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file_);
        std::fflush(file_);
    }
    if (toStderr_)
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    if (keep_)
        lines_.append(line);
}

bool ByteLog::enabled() const
{
    std::lock_guard lock(mutex_);
    return file_ || toStderr_ || keep_;
}

// Returns a copy of the kept lines, taken under the lock.
QStringList ByteLog::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

} // namespace vellix::emulator
