// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emulator's log: every byte in both directions and what the pen did, one line each,
// stamped with the seconds since the emulator started:
//      0.351 pc  00
//      0.352 pen 80
//      0.500 **  9600 Bd; sending 12 text blocks

#include "pen-emulator/pen_protocol.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <mutex>

namespace vellix::emulator {

class ByteLog {
public:
    ByteLog() = default;
    ~ByteLog();
    ByteLog(const ByteLog&) = delete;
    ByteLog& operator=(const ByteLog&) = delete;

    void openFile(const QString& path);   // raises vellix::Error
    void setToStderr(bool on) { toStderr_ = on; }
    void setKeepLines(bool on) { keep_ = on; }

    void bytes(Time t, bool fromPen, QByteArrayView data);
    void note(Time t, const QString& text);

    QStringList lines() const;
    bool enabled() const;

private:
    void write(Time t, const QString& tag, const QString& text);

    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool toStderr_ = false;
    bool keep_ = false;
    QStringList lines_;
};

} // namespace vellix::emulator
