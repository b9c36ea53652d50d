// SPDX-License-Identifier: GPL-3.0-or-later
// Text to table and back, through the pure conversions and through the table dialog, and
// find-next through a long text. Each family runs at several sizes and reports its fitted
// growth (oN = linear); peak_rss_MB is the process's peak resident memory so far.
#include "editor/rich_edit.h"
#include "editor/t_suchen.h"
#include "table/t_tabelle.h"
#include "table/table_grid_model.h"
#include "table/table_text.h"

#include "platform/prompts.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// Scanned-list-like text: ten cells a line, cells of 4 to 9 characters.
QString tableText(int cells)
{
    QString text;
    text.reserve(qsizetype(cells) * 8);
    for (int i = 0; i < cells; ++i) {
        text += QStringLiteral("c%1").arg(qint64(i) * 7919 % 100000);
        text += (i % 10 == 9) ? QLatin1Char('\n') : QLatin1Char('\t');
    }
    return text;
}

void reportMemory(benchmark::State& state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_TextToGrid(benchmark::State& state)
{
    const QString text = tableText(int(state.range(0)));
    for (auto _ : state) {
        vellix::CellGrid grid;
        vellix::fillGrid(grid, text, true, 10);
        benchmark::DoNotOptimize(grid.cells.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    reportMemory(state);
}

void BM_GridToText(benchmark::State& state)
{
    vellix::CellGrid grid;
    vellix::fillGrid(grid, tableText(int(state.range(0))), true, 10);
    for (auto _ : state) {
        QString text = vellix::gridToText(grid);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    reportMemory(state);
}

// The dialog as the user meets it: open on the text window (text taken, columns guessed,
// grid filled and painted), then the grid turned back into text.
void BM_DialogOpenAndExit(benchmark::State& state)
{
    vellix::RichEdit edit;
    edit.setText(tableText(int(state.range(0))));
    vellix::T_tabelle dialog(&edit);
    dialog.resize(640, 388);
    dialog.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        dialog.FormActivate();
        dialog.Grid->repaint();
        QCoreApplication::processEvents();
        dialog.GridExit();
        benchmark::DoNotOptimize(dialog.tabellentext().size());
    }
    if (dialog.gridModel()->rowCount() != state.range(0) / 10)
        state.SkipWithError("grid not filled");
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    reportMemory(state);
}

class SilentPrompts : public vellix::Prompts {
public:
    void message(QWidget*, const QString&, const QString&) override {}
    bool question(QWidget*, const QString&, const QString&) override { return false; }
    void error(QWidget*, const QString&) override {}
    void beep() override { ++beeps; }
    vellix::FileDialogResult openFile(QWidget*, const vellix::FileDialogRequest&) override { return {}; }
    vellix::FileDialogResult saveFile(QWidget*, const vellix::FileDialogRequest&) override { return {}; }
    bool chooseFont(QWidget*, QFont&) override { return false; }
    bool chooseColor(QWidget*, QColor&) override { return false; }
    bool chooseTextFont(QWidget*, vellix::TextFontRequest&) override { return false; }
    bool printDialog(QWidget*, QPrinter&) override { return false; }
    bool printSetup(QWidget*, QPrinter&) override { return false; }
    int beeps = 0;
};

// Find-next from the top of a text to its end: one hit every 50,000 characters, lines of
// 60 characters, so every search looks at most one window ahead.
void BM_FindNextThroughText(benchmark::State& state)
{
    const int megabytes = int(state.range(0));
    const int size = megabytes * 1000 * 1000;
    QString text;
    text.reserve(size + 100);
    int sinceHit = 0;
    while (text.size() < size) {
        if (sinceHit >= 50000) {
            text += QStringLiteral("Needle ");
            sinceHit = 0;
        }
        text += QStringLiteral("the quick brown fox jumps over the lazy dog again and again\n");
        sinceHit += 60;
    }
    vellix::RichEdit edit;
    edit.setText(text);
    SilentPrompts prompts;
    vellix::setPrompts(&prompts);
    vellix::T_Suchen find(&edit);
    find.Suchstring->setText(QStringLiteral("needle"));
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        const int beeps = prompts.beeps;
        while (prompts.beeps == beeps) {
            find.B_suchenClick();
            ++hits;
        }
    }
    vellix::setPrompts(nullptr);
    state.counters["hits"] = hits - 1;
    state.SetComplexityN(size);
    state.SetBytesProcessed(state.iterations() * int64_t(size) * 2);
    reportMemory(state);
}

} // namespace

BENCHMARK(BM_TextToGrid)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_GridToText)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_DialogOpenAndExit)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_FindNextThroughText)->Arg(1)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
