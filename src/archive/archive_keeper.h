// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ArchiveKeeper: the fetch archive as the pen link and the program use it. It stores each
// fetch, keeps one that could not be stored until it can, and words every failure in the
// interface language.

#include "archive/fetch_archive.h"
#include "link/fetch_archiver.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTextDocument;

namespace vellix::archive {

// The reason of an archive failure, in the interface language.
QString archiveErrorText(const ArchiveError& error);

class ArchiveKeeper : public FetchArchiver {
public:
    explicit ArchiveKeeper(QString path = FetchArchive::defaultPath());
    ~ArchiveKeeper() override;

    // Opens the archive; the message to show once when it was damaged or cannot be used,
    // empty when all is well.
    QString open();
    FetchArchive& archive() { return archive_; }
    bool isOpen() const { return archive_.isOpen(); }

    // Where the fetch came from: "COM 2 (/dev/ttyUSB0)", and the pen's version when known.
    std::function<QString()> portName;
    std::function<QString()> penVersion;
    std::function<qint64()> nowMs;            // the clock; the system's when unset
    // Keep only the last N days (0: keep everything), read when a fetch is stored.
    std::function<int()> keepDays;
    // Told after every change of the archive (a window showing it reloads).
    std::function<void()> changed;

    bool archiveFetch(const QTextDocument& document, int from, int to, int baud, QString& why) override;
    bool readyForErase(QString& why) override;
    void penErased() override;

    int pendingFetches() const { return int(pending_.size()); }

private:
    // A fetch not stored yet, with its formatting.
    struct Pending {
        std::unique_ptr<QTextDocument> text;
        qint64 timeMs = 0;
        int baud = 0;
    };
    // Stores the waiting fetches in the order they came; false at the first that fails.
    bool storePending(QString& why);
    QString port() const { return portName ? portName() : QString(); }

    FetchArchive archive_;
    std::vector<Pending> pending_;
    QString openProblem_;
};

} // namespace vellix::archive
