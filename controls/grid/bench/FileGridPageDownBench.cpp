// Page Down through a list of 100,000 rows in the paged mode: the owner keeps every row and
// pages 40 of them through the grid's window on each move, as the forms do with their files.
// The time per page must not grow with the depth of the page in the list: rounds of Page Down
// from the first page, from the middle, and up to the last page (which the last round reaches),
// over labels zero-padded to one width so that every page draws the same. The summary gives
// the time per page at each place and the largest against the smallest.
// Run by hand:  qv_controls_grid_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <array>
#include <cstdio>
#include <cstdlib>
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
            for (int c = 0; c < kCols; ++c) {
                char label[16];
                std::snprintf(label, sizeof label, "%07d", r * 10 + c);
                rows_[r][c] = label;
            }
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

// Made at its first use and never destroyed: a widget must not outlive the application object.
PagedList& List() {
    static auto* list = new PagedList;
    return *list;
}

constexpr int kRoundPages = 40;  // pages of one round, after which it starts again

// Where the rounds start: the first page, the middle of the list, and so far before the last page
// that a round ends on it.
enum Place { kFirst, kMiddle, kLast, kPlaces };
const char* const kPlaceNames[kPlaces] = {"first page", "middle", "up to the last page"};

int StartRow(PagedList& list, Place place) {
    if (place == kFirst) return 1;
    if (place == kMiddle) return kRows / 2;
    // One page's rows, and the top row of the last page, as Page Down finds them.
    list.grid.SetTopRow(1);
    list.grid.SetRow(1);
    list.PageDown();
    const int pageRows = list.grid.TopRow() - 1;
    list.grid.SetTopRow(kRows - 4 * pageRows);
    list.grid.SetRow(kRows - 4 * pageRows);
    for (int top = -1; top != list.grid.TopRow();) {
        top = list.grid.TopRow();
        list.PageDown();
    }
    return std::max(1, list.grid.TopRow() - kRoundPages * pageRows);
}

double gPageSeconds[kPlaces] = {};
int gLastTop[kPlaces] = {};

void BM_PageDown(benchmark::State& state) {
    PagedList& list = List();
    const auto place = static_cast<Place>(state.range(0));
    const int start = StartRow(list, place);
    int pages = 0;
    int lastTop = 0;
    for (auto _ : state) {
        if (pages++ % kRoundPages == 0) {
            state.PauseTiming();
            lastTop = std::max(lastTop, list.grid.TopRow());
            list.grid.SetTopRow(start);
            list.grid.SetRow(start);
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        list.PageDown();
    }
    lastTop = std::max(lastTop, list.grid.TopRow());
    state.counters["start row"] = start;
    state.counters["last top row"] = lastTop;
    gLastTop[place] = lastTop;
}
BENCHMARK(BM_PageDown)->Arg(kFirst)->Arg(kMiddle)->Arg(kLast)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Keeps the time per page of each place for the summary.
class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const long place = run.run_name.args.empty() ? -1 : std::strtol(run.run_name.args.c_str(), nullptr, 10);
            if (place >= 0 && place < kPlaces && run.iterations > 0) {
                gPageSeconds[place] = run.GetAdjustedRealTime() / 1e6;  // reported in microseconds
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// The machine's load changes while the places run one after another, which alone can part their
// times by more than the goal. So the places also run in turn, a round each, many times over, and
// each keeps its best round.
constexpr int kInterleavedRounds = 30;

void RunPlacesInTurn(double best[kPlaces]) {
    PagedList& list = List();
    int starts[kPlaces];
    for (int place = 0; place < kPlaces; ++place) {
        starts[place] = StartRow(list, static_cast<Place>(place));
        best[place] = 0;
    }
    for (int round = 0; round < kInterleavedRounds; ++round) {
        for (int place = 0; place < kPlaces; ++place) {
            list.grid.SetTopRow(starts[place]);
            list.grid.SetRow(starts[place]);
            QCoreApplication::processEvents();
            const auto began = std::chrono::steady_clock::now();
            for (int page = 0; page < kRoundPages; ++page) list.PageDown();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / kRoundPages;
            if (best[place] == 0 || seconds < best[place]) best[place] = seconds;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    const auto [least, most] = std::minmax_element(std::begin(gPageSeconds), std::end(gPageSeconds));
    if (*least > 0) {
        std::printf("\nPage Down, microseconds per page:\n");
        for (int place = 0; place < kPlaces; ++place) {
            std::printf("  %-22s %8.1f   (top row reached %d)\n", kPlaceNames[place], gPageSeconds[place] * 1e6,
                        gLastTop[place]);
        }
        std::printf("  largest / smallest     %8.2f\n", *most / *least);
    }
    double best[kPlaces];
    RunPlacesInTurn(best);
    const auto [fewest, slowest] = std::minmax_element(std::begin(best), std::end(best));
    if (*fewest > 0) {
        std::printf("\nPlaces in turn, best of %d rounds of %d pages, microseconds per page:\n", kInterleavedRounds,
                    kRoundPages);
        for (int place = 0; place < kPlaces; ++place) {
            std::printf("  %-22s %8.1f\n", kPlaceNames[place], best[place] * 1e6);
        }
        std::printf("  largest / smallest     %8.2f\n", *slowest / *fewest);
    }
    std::fflush(stdout);
    return 0;
}
