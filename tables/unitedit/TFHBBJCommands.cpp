// The unit table editor's commands beyond typing and saving: audit, compute, print, the code
// query, and the grid menu's block paste and row/column command. All of them work on the values
// as they stand in the grid; none writes the database.

#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include <QtWidgets/QLabel>

#include "core/layout/PrintLayoutItem.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/rowcol/THLYS.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/text/TextHelpers.h"
#include "platform/print/PagePreview.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "printing/preview/TPreForm.h"
#include "printing/unitprint/TDHDM_DY.h"
#include "printing/unitprint/UnitTablePrint.h"
#include "tables/unitcodes/TDHDM.h"
#include "tables/unitdb/TableRuns.h"
#include "tables/unitedit/TFHBBJ.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

qv::ShownTable TFHBBJ::Shown() const {
    qv::ShownTable table;
    table.Table = shownTable_;
    table.Params = table_;
    table.Database = databaseName_;
    table.Fields = fields_;
    table.CodeFields = codeFields_;
    table.Record = record_;
    return table;
}

void TFHBBJ::FormatDisplayValues(qv::cffx& compiler, qv::BdsQz& evaluator, std::string& out,
                                 const std::vector<double>& values, std::string_view list) {
    out = qv::FormatTableDisplayValues(compiler, evaluator, values, list, Shown());
}

void TFHBBJ::RLTClick() {
    if (shownTable_ == 0) return;
    const std::vector<double> values = ValueGrid().Values();
    const qv::TableAuditOutcome outcome =
        qv::AuditTableValues(Shown(), values, [](const std::string& message, const std::string& shown) {
            return qv::ShowCodedMessage(0, qv::kMessageYesNo, "%-54s\n%s\n%s", message.c_str(), shown.c_str(),
                                        Gb("是否继续").c_str()) == qv::kAnswerYes;
        });
    // Rules that could not be evaluated must not pass for rules that hold.
    if (outcome.Ran && !outcome.Ended && outcome.NotEvaluated > 0) {
        qv::ShowCodedMessage(0, qv::kMessageInformation, Gb("(%c)表有%d条审核公式不能计算").c_str(),
                             qv::BaseTableLetter(shownTable_), outcome.NotEvaluated);
    }
    SzTable->setFocus();
}

void TFHBBJ::CMPClick() {
    if (!editable_ || shownTable_ == 0) return;
    std::vector<double> values = ValueGrid().Values();
    if (!qv::ComputeTableValues(Shown(), values).Ran) return;
    if (!ShowComputedValues(values)) return;
    SzTable->SetMyModify(true);
    ShowCurrentCell(SzTable->Col(), SzTable->Row());
}

void TFHBBJ::PRNClick() {
    if (shownTable_ == 0 || table_.Rows <= 0 || dataColumns_ <= 0) return;
    UnitTablePrint print;
    if (!print.ReadLayout(shownTable_, table_, fields_.size())) {
        if (print.unread) {
            // Named by the read: a header that did not read is not a missing one.
        } else if (print.columns.empty()) {
            qv::ShowCodedMessage(0, qv::kMessageError, "%s", Gb("没有横表头").c_str());
        } else if (print.rows.empty()) {
            qv::ShowCodedMessage(0, qv::kMessageError, "%s", Gb("没有纵表头").c_str());
        }
        return;
    }
    for (qv::HeaderColumnItem& item : print.columns) item.Caption = qv::PrintedHeaderCaption(item.Caption, false);
    for (qv::HeaderRowItem& item : print.rows) item.Caption = qv::PrintedHeaderCaption(item.Caption, true);
    // The values on screen, saved or not, in place of the record's.
    print.values = ScreenValueRows();
    auto preview = qv::ui::NewForm<TPreForm>();
    print.Print(*preview, true, record_, fields_);
}

void TFHBBJ::DHCXClick() {
    const qv::PrintLayoutList format = qv::UnitPrintFormatFile().ReadOrSay();
    if (format.State == qv::CodeFileState::Refused) return;  // named
    if (!format.Items.empty()) {
        auto sheet = qv::ui::NewForm<TDHDM_DY>();
        sheet->EnsureCreated();
        sheet->Preview().SetZoom(100);
        sheet->PrintUnitRecord(record_, static_cast<int>(fields_.size()), fields_, true);
        return;
    }
    // A structure that did not read (named) would show the unit without its codes.
    const std::optional<std::vector<qv::CodeStructureRecord>> structure =
        qv::ReadCodeStructureOrSay(qv::kAccessRead, std::numeric_limits<std::size_t>::max());
    if (!structure) return;
    auto editor = qv::ui::NewForm<TDHDM>();
    editor->SetCaption(Gb("单户代码查询"));
    editor->SetSource(Gb("当前数据库"), databaseName_);
    std::vector<std::uint8_t> record = record_;
    editor->Execute(static_cast<int>(structure->size()), *structure, recordNumber_, nullptr, false, false, record);
}

}  // namespace orvenda
