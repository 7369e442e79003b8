// Printing a data file of 10,000 records (8 text and number columns, 250 pages) without preview
// into a PDF, against drawing the same texts and lines with QPainter straight onto a QPdfWriter
// of the same page, resolution and font; and drawing page 1, 100 and 250 for the preview, which
// should take the same time. Run by hand in a release build; the print should stay within twice
// the straight drawing.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtPrintSupport/QPrinter>

#include "core/context/TaskContext.h"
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
#include "printing/preview/TPreForm.h"
#include "testing/PrintedPages.h"

namespace {

// At the 40 rows a page that the benchmarks below set, 10,000 records fill exactly 250 pages, so
// the preview benchmark's argument 250 is the last page. A different count here moves that last
// page, and the argument has to follow.
constexpr int kRecords = 10000;
// These globals are filled once, by main and WriteData, before any benchmark runs; the benchmarks
// read them and do not change them.
std::string gRoot;
std::string gDataPath;
std::vector<qv::FieldDescriptor> gFields;
std::vector<qv::HeaderColumnItem> gColumns;
qv::TableParamRecord gRecord;

// Takes the caption in UTF-8 and stores it in GB2312, the encoding of the table texts. Width and
// decimals are narrowed to 16 bits unchecked, so callers pass small numbers.
qv::HeaderColumnItem Column(const char* utf8, char attrib, int width, int decimals) {
    qv::HeaderColumnItem item;
    item.Caption = qv::Gb(utf8);
    item.Layer = 1;
    item.Attrib = attrib;
    item.Width = static_cast<std::int16_t>(width);
    item.Dec = static_cast<std::int16_t>(decimals);
    return item;
}

// Builds the data file and the matching columns and record. The order of the fields here, of the
// bytes in the record loop and of the columns at the end must stay the same.
void WriteData() {
    int position = 1;
    // Lays the fields end to end with positions counted from 1, both ends included: 9 bytes give
    // 1..9, the next 17 give 10..26. The text fields take one byte more than their width, so their
    // last byte stays zero.
    auto add = [&](const char* name, std::uint8_t type, int width, int bytes) {
        qv::FieldDescriptor f;
        f.SetName(name);
        f.Type = type;
        f.Width = static_cast<std::int16_t>(width);
        f.Decimals = 2;
        f.First = static_cast<std::uint16_t>(position);
        position += bytes;
        f.Last = static_cast<std::uint16_t>(position - 1);
        gFields.push_back(f);
    };
    add("001", 1, 8, 9);
    add("002", 1, 16, 17);
    // Six doubles of 8 bytes follow, at 27..34 up to 67..74, which makes the record 74 bytes long.
    for (const char* n : {"003", "004", "005", "006", "007", "008"}) add(n, 6, 12, 8);
    const int length = position - 1;
    qv::r_open file("DATA.DBF", qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, length, qv::Context().TempFolder);
    file.WriteFields(static_cast<int>(gFields.size()), gFields.data());
    std::vector<std::uint8_t> record(static_cast<std::size_t>(length));
    for (int r = 1; r <= kRecords; ++r) {
        // Clearing the record first leaves zero bytes behind each text, since the copies below
        // write no terminator.
        std::fill(record.begin(), record.end(), 0);
        const std::string code = "U" + std::to_string(100000 + r);
        const std::string name = qv::Gb("企业名称") + std::to_string(r);
        std::copy(code.begin(), code.end(), record.begin());
        std::copy(name.begin(), name.end(), record.begin() + 9);
        // Offset 26 from zero is position 27, the first byte of field 003. Record 1 gets 10.25,
        // 11.25 and so on up to 15.25.
        for (int k = 0; k < 6; ++k) qv::le::PutDouble(record.data() + 26 + 8 * k, r * 10.25 + k);
        file.WriteRecord(r, record.data());
    }
    // The file is closed before the benchmarks open it again by its path.
    file.Close();
    gDataPath = qv::Context().TempFolder + "DATA.DBF";
    gColumns = {Column("代码", 'C', 8, 0), Column("名称", 'C', 16, 0)};
    for (const char* c : {"收入", "成本", "利润", "税金", "资产", "负债"}) gColumns.push_back(Column(c, 'N', 12, 2));
    gRecord.MainTitle = qv::Gb("企业情况表");
    gRecord.Structure = 'N';
}

void PointAtPdf(const std::string& name) {
    QPrinter& printer = qv::print::SharedPrinter();
    qv::print::PrintIntoFile(printer, gRoot + "/" + name);
}

// The form is made inside the timed loop, so its construction counts towards the print. With no
// row items, table row n comes from record n.
void BM_PrintTableFromFile(benchmark::State& state) {
    PointAtPdf("print.pdf");
    for (auto _ : state) {
        auto form = qv::ui::NewForm<orvenda::TPreForm>();
        form->PrintTableFromFile(gRecord, gColumns, false, gFields, gDataPath, "", {});
        state.counters["pages"] = form->TotalPages();
    }
}

// Runs the page layout once onto a recorder instead of a printer and returns the texts and lines
// it drew. The layout is set up by hand: all columns on one column page, 40 rows to a page.
qv::test::PrintedPages Record() {
    qv::test::PrintedPages drawn;
    qv::test::PageRecorder canvas(drawn);
    orvenda::TablePages pages(canvas);
    qv::r_open file(gDataPath, "", qv::kAccessRead);
    pages.record = gRecord;
    std::vector<qv::HeaderColumnItem> columns = gColumns;
    pages.columns = columns;
    pages.columnPages = {orvenda::ColumnPageLayout{{orvenda::ColumnGroup{1, 1, static_cast<int>(columns.size())}}}};
    pages.rowsPerPage = 40;
    pages.recordCount = kRecords;
    pages.dataFile = &file;
    pages.dataFields = gFields;
    pages.options.bodyFont = {qv::Gb("宋体"), -13};
    pages.options.mainFont = {qv::Gb("宋体"), -24, true};
    pages.options.subFont = {qv::Gb("宋体"), -19, true};
    // The job is prepared after all settings are in place, and the page count is asked only after
    // that.
    pages.PreparePrintJob();
    pages.RenderPages(1, pages.TotalPages());
    return drawn;
}

// The recording is made before the loop, so only the straight drawing is timed.
void BM_StraightQPainter(benchmark::State& state) {
    const qv::test::PrintedPages drawn = Record();
    for (auto _ : state) {
        qv::test::DrawStraight(drawn, gRoot + "/straight.pdf");
        state.counters["pages"] = drawn.pages;
    }
}

void BM_PreviewPage(benchmark::State& state) {
    qv::print::PageCanvas canvas;
    orvenda::TablePages pages(canvas);
    qv::r_open file(gDataPath, "", qv::kAccessRead);
    pages.record = gRecord;
    pages.columns = gColumns;
    pages.columnPages = {orvenda::ColumnPageLayout{{orvenda::ColumnGroup{1, 1, static_cast<int>(gColumns.size())}}}};
    pages.rowsPerPage = 40;
    pages.recordCount = kRecords;
    pages.dataFile = &file;
    pages.dataFields = gFields;
    pages.PreparePrintJob();
    const int k = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Without clearing, each round would add its page to those of the rounds before.
        canvas.Clear();
        pages.RenderPages(k, k);
    }
}

// Real time is measured, so waiting for the disk counts as well as processor time.
BENCHMARK(BM_PrintTableFromFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StraightQPainter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PreviewPage)->Arg(1)->Arg(100)->Arg(250)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    gRoot = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so gRoot holds the real folder name from here
    // on.
    if (::mkdtemp(gRoot.data()) == nullptr) return 1;
    ::setenv("QV_MACHINE", gRoot.c_str(), 1);
    std::filesystem::create_directories(std::filesystem::path(gRoot) / "C" / "QV3" / "TEMP");
    qv::files::DriveTable::Instance().Reload();
    // Qt chooses its platform plugin when the application object is made, so the variable has to
    // be set before that. A value already given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qv::ui::TApplication app(argc, argv);
    WriteData();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(gRoot);
    return 0;
}
