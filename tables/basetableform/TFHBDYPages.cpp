// The form's page work: checking, saving (with the renumbering a header's new size brings),
// abandoning, reading from and writing to other sources, and the blank table.

#include <QtWidgets/QToolButton>

#include "controls/lists/ParaEditGrid.h"
#include "core/context/TaskContext.h"
#include "core/defpageui/HeaderPageUi.h"
#include "core/defpageui/EditorLines.h"
#include "core/defpageui/TextPageCommands.h"
#include "core/headerlayout/PageKinds.h"
#include "core/messages/CodedMessage.h"
#include "core/sources/TREAD_BT.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/defprintform/TCSPreForm.h"
#include "printing/preview/TPreForm.h"
#include "tables/basetableform/TFHBDY.h"
#include "tables/basetables/BaseTableDirectory.h"
#include "tables/basetables/CellNumbering.h"

namespace orvenda {

using qv::Gb;

namespace {

void Inform(const char* utf8) { qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb(utf8).c_str()); }

}  // namespace

// The writing itself is handed to edit_ as a callback. The Cancle button is set afterwards because
// a save changes whether there is still something to abandon.
int TFHBDY::SavePage(int page, bool asked) {
    const int answer = edit_.SavePage(page, asked, [&] { return WritePage(page); });
    Cancle->setEnabled(edit_.CancelEnabled());
    return answer;
}

void TFHBDY::SaveClick() { SavePage(CurrentPage(), true); }

// Writes one page and reduces the different results to two answers: kAnswerYes when it is stored,
// kAnswerCancel when it is not. The foot and formula pages report success as 0.
int TFHBDY::WritePage(int page) {
    switch (page) {
    case kTitlesPage: {
        ReadTitles();
        const qv::TitleSaveResult result = qv::SaveTitles(table_, record_);
        // Nothing on the other pages is touched before the titles are known to be stored.
        if (result == qv::TitleSaveResult::Failed) return qv::kAnswerCancel;
        if (result == qv::TitleSaveResult::Deleted) {
            // The table's files are gone: its pages show nothing (the inter-table pages stay).
            columns_->Load(table_, record_);
            rows_->Load(table_, record_);
            foot_->Load(table_, record_);
            formulas_[0]->Load(table_, record_);
            formulas_[1]->Load(table_, record_);
            // Load fills only the page objects. The parked grids and editor lines must be filled
            // from them as well, or turning to a page would bring back the contents of the deleted
            // table.
            columns_->ShowInGrid(qv::ui::kPixelsPerInch, parkedColumns_);
            rows_->ShowInGrid(qv::ui::kPixelsPerInch, parkedRows_);
            foot_->Attach(parkedLines_[0]);
            formulas_[0]->Attach(parkedLines_[1]);
            formulas_[1]->Attach(parkedLines_[2]);
        }
        ShareRecord();
        // The filling flag is put back to its former value and not simply cleared, since this can
        // run while a caller is already filling the form.
        const bool filling = edit_.Filling();
        edit_.SetFilling(true);
        if (CurrentPage() == kTitlesPage) ShowTitles();
        edit_.SetFilling(filling);
        MakeCaptionText();
        SetFormCaption(kTitlesPage);
        return qv::kAnswerYes;
    }
    case kColumnsPage:
    case kRowsPage: return SaveHeader(page);
    case kFootPage: return foot_->Save(false) == 0 ? qv::kAnswerYes : qv::kAnswerCancel;
    default: return FormulaPage(page)->Save(false) == 0 ? qv::kAnswerYes : qv::kAnswerCancel;
    }
}

// Saves one header page and, if that changed the table's size, carries the new size through the
// cell numbers, the compiled formulas and the records held by the other pages. A save that keeps
// the size ends early, before any renumbering.
int TFHBDY::SaveHeader(int page) {
    const bool columns = page == kColumnsPage;
    const int bad = columns ? columns_->Save(false) : rows_->Save(false);
    if (bad > 0) {
        // The result is the row at fault. It is held to the last grid row: with RowCount 5, a
        // fault in row 7 puts the cursor on row 4. Both header pages share SzTable, so the cursor
        // moves only if this page is the one shown.
        if (CurrentPage() == page) SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
        return qv::kAnswerCancel;
    }
    if (CurrentPage() == page) SzTable->SetMyModify(false);
    const qv::TableParamRecord& saved = columns ? columns_->Record() : rows_->Record();
    // The page's own record already has the new size while record_ still has the old one, and that
    // difference is the test. With 6 columns in record_ and 8 in the page's record, the table was
    // resized.
    const bool resized = columns ? saved.Columns != record_.Columns : saved.Rows != record_.Rows;
    if (!resized) return qv::kAnswerYes;
    if (columns) {
        // Only the dimension this page governs is taken over; the other one in the page's copy may
        // not be current.
        record_.Columns = saved.Columns;
    } else {
        record_.Rows = saved.Rows;
    }
    // The header save wrote the new size into the directory: every table's first cell moves,
    // and the later tables' compiled formulas with it.
    const qv::CellRenumbering renumbering = qv::RenumberTableCells(table_, &record_);
    // Must follow the renumbering, whose result tells how far the cells moved.
    qv::AdjustFormulasAfterResize(renumbering, table_);
    // Each page object keeps its own record. Without this step a later save from another page
    // would work with the old size and old cell positions, and could be mistaken for another
    // resize.
    for (qv::TableParamRecord* copy : {&columns_->Record(), &rows_->Record(), &foot_->Record(), &formulas_[0]->Record(),
                                       &formulas_[1]->Record(), &formulas_[2]->Record(), &formulas_[3]->Record()}) {
        copy->Rows = record_.Rows;
        copy->Columns = record_.Columns;
        copy->ValueA = record_.ValueA;
        copy->ValueB = record_.ValueB;
    }
    return qv::kAnswerYes;
}

void TFHBDY::CheckClick() {
    const int page = CurrentPage();
    int bad = 0;
    // Header pages put the cursor on the faulty row. Formula pages are compiled as part of their
    // check, and their cursor is not moved here.
    if (page == kColumnsPage || page == kRowsPage) {
        bad = page == kColumnsPage ? columns_->Check() : rows_->Check();
        if (bad > 0) SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
    } else if (qv::FH_GS* formulas = FormulaPage(page)) {
        bad = formulas->CheckAndCompile();
    }
    if (bad == 0) Inform("全部正确");
}

void TFHBDY::ReloadTableRecord() {
    // Emptied first and again on failure, so neither the old titles nor a half-read record remains
    // when the directory cannot be opened or has no entry for this table.
    record_ = {};
    qv::r_open directory(qv::kBaseTableDirectory, qv::Context().ParaFolder, qv::kAccessRead);
    if (!directory.IsOpen() || qv::ReadTableParams(directory, table_, record_) == 0) record_ = {};
}

void TFHBDY::CancleClick() {
    // The question comes before anything is reloaded; after this point the typed changes are lost.
    if (!qv::PageEditState::ConfirmAbandon()) return;
    const int page = CurrentPage();
    // Set for the whole reload, so that filling the controls is not taken for typing.
    edit_.SetFilling(true);
    switch (page) {
    case kTitlesPage:
        // ShowTitles works from record_, so the stored record has to be read back first.
        ReloadTableRecord();
        ShowTitles();
        break;
    case kColumnsPage:
        columns_->Load(table_, record_);
        qv::ShowInGrid(*columns_, SzTable->logicalDpiY(), *SzTable);
        SzTable->SetMyModify(false);
        break;
    case kRowsPage:
        rows_->Load(table_, record_);
        qv::ShowInGrid(*rows_, SzTable->logicalDpiY(), *SzTable);
        SzTable->SetMyModify(false);
        break;
    case kFootPage:
        foot_->Load(table_, record_);
        foot_->Attach(*editorLines_);
        break;
    default:
        // The inter-table formulas belong to the task and not to one table, and are kept under
        // table 0.
        FormulaPage(page)->Load(page >= kInterAuditPage ? 0 : table_, record_);
        FormulaPage(page)->Attach(*editorLines_);
        break;
    }
    SzTable->OnKeyPress = [this](char& key) { qv::ui::Guarded([&] { SzTableKeyPress(key); }); };
    edit_.SetFilling(false);
    ShowBlockStatus();
    // Cleared last, after the page has been refilled, so that nothing done on the way leaves the
    // page marked as changed.
    edit_.ClearModified();
    ShowPageControls();
}

void TFHBDY::GetfileClick() {
    if (!edit_.EditAllowed()) return;
    const int page = CurrentPage();
    bool taken = false;
    switch (page) {
    case kTitlesPage:
        // Only a result of 1 means that titles were taken. Any other result leaves the page as it
        // was, without a mark.
        if (qv::ui::NewForm<qv::TREAD_BT>()->CopyTitles(10, record_) == 1) {
            const bool filling = edit_.Filling();
            edit_.SetFilling(true);
            ShowTitles();
            edit_.SetFilling(filling);
            taken = true;
        }
        break;
    case kColumnsPage:
        // What was typed into the grid is brought into the page first; otherwise the block would
        // be taken into older contents and the typing would be lost.
        columns_->ReadGrid();
        taken = qv::GetFromSource(*columns_);
        break;
    case kRowsPage:
        rows_->ReadGrid();
        taken = qv::GetFromSource(*rows_);
        break;
    case kFootPage: break;
    default:
        taken = qv::GetFromSource(*FormulaPage(page));
        GsBoxLinePosChange(0, 0);
        break;
    }
    // A source that was not chosen or not read ends here, so the page does not count as changed.
    if (!taken) return;
    Modified();
    ShowBlockStatus();
    ShowPageControls();
}

void TFHBDY::WriteFileClick() {
    switch (CurrentPage()) {
    case kTitlesPage: break;
    case kColumnsPage: qv::WriteTempFile(*columns_); break;
    case kRowsPage: qv::WriteTempFile(*rows_); break;
    case kFootPage: qv::WriteTempFile(*foot_); break;
    default: qv::WriteTempFile(*FormulaPage(CurrentPage())); break;
    }
}

void TFHBDY::DKBBClick() {
    if (RefuseBlankTable(edit_.AnyModified(), columns_->Count(), rows_->Count(), qv::kMessageInformation)) return;
    // The foot is passed as a file name and so comes from the saved text, while both headers are
    // taken from the pages in memory.
    const std::string foot = qv::Context().ParaFolder + qv::FootTextFileName(qv::DefinitionPageKind::BaseTable, table_);
    auto preview = qv::ui::NewForm<TPreForm>();
    // Type holds the letter of the small header combo: 'N' prints the table alone, other letters
    // go through the unit table with its unit texts left empty.
    if (record_.Type == 'N') {
        preview->PrintTableFromMemory(record_, columns_->Items(), true, foot, nullptr, rows_->Items());
    } else {
        preview->PrintUnitTable(record_, columns_->Items(), true, {}, {}, foot, nullptr, rows_->Items());
    }
}

void TFHBDY::PrintfileClick() {
    const int page = CurrentPage();
    // Brings what is on the screen into the page object before its items or lines are read, so the
    // print shows the latest typing.
    TakeIntoPage(page);
    auto print = qv::ui::NewForm<TCSPreForm>();
    // Empty spans stand for the header that a single page does not print.
    const std::span<const qv::HeaderColumnItem> noColumns;
    const std::span<const qv::HeaderRowItem> noRows;
    switch (page) {
    case kTitlesPage: {
        // The whole definition as it stands on the pages, saved or not.
        qv::TableParamRecord titles = record_;
        // Reads into a copy, so printing leaves record_ alone even when blank titles empty the
        // result.
        ReadTitlesInto(titles);
        // Held in locals because the print call takes their addresses; they must live until it
        // returns.
        const FormulaLines audit = formulas_[0]->SourceLines();
        const FormulaLines compute = formulas_[1]->SourceLines();
        print->PrintTableDefinition(columns_->Items(), titles, rows_->Items(), &audit, &compute, nullptr, nullptr);
        break;
    }
    case kColumnsPage: print->PrintTableDefinition(columns_->Items(), record_, noRows, nullptr, nullptr, nullptr, nullptr); break;
    case kRowsPage: print->PrintTableDefinition(noColumns, record_, rows_->Items(), nullptr, nullptr, nullptr, nullptr); break;
    case kFootPage: break;  // the foot text is not printed here
    case kAuditPage:
    case kComputePage: {
        const FormulaLines lines = FormulaPage(page)->SourceLines();
        // The position of the argument decides the heading: audit, compute, inter-table audit,
        // inter-table compute. A null leaves that part out.
        print->PrintTableDefinition(noColumns, record_, noRows, page == kAuditPage ? &lines : nullptr,
                                    page == kComputePage ? &lines : nullptr, nullptr, nullptr);
        break;
    }
    default: {
        const FormulaLines lines = FormulaPage(page)->SourceLines();
        // Inter-table formulas have no table of their own, so they are printed under an empty
        // record that carries nothing but a title.
        qv::TableParamRecord titled;
        titled.MainTitle = Gb(page == kInterAuditPage ? "分户报表表间审核公式" : "分户报表表间运算公式");
        print->PrintTableDefinition(noColumns, titled, noRows, nullptr, nullptr, page == kInterAuditPage ? &lines : nullptr,
                                    page == kInterComputePage ? &lines : nullptr);
        break;
    }
    }
}

}  // namespace orvenda
