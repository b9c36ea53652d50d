// SPDX-License-Identifier: GPL-3.0-or-later
// A text of one long paragraph in the shown text window: 100,000 to 2,000,000 characters of
// either one unbroken word (no blank anywhere) or long words (50 to 200 characters between
// blanks), opened from a plain text file with word wrap on and off, and one keystroke typed at
// its end. The open counts until the window has painted; the keystroke until the window has
// painted the typed character. Each case reports the peak resident memory of the process
// (ru_maxrss); the peak only grows, so run one case per process for a clean figure:
//   longline_bench --benchmark_filter='^open/Unbroken/Wrap/1000000$'
// The last cases open an RTF file of a million nested groups, which the reader refuses and the
// window then shows as plain text.
//
// The "toolkit" keystroke cases type into a bare QTextEdit holding the same text, with lines
// broken anywhere (the toolkit's cheapest line breaking): the cost of laying out one paragraph
// again after a change, which every keystroke into that paragraph pays. Compare the two in one
// run: keystroke/X/Wrap/N against toolkit/X/Wrap/N.
#include "editor/rich_edit.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

enum class Kind { Unbroken, LongWords, NestedRtf };

QByteArray textOf(Kind kind, qint64 chars)
{
    QByteArray out;
    out.reserve(chars);
    switch (kind) {
    case Kind::Unbroken:
        while (out.size() < chars)
            out += "abcdefghijklmnopqrstuvwxyz0123456789";
        out.truncate(chars);
        break;
    case Kind::LongWords: {
        // Word lengths 50 to 200, in a fixed order so that every run sees the same text.
        unsigned seed = 12345;
        while (out.size() < chars) {
            seed = seed * 1103515245u + 12345u;
            const int length = 50 + int((seed >> 16) % 151);
            for (int i = 0; i < length; ++i)
                out += char('a' + (i * 7 + length) % 26);
            out += ' ';
        }
        out.truncate(chars);
        break;
    }
    case Kind::NestedRtf:
        // One group opened per "{\b " until the size, then all closed: five bytes a group.
        out = "{\\rtf1\\ansi ";
        while (out.size() + 5 < chars)
            out += "{\\b x";
        out += QByteArray(out.count('{') - 1, '}');
        out += '}';
        break;
    }
    return out;
}

const char* kindName(Kind kind)
{
    switch (kind) {
    case Kind::Unbroken:
        return "unbroken";
    case Kind::LongWords:
        return "words";
    case Kind::NestedRtf:
        return "nested";
    }
    return "";
}

// The files are written once into a folder that outlives the process, so that a run measures
// the open alone.
QString fileOf(Kind kind, qint64 chars)
{
    const QString dir = QDir::tempPath() + QStringLiteral("/vellix-longline-bench");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/%1-%2.%3")
                                   .arg(QLatin1String(kindName(kind)))
                                   .arg(chars)
                                   .arg(kind == Kind::NestedRtf ? QStringLiteral("rtf") : QStringLiteral("txt"));
    if (!QFile::exists(path)) {
        const QByteArray data = textOf(kind, chars);
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size())
            file.commit();
    }
    return path;
}

// The text window as the program shows it: the size of the main window's text area.
struct Window {
    explicit Window(bool wrap)
    {
        edit.resize(574, 360);
        edit.setWordWrap(wrap);
        edit.show();
        (void)QTest::qWaitForWindowExposed(&edit);
        settle();
    }
    // Handles what is pending and paints the window now, as the event loop would next.
    void settle()
    {
        QCoreApplication::processEvents();
        edit.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    vellix::RichEdit edit;
};

void report(benchmark::State& state, const vellix::RichEdit& edit)
{
    state.counters["chars"] = double(edit.document()->characterCount() - 1);
    state.counters["peak_MB"] = peakMegabytes();
}

void open(benchmark::State& state, Kind kind, bool wrap)
{
    const QString path = fileOf(kind, state.range(0));
    Window window(wrap);
    // An RTF file is read in rich text mode and falls back to plain text; a text file is
    // opened as the "*.txt" filter entry opens it.
    window.edit.setPlainTextMode(kind != Kind::NestedRtf);
    for (auto _ : state) {
        window.edit.loadFromFile(path);
        window.settle();
    }
    report(state, window.edit);
}

void keystroke(benchmark::State& state, Kind kind, bool wrap)
{
    const QString path = fileOf(kind, state.range(0));
    Window window(wrap);
    window.edit.setPlainTextMode(true);
    window.edit.loadFromFile(path);
    window.settle();
    window.edit.moveCursor(QTextCursor::End);
    window.settle();
    for (auto _ : state) {
        QTest::keyClick(&window.edit, Qt::Key_X);
        window.settle();
    }
    report(state, window.edit);
}

// The same keystroke into the toolkit's own text window, set up as cheaply as it allows.
void toolkitKeystroke(benchmark::State& state, Kind kind, bool wrap)
{
    const QString path = fileOf(kind, state.range(0));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the text file");
        return;
    }
    const QString text = QString::fromLatin1(file.readAll());
    QTextEdit edit;
    edit.resize(574, 360);
    edit.setAcceptRichText(false);
    edit.setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    edit.setWordWrapMode(QTextOption::WrapAnywhere);
    edit.show();
    (void)QTest::qWaitForWindowExposed(&edit);
    edit.setPlainText(text);
    edit.moveCursor(QTextCursor::End);
    const auto settle = [&edit] {
        QCoreApplication::processEvents();
        edit.viewport()->repaint();
        QCoreApplication::processEvents();
    };
    settle();
    for (auto _ : state) {
        QTest::keyClick(&edit, Qt::Key_X);
        settle();
    }
    state.counters["chars"] = double(edit.document()->characterCount() - 1);
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (const qint64 chars : {100'000, 200'000, 500'000, 1'000'000, 2'000'000})
        b->Arg(chars);
    b->Unit(benchmark::kMillisecond);
}

void openSizes(benchmark::internal::Benchmark* b)
{
    sizes(b);
    b->Iterations(1);
}

void keySizes(benchmark::internal::Benchmark* b)
{
    sizes(b);
    b->Iterations(5);
}

BENCHMARK_CAPTURE(open, Unbroken/Wrap, Kind::Unbroken, true)->Apply(openSizes);
BENCHMARK_CAPTURE(open, Unbroken/NoWrap, Kind::Unbroken, false)->Apply(openSizes);
BENCHMARK_CAPTURE(open, LongWords/Wrap, Kind::LongWords, true)->Apply(openSizes);
BENCHMARK_CAPTURE(open, LongWords/NoWrap, Kind::LongWords, false)->Apply(openSizes);
BENCHMARK_CAPTURE(keystroke, Unbroken/Wrap, Kind::Unbroken, true)->Apply(keySizes);
BENCHMARK_CAPTURE(keystroke, Unbroken/NoWrap, Kind::Unbroken, false)->Apply(keySizes);
BENCHMARK_CAPTURE(keystroke, LongWords/Wrap, Kind::LongWords, true)->Apply(keySizes);
BENCHMARK_CAPTURE(keystroke, LongWords/NoWrap, Kind::LongWords, false)->Apply(keySizes);
BENCHMARK_CAPTURE(toolkitKeystroke, Unbroken/Wrap, Kind::Unbroken, true)->Apply(keySizes);
BENCHMARK_CAPTURE(toolkitKeystroke, Unbroken/NoWrap, Kind::Unbroken, false)->Apply(keySizes);
BENCHMARK_CAPTURE(toolkitKeystroke, LongWords/Wrap, Kind::LongWords, true)->Apply(keySizes);
// Nested groups, five bytes each: 5,000,000 bytes open a million of them.
BENCHMARK_CAPTURE(open, NestedRtf/Wrap, Kind::NestedRtf, true)
    ->Arg(500'000)->Arg(1'000'000)->Arg(5'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
