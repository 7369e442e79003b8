// Sumbrant's C-table print of 3,000 units of a 40-row table (300 unit pages of 10 units) without
// preview into a PDF, against drawing the same texts and lines with QPainter straight onto a
// QPdfWriter of the same page, resolution and font; and drawing the first and the last unit
// page for the preview, which should take the same time. Run by hand in a release build; the
// print should stay within twice the straight drawing.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtPrintSupport/QPrinter>

#include "aggregation/core/print/SumbrantCTablePrint.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/RowBlocks.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"
#include "platform/print/PageCanvas.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TFont.h"
#include "printing/pagelayout/TablePages.h"
#include "testing/PrintedPages.h"

namespace {

// At 10 units a page these make the 300 unit pages; a change of either the count or the column
// widths below changes the page count.
constexpr int kUnits = 3000;
constexpr int kRows = 40;
std::string gRoot;
qv::TableParamRecord gRecord;

// Writes each item as one fixed-length record into the parameter folder, which must be set in the
// context first. `length` has to be the size that Item::Encode fills.
template <class Item>
void WriteItems(const std::string& name, int length, const std::vector<Item>& items) {
    qv::r_open file(name, qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, length, qv::Context().ParaFolder);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The buffer is reused, so bytes an item does not write would otherwise carry over from
        // the item before.
        std::fill(bytes.begin(), bytes.end(), 0);
        items[i].Encode(bytes.data());
        // Records are numbered from 1: items[0] becomes record 1.
        file.WriteRecord(static_cast<std::int32_t>(i + 1), bytes.data());
    }
    file.Close();
}

// Creates the three files the benchmarks read, the row header, the column header and the unit
// data, and fills gRecord to match them.
void WriteTable() {
    std::vector<qv::HeaderRowItem> rows;
    for (int r = 1; r <= kRows; ++r) {
        qv::HeaderRowItem row;
        row.Caption = qv::Gb("指标") + std::to_string(r);
        row.Number = std::to_string(r);
        row.Dec = 2;
        rows.push_back(row);
    }
    WriteItems("HZBZBT.04A", qv::kHeaderRowItemLength, rows);
    auto column = [](const char* utf8, char attrib, int width) {
        qv::HeaderColumnItem item;
        item.Caption = qv::Gb(utf8);
        item.Layer = 1;
        item.Attrib = attrib;
        item.Width = static_cast<std::int16_t>(width);
        item.Dec = 2;
        return item;
    };
    // t = 2 + 12 + 22 + 14 = 50: 10 units a page, 300 pages.
    WriteItems("HZBHBTC.04A", qv::kHeaderColumnItemLength,
               std::vector<qv::HeaderColumnItem>{column("项目", 'W', 10), column("行次", 'L', 20), column("单位", 'F', 12)});

    // A record is 65 bytes of heading area followed by one 8-byte double for each row: 65 + 8 * 40
    // = 385 bytes.
    const int length = 65 + 8 * kRows;
    qv::r_open data("HZBC.04A", qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, length, qv::Context().DataFolder);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(length));
    for (int u = 1; u <= kUnits; ++u) {
        std::fill(record.begin(), record.end(), 0);
        const std::string name = qv::Gb("汇总单位") + std::to_string(u);
        std::copy(name.begin(), name.end(), record.begin());
        // Row r starts at byte 65 + 8 * r, so the last row (r = 39) takes bytes 377 to 384. Unit 2
        // holds 2 * 1000.25 + 3 = 2003.5 in its fourth row.
        for (int r = 0; r < kRows; ++r) qv::le::PutDouble(record.data() + 65 + 8 * r, u * 1000.25 + r);
        data.WriteRecord(u, record.data());
    }
    data.Close();
    gRecord.MainTitle = qv::Gb("汇总C表");
    gRecord.Structure = 'N';
    gRecord.Rows = kRows;
}

// The printer is shared and keeps its settings, so each benchmark calls this first and can be run
// alone or in any order.
void PointAtPdf(const std::string& name) {
    QPrinter& printer = qv::print::SharedPrinter();
    qv::print::PrintIntoFile(printer, gRoot + "/" + name);
    printer.setPageOrientation(QPageLayout::Landscape);
}

void BM_PrintAggCTable(benchmark::State& state) {
    PointAtPdf("print.pdf");
    for (auto _ : state) {
        // The form is made anew inside the timed loop, so its creation, the reading of the files
        // and the layout count along with the printing.
        auto form = qv::ui::NewForm<qv::sumbrant::TCPreForm>();
        form->PrintAggCTable(1, gRecord, "HZBC.04A", "", false);
        state.counters["pages"] = form->TotalPages();
    }
}

// The table's pages as the form lays them out, on `canvas`.
struct Laid {
    // The steps build on each other: the unit layout gives the rows, the attached units give the
    // columns, and the row blocks and column pages are computed from those. PreparePrintJob comes
    // last, when the fonts and all parts are in place.
    explicit Laid(qv::print::PrintCanvas& canvas) : pages(canvas) {
        units.nameBytes = qv::sumbrant::TCPreForm::kHeadingBytes;
        units.rows = kRows;
        units.layout.Build("HZBZBT.04A", "HZBHBTC.04A", qv::Context().ParaFolder, kUnits,
                           qv::CTypeLayout::Limits{.mostUnits = 0, .refuseNoRoom = false, .needRows = false});
        // Without the data file the timings would mean nothing, so the run stops here.
        if (units.data.Open("HZBC.04A", qv::Context().DataFolder, qv::kAccessRead) <= 0) std::abort();
        pages.record = gRecord;
        pages.rows = units.layout.Rows();
        qv::LayoutRowPages(pages.rows, gRecord.Structure, pages.rowBlocks);
        const std::span<qv::HeaderColumnItem> columns = units.Attach();
        pages.columns = columns;
        qv::LayoutColumnPages(columns, pages.columnPages);
        pages.valueRows = units.values;
        pages.unitPages = units.layout.UnitPages();
        pages.options.bodyFont = {qv::Gb("宋体"), -13};
        pages.options.mainFont = {qv::Gb("宋体"), -24, true};
        pages.options.subFont = {qv::Gb("宋体"), -19, true};
        pages.PreparePrintJob();
    }
    void Render(int first, int last) {
        // The pages ask for the values of one unit group at a time through this callback, which
        // hands back what LoadGroup returns.
        pages.RenderUnitPages(first, last, [this](int group) { return units.LoadGroup(group, pages.firstDataColumnOffset); });
    }
    // Declared before `pages` and so destroyed after it, since the pages are filled from the
    // units.
    qv::CTypeUnitPages units;
    qv::TablePages pages;
};

// The texts and lines are recorded once, outside the timing; the loop measures only drawing them
// into a PDF.
void BM_StraightQPainter(benchmark::State& state) {
    PointAtPdf("print.pdf");
    qv::test::PrintedPages drawn;
    {
        // This block ends the layout and its canvas before the timing starts; `drawn` outlives
        // both and keeps the recorded pages.
        qv::test::PageRecorder canvas(drawn);
        Laid laid(canvas);
        laid.Render(1, laid.pages.TotalPages());
    }
    for (auto _ : state) {
        qv::test::DrawStraight(drawn, gRoot + "/straight.pdf");
        state.counters["pages"] = drawn.pages;
    }
}

void BM_PreviewUnitPage(benchmark::State& state) {
    PointAtPdf("print.pdf");
    qv::print::PageCanvas canvas;
    Laid laid(canvas);
    // Argument 0 stands for the first unit page and 1 for the last, page 300 with this table.
    const int k = state.range(0) == 0 ? 1 : laid.pages.TotalPages();
    for (auto _ : state) {
        // Each round starts from an empty canvas instead of adding to the page drawn in the round
        // before.
        canvas.Clear();
        laid.Render(k, k);
    }
    state.counters["page"] = k;
}

// The two PDF runs are compared with each other, so both use wall-clock time and exactly three
// rounds; the short preview drawing leaves the number of rounds to the library.
BENCHMARK(BM_PrintAggCTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StraightQPainter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PreviewUnitPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    gRoot = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so gRoot holds the real folder name from
    // here on.
    if (::mkdtemp(gRoot.data()) == nullptr) return 1;
    ::setenv("QV_MACHINE", gRoot.c_str(), 1);
    // The folder C below the root plays drive C, matching the C:\\T1.QH3 paths set in the context
    // below.
    for (const char* folder : {"QV3/TEMP", "T1.QH3/PARA", "T1.QH3/DATA"}) {
        std::filesystem::create_directories(std::filesystem::path(gRoot) / "C" / folder);
    }
    // Reloaded only now, when QV_MACHINE is set and the folders exist.
    qv::files::DriveTable::Instance().Reload();
    qv::TaskContext& c = qv::Context();
    c.CurrentYearText = "2004";
    c.CurrentPeriod = 3;
    c.ParaFolder = "C:\\T1.QH3\\PARA\\";
    c.DataFolder = "C:\\T1.QH3\\DATA\\";
    // Qt picks its platform when the application object is built, so this must come before `app`.
    // A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qv::ui::TApplication app(argc, argv);
    // Needs the context's folders from above, and must run before the benchmarks, which only read
    // the files.
    WriteTable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(gRoot);
    return 0;
}
