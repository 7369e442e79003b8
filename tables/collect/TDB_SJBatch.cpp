// The 审核 and 运算 tabs of the data collection form: the marked units of the open database or
// every unit of several databases, audited into the error list or computed.


#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/errout/TErrOut.h"
#include "core/evaluator/BdsQz.h"
#include "core/formula/cffx.h"
#include "core/layout/DatabaseLayout.h"
#include "core/messages/CodedMessage.h"
#include "core/layout/CodeStructure.h"
#include "platform/files/HostPath.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/FilePickList.h"
#include "core/picklists/TablePickList.h"
#include "core/pickers/TPICK_BB.h"
#include "core/pickers/TPICK_DB.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"
#include "tables/collect/TDB_SJ.h"
#include "core/database/AuditReportFile.h"
#include "tables/unitdb/BatchPress.h"
#include "tables/unitdb/BatchRuns.h"

namespace orvenda {

using qv::Gb;

std::vector<qv::ChosenTable> TDB_SJ::PickTables(bool audit) {
    std::vector<int> rows;
    std::vector<qv::TableParamRecord> records;
    std::vector<qv::ChosenTable> chosen;
    // 确定 with no table marked is said: the run would otherwise end without a word.
    if (qv::orvenda::PickReports(rows, records, qv::kPickBaseTablesWithInterTable,
                                 Gb(audit ? "审核--选择报表" : "运算--选择报表"), true) == 0) {
        return chosen;
    }
    for (int row : rows) {
        qv::ChosenTable& table = chosen.emplace_back();
        // Row 1 becomes table 0 and row 2 becomes table 1, whose parameters are in records[0].
        table.Table = row - 1;  // row 1 is the inter-table entry
        // Table 0 has no record of its own and keeps the default Params, as does a number beyond
        // the records returned.
        if (table.Table >= 1 && static_cast<std::size_t>(table.Table) <= records.size()) {
            table.Params = records[static_cast<std::size_t>(table.Table - 1)];
        }
    }
    return chosen;
}

// Gives one byte for each listed unit, 1 when marked and 0 when not, whatever nonzero value the
// grid uses for a mark.
std::vector<std::uint8_t> TDB_SJ::Marks() const {
    std::vector<std::uint8_t> marks(static_cast<std::size_t>(SzTable->AvRow()), 0);
    for (int i = 0; i < SzTable->AvRow(); ++i) marks[static_cast<std::size_t>(i)] = SzTable->GetXzMark(i) != 0;
    return marks;
}

qv::BatchRequest TDB_SJ::Request(int mode, const std::vector<qv::ChosenTable>& tables,
                                  const std::vector<std::uint8_t>& marks) const {
    qv::BatchRequest request;
    request.Database = databaseName_;
    request.Expected = expected_;
    request.ExpectedCodeFields = expectedCodeFields_;
    // The request only views this vector, so the caller must keep it alive until the run has
    // ended. AuditUnits and ComputeUnits hold it in a local for that reason.
    request.Marks = marks;
    request.MarkedOnly = mode == kMarkedUnits;
    request.Tables = tables;
    return request;
}

int TDB_SJ::AuditUnits(int mode, bool first, const std::vector<qv::ChosenTable>& tables) {
    // For kAllUnits the marks stay empty, and Request leaves MarkedOnly false.
    const std::vector<std::uint8_t> marks = mode == kMarkedUnits ? Marks() : std::vector<std::uint8_t>{};
    const int result = qv::AuditDatabase(database_, Request(mode, tables, marks), first, RunProgress());
    EndProgress();
    return result;
}

// The run replaces the database file and leaves database_ closed, so the caller has to reopen it
// before using the list again, as BKClick does.
int TDB_SJ::ComputeUnits(int mode, const std::vector<qv::ChosenTable>& tables) {
    const std::vector<std::uint8_t> marks = mode == kMarkedUnits ? Marks() : std::vector<std::uint8_t>{};
    const int result = qv::ComputeDatabase(database_, Request(mode, tables, marks), RunProgress());
    EndProgress();
    return result;
}

std::string TDB_SJ::FormatAuditValues(std::string_view valuesLine, std::span<const std::uint8_t> record) {
    qv::AuditRule rule;
    rule.Values = std::string(valuesLine);
    qv::cffx compiler;
    compiler.FormulaUse = qv::kPerUnitFormulaUse;
    if (!compiler.LoadDefinitions(0)) {
        qv::ShowFileReadFault(compiler.UnreadFile());
        return {};  // no values shown from definitions that did not read
    }
    qv::BdsQz evaluator;
    // A negative field count is taken as zero, and then the descriptors are not read at all.
    std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(std::max(database_.FieldCount(), 0)));
    if (!fields.empty() && database_.ReadFields(fields.data()) <= 0) {
        qv::ShowFileReadFault(database_.Path());
        return {};  // no values shown from blank descriptors
    }
    std::string values = qv::FormatAuditValues(rule, compiler, evaluator, record,
                                               database_.GetUserInt(qv::kDatabaseCodeFieldsUserInt), fields);
    // Asked only after formatting, since the evaluator may meet the read fault while it works out
    // the values. The finished text is then dropped.
    if (evaluator.SayReadFault()) return {};  // no values shown from a meaning that did not read
    return values;
}

// The error window is created on first use and kept for later runs. The report file is removed
// only after the modal window has closed, and a failed removal is not reported.
void TDB_SJ::ShowAuditReport() {
    if (qv::ErrOut == nullptr && qv::ui::Application != nullptr) qv::ui::Application->CreateForm(qv::ErrOut);
    if (qv::ErrOut != nullptr) qv::ErrOut->ShowModal();
    (void)qv::AuditReportFile::Remove();
}

void TDB_SJ::BKClick() {
    const bool audit = CurrentTab() == kAuditTab;
    const std::vector<qv::ChosenTable> tables = PickTables(audit);
    // Leaving before anything is changed keeps the marks, so the user can press the button again
    // without choosing the units anew.
    if (tables.empty()) return;
    SzTable->ShowMark = false;
    // Paints at once, so the marks are gone from the screen before the run starts, without waiting
    // for the event loop.
    repaint();
    if (audit) {
        // The error list is opened only for a positive result; otherwise the run ends without it.
        if (AuditUnits(kMarkedUnits, true, tables) > 0) ShowAuditReport();
    } else {
        ComputeUnits(kMarkedUnits, tables);
        // Its file was replaced: read again.
        if (!ReopenOrSay(databaseName_)) {
            Close();
            return;
        }
    }
    SzTable->ShowMark = true;
    SzTable->setFocus();
    SzTable->ClearMark();
    // The marks have just been cleared, so the button goes off until units are marked again.
    BK->setEnabled(false);
}

void TDB_SJ::DKClick() {
    const bool audit = CurrentTab() == kAuditTab;
    std::vector<std::string> names;
    const int count = qv::orvenda::PickFiles(qv::kPickDatabases, names, Gb(audit ? "多库审核--选择数据库" : "多库运算--选择数据库"));
    if (count > 0) {
        const std::vector<qv::ChosenTable> tables = PickTables(audit);
        if (tables.empty()) return;
        // The runs open each database through the same database_ object, so the one on show has to
        // be closed first.
        database_.Close();
        SzTable->ShowMark = false;
        // ReopenDatabase overwrites databaseName_ for each database it opens, so the name to
        // return to must be copied before the run.
        const std::string remembered = databaseName_;
        qv::DatabasePress press;
        press.Names = names;
        press.Expected = expected_;
        press.ExpectedCodeFields = expectedCodeFields_;
        press.Tables = tables;
        // The press points at the form's own database object, the same one that the Open callback
        // reopens under each name.
        press.Database = &database_;
        // Each database shown in the list as it is run.
        press.Open = [this](const std::string& name) { return ReopenDatabase(name); };
        press.RunProgress = [this]() -> qv::Progress& { return RunProgress(); };
        press.EndProgress = [this] { EndProgress(); };
        const int result = audit ? qv::AuditDatabases(press) : qv::ComputeDatabases(press);
        SzTable->ShowMark = true;
        if (!ReopenOrSay(remembered)) {
            Close();
            return;
        }
        // Needed because ReopenDatabase does not compare layouts, and the form is back on the
        // remembered database.
        CheckDatabaseLayout();
        if (audit && result > 0) ShowAuditReport();
    }
    SzTable->setFocus();
    SzTable->ClearMark();
    BK->setEnabled(false);
}

}  // namespace orvenda
