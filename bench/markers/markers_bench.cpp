// SPDX-License-Identifier: GPL-3.0-or-later
// One screen of the shown text window over a text of 1,000,000 characters, painted with the
// marks of doubtful words over it and without them. The text is either scans on lines of
// their own (separator LF) or all scans in one paragraph (separator BLANK), scrolled to the
// middle. Every fifth word is marked, wavy, dotted or highlighted in turn, as a finder that
// stops at far more words than a real one would. The mark source is the window's own: asked
// for the painted range, it walks the words there, so its cost is counted too.
//
// The last cases take the marks from the program's own finder of doubtful words, with the
// English dictionary and every seventh word read badly, as the text window shows them; in
// the last one the other words are read well (nearly all of them misspelled, each looked at
// for a misreading that leads to it) and nothing found about a word is kept between paints.
//
// Reported per case: the time of one full paint, and "markers_ms", the paint with marks less
// the same paint without (the goal for a screen's marks is under 16 ms), and the peak resident
// memory of the process.
#include "app/doubt_marks.h"
#include "editor/rich_edit.h"
#include "editor/scan_quality.h"
#include "proofing/proofing_context.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTest>
#include <QTextDocument>

#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Scans of 40 to 80 characters of words of 2 to 9 letters, a fixed sequence.
QString scans(int chars, QChar separator)
{
    QString out;
    out.reserve(chars);
    unsigned seed = 4711;
    int scan = 0;
    while (out.size() < chars) {
        seed = seed * 1103515245u + 12345u;
        const int length = 2 + int((seed >> 16) % 8);
        for (int i = 0; i < length; ++i)
            out += QChar(u'a' + (i * 5 + length + scan) % 26);
        scan += length + 1;
        if (scan > 40 + int(seed % 41)) {
            out += separator;
            scan = 0;
        } else {
            out += u' ';
        }
    }
    out.truncate(chars);
    return out;
}

// Every fifth word of [from, to) as the document holds it.
std::vector<vellix::TextMarker> everyFifthWord(const QTextDocument& doc, int from, int to)
{
    std::vector<vellix::TextMarker> marks;
    int word = 0;
    int start = -1;
    for (int p = from; p <= to; ++p) {
        const QChar c = p < to ? doc.characterAt(p) : QChar(u' ');
        if (c.isLetter()) {
            if (start < 0)
                start = p;
            continue;
        }
        if (start >= 0 && word++ % 5 == 0)
            marks.push_back({start, p - start, vellix::MarkerStyle(word % 3), QColor(220, 0, 0, 110)});
        start = -1;
    }
    return marks;
}

// Every seventh word of the text read with quality class 0; with `scanned` all the others
// with class 3, as the pen delivers them.
void markBadlyRead(QTextDocument& doc, bool scanned)
{
    QTextCharFormat bad;
    vellix::setScanQuality(bad, 0);
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    if (scanned) {
        QTextCharFormat good;
        vellix::setScanQuality(good, 3);
        cursor.select(QTextCursor::Document);
        cursor.mergeCharFormat(good);
    }
    int word = 0;
    int start = -1;
    const int length = doc.characterCount() - 1;
    for (int p = 0; p <= length; ++p) {
        const bool letter = p < length && doc.characterAt(p).isLetter();
        if (letter && start < 0)
            start = p;
        if (!letter && start >= 0) {
            if (word++ % 7 == 0) {
                cursor.setPosition(start);
                cursor.setPosition(p, QTextCursor::KeepAnchor);
                cursor.mergeCharFormat(bad);
            }
            start = -1;
        }
    }
    cursor.endEditBlock();
}

struct Window {
    explicit Window(QChar separator, bool finder = false, bool scanned = false)
    {
        edit.resize(1000, 750); // a screen's text window
        edit.setText(scans(1'000'000, separator));
        edit.show();
        (void)QTest::qWaitForWindowExposed(&edit);
        // Lay out the whole text once, so that the scroll bar reaches the middle.
        edit.document()->documentLayout()->documentSize();
        QCoreApplication::processEvents();
        QScrollBar* bar = edit.verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QCoreApplication::processEvents();
        QTextDocument* doc = edit.document();
        if (finder) {
            markBadlyRead(*doc, scanned);
            proofing = std::make_unique<vellix::ProofingContext>(words.filePath(QStringLiteral("words.txt")));
            proofing->setDictionary(QStringLiteral("en_US"));
            vellix::showDoubtfulWords(&edit, nullptr, *proofing);
            proofing->finder(); // the dictionary opened before the timing
        } else {
            edit.setMarkerSource([doc](int from, int to) { return everyFifthWord(*doc, from, to); });
        }
    }
    // One full paint of the window's visible part.
    void paint()
    {
        QPainter painter(&image);
        edit.viewport()->render(&painter);
    }
    QTemporaryDir words;
    std::unique_ptr<vellix::ProofingContext> proofing;
    vellix::RichEdit edit;
    QImage image{1000, 750, QImage::Format_ARGB32_Premultiplied};
};

// `fresh`: the finder forgets what it found about words before each paint, as after a switch
// of dictionary, so that a screen of words it has not seen yet is timed.
void paintScreen(benchmark::State& state, QChar separator, bool finder = false, bool scanned = false,
                 bool fresh = false)
{
    Window window(separator, finder, scanned);
    auto paint = [&] {
        if (fresh)
            window.proofing->finder().forgetWords();
        window.paint();
    };
    auto timed = [&](bool marks, int rounds) {
        window.edit.setMarkersShown(marks);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            paint();
        return timer.nsecsElapsed() / 1e6 / rounds;
    };
    window.edit.setMarkersShown(true);
    for (auto _ : state)
        paint();
    // The share of the marks, measured in one run against the same paint without them.
    const double with = timed(true, 20);
    const double without = timed(false, 20);
    const auto [from, to] = window.edit.visibleRange();
    state.counters["paint_ms"] = with;
    state.counters["markers_ms"] = std::max(0.0, with - without);
    state.counters["marks"] = double(finder ? vellix::doubtMarks(window.proofing->finder(), *window.edit.document(), from, to).size()
                                            : everyFifthWord(*window.edit.document(), from, to).size());
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_LinesOfScans(benchmark::State& state) { paintScreen(state, QChar(u'\n')); }
void BM_OneParagraph(benchmark::State& state) { paintScreen(state, QChar(u' ')); }
void BM_LinesOfScansFinder(benchmark::State& state) { paintScreen(state, QChar(u'\n'), true); }
void BM_OneParagraphFinder(benchmark::State& state) { paintScreen(state, QChar(u' '), true); }
void BM_OneParagraphFinderScanned(benchmark::State& state) { paintScreen(state, QChar(u' '), true, true, true); }

BENCHMARK(BM_LinesOfScans)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_OneParagraph)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_LinesOfScansFinder)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OneParagraphFinder)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OneParagraphFinderScanned)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
