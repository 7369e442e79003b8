// 结果合并 and 报表打印 of the estimation manager. One table with one result is previewed; more
// ask once for the multi-table print settings and print as one job, the page numbers running
// on from table to table when 页码连续 is set.

#include <new>
#include <optional>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimationmanager/ResultMerge.h"
#include "analysis/estimationmanager/TCSBGL.h"
#include "core/context/TaskContext.h"
#include "core/defpages/HeaderFiles.h"
#include "core/layout/FloatingPrintFields.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/messages/PageMessages.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/print/PrintFile.h"
#include "platform/print/PrintRun.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "printing/ctype/TCPreForm.h"
#include "printing/preview/TPreForm.h"
#include "printing/printsettings/TDYJCHJ2.h"

namespace orvenda {

using qv::Gb;

namespace {

// Merges chosen results of one fixed table into a new result file and prints results table by
// table through the preview forms. MergeResults leaves the reading and summing to
// MergeFixedResults, then asks for a name, takes hold of the target and commits the sum.
// PrintTables reads the table records first and then sends every defined table with each chosen
// name to the print method of its type. Those methods return the pages printed, or 0 after a stop,
// and PrintTables adds that count to the page number kept in the shared settings.
void CsbglError(const std::string& gbText) { qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", gbText.c_str()); }

// The number is padded to three digits: table 2 without row headers gives "(002)表没有纵表头".
std::string TableHeaderFault(int table, const char* utf8) { return qv::FormatText("(%03d)", table) + Gb(utf8); }

// The table's header items from its file `stem` in ANAL; none after saying `missing` (UTF-8).
template <class Item>
std::vector<Item> TableHeaderItems(int table, const char* stem, int length, const char* missing) {
    std::vector<Item> items = qv::ReadHeaderItems<Item>(qv::EstimationFileName(stem, table), qv::Context().AnalFolder, length);
    if (items.empty()) CsbglError(TableHeaderFault(table, missing));
    return items;
}

// The stem is an argument because the C-type print checks CSBHBTC, while the fixed and floating
// prints read CSBHBT.
std::vector<qv::HeaderColumnItem> TableColumns(int table, const char* stem) {
    return TableHeaderItems<qv::HeaderColumnItem>(table, stem, qv::kHeaderColumnItemLength, "表没有行表头");
}

std::vector<qv::HeaderRowItem> TableRows(int table) {
    return TableHeaderItems<qv::HeaderRowItem>(table, "CSBZBT", qv::kHeaderRowItemLength, "表没有纵表头");
}

// The result `name` with the extension of table n.
std::string ResultOfTable(const std::string& name, int table) {
    // The text before the first dot is kept, so R.001 asked for table 2 becomes R.002. A name
    // without a dot is taken whole, as substr reads npos as "to the end".
    return qv::ResultFileName(name.substr(0, name.find('.')), table);
}

// A leading '!' (the criteria group mark) is not printed.
void DropGroupMark(std::string& caption, bool afterBreak) {
    // With afterBreak one leading '@' or '#' is stepped over and kept, so "#!甲" becomes "#甲". An
    // empty caption fails the size test below and is left as it is.
    const std::size_t at = afterBreak && !caption.empty() && (caption[0] == '@' || caption[0] == '#') ? 1 : 0;
    if (caption.size() > at && caption[at] == '!') caption.erase(at, 1);
}

std::string ExpandedTitle(const qv::TableParamRecord& record) {
    // The blanks are taken out of a copy, so a subtitle that is chosen still goes to the macros
    // with its own spacing. A subtitle of nothing but blanks gives way to the main title.
    std::string subtitle = record.Subtitle;
    const std::string& title = qv::NormaliseBlanks(subtitle, qv::kBlanksRemoveAll) > 0 ? record.Subtitle : record.MainTitle;
    std::string expanded;
    qv::ExpandTitleMacros(title, expanded, qv::Context().CurrentYearText, qv::Context().CurrentPeriod);
    return expanded;
}

std::string LeftOutText(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += "(" + name + ")";
    return text + Gb("不是固定表结果或不能读,未用");
}

}  // namespace

// The sum is worked out before the name is asked, so a merge that stops does not bring up the name
// box.
void TCSBGL::MergeResults(int table, const std::vector<std::string>& names) {
    const std::optional<qv::TableParamRecord> read = qv::ReadEstimationRecordOrSay(table);
    if (!read || !read->IsDefined()) return;
    const qv::TableParamRecord& record = *read;
    const qv::MergedResult merged = qv::MergeFixedResults(table, record, names);
    // Each stop but None ends the merge here. A floating table ends it silently, the others with a
    // message, and Unread and Damaged name the file that caused the stop.
    switch (merged.Stopped) {
    case qv::MergedResult::Stop::Floating: return;
    case qv::MergedResult::Stop::NoColumns: qv::ShowCodedMessage(qv::kMsgNoHorizontalHeader, qv::kMessageError); return;
    case qv::MergedResult::Stop::NoRows: qv::ShowCodedMessage(qv::kMsgNoVerticalHeader, qv::kMessageError); return;
    case qv::MergedResult::Stop::NoMemory: qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError); return;
    case qv::MergedResult::Stop::Unread: qv::ShowFileReadFault(merged.UnreadFile); return;
    case qv::MergedResult::Stop::Damaged: qv::ShowFileStructureFault(merged.UnreadFile); return;
    case qv::MergedResult::Stop::None: break;
    }
    // Results left out do not end the merge: they are named in one message, and the sum of the
    // others is still offered for saving.
    if (!merged.LeftOut.empty()) CsbglError(LeftOutText(merged.LeftOut));
    const std::string stem = qv::AskBlankFreeText(Gb("测算结果合并--") + ExpandedTitle(record), Gb("请输入结果名："), 8);
    if (stem.empty()) return;
    // The typed name passes the result-name rule: no folder, no definition file of the table.
    if (!qv::IsValidResultStem(stem)) {
        CsbglError(Gb("结果文件名错,请检查"));
        return;
    }
    const std::string name = qv::ResultFileName(stem, table);
    const std::string& anal = qv::Context().AnalFolder;
    // Held from the question to the write, or claimed where none is: another program's save or
    // new file meanwhile is refused, never lost under the merged result.
    const std::string path = qv::JoinPath(name, anal);
    qv::WorkCopies holds;
    const qv::TargetLook there = qv::LookToReplaceOrSay(path, holds);
    // A look-up that failed is kept apart from "not there", so a file that may exist is not
    // written over unasked. Only a target that was found brings up the question; a new name goes
    // straight to the write.
    if (there.Failed()) return;
    if (there.Found() &&
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNo, "(%s)%s", name.c_str(), Gb("结果已存在,覆盖吗?").c_str()) !=
            qv::kAnswerYes) {
        return;
    }
    // The sum is written to a work copy and takes the target's name at Commit. The || skips Commit
    // after a failed write, so a partly written sum does not replace an older result.
    if (!qv::WriteFixedResult(holds.Fresh(path), merged.Sum) || !holds.Commit()) {
        CsbglError(qv::files::RefusedAsHeld(path) ? qv::FileInUseText(path) : name + Gb("写文件错!"));
    }
}

// The two ways to print exclude each other: one table with one name is previewed without settings,
// anything more prints without preview under the settings asked once.
void TCSBGL::PrintTables(const std::vector<int>& tables, const std::vector<std::string>& names) {
    // Every table's record before anything prints: one that did not read stops the run named.
    std::vector<qv::TableParamRecord> records;
    for (const int table : tables) {
        std::optional<qv::TableParamRecord> read = qv::ReadEstimationRecordOrSay(table);
        if (!read) return;
        // Undefined records are stored as well, so that records[i] stays the record of tables[i];
        // the print loop skips them.
        records.push_back(std::move(*read));
    }
    PrintSettings settings;
    const bool batch = tables.size() > 1 || names.size() > 1;
    bool continuous = false;
    if (batch) {
        if (qv::ui::NewForm<qv::TDYJCHJ2>()->Execute(settings) == 0) return;
        // The field has two uses. The dialog returns the choice in it, 1 meaning numbered on;
        // after that it holds the first page number of the next print, hence the reset to 1 once
        // the choice is saved.
        continuous = settings.pageNumbering == 1;
        settings.pageNumbering = 1;
    }
    std::optional<qv::print::PrintRun> job;
    // Opened after the settings are accepted, so a cancelled dialog starts no job, and before the
    // first table prints, so that all of them fall within it.
    if (batch) job.emplace();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const int table = tables[i];
        const qv::TableParamRecord& record = records[i];
        if (!record.IsDefined()) continue;
        for (const std::string& chosen : names) {
            // The chosen names carry one table's extension; each table looks for its own file of
            // the same stem.
            const std::string name = ResultOfTable(chosen, table);
            const PrintSettings* applied = batch ? &settings : nullptr;
            // Types other than F and C, such as X and H, take the fixed print.
            const int pages = record.Type == 'F'   ? PrintFTable(table, record, name, !batch, applied)
                              : record.Type == 'C' ? PrintCTable(table, record, name, !batch, applied)
                                                   : PrintFixedTable(table, record, name, !batch, applied);
            // Prints of 3 and 2 pages move the number from 1 to 4 and then to 6. A print that
            // stopped returns 0 and leaves no gap. Without the choice the number stays 1 and each
            // print starts anew.
            if (continuous) settings.pageNumbering += pages;
        }
    }
    if (job && !job->Finish() && !job->Left()) qv::print::ShowPrintFailed(&job->Printer());
}

// Lays the result's values into a grid of the table's present size and prints from memory. A
// missing header, an unreadable result, too little memory or a print that does not return 1 gives
// 0 pages.
int TCSBGL::PrintFixedTable(int table, const qv::TableParamRecord& record, const std::string& name, bool preview,
                            const PrintSettings* settings) {
    const std::string& anal = qv::Context().AnalFolder;
    std::vector<qv::HeaderColumnItem> columns = TableColumns(table, "CSBHBT");
    if (columns.empty()) return 0;
    std::vector<qv::HeaderRowItem> rows = TableRows(table);
    if (rows.empty()) return 0;
    // Only the captions loaded here are changed, not the header files. Row captions may have a '@'
    // or '#' before the mark, column captions are tested at their first character alone.
    for (qv::HeaderColumnItem& item : columns) DropGroupMark(item.Caption, false);
    for (qv::HeaderRowItem& item : rows) DropGroupMark(item.Caption, true);
    const std::optional<qv::FixedResult> result = qv::ReadFixedResult(name, anal);
    if (!result) {
        CsbglError(LeftOutText({name}));
        return 0;
    }
    // A negative count would become a huge size in the cast below.
    const int width = std::max<int>(record.Columns, 0);
    TPreForm::ValueRows values;
    try {
        // The size comes from files, so an allocation that fails is said and ends this print only.
        // Cells start at 0.0 and keep it where the result has no value.
        values.assign(rows.size(), std::vector<double>(static_cast<std::size_t>(width), 0.0));
    } catch (const std::bad_alloc&) {
        qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError);
        return 0;
    }
    // The table's current size: a result of another size gives what it holds inside it.
    const int r = std::min(result->Rows, static_cast<int>(values.size()));
    const int c = std::min(result->Columns, width);
    // For a table of 2 rows and 3 columns, a 3 x 4 result gives its first 2 x 3 cells; a 1 x 2
    // result fills two cells and leaves four at zero.
    for (int i = 0; i < r; ++i) {
        for (int j = 0; j < c; ++j) values[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = result->At(i, j);
    }
    auto form = qv::ui::NewForm<TPreForm>();
    if (settings != nullptr) form->ApplyPrintSettings(*settings);
    const std::string foot = anal + qv::EstimationFileName("CSBBDS", table);
    if (form->PrintTableFromMemory(record, columns, preview, foot, &values, rows) != 1) return 0;
    return form->TotalPages();
}

// The result is not read here: the form gets its path and the field layout worked out from the
// columns. No row header is asked for, as the rows come from the result's own records.
int TCSBGL::PrintFTable(int table, const qv::TableParamRecord& record, const std::string& name, bool preview,
                        const PrintSettings* settings) {
    const std::string& anal = qv::Context().AnalFolder;
    std::vector<qv::HeaderColumnItem> columns = TableColumns(table, "CSBHBT");
    if (columns.empty()) return 0;
    // The record of a floating result: the name's text, the group number, then the values.
    const std::vector<qv::FieldDescriptor> fields = qv::FloatingPrintFields(columns);
    auto form = qv::ui::NewForm<TPreForm>();
    if (settings != nullptr) form->ApplyPrintSettings(*settings);
    const std::string foot = anal + qv::EstimationFileName("CSBBDS", table);
    form->SetLabelFields(qv::FloatingLabelFields(columns));
    if (form->PrintTableFromFile(record, columns, preview, fields, qv::FormatText("%s%s", anal.c_str(), name.c_str()), foot,
                                 {}) != 1) {
        return 0;
    }
    return form->TotalPages();
}

int TCSBGL::PrintCTable(int table, const qv::TableParamRecord& record, const std::string& name, bool preview,
                        const PrintSettings* settings) {
    const std::string& anal = qv::Context().AnalFolder;
    // Both headers are read just to stop with a message when one is empty; the items are dropped
    // and the form gets the table number instead. The || ends at the first missing header, so one
    // message is said.
    if (TableRows(table).empty() || TableColumns(table, "CSBHBTC").empty()) return 0;
    auto form = qv::ui::NewForm<TCPreForm>();
    if (settings != nullptr) form->ApplyPrintSettings(*settings);
    if (form->PrintCTypeTable(table, record, preview, name, anal + qv::EstimationFileName("CSBBDS", table)) != 1) return 0;
    return form->TotalPages();
}

}  // namespace orvenda
