// The form's page work: the criteria page's refusals, checking, saving (the title keeps the
// directory, an extraction save recompiles the criteria), reading from and writing to other
// sources, declaring the participating tasks, and the two prints.

#include <cstdlib>

#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimationdefinition/TCSBDY.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "core/blocks/SourceTasks.h"
#include "core/context/TaskContext.h"
#include "core/crosstask/TPICK_NN.h"
#include "core/defpages/DefinitionHolds.h"
#include "core/defpageui/EditorLines.h"
#include "core/defpageui/FormulaGridCommands.h"
#include "core/defpageui/HeaderPageUi.h"
#include "core/defpageui/TextPageCommands.h"
#include "core/headerlayout/PageKinds.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/FormulaError.h"
#include "core/sources/TREAD_BT.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "exchange/transfer/TableWithFilesDelete.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/defprintform/TCSPreForm.h"
#include "printing/preview/TPreForm.h"

namespace orvenda {

using qv::Gb;

namespace {

void CsbdyInform(const char* utf8) { qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb(utf8).c_str()); }

std::string AnalFile(std::string_view stem, int table) { return qv::EstimationFileName(stem, table); }

bool InAnal(const std::string& name) { return qv::FileExistsIn(name, qv::Context().AnalFolder); }

}  // namespace

bool TCSBDY::CriteriaPageReachable() const {
    if (record_.ValueA > 0 && !InAnal(AnalFile("CSBRWB", table_))) {
        qv::ShowCodedMessage(qv::kMsgNoCrossTaskNote, qv::kMessageError);
        return false;
    }
    if (record_.Type == 'X') {
        CsbdyInform("(X)类报表不用设统计口径");
        return false;
    }
    const char type = record_.Type;
    const bool columns = type == 'C' || type == 'L' || type == 'V';
    const std::string header = type == 'C'   ? AnalFile("CSBHBTC", table_)
                               : type == 'F' ? AnalFile("CSBZBTF", table_)
                               : columns     ? AnalFile("CSBHBT", table_)
                                             : AnalFile("CSBZBT", table_);
    if (!InAnal(header)) {
        qv::ShowCodedMessage(columns ? qv::kMsgNoHorizontalHeader : qv::kMsgNoVerticalHeader, qv::kMessageError);
        return false;
    }
    return true;
}

void TCSBDY::SaveClick() {
    if (edit_.Modified() == kTitlePage && CurrentPage() != kTitlePage) {
        CsbdyInform("报表标题正在修改,不能存盘");
        return;
    }
    TableDefinitionForm::SaveClick();
}

int TCSBDY::WritePage(int page) {
    if (page == CurrentPage()) TakeIntoPage(page);
    switch (page) {
    case kTitlePage: return SaveTitle();
    case kColumnsPage:
    case kRowsPage: return SaveHeader(page);
    case kExtractionPage: return SaveExtraction();
    default: return TableDefinitionForm::WritePage(page);
    }
}

int TCSBDY::SaveTitle() {
    const bool titleModified = edit_.Modified() == kTitlePage;
    const char oldType = record_.Type;
    // The record as loaded (or last saved): another program's save of it since is not written over.
    const qv::TableParamRecord shown = record_;
    ReadTitlesInto(record_);
    const std::string& anal = qv::Context().AnalFolder;
    int count = 0;
    bool exists = false;
    {
        qv::r_open directory(qv::kEstimationTableDirectory, anal, qv::kAccessRead);
        exists = directory.IsOpen();
        if (exists) count = directory.RecordCount();
    }
    bool deleted = false;
    if (record_.Structure == 0 && (!exists || table_ > count)) {
        // A table that was never saved: nothing to write or delete.
    } else if (record_.Structure != 0) {
        record_.ValueB = static_cast<std::int16_t>(qv::ComputeCriteriaSpan(record_.Type, table_));
        qv::TableParamRecord old;
        if (exists) {
            qv::r_open directory(qv::kEstimationTableDirectory, anal, qv::kAccessRead);
            (void)qv::ReadTableParams(directory, table_, old);  // only for the notice below
        }
        if (!qv::WriteEstimationTable(table_, record_, &shown)) {
            record_ = shown;  // the typed titles stay on the page, read again at the next save
            return qv::kAnswerCancel;
        }
        if (exists && old.IsDefined() && old.ValueA != record_.ValueA) CsbdyInform("标题已修改,请检查提取公式和统计口径");
    } else {
        // What the delete takes is held from before its question: another program's save of it
        // meanwhile would go untold.
        qv::TableWithFilesDelete deletion(qv::kEstimationTableDirectory, anal, table_, qv::FormatText("*.%03d", table_));
        if (!deletion.Hold(&shown)) {
            record_ = shown;  // the typed titles stay on the page, read again at the next save
            return qv::kAnswerCancel;
        }
        if (qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNo, "%s", Gb("确实要删除吗?").c_str()) != qv::kAnswerYes) {
            ShowStoredTitles();
            ShareRecord();
            RefreshCaption();
            return qv::kAnswerYes;
        }
        if (!deletion.Run()) {
            record_ = shown;
            return qv::kAnswerCancel;
        }
        record_ = {};
        deleted = true;
    }
    if (deleted) {
        LoadPages();
        ParkPages();
        changed_ = true;
    }
    if (titleModified) changed_ = true;
    ShareRecord();
    const bool filling = edit_.Filling();
    edit_.SetFilling(true);
    if (CurrentPage() == kTitlePage) ShowTitles();
    // The header files follow the type letter: C and F use files of their own.
    if (!deleted) {
        ReloadTablePages((oldType == 'C') != (record_.Type == 'C'), (oldType == 'F') != (record_.Type == 'F'), false);
    }
    edit_.SetFilling(filling);
    RefreshCaption();
    return qv::kAnswerYes;
}

int TCSBDY::SaveHeader(int page) {
    const bool columns = page == kColumnsPage;
    const int bad = columns ? columns_->Save(false) : rows_->Save(false);
    if (bad > 0) {
        if (CurrentPage() == page) SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
        return qv::kAnswerCancel;
    }
    if (CurrentPage() == page) SzTable->SetMyModify(false);
    record_ = columns ? columns_->Record() : rows_->Record();
    ShareRecord();
    return qv::kAnswerYes;
}

int TCSBDY::SaveExtraction() {
    if (Formulas(kExtractionPage)->Save(false) != 0) return qv::kAnswerCancel;
    if (qv::ScopeNeedsTaskList(record_.ValueA)) RecompileCriteria();
    return qv::kAnswerYes;
}

void TCSBDY::RecompileCriteria() {
    const std::string& anal = qv::Context().AnalFolder;
    if (!InAnal(AnalFile("CSBSTT", table_))) return;
    // What the compile reads stays as read until its outcome is written, as in every save's compile.
    const qv::DefinitionHolds holds;
    qv::FH_KJ criteria(qv::FormulaBlockKind::EstimationCriteria);
    criteria.Load(table_, record_);
    if (const int bad = criteria.CompileCriteria(); bad != 0) {
        // Definitions that did not read (named) say nothing of the criteria: they stay as they are.
        if (criteria.DefinitionsUnread()) return;
        // Stale compiled criteria would be read against the new task list: they go, and the
        // person is shown which line no longer compiles.
        const std::string stale = anal + AnalFile("CSBSTTJG", table_);
        if (!qv::files::RemoveFile(stale)) {
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", (stale + Gb("不能删除,请另行删除")).c_str());
        }
        qv::ReportFormulaError(bad);
        return;
    }
    qv::r_open list(AnalFile("CSBRWB", table_), anal, qv::kAccessUpdate);
    if (!list.IsOpen()) return;
    list.SetUserInt(2, record_.ValueA);
    list.SetUserInt(3, criteria.SingleAssignment());
}

void TCSBDY::CheckClick() {
    if (edit_.Modified() == kTitlePage && CurrentPage() != kTitlePage) {
        CsbdyInform("报表标题正在修改,不能检查");
        return;
    }
    TableDefinitionForm::CheckClick();
}

bool TCSBDY::CopyTitlesFromSource() {
    // An estimation table's titles most often come from a base table's, as its headers do.
    if (qv::ui::NewForm<qv::TREAD_BT>()->CopyTitles(30, record_, qv::kSourceBaseTables) != 1) return false;
    if (qv::Context().CurrentTask.SetId.empty() && qv::ScopeAcrossTasks(record_.ValueA)) record_.ValueA = 0;
    return true;
}

bool TCSBDY::FormulasFromSource(int page) { return qv::GetFromSource(*Formulas(page)); }

void TCSBDY::WriteBlock(int page) {
    switch (page) {
    case kColumnsPage: qv::WriteTempFile(Columns()); break;
    case kRowsPage: qv::WriteTempFile(Rows()); break;
    case kFootPage: qv::WriteTempFile(*foot_); break;
    case kCriteriaPage: qv::WriteTempFile(*criteria_); break;
    default: qv::WriteTempFile(*Formulas(page)); break;
    }
}

void TCSBDY::XzRwClick() {
    if (CurrentPage() != kExtractionPage || !edit_.EditAllowed()) return;
    const int year = record_.ValueA < qv::kScopeYears ? std::atoi(qv::Context().CurrentYearText.c_str()) : 0;
    std::vector<qv::TaskRecord> chosen;
    if (qv::ui::NewForm<qv::orvenda::TPICK_NN>()->PickTasks(year, chosen) <= 0 || chosen.empty()) return;
    std::vector<std::string> lines;
    editorLines_->GetLines(lines);
    const int caret = std::clamp(editorLines_->CaretLine(), 0, static_cast<int>(lines.size()));
    const int top = editorLines_->TopLine();
    std::vector<std::string> declared;
    for (const qv::TaskRecord& task : chosen) {
        declared.push_back(qv::FormatText("$$%s.%s:[%s]", task.SetId.c_str(), task.Year.c_str(), task.Name.c_str()));
    }
    lines.insert(lines.begin() + caret, declared.begin(), declared.end());
    editorLines_->SetLines(lines);
    editorLines_->SetCaret(caret + static_cast<int>(declared.size()), 0);
    editorLines_->SetTopLine(top);
    Formulas(kExtractionPage)->ReadEditor();
    Formulas(kExtractionPage)->Attach(*editorLines_);
    Modified();
    ShowPageControls();
}

void TCSBDY::DKBBClick() {
    if (RefuseBlankTable(qv::kMessageInformation)) return;
    const std::string foot = qv::Context().AnalFolder + AnalFile("CSBBDS", table_);
    auto preview = qv::ui::NewForm<TPreForm>();
    const std::vector<qv::HeaderColumnItem>& items = columns_->Items();
    if (record_.Type == 'C') {
        // The label column (and the row numbers) with ten empty value columns.
        std::vector<qv::HeaderColumnItem> columns(items.begin(), items.begin() + 1);
        if (items.size() > 1 && items[1].Attrib == 'L') columns.push_back(items[1]);
        qv::HeaderColumnItem blank;
        blank.Caption = "  ";
        blank.Layer = 1;
        blank.Attrib = 'N';
        blank.Width = 10;
        columns.insert(columns.end(), 10, blank);
        qv::TableParamRecord record = record_;
        record.Columns = 10;
        preview->PrintTableFromMemory(record, columns, true, foot, nullptr, rows_->Items());
    } else if (record_.Type == 'F') {
        preview->PrintTableFromFile(record_, items, true, {}, {}, foot, {});
    } else {
        preview->PrintTableFromMemory(record_, items, true, foot, nullptr, rows_->Items());
    }
}

void TCSBDY::PrintfileClick() {
    const int page = CurrentPage();
    const PagePrint p = PrintOfPage(page);
    if (page == kFootPage) return;  // the foot text is not printed here
    const FormulaLines criteria = criteria_->Formulas();
    const bool withCriteria = page == kTitlePage || page == kCriteriaPage;
    qv::ui::NewForm<TCSPreForm>()->PrintEstimationTableDefinition(p.columns, p.record, p.rows, p.Formulas(0), p.Formulas(1),
                                                                  withCriteria ? &criteria : nullptr);
}

}  // namespace orvenda
