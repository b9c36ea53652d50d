// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// FetchArchive: every fetch that brought text, kept in an SQLite database so that nothing the
// pen held is lost when the pen is erased, and every fetch can be found again.
//
// The database runs in WAL mode with full synchronisation: a fetch is on the disk when
// storeFetch() returns, and a kill at any moment leaves either the whole fetch or none of it.
// Several processes (a second instance, the command-line program) share the file; a writer
// waits for another's transaction up to the busy timeout.
//
// A pen that was not erased sends its old scans again at the next fetch. The archive
// remembers, per port, what the pen sent last until it hears of an erase, and keeps of a new
// fetch only the part that follows it: every scan is in the archive once, under the fetch
// that first brought it.

#include "archive/fetch_record.h"
#include "archive/sqlite_db.h"

#include <QString>

#include <optional>
#include <vector>

class QTextDocument;

namespace vellix::archive {

class FetchArchive {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kBusyTimeoutMs = 5000;

    // Where the program keeps its archive: the user's XDG data folder.
    static QString defaultPath();

    explicit FetchArchive(QString path);
    ~FetchArchive();

    // What open() found.
    struct OpenReport {
        bool ok = false;                 // the archive can be used
        QString setAside;                // a damaged file was moved here (empty: none)
        std::optional<ArchiveError> problem; // why the old file was set aside, or why not ok
    };
    // Opens the archive, creating it when there is none and bringing an older one up to date.
    // A file that cannot serve as the archive (cut short, not a database, another schema,
    // locked beyond the busy timeout) is moved aside with a time stamp and a new one started.
    OpenReport open();
    bool isOpen() const { return db_.isOpen(); }
    const QString& path() const { return path_; }
    // A test may make the busy timeout shorter.
    void setBusyTimeoutMs(int ms) { busyTimeoutMs_ = ms; }

    // Stores the part [from, to) of the document that a fetch brought, less what the pen sent
    // before and was archived then. Returns the new fetch's id, or 0 when nothing was new.
    // Raises ArchiveError when the fetch could not be stored; nothing of it is then kept.
    qint64 storeFetch(const QTextDocument& document, int from, int to, const FetchMeta& meta);
    // The pen on this port has been erased: what it sends next is all new.
    void penErased(const QString& port);

    // The fetches, newest first.
    std::vector<FetchSummary> list(int limit = -1);
    // Fetches whose text holds every word typed (case and accents ignored; the last word may
    // be the start of a word), newest first, with the first hit in context between the marks.
    std::vector<FetchSummary> search(const QString& typed, int limit, const QString& markOpen,
                                     const QString& markClose);
    std::optional<FetchEntry> entry(qint64 id);
    void remove(qint64 id);
    // Removes the fetches older than `days` days before nowMs; returns how many.
    int removeOlderThan(int days, qint64 nowMs);
    int count();
    // Bytes on the disk: the database with its write-ahead log.
    qint64 sizeOnDisk() const;
    // The connection itself, for maintenance (and for tests that fill the disk).
    Database& database() { return db_; }

private:
    void openExisting(bool create);
    void prepare();
    void createSchema();
    void migrate(int from);
    void check();
    QString setAside();

    QString path_;
    Database db_;
    int busyTimeoutMs_ = kBusyTimeoutMs;
};

// An FTS5 query from what the user typed: every word quoted (so that no typed character is
// taken as an operator), the last one as a prefix. Empty when nothing searchable was typed.
QString ftsQuery(const QString& typed);

} // namespace vellix::archive
