// 打 印 of the table manager: one table of one unit previewed; more tables or units ask once for
// the multi-table print settings and print as one job, the page numbers running on from table to
// table when 页码连续 is set. Each table takes the unit's compiling unit from its name.

#include <new>
#include <optional>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/print/SumbrantCTablePrint.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "aggregation/tables/manager/THZBGL.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/FloatingPrintFields.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/print/PrintFile.h"
#include "platform/print/PrintRun.h"
#include "platform/text/Gb2312.h"
#include "printing/printsettings/TDYJCHJ2.h"

namespace qv::sumbrant {

namespace {

// Prints the marked tables for the marked units, table by table and, within a table, unit by unit.
// PrintTables reads each table's record once, puts the unit's compiling unit into a copy and picks
// one of three printing methods by the record's type. Those methods share one return rule: the
// number of pages printed, 0 when this table gave nothing but the run may go on, or kUnreadTable
// when a file did not read and the run must stop. The reason has been shown to the user by the
// time kUnreadTable comes back, so the caller adds no message of its own. Task folders and the
// period come from the shared Context().
void PrintStop(const char* utf8) { ShowPrompt(kPromptPlain, kMessageError, "%s", Gb(utf8).c_str()); }

// What a table's print returns when its values did not read (said already): the prints stop,
// and a run of several throws away what it printed.
constexpr int kUnreadTable = -1;

// Says the fault and hands back kUnreadTable, so a caller can report and leave in one return
// statement. `name` is a bare file name; the PARA folder is put before it here.
int HeaderUnread(const std::string& name) {
    ShowFileReadFault(files::JoinWindowsPath(Context().ParaFolder, name));
    return kUnreadTable;
}

std::string FootPath(int table) {
    return Context().ParaFolder + FootTextFileName(DefinitionPageKind::AggregationTable, table);
}

// A leading '!' is not printed; in a row's text also one after a leading '#' or '@'.
void DropPrintMark(std::string& caption, bool row) {
    // One mark at most is removed: after a leading '!' is erased the method returns, so "!#!甲"
    // becomes "#!甲", while a row's "#!甲" becomes "#甲".
    if (!caption.empty() && caption[0] == '!') {
        caption.erase(0, 1);
        return;
    }
    if (row && caption.size() > 1 && (caption[0] == '#' || caption[0] == '@') && caption[1] == '!') caption.erase(1, 1);
}

}  // namespace

// Works on a copy because the caller uses the same record for the next unit; changing it in place
// would carry one unit's name over to another. Units count from 1, and a number outside the list
// leaves the table's own compiling unit.
TableParamRecord THZBGL::WithCompilingUnit(const TableParamRecord& record, int unit) const {
    TableParamRecord copy = record;
    if (unit < 1 || unit > static_cast<int>(unitNames_.size())) return copy;
    const std::string& name = unitNames_[static_cast<std::size_t>(unit - 1)];
    const std::size_t open = name.find('[');
    // Without a bracket the whole name is the compiling unit; with one, only the text inside
    // counts, so "甲厂[编制甲]" gives "编制甲".
    if (open == std::string::npos) {
        copy.CompilingUnit = name;
        return copy;
    }
    // A bracket that is never closed runs to the end of the name. An empty one, as in "丙厂[]",
    // changes nothing.
    const std::size_t close = name.find(']', open + 1);
    const std::string inside = name.substr(open + 1, (close == std::string::npos ? name.size() : close) - open - 1);
    if (!inside.empty()) copy.CompilingUnit = inside;
    return copy;
}

// Runs as a batch when more than one table or more than one unit is given; a single pair is
// previewed with no settings and no shared job. In a batch the first unread file ends both loops
// and drops the pages already made.
void THZBGL::PrintTables(const std::vector<int>& units, const std::vector<int>& tables) {
    PrintSettings settings;
    const bool batch = tables.size() > 1 || units.size() > 1;
    bool continuous = false;
    if (batch) {
        // Cancelling the settings returns before a job exists, so there is nothing to undo.
        if (ui::NewForm<TDYJCHJ2>()->Execute(settings) == 0) return;
        // The dialog's pageNumbering is a choice, 1 meaning continuous. It must be saved before
        // the field is reused as the page number handed to each table.
        continuous = settings.pageNumbering == 1;
        settings.pageNumbering = 1;
    }
    std::optional<print::PrintRun> job;
    if (batch) job.emplace();
    r_open directory(kAggregationTableDirectory, Context().ParaFolder, kAccessRead);
    bool unread = false;
    const std::string directoryPath = files::JoinWindowsPath(Context().ParaFolder, kAggregationTableDirectory);
    // A directory that exists but did not open is a fault and is said. One that is not there at
    // all leaves `unread` false, and each table is then passed over quietly.
    if (!directory.IsOpen() && files::FileExists(directoryPath)) {
        ShowFileReadFault(directoryPath);
        unread = true;
    }
    for (const int table : tables) {
        if (unread) break;
        TableParamRecord record;
        if (!directory.IsOpen()) continue;
        if (ReadTableParams(directory, table, record) != 1) {
            // A table the directory holds whose record did not read is not passed over unsaid.
            if (table >= 1 && table <= directory.RecordCount()) {
                ShowFileReadFault(directory.Path());
                unread = true;
                break;
            }
            continue;
        }
        if (!record.IsDefined()) continue;
        for (const int unit : units) {
            const PrintSettings* applied = batch ? &settings : nullptr;
            const TableParamRecord shown = WithCompilingUnit(record, unit);
            // Any type other than 'F' and 'C' is printed as a fixed table. The preview flag is the
            // opposite of `batch`.
            const int pages = record.Type == 'F'   ? PrintFloatingRowTable(table, shown, unit, !batch, applied)
                              : record.Type == 'C' ? PrintFloatingColumnTable(table, shown, unit, !batch, applied)
                                                   : PrintFixedTable(table, shown, unit, !batch, applied);
            if (pages == kUnreadTable) {
                unread = true;
                break;
            }
            // With continuous numbering, tables of 2 and 3 pages move the number from 1 to 3 and
            // then to 6. kUnreadTable has already left the loop here, so -1 is never added.
            if (continuous) settings.pageNumbering += pages;
        }
        if (unread) break;
    }
    // Nothing of a run is printed when a table of it did not read.
    if (unread && job) job->Abandon();
    if (job && !job->Finish() && !job->Left()) qv::print::ShowPrintFailed(&job->Printer());
}

// Reads both headers, then the unit's values into a flat row-by-row array, and gives the form
// everything in memory.
int THZBGL::PrintFixedTable(int table, const TableParamRecord& record, int unit, bool preview,
                            const PrintSettings* settings) {
    const std::string& para = Context().ParaFolder;
    bool whole = true;
    std::vector<HeaderColumnItem> columns = ReadHeaderColumnItems(AggColumnHeaderName(kAggTableKind, table, 'X'), para, &whole);
    // `whole` is tested before the empty check, so a header that did not read is named as a file
    // fault and not reported as a missing header.
    if (!whole) return HeaderUnread(AggColumnHeaderName(kAggTableKind, table, 'X'));
    if (columns.empty()) {
        PrintStop("没有横表头");
        return 0;
    }
    std::vector<HeaderRowItem> rows = ReadHeaderRowItems(AggRowHeaderName(kAggTableKind, table, 'X'), para, &whole);
    if (!whole) return HeaderUnread(AggRowHeaderName(kAggTableKind, table, 'X'));
    if (rows.empty()) {
        PrintStop("没有纵表头");
        return 0;
    }
    for (HeaderColumnItem& item : columns) DropPrintMark(item.Caption, false);
    for (HeaderRowItem& item : rows) DropPrintMark(item.Caption, true);
    // Negative sizes are raised to 0, because converting them to size_t below would ask for an
    // enormous array.
    const int width = std::max<int>(record.Columns, 0);
    const int height = std::max<int>(record.Rows, 0);
    TPreForm::ValueRows values;
    std::vector<double> cells;
    try {
        values.assign(static_cast<std::size_t>(height), std::vector<double>(static_cast<std::size_t>(width), 0.0));
        cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0.0);
    } catch (const std::bad_alloc&) {
        // Running out of memory counts as 0 pages, not as an unread file, so a batch goes on with
        // the next unit.
        ShowPrompt(kPromptNoMemory, kMessageError, "%s", "");
        return 0;
    }
    std::string name;
    AggDataFileName(table, resultName_, name);
    AggValueFile file;
    const AggValueFile::State state = file.Open(name, Context().DataFolder, false);
    // Faults end the method here. What remains is an open file or one that is absent, and the
    // absent one goes on to a blank print.
    if (ShowValueFileFault(file, state, Context().DataFolder, name)) return kUnreadTable;
    if (state == AggValueFile::State::Open && !file.ReadUnitAs(unit, height, width, cells)) {
        ShowFileReadFault(file.Path());
        return kUnreadTable;
    }
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Cell (r, c) lies at r * width + c: in a table of 2 columns, row 1 and column 1 is
            // element 3.
            values[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)];
        }
    }
    auto form = ui::NewForm<TPreForm>();
    if (settings != nullptr) form->ApplyPrintSettings(*settings);
    // A table without its value file holds no data yet: its form prints blank, not as zeros.
    const TPreForm::ValueRows* shownValues = state == AggValueFile::State::Open ? &values : nullptr;
    if (form->PrintTableFromMemory(record, columns, rows, shownValues, FootPath(table), preview) != 1) return 0;
    return form->TotalPages();
}

// Rows and values are not loaded here: the form gets the path of the unit's floating file and an
// empty row header, and reads the file itself while printing.
int THZBGL::PrintFloatingRowTable(int table, const TableParamRecord& record, int unit, bool preview,
                                  const PrintSettings* settings) {
    bool whole = true;
    std::vector<HeaderColumnItem> columns =
        ReadHeaderColumnItems(AggColumnHeaderName(kAggTableKind, table, 'F'), Context().ParaFolder, &whole);
    if (!whole) return HeaderUnread(AggColumnHeaderName(kAggTableKind, table, 'F'));
    if (columns.empty()) {
        PrintStop("没有横表头");
        return 0;
    }
    const std::vector<FieldDescriptor> fields = FloatingPrintFields(columns);
    // Unit 3 of table A in period 3 gives the name HZBF003.03A, in the DATA folder.
    const std::string path =
        Context().DataFolder + FloatingTableFile::Name('F', unit, Context().CurrentPeriod, AggTableLetter(table));
    auto form = ui::NewForm<TPreForm>();
    if (settings != nullptr) form->ApplyPrintSettings(*settings);
    form->SetLabelFields(FloatingLabelFields(columns));
    if (form->PrintTableFromFile(record, columns, {}, fields, path, FootPath(table), preview) != 1) {
        // The form returns the same failure for a file that did not read and for other reasons;
        // Unread() separates them, so that only the first stops a batch.
        return form->Unread() ? kUnreadTable : 0;
    }
    return form->TotalPages();
}

// The headers are read here just to check that they are readable and not empty; they are not
// passed on, as PrintAggCTable gets the table number instead. The row header is checked first, so
// it is the one named when both are missing.
int THZBGL::PrintFloatingColumnTable(int table, const TableParamRecord& record, int unit, bool preview,
                                     const PrintSettings* settings) {
    const std::string& para = Context().ParaFolder;
    bool whole = true;
    const bool noRows = ReadHeaderRowItems(AggRowHeaderName(kAggTableKind, table, 'C'), para, &whole).empty();
    if (!whole) return HeaderUnread(AggRowHeaderName(kAggTableKind, table, 'C'));
    if (noRows) {
        PrintStop("没有纵表头");
        return 0;
    }
    const bool noColumns = ReadHeaderColumnItems(AggColumnHeaderName(kAggTableKind, table, 'C'), para, &whole).empty();
    if (!whole) return HeaderUnread(AggColumnHeaderName(kAggTableKind, table, 'C'));
    if (noColumns) {
        PrintStop("没有横表头");
        return 0;
    }
    auto form = ui::NewForm<TCPreForm>();
    if (settings != nullptr) form->ApplyPrintSettings(*settings);
    // This form takes the bare file name, where the floating-row print passes a path with the DATA
    // folder in front.
    const std::string name = FloatingTableFile::Name('C', unit, Context().CurrentPeriod, AggTableLetter(table));
    if (form->PrintAggCTable(table, record, name, FootPath(table), preview) != 1) {
        return form->Unread() ? kUnreadTable : 0;
    }
    return form->TotalPages();
}

}  // namespace qv::sumbrant
