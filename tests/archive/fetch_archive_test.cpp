// SPDX-License-Identifier: GPL-3.0-or-later
// The fetch archive on its own: what a fetch leaves in it, the list and the search, the pen
// that sends its old scans again, damaged files at start and a disk that fills up.
#include "archive/fetch_archive.h"
#include "archive/fetch_capture.h"
#include "archive_fixture.h"
#include "editor/rtf_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <sys/file.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <chrono>
#include <thread>
#include <unistd.h>

using namespace vellix;
using namespace vellix::archive;
using namespace vellix::test;

namespace {

// Gives each test a fresh temporary directory and the path of an archive file in it; no archive is
// opened here.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("archive.sqlite"));
    }

    // Opens a fresh archive and stores the scans as one fetch on `port`.
    qint64 fetch(FetchArchive& archive, const std::vector<ScanText>& scans, const QString& port = QStringLiteral("COM 2"),
                 qint64 timeMs = 1000)
    {
        // A new document is empty, so appendScans puts no separator before the first scan.
        // characterCount() counts the closing paragraph separator, so the range 0 to count - 1
        // covers exactly the scans.
        QTextDocument document;
        appendScans(document, scans);
        FetchMeta meta;
        meta.timeMs = timeMs;
        meta.port = port;
        // The caller sets port and time; penVersion and scans keep FetchMeta's defaults.
        meta.baud = 38400;
        return archive.storeFetch(document, 0, document.characterCount() - 1, meta);
    }

    QTemporaryDir dir;
    QString path;
};

// Reduces summaries to their texts, in the order given, so that lists can be compared.
QStringList texts(const std::vector<FetchSummary>& list)
{
    QStringList out;
    for (const FetchSummary& s : list)
        out << s.text;
    return out;
}

} // namespace

TEST_F(ArchiveTest, AFetchKeepsItsFormattingTimePortAndQualityShares)
{
    FetchArchive archive(path);
    ASSERT_TRUE(archive.open().ok);
    QTextDocument document;
    document.setPlainText(QStringLiteral("typed before "));
    // characterCount() includes the closing paragraph separator, so from is the end of the typed
    // text, and the stored range leaves that text out.
    const int from = document.characterCount() - 1;
    appendScans(document, {{QStringLiteral("Zitat"), 3}, {QStringLiteral("aus"), 1}, {QStringLiteral("März"), 0}});
    // Fields in order: time, port, baud, pen version and scan count.
    FetchMeta meta{12345, QStringLiteral("COM 2 (/dev/pts/4)"), 115200, QStringLiteral("1.22"), 3};
    const qint64 id = archive.storeFetch(document, from, document.characterCount() - 1, meta);
    ASSERT_GT(id, 0);

    const std::optional<FetchEntry> entry = archive.entry(id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->body.plain, QStringLiteral("Zitat aus März")) << "the fetched part only";
    EXPECT_EQ(entry->meta.timeMs, 12345);
    EXPECT_EQ(entry->meta.port, QStringLiteral("COM 2 (/dev/pts/4)"));
    EXPECT_EQ(entry->meta.baud, 115200);
    EXPECT_EQ(entry->meta.penVersion, QStringLiteral("1.22"));
    EXPECT_EQ(entry->meta.scans, 3);
    // Counts per quality class 0 to 3: "März" is 4 characters of class 0, "aus" 3 of class 1, and
    // "Zitat" 5 of class 3; the separating spaces carry no class.
    EXPECT_EQ(entry->body.quality, (std::array<int, 4>{4, 3, 0, 5}));

    // The RTF reads back with the colours and sizes of the fetch.
    QTextDocument back;
    QTextCursor cursor(&back);
    ASSERT_TRUE(RtfReader().read(entry->body.rtf, cursor));
    EXPECT_EQ(back.toPlainText().trimmed(), QStringLiteral("Zitat aus März"));
    QTextCursor at(&back);
    at.setPosition(back.toPlainText().indexOf(QStringLiteral("März")) + 1);
    // "März" was class 0, which appendScans colours red at size 10 + 0.
    EXPECT_EQ(at.charFormat().foreground().color(), QColor(Qt::red));
    EXPECT_EQ(at.charFormat().fontPointSize(), 10);

    const std::vector<FetchSummary> list = archive.list();
    ASSERT_EQ(list.size(), 1u);
    // 14 counts Zitat, aus, März and the two spaces: 5 + 1 + 3 + 1 + 4.
    EXPECT_EQ(list[0].characters, 14);
    // The share is in thousandths: 7 × 1000 / 12 = 583.3, listed as 583.
    EXPECT_EQ(list[0].doubtful, 583) << "7 of 12 characters with a class are of the two lowest";
}

TEST_F(ArchiveTest, ListIsNewestFirstAndSearchIgnoresCaseAndAccents)
{
    FetchArchive archive(path);
    ASSERT_TRUE(archive.open().ok);
    // Each fetch is followed by penErased, so all three are stored whole rather than checked as
    // resends.
    fetch(archive, {{QStringLiteral("Das Zitat aus dem März über Bücher")}}, QStringLiteral("COM 1"), 1000);
    archive.penErased(QStringLiteral("COM 1"));
    fetch(archive, {{QStringLiteral("Ein zweiter Text: cœur, Strasse und Straße")}}, QStringLiteral("COM 1"), 2000);
    archive.penErased(QStringLiteral("COM 1"));
    fetch(archive, {{QStringLiteral("L'été à Paris, UBER alles")}}, QStringLiteral("COM 1"), 3000);

    EXPECT_EQ(texts(archive.list()), (QStringList{QStringLiteral("L'été à Paris, UBER alles"),
                                                  QStringLiteral("Ein zweiter Text: cœur, Strasse und Straße"),
                                                  QStringLiteral("Das Zitat aus dem März über Bücher")}));
    struct Case {
        const char* typed;
        QStringList hits;
    };
    // Each case gives the typed search and the texts expected, with the hits between the markers
    // passed below. Several words must all occur in one fetch, the last word may be a prefix, and
    // quotes, operators or blanks alone find nothing.
    const Case cases[] = {
        {"marz", {QStringLiteral("Das Zitat aus dem [März] über Bücher")}},
        {"MÄRZ", {QStringLiteral("Das Zitat aus dem [März] über Bücher")}},
        {"uber", {QStringLiteral("L'été à Paris, [UBER] alles"), QStringLiteral("Das Zitat aus dem März [über] Bücher")}},
        {"ete", {QStringLiteral("L'[été] à Paris, UBER alles")}},
        {"buch", {QStringLiteral("Das Zitat aus dem März über [Bücher]")}},   // the word being typed
        {"zitat marz", {QStringLiteral("Das [Zitat] aus dem [März] über Bücher")}},
        {"zitat paris", {}},
        // Ligatures typed out, or typed where the text spells them out.
        {"coeur", {QStringLiteral("Ein zweiter Text: [cœur], Strasse und Straße")}},
        {"CŒUR", {QStringLiteral("Ein zweiter Text: [cœur], Strasse und Straße")}},
        {"strasse", {QStringLiteral("Ein zweiter Text: cœur, [Strasse] und [Straße]")}},
        {"straße", {QStringLiteral("Ein zweiter Text: cœur, [Strasse] und [Straße]")}},
        {"coe", {QStringLiteral("Ein zweiter Text: [cœur], Strasse und Straße")}},
        {"\"AND OR* -NOT(", {}},                                               // no operators
        {"  ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(archive.search(QString::fromUtf8(c.typed), 50, QStringLiteral("["), QStringLiteral("]"))), c.hits)
            << c.typed;
}

TEST_F(ArchiveTest, ThePensOldScansAreKeptOnceUntilItIsErased)
{
    FetchArchive archive(path);
    ASSERT_TRUE(archive.open().ok);
    EXPECT_GT(fetch(archive, {{QStringLiteral("eins")}, {QStringLiteral("zwei")}}), 0);
    // Not erased: the pen sends them again, with a new one behind.
    EXPECT_GT(fetch(archive, {{QStringLiteral("eins")}, {QStringLiteral("zwei")}, {QStringLiteral("drei")}}), 0);
    // And again, nothing new at all.
    EXPECT_EQ(fetch(archive, {{QStringLiteral("eins")}, {QStringLiteral("zwei")}, {QStringLiteral("drei")}}), 0);
    // Another pen on another port is no repetition.
    EXPECT_GT(fetch(archive, {{QStringLiteral("eins")}}, QStringLiteral("COM 3")), 0);
    // After an erase the same words are new scans.
    archive.penErased(QStringLiteral("COM 2"));
    EXPECT_GT(fetch(archive, {{QStringLiteral("eins")}, {QStringLiteral("vier")}}), 0);

    // The resend stored only its new scan, "drei". All four fetches carry time 1000, so the
    // expected order is the reverse of the storing order.
    EXPECT_EQ(texts(archive.list()), (QStringList{QStringLiteral("eins vier"), QStringLiteral("eins"),
                                                  QStringLiteral("drei"), QStringLiteral("eins zwei")}));
}

TEST_F(ArchiveTest, DeleteAndKeepOnlyTheLastDays)
{
    FetchArchive archive(path);
    ASSERT_TRUE(archive.open().ok);
    constexpr qint64 kDay = 24 * 3600 * 1000;
    for (int day = 0; day < 5; ++day) {
        // Five fetches, one per day from day 0 to day 4, each followed by an erase so that none is
        // a resend.
        fetch(archive, {{QStringLiteral("Tag %1").arg(day)}}, QStringLiteral("COM 2"), day * kDay);
        archive.penErased(QStringLiteral("COM 2"));
    }
    // Keeping 2 days before day 4 cuts at day 2: days 0 and 1 are older and removed, day 2 stays,
    // so 2 is returned.
    EXPECT_EQ(archive.removeOlderThan(2, 4 * kDay), 2);
    EXPECT_EQ(texts(archive.list()), (QStringList{QStringLiteral("Tag 4"), QStringLiteral("Tag 3"), QStringLiteral("Tag 2")}));
    // Index 1 of the newest-first list is "Tag 3".
    archive.remove(archive.list()[1].id);
    EXPECT_EQ(texts(archive.list()), (QStringList{QStringLiteral("Tag 4"), QStringLiteral("Tag 2")}));
    EXPECT_TRUE(archive.search(QStringLiteral("3"), 10, {}, {}).empty()) << "the index forgets it too";
    EXPECT_GT(archive.sizeOnDisk(), 0);
}

TEST_F(ArchiveTest, AFullDiskKeepsNothingOfTheFetchAndSaysSo)
{
    FetchArchive archive(path);
    ASSERT_TRUE(archive.open().ok);
    fetch(archive, {{QStringLiteral("davor")}});
    archive.penErased(QStringLiteral("COM 2"));
    // SQLite stops at the page limit just as at the end of the disk.
    archive.database().exec("PRAGMA max_page_count = 1");
    // Wort0 to Wort1999, 16,890 characters in all, so storing them must grow the capped file.
    QString big;
    for (int n = 0; n < 2000; ++n)
        big += QStringLiteral("Wort%1 ").arg(n);
    try {
        // A full database is reported by throwing ArchiveError of kind Full, not by a return
        // value.
        fetch(archive, {{big}});
        FAIL() << "stored on a full disk";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveError::Full) << e.detail().toStdString();
    }
    // Only "davor" is there: the failed fetch left no entry.
    EXPECT_EQ(archive.count(), 1);
    // With the cap lifted, the same text is stored; had the pen's state been advanced, it would
    // count as a resend and return 0.
    archive.database().exec("PRAGMA max_page_count = 1000000");
    EXPECT_GT(fetch(archive, {{big}}), 0) << "the pen's state was not advanced by the failed fetch";
}

namespace {

enum class Damage { Truncated, Garbage, OtherSchema, Locked };

} // namespace

TEST_F(ArchiveTest, ADamagedFileIsSetAsideAndANewArchiveStarted)
{
    // Each case damages a freshly built forty-fetch archive in its own way; opening it must set
    // the file aside under a new name and start an empty archive.
    const std::pair<Damage, const char*> cases[] = {
        {Damage::Truncated, "cut short"}, {Damage::Garbage, "not a database"},
        {Damage::OtherSchema, "another program's database"}, {Damage::Locked, "locked by another process"}};
    for (const auto& [damage, name] : cases) {
        // Each case starts without an archive file, so the one built below is fresh.
        QFile::remove(path);
        {
            FetchArchive archive(path);
            ASSERT_TRUE(archive.open().ok);
            for (int n = 0; n < 40; ++n) {
                // Each text repeats "Text n " 200 times, about 56,000 characters over the forty
                // fetches, so halving the file cuts into stored data.
                fetch(archive, {{QStringLiteral("Text %1 ").arg(n).repeated(200)}});
                archive.penErased(QStringLiteral("COM 2"));
            }
        }
        int lockFd = -1;
        switch (damage) {
        case Damage::Truncated: {
            QFile file(path);
            ASSERT_TRUE(file.resize(file.size() / 2));
            break;
        }
        case Damage::Garbage: {
            QFile file(path);
            // Opening write-only truncates the file, so it then holds only the 8192 bytes written
            // here.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, '\x5a'));
            break;
        }
        case Damage::OtherSchema: {
            QFile::remove(path);
            Database other;
            // A valid database file that holds only a notes table.
            other.open(path, true);
            other.exec("CREATE TABLE notes (text TEXT)");
            break;
        }
        case Damage::Locked:
            // Another process holds the whole file the way SQLite's exclusive lock does
            // (a write lock on the lock bytes), and keeps it.
            lockFd = ::open(path.toLocal8Bit().constData(), O_RDWR);
            ASSERT_GE(lockFd, 0);
            // The lock is taken in a child process because POSIX record locks belong to a process,
            // and a lock held by this process would not stop its own later open.
            if (fork() == 0) {
                struct flock lock {};
                lock.l_type = F_WRLCK;
                lock.l_whence = SEEK_SET;
                lock.l_start = 0x40000000;
                lock.l_len = 512 + 2;
                fcntl(lockFd, F_SETLK, &lock);
                // The child holds the lock for 3 s, far longer than the 200 ms busy timeout below,
                // then exits, which releases the lock; the parent waits 300 ms so the lock is in
                // place before the archive opens.
                sleep(3);
                _exit(0);
            }
            ::usleep(300000);
            break;
        }
        FetchArchive archive(path);
        // A short busy timeout makes the locked case give up quickly instead of waiting for the
        // child.
        archive.setBusyTimeoutMs(200);
        const FetchArchive::OpenReport report = archive.open();
        EXPECT_TRUE(report.ok) << name;
        EXPECT_FALSE(report.setAside.isEmpty()) << name;
        EXPECT_TRUE(QFile::exists(report.setAside)) << name;
        ASSERT_TRUE(report.problem) << name;
        // A locked file may be reported as busy rather than damaged; either way it is set aside.
        EXPECT_TRUE(report.problem->kind() == ArchiveError::Damaged || report.problem->kind() == ArchiveError::Busy) << name;
        EXPECT_EQ(archive.count(), 0) << name;
        EXPECT_GT(fetch(archive, {{QStringLiteral("neu")}}), 0) << name;
        // The next start finds the new archive whole: nothing more is said.
        FetchArchive again(path);
        const FetchArchive::OpenReport second = again.open();
        EXPECT_TRUE(second.ok && second.setAside.isEmpty()) << name;
        EXPECT_EQ(again.count(), 1) << name;
        if (lockFd >= 0)
            ::close(lockFd);
        // Set-aside files are removed, so the next case's directory holds only its own files.
        for (const QString& f : QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}))
            QFile::remove(dir.filePath(f));
    }
}

TEST_F(ArchiveTest, ANewerProgramsArchiveIsLeftAlone)
{
    {
        FetchArchive archive(path);
        ASSERT_TRUE(archive.open().ok);
        archive.database().exec("PRAGMA user_version = 99");
    }
    FetchArchive archive(path);
    const FetchArchive::OpenReport report = archive.open();
    // Open fails without setting the file aside, and the file stays where it is.
    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(report.setAside.isEmpty());
    ASSERT_TRUE(report.problem);
    EXPECT_EQ(report.problem->kind(), ArchiveError::Newer);
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(ArchiveTest, TwoInstancesShareTheArchive)
{
    FetchArchive first(path);
    FetchArchive second(path);
    ASSERT_TRUE(first.open().ok);
    ASSERT_TRUE(second.open().ok);
    // One holds a write transaction for a moment; the other waits for it instead of failing.
    first.database().exec("BEGIN IMMEDIATE");
    // The thread commits after 300 ms and releases the write lock; until then the second
    // instance's store must wait instead of failing.
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first.database().exec("COMMIT");
    });
    EXPECT_GT(fetch(second, {{QStringLiteral("aus diesem")}}), 0);
    other.join();
    // The first instance stores next, on its own port; the second counts both entries, so each
    // instance sees the other's writes.
    EXPECT_GT(fetch(first, {{QStringLiteral("aus dem anderen")}}, QStringLiteral("COM 5")), 0);
    EXPECT_EQ(second.count(), 2);
}
