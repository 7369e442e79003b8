#include "core/defpageui/TableDefinitionForm.h"

#include <algorithm>
#include <cstdio>

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "controls/lists/DirectionArrow.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/TCEOTabControl.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/defpages/HeaderPageCommands.h"
#include "core/defpageui/EditorLines.h"
#include "core/defpageui/FormulaSearch.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

using ui::ToQString;

namespace {

std::vector<PageEditState::PageNames> DefinitionPageNames() {
    const char* locked[] = {"报表标题", "横表头", "纵表头", "表底说明", "审核公式", "运算公式", "表间审核公式", "表间运算公式"};
    const char* changed[] = {"标题", "横表头", "纵表头", "表底说明", "审核公式", "运算公式", "表间审核公式", "表间运算公式"};
    std::vector<PageEditState::PageNames> names;
    for (int i = 0; i < TableDefinitionForm::kPageCount; ++i) names.push_back({Gb(locked[i]), Gb(changed[i])});
    return names;
}

DefinitionForm::Layout DefinitionFrameOf(const TableDefinitionForm::Profile& profile) {
    DefinitionForm::Layout layout;
    layout.tabName = profile.tabName;
    for (const TableDefinitionForm::PageInfo& page : profile.pages) layout.tabCaptions.push_back(Gb(page.caption));
    layout.panelText = Gb("允许编辑");
    layout.autoPaginate = profile.autoPaginate;
    return layout;
}

void InformDefinition(const char* utf8) { ShowCodedMessage(kMsgNone, kMessageInformation, "%s", Gb(utf8).c_str()); }

}  // namespace

TableDefinitionForm::TableDefinitionForm(QWidget* parent, const Profile& profile)
    : DefinitionForm(parent, DefinitionFrameOf(profile)), edit_(DefinitionPageNames()), profile_(profile) {
    SetHelpContext(profile_.pages[kTitlesPage].help);
    Tabs = PageTab;
    Tabs->OnChanging = [this](bool& allow) { ui::Guarded([&] { TabChanging(allow); }); };
    Tabs->OnChange = [this] { ui::Guarded([this] { TabChange(); }); };
    HidePageControls();
}

TableDefinitionForm::~TableDefinitionForm() = default;

int TableDefinitionForm::PixelsPerInch() const { return ui::ScreenPixelsPerInch(); }

void TableDefinitionForm::FormCreate() { ScaleToScreen(PixelsPerInch()); }

void TableDefinitionForm::EditTable(int n, TableParamRecord& record) {
    EnsureCreated();
    table_ = n;
    record_ = record;
    MakeCaptionText();
    MakePages();
    ShowModal();
    record = record_;
    SzTable->OnKeyPress = nullptr;
    for (auto& page : formulas_) page.reset();
    foot_.reset();
    rows_.reset();
    columns_.reset();
}

int TableDefinitionForm::CurrentPage() const { return Tabs->TabIndex(); }

void TableDefinitionForm::MakeCaptionText() {
    const std::string& title = text::TrimRight(record_.Subtitle).empty() ? record_.MainTitle : record_.Subtitle;
    std::string expanded;
    ExpandTitleMacros(title, expanded, Context().CurrentYearText, Context().CurrentPeriod);
    captionText_ = std::string(1, BaseTableLetter(table_)) + "." + expanded;
}

void TableDefinitionForm::SetFormCaption(int page) {
    const char* format = page == kInterAuditPage     ? profile_.interAuditCaption
                         : page == kInterComputePage ? profile_.interComputeCaption
                                                     : profile_.caption;
    const std::string gbFormat = Gb(format);
    const std::size_t at = gbFormat.find("%s");
    SetCaption(gbFormat.substr(0, at) + captionText_ + gbFormat.substr(at + 2));
}

void TableDefinitionForm::FormShow() {
    ArrowClick();
    for (int tab = 0; tab < kPageCount; ++tab) Tabs->SetImage(tab, tab == 0 ? 1 : 0);
    edit_.SetFilling(true);
    columns_->Load(table_, record_);
    rows_->Load(table_, record_);
    foot_->Load(table_, record_);
    formulas_[0]->Load(table_, record_);
    formulas_[1]->Load(table_, record_);
    formulas_[2]->Load(0, record_);
    formulas_[3]->Load(0, record_);
    // Every page rests on cells or lines of its own until its tab is shown.
    columns_->ShowInGrid(ui::kPixelsPerInch, parkedColumns_);
    rows_->ShowInGrid(ui::kPixelsPerInch, parkedRows_);
    foot_->Attach(parkedLines_[0]);
    for (std::size_t i = 0; i < formulas_.size(); ++i) formulas_[i]->Attach(parkedLines_[i + 1]);
    ShowTitles();
    edit_.SetFilling(false);
    edit_.ClearModified();
    Tabs->SetTabIndex(kTitlesPage);
    ShowPage(kTitlesPage);
}

void TableDefinitionForm::ReloadTablePages(bool columns, bool rows, bool rest) {
    const bool filling = edit_.Filling();
    edit_.SetFilling(true);
    const int shown = CurrentPage();
    if (columns) {
        columns_->Load(table_, record_);
        if (shown == kColumnsPage) {
            ShowHeaderInGrid(kColumnsPage, PixelsPerInch());
        } else {
            columns_->ShowInGrid(ui::kPixelsPerInch, parkedColumns_);
        }
    }
    if (rows) {
        rows_->Load(table_, record_);
        if (shown == kRowsPage) {
            ShowHeaderInGrid(kRowsPage, PixelsPerInch());
        } else {
            rows_->ShowInGrid(ui::kPixelsPerInch, parkedRows_);
        }
    }
    if (rest) {
        foot_->Load(table_, record_);
        formulas_[0]->Load(table_, record_);
        formulas_[1]->Load(table_, record_);
        foot_->Attach(parkedLines_[0]);
        formulas_[0]->Attach(parkedLines_[1]);
        formulas_[1]->Attach(parkedLines_[2]);
    }
    edit_.SetFilling(filling);
}

void TableDefinitionForm::TabChanging(bool& allowChange) {
    const int page = CurrentPage();
    // A new table has no structure until its titles are saved.
    if (page == kTitlesPage && record_.Structure == 0) {
        allowChange = false;
        return;
    }
    TakePage(page);
    HidePageControls();
    Tabs->SetImage(page, 0);
}

void TableDefinitionForm::TakeIntoPage(int page) {
    switch (page) {
    case kColumnsPage: columns_->ReadGrid(); break;
    case kRowsPage: rows_->ReadGrid(); break;
    case kFootPage: foot_->ReadEditor(); break;
    case kAuditPage:
    case kComputePage:
    case kInterAuditPage:
    case kInterComputePage: FormulaPageAt(page)->ReadEditor(); break;
    default: break;
    }
}

void TableDefinitionForm::TakePage(int page) {
    TakeIntoPage(page);
    const bool filling = edit_.Filling();
    edit_.SetFilling(true);
    switch (page) {
    case kColumnsPage: columns_->ShowInGrid(ui::kPixelsPerInch, parkedColumns_); break;
    case kRowsPage: rows_->ShowInGrid(ui::kPixelsPerInch, parkedRows_); break;
    case kFootPage: foot_->Attach(parkedLines_[0]); break;
    case kAuditPage:
    case kComputePage:
    case kInterAuditPage:
    case kInterComputePage:
        FormulaPageAt(page)->Attach(parkedLines_[static_cast<std::size_t>(page - kAuditPage + 1)]);
        break;
    default: break;
    }
    edit_.SetFilling(filling);
}

void TableDefinitionForm::TabChange() { ShowPage(CurrentPage()); }

void TableDefinitionForm::BindKeys() {
    SzTable->OnKeyPress = [this](char& key) { ui::Guarded([&] { SzTableKeyPress(key); }); };
}

void TableDefinitionForm::ShowPage(int page) {
    edit_.SetCurrent(page);
    edit_.SetFilling(true);
    SetFormCaption(page);
    SetHelpContext(profile_.pages[static_cast<std::size_t>(page)].help);
    const PageInfo& info = profile_.pages[static_cast<std::size_t>(page)];
    Printfile->setText(ToQString(Gb(info.print)));
    Printfile->setToolTip(Printfile->text());
    Printfile->setEnabled(info.printable);
    switch (page) {
    case kTitlesPage: break;  // the title controls keep what was typed while other pages were shown
    case kColumnsPage:
    case kRowsPage: ShowHeaderInGrid(page, PixelsPerInch()); break;
    case kFootPage: foot_->Attach(*editorLines_); break;
    default: FormulaPageAt(page)->Attach(*editorLines_); break;
    }
    BindKeys();
    edit_.SetFilling(false);
    Tabs->SetImage(page, 1);
    ShowPageControls();
}

void TableDefinitionForm::ShowPageControls() {
    const int page = CurrentPage();
    edit_.SetCurrent(page);
    const bool allowed = edit_.EditAllowed();
    Cancle->setEnabled(edit_.CancelEnabled());
    HidePageControls();
    if (page == kTitlesPage) {
        BtPanel->show();
        BtPanel->setEnabled(allowed);
        if (allowed && FirstTitle != nullptr) FirstTitle->setFocus();
    } else if (IsHeaderPage(page)) {
        for (QWidget* w : {static_cast<QWidget*>(Arrow), static_cast<QWidget*>(SzTable), static_cast<QWidget*>(Ctrl_Panel),
                           static_cast<QWidget*>(StatusBar)}) {
            w->show();
        }
        if (LS_Panel != nullptr) LS_Panel->setVisible(page == kColumnsPage);
        LK_Panel->setVisible(page == kColumnsPage && allowed);
        PhPanel->setVisible(page == kRowsPage && record_.Type != 'F');
        PHH->setEnabled(allowed);
        ShowGridEditing(allowed);
        ShowBlockStatus();
        SetBlockButtons(allowed);
    } else {
        ShowTextPageControls(allowed);
    }
    Panel->setText(ToQString(edit_.PanelText()));
}

FormulaPage* TableDefinitionForm::FormulaPageAt(int page) const {
    return page >= kAuditPage && page <= kInterComputePage ? formulas_[static_cast<std::size_t>(page - kAuditPage)].get()
                                                           : nullptr;
}

void TableDefinitionForm::ShareRecord(bool sizesOnly) {
    for (TableParamRecord* copy : {&columns_->Record(), &rows_->Record(), &foot_->Record(), &formulas_[0]->Record(),
                                   &formulas_[1]->Record(), &formulas_[2]->Record(), &formulas_[3]->Record()}) {
        if (!sizesOnly) {
            *copy = record_;
            continue;
        }
        copy->Rows = record_.Rows;
        copy->Columns = record_.Columns;
        copy->ValueA = record_.ValueA;
        copy->ValueB = record_.ValueB;
    }
}

void TableDefinitionForm::Modified() {
    edit_.MarkModified();
    Cancle->setEnabled(true);
}

void TableDefinitionForm::BtZbtChange() {
    if (edit_.NoteEdit()) Cancle->setEnabled(true);
}

void TableDefinitionForm::GsBoxChange() {
    if (edit_.NoteEdit()) Cancle->setEnabled(true);
}

void TableDefinitionForm::SzTableModify() {
    if (!edit_.Filling()) Modified();
}

void TableDefinitionForm::SzTableAddRow(int lastRow) { SzTable->SetCells(0, lastRow, std::to_string(lastRow)); }

void TableDefinitionForm::SzTableKeyPress(char& key) {
    if (CurrentPage() == kColumnsPage && edit_.EditAllowed() && !FilterColumnKey(key)) key = 0;
}

void TableDefinitionForm::SzTableClick() { ShowBlockStatus(); }

void TableDefinitionForm::ExitClick() { Close(); }

void TableDefinitionForm::FormCloseQuery(bool& canClose) {
    canClose = edit_.MayClose([this](int page) { return WritePage(page); });
}

void TableDefinitionForm::FormKeyPress(char& key) { DefinitionKeyPress(key, CurrentPage() == kTitlesPage); }

// Saving, checking, abandoning and the sources.

int TableDefinitionForm::SavePage(int page, bool asked) {
    const int answer = edit_.SavePage(page, asked, [&] { return WritePage(page); });
    Cancle->setEnabled(edit_.CancelEnabled());
    return answer;
}

void TableDefinitionForm::SaveClick() { SavePage(CurrentPage(), true); }

int TableDefinitionForm::WritePage(int page) {
    switch (page) {
    case kTitlesPage: {
        const int answer = WriteTitlePage();
        if (answer != kAnswerYes) return answer;
        ShareRecord();
        const bool filling = edit_.Filling();
        edit_.SetFilling(true);
        if (CurrentPage() == kTitlesPage) ShowTitles();
        edit_.SetFilling(filling);
        MakeCaptionText();
        SetFormCaption(kTitlesPage);
        return kAnswerYes;
    }
    case kColumnsPage:
    case kRowsPage: return SaveHeader(page);
    case kFootPage: return foot_->Save(false) == 0 ? kAnswerYes : kAnswerCancel;
    default: return FormulaPageAt(page)->Save(false) == 0 ? kAnswerYes : kAnswerCancel;
    }
}

int TableDefinitionForm::SaveHeader(int page) {
    const bool columns = page == kColumnsPage;
    if (RefuseHeaderSave(page)) return kAnswerCancel;
    const int bad = columns ? columns_->Save(false) : rows_->Save(false);
    if (bad > 0) {
        if (CurrentPage() == page) SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
        return kAnswerCancel;
    }
    if (CurrentPage() == page) SzTable->SetMyModify(false);
    const TableParamRecord& saved = columns ? columns_->Record() : rows_->Record();
    const bool resized = columns ? saved.Columns != record_.Columns : saved.Rows != record_.Rows;
    if (!resized) return kAnswerYes;
    if (columns) {
        record_.Columns = saved.Columns;
    } else {
        record_.Rows = saved.Rows;
    }
    AfterResize();
    ShareRecord(true);
    return kAnswerYes;
}

void TableDefinitionForm::CheckClick() {
    const int page = CurrentPage();
    int bad = 0;
    if (IsHeaderPage(page)) {
        bad = page == kColumnsPage ? columns_->Check() : rows_->Check();
        if (bad > 0) SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
    } else if (FormulaPageAt(page) != nullptr) {
        bad = CheckFormulas(page);
    }
    if (bad == 0) InformDefinition("全部正确");
}

void TableDefinitionForm::ReloadTableRecord() {
    record_ = {};
    r_open directory(DirectoryName(), Context().ParaFolder, kAccessRead);
    if (!directory.IsOpen() || ReadTableParams(directory, table_, record_) == 0) record_ = {};
}

void TableDefinitionForm::CancleClick() {
    if (!PageEditState::ConfirmAbandon()) return;
    const int page = CurrentPage();
    edit_.SetFilling(true);
    switch (page) {
    case kTitlesPage:
        ReloadTableRecord();
        ShowTitles();
        break;
    case kColumnsPage:
        columns_->Load(table_, record_);
        ShowHeaderInGrid(page, SzTable->logicalDpiY());
        SzTable->SetMyModify(false);
        break;
    case kRowsPage:
        rows_->Load(table_, record_);
        ShowHeaderInGrid(page, SzTable->logicalDpiY());
        SzTable->SetMyModify(false);
        break;
    case kFootPage:
        foot_->Load(table_, record_);
        foot_->Attach(*editorLines_);
        break;
    default:
        FormulaPageAt(page)->Load(page >= kInterAuditPage ? 0 : table_, record_);
        FormulaPageAt(page)->Attach(*editorLines_);
        break;
    }
    BindKeys();
    edit_.SetFilling(false);
    ShowBlockStatus();
    edit_.ClearModified();
    ShowPageControls();
}

void TableDefinitionForm::GetfileClick() {
    if (!edit_.EditAllowed()) return;
    const int page = CurrentPage();
    bool taken = false;
    switch (page) {
    case kTitlesPage:
        if (CopyTitlesFromSource()) {
            const bool filling = edit_.Filling();
            edit_.SetFilling(true);
            ShowTitles();
            edit_.SetFilling(filling);
            taken = true;
        }
        break;
    case kColumnsPage:
    case kRowsPage:
        if (page == kColumnsPage) {
            columns_->ReadGrid();
        } else {
            rows_->ReadGrid();
        }
        taken = HeaderFromSource(page);
        break;
    case kFootPage: break;
    default:
        taken = FormulasFromSource(page);
        GsBoxLinePosChange(0, 0);
        break;
    }
    if (!taken) return;
    Modified();
    ShowBlockStatus();
    ShowPageControls();
}

void TableDefinitionForm::WriteFileClick() {
    if (CurrentPage() != kTitlesPage) WriteBlock(CurrentPage());
}

// The header pages' commands. The rules work on the page's cells
// (core/defpages/HeaderPageCommands.h).

void TableDefinitionForm::ShowBlockStatus() {
    const int page = CurrentPage();
    if (!IsHeaderPage(page) || !columns_) return;
    const char mark = HeaderBlockMark(record_.Structure);
    std::array<int, 10> measured{};
    const int blocks = page == kColumnsPage ? columns_->MeasureBlocks(mark, measured) : rows_->MeasureBlocks(mark, measured);
    const std::array<std::string, 3> texts = BlockStatusTexts(page == kColumnsPage, mark, blocks, measured);
    for (int i = 0; i < 3; ++i) SetStatus(i + 1, texts[static_cast<std::size_t>(i)]);
}

void TableDefinitionForm::UpClick() {
    const int page = CurrentPage();
    if (!IsHeaderPage(page) || !edit_.EditAllowed()) return;
    PageCells& cells = page == kColumnsPage ? *columns_->Cells() : *rows_->Cells();
    const HeaderRowMove move = MoveHeaderRowUp(cells, page == kColumnsPage);
    if (!move.Moved) return;
    Modified();
    if (move.BlocksChanged) ShowBlockStatus();
}

void TableDefinitionForm::DownClick() {
    const int page = CurrentPage();
    if (!IsHeaderPage(page) || !edit_.EditAllowed()) return;
    PageCells& cells = page == kColumnsPage ? *columns_->Cells() : *rows_->Cells();
    const HeaderRowMove move = MoveHeaderRowDown(cells, page == kColumnsPage);
    if (!move.Moved) return;
    Modified();
    if (move.BlocksChanged) ShowBlockStatus();
}

void TableDefinitionForm::Page_AddClick() {
    const int page = CurrentPage();
    if (!IsHeaderPage(page) || !edit_.EditAllowed()) return;
    const char mark = HeaderBlockMark(record_.Structure);
    const bool changed = page == kColumnsPage ? AddHeaderBreak(*columns_, mark, SzTable->logicalDpiY())
                                              : AddHeaderBreak(*rows_, mark);
    if (changed) Modified();
    ShowBlockStatus();
}

void TableDefinitionForm::Page_DecClick() {
    const int page = CurrentPage();
    if (!IsHeaderPage(page) || !edit_.EditAllowed()) return;
    const bool changed =
        page == kColumnsPage ? RemoveHeaderBreak(*columns_, SzTable->logicalDpiY()) : RemoveHeaderBreak(*rows_);
    if (changed) Modified();
    ShowBlockStatus();
}

void TableDefinitionForm::Page_UpClick() {
    const int page = CurrentPage();
    if (!IsHeaderPage(page)) return;
    const PageCells& cells = page == kColumnsPage ? *columns_->Cells() : *rows_->Cells();
    if (const int row = PreviousBlockRow(cells)) SzTable->SetRow(row);
    ShowBlockStatus();
}

void TableDefinitionForm::Page_DownClick() {
    const int page = CurrentPage();
    if (!IsHeaderPage(page)) return;
    const PageCells& cells = page == kColumnsPage ? *columns_->Cells() : *rows_->Cells();
    if (const int row = NextBlockRow(cells)) SzTable->SetRow(row);
    ShowBlockStatus();
}

void TableDefinitionForm::LKSetClick() {
    if (CurrentPage() != kColumnsPage || !edit_.EditAllowed()) return;
    SetDataColumnWidths(*columns_, LK_UpDown->Position(), SzTable->logicalDpiY());
    Modified();
    ShowBlockStatus();
}

void TableDefinitionForm::ArrowClick() { TurnDirection(*SzTable, *Arrow); }

void TableDefinitionForm::PHHClick() {
    if (CurrentPage() != kRowsPage || !edit_.EditAllowed()) return;
    RenumberRowItems();
    Modified();
}

// Finding and replacing: on the text pages only.

void TableDefinitionForm::Find1Click() {
    if (CurrentPage() >= kFootPage) search_->Find();
}

void TableDefinitionForm::Replace1Click() {
    if (CurrentPage() >= kFootPage) search_->Replace();
}

void TableDefinitionForm::FindAgin1Click() {
    if (CurrentPage() >= kFootPage) search_->FindNext();
}

void TableDefinitionForm::FindNextInFormulaBox() { search_->FindNext(); }

void TableDefinitionForm::ReplaceAllInFormulaBox() { search_->ReplaceAll(); }

}  // namespace qv
