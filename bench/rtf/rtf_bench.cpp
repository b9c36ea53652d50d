// SPDX-License-Identifier: GPL-3.0-or-later
// Open and save of RTF documents of 1, 2, 5 and 10 MB, written by the program itself (pen text:
// the colour and size change every few characters) and by LibreOffice (its formatted.rtf test
// file, the body repeated). Each case reports its time, the throughput and the peak resident
// memory of the process (ru_maxrss); the peak only grows, so run one case per process for a
// clean figure, once to write the documents and again to measure:
//   rtf_bench --benchmark_filter='^open/Own/10/'
#include "editor/rich_edit.h"
#include "editor/rtf_reader.h"
#include "editor/rtf_writer.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <sys/resource.h>

namespace {

constexpr qint64 MB = 1024 * 1024;

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// A document as the pen fills it: short runs of characters whose colour stands for the scan
// quality and whose size for the font size class, scans separated by line breaks.
QByteArray ownDocument(qint64 runs)
{
    static const QColor colors[] = {Qt::black, QColor(0, 0, 160), QColor(160, 96, 0), Qt::red};
    static const qreal sizes[] = {10, 12, 14, 18};
    const QString words = QString::fromUtf8("Über die Brücke gehen täglich viele Menschen zur Arbeit ");
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Arial")});
    for (qint64 i = 0; i < runs; ++i) {
        format.setForeground(colors[i % 4]);
        format.setFontPointSize(sizes[(i / 3) % 4]);
        format.setFontWeight(i % 7 == 0 ? QFont::Bold : QFont::Normal);
        cursor.insertText(words.mid(static_cast<int>(i % 50), 4), format);
        if (i % 20 == 19)
            cursor.insertBlock();
    }
    cursor.endEditBlock();
    return vellix::RtfWriter().write(doc);
}

QByteArray ownDocumentOfSize(qint64 bytes)
{
    constexpr qint64 sampleRuns = 10000;
    const qint64 sampleBytes = ownDocument(sampleRuns).size();
    return ownDocument(sampleRuns * bytes / sampleBytes);
}

// LibreOffice's own file, its paragraphs repeated up to the size.
QByteArray libreOfficeDocument(qint64 bytes)
{
    QFile file(QStringLiteral(VELLIX_RTF_DATA_DIR "/formatted.rtf"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray rtf = file.readAll();
    const qsizetype bodyStart = rtf.indexOf("\\pgndec\\pard\\plain") + 7;
    const qsizetype bodyEnd = rtf.lastIndexOf('}');
    const QByteArray head = rtf.left(bodyStart);
    const QByteArray body = rtf.mid(bodyStart, bodyEnd - bodyStart);
    QByteArray out = head;
    while (out.size() < bytes)
        out += body;
    out += "}\r\n";
    return out;
}

// The documents are written once into a folder that outlives the process, so that a later
// run measures the peak memory of the open alone, not of making the document.
struct Files {
    Files() { QDir().mkpath(dir); }
    const QString dir = QDir::tempPath() + QStringLiteral("/vellix-rtf-bench");
    QString path(const char* kind, qint64 mb) const
    {
        return dir + QStringLiteral("/%1-%2.rtf").arg(QLatin1String(kind)).arg(mb);
    }
    // Writes the document of the kind and size once and returns its path.
    QString document(const char* kind, qint64 mb)
    {
        const QString p = path(kind, mb);
        if (!QFile::exists(p)) {
            const QByteArray data = qstrcmp(kind, "own") == 0 ? ownDocumentOfSize(mb * MB) : libreOfficeDocument(mb * MB);
            QSaveFile file(p);
            if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size())
                file.commit();
        }
        return p;
    }
};

Files& files()
{
    static Files f;
    return f;
}

void report(benchmark::State& state, qint64 bytes)
{
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_MB"] = double(bytes) / MB;
    state.counters["peak_MB"] = peakMegabytes();
}

void open(benchmark::State& state, const char* kind)
{
    const QString path = files().document(kind, state.range(0));
    const qint64 bytes = QFileInfo(path).size();
    vellix::RichEdit edit;
    for (auto _ : state) {
        edit.loadFromFile(path);
        benchmark::DoNotOptimize(edit.document()->characterCount());
    }
    state.counters["chars"] = edit.document()->characterCount();
    report(state, bytes);
}

void save(benchmark::State& state, const char* kind)
{
    const QString path = files().document(kind, state.range(0));
    vellix::RichEdit edit;
    edit.loadFromFile(path);
    const QString target = files().dir + QStringLiteral("/saved.rtf");
    for (auto _ : state)
        edit.saveToFile(target);
    report(state, QFileInfo(target).size());
}

// The reader alone, into a document without a view.
void read(benchmark::State& state, const char* kind)
{
    QFile file(files().document(kind, state.range(0)));
    file.open(QIODevice::ReadOnly);
    const QByteArray data = file.readAll();
    for (auto _ : state) {
        QTextDocument doc;
        doc.setUndoRedoEnabled(false);
        QTextCursor cursor(&doc);
        vellix::RtfReader reader;
        benchmark::DoNotOptimize(reader.read(data, cursor));
    }
    report(state, data.size());
}

#define SIZES ->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3)
BENCHMARK_CAPTURE(open, Own, "own") SIZES;
BENCHMARK_CAPTURE(open, LibreOffice, "lo") SIZES;
BENCHMARK_CAPTURE(save, Own, "own") SIZES;
BENCHMARK_CAPTURE(save, LibreOffice, "lo") SIZES;
BENCHMARK_CAPTURE(read, Own, "own") SIZES;
BENCHMARK_CAPTURE(read, LibreOffice, "lo") SIZES;

} // namespace
