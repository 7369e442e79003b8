// The definition form's page work: saving a tab (the title keeps the directory BT.JBB, a blank
// title deletes the table with every file of its number), checking, abandoning, reading from and
// writing to other sources, and the two prints.

#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "analysis/estimation/EstimationTables.h"
#include "analysis/simple/SimpleTableFiles.h"
#include "analysis/simpleform/TJBBDY.h"
#include "analysis/simpleform/TotalRowPageUi.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/context/TaskContext.h"
#include "core/defpageui/EditorLines.h"
#include "core/defpageui/FormulaGridCommands.h"
#include "core/defpageui/HeaderPageUi.h"
#include "core/defpageui/TextPageCommands.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/sources/TREAD_BT.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/defprintform/TCSPreForm.h"
#include "printing/preview/TPreForm.h"

namespace orvenda {

using qv::Gb;

namespace {

void JbbdyInform(const char* utf8) { qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb(utf8).c_str()); }

std::string JbbdyFile(std::string_view stem, int table) { return qv::SimpleTableFileName(stem, table); }

}  // namespace

int TJBBDY::SaveTab(int tab, bool asked) {
    const int answer = edit_.SavePage(tab, asked, [&] { return WriteTab(tab); });
    Cancle->setEnabled(edit_.CancelEnabled());
    Panel->setText(qv::ui::ToQString(edit_.PanelText()));
    return answer;
}

void TJBBDY::SaveClick() {
    // Only the modified tab holds anything to save; another one shown is locked.
    if (edit_.AnyModified() && edit_.Modified() != CurrentTab()) return;
    SaveTab(CurrentTab(), true);
}

int TJBBDY::WriteTab(int tab) {
    if (tab == CurrentTab()) TakeIntoPage(tab);
    switch (tab) {
    case kTitleTab: return SaveTitle();
    case kHeaderTab: return SaveHeader();
    case kTotalRowsTab: {
        const int bad = totals_->Save(false);
        if (bad != 0) {
            if (bad > 0 && CurrentTab() == tab) SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
            return qv::kAnswerCancel;
        }
        if (CurrentTab() == tab) SzTable->SetMyModify(false);
        return qv::kAnswerYes;
    }
    case kFootTab: return foot_->Save(false) == 0 ? qv::kAnswerYes : qv::kAnswerCancel;
    case kExtractionTab: {
        const int bad = extraction_->Save(false);
        if (bad != 0) {
            if (CurrentTab() == tab) SzTable->SetRow(std::clamp(bad, 1, std::max(1, SzTable->RowCount() - 1)));
            return qv::kAnswerCancel;
        }
        if (CurrentTab() == tab) SzTable->SetMyModify(false);
        return qv::kAnswerYes;
    }
    default: return qv::kAnswerNo;
    }
}

int TJBBDY::SaveTitle() {
    const bool titleModified = edit_.Modified() == kTitleTab;
    ReadTitleFields(record_);
    const std::string& jstj = qv::Context().JstjFolder;
    int count = 0;
    bool exists = false;
    qv::TableParamRecord old;
    {
        qv::r_open directory(qv::kSimpleTableDirectory, jstj, qv::kAccessRead);
        exists = directory.IsOpen();
        if (exists) {
            count = directory.RecordCount();
            if (table_ <= count) qv::ReadTableParams(directory, table_, old);
        }
    }
    bool deleted = false;
    if (record_.Structure != 0) {
        if (!qv::WriteTableRecord(qv::kSimpleTableDirectory, jstj, table_, record_)) return qv::kAnswerCancel;
        if (exists && old.IsDefined() && old.ValueA != record_.ValueA) JbbdyInform("标题已修改,请检查提取公式");
    } else if (exists && table_ <= count) {
        if (qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNo, "%s", Gb("确实要删除吗?").c_str()) != qv::kAnswerYes) {
            ReloadTableRecord();
            const bool filling = edit_.Filling();
            edit_.SetFilling(true);
            ShowTitleFields();
            edit_.SetFilling(filling);
            ShareRecord();
            MakeCaption();
            return qv::kAnswerYes;
        }
        if (!qv::DeleteTableWithFiles(qv::kSimpleTableDirectory, jstj, table_)) return qv::kAnswerCancel;
        record_ = {};
        deleted = true;
    }
    // A title never saved and now blank: nothing to write or delete.
    if (deleted) {
        const bool filling = edit_.Filling();
        edit_.SetFilling(true);
        LoadPages();
        ParkPages();
        edit_.SetFilling(filling);
        changed_ = true;
    }
    if (titleModified) changed_ = true;
    ShareRecord();
    MakeCaption();
    return qv::kAnswerYes;
}

int TJBBDY::SaveHeader() {
    const int bad = header_->Save(false);
    if (bad > 0) {
        if (CurrentTab() == kHeaderTab) SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
        return qv::kAnswerCancel;
    }
    if (CurrentTab() == kHeaderTab) SzTable->SetMyModify(false);
    // The data-column count the header page wrote into BT.JBB goes to every page.
    record_.Rows = header_->Record().Rows;
    record_.Columns = header_->Record().Columns;
    ShareRecord();
    return qv::kAnswerYes;
}

void TJBBDY::CheckClick() {
    const int tab = CurrentTab();
    int bad = 0;
    if (tab == kHeaderTab) {
        bad = header_->Check();
    } else if (tab == kTotalRowsTab) {
        bad = totals_->Check();
    } else if (tab == kExtractionTab) {
        bad = extraction_->Check();
    }
    if (bad > 0 && tab != kTitleTab && tab != kFootTab) SzTable->SetRow(std::clamp(bad, 1, std::max(1, SzTable->RowCount() - 1)));
    if (bad == 0) JbbdyInform("全部正确");
}

void TJBBDY::ReloadTableRecord() {
    record_ = {};
    qv::r_open directory(qv::kSimpleTableDirectory, qv::Context().JstjFolder, qv::kAccessRead);
    if (!directory.IsOpen() || qv::ReadTableParams(directory, table_, record_) == 0) record_ = {};
}

void TJBBDY::CancleClick() {
    if (!qv::PageEditState::ConfirmAbandon()) return;
    const int tab = CurrentTab();
    edit_.SetFilling(true);
    const int ppi = qv::ui::ScreenPixelsPerInch();
    switch (tab) {
    case kTitleTab:
        ReloadTableRecord();
        ShowTitleFields();
        break;
    case kHeaderTab:
        header_->Load(table_, record_);
        qv::ShowInGrid(*header_, ppi, *SzTable);
        SzTable->SetMyModify(false);
        break;
    case kTotalRowsTab:
        totals_->Load(table_, record_);
        qv::ShowInGrid(*totals_, ppi, *SzTable);
        SzTable->SetMyModify(false);
        break;
    case kFootTab:
        foot_->Load(table_, record_);
        foot_->Attach(*editorLines_);
        break;
    case kExtractionTab:
        extraction_->Load(table_, record_);
        qv::ShowInGrid(*extraction_, ppi, *SzTable);
        SzTable->SetMyModify(false);
        break;
    default: break;
    }
    SzTable->OnKeyPress = [this](char& key) { qv::ui::Guarded([&] { SzTableKeyPress(key); }); };
    edit_.SetFilling(false);
    edit_.ClearModified();
    EnterTab();
}

void TJBBDY::CopyTitlesFromTable() {
    if (qv::ui::NewForm<qv::TREAD_BT>()->CopyTitles(static_cast<int>(qv::DefinitionPageKind::SimpleTable), record_) != 1) return;
    if (qv::Context().CurrentTask.SetId.empty() && record_.ValueA >= 10000) record_.ValueA = 0;
    const bool filling = edit_.Filling();
    edit_.SetFilling(true);
    ShowTitleFields();
    edit_.SetFilling(filling);
    Modified();
}

void TJBBDY::GetfileClick() {
    if (!edit_.EditAllowed()) return;
    bool taken = false;
    switch (CurrentTab()) {
    case kTitleTab: CopyTitlesFromTable(); return;
    case kHeaderTab:
        header_->ReadGrid();
        taken = qv::GetFromSource(*header_);
        break;
    case kTotalRowsTab:
        totals_->ReadGrid();
        taken = qv::GetFromSource(*totals_);
        break;
    case kExtractionTab: taken = qv::GetFromSource(*extraction_); break;
    default: break;
    }
    if (!taken) return;
    Modified();
    EnterTab();
}

void TJBBDY::WriteFileClick() {
    switch (CurrentTab()) {
    case kHeaderTab: qv::WriteTempFile(*header_); break;
    case kTotalRowsTab: qv::WriteTempFile(*totals_); break;
    case kFootTab: qv::WriteTempFile(*foot_); break;
    case kExtractionTab: qv::WriteTempFile(*extraction_); break;
    default: break;
    }
}

void TJBBDY::PrintfileClick() {
    TakeIntoPage(CurrentTab());
    std::vector<qv::TotalRowItem> totals;
    if (qv::HasSeveralTotalRows(record_)) {
        for (int i = 0; i < totals_->Count(); ++i) totals.push_back(totals_->Row(i));
    }
    const std::vector<std::string> lines = extraction_->Formulas();
    qv::ui::NewForm<TCSPreForm>()->PrintSimpleTableDefinition(header_->Items(), record_, totals, &lines);
}

void TJBBDY::DKBBClick() {
    if (edit_.AnyModified()) {
        JbbdyInform("参数正在修改,不能打印空白表");
        return;
    }
    if (header_->Count() == 0) {
        JbbdyInform("没有横表头,不能打印空白表");
        return;
    }
    const std::string foot = qv::Context().JstjFolder + JbbdyFile(qv::kSimpleFootTextStem, table_);
    qv::ui::NewForm<TPreForm>()->PrintTableFromFile(record_, header_->Items(), true, {}, {}, foot, {});
}

}  // namespace orvenda
