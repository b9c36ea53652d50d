// SPDX-License-Identifier: GPL-3.0-or-later
// The fetch archive at its expected size: ten thousand fetches of 600 characters (six million
// characters). Storing one more fetch (goal under 20 ms, on the disk with full sync), opening
// the archive window with its list (under 300 ms), and a search for a word that is in 1 % of
// the fetches, typed into the window, until the first results show (under 50 ms). The counters
// give the database's size against the text's, and the peak memory.
// VELLIX_ARCHIVE_BENCH_FETCHES sets another number of fetches.
#include "archive/fetch_archive.h"
#include "archive/t_archiv.h"
#include "editor/scan_quality.h"
#include "language/resources.h"
#include "language/t_multi_lang.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <random>
#include <sys/resource.h>

using namespace vellix;
using namespace vellix::archive;

namespace {

constexpr int kFetchChars = 600;
const QString kRareWord = QStringLiteral("Wendeltreppe");

const char* const kWords[] = {"der", "Lesestift", "liest", "eine", "Zeile", "Text", "über", "März", "Bücher",
                              "und", "the", "pen", "reads", "printed", "line", "Straße", "Größe", "été",
                              "année", "canción", "città", "Wörter", "Seite", "Kapitel", "Absatz", "Zitat"};

// A fetch of about 600 characters in scans of some 40, each scan of one quality class.
void fillFetch(QTextDocument& document, std::mt19937& random, bool withRareWord)
{
    QTextCursor cursor(&document);
    std::uniform_int_distribution<int> word(0, int(std::size(kWords)) - 1);
    std::uniform_int_distribution<int> quality(0, 3);
    int chars = 0;
    bool rarePlaced = !withRareWord;
    while (chars < kFetchChars) {
        QTextCharFormat format;
        const int q = quality(random);
        setScanQuality(format, q);
        format.setForeground(QColor::fromRgb(q * 60, 0, 255 - q * 60));
        format.setFontPointSize(8 + 2 * q);
        QString scan;
        while (scan.size() < 40)
            scan += QString::fromUtf8(kWords[word(random)]) + QLatin1Char(' ');
        if (!rarePlaced && chars > kFetchChars / 2) {
            scan += kRareWord + QLatin1Char(' ');
            rarePlaced = true;
        }
        cursor.insertText(scan.trimmed(), format);
        cursor.insertText(QStringLiteral("\n"), QTextCharFormat());
        chars += int(scan.size());
    }
}

struct Archive {
    Archive()
    {
        const int fetches = qEnvironmentVariableIntValue("VELLIX_ARCHIVE_BENCH_FETCHES") > 0
                                ? qEnvironmentVariableIntValue("VELLIX_ARCHIVE_BENCH_FETCHES") : 10000;
        store = std::make_unique<FetchArchive>(dir.filePath(QStringLiteral("archive.sqlite")));
        store->open();
        // Filling is not measured: one sync at the end instead of one per fetch.
        store->database().exec("PRAGMA synchronous=OFF");
        std::mt19937 random(7);
        for (int n = 0; n < fetches; ++n) {
            QTextDocument document;
            fillFetch(document, random, n % 100 == 0);
            textChars += document.characterCount() - 1;
            store->storeFetch(document, 0, document.characterCount() - 1,
                              {1'700'000'000'000 + qint64(n) * 60000, QStringLiteral("COM 2"), 115200, QStringLiteral("2.5"), -1});
            store->penErased(QStringLiteral("COM 2"));
        }
        store->database().exec("PRAGMA synchronous=FULL");
        store->database().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    QTemporaryDir dir;
    std::unique_ptr<FetchArchive> store;
    qint64 textChars = 0;
};

Archive& archive()
{
    static Archive a;
    return a;
}

void peakMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_StoreOneMoreFetch(benchmark::State& state)
{
    Archive& a = archive();
    std::mt19937 random(11);
    for (auto _ : state) {
        state.PauseTiming();
        QTextDocument document;
        fillFetch(document, random, false);
        state.ResumeTiming();
        a.store->storeFetch(document, 0, document.characterCount() - 1, {1'800'000'000'000, QStringLiteral("COM 2"), 115200, {}, -1});
        state.PauseTiming();
        a.store->penErased(QStringLiteral("COM 2"));
        state.ResumeTiming();
    }
    state.counters["fetches"] = a.store->count();
    peakMemory(state);
}
BENCHMARK(BM_StoreOneMoreFetch)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

void BM_OpenWindow(benchmark::State& state)
{
    Archive& a = archive();
    initLanguageResources();
    for (auto _ : state) {
        T_Archiv window(a.store.get());
        installMultiLang(&window, QStringLiteral("T_Archiv"));
        window.followLanguage();
        window.showArchive();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.rowCount());
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
    state.counters["rows"] = a.store->count();
    peakMemory(state);
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_SearchTypedInTheWindow(benchmark::State& state)
{
    Archive& a = archive();
    initLanguageResources();
    T_Archiv window(a.store.get());
    installMultiLang(&window, QStringLiteral("T_Archiv"));
    window.followLanguage();
    window.showArchive();
    QApplication::processEvents();
    int hits = 0;
    for (auto _ : state) {
        window.Suche->setText(kRareWord.toLower());
        QApplication::processEvents();
        hits = window.rowCount();
        state.PauseTiming();
        window.Suche->clear();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["hits"] = hits;
    peakMemory(state);
}
BENCHMARK(BM_SearchTypedInTheWindow)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// What the program's start pays for the archive: opening it, with its quick integrity check.
void BM_OpenArchiveAtStart(benchmark::State& state)
{
    Archive& a = archive();
    for (auto _ : state) {
        FetchArchive again(a.store->path());
        benchmark::DoNotOptimize(again.open().ok);
    }
    peakMemory(state);
}
BENCHMARK(BM_OpenArchiveAtStart)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_DatabaseSize(benchmark::State& state)
{
    Archive& a = archive();
    for (auto _ : state)
        benchmark::DoNotOptimize(a.store->sizeOnDisk());
    state.counters["db_MB"] = double(a.store->sizeOnDisk()) / 1e6;
    state.counters["text_Mchars"] = double(a.textChars) / 1e6;
    state.counters["db_bytes_per_char"] = double(a.store->sizeOnDisk()) / double(a.textChars);
}
BENCHMARK(BM_DatabaseSize)->Iterations(1);

} // namespace
