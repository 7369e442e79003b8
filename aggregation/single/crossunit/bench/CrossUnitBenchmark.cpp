// The cross-unit views over a value file of 1,000 units x 50 rows x 20 columns: the worksheet's
// value-width measure beside a plain loop formatting the same cells, the 3-D editor's column
// slice read and written back beside a plain loop of whole-record reads and writes, and the
// first and the last unit page of a worksheet and indicator page of a detail table.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "aggregation/single/crossunit/AggUnitColumns.h"
#include "aggregation/single/crossunit/CubeSlices.h"
#include "aggregation/single/crossunit/DetailLayout.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "core/text/TextHelpers.h"
#include "platform/files/DriveTable.h"
#include "platform/text/Gb2312.h"
#include "printing/unitcolumns/WorksheetLayout.h"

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
    file.Open(kValueFile, Folder(), true);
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

void BM_WorksheetValueWidth(benchmark::State& state) {
    qv::AggValueFile file;
    file.Open(kValueFile, Folder(), false);
    qv::sumbrant::AggUnitColumns source(file, kRows, kColumns, AllPlaces(), RowDecimals(), ColumnDecimals());
    for (auto _ : state) benchmark::DoNotOptimize(source.WidestValue({}, true));
}

// The same cells formatted by a plain loop over records read whole.
void BM_PlainValueWidth(benchmark::State& state) {
    qv::r_open file(kValueFile, Folder(), qv::kAccessRead);
    const std::size_t cells = static_cast<std::size_t>(kRows * kColumns);
    std::vector<double> record(cells);
    for (auto _ : state) {
        std::size_t widest = 0;
        char buffer[400];
        for (int n = 1; n <= kUnits; ++n) {
            file.ReadRecords(n, record.data(), 1);
            for (std::size_t c = 0; c < cells; ++c) {
                std::snprintf(buffer, sizeof buffer, "%.*f", 2, record[c]);
                std::string text = buffer;
                qv::InsertThousandsSeparators(text);
                widest = std::max(widest, text.size());
            }
        }
        benchmark::DoNotOptimize(widest);
    }
}

void BM_ColumnSliceReadWrite(benchmark::State& state) {
    qv::AggValueFile file;
    file.Open(kValueFile, Folder(), true);
    const qv::sumbrant::CubeShape shape{kRows, kColumns, kUnits};
    for (auto _ : state) {
        std::vector<double> slice = qv::sumbrant::ReadCubeSlice(file, qv::sumbrant::CubeView::Column, 7, shape);
        qv::sumbrant::WriteCubeSlice(file, qv::sumbrant::CubeView::Column, 7, shape, slice);
        benchmark::DoNotOptimize(slice.data());
    }
    file.Close();
}

void BM_PlainReadWriteRecords(benchmark::State& state) {
    qv::r_open file(kValueFile, Folder(), qv::kAccessUpdate);
    std::vector<double> record(static_cast<std::size_t>(kRows * kColumns));
    for (auto _ : state) {
        for (int n = 1; n <= kUnits; ++n) {
            file.ReadRecords(n, record.data(), 1);
            file.WriteRecords(n, record.data(), 1);
        }
        benchmark::DoNotOptimize(record.data());
    }
}

void BM_WorksheetUnitPage(benchmark::State& state) {
    qv::AggValueFile file;
    file.Open(kValueFile, Folder(), false);
    qv::sumbrant::AggUnitColumns source(file, kRows, kColumns, AllPlaces(), RowDecimals(), ColumnDecimals());
    const qv::TableParamRecord record = Table();
    const std::vector<qv::HeaderColumnItem> items = ColumnItems(12);
    const std::vector<qv::HeaderRowItem> rows = RowItems();
    orvenda::WorksheetLayout layout(orvenda::kAggWorksheet);
    const std::vector<int> chosen = {1, 2, 3, 4};
    layout.Build(record, items, rows, chosen, source);
    // 1,000 units fill 100 pages of 10: the last page is full.
    layout.SetUnitsPerPage(10);
    layout.RebuildColumns();
    const int page = state.range(0) == 0 ? 0 : layout.UnitPages() - 1;
    for (auto _ : state) {
        layout.FillUnitPage(page);
        benchmark::DoNotOptimize(layout.Values().data());
    }
    state.SetLabel(state.range(0) == 0 ? "first page" : "last page");
}

void BM_DetailIndicatorPage(benchmark::State& state) {
    qv::AggValueFile file;
    file.Open(kValueFile, Folder(), false);
    std::vector<qv::RunningUnitRecord> units;
    for (int n = 1; n <= kUnits; ++n) units.push_back({"U" + std::to_string(n), "U", 0});
    const qv::TableParamRecord record = Table();
    const std::vector<qv::HeaderColumnItem> items = ColumnItems(8);
    const std::vector<qv::HeaderRowItem> rows = RowItems();
    qv::sumbrant::DetailLayout layout;
    layout.BuildUnitRows(units);
    layout.Build(record, items, rows, file);
    const int page = state.range(0) == 0 ? 0 : layout.IndicatorPages() - 1;
    for (auto _ : state) {
        layout.LoadIndicatorPage(page);
        benchmark::DoNotOptimize(layout.Values().data());
    }
    state.SetLabel(state.range(0) == 0 ? "first page" : "last page");
}

BENCHMARK(BM_WorksheetValueWidth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainValueWidth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColumnSliceReadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadWriteRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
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
