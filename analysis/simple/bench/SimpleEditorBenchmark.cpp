// The simple-table editor's 写文件 and window: a result of 65,000 records and 12 columns (a name,
// a row number and ten values) written as a workbook through the editor's work and XLSWrite,
// beside libxlsxwriter called directly with the same cells in a plain loop over the records
// read in blocks; and the window of 40 rows shown and committed at the first, middle and last
// rows of the result, which should cost the same wherever it is.
// After the benchmarks, the two workbooks are checked to hold the same cells, then rounds of one
// pass of each way in turn (the one going first alternating) give the ratios.
// Run by hand:  qv_simple_editor_bench  (the files live in a temporary machine root removed after it).

#include <algorithm>
#include <cstdlib>
#include <stdio.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include "analysis/simple/ResultFields.h"
#include "analysis/simple/SimpleResultWork.h"
#include "core/context/TaskContext.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/HostPath.h"
#include "platform/xlsx/XLSWrite.h"
#include "testing/AuditBenchData.h"
#include "testing/PassesInTurn.h"

namespace qv {
namespace {

constexpr int kEditorBenchRecords = 65000;
constexpr int kEditorBenchValues = 10;
constexpr int kEditorBenchBlock = 256;

HeaderColumnItem EditorBenchItem(const char* caption, char attrib, int width, int decimals = 0) {
    HeaderColumnItem item;
    item.Caption = caption;
    item.Layer = 1;
    item.Attrib = attrib;
    item.Width = static_cast<std::int16_t>(width);
    item.Dec = static_cast<std::int16_t>(decimals);
    return item;
}

// The result BIG.001 in the bench root, opened in the editor's work.
struct EditorBenchData {
    bench::BenchRoot root{"qvsimpleedit"};
    std::vector<HeaderColumnItem> header;
    SimpleResultWork work;

    EditorBenchData() {
        Context().JstjFolder = std::string(bench::kFolder);
        header = {EditorBenchItem("NAME", 'C', 10), EditorBenchItem("NO", 'L', 4)};
        for (int c = 0; c < kEditorBenchValues; ++c) header.push_back(EditorBenchItem("V", 'F', 12, 2));
        const SimpleResultLayout layout = *BuildSimpleResultFields(header, false);
        {
            r_open result("BIG.001", kModeCreate, "V1.0", kTypePlain, layout.RecordLength, bench::kFolder);
            std::vector<FieldDescriptor> fields = layout.Fields;
            result.WriteFields(static_cast<int>(fields.size()), fields.data());
            std::vector<std::uint8_t> block(static_cast<std::size_t>(layout.RecordLength) * kEditorBenchBlock);
            for (int first = 1; first <= kEditorBenchRecords; first += kEditorBenchBlock) {
                const int count = std::min(kEditorBenchBlock, kEditorBenchRecords - first + 1);
                std::fill(block.begin(), block.end(), 0);
                for (int k = 0; k < count; ++k) {
                    std::uint8_t* r = block.data() + static_cast<std::size_t>(layout.RecordLength) * k;
                    const int n = first + k;
                    le::PutText(r, 11, FormatText("UNIT%05d", n));
                    le::PutInt32(r + 11, n);
                    for (int c = 0; c < kEditorBenchValues; ++c) le::PutDouble(r + 15 + 8 * c, n * 0.25 + c);
                }
                result.WriteRecords(first, block.data(), count);
            }
        }
        work.SetItems(header);
        if (work.Open("BIG.001") != SimpleResultWork::Opened::Yes) std::abort();
    }
};

EditorBenchData& EditorData() {
    static EditorBenchData data;
    return data;
}

// One workbook through the editor's work and XLSWrite; false when it was not written whole.
bool EditorWorkbookPass(EditorBenchData& data) {
    XLSWrite book;
    book.FileName = std::string(bench::kFolder) + "EDITOR.xlsx";
    book.SheetName = "SHEET";
    book.OpenFile();
    const SimpleResultWork::Workbook written = data.work.WriteWorkbook(book, "TITLE");
    return written.Written && written.Records == kEditorBenchRecords;
}

// libxlsxwriter alone: the same title, captions and cells, the records read in blocks.
bool DirectWorkbookPass(EditorBenchData& data) {
    const std::string path = files::ToHostPath(std::string(bench::kFolder) + "DIRECT.xlsx").path.string();
    lxw_workbook* workbook = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "SHEET");
    worksheet_write_string(sheet, 0, 1, "TITLE", nullptr);
    for (std::size_t c = 0; c < data.header.size(); ++c) {
        worksheet_write_string(sheet, 1, static_cast<lxw_col_t>(c), data.header[c].Caption.c_str(), nullptr);
    }
    r_open result("BIG.001", bench::kFolder, kAccessRead);
    const std::size_t length = result.RecordLength();
    std::vector<std::uint8_t> block(length * kEditorBenchBlock);
    lxw_row_t row = 2;
    for (int first = 1; first <= kEditorBenchRecords; first += kEditorBenchBlock) {
        const int got = result.ReadRecords(first, block.data(), kEditorBenchBlock);
        for (int k = 0; k < got; ++k, ++row) {
            const std::uint8_t* r = block.data() + length * static_cast<std::size_t>(k);
            worksheet_write_string(sheet, row, 0, reinterpret_cast<const char*>(r), nullptr);
            worksheet_write_number(sheet, row, 1, le::GetInt32(r + 11), nullptr);
            for (int c = 0; c < kEditorBenchValues; ++c) {
                worksheet_write_number(sheet, row, static_cast<lxw_col_t>(2 + c), le::GetDouble(r + 15 + 8 * c), nullptr);
            }
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// A member of a workbook, read through unzip; empty when it cannot be read.
std::string WorkbookMember(const std::string& workbook, const char* member) {
    const std::string path = files::ToHostPath(std::string(bench::kFolder) + workbook).path.string();
    std::string text;
    std::FILE* pipe = ::popen(("unzip -p '" + path + "' " + member).c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    return ::pclose(pipe) == 0 ? text : std::string();
}

// The sheet's rows and cells with what only shapes them (the cells' format, the rows' spans and
// heights) left out, so that two workbooks of the same cells compare equal.
std::string SheetCells(const std::string& sheet) {
    const std::size_t from = sheet.find("<sheetData");
    const std::size_t to = sheet.find("</sheetData>");
    if (from == std::string::npos || to == std::string::npos) return {};
    std::string cells;
    cells.reserve(to - from);
    for (std::size_t at = from; at < to;) {
        bool skipped = false;
        for (const std::string_view attribute : {" s=\"", " spans=\"", " ht=\"", " customHeight=\"", " customFormat=\""}) {
            if (sheet.compare(at, attribute.size(), attribute) == 0) {
                at = sheet.find('"', at + attribute.size()) + 1;
                skipped = true;
                break;
            }
        }
        if (!skipped) cells += sheet[at++];
    }
    return cells;
}

// The editor's workbook and the direct one hold the same texts and numbers in the same cells.
bool SameCells() {
    const std::string editor = SheetCells(WorkbookMember("EDITOR.xlsx", "xl/worksheets/sheet1.xml"));
    const std::string direct = SheetCells(WorkbookMember("DIRECT.xlsx", "xl/worksheets/sheet1.xml"));
    return !editor.empty() && editor == direct &&
           WorkbookMember("EDITOR.xlsx", "xl/sharedStrings.xml") == WorkbookMember("DIRECT.xlsx", "xl/sharedStrings.xml");
}

void BM_WorkbookThroughTheEditor(benchmark::State& state) {
    EditorBenchData& data = EditorData();
    for (auto _ : state) {
        if (!EditorWorkbookPass(data)) state.SkipWithError("workbook not written");
    }
}

void BM_WorkbookDirect(benchmark::State& state) {
    EditorBenchData& data = EditorData();
    for (auto _ : state) {
        if (!DirectWorkbookPass(data)) state.SkipWithError("workbook not written");
    }
}

// A grid of texts for the window.
class EditorBenchCells : public ResultWindowCells {
public:
    explicit EditorBenchCells(int top) : top_(top), texts_(41 * 13) {}
    int RowCount() const override { return kEditorBenchRecords + 1; }
    int ColCount() const override { return 13; }
    int FixedRows() const override { return 1; }
    int TopRow() const override { return top_; }
    int LeftCol() const override { return 1; }
    std::string Cell(int col, int row) const override { return texts_[Index(col, row)]; }
    void SetCell(int col, int row, const std::string& text) override { texts_[Index(col, row)] = text; }

private:
    std::size_t Index(int col, int row) const { return static_cast<std::size_t>((row - top_) % 41 * 13 + col); }
    int top_;
    std::vector<std::string> texts_;
};

constexpr int kEditorBenchTops[] = {1, kEditorBenchRecords / 2, kEditorBenchRecords - 39};

// The window shown and committed at the first, middle or last rows (argument 0, 1, 2).
void BM_Window(benchmark::State& state) {
    EditorBenchData& data = EditorData();
    EditorBenchCells cells(kEditorBenchTops[state.range(0)]);
    for (auto _ : state) {
        data.work.ShowWindow(cells);
        data.work.CommitWindow(cells);
    }
}

using EditorBenchClock = std::chrono::steady_clock;

double EditorBenchMs(EditorBenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(EditorBenchClock::now() - start).count();
}

// Rounds of one pass of every way in turn, each keeping its best, so that the machine's load
// touches the ways alike: the two workbooks (the one going first alternating), then the window
// at its three places (a pass of the window: 500 times shown and committed).
void EditorBenchInTurn(int workbookRounds, int windowRounds) {
    EditorBenchData& data = EditorData();
    if (!EditorWorkbookPass(data) || !DirectWorkbookPass(data) || !SameCells()) {
        std::printf("\nthe editor's workbook does not hold the direct loop's cells\n");
        return;
    }
    bench::PassesInTurn workbooks;
    bool written = true;
    for (int round = 0; round < workbookRounds; ++round) {
        workbooks.Round([&] { written &= EditorWorkbookPass(data); }, [&] { written &= DirectWorkbookPass(data); });
    }
    if (!written) return;
    std::printf("\nbest of %d rounds in turn: workbook through the editor %.1f ms, libxlsxwriter directly %.1f ms\n",
                workbookRounds, workbooks.EngineSeconds() * 1000, workbooks.PlainSeconds() * 1000);
    std::printf("  editor / direct %.2f (goal 1.5 or less)\n", workbooks.Ratio());

    constexpr int kPasses = 500;
    std::vector<EditorBenchCells> grids;
    for (const int top : kEditorBenchTops) grids.emplace_back(top);
    double best[3] = {};
    for (int round = 0; round < windowRounds; ++round) {
        for (std::size_t turn = 0; turn < grids.size(); ++turn) {
            const std::size_t place = (turn + static_cast<std::size_t>(round)) % grids.size();  // who goes first rotates
            const auto start = EditorBenchClock::now();
            for (int pass = 0; pass < kPasses; ++pass) {
                data.work.ShowWindow(grids[place]);
                data.work.CommitWindow(grids[place]);
            }
            const double us = EditorBenchMs(start) * 1000.0 / kPasses;
            if (round == 0 || us < best[place]) best[place] = us;
        }
    }
    const double low = std::min({best[0], best[1], best[2]});
    const double high = std::max({best[0], best[1], best[2]});
    std::printf("best of %d rounds in turn: window at the first rows %.1f us, middle %.1f us, last %.1f us\n",
                windowRounds, best[0], best[1], best[2]);
    std::printf("  slowest / fastest %.3f (goal 1.10 or less)\n", high / low);
}

BENCHMARK(BM_WorkbookThroughTheEditor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WorkbookDirect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Window)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qv::EditorBenchInTurn(5, 40);
    return 0;
}
