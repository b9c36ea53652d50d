// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's end of the line, scripted by a test: opens the device raw with 8 data bits,
// even parity and one stop bit, writes bytes and reads the pen's replies with a deadline.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <initializer_list>

namespace vellix::test {

class ScriptedPc {
public:
    explicit ScriptedPc(const QString& device, int baud = 300);
    ~ScriptedPc();
    ScriptedPc(const ScriptedPc&) = delete;
    ScriptedPc& operator=(const ScriptedPc&) = delete;

    void open();
    void close();
    void setSpeed(int baud);

    void send(std::initializer_list<int> bytes);
    void send(const QByteArray& bytes);

    // Reads until `count` bytes came or the deadline passed; returns what came.
    QByteArray read(int count, std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // Reads what comes until the line has been quiet for `quiet`.
    QByteArray readUntilQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));
    // True once the far end has closed the line (a read reports a hang-up).
    bool waitForHangup(std::chrono::milliseconds deadline = std::chrono::seconds(5));

private:
    QString device_;
    int baud_;
    int fd_ = -1;
};

} // namespace vellix::test
