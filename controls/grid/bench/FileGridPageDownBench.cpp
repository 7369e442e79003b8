// Page Down through a list of 100,000 rows in the paged mode: the owner keeps every row and
// pages 40 of them through the grid's window on each move, as the forms do with their files.
// The time per page must not grow with the depth of the page in the list.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>

#include "controls/grid/TKvlStringGrid.h"

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 4;

class PagedList {
public:
    PagedList() : rows_(kRows + 1) {
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 0; c < kCols; ++c) rows_[r][c] = std::to_string(r * 10 + c);
        }
        grid.SetColCount(kCols + 1);
        grid.SetRowCount(kRows + 1);
        grid.SetFileGrid(true);
        grid.OnTopLeftChangeding = [this] { Window(true); };
        grid.OnTopLeftChanged = [this] { Window(false); };
        grid.resize(600, 420);
        grid.show();
        Window(false);
        QCoreApplication::processEvents();
    }

    // Writes the window back to the rows, or loads it from them.
    void Window(bool save) {
        const int top = grid.TopRow();
        for (int r = top; r < top + qv::kFileGridWindowRows && r <= kRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                if (save) {
                    rows_[r][c] = grid.GetCells(c + 1, r);
                } else {
                    grid.SetCells(c + 1, r, rows_[r][c]);
                }
            }
        }
    }

    void PageDown() {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&grid, &key);
        QCoreApplication::processEvents();  // the repaint
    }

    qv::TKvlStringGrid grid;

private:
    std::vector<std::array<std::string, kCols>> rows_;
};

PagedList& List() {
    static PagedList list;
    return list;
}

// Pages down from row `start`, going back there every 200 pages.
void BM_PageDown(benchmark::State& state) {
    PagedList& list = List();
    const int start = static_cast<int>(state.range(0));
    int pages = 0;
    for (auto _ : state) {
        if (pages++ % 200 == 0) {
            state.PauseTiming();
            list.grid.SetTopRow(start);
            list.grid.SetRow(start);
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        list.PageDown();
    }
    state.counters["top row"] = list.grid.TopRow();
}
BENCHMARK(BM_PageDown)->Arg(1)->Arg(30000)->Arg(60000)->Arg(95000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
