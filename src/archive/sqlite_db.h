// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A thin hold on the SQLite C library: a connection and its prepared statements that free
// themselves, and every result code turned into an ArchiveError of a kind the program can
// word for the user (the disk is full, the file is read-only, damaged, held by another
// program).

#include <QByteArray>
#include <QString>

#include <exception>

struct sqlite3;
struct sqlite3_stmt;

namespace vellix::archive {

class ArchiveError : public std::exception {
public:
    enum Kind { Full, ReadOnly, Damaged, Busy, Newer, Io, Other };
    ArchiveError(Kind kind, QString detail) : kind_(kind), detail_(std::move(detail)), what_(detail_.toUtf8()) {}
    Kind kind() const { return kind_; }
    const QString& detail() const { return detail_; } // SQLite's own text, not translated
    const char* what() const noexcept override { return what_.constData(); }

private:
    Kind kind_;
    QString detail_;
    QByteArray what_;
};

// The kind of an SQLite result code (its primary part).
ArchiveError::Kind errorKind(int resultCode);

class Database;

class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, qint64 value);
    Statement& bind(int index, const QString& value);
    Statement& bindBlob(int index, const QByteArray& value);
    Statement& bindNull(int index);
    // One step: true while a row is there; raises ArchiveError on failure.
    bool step();
    void reset();

    qint64 integer(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    bool isNull(int column) const;

private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when asked) the file; raises ArchiveError.
    void open(const QString& path, bool create, bool readOnly = false);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    void exec(const char* sql);
    qint64 lastInsertId() const;
    sqlite3* handle() const { return db_; }
    [[noreturn]] void fail(int resultCode) const;

private:
    sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE .. COMMIT; rolled back when left without commit.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool open_ = true;
};

} // namespace vellix::archive
