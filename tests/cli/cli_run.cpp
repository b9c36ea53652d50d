// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_run.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace vellix::test {

CliRunner::CliRunner()
{
    // Both subfolders are made up front, so the XDG paths that run() passes already exist when the
    // program starts.
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
}

QString CliRunner::settingsPath() const
{
    return dir_.filePath(QStringLiteral("config/VellixPC.ini"));
}

void CliRunner::blockDataFolder()
{
    // The folder is removed first and a plain file is written at the same path, so any attempt to
    // create the data folder there fails.
    QDir(dataPath()).removeRecursively();
    QFile file(dataPath());
    if (file.open(QIODevice::WriteOnly))
        file.write("no folder");
}

void CliRunner::writeSettings(const QString& keys)
{
    QFile file(settingsPath());
    // Truncate makes each call replace the whole file. The keys are placed under one [TAVIK]
    // header, so `keys` should be whole lines, each ending in a newline.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write((QStringLiteral("[TAVIK]\n") + keys).toUtf8());
}

CliResult CliRunner::run(const QStringList& arguments, const std::function<bool(QProcess&)>& whileRunning, int limitMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataPath());
    // LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG in locale lookup, so they are
    // removed and `lang` alone decides the program's language.
    env.remove(QStringLiteral("LANGUAGE"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), lang);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELLIX_CLI_BIN), arguments);
    process.waitForStarted(10000);
    // The deadline starts only after the start-up wait of up to 10 s, so a run can take that much
    // longer than limitMs.
    const QDeadlineTimer deadline(limitMs);
    bool hookDone = !whileRunning;
    // The process is polled in 20 ms steps. With no hook, hookDone is true from the start;
    // otherwise the hook is called on each pass until it returns true.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        if (!hookDone)
            hookDone = whileRunning(process);
        process.waitForFinished(20);
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    CliResult result;
    // A process that crashed or was killed here reports -1, which keeps it apart from any exit
    // code the program returns itself.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace vellix::test
