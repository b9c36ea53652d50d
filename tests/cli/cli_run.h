// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the built vellix-cli as a process with a private configuration and data folder, so
// that its settings file and fetch archive are the test's own.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace vellix::test {

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QString errText() const { return QString::fromUtf8(err); }
};

class CliRunner {
public:
    CliRunner();

    // The settings file VellixPC.ini in the private configuration folder, section [TAVIK].
    void writeSettings(const QString& keys);
    QString settingsPath() const;
    QString dataPath() const { return dir_.filePath(QStringLiteral("data")); }
    // The data folder (where the fetch archive lives) cannot be made: a file stands in its way.
    void blockDataFolder();
    QString path(const QString& name) const { return dir_.filePath(name); }
    // The environment's language for the program (LANG); English when unset.
    QString lang = QStringLiteral("en_US.UTF-8");

    // Runs to the end. `whileRunning` is called repeatedly until it returns true while the
    // program runs (to interrupt it, say); the process is given `limitMs` in all.
    CliResult run(const QStringList& arguments, const std::function<bool(QProcess&)>& whileRunning = {},
                  int limitMs = 120000);

private:
    QTemporaryDir dir_;
};

} // namespace vellix::test
