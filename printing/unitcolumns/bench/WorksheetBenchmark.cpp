// The worksheet's summing over a database of 100,000 units, beside a plain ReadRecords loop
// adding the same cells; and filling the first and the last unit page, which should cost the
// same as only the page's records are read. Run by hand in a release build; the summing should
// stay within twice the plain loop.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/context/TaskContext.h"
#include "core/progress/Progress.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"
#include "platform/text/Gb2312.h"
#include "printing/unitcolumns/DatabaseUnitColumns.h"
#include "printing/unitcolumns/WorksheetLayout.h"
#include "printing/unitcolumns/WorksheetSum.h"

namespace {

// Measures how long summing and page filling take against one generated database. main sets up a
// temporary root and writes the database once, which also fills gFields and gCells; the registered
// benchmarks then open that file for reading and take their field positions from those two
// vectors. The database therefore has to be written before any benchmark runs, and the root is
// removed only after they have all finished.
constexpr int kUnits = 100000;
constexpr int kRows = 12;
constexpr int kColumns = 4;
// Bytes ahead of the first cell: the two text fields take bytes 1 to 48, so cell c starts at
// offset 48 + 8 * c.
constexpr int kCodeBytes = 48;
std::string gRoot;
std::vector<qv::FieldDescriptor> gFields;  // name, then the cells
std::vector<qv::FieldDescriptor> gCells;

// Counts the steps as the progress window would, without a window.
class CountingProgress : public qv::Progress {
public:
    void Start(std::string_view, int, bool) override {}
    // Returning true asks the summing to go on, so a run over readable records ends as Done and
    // not as Stopped.
    bool Step(int steps) override {
        done += steps;
        return true;
    }
    void End() override {}
    long done = 0;
};

// Builds the field list and the records from the same position arithmetic: First and Last are
// 1-based and inclusive, while the writes below use 0-based offsets. A change to one side has to
// be made to the other. Cell c of unit u holds u * 0.5 + c.
void WriteDatabase() {
    qv::FieldDescriptor code;
    code.SetName("Z1");
    code.Type = 1;
    code.Width = 10;
    code.First = 1;
    code.Last = 11;
    qv::FieldDescriptor name = code;
    name.SetName("Z2");
    name.Width = 36;
    name.First = 12;
    name.Last = kCodeBytes;
    gFields = {code, name};
    int position = kCodeBytes + 1;
    for (int c = 0; c < kRows * kColumns; ++c) {
        qv::FieldDescriptor f;
        f.SetName(std::to_string(c + 1).c_str());
        f.Type = 6;
        f.Width = 12;
        f.Decimals = 2;
        // Each cell is an 8-byte double whatever its Width says: cell 0 takes bytes 49 to 56, cell
        // 1 bytes 57 to 64.
        f.First = static_cast<std::uint16_t>(position);
        position += 8;
        f.Last = static_cast<std::uint16_t>(position - 1);
        gFields.push_back(f);
        gCells.push_back(f);
    }
    // After the loop position is one past the last cell's byte: 49 + 48 * 8 = 433, so a record is
    // 432 bytes long.
    const int length = position - 1;
    qv::r_open file("GZB.DBF", qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, length, qv::Context().TempFolder);
    file.WriteFields(static_cast<int>(gFields.size()), gFields.data());
    constexpr int kBlock = 1000;
    std::vector<std::uint8_t> records(static_cast<std::size_t>(length) * kBlock);
    // Writes whole blocks only, so kUnits has to stay a multiple of kBlock; otherwise the last
    // block would add units beyond kUnits.
    for (int a = 1; a <= kUnits; a += kBlock) {
        std::fill(records.begin(), records.end(), 0);
        for (int i = 0; i < kBlock; ++i) {
            std::uint8_t* record = records.data() + static_cast<std::size_t>(i) * length;
            const std::string text = qv::Gb("企业") + std::to_string(a + i);
            // Offset 11 is byte 12, the First of the name field; the zeros left behind the text
            // end the name.
            std::copy(text.begin(), text.end(), record + 11);
            for (int c = 0; c < kRows * kColumns; ++c) qv::le::PutDouble(record + kCodeBytes + 8 * c, (a + i) * 0.5 + c);
        }
        file.WriteRecords(a, records.data(), kBlock);
    }
    // Closed here because every benchmark opens the file anew.
    file.Close();
}

void BM_WorksheetSum(benchmark::State& state) {
    qv::r_open database("GZB.DBF", qv::Context().TempFolder, qv::kAccessRead);
    std::vector<double> totals;
    for (auto _ : state) {
        CountingProgress progress;
        if (orvenda::SumWorksheetCells(database, gCells, progress, totals) != orvenda::WorksheetSum::Done) {
            // After SkipWithError the function has to leave the timing loop itself, hence the
            // return.
            state.SkipWithError("the database did not read");
            return;
        }
        benchmark::DoNotOptimize(totals.data());
    }
}

void BM_PlainReadRecords(benchmark::State& state) {
    qv::r_open database("GZB.DBF", qv::Context().TempFolder, qv::kAccessRead);
    const std::size_t length = database.RecordLength();
    constexpr int kBlock = 4096;
    std::vector<std::uint8_t> block(length * kBlock);
    std::vector<double> totals(gCells.size());
    for (auto _ : state) {
        std::fill(totals.begin(), totals.end(), 0.0);
        for (int a = 1; a <= kUnits; a += kBlock) {
            // The last block is short: 24 blocks of 4096 cover 98,304 units and leave 1,696, so
            // the inner loop runs to the count returned and not to kBlock.
            const int got = database.ReadRecords(a, block.data(), kBlock);
            for (int r = 0; r < got; ++r) {
                const std::uint8_t* record = block.data() + static_cast<std::size_t>(r) * length;
                for (std::size_t c = 0; c < gCells.size(); ++c) totals[c] += qv::le::GetDouble(record + gCells[c].First - 1);
            }
        }
        benchmark::DoNotOptimize(totals.data());
    }
}

void BM_FillUnitPage(benchmark::State& state) {
    qv::r_open database("GZB.DBF", qv::Context().TempFolder, qv::kAccessRead);
    qv::TableParamRecord record;
    record.Structure = 'N';
    record.Rows = kRows;
    record.Columns = kColumns;
    std::vector<qv::HeaderColumnItem> items(1 + kColumns);
    items[0].Caption = "W";
    items[0].Attrib = 'W';
    items[0].Layer = 1;
    items[0].Width = 20;
    for (int c = 1; c <= kColumns; ++c) {
        items[c].Caption = std::to_string(c);
        items[c].Attrib = 'N';
        items[c].Layer = 1;
        items[c].Width = 12;
    }
    std::vector<qv::HeaderRowItem> rows(kRows);
    for (int r = 0; r < kRows; ++r) {
        rows[r].Caption = "R" + std::to_string(r);
        rows[r].Number = std::to_string(r + 1);
    }
    // Made-up totals are enough here, and they keep the summing out of this measurement.
    std::vector<double> totals(gCells.size(), 1.0);
    const std::vector<int> indicators = {1, 2, 3, 4};
    orvenda::WorksheetLayout layout;
    orvenda::DatabaseUnitColumns source(totals, gCells, kRows, kColumns, database, gFields[1], kUnits);
    if (!layout.Build(record, items, rows, indicators, source)) {
        state.SkipWithError("the database did not read");
        return;
    }
    // 100,001 slots (the total and the units) fill 9,091 pages of 11: the last page is full.
    layout.SetUnitsPerPage(11);
    // Has to follow SetUnitsPerPage so that the columns match the 11 units of a page before one is
    // filled.
    layout.RebuildColumns();
    // Pages count from 0, so the last of the 9,091 is page 9,090.
    const int page = state.range(0) == 0 ? 0 : layout.UnitPages() - 1;
    for (auto _ : state) {
        if (!layout.FillUnitPage(page)) {
            state.SkipWithError("the database did not read");
            return;
        }
        benchmark::DoNotOptimize(layout.Values().data());
    }
    state.SetLabel(state.range(0) == 0 ? "first page" : "last page");
}

// Wall time is reported because CPU time would leave out the waiting for the disk.
BENCHMARK(BM_WorksheetSum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillUnitPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    gRoot = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
    // mkdtemp replaces the six X in gRoot's own buffer, so gRoot holds the real folder name from
    // here on.
    if (::mkdtemp(gRoot.data()) == nullptr) return 1;
    ::setenv("QV_MACHINE", gRoot.c_str(), 1);
    std::filesystem::create_directories(std::filesystem::path(gRoot) / "C" / "QV3" / "TEMP");
    // Reloaded only once the variable is set and the folders exist, and before the context's temp
    // folder is first used.
    qv::files::DriveTable::Instance().Reload();
    WriteDatabase();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(gRoot);
    return 0;
}
