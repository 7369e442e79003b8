// The 审核 and 运算 tabs of the data collection form: the marked units of the open database or
// every unit of several databases, audited into the error list or computed.


#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/errout/TErrOut.h"
#include "core/evaluator/BdsQz.h"
#include "core/formula/cffx.h"
#include "core/helpers/FileList.h"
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
#include "core/database/RecordStream.h"
#include "tables/unitdb/BatchRuns.h"

namespace orvenda {

using qv::Gb;

std::vector<qv::ChosenTable> TDB_SJ::PickTables(bool audit) {
    std::vector<int> rows;
    std::vector<qv::TableParamRecord> records;
    std::vector<qv::ChosenTable> chosen;
    if (qv::orvenda::PickReports(rows, records, qv::kPickBaseTablesWithInterTable, Gb(audit ? "审核--选择报表" : "运算--选择报表")) == 0) {
        return chosen;
    }
    for (int row : rows) {
        qv::ChosenTable& table = chosen.emplace_back();
        table.Table = row - 1;  // row 1 is the inter-table entry
        if (table.Table >= 1 && static_cast<std::size_t>(table.Table) <= records.size()) {
            table.Params = records[static_cast<std::size_t>(table.Table - 1)];
        }
    }
    return chosen;
}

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
    request.Marks = marks;
    request.MarkedOnly = mode == kMarkedUnits;
    request.Tables = tables;
    return request;
}

int TDB_SJ::AuditUnits(int mode, bool first, const std::vector<qv::ChosenTable>& tables) {
    const std::vector<std::uint8_t> marks = mode == kMarkedUnits ? Marks() : std::vector<std::uint8_t>{};
    const int result = qv::AuditDatabase(database_, Request(mode, tables, marks), first, RunProgress());
    EndProgress();
    return result;
}

int TDB_SJ::ComputeUnits(int mode, const std::vector<qv::ChosenTable>& tables, qv::KeptRecords* written) {
    const std::vector<std::uint8_t> marks = mode == kMarkedUnits ? Marks() : std::vector<std::uint8_t>{};
    const int result = qv::ComputeDatabase(database_, Request(mode, tables, marks), RunProgress(), written);
    EndProgress();
    return result;
}

void TDB_SJ::PutBackComputed(std::vector<ComputedDatabase>& computed) {
    for (ComputedDatabase& done : computed) {
        if (!done.Written.PutBack(done.File)) {
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, Gb("(%s)数据库写盘失败,内容不全").c_str(),
                                 done.Name.c_str());
        }
    }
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
    std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(std::max(database_.FieldCount(), 0)));
    if (!fields.empty() && database_.ReadFields(fields.data()) <= 0) {
        qv::ShowFileReadFault(database_.Path());
        return {};  // no values shown from blank descriptors
    }
    return qv::FormatAuditValues(rule, compiler, evaluator, record, database_.GetUserInt(qv::kDatabaseCodeFieldsUserInt),
                                 fields);
}

void TDB_SJ::ShowAuditReport() {
    if (qv::ErrOut == nullptr && qv::ui::Application != nullptr) qv::ui::Application->CreateForm(qv::ErrOut);
    if (qv::ErrOut != nullptr) qv::ErrOut->ShowModal();
    qv::DeleteFiles(qv::kAuditReportName, qv::Context().TempFolder);
}

void TDB_SJ::BKClick() {
    const bool audit = CurrentTab() == kAuditTab;
    const std::vector<qv::ChosenTable> tables = PickTables(audit);
    if (tables.empty()) return;
    SzTable->ShowMark = false;
    repaint();
    if (audit) {
        if (AuditUnits(kMarkedUnits, true, tables) > 0) ShowAuditReport();
    } else {
        ComputeUnits(kMarkedUnits, tables);
    }
    SzTable->ShowMark = true;
    SzTable->setFocus();
    SzTable->ClearMark();
    BK->setEnabled(false);
}

void TDB_SJ::DKClick() {
    const bool audit = CurrentTab() == kAuditTab;
    std::vector<std::string> names;
    const int count = qv::orvenda::PickFiles(qv::kPickDatabases, names, Gb(audit ? "多库审核--选择数据库" : "多库运算--选择数据库"));
    if (count > 0) {
        const std::vector<qv::ChosenTable> tables = PickTables(audit);
        if (tables.empty()) return;
        database_.Close();
        SzTable->ShowMark = false;
        const std::string remembered = databaseName_;
        bool first = true;
        int result = 0;
        std::vector<std::string> notOpened;
        // The databases computed so far, kept open, with the old bytes of what was written: a
        // database that fails after them puts them back, so the run leaves every database as it
        // was (through the open files: a disk that fails may not open them again).
        std::vector<ComputedDatabase> computed;
        for (const std::string& name : names) {
            if (const int opened = ReopenDatabase(name); opened <= 0) {
                // Named, never skipped silently: in the report of an audit, in one message after
                // a compute, which ends there (the databases computed before it are put back).
                notOpened.push_back(qv::FileOpenFaultText(name, opened));
                if (!audit) {
                    result = qv::kRunNothing;
                    break;
                }
                {
                    qv::AuditReportFile report;
                    if (report.Open(first)) {
                        report.NotOpened(qv::FileOpenFaultText(name, opened));
                        report.Close();
                        first = false;
                        result = qv::kRunDone;
                    }
                }
                continue;
            }
            if (audit) {
                result = AuditUnits(kAllUnits, first, tables);
            } else if (database_.GetUserInt(qv::kDatabaseProtectedUserInt) != 0) {
                database_.Close();
                continue;
            } else {
                qv::KeptRecords written;
                result = ComputeUnits(kAllUnits, tables, &written);
                if (result == qv::kRunDone) computed.push_back({name, std::move(written), std::move(database_)});
            }
            database_.Close();
            if (result == qv::kRunNothing || result == qv::kRunStopped) break;
            first = false;
        }
        if (!audit && (result == qv::kRunNothing || result == qv::kRunStopped) && !computed.empty()) {
            PutBackComputed(computed);
            std::string list;
            for (const ComputedDatabase& done : computed) list += (list.empty() ? "" : " ") + done.Name;
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, Gb("运算没有完成,这些数据库未改变: %s").c_str(),
                                 list.c_str());
        }
        for (ComputedDatabase& done : computed) done.File.Close();
        SzTable->ShowMark = true;
        if (!ReopenOrSay(remembered)) {
            Close();
            return;
        }
        CheckDatabaseLayout();
        if (audit && result > 0) ShowAuditReport();
        if (!audit && !notOpened.empty()) {
            std::string list;
            for (const std::string& fault : notOpened) list += fault + "\n";
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s%s", list.c_str(), Gb("以上数据库未运算").c_str());
        }
    }
    SzTable->setFocus();
    SzTable->ClearMark();
    BK->setEnabled(false);
}

}  // namespace orvenda
