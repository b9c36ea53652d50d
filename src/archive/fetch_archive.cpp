// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/fetch_archive.h"

#include "archive/fetch_capture.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextDocument>

#include <sqlite3.h>

namespace vellix::archive {

namespace {

// Stored as the beginning column and read back by list(), where firstWords() collapses whitespace
// and cuts it to about 80 characters; keeping twice that leaves room for whitespace runs that
// simplified() removes.
constexpr int kBeginningLength = 160;

// "VXAR": a database of this program's archive, not just any SQLite file in its place.
constexpr qint64 kApplicationId = 0x56584152;

// createSchema() runs these in order. The two triggers keep the fts5 index, which holds no text of
// its own, in step with fetch: an insert adds the row's plain text, and a delete passes the old
// values to FTS5's 'delete' command. pen_state holds, per port, the length and digest of the text
// the pen sent last.
const char* const kSchema[] = {
    "CREATE TABLE fetch ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " fetched_at INTEGER NOT NULL,"
    " port TEXT NOT NULL,"
    " baud INTEGER NOT NULL,"
    " pen_version TEXT NOT NULL,"
    " characters INTEGER NOT NULL,"
    " scans INTEGER NOT NULL,"
    " q0 INTEGER NOT NULL, q1 INTEGER NOT NULL, q2 INTEGER NOT NULL, q3 INTEGER NOT NULL,"
    // The list reads only the columns up to here: the large ones come last, so that a row's
    // overflow pages are never read for it.
    " beginning TEXT NOT NULL,"    // the first characters, for the list
    " plain TEXT NOT NULL,"
    " rtf BLOB NOT NULL)",         // the RTF, zlib-compressed (qCompress)
    "CREATE INDEX fetch_time ON fetch(fetched_at)",
    // The index keeps no copy of the text: it reads it from the fetch table.
    "CREATE VIRTUAL TABLE fetch_text USING fts5(plain, content='fetch', content_rowid='id',"
    " tokenize='unicode61 remove_diacritics 2')",
    "CREATE TRIGGER fetch_added AFTER INSERT ON fetch BEGIN"
    " INSERT INTO fetch_text(rowid, plain) VALUES (new.id, new.plain); END",
    "CREATE TRIGGER fetch_removed AFTER DELETE ON fetch BEGIN"
    " INSERT INTO fetch_text(fetch_text, rowid, plain) VALUES ('delete', old.id, old.plain); END",
    // What the pen on a port sent last, until it is erased.
    "CREATE TABLE pen_state ("
    " port TEXT PRIMARY KEY,"
    " length INTEGER NOT NULL,"
    " digest BLOB NOT NULL,"
    " erased INTEGER NOT NULL)",
};

// The steps from each older schema version to the next; step n brings version n to n + 1.
// Version 1 is the first; a later version adds its step here.
const char* const* const kMigrations[] = {nullptr};

// SHA-256 over the raw UTF-16 code units (two bytes each), so storeFetch() can tell whether a new
// transfer begins with the pen's previous one without keeping that text.
QByteArray digest(const QString& text)
{
    return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(text.utf16()),
                                                   text.size() * 2),
                                    QCryptographicHash::Sha256);
}

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Returns a count, not an index: for "  ab" it gives 2 from 0, and 0 from 3.
int leadingBlanks(const QString& text, int from = 0)
{
    int n = from;
    while (n < text.size() && isBlank(text.at(n)))
        ++n;
    return n - from;
}

// First column of the first row as an integer, or 0 when there is no row; for application_id and
// user_version 0 also means "never set".
qint64 pragmaValue(Database& db, const char* sql)
{
    Statement st(db, sql);
    return st.step() ? st.integer(0) : 0;
}

// Cuts at the last space at or before index 80, unless that space lies before index 40; then it
// cuts hard at 80. Either way an ellipsis is appended. With a space at 75: 75 characters plus the
// ellipsis; with spaces only before 40: 80 characters plus it.
QString firstWords(const QString& plain)
{
    constexpr int kLength = 80;
    QString text = plain.simplified();
    if (text.size() <= kLength)
        return text;
    int cut = text.lastIndexOf(QLatin1Char(' '), kLength);
    if (cut < kLength / 2)
        cut = kLength;
    return text.left(cut) + QChar(0x2026);
}

// A row of the list or of a search: id, time, characters, the four class counts in columns
// 0 to 6; the text shown beside them is the caller's.
FetchSummary summaryOf(Statement& st, QString text)
{
    FetchSummary s;
    s.id = st.integer(0);
    s.timeMs = st.integer(1);
    s.characters = int(st.integer(2));
    // The four class counts in columns 3 to 6 become one per-mille figure.
    s.doubtful = doubtfulPerMille({int(st.integer(3)), int(st.integer(4)), int(st.integer(5)), int(st.integer(6))});
    s.text = std::move(text);
    return s;
}

} // namespace

// open() creates the vellix folder when it is missing.
QString FetchArchive::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/vellix/fetch-archive.sqlite");
}

FetchArchive::FetchArchive(QString path) : path_(std::move(path)) {}

FetchArchive::~FetchArchive() = default;

// A Damaged or Busy archive is renamed aside once and a fresh one is opened in its place; any
// other error returns with the file untouched. After a successful second try, problem still holds
// the first error, which ArchiveKeeper::open() words as the reason for the set-aside message. When
// the rename fails, setAside is empty and ok stays false.
FetchArchive::OpenReport FetchArchive::open()
{
    OpenReport report;
    // The result is ignored: a folder that cannot be made shows up as the open error.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    try {
        openExisting(true);
        report.ok = true;
        return report;
    } catch (const ArchiveError& e) {
        // Closed before setAside() renames the file, and so that a later open starts without a
        // half-open handle.
        db_.close();
        report.problem = e;
        if (e.kind() != ArchiveError::Damaged && e.kind() != ArchiveError::Busy)
            return report; // a full or read-only disk, or a newer program's archive: left alone
    }
    report.setAside = setAside();
    if (report.setAside.isEmpty())
        return report;
    try {
        openExisting(true);
        report.ok = true;
    } catch (const ArchiveError& e) {
        db_.close();
        report.problem = e;
    }
    return report;
}

void FetchArchive::openExisting(bool create)
{
    db_.open(path_, create);
    sqlite3_busy_timeout(db_.handle(), busyTimeoutMs_);
    prepare();
    check();
}

void FetchArchive::prepare()
{
    {
        Statement wal(db_, "PRAGMA journal_mode=WAL");
        if (wal.step() && wal.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            throw ArchiveError(ArchiveError::ReadOnly, QStringLiteral("journal mode %1").arg(wal.text(0)));
    }
    // Every commit is on the disk when it returns: the pen may be erased right after.
    db_.exec("PRAGMA synchronous=FULL");
}

// A file with no application id, no version and no tables is a new one and gets the schema.
// Otherwise the checks run in order: the id must match, the version must not be newer, an older
// version is migrated, the three tables must exist, and quick_check must pass.
void FetchArchive::check()
{
    const qint64 application = pragmaValue(db_, "PRAGMA application_id");
    qint64 version = pragmaValue(db_, "PRAGMA user_version");
    const qint64 tables = pragmaValue(db_, "SELECT count(*) FROM sqlite_master");
    if (application == 0 && version == 0 && tables == 0) {
        Transaction t(db_);
        // Another process may have made it meanwhile.
        if (pragmaValue(db_, "SELECT count(*) FROM sqlite_master") == 0)
            createSchema();
        t.commit();
        return;
    }
    // Any other SQLite file here counts as Damaged, so open() sets it aside rather than using it.
    if (application != kApplicationId)
        throw ArchiveError(ArchiveError::Damaged, QStringLiteral("not an archive of this program"));
    // Newer is not Damaged or Busy, so open() leaves a newer program's archive in place.
    if (version > kSchemaVersion)
        throw ArchiveError(ArchiveError::Newer, QStringLiteral("schema version %1").arg(version));
    if (version < kSchemaVersion)
        migrate(int(version));
    {
        // The names are listed because FTS5 adds shadow tables of its own to sqlite_master; a
        // plain total would not show a missing table.
        Statement st(db_, "SELECT count(*) FROM sqlite_master WHERE name IN ('fetch', 'fetch_text', 'pen_state')");
        if (!st.step() || st.integer(0) != 3)
            throw ArchiveError(ArchiveError::Damaged, QStringLiteral("tables missing"));
    }
    // quick_check gives the single row "ok" when all is well; otherwise its first row describes
    // the first problem and becomes the detail.
    Statement quick(db_, "PRAGMA quick_check");
    if (!quick.step() || quick.text(0) != QLatin1String("ok"))
        throw ArchiveError(ArchiveError::Damaged, quick.text(0));
}

// Runs inside the transaction check() opened, with the id written first and the version last.
void FetchArchive::createSchema()
{
    db_.exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId).toUtf8().constData());
    for (const char* sql : kSchema)
        db_.exec(sql);
    db_.exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion).toUtf8().constData());
}

// The version is read again inside the transaction and must be at least 1 and not below the
// caller's. Step n is kMigrations[n - 1], an array of statements ended by a null pointer; a null
// entry has no statements.
void FetchArchive::migrate(int from)
{
    Transaction t(db_);
    int version = int(pragmaValue(db_, "PRAGMA user_version"));
    if (version < from || version < 1)
        throw ArchiveError(ArchiveError::Damaged, QStringLiteral("schema version %1").arg(version));
    for (; version < kSchemaVersion; ++version) {
        const char* const* step = kMigrations[version - 1];
        for (; step && *step; ++step)
            db_.exec(*step);
    }
    db_.exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion).toUtf8().constData());
    t.commit();
}

// The aside name is the path plus ".damaged-" and a UTC stamp down to milliseconds. An empty
// result means the main file could not be renamed. The -wal and -shm files are renamed along with
// it, or deleted when that fails.
QString FetchArchive::setAside()
{
    db_.close();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    const QString aside = path_ + QStringLiteral(".damaged-") + stamp;
    if (!QFile::rename(path_, aside))
        return {};
    // Its log and index belong to it; a new archive must not pick them up.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString part = path_ + QLatin1String(suffix);
        if (QFile::exists(part) && !QFile::rename(part, aside + QLatin1String(suffix)))
            QFile::remove(part);
    }
    return aside;
}

// Skips what the pen already sent before its last erase. Example: it last sent "abc" (length 3,
// not erased). Now the text is "  abc def": lead is 2, pen is "abc def", the digest of "abc"
// matches, known is 3, and start is 2 + 3 + 1 = 6, so only "def" is stored. When nothing new
// remains, no row is added and 0 is returned; pen_state is still set to the whole transfer.
qint64 FetchArchive::storeFetch(const QTextDocument& document, int from, int to, const FetchMeta& meta)
{
    const QString plain = plainText(document, from, to);
    const int lead = leadingBlanks(plain);
    const QString pen = plain.mid(lead);
    const QByteArray penDigest = digest(pen);

    Transaction t(db_);
    int known = 0;
    {
        Statement st(db_, "SELECT length, digest, erased FROM pen_state WHERE port = ?");
        st.bind(1, meta.port);
        if (st.step() && st.integer(2) == 0) {
            const qint64 length = st.integer(0);
            // A zero length, or one longer than this transfer, cannot match, so the whole transfer
            // counts as new.
            if (length > 0 && length <= pen.size() && digest(pen.left(int(length))) == st.blob(1))
                known = int(length);
        }
    }
    const int start = lead + known + leadingBlanks(plain, lead + known);
    qint64 id = 0;
    if (start < plain.size()) {
        // The pen's scan count belongs to the whole transfer, so -1 is passed in its place when a
        // known part was skipped.
        const FetchBody body = captureFetch(document, from + start, to, known == 0 ? meta.scans : -1);
        Statement insert(db_, "INSERT INTO fetch (fetched_at, port, baud, pen_version, characters, scans,"
                              " q0, q1, q2, q3, beginning, plain, rtf) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, meta.timeMs).bind(2, meta.port).bind(3, qint64(meta.baud)).bind(4, meta.penVersion);
        insert.bind(5, qint64(body.characters())).bind(6, qint64(body.scans));
        for (int q = 0; q < 4; ++q)
            insert.bind(7 + q, qint64(body.quality[q]));
        // The RTF is stored qCompress-ed; entry() undoes this with qUncompress.
        insert.bind(11, body.plain.left(kBeginningLength)).bind(12, body.plain).bindBlob(13, qCompress(body.rtf));
        insert.step();
        id = db_.lastInsertId();
    }
    // One row per port: inserted on its first fetch, overwritten after that, always marked not
    // erased.
    Statement state(db_, "INSERT INTO pen_state (port, length, digest, erased) VALUES (?, ?, ?, 0)"
                         " ON CONFLICT(port) DO UPDATE SET length = excluded.length,"
                         " digest = excluded.digest, erased = 0");
    state.bind(1, meta.port).bind(2, qint64(pen.size())).bindBlob(3, penDigest);
    state.step();
    t.commit();
    return id;
}

// Once erased is set, storeFetch() no longer compares the next transfer, so it is stored whole.
void FetchArchive::penErased(const QString& port)
{
    Statement st(db_, "UPDATE pen_state SET erased = 1 WHERE port = ?");
    st.bind(1, port);
    st.step();
}

// Newest first by id; the stored beginning is shortened by firstWords().
std::vector<FetchSummary> FetchArchive::list(int limit)
{
    std::vector<FetchSummary> out;
    Statement st(db_, "SELECT id, fetched_at, characters, q0, q1, q2, q3, beginning"
                      " FROM fetch ORDER BY id DESC LIMIT ?");
    st.bind(1, qint64(limit));
    while (st.step())
        out.push_back(summaryOf(st, firstWords(st.text(7))));
    return out;
}

// Text with no letters or digits gives an empty query and an empty list without touching the
// database. snippet() takes up to 10 tokens of column 0 around the hits, framed by the caller's
// markers; rows come newest first, as in list().
std::vector<FetchSummary> FetchArchive::search(const QString& typed, int limit, const QString& markOpen,
                                               const QString& markClose)
{
    std::vector<FetchSummary> out;
    const QString query = ftsQuery(typed);
    if (query.isEmpty())
        return out;
    Statement st(db_, "SELECT f.id, f.fetched_at, f.characters, f.q0, f.q1, f.q2, f.q3,"
                      " snippet(fetch_text, 0, ?, ?, '\xE2\x80\xA6', 10)"
                      " FROM fetch_text JOIN fetch f ON f.id = fetch_text.rowid"
                      " WHERE fetch_text MATCH ? ORDER BY fetch_text.rowid DESC LIMIT ?");
    st.bind(1, markOpen).bind(2, markClose).bind(3, query).bind(4, qint64(limit));
    while (st.step())
        out.push_back(summaryOf(st, st.text(7).simplified()));
    return out;
}

// nullopt when no row has the id; the row's scan count is copied into both meta and body.
std::optional<FetchEntry> FetchArchive::entry(qint64 id)
{
    Statement st(db_, "SELECT fetched_at, port, baud, pen_version, scans, q0, q1, q2, q3, rtf, plain"
                      " FROM fetch WHERE id = ?");
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    FetchEntry e;
    e.id = id;
    e.meta.timeMs = st.integer(0);
    e.meta.port = st.text(1);
    e.meta.baud = int(st.integer(2));
    e.meta.penVersion = st.text(3);
    e.meta.scans = int(st.integer(4));
    e.body.scans = e.meta.scans;
    for (int q = 0; q < 4; ++q)
        e.body.quality[q] = int(st.integer(5 + q));
    e.body.rtf = qUncompress(st.blob(9));
    e.body.plain = st.text(10);
    return e;
}

// The fetch_removed trigger drops the row from the text index as well.
void FetchArchive::remove(qint64 id)
{
    Transaction t(db_);
    Statement st(db_, "DELETE FROM fetch WHERE id = ?");
    st.bind(1, id);
    st.step();
    t.commit();
}

int FetchArchive::removeOlderThan(int days, qint64 nowMs)
{
    Transaction t(db_);
    Statement st(db_, "DELETE FROM fetch WHERE fetched_at < ?");
    // For 30 days the cut-off is 2,592,000,000 ms before nowMs, beyond the range of int; the
    // qint64 cast keeps the product from overflowing.
    st.bind(1, nowMs - qint64(days) * 24 * 3600 * 1000);
    st.step();
    // Counts the rows of this DELETE only, not the index rows its trigger removes.
    const int removed = sqlite3_changes(db_.handle());
    t.commit();
    return removed;
}

int FetchArchive::count()
{
    return int(pragmaValue(db_, "SELECT count(*) FROM fetch"));
}

// The main file plus its write-ahead log; QFileInfo gives 0 for a missing log.
qint64 FetchArchive::sizeOnDisk() const
{
    qint64 size = 0;
    for (const char* suffix : {"", "-wal"})
        size += QFileInfo(path_ + QLatin1String(suffix)).size();
    return size;
}

namespace {

// The spellings of a word with and without the ligatures a reader types out: "coeur" finds
// "cœur", "strasse" finds "Straße", and the other way round. The tokenizer folds case and
// accents, but a ligature is a letter of its own to it.
QStringList spellings(const QString& word)
{
    // "cœur" gives "cœur" and "coeur"; "Straße" gives "straße" and "strasse". Joining replaces
    // every oe, ae and ss in the spelled-out word, so "goes" also yields "gœs".
    static const std::pair<QString, QString> kLigatures[] = {
        {QStringLiteral("\u0153"), QStringLiteral("oe")},
        {QStringLiteral("\u00E6"), QStringLiteral("ae")},
        {QStringLiteral("\u00DF"), QStringLiteral("ss")},
    };
    const QString lower = word.toLower();
    QString spelledOut = lower;
    for (const auto& [ligature, letters] : kLigatures)
        spelledOut.replace(ligature, letters);
    QString joined = spelledOut;
    for (const auto& [ligature, letters] : kLigatures)
        joined.replace(letters, ligature);
    QStringList out{lower};
    for (const QString& s : {spelledOut, joined})
        if (!out.contains(s))
            out << s;
    return out;
}

} // namespace

// Words are runs of letters, digits and nonspacing marks; everything else separates them. Each
// spelling is quoted, so FTS5 operators typed by the reader are only text. The variants of a word
// are joined with OR, and space-separated terms must all match. "cœur str" gives ("cœur" OR
// "coeur") "str"*.
QString ftsQuery(const QString& typed)
{
    QStringList words;
    QString word;
    for (QChar c : typed) {
        if (c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    // Only a word still being typed (no separator after it) becomes a prefix search.
    const bool lastIsPrefix = !word.isEmpty();
    if (!word.isEmpty())
        words << word;
    if (words.isEmpty())
        return {};
    QStringList terms;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const bool prefix = lastIsPrefix && i == words.size() - 1;
        QStringList variants;
        for (const QString& s : spellings(words[i]))
            variants << QLatin1Char('"') + s + QLatin1Char('"') + (prefix ? QStringLiteral("*") : QString());
        terms << (variants.size() == 1 ? variants.first()
                                       : QLatin1Char('(') + variants.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    return terms.join(QLatin1Char(' '));
}

} // namespace vellix::archive
