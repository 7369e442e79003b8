/*
 * Runs the modal editor for one table's definition, with one tab per page and a single grid and
 * text editor shared by the pages. EditTable copies the caller's record, makes and loads the
 * pages, shows the form and hands the record back. On a tab change TabChanging reads the shown
 * page into its object and parks it on cells or lines of its own, then TabChange puts the next
 * page into the shared control. While the filling flag of edit_ is on, grid changes made by the
 * form itself do not count as edits. Pages hold copies of record_, so a changed record has to be
 * passed on through ShareRecord.
 */
#include "core/defpageui/TableDefinitionForm.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "controls/lists/DirectionArrow.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/TCEOTabControl.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/defpages/HeaderFiles.h"
#include "core/defpages/HeaderPageCommands.h"
#include "core/defpageui/EditorLines.h"
#include "core/defpageui/FormulaSearch.h"
#include "core/defpageui/HeaderPageUi.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

using ui::ToQString;

namespace {

// Gives each page a pair of names, the profile's own pair where it has one and the default
// otherwise. With two pairs in pageNames and a pageCount of 8, pages 0 and 1 take the profile's
// names and 2 to 7 the defaults. The default lists hold eight entries, so a page beyond those
// needs a pair in the profile.
std::vector<PageEditState::PageNames> DefinitionPageNames(const TableDefinitionForm::Profile& profile) {
    const char* locked[] = {"报表标题", "横表头", "纵表头", "表底说明", "审核公式", "运算公式", "表间审核公式", "表间运算公式"};
    const char* changed[] = {"标题", "横表头", "纵表头", "表底说明", "审核公式", "运算公式", "表间审核公式", "表间运算公式"};
    std::vector<PageEditState::PageNames> names;
    for (int i = 0; i < profile.pageCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const bool own = at < profile.pageNames.size();
        names.push_back({Gb(own ? profile.pageNames[at][0] : locked[i]), Gb(own ? profile.pageNames[at][1] : changed[i])});
    }
    return names;
}

// Called while the base class is still being constructed, so it works from the profile argument
// and can use no member of the form. Tab captions already in the profile's frame are dropped,
// which leaves pageCount to decide how many tabs there are.
DefinitionForm::Layout DefinitionFrameOf(const TableDefinitionForm::Profile& profile) {
    DefinitionForm::Layout layout = profile.frame;
    layout.tabName = profile.tabName;
    layout.tabCaptions.clear();
    for (int i = 0; i < profile.pageCount; ++i) layout.tabCaptions.push_back(Gb(profile.pages[static_cast<std::size_t>(i)].caption));
    layout.panelText = Gb(profile.panelText);
    layout.autoPaginate = profile.autoPaginate;
    return layout;
}

// The text is passed as an argument to "%s", so a percent sign in it is shown and not read as a
// format.
void InformDefinition(const char* utf8) { ShowCodedMessage(kMsgNone, kMessageInformation, "%s", Gb(utf8).c_str()); }

}  // namespace

TableDefinitionForm::TableDefinitionForm(QWidget* parent, const Profile& profile)
    : DefinitionForm(parent, DefinitionFrameOf(profile)), edit_(DefinitionPageNames(profile)), profile_(profile) {
    SetHelpContext(profile_.pages[kTitlesPage].help);
    Tabs = PageTab;
    // OnChanging has to run while TabIndex still names the page being left, and OnChange once it
    // names the new one, since both handlers find their page through CurrentPage.
    Tabs->OnChanging = [this](bool& allow) { ui::Guarded([&] { TabChanging(allow); }); };
    Tabs->OnChange = [this] { ui::Guarded([this] { TabChange(); }); };
    HidePageControls();
}

TableDefinitionForm::~TableDefinitionForm() = default;

int TableDefinitionForm::PixelsPerInch() const { return ui::ScreenPixelsPerInch(); }

void TableDefinitionForm::FormCreate() { ScaleToScreen(PixelsPerInch()); }

// The record is both input and result, and it is written back even when a page failed to load and
// the form was never shown. The page objects live only for the length of this call, so nothing may
// keep a pointer to them afterwards.
void TableDefinitionForm::EditTable(int n, TableParamRecord& record) {
    EnsureCreated();
    table_ = n;
    record_ = record;
    MakeCaptionText();
    MakePages();
    // The header pages write the table's record as this form shows it.
    if (columns_) columns_->SaveOverRecordAsShown();
    if (rows_) rows_->SaveOverRecordAsShown();
    // FormShow looks at this flag to know that the pages are already loaded and need no second
    // reading.
    loaded_ = LoadPages();
    if (loaded_) {
        ShowModal();
        loaded_ = false;
    }
    record = record_;
    // The key handler reaches into the header page and the own grid pages, so it is taken off the
    // grid before the page objects are destroyed.
    SzTable->OnKeyPress = nullptr;
    for (auto& page : formulas_) page.reset();
    foot_.reset();
    rows_.reset();
    columns_.reset();
}

int TableDefinitionForm::CurrentPage() const { return Tabs->TabIndex(); }

// A subtitle of blanks alone counts as empty and gives way to the main title. Macros are expanded
// with the current year and period. Table 7 with the title T reads "007.T" when the profile
// numbers its tables; otherwise the letter from BaseTableLetter stands in place of the number.
std::string TableDefinitionForm::TableCaptionText() const {
    const std::string& title = text::TrimRight(record_.Subtitle).empty() ? record_.MainTitle : record_.Subtitle;
    std::string expanded;
    ExpandTitleMacros(title, expanded, Context().CurrentYearText, Context().CurrentPeriod);
    return (profile_.numberedTables ? FormatText("%03d.", table_) : std::string(1, BaseTableLetter(table_)) + ".") + expanded;
}

void TableDefinitionForm::MakeCaptionText() { captionText_ = TableCaptionText(); }

void TableDefinitionForm::RefreshCaption() {
    MakeCaptionText();
    SetFormCaption(CurrentPage());
}

const std::string& TableDefinitionForm::DirectoryFolder() const { return Context().ParaFolder; }

void TableDefinitionForm::SetFormCaption(int page) {
    // The two inter-table pages may have captions of their own; a null one falls back to the
    // profile's general caption, as on the other pages.
    const char* format = page == kInterAuditPage     ? profile_.interAuditCaption
                         : page == kInterComputePage ? profile_.interComputeCaption
                                                     : nullptr;
    if (format == nullptr) format = profile_.caption;
    const std::string gbFormat = Gb(format);
    // The title is spliced in by position, not by formatting, so percent signs in a table's title
    // stay plain text. A caption such as "A %s B" gives at = 2, and the text resumes at 4. Each
    // caption in a profile must contain "%s", because the result of find is used unchecked.
    const std::size_t at = gbFormat.find("%s");
    SetCaption(gbFormat.substr(0, at) + captionText_ + gbFormat.substr(at + 2));
}

void TableDefinitionForm::FormShow() {
    ArrowClick();
    // Filling stays on while pages are loaded and parked and the titles are written. ClearModified
    // follows, so the form opens unmodified whatever those steps touched.
    edit_.SetFilling(true);
    // Shown without EditTable (a layout walk), the pages load here.
    if (!loaded_) (void)LoadPages();
    // Every page rests on cells or lines of its own until its tab is shown.
    ParkPages();
    ShowTitles();
    edit_.SetFilling(false);
    edit_.ClearModified();
    const int start = StartPage();
    for (int tab = 0; tab < PageCount(); ++tab) Tabs->SetImage(tab, tab == start ? 1 : 0);
    Tabs->SetTabIndex(start);
    ShowPage(start);
}

// Loading stops at the first file that is refused and leaves the later pages unloaded. EditTable
// then does not show the form at all, so a page that could not be read is not offered for editing
// beside the good ones.
bool TableDefinitionForm::LoadPages() {
    // Each page's object, then the form's own grid pages; each load names a file that did not read.
    if (columns_) {
        columns_->Load(table_, record_);
        if (HeaderFileRefused(columns_->FileRead().Result)) return false;
    }
    if (rows_) {
        rows_->Load(table_, record_);
        if (HeaderFileRefused(rows_->FileRead().Result)) return false;
    }
    if (foot_) {
        foot_->Load(table_, record_);
        if (foot_->SourceUnread()) return false;
    }
    for (std::size_t i = 0; i < formulas_.size(); ++i) {
        const int page = kAuditPage + static_cast<int>(i);
        if (!formulas_[i]) continue;
        // Inter-table formulas belong to the task and not to one table, so they are loaded under
        // table number 0. CancelPage has to use the same number, or cancelling would bring in
        // other formulas.
        formulas_[i]->Load(TaskPage(page) ? 0 : table_, record_);
        if (formulas_[i]->SourceUnread()) return false;
    }
    for (int page = kColumnsPage; page < PageCount(); ++page) {
        if (!IsOwnGridPage(page)) continue;
        OwnPage(page)->Load(table_, record_);
        if (OwnPage(page)->SourceUnread()) return false;
    }
    return true;
}

void TableDefinitionForm::ParkPages() {
    for (int page = kColumnsPage; page < PageCount(); ++page) ParkPage(page);
}

// Reads the chosen pages again from their files after the table's data changed underneath them. A
// header goes back into the shared grid only when its tab is up, and otherwise into its parked
// cells. Pages reloaded under rest end up parked whichever tab is shown.
void TableDefinitionForm::ReloadTablePages(bool columns, bool rows, bool rest) {
    // The flag is later put back to this value and not simply cleared, so a call made while a
    // caller is already filling does not end the caller's filling early.
    const bool filling = edit_.Filling();
    edit_.SetFilling(true);
    const int shown = CurrentPage();
    if (columns && columns_) {
        columns_->Load(table_, record_);
        if (shown == kColumnsPage) {
            ShowHeaderInGrid(kColumnsPage, PixelsPerInch());
        } else {
            // Parked cells are laid out at the fixed kPixelsPerInch; the screen's own resolution
            // matters only for the shared grid.
            columns_->ShowInGrid(ui::kPixelsPerInch, parkedColumns_);
        }
    }
    if (rows && rows_) {
        rows_->Load(table_, record_);
        if (shown == kRowsPage) {
            ShowHeaderInGrid(kRowsPage, PixelsPerInch());
        } else {
            rows_->ShowInGrid(ui::kPixelsPerInch, parkedRows_);
        }
    }
    if (rest) {
        // The table's own text pages and its grid pages; the inter-table pages stay.
        for (int page = kFootPage; page < PageCount(); ++page) {
            if (IsOwnGridPage(page) || TaskPage(page)) continue;
            if (page == kFootPage) {
                foot_->Load(table_, record_);
            } else {
                FormulaPageAt(page)->Load(table_, record_);
            }
            ParkPage(page);
        }
        // This loop starts at the column header, not at the foot page, because an own grid page
        // can stand in place of any page after the titles.
        for (int page = kColumnsPage; page < PageCount(); ++page) {
            if (!IsOwnGridPage(page)) continue;
            OwnPage(page)->Load(table_, record_);
            ParkPage(page);
        }
    }
    edit_.SetFilling(filling);
}

// Both refusals come before TakePage, so a refused change leaves the page attached to the shared
// control, with its controls and tab image untouched.
void TableDefinitionForm::TabChanging(bool& allowChange) {
    const int page = CurrentPage();
    // A new table has no structure until its titles are saved.
    if (page == kTitlesPage && record_.Structure == 0) {
        allowChange = false;
        return;
    }
    if (RefusePageChange(page, Tabs->WantedIndex())) {
        allowChange = false;
        return;
    }
    TakePage(page);
    HidePageControls();
    Tabs->SetImage(page, 0);
}

// Reads what was typed back into the page object without moving the page off the shared control,
// which lets PrintOfPage use it for a page that stays on show. The titles page falls to the
// default branch, as its text simply remains in its own controls.
void TableDefinitionForm::TakeIntoPage(int page) {
    if (IsOwnGridPage(page)) {
        OwnPage(page)->ReadGrid();
        return;
    }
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

// Reading has to come before parking: once ParkPage has moved the object to other cells or lines,
// a read would no longer reach what was typed in the shared control.
void TableDefinitionForm::TakePage(int page) {
    TakeIntoPage(page);
    const bool filling = edit_.Filling();
    edit_.SetFilling(true);
    ParkPage(page);
    edit_.SetFilling(filling);
}

void TableDefinitionForm::ParkPage(int page) {
    if (IsOwnGridPage(page)) {
        OwnPage(page)->Park(*SzTable);
        return;
    }
    switch (page) {
    case kColumnsPage: columns_->ShowInGrid(ui::kPixelsPerInch, parkedColumns_); break;
    case kRowsPage: rows_->ShowInGrid(ui::kPixelsPerInch, parkedRows_); break;
    case kFootPage: foot_->Attach(parkedLines_[0]); break;
    case kAuditPage:
    case kComputePage:
    case kInterAuditPage:
    case kInterComputePage:
        // Slot 0 belongs to the foot page, so the formula pages start one further on: kAuditPage
        // gives 1 and the page after it 2.
        FormulaPageAt(page)->Attach(parkedLines_[static_cast<std::size_t>(page - kAuditPage + 1)]);
        break;
    default: break;
    }
}

void TableDefinitionForm::TabChange() { ShowPage(CurrentPage()); }

// Showing the column header hands the grid's OnKeyPress to that page's attribute filter. ShowPage
// and CancleClick therefore call this after the page is shown; in the other order the form's
// handler, which also serves the own grid pages and checks whether editing is allowed, would be
// replaced.
void TableDefinitionForm::BindKeys() {
    SzTable->OnKeyPress = [this](char& key) { ui::Guarded([&] { SzTableKeyPress(key); }); };
}

// Attaches the page object to the shared grid or editor. The page shown before must have been
// parked by then, or two objects would be attached to one control.
void TableDefinitionForm::ShowPage(int page) {
    edit_.SetCurrent(page);
    edit_.SetFilling(true);
    SetFormCaption(page);
    SetHelpContext(profile_.pages[static_cast<std::size_t>(page)].help);
    const PageInfo& info = profile_.pages[static_cast<std::size_t>(page)];
    // A page without a print text leaves the button labelled as the previous page had it; only the
    // enabled state is set for every page.
    if (info.print != nullptr) {
        Printfile->setText(ToQString(Gb(info.print)));
        Printfile->setToolTip(Printfile->text());
    }
    Printfile->setEnabled(info.printable);
    if (IsOwnGridPage(page)) {
        OwnPage(page)->Show(PixelsPerInch(), *SzTable);
    } else {
        switch (page) {
        case kTitlesPage: break;  // the title controls keep what was typed while other pages were shown
        case kColumnsPage:
        case kRowsPage: ShowHeaderInGrid(page, PixelsPerInch()); break;
        case kFootPage: foot_->Attach(*editorLines_); break;
        default: FormulaPageAt(page)->Attach(*editorLines_); break;
        }
    }
    BindKeys();
    edit_.SetFilling(false);
    Tabs->SetImage(page, 1);
    ShowPageControls();
}

void TableDefinitionForm::ShowPageControls() {
    const int page = CurrentPage();
    // Set first, because EditAllowed, CancelEnabled and PanelText take no page and answer for the
    // current one.
    edit_.SetCurrent(page);
    const bool allowed = edit_.EditAllowed();
    Cancle->setEnabled(edit_.CancelEnabled());
    // Hiding everything first means each branch only has to show what its own page needs, whatever
    // page was up before.
    HidePageControls();
    if (page == kTitlesPage) {
        BtPanel->show();
        BtPanel->setEnabled(allowed);
        if (allowed && FirstTitle != nullptr) FirstTitle->setFocus();
    } else if (IsGridPage(page)) {
        for (QWidget* w : {static_cast<QWidget*>(Arrow), static_cast<QWidget*>(SzTable), static_cast<QWidget*>(Ctrl_Panel),
                           static_cast<QWidget*>(StatusBar)}) {
            w->show();
        }
        if (LS_Panel != nullptr) LS_Panel->setVisible(page == kColumnsPage);
        LK_Panel->setVisible(page == kColumnsPage && allowed);
        PhPanel->setVisible(page == kRowsPage && IsHeaderPage(page) && record_.Type != 'F');
        PHH->setEnabled(allowed);
        // An own grid page whose file did not read stays visible but takes no typing, even when
        // editing is otherwise allowed.
        ShowGridEditing(allowed && !(IsOwnGridPage(page) && OwnPage(page)->SourceUnread()));
        ShowBlockStatus();
        SetBlockButtons(allowed);
    } else {
        // A text page whose file did not read (named when it loaded) shows nothing to edit: what
        // was typed there would replace the file's lines.
        const FormulaPage* formulas = FormulaPageAt(page);
        const bool unread = page == kFootPage ? foot_ && foot_->SourceUnread() : formulas && formulas->SourceUnread();
        ShowTextPageControls(allowed && !unread);
    }
    ShowPageExtras(page, allowed);
    Panel->setText(ToQString(edit_.PanelText()));
}

// Null for a page outside the four formula tabs, for one replaced by an own grid page, and for one
// that was not made. TakeIntoPage, ParkPage and WritePage use the result without a test, so they
// must be given only text pages that exist.
FormulaPage* TableDefinitionForm::FormulaPageAt(int page) const {
    return page >= kAuditPage && page <= kInterComputePage && !IsOwnGridPage(page)
               ? formulas_[static_cast<std::size_t>(page - kAuditPage)].get()
               : nullptr;
}

// Hands record_ to the copies held by the page objects. With sizesOnly, just the two sizes and the
// two values go over, the other fields of each copy stay as the page has them, and own grid pages
// are left alone.
void TableDefinitionForm::ShareRecord(bool sizesOnly) {
    std::vector<TableParamRecord*> copies;
    if (columns_) copies.push_back(&columns_->Record());
    if (rows_) copies.push_back(&rows_->Record());
    if (foot_) copies.push_back(&foot_->Record());
    for (auto& page : formulas_) {
        if (page) copies.push_back(&page->Record());
    }
    for (int page = kColumnsPage; page < PageCount() && !sizesOnly; ++page) {
        if (IsOwnGridPage(page)) OwnPage(page)->Record() = record_;
    }
    for (TableParamRecord* copy : copies) {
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

// Marks the edit without asking whether the form is filling. SzTableModify tests that before
// calling, and the commands call it only after they have acted on the page.
void TableDefinitionForm::Modified() {
    edit_.MarkModified();
    Cancle->setEnabled(true);
    Panel->setText(ToQString(edit_.PanelText()));
}

void TableDefinitionForm::BtZbtChange() {
    if (!edit_.NoteEdit()) return;
    Cancle->setEnabled(true);
    Panel->setText(ToQString(edit_.PanelText()));
}

void TableDefinitionForm::GsBoxChange() { BtZbtChange(); }

// A row number of 0 or less leaves that field out. With zbt 1, bbjg 3, bbbh 2 and the rest 0, the
// fields are made in the order BtZbt, BtBbbh, BtBbjg. The makers capture the arguments by
// reference, so they must all run before this returns.
void TableDefinitionForm::AddTitleFields(const TitleRows& rows, std::span<const char* const> structures) {
    const auto changed = [this] { BtZbtChange(); };
    TitleFields& t = titles_;
    const std::pair<int, std::function<void()>> fields[] = {
        {rows.zbt, [&] { t.BtZbt = AddTitleEdit("BtZbt", Gb("主 标 题").c_str(), 50, rows.zbt, t.ZbtRule, changed); }},
        {rows.fbt, [&] { t.BtFbt = AddTitleEdit("BtFbt", Gb("副 标 题").c_str(), 40, rows.fbt, t.FbtRule, changed); }},
        {rows.bzdw, [&] { t.BtBzdw = AddTitleEdit("BtBzdw", Gb("编制单位").c_str(), 40, rows.bzdw, t.BzdwRule, changed); }},
        {rows.bbbh, [&] { t.BtBbbh = AddTitleEdit("BtBbbh", Gb("报表编号").c_str(), 20, rows.bbbh, t.BbbhRule, changed); }},
        {rows.jedw, [&] { t.BtJedw = AddMoneyUnitCombo(rows.jedw, t.JedwRule, changed); }},
        {rows.bbjg,
         [&] {
             t.BtBbjg = AddTitleCombo("BtBbjg", Gb("报表结构").c_str(), rows.bbjg);
             for (const char* s : structures) t.BtBbjg->addItem(ToQString(Gb(s)));
             // Connected only after the items are in: adding the first item to an empty combo box
             // moves its index from -1 to 0, which would otherwise arrive as an edit. This handler
             // outlives the call, so it captures nothing but the form.
             connect(t.BtBbjg, &QComboBox::currentIndexChanged, this, [this] { ui::Guarded([this] { BtZbtChange(); }); });
         }},
    };
    // Made in the order they stand, which is the order the focus takes.
    std::vector<const std::pair<int, std::function<void()>>*> order;
    for (const auto& field : fields) {
        if (field.first > 0) order.push_back(&field);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    for (const auto* field : order) field->second();
    // This is null when the profile has no main title row and the field was not made, which is why
    // ShowPageControls tests it before setting the focus.
    FirstTitle = t.BtZbt;
}

// Gathers what a print of the page needs. The titles page stands for the whole table, with both
// headers and the first two formula pages, while any other page gives only its own part. Only the
// shown page is read back here, because the others were read when their tabs were left.
TableDefinitionForm::PagePrint TableDefinitionForm::PrintOfPage(int page) {
    TakeIntoPage(page);
    PagePrint print;
    print.record = record_;
    const bool whole = page == kTitlesPage;
    // Titles typed but not yet saved go into the print's copy alone, and record_ keeps the stored
    // ones.
    if (whole) ReadTitlesInto(print.record);
    if (whole || page == kColumnsPage) print.columns = columns_->Items();
    if (whole || page == kRowsPage) print.rows = rows_->Items();
    for (std::size_t i = 0; i < print.formulas.size(); ++i) {
        const int at = kAuditPage + static_cast<int>(i);
        // On the titles page i = 0 and 1 pass and 2 and 3 are skipped; on another page only the
        // entry whose tab is that page passes.
        if (!(whole && i < 2) && page != at) continue;
        if (!IsOwnGridPage(at) && FormulaPageAt(at) != nullptr) print.formulas[i] = FormulaPageAt(at)->SourceLines();
    }
    // Inter-table formulas are not part of one table, so their print drops the table's record and
    // carries a fixed title in its place.
    if (!whole && TaskPage(page) && print.formulas[static_cast<std::size_t>(page - kAuditPage)]) {
        print.record = {};
        print.record.MainTitle = Gb(page == kInterAuditPage ? "分户报表表间审核公式" : "分户报表表间运算公式");
    }
    return print;
}

void TableDefinitionForm::ShowStoredTitles() {
    ReloadTableRecord();
    const bool filling = edit_.Filling();
    edit_.SetFilling(true);
    ShowTitles();
    edit_.SetFilling(filling);
}

void TableDefinitionForm::ShowHeaderInGrid(int page, int pixelsPerInch) {
    if (page == kColumnsPage) {
        ShowInGrid(*columns_, pixelsPerInch, *SzTable);
    } else {
        ShowInGrid(*rows_, pixelsPerInch, *SzTable);
    }
}

// A profile may leave either source function null; the command then copies nothing and the page
// does not become modified.
bool TableDefinitionForm::HeaderFromSource(int page) {
    if (page == kColumnsPage) return profile_.columnsFromSource != nullptr && profile_.columnsFromSource(*columns_);
    return profile_.rowsFromSource != nullptr && profile_.rowsFromSource(*rows_);
}

int TableDefinitionForm::CheckFormulas(int page) {
    FormulaPage* formulas = FormulaPageAt(page);
    return formulas != nullptr ? formulas->CheckAndCompile() : 0;
}

void TableDefinitionForm::SzTableModify() {
    if (!edit_.Filling()) Modified();
}

void TableDefinitionForm::SzTableAddRow(int lastRow) { SzTable->SetCells(0, lastRow, std::to_string(lastRow)); }

// Setting the key to 0 drops it. While editing is not allowed no filter runs and the key passes
// unchanged, since the grid was already told to take no editing.
void TableDefinitionForm::SzTableKeyPress(char& key) {
    const int page = CurrentPage();
    if (!edit_.EditAllowed()) return;
    if (IsOwnGridPage(page)) {
        if (!OwnPage(page)->FilterKey(key)) key = 0;
    } else if (page == kColumnsPage && !columns_->FilterAttributeKey(key)) {
        key = 0;
    }
}

void TableDefinitionForm::SzTableClick() { ShowBlockStatus(); }

void TableDefinitionForm::ExitClick() { Close(); }

// The callback names the page to write, which need not be the one on show. WritePage and its
// helpers therefore compare with CurrentPage before they touch the shared controls.
void TableDefinitionForm::FormCloseQuery(bool& canClose) {
    canClose = edit_.MayClose([this](int page) { return WritePage(page); });
    Cancle->setEnabled(edit_.CancelEnabled());
}

void TableDefinitionForm::FormKeyPress(char& key) { DefinitionKeyPress(key, CurrentPage() == kTitlesPage); }

// Saving, checking, abandoning and the sources.

int TableDefinitionForm::SavePage(int page, bool asked) {
    const int answer = edit_.SavePage(page, asked, [&] { return WritePage(page); });
    Cancle->setEnabled(edit_.CancelEnabled());
    Panel->setText(ToQString(edit_.PanelText()));
    return answer;
}

void TableDefinitionForm::SaveClick() { SavePage(CurrentPage(), true); }

int TableDefinitionForm::SaveOwnPage(int page) {
    // A page that is not on show gets null, so a failed save cannot move the row, nor a good one
    // clear the modified mark, of a grid that is showing another page.
    ParaEditGrid* shown = CurrentPage() == page ? SzTable : nullptr;
    if (OwnPage(page)->Save(shown) != 0) return kAnswerCancel;
    if (shown != nullptr) shown->SetMyModify(false);
    return kAnswerYes;
}

// Writes one page and answers kAnswerYes when it was written and kAnswerCancel when a page's save
// failed. The titles page passes on whatever other answer WriteTitlePage gives.
int TableDefinitionForm::WritePage(int page) {
    if (IsOwnGridPage(page)) return SaveOwnPage(page);
    switch (page) {
    case kTitlesPage: {
        const int answer = WriteTitlePage();
        if (answer != kAnswerYes) return answer;
        // The other pages still hold the record from before this save, so they get the new one
        // before any of them is next used.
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

// Saves a header page and, when its item count changed, resizes the table along with it. The new
// size is worked out in a copy, and record_ takes it over only after the save came back without a
// bad row.
int TableDefinitionForm::SaveHeader(int page) {
    const bool columns = page == kColumnsPage;
    if (RefuseHeaderSave(page)) return kAnswerCancel;
    // A new size renumbers the tables in the same commit as the header and the directory: a
    // process ended part way never leaves the new size with the old numbers.
    bool resized = false;
    TableParamRecord working;
    // Compares the size being saved with record_. Going from 5 columns to 6 sets resized, puts 6
    // into working and leaves the renumbering to ResizeWith on the same work copies; with an
    // unchanged size there is nothing to add and it answers true.
    const HeaderSaveAlong along = [&](WorkCopies& work, const TableParamRecord& saved) {
        resized = columns ? saved.Columns != record_.Columns : saved.Rows != record_.Rows;
        if (!resized) return true;
        working = record_;
        if (columns) {
            working.Columns = saved.Columns;
        } else {
            working.Rows = saved.Rows;
        }
        return ResizeWith(work, working);
    };
    int bad = 0;
    if (columns) {
        columns_->SetSaveAlong(along);
        bad = columns_->Save(false);
        // The callback refers to local variables of this method, so it must be taken off the page
        // before the method returns.
        columns_->SetSaveAlong({});
    } else {
        rows_->SetSaveAlong(along);
        bad = rows_->Save(false);
        rows_->SetSaveAlong({});
    }
    if (bad > 0) {
        // The bad row can lie beyond the grid's rows, so it is held to the last one, and the grid
        // is moved only if it is showing this page.
        if (CurrentPage() == page) SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
        return kAnswerCancel;
    }
    if (CurrentPage() == page) SzTable->SetMyModify(false);
    if (!resized) return kAnswerYes;
    // From here on the new size is on file, so record_ follows it first; AfterResize and the
    // sharing of the sizes with the other pages then work from the new values.
    record_ = working;
    AfterResize();
    ShareRecord(true);
    return kAnswerYes;
}

// Each kind of page reports its first bad row or 0, and the grid is moved to a positive one. A
// page with no check of its own leaves bad at 0.
void TableDefinitionForm::CheckClick() {
    const int page = CurrentPage();
    int bad = 0;
    if (IsHeaderPage(page)) {
        bad = page == kColumnsPage ? columns_->Check() : rows_->Check();
        if (bad > 0) SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
    } else if (IsOwnGridPage(page)) {
        bad = OwnPage(page)->Check();
        if (bad > 0) SzTable->SetRow(std::clamp(bad, 1, std::max(1, SzTable->RowCount() - 1)));
    } else if (FormulaPageAt(page) != nullptr) {
        bad = CheckFormulas(page);
    }
    if (bad == 0) InformDefinition("全部正确");
}

// When the directory does not open or the table is not read from it, the record ends up empty, so
// no fields of an earlier or partly read record survive.
void TableDefinitionForm::ReloadTableRecord() {
    record_ = {};
    r_open directory(DirectoryName(), DirectoryFolder(), kAccessRead);
    if (!directory.IsOpen() || ReadTableParams(directory, table_, record_) == 0) record_ = {};
}

// Throws away the edits of the current page by loading it again and showing it in place. Filling
// covers the reload, and ClearModified comes before ShowPageControls so that the buttons and the
// panel show the unmodified state.
void TableDefinitionForm::CancleClick() {
    if (!PageEditState::ConfirmAbandon()) return;
    const int page = CurrentPage();
    edit_.SetFilling(true);
    if (IsOwnGridPage(page)) {
        OwnPage(page)->Load(table_, record_);
        OwnPage(page)->Show(SzTable->logicalDpiY(), *SzTable);
        SzTable->SetMyModify(false);
    } else {
        CancelPage(page);
    }
    BindKeys();
    edit_.SetFilling(false);
    ShowBlockStatus();
    edit_.ClearModified();
    ShowPageControls();
}

// The titles have no page object, so record_ itself is read again from the directory; the other
// pages reload their own files using the record_ in hand.
void TableDefinitionForm::CancelPage(int page) {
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
        FormulaPageAt(page)->Load(TaskPage(page) ? 0 : table_, record_);
        FormulaPageAt(page)->Attach(*editorLines_);
        break;
    }
}

void TableDefinitionForm::GetfileClick() {
    if (!edit_.EditAllowed()) return;
    const int page = CurrentPage();
    bool taken = false;
    // An own grid page may carry the number of a header or formula page, so it is sent to -1
    // before the standard cases can claim it.
    switch (IsOwnGridPage(page) ? -1 : page) {
    case -1: taken = OwnPage(page)->FromSource(); break;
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
        // The source functions work from the page object's item count, so rows typed in the grid
        // are read into the object before the dialog opens.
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

bool TableDefinitionForm::RefuseBlankTable(int messageKind) const {
    return DefinitionForm::RefuseBlankTable(edit_.AnyModified(), columns_->Count(), columns_->FileRead(), rows_->Count(),
                                            rows_->FileRead(), messageKind);
}

void TableDefinitionForm::WriteFileClick() {
    if (CurrentPage() != kTitlesPage) WriteBlock(CurrentPage());
}

// The header pages' commands. The rules work on the page's cells
// (core/defpages/HeaderPageCommands.h).

void TableDefinitionForm::ShowBlockStatus() {
    const int page = CurrentPage();
    // There are no header pages before EditTable has made them or after it has released them, and
    // then there is nothing to measure.
    if (!columns_) return;
    if (IsOwnGridPage(page)) {
        // Own grid pages have no blocks, so the three status fields are emptied; otherwise they
        // would still show the figures of a header page.
        for (int i = 1; i <= 3; ++i) SetStatus(i, {});
        return;
    }
    if (!IsHeaderPage(page)) return;
    const char mark = HeaderBlockMark(record_.Structure);
    std::array<int, 10> measured{};
    const int blocks = page == kColumnsPage ? columns_->MeasureBlocks(mark, measured) : rows_->MeasureBlocks(mark, measured);
    const std::array<std::string, 3> texts = BlockStatusTexts(page == kColumnsPage, mark, blocks, measured);
    for (int i = 0; i < 3; ++i) SetStatus(i + 1, texts[static_cast<std::size_t>(i)]);
}

// Null for the titles and the text pages, which is what makes the row commands do nothing there.
PageCells* TableDefinitionForm::GridCellsOf(int page) const {
    if (IsOwnGridPage(page)) return OwnPage(page)->Cells();
    if (!IsHeaderPage(page)) return nullptr;
    return page == kColumnsPage ? columns_->Cells() : rows_->Cells();
}

void TableDefinitionForm::UpClick() {
    const int page = CurrentPage();
    PageCells* cells = GridCellsOf(page);
    if (cells == nullptr || !edit_.EditAllowed()) return;
    // The move swaps rows in the page's cells. KeepsLabelPairs tells it whether this page has
    // label rows that must stay together, and the block status is measured again only when the
    // move affected the blocks.
    const HeaderRowMove move = MoveHeaderRowUp(*cells, KeepsLabelPairs(page));
    if (!move.Moved) return;
    Modified();
    if (move.BlocksChanged) ShowBlockStatus();
}

void TableDefinitionForm::DownClick() {
    const int page = CurrentPage();
    PageCells* cells = GridCellsOf(page);
    if (cells == nullptr || !edit_.EditAllowed()) return;
    const HeaderRowMove move = MoveHeaderRowDown(*cells, KeepsLabelPairs(page));
    if (!move.Moved) return;
    Modified();
    if (move.BlocksChanged) ShowBlockStatus();
}

void TableDefinitionForm::Page_AddClick() {
    const int page = CurrentPage();
    if (!IsHeaderPage(page) || !edit_.EditAllowed()) return;
    const char mark = HeaderBlockMark(record_.Structure);
    // The break mark depends on the table's structure. Column breaks also need the grid's
    // resolution, which row breaks do not.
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
    // Row 0 means there is no earlier block, and the grid then stays where it is. As this only
    // moves the current row, it also works while editing is not allowed.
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
    // SetDataColumnWidths reports no result here, so the form becomes modified even if the widths
    // were already at this value.
    Modified();
    ShowBlockStatus();
}

void TableDefinitionForm::ArrowClick() { TurnDirection(*SzTable, *Arrow); }

void TableDefinitionForm::PHHClick() {
    // The rows tab can hold an own grid page in place of the row header, so the tab number alone
    // is not enough to allow renumbering through rows_.
    if (CurrentPage() != kRowsPage || !IsHeaderPage(kRowsPage) || !edit_.EditAllowed()) return;
    rows_->RenumberRows();
    Modified();
}

// Finding and replacing: on the text pages only.

void TableDefinitionForm::Find1Click() {
    // The search works on the text editor, so the command does nothing while a grid page or the
    // titles are shown.
    if (IsTextPage(CurrentPage())) search_->Find();
}

void TableDefinitionForm::Replace1Click() {
    if (IsTextPage(CurrentPage())) search_->Replace();
}

void TableDefinitionForm::FindAgin1Click() {
    if (IsTextPage(CurrentPage())) search_->FindNext();
}

void TableDefinitionForm::FindNextInFormulaBox() { search_->FindNext(); }

void TableDefinitionForm::ReplaceAllInFormulaBox() { search_->ReplaceAll(); }

}  // namespace qv
