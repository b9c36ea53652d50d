// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/sqlite_db.h"

#include <QFile>

#include <sqlite3.h>

namespace vellix::archive {

ArchiveError::Kind errorKind(int resultCode)
{
    // open() turns on extended result codes, so the low byte is masked to get the primary code: an
    // extended I/O error such as SQLITE_IOERR_WRITE maps to Io like plain SQLITE_IOERR.
    switch (resultCode & 0xff) {
    case SQLITE_FULL: return ArchiveError::Full;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN: return ArchiveError::ReadOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_SCHEMA:
    case SQLITE_FORMAT: return ArchiveError::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ArchiveError::Busy;
    case SQLITE_IOERR: return ArchiveError::Io;
    default: return ArchiveError::Other;
    }
}

Database::~Database()
{
    close();
}

void Database::open(const QString& path, bool create, bool readOnly)
{
    close();
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;
    // NOMUTEX means the connection does no locking of its own, so it must be used by one thread at
    // a time.
    flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite often returns a handle even when opening fails; its message is taken and the
        // handle closed, and without one the text comes from the code alone.
        const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw ArchiveError(errorKind(rc), text);
    }
    db_ = db;
    // Extended codes give finer messages through sqlite3_errmsg; errorKind reduces them to kinds
    // again.
    sqlite3_extended_result_codes(db_, 1);
}

void Database::close()
{
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Database::fail(int resultCode) const
{
    // With a connection, the message describes the last failing call on it rather than the generic
    // text of the code.
    const QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(resultCode));
    throw ArchiveError(errorKind(resultCode), text);
}

void Database::exec(const char* sql)
{
    if (!db_)
        throw ArchiveError(ArchiveError::Other, QStringLiteral("not open"));
    // sqlite3_exec may run several statements separated by semicolons and stops at the first that
    // fails.
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

qint64 Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(db_);
}

Statement::Statement(Database& db, const char* sql) : db_(db)
{
    if (!db.isOpen())
        throw ArchiveError(ArchiveError::Other, QStringLiteral("not open"));
    // A syntax error or unknown table raises here, before any value is bound.
    const int rc = sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK)
        db.fail(rc);
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because utf8 is
    // destroyed when this method returns.
    sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindBlob(int index, const QByteArray& value)
{
    sqlite3_bind_blob(stmt_, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index)
{
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other code (busy past the timeout, a full disk, a constraint) raises; fail is noreturn,
    // so control never falls off the end.
    db_.fail(rc);
}

void Statement::reset()
{
    // Reset and cleared bindings let the statement run again with new values, without a value from
    // the previous run carrying over.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

QString Statement::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // A NULL column gives a null QString; the byte count is read after the text call, so it counts
    // the UTF-8 form just produced.
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column)) : QString();
}

QByteArray Statement::blob(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    // An empty blob also yields a null pointer, so both read as an empty QByteArray.
    return bytes ? QByteArray(bytes, sqlite3_column_bytes(stmt_, column)) : QByteArray();
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Transaction::Transaction(Database& db) : db_(db)
{
    // IMMEDIATE takes the write lock at the start, so a second writer waits for it up to the busy
    // timeout instead of failing midway when a read would have to turn into a write.
    db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // Left without a successful commit, for instance because an exception passed through the
    // scope, the work is undone.
    if (open_) {
        try {
            db_.exec("ROLLBACK");
        } catch (const ArchiveError&) {
            // A failed statement may have rolled back already.
        }
    }
}

void Transaction::commit()
{
    // Should COMMIT raise, open_ stays true and the destructor rolls back.
    db_.exec("COMMIT");
    open_ = false;
}

} // namespace vellix::archive
