// The definition form's page work: saving a tab (the title keeps the directory BT.JBB, a blank
// title deletes the table with every file of its number), checking, reading from and writing to
// other sources, and the two prints.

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
#include "core/defpages/HeaderFiles.h"
#include "core/defpages/HeaderPage.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/sources/TREAD_BT.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "exchange/transfer/TableWithFilesDelete.h"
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

void TJBBDY::SaveClick() {
    // Only the modified tab holds anything to save; another one shown is locked.
    if (edit_.AnyModified() && edit_.Modified() != CurrentTab()) return;
    TableDefinitionForm::SaveClick();
}

int TJBBDY::WritePage(int tab) {
    if (tab == CurrentTab()) TakeIntoPage(tab);
    switch (tab) {
    case kTitleTab: return SaveTitle();
    case kHeaderTab: return SaveHeader();
    default: return TableDefinitionForm::WritePage(tab);
    }
}

int TJBBDY::SaveTitle() {
    const bool titleModified = edit_.Modified() == kTitleTab;
    // The record as loaded (or last saved): another program's save of it since is not written over.
    const qv::TableParamRecord shown = record_;
    ReadTitlesInto(record_);
    const std::string& jstj = qv::Context().JstjFolder;
    int count = 0;
    bool exists = false;
    qv::TableParamRecord old;
    {
        qv::r_open directory(qv::kSimpleTableDirectory, jstj, qv::kAccessRead);
        exists = directory.IsOpen();
        if (exists) {
            count = directory.RecordCount();
            if (table_ <= count) (void)qv::ReadTableParams(directory, table_, old);  // one that did not read compares as blank
        }
    }
    bool deleted = false;
    if (record_.Structure != 0) {
        if (!qv::WriteTableRecord(qv::kSimpleTableDirectory, jstj, table_, record_, &shown)) {
            record_ = shown;  // the typed titles stay on the page, read again at the next save
            return qv::kAnswerCancel;
        }
        if (exists && old.IsDefined() && old.ValueA != record_.ValueA) JbbdyInform("标题已修改,请检查提取公式");
    } else if (exists && table_ <= count) {
        // What the delete takes is held from before its question: another program's save of it
        // meanwhile would go untold.
        qv::TableWithFilesDelete deletion(qv::kSimpleTableDirectory, jstj, table_, qv::FormatText("*.%03d", table_));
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
    RefreshCaption();
    return qv::kAnswerYes;
}

int TJBBDY::SaveHeader() {
    const int bad = columns_->Save(false);
    if (bad > 0) {
        if (CurrentTab() == kHeaderTab) SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
        return qv::kAnswerCancel;
    }
    if (CurrentTab() == kHeaderTab) SzTable->SetMyModify(false);
    // The data-column count the header page wrote into BT.JBB goes to every page.
    record_.Rows = columns_->Record().Rows;
    record_.Columns = columns_->Record().Columns;
    ShareRecord();
    return qv::kAnswerYes;
}

bool TJBBDY::CopyTitlesFromSource() {
    if (qv::ui::NewForm<qv::TREAD_BT>()->CopyTitles(static_cast<int>(qv::DefinitionPageKind::SimpleTable), record_) != 1) return false;
    if (qv::Context().CurrentTask.SetId.empty() && record_.ValueA >= 10000) record_.ValueA = 0;
    return true;
}

void TJBBDY::WriteBlock(int tab) {
    switch (tab) {
    case kHeaderTab: qv::WriteTempFile(Header()); break;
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
    qv::ui::NewForm<TCSPreForm>()->PrintSimpleTableDefinition(columns_->Items(), record_, totals, &lines);
}

void TJBBDY::DKBBClick() {
    if (edit_.AnyModified()) {
        JbbdyInform("参数正在修改,不能打印空白表");
        return;
    }
    // A header that did not read has no items to show, which is not a table without a header.
    if (const qv::HeaderFileRead& read = columns_->FileRead(); qv::HeaderFileRefused(read.Result)) {
        qv::ShowFileOpenFault(read.Path, read.Result);
        return;
    }
    if (columns_->Count() == 0) {
        JbbdyInform("没有横表头,不能打印空白表");
        return;
    }
    const std::string foot = qv::Context().JstjFolder + JbbdyFile(qv::kSimpleFootTextStem, table_);
    qv::ui::NewForm<TPreForm>()->PrintTableFromFile(record_, columns_->Items(), true, {}, {}, foot, {});
}

}  // namespace orvenda
