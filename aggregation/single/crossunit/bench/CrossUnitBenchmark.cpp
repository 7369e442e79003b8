// The cross-unit views over a value file of 1,000 units x 50 rows x 20 columns: the worksheet's
// value-width measure beside a plain loop formatting the same cells of the file read whole, the
// 3-D editor's column slice read and written back beside a plain loop that reads the file whole,
// takes the column and writes the file in one write to a flushed work file renamed over it, as the
// editor replaces it (each pair run in turn, each way keeping
// its best pass, their results compared), and the first and the last unit page of a worksheet and
// indicator page of a detail table.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "aggregation/single/crossunit/AggUnitColumns.h"
#include "aggregation/single/crossunit/CubeSlices.h"
#include "aggregation/single/crossunit/DetailLayout.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"
#include "platform/text/Gb2312.h"
#include "printing/unitcolumns/WorksheetLayout.h"
#include "testing/PlainFileReplace.h"

namespace {

constexpr int kUnits = 1000;
constexpr int kRows = 50;
constexpr int kColumns = 20;
constexpr const char* kValueFile = "HZBDATA.03A";
std::string gRoot;

std::string Folder() { return qv::Context().TempFolder; }

void WriteValueFile() {
    qv::AggValueFile::Fit(kRows, kColumns, kUnits, kValueFile, Folder());
    qv::AggValueFile file;
    if (file.Open(kValueFile, Folder(), true) != qv::AggValueFile::State::Open) throw std::runtime_error("no value file");
    std::vector<double> cells(static_cast<std::size_t>(kRows * kColumns));
    for (int n = 1; n <= kUnits; ++n) {
        for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = n * 1234.5 + static_cast<double>(c) * 0.25;
        file.WriteUnit(n, cells);
    }
    file.Close();
}

std::vector<qv::sumbrant::UnitPlace> AllPlaces() {
    std::vector<qv::sumbrant::UnitPlace> places;
    for (int n = 1; n <= kUnits; ++n) places.push_back({n, "U" + std::to_string(n)});
    return places;
}

std::vector<int> RowDecimals() { return std::vector<int>(kRows, 1); }
std::vector<int> ColumnDecimals() { return std::vector<int>(kColumns, 2); }

qv::TableParamRecord Table() {
    qv::TableParamRecord record;
    record.Structure = 'N';
    record.Rows = kRows;
    record.Columns = kColumns;
    return record;
}

// A row-label column and number columns of `width`.
std::vector<qv::HeaderColumnItem> ColumnItems(int width) {
    std::vector<qv::HeaderColumnItem> items(1 + kColumns);
    items[0].Caption = "W";
    items[0].Attrib = 'W';
    items[0].Layer = 1;
    items[0].Width = 20;
    for (int c = 1; c <= kColumns; ++c) {
        items[c].Caption = std::to_string(c);
        items[c].Attrib = 'N';
        items[c].Layer = 1;
        items[c].Width = static_cast<std::int16_t>(width);
    }
    return items;
}

std::vector<qv::HeaderRowItem> RowItems() {
    std::vector<qv::HeaderRowItem> rows(kRows);
    for (int r = 0; r < kRows; ++r) {
        rows[r].Caption = "R" + std::to_string(r);
        rows[r].Number = std::to_string(r + 1);
    }
    return rows;
}

using BenchClock = std::chrono::steady_clock;

double Since(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// The whole file in one read, into a buffer kept between passes.
std::vector<double>& ReadWhole(qv::r_open& file) {
    static std::vector<double> all(static_cast<std::size_t>(kUnits) * kRows * kColumns);
    if (file.ReadRecords(1, all.data(), kUnits) != kUnits) std::abort();
    return all;
}

// The same cells formatted by a plain loop over the file read whole.
int PlainValueWidth(qv::r_open& file) {
    const std::vector<double>& all = ReadWhole(file);
    std::size_t widest = 0;
    char buffer[400];
    for (const double value : all) {
        const int length = std::snprintf(buffer, sizeof buffer, "%.*f", 2, value);
        // A separator between each three digits of the integer part.
        const char* digits = buffer + (buffer[0] == '-' ? 1 : 0);
        const auto integer = static_cast<std::size_t>(std::strchr(digits, '.') - digits);
        widest = std::max(widest, static_cast<std::size_t>(length) + (integer - 1) / 3);
    }
    return static_cast<int>(widest);
}

// The worksheet's measure and the plain loop in turn, a pass of each an iteration, each keeping
// its best pass; both must find the same width.
void BM_ValueWidthInTurn(benchmark::State& state) {
    qv::AggValueFile file;
    if (file.Open(kValueFile, Folder(), false) != qv::AggValueFile::State::Open) throw std::runtime_error("no value file");
    qv::sumbrant::AggUnitColumns source(file, kRows, kColumns, AllPlaces(), RowDecimals(), ColumnDecimals());
    qv::r_open plainFile(kValueFile, Folder(), qv::kAccessRead);
    double engine = 1e9, plain = 1e9;
    for (auto _ : state) {
        auto start = BenchClock::now();
        const int a = source.WidestValue({}, true);
        engine = std::min(engine, Since(start));
        start = BenchClock::now();
        const int b = PlainValueWidth(plainFile);
        plain = std::min(plain, Since(start));
        if (a != b) state.SkipWithError("the widths differ");
    }
    state.counters["engine_ms"] = engine;
    state.counters["plain_ms"] = plain;
    state.counters["ratio"] = engine / plain;
}

// A file written under `work` replaces `target` as the editor replaces the value file: the work
// file flushed to disk, renamed over the target, and the rename made durable by flushing the
// folder.
bool ReplaceWith(const std::string& work, const std::string& target) {
    return qv::bench::PlainReplaceFile(Folder(), work, target);
}

// Column 8 (index 7) of every row and unit, rows x units, from the file read whole, and the whole
// file written in one write to a work file that replaces it.
std::vector<double> PlainColumnSlice(qv::r_open& file) {
    const std::vector<double>& all = ReadWhole(file);
    std::vector<double> slice(static_cast<std::size_t>(kRows) * kUnits);
    for (int u = 0; u < kUnits; ++u) {
        for (int r = 0; r < kRows; ++r) {
            slice[static_cast<std::size_t>(r) * kUnits + u] =
                all[(static_cast<std::size_t>(u) * kRows + r) * kColumns + 7];
        }
    }
    {
        qv::r_open work("HZBDATA.$$W", qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, kRows * kColumns * 8, Folder());
        if (work.SetUserInt(2, kRows) == 0 || work.SetUserInt(3, kColumns) == 0 ||
            work.WriteRecords(1, all.data(), kUnits) != kUnits || work.Close() != 0) {
            std::abort();
        }
    }
    if (!ReplaceWith("HZBDATA.$$W", kValueFile)) std::abort();
    return slice;
}

// The 3-D editor's column slice read and written back, and the plain loop, in turn; both must
// read the same slice.
void BM_ColumnSliceInTurn(benchmark::State& state) {
    const qv::sumbrant::CubeShape shape{kRows, kColumns, kUnits};
    double engine = 1e9, plain = 1e9;
    for (auto _ : state) {
        // Each way opens the file for itself: it takes one writer at a time.
        std::vector<double> slice;
        {
            qv::AggValueFile file;
            if (file.Open(kValueFile, Folder(), false) != qv::AggValueFile::State::Open) throw std::runtime_error("no value file");
            const auto start = BenchClock::now();
            slice = qv::sumbrant::ReadCubeSlice(file, qv::sumbrant::CubeView::Column, 7, shape);
            file.Close();
            // The write-back opens the file itself and replaces it through a work file.
            if (qv::sumbrant::WriteCubeSlice(kValueFile, Folder(), qv::sumbrant::CubeView::Column, 7, shape, slice) !=
                qv::sumbrant::SliceWrite::Written) {
                state.SkipWithError("the slice was not written");
            }
            engine = std::min(engine, Since(start));
        }
        std::vector<double> plainSlice;
        {
            qv::r_open plainFile(kValueFile, Folder(), qv::kAccessUpdate);
            const auto start = BenchClock::now();
            plainSlice = PlainColumnSlice(plainFile);
            plain = std::min(plain, Since(start));
        }
        if (slice != plainSlice) state.SkipWithError("the slices differ");
    }
    state.counters["engine_ms"] = engine;
    state.counters["plain_ms"] = plain;
    state.counters["ratio"] = engine / plain;
}

void BM_WorksheetUnitPage(benchmark::State& state) {
    qv::AggValueFile file;
    if (file.Open(kValueFile, Folder(), false) != qv::AggValueFile::State::Open) throw std::runtime_error("no value file");
    qv::sumbrant::AggUnitColumns source(file, kRows, kColumns, AllPlaces(), RowDecimals(), ColumnDecimals());
    const qv::TableParamRecord record = Table();
    const std::vector<qv::HeaderColumnItem> items = ColumnItems(12);
    const std::vector<qv::HeaderRowItem> rows = RowItems();
    orvenda::WorksheetLayout layout(orvenda::kAggWorksheet);
    const std::vector<int> chosen = {1, 2, 3, 4};
    if (!layout.Build(record, items, rows, chosen, source)) {
        state.SkipWithError("the value file did not read");
        return;
    }
    // 1,000 units fill 100 pages of 10: the last page is full.
    layout.SetUnitsPerPage(10);
    layout.RebuildColumns();
    const int page = state.range(0) == 0 ? 0 : layout.UnitPages() - 1;
    for (auto _ : state) {
        if (!layout.FillUnitPage(page)) {
            state.SkipWithError("the value file did not read");
            return;
        }
        benchmark::DoNotOptimize(layout.Values().data());
    }
    state.SetLabel(state.range(0) == 0 ? "first page" : "last page");
}

void BM_DetailIndicatorPage(benchmark::State& state) {
    qv::AggValueFile file;
    if (file.Open(kValueFile, Folder(), false) != qv::AggValueFile::State::Open) throw std::runtime_error("no value file");
    std::vector<qv::RunningUnitRecord> units;
    for (int n = 1; n <= kUnits; ++n) units.push_back({"U" + std::to_string(n), "U", 0});
    const qv::TableParamRecord record = Table();
    const std::vector<qv::HeaderColumnItem> items = ColumnItems(8);
    const std::vector<qv::HeaderRowItem> rows = RowItems();
    qv::sumbrant::DetailLayout layout;
    layout.BuildUnitRows(units);
    if (!layout.Build(record, items, rows, file)) {
        state.SkipWithError("the value file did not read");
        return;
    }
    const int page = state.range(0) == 0 ? 0 : layout.IndicatorPages() - 1;
    for (auto _ : state) {
        if (!layout.LoadIndicatorPage(page)) {
            state.SkipWithError("the value file did not read");
            return;
        }
        benchmark::DoNotOptimize(layout.Values().data());
    }
    state.SetLabel(state.range(0) == 0 ? "first page" : "last page");
}

BENCHMARK(BM_ValueWidthInTurn)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_ColumnSliceInTurn)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WorksheetUnitPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DetailIndicatorPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    gRoot = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
    if (::mkdtemp(gRoot.data()) == nullptr) return 1;
    ::setenv("QV_MACHINE", gRoot.c_str(), 1);
    std::filesystem::create_directories(std::filesystem::path(gRoot) / "C" / "QV3" / "TEMP");
    qv::files::DriveTable::Instance().Reload();
    WriteValueFile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(gRoot);
    return 0;
}
