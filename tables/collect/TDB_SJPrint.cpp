// The 打印 tab of the data collection form: chosen tables of the marked units, or each marked
// unit's code sheet (the single-unit sheet, or the basic-information sheet when the task has no
// single-unit print format). One table of one unit, or one unit's sheet, is previewed; anything
// more asks once for the multi-table print settings and prints as one job.

#include <new>
#include <optional>

#include "core/layout/PrintLayoutItem.h"
#include "core/layout/TableParamRecord.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/TablePickList.h"
#include "core/pickers/TPICK_BB.h"
#include "platform/print/PrintFile.h"
#include "platform/print/PrintRun.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "printing/preview/TPreForm.h"
#include "printing/printsettings/TDYJCHJ2.h"
#include "printing/unitprint/PrintUnitBasicInfo.h"
#include "printing/unitprint/TDHDM_DY.h"
#include "printing/unitprint/UnitTablePrint.h"
#include "tables/collect/TDB_SJ.h"

namespace orvenda {

using qv::Gb;

namespace {

// The code fields that go with a table printed under the unit's box: main code and name.
constexpr std::size_t kBoxCodeFields = 2;

// Settings of a print run. Without the dialog (one table or sheet) the print is a preview.
struct RunSettings {
    bool batch = false;
    bool continuous = false;  // 页码连续
    PrintSettings settings;
};

// Asks for the settings of a batch run; false when the dialog was left. The first page number
// starts at 1; `sheetsOnly` disables what a sheet laid out from its own format does not use.
bool AskRunSettings(RunSettings& run, bool sheetsOnly) {
    auto dialog = qv::ui::NewForm<qv::TDYJCHJ2>();
    if (sheetsOnly) dialog->SetTableControlsEnabled(false);
    if (dialog->Execute(run.settings) == 0) return false;
    run.batch = true;
    run.continuous = run.settings.pageNumbering == 1;
    run.settings.pageNumbering = 1;
    return true;
}

// A run whose printer could not start printed nothing: said once, after the run.
void ReportRun(std::optional<qv::print::PrintRun>& job) {
    if (job && !job->Finish() && !job->Left()) {
        qv::print::ShowPrintFailed(&job->Printer());
    }
}

// Reads the marked unit at `index` (from 0); a record that did not read is named and the run's
// pages thrown away (a unit left out would pass for every marked unit printed).
bool ReadMarkedUnit(qv::r_open& database, std::size_t index, std::vector<std::uint8_t>& record,
                    std::optional<qv::print::PrintRun>& job) {
    if (database.ReadRecord(static_cast<std::int32_t>(index + 1), record.data()) > 0) return true;
    qv::ShowFileReadFault(database.Path());
    if (job) job->Abandon();
    return false;
}

}  // namespace

bool TDB_SJ::AllocateRecord(std::vector<std::uint8_t>& record) {
    try {
        record.assign(static_cast<std::size_t>(database_.RecordLength()), 0);
        return true;
    } catch (const std::bad_alloc&) {
        qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError);
        return false;
    }
}

void TDB_SJ::PrintUnitTables(int marked) {
    std::vector<int> rows;
    std::vector<qv::TableParamRecord> records;
    if (qv::orvenda::PickReports(rows, records, qv::kPickBaseTables, Gb("打印--选择报表"), true) == 0) return;
    RunSettings run;
    if ((rows.size() > 1 || marked > 1) && !AskRunSettings(run, false)) return;

    std::vector<std::uint8_t> record;
    if (!AllocateRecord(record)) return;
    std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(std::max(database_.FieldCount(), 0)));
    if (!fields.empty() && database_.ReadFields(fields.data()) <= 0) {
        qv::ShowFileReadFault(database_.Path());
        return;
    }
    const std::span<const qv::FieldDescriptor> codeFields(fields.data(), std::min(fields.size(), kBoxCodeFields));

    // The tables' headers are the same for every unit: read once.
    // A header that is there but did not read (named) prints nothing of any table: the run
    // would pass for the chosen tables.
    std::vector<UnitTablePrint> tables;
    for (int row : rows) {
        const std::size_t table = static_cast<std::size_t>(row);
        if (table < 1 || table > records.size()) continue;
        UnitTablePrint& print = tables.emplace_back();
        if (print.ReadLayout(row, records[table - 1], fields.size())) continue;
        if (print.unread) return;
        // A table changed since the database was made is left out, and said: the print would
        // otherwise pass for every table chosen.
        if (print.unfit) {
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, Gb("(%c)表与数据库(%s)不符,本表没有打印").c_str(),
                                 qv::BaseTableLetter(row), databaseName_.c_str());
        }
        tables.pop_back();
    }

    auto form = qv::ui::NewForm<TPreForm>();
    std::optional<qv::print::PrintRun> job;
    if (run.batch) job.emplace();
    const std::vector<std::uint8_t> marks = Marks();
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i] == 0) continue;
        // Every unit's pages are numbered from the first page number.
        run.settings.pageNumbering = 1;
        if (!ReadMarkedUnit(database_, i, record, job)) return;
        for (UnitTablePrint& print : tables) {
            print.ReadValues(record, fields);
            if (run.batch) form->ApplyPrintSettings(run.settings);
            const int printed = print.Print(*form, !run.batch, record, codeFields);
            if (form->Unread()) {
                // Said by the form: the run's pages so far are not the run asked for.
                if (job) job->Abandon();
                return;
            }
            if (printed != 1) continue;
            if (run.batch && run.continuous) run.settings.pageNumbering += form->TotalPages();
        }
    }
    ReportRun(job);
}

void TDB_SJ::DhdyClick() {
    std::vector<std::uint8_t> record;
    if (!AllocateRecord(record)) return;
    // A format that is there but did not read (named) is not one to print without.
    const qv::PrintLayoutList format = qv::UnitPrintFormatFile().ReadOrSay();
    if (format.State == qv::CodeFileState::Refused) return;
    const bool sheetFormat = !format.Items.empty();
    const std::vector<std::uint8_t> marks = Marks();
    int marked = 0;
    for (std::size_t i = 0; i < marks.size() && marked < 2; ++i) marked += marks[i] != 0 ? 1 : 0;
    if (marked == 0) return;
    RunSettings run;
    if (marked > 1 && !AskRunSettings(run, sheetFormat)) return;

    std::optional<qv::print::PrintRun> job;
    if (run.batch) job.emplace();
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i] == 0) continue;
        if (!ReadMarkedUnit(database_, i, record, job)) return;
        if (!sheetFormat) {
            const int pages = PrintUnitBasicInfo(record, expected_, run.settings, false, !run.batch);
            if (pages == 0) {
                // Said by the sheet: the other units alone would pass for the run.
                if (job) job->Abandon();
                return;
            }
            if (run.batch && run.continuous) run.settings.pageNumbering += pages;
        } else {
            auto sheet = qv::ui::NewForm<TDHDM_DY>();
            if (run.batch) sheet->ApplyPrintSettings(run.settings);
            // A table directory refused is refused for every unit: said once, the run ends.
            if (sheet->PrintUnitRecord(record, static_cast<int>(expected_.size()), expected_, !run.batch) == 0) break;
        }
    }
    ReportRun(job);
}

}  // namespace orvenda
