// The form's commands: checking, saving and abandoning a page, reading a page from another task
// or a block, writing it as a block, printing the definition and the blank tables.

#include <QtWidgets/QToolButton>

#include "codelib/definition/CodeFormulaPage.h"
#include "codelib/definition/CodeMeaningPage.h"
#include "codelib/definition/TFHB_DMDY.h"
#include "codelib/tableprint/TDPreForm.h"
#include "controls/richedit/KvlRichEdit.h"
#include "core/blocks/BlockFile.h"
#include "core/blocks/ItemKind.h"
#include "core/blocks/SourceTasks.h"
#include "core/context/TaskContext.h"
#include "core/defpageui/GridCells.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/sources/TDataSour.h"
#include "core/sources/WriteTempBlockFile.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"
#include "printing/defprintform/TCSPreForm.h"
#include "printing/pagelayout/PrintSettings.h"
#include "printing/unitprint/PrintUnitBasicInfo.h"
#include "printing/unitprint/TDHDM_DY.h"

namespace orvenda {

using qv::Gb;

namespace {

// The converted text goes in as the argument of "%s", so a percent sign in it is printed and not
// read as a format.
void Inform(const char* utf8) { qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb(utf8).c_str()); }

// Counts the records of the saved unit sheet in the task's parameter folder, not the rows in the
// grid. A file that does not open counts as 0, which sends DKBClick to the basic-information
// table.
int UnitFormatRecords() {
    qv::r_open file(qv::kUnitPrintFormatFileName, qv::Context().ParaFolder, qv::kAccessRead);
    return file.IsOpen() ? std::max(file.RecordCount(), 0) : 0;
}

}  // namespace

// The page edit state is handed WritePage as the writer, and its answer goes back to the caller
// unchanged. The grid's own modified mark is cleared only on a yes for the page on display,
// because SzTable then shows that page and no other. The Cancle button is set after every answer.
int TFHB_DMDY::SavePage(int page, bool asked) {
    const int answer = edit_.SavePage(page, asked, [&] { return WritePage(page); });
    if (answer == qv::kAnswerYes && page == CurrentPage()) SzTable->SetMyModify(false);
    Cancle->setEnabled(edit_.CancelEnabled());
    return answer;
}

// 0 means nothing wrong. Otherwise the result is the grid row at fault, or for the formulas the
// editor line. The false handed to CompileAuditFormulas makes it a compilation that writes no
// file.
int TFHB_DMDY::CheckPage(int page) {
    switch (page) {
    case kStructurePage: return CheckStructure();
    case kMeaningPage: return meanings_->CheckMeanings();
    case kFormulaPage: return formulas_->CompileAuditFormulas(false);
    default: return CheckFormat(page);
    }
}

// Takes the typed cells, then checks, then writes. Yes means written; cancel means the page is
// read-only, its check found a fault or the write did not succeed; no is kept for the meanings
// page when there is no enumerable field, so nothing to save.
int TFHB_DMDY::WritePage(int page) {
    // A page not on display was taken when it was left.
    if (page == CurrentPage()) TakePage(page);
    if (ReadOnlyPage(page)) return qv::kAnswerCancel;
    switch (page) {
    case kStructurePage:
        // The && and || order matters: SaveStructure runs only after a check that returned 0. The
        // list of enumerable fields is rebuilt only after the write, so a refused structure leaves
        // the meanings page's choice as it was.
        if (CheckStructure() != 0 || !SaveStructure(false)) return qv::kAnswerCancel;
        ListEnumerableFields();
        return qv::kAnswerYes;
    case kMeaningPage:
        if (enumerable_.empty()) return qv::kAnswerNo;
        if (meanings_->CheckMeanings() != 0 || !meanings_->SaveMeanings(false)) return qv::kAnswerCancel;
        return qv::kAnswerYes;
    case kFormulaPage: return formulas_->CompileAuditFormulas(true) == 0 ? qv::kAnswerYes : qv::kAnswerCancel;
    default: return CheckFormat(page) == 0 && SaveFormat(page, false) ? qv::kAnswerYes : qv::kAnswerCancel;
    }
}

void TFHB_DMDY::CheckClick() {
    const int page = CurrentPage();
    if (page == kMeaningPage && enumerable_.empty()) return;
    // The checks work on the lists and not on the cells, so the grid is taken into them first;
    // otherwise the previous contents would be judged.
    TakePage(page);
    const int bad = CheckPage(page);
    // A negative result names no row, so the grid stays where it is. The formula page has no grid
    // row to go to: its compilation puts the caret on the faulty line itself.
    if (bad > 0 && page != kFormulaPage) MoveToRow(bad);
    if (bad == 0) Inform("全部正确!");
}

void TFHB_DMDY::SaveClick() {
    const int page = CurrentPage();
    if (ReadOnlyPage(page)) {
        Inform("文件超过本页的容量,只能查看");
        return;
    }
    SavePage(page, true);
}

// Reloads the page on display from the task's files and throws away what was typed there. The
// order is: load the list, show it, then clear the modified marks, so that the marks end up clear
// whatever the refill did to them.
void TFHB_DMDY::CancleClick() {
    if (!qv::PageEditState::ConfirmAbandon()) return;
    const int page = CurrentPage();
    // The filling mark stays up from the first load to the last cell shown, across every branch
    // below, and comes down once at the end.
    edit_.SetFilling(true);
    switch (page) {
    case kStructurePage:
        LoadStructure();
        ShowStructure();
        // The choice of fields is derived from structure_, so it has to follow the reloaded
        // structure; otherwise it would still offer fields of the abandoned one.
        ListEnumerableFields();
        break;
    case kMeaningPage:
        meanings_->LoadMeanings();
        // LoadStructure and LoadFormat drop the remembered place themselves; for the meanings it
        // is done here, before they are shown.
        places_[kMeaningPage] = {};
        meanings_->ShowMeanings();
        break;
    case kFormulaPage: formulas_->LoadAuditFormulas(); break;
    default:
        LoadFormat(page);
        ShowFormat(page);
        break;
    }
    edit_.SetFilling(false);
    SzTable->SetMyModify(false);
    edit_.ClearModified();
    // The formulas are shown in the editor, so the grid is scrolled back to its first row only for
    // the other pages.
    if (page != kFormulaPage) {
        cells_->SetTopRow(1);
        MoveToRow(1);
        if (page == kMeaningPage) meanings_->FillMeaningWindow();
    }
    Cancle->setEnabled(false);
    ShowEditState();
    AllowEditing();
}

// Appends or inserts nothing itself: the source dialog, or the formula page, does the copying and
// reports a count. Only a count above 0 sets taken, so leaving the dialog without a choice does
// not mark the page modified.
void TFHB_DMDY::GetfileClick() {
    if (Locked()) return;
    const int page = CurrentPage();
    // Taken before the dialog opens, so that the item counts handed to CopyFromSource include the
    // rows just typed.
    TakePage(page);
    bool taken = false;
    switch (page) {
    case kStructurePage:
        taken = qv::ui::NewForm<qv::TDataSour>()->CopyFromSource(qv::kSourceCode, qv::kItemCodeFields, true, SzTable,
                                                                 static_cast<int>(structure_.size())) > 0;
        break;
    case kMeaningPage:
        if (qv::ui::NewForm<qv::TDataSour>()->CopyFromSource(qv::kSourceCode, qv::kItemCodeMeanings, false, SzTable,
                                                             meanings_->Count()) > 0) {
            // Two steps have to succeed here: rows copied by the dialog, and then at least one of
            // them accepted by the meanings page.
            taken = meanings_->TakeSourceMeanings() > 0;
        }
        break;
    case kFormulaPage:
        taken = formulas_->ReadSource() > 0;
        GsBoxLinePosChange(0, 0);
        break;
    default: {
        const int kind = page == kCodeFormatPage ? qv::kItemCodePrintLayout : qv::kItemUnitSheetLayout;
        taken = qv::ui::NewForm<qv::TDataSour>()->CopyFromSource(qv::kSourceCode, kind, true, SzTable,
                                                                 static_cast<int>(FormatItems(page).size())) > 0;
        break;
    }
    }
    if (!taken) return;
    Modified();
    if (page == kFormulaPage) {
        GsBox->setFocus();
        return;
    }
    if (page == kMeaningPage) meanings_->FillMeaningWindow();
    SzTable->setFocus();
    cells_->SetCol(1);
}

// The true handed to the save methods sends the page to a work block instead of the task's files.
// An empty structure, format or list of fields gives false, and then no block file is written.
void TFHB_DMDY::WriteFileClick() {
    const int page = CurrentPage();
    TakePage(page);
    bool written = false;
    switch (page) {
    case kStructurePage: written = SaveStructure(true); break;
    case kMeaningPage: written = !enumerable_.empty() && meanings_->SaveMeanings(true); break;
    case kFormulaPage: written = formulas_->SaveAuditFormulas(true); break;
    default: written = SaveFormat(page, true); break;
    }
    // The formulas are a text block, the other four pages are record blocks, so the extension
    // depends on the page.
    if (written) qv::WriteTempBlockFile(page == kFormulaPage ? qv::kTextBlockExtension : qv::kRecordBlockExtension);
}

// Says again why a page did not load and returns true, which stops the printing. A page with
// changes is let through, since it now holds what was typed and no longer the failed load.
bool TFHB_DMDY::PrintedPageUnread(int page) {
    if (edit_.Modified() == page) return false;
    if (page == kFormulaPage) {
        if (formulas_->Unread().empty()) return false;
        qv::ShowFileStructureFault(formulas_->Unread());
        return true;
    }
    const std::string& fault = formatFault_[static_cast<std::size_t>(page)];
    if (fault.empty()) return false;
    qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", fault.c_str());
    return true;
}

void TFHB_DMDY::PrintfileClick() {
    const int page = CurrentPage();
    TakePage(page);
    // A part that did not load is not printed empty: said again, and nothing printed.
    const std::vector<int> printed = page == kStructurePage
                                         ? std::vector<int>{kFormulaPage, kCodeFormatPage, kUnitFormatPage}
                                         : std::vector<int>{page};
    // Printing from the structure page also prints the formulas and both formats, so these three
    // are looked at; from another page only that page is. The first unread part ends the whole
    // print.
    for (const int part : printed) {
        if (PrintedPageUnread(part)) return;
    }
    // Kept in a local because its address is passed on; the calls that print no formulas pass
    // nullptr instead.
    const FormulaLines audit = formulas_->Lines();
    qv::TableParamRecord title;
    title.MainTitle = Gb("分户代码参数");
    // The empty spans stand for the parts left out, as PrintCodeDefinition takes every part in a
    // fixed position.
    const std::span<const qv::CodeStructureRecord> noFields;
    const std::span<const qv::PrintLayoutItem> noItems;
    const std::span<const qv::CodeMeaningRecord> noMeanings;
    auto print = qv::ui::NewForm<TCSPreForm>();
    switch (page) {
    case kStructurePage: print->PrintCodeDefinition(structure_, title, codeFormat_, unitFormat_, &audit, noMeanings); break;
    case kMeaningPage: {
        const int field = SelectedField();
        // Field numbers start at 1 and the vector at 0, hence the - 1. With no field selected the
        // title has no subtitle.
        if (field > 0) title.Subtitle = "$!" + structure_[static_cast<std::size_t>(field - 1)].Name;
        print->PrintCodeDefinition(noFields, title, noItems, noItems, nullptr, meanings_->List());
        break;
    }
    case kFormulaPage: print->PrintCodeDefinition(noFields, title, noItems, noItems, &audit, noMeanings); break;
    case kCodeFormatPage: print->PrintCodeDefinition(noFields, title, codeFormat_, noItems, nullptr, noMeanings); break;
    default: print->PrintCodeDefinition(noFields, title, noItems, unitFormat_, nullptr, noMeanings); break;
    }
}

// A change on whichever page blocks the blank tables, since they are printed without the form's
// lists being passed along.
void TFHB_DMDY::DKBBClick() {
    if (edit_.AnyModified()) {
        Inform("参数正在修改,不能打印空白表");
        return;
    }
    qv::ui::NewForm<TDPreForm>()->PrintCodeLibrary("");
}

// With a saved unit sheet the blank form follows that sheet, otherwise the basic information. Only
// the page that governs the form may block it: with 12 saved records a modified structure does not
// matter, with 0 it does. A modified unit sheet blocks it in both cases.
void TFHB_DMDY::DKBClick() {
    const bool sheet = UnitFormatRecords() > 0;
    const int modified = edit_.Modified();
    if (modified == kUnitFormatPage || (!sheet && modified == kStructurePage)) {
        Inform("参数正在修改,不能打印空单户企业表");
        return;
    }
    if (sheet) {
        qv::ui::NewForm<TDHDM_DY>()->PrintUnitRecord({}, 0, {}, true);
    } else {
        PrintSettings settings;
        PrintUnitBasicInfo({}, {}, settings, true, true);
    }
}

// The argument says whether the meanings have changes not yet saved.
void TFHB_DMDY::WriteTxtClick() { meanings_->WriteTxt(edit_.Modified() == kMeaningPage); }

}  // namespace orvenda
