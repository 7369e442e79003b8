/*
 * Lets the user edit the header columns of a printed table in a modal form. EditItems copies the
 * caller's items into a page object, shows them in the grid, and blocks until the form closes.
 * Button handlers work on the grid directly or through page helpers, and after an edit go through
 * Changed, which sets the dirty flag and refreshes the status labels. Only OKClick can set
 * confirmed_, and without it the caller's items stay as they were. page_ lives for one EditItems
 * call, so the handlers that use it depend on that call being in progress.
 */
#include "printing/printedits/PrintedHeaderForm.h"

#include <algorithm>
#include <array>
#include <span>

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/lists/ParaEditGrid.h"
#include "controls/small/TMultiBaseEdit.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/defpages/ColumnHeaderPage.h"
#include "core/defpages/HeaderPageCommands.h"
#include "core/defpageui/HeaderPageUi.h"
#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

using ui::ToQString;

namespace {

constexpr int kPrintedCaptionCol = 1;
constexpr int kPrintedAttribCol = 4;
constexpr int kPrintedLastCol = 5;

// Accepts either mark whatever the current structure, so the callers treat a caption with the
// other kind of mark as a break too.
bool StartsWithBreakMark(const std::string& caption) {
    return !caption.empty() && (caption[0] == kPageMark || caption[0] == kBlockMark);
}

}  // namespace

PrintedHeaderForm::PrintedHeaderForm(QWidget* parent, int itemsPerPage) : TForm(parent) {
    SetCaption(Gb("修改打印横表头"));
    SetBorderStyle(ui::bsSingle);
    SetPosition(ui::poScreenCenter);
    SetClientSize(720, 470);
    SetFont(ui::MakeFont("宋体", -12));

    SzTable = new ParaEditGrid(this);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(8, 8, 580, 420);
    SzTable->OnModify = [this] { SzTableModify(); };
    SzTable->OnClick = [this] { SzTableClick(); };

    int y = 8;
    // Captures y by reference, so each call places its button 30 pixels below the last: twelve
    // buttons starting at 8 leave y at 368 for the first spin panel. The click lambda copies
    // handler because the parameter is gone once this call returns.
    auto button = [&](const char* name, const char* caption, void (PrintedHeaderForm::*handler)()) {
        auto* b = new QPushButton(ToQString(Gb(caption)), this);
        b->setObjectName(name);
        b->setToolTip(ToQString(Gb(caption)));
        b->setGeometry(600, y, 110, 26);
        // In a Qt dialog Enter can press an auto-default button, which must not happen while the
        // user is typing in the grid.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::Guarded([this, handler] { (this->*handler)(); }); });
        y += 30;
        return b;
    };
    OK = button("OK", "确定", &PrintedHeaderForm::OKClick);
    Exit = button("Exit", "放弃", &PrintedHeaderForm::ExitClick);
    Check = button("Check", "检查", &PrintedHeaderForm::CheckClick);
    Getfile = button("Getfile", "读文件", &PrintedHeaderForm::GetfileClick);
    WriteFile = button("WriteFile", "写文件", &PrintedHeaderForm::WriteFileClick);
    Page_Up = button("Page_Up", "到上一页", &PrintedHeaderForm::Page_UpClick);
    Page_Down = button("Page_Down", "到下一页", &PrintedHeaderForm::Page_DownClick);
    Page_Add = button("Page_Add", "增加一页", &PrintedHeaderForm::Page_AddClick);
    Page_Dec = button("Page_Dec", "减少一页", &PrintedHeaderForm::Page_DecClick);
    Page_Auto = button("Page_Auto", "自动分页", &PrintedHeaderForm::Page_AutoClick);
    Up = button("Up", "上移一行", &PrintedHeaderForm::UpClick);
    Down = button("Down", "下移一行", &PrintedHeaderForm::DownClick);
    SetCancelButton(Exit);

    // Fills the member pointers passed by reference. The edit is read-only, so the user changes
    // the number through the spin buttons, which are limited to 1 to 99.
    auto spinPanel = [&](const char* panelName, QWidget*& panel, const char* editName, TMultiBaseEdit*& edit,
                         const char* spinName, TUpDown*& spin, int position) {
        panel = new QWidget(this);
        panel->setObjectName(panelName);
        panel->setGeometry(600, y, 110, 26);
        edit = new TMultiBaseEdit(panel);
        edit->setObjectName(editName);
        edit->setReadOnly(true);
        edit->setGeometry(70, 2, 24, 22);
        spin = new TUpDown(panel);
        spin->setObjectName(spinName);
        spin->setGeometry(94, 2, 16, 22);
        spin->SetAssociate(edit);
        spin->SetMin(1);
        spin->SetMax(99);
        spin->SetPosition(position);
        y += 30;
    };
    spinPanel("LS_Panel", LS_Panel, "LS_Edit", LS_Edit, "LS_UpDown", LS_UpDown, itemsPerPage);
    auto* lsLabel = new QLabel(ToQString(Gb(" 每页栏数")), LS_Panel);
    lsLabel->setGeometry(0, 2, 68, 22);
    // Stays hidden until EditItems has seen the items and knows whether a page size applies.
    LS_Panel->hide();
    spinPanel("LK_Panel", LK_Panel, "LK_Edit", LK_Edit, "LK_UpDown", LK_UpDown, 10);
    LKSet = new QPushButton(ToQString(Gb("设数据栏宽")), LK_Panel);
    LKSet->setObjectName("LKSet");
    LKSet->setGeometry(0, 0, 68, 26);
    LKSet->setAutoDefault(false);
    connect(LKSet, &QPushButton::clicked, this, [this] { ui::Guarded([this] { LKSetClick(); }); });

    // With the 2 pixel gaps the labels start at 0, 122 and 244 and end at 716, just inside the 720
    // pixel client width.
    const int widths[3] = {120, 120, 472};
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusBar%1").arg(i));
        StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusPanels[i]->setGeometry(x, 446, widths[i], 22);
        x += widths[i] + 2;
    }
}

PrintedHeaderForm::~PrintedHeaderForm() {
    // The grid is a child widget, destroyed by the base class after the members of this form. Its
    // key handler holds a raw pointer to the page, so it is dropped first.
    SzTable->OnKeyPress = nullptr;
}

void PrintedHeaderForm::FormCreate() {
    SzTable->ModifyScaled(SzTable->logicalDpiY(), ui::ssBoth);
    SzTable->FileName = Context().TempFolder + "HXC.@@@";
    SzTable->SetOptions(SzTable->Options() << goEditing);
    SzTable->AutoEditNextCell = true;
}

char PrintedHeaderForm::Structure() const { return page_->Record().Structure; }

int PrintedHeaderForm::PixelsPerInch() const { return SzTable->logicalDpiY(); }

// Returns the new column count after a confirmed edit, otherwise the clamped input count with
// items untouched. If 12 items come in and the page takes at most 10, the form shows 10, and
// cancelling still returns 12.
int PrintedHeaderForm::EditItems(int kind, int count, std::vector<HeaderColumnItem>& items) {
    EnsureCreated();
    page_ = MakePage(kind);
    // Keeps the span below inside the vector: a negative count becomes 0 and one that is too large
    // becomes items.size().
    count = std::clamp(count, 0, static_cast<int>(items.size()));
    const int taken = std::min(count, page_->MaxItems());
    const std::span<const HeaderColumnItem> given(items.data(), static_cast<std::size_t>(taken));
    // Baseline for CheckClick and OKClick, which compare the edited page with it.
    startGroupColumns_ = CountMaxGroupDataColumns(given);
    TableParamRecord record;
    // One caption starting with the block mark is enough to make the whole table structure 'B',
    // and that choice decides which mark is measured and inserted later.
    const bool parallel = std::any_of(given.begin(), given.end(),
                                      [](const HeaderColumnItem& i) { return !i.Caption.empty() && i.Caption[0] == kBlockMark; });
    page_->Load(1, record);  // no structure yet: nothing is read
    record.Structure = parallel ? 'B' : 'N';
    record.Type = 'Q';
    page_->Record() = record;
    page_->Items().assign(given.begin(), given.end());
    ShowItems();
    SzTable->setEnabled(true);
    // Cleared after ShowItems, so that a modify event raised while the grid is being filled does
    // not count as a user edit.
    changed_ = confirmed_ = false;
    // A leading 'W' item selects the mode in which breaks go through the page helpers and label
    // rows can be moved. The taken test protects items[0] when the list is empty.
    labelsFirst_ = taken > 0 && items[0].Attrib == 'W';
    LS_Panel->setVisible(labelsFirst_ && !parallel);
    Page_Auto->setEnabled(labelsFirst_ && !parallel);
    Up->setEnabled(labelsFirst_);
    Down->setEnabled(labelsFirst_);
    ShowBlockStatus();
    ShowModal();
    int result = count;
    if (confirmed_) {
        items = page_->Items();
        result = page_->Count();
    }
    // Must come before the reset, since the handler keeps a raw pointer to the page.
    SzTable->OnKeyPress = nullptr;
    page_.reset();
    return result;
}

void PrintedHeaderForm::ShowItems() {
    ShowPageInGrid(*page_, PixelsPerInch(), *SzTable);
    ColumnHeaderPage* page = page_.get();
    SzTable->OnKeyPress = [page](char& key) {
        // A key the page refuses is zeroed, which tells the grid to ignore it.
        if (!page->FilterAttributeKey(key)) key = 0;
    };
}

void PrintedHeaderForm::ShowBlockStatus() {
    // The grid can report a click when no edit is running, and then there is nothing to measure.
    if (!page_) return;
    const char mark = Structure() == 'N' ? kPageMark : kBlockMark;
    std::array<int, 10> out{};
    const int blocks = page_->MeasureBlocks(mark, out);
    const std::array<std::string, 3> text = BlockStatusTexts(true, mark, blocks, out);
    for (int i = 0; i < 3; ++i) StatusPanels[i]->setText(ToQString(text[static_cast<std::size_t>(i)]));
}

void PrintedHeaderForm::Changed() {
    changed_ = true;
    ShowBlockStatus();
}

// Gives the first non-blank character of the attribute cell in upper case, so " w" yields 'W'. The
// title row, rows out of range and blank cells yield 0, which lets callers ask for r - 1 or r + 1
// without checking bounds.
char PrintedHeaderForm::Attrib(int row) const {
    if (row < 1 || row >= SzTable->RowCount()) return 0;
    for (char c : SzTable->GetCells(kPrintedAttribCol, row)) {
        if (c != ' ') return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return 0;
}

bool PrintedHeaderForm::IsLabelRow(int row) const {
    const char a = Attrib(row);
    return a == 'W' || a == 'H';
}

// Typing only marks the edit; the status labels catch up at the next click or button action.
void PrintedHeaderForm::SzTableModify() { changed_ = true; }

void PrintedHeaderForm::SzTableClick() { ShowBlockStatus(); }

void PrintedHeaderForm::CheckClick() {
    if (const int bad = page_->Check()) {
        // Check gives a non-zero row for a problem. It is capped at the last grid row: row 12 in a
        // grid of 10 rows selects row 9.
        SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
        return;
    }
    const bool same = CountMaxGroupDataColumns(page_->Items()) == startGroupColumns_;
    Say(kMessageInformation, Gb(same ? "全部正确" : "有效栏被改变"));
}

void PrintedHeaderForm::OKClick() {
    // With no edits the form just closes and confirmed_ stays false, so EditItems leaves the items
    // alone. A failed test returns early and keeps the form open.
    if (changed_) {
        if (const int bad = page_->Check()) {
            SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
            return;
        }
        // The printed pages number their data columns from the original header.
        if (CountMaxGroupDataColumns(page_->Items()) != startGroupColumns_) {
            Say(kMessageInformation, Gb("有效栏被改变"));
            return;
        }
        confirmed_ = true;
    }
    Close();
}

void PrintedHeaderForm::ExitClick() { Close(); }

void PrintedHeaderForm::GetfileClick() {
    if (PageFromSource(*page_)) Changed();
}

void PrintedHeaderForm::WriteFileClick() { PageToBlockFile(*page_); }

void PrintedHeaderForm::Page_UpClick() {
    // Zero means there is no such row, and the selection then stays where it is.
    if (const int to = PreviousBlockRow(*page_->Cells())) {
        SzTable->SetRow(to);
        ShowBlockStatus();
    }
}

void PrintedHeaderForm::Page_DownClick() {
    if (const int to = NextBlockRow(*page_->Cells())) {
        SzTable->SetRow(to);
        ShowBlockStatus();
    }
}

void PrintedHeaderForm::Page_AddClick() {
    const int r = SzTable->Row();
    // Row 3 is the earliest place for a break, and a row that already carries a mark is refused so
    // that marks do not pile up.
    if (r <= 2 || StartsWithBreakMark(SzTable->GetCells(kPrintedCaptionCol, r))) return;
    const char mark = HeaderBlockMark(Structure());
    if (labelsFirst_) {
        // Repeats the labels in front of the break, after the checks of the first and the
        // current row and of the levels.
        if (!AddHeaderBreak(*page_, mark, PixelsPerInch())) return;
    } else {
        SzTable->SetCells(kPrintedCaptionCol, r, std::string(1, mark) + SzTable->GetCells(kPrintedCaptionCol, r));
    }
    Changed();
}

void PrintedHeaderForm::Page_DecClick() {
    const int r = SzTable->Row();
    const std::string caption = SzTable->GetCells(kPrintedCaptionCol, r);
    if (!StartsWithBreakMark(caption)) return;
    if (labelsFirst_) {
        if (!RemoveHeaderBreak(*page_, PixelsPerInch())) return;
    } else {
        SzTable->SetCells(kPrintedCaptionCol, r, caption.substr(1));
    }
    Changed();
}

void PrintedHeaderForm::Page_AutoClick() {
    if (AutoPaginateHeader(*page_, LS_UpDown->Position(), PixelsPerInch())) {
        Changed();
    } else {
        // The labels are refreshed even when pagination reports failure, but the edit is not
        // marked as changed.
        ShowBlockStatus();
    }
}

void PrintedHeaderForm::SwapRows(int a, int b) {
    // Column 0 is left out, so its cells stay with the row position instead of moving with the
    // item.
    for (int col = 1; col <= kPrintedLastCol; ++col) {
        const std::string ta = SzTable->GetCells(col, a);
        SzTable->SetCells(col, a, SzTable->GetCells(col, b));
        SzTable->SetCells(col, b, ta);
    }
}

// Finds the rows that must move together: a 'W' row and an 'H' row directly below it form one
// block. With 'W' in row 4 and 'H' in row 5, either row gives 4 to 5. Returns false when row r is
// not a label.
bool PrintedHeaderForm::LabelBlock(int r, int& first, int& last) const {
    first = last = r;
    if (Attrib(r) == 'W') {
        if (Attrib(r + 1) == 'H') last = r + 1;
    } else if (Attrib(r) == 'H') {
        if (Attrib(r - 1) == 'W') first = r - 1;
    } else {
        return false;
    }
    return true;
}

void PrintedHeaderForm::UpClick() {
    const int r = SzTable->Row();
    int first = 0;
    int last = 0;
    if (!LabelBlock(r, first, last)) return;
    // Stops at the first item row, and keeps label blocks from passing each other.
    if (first <= 1 || IsLabelRow(first - 1)) return;
    // Carries the row above down through the block. For a block in rows 4 to 5, swapping 3-4 and
    // then 4-5 puts the labels in 3 and 4 and the other row in 5.
    for (int i = first - 1; i < last; ++i) SwapRows(i, i + 1);
    SzTable->SetRow(r - 1);
    Changed();
}

void PrintedHeaderForm::DownClick() {
    const int r = SzTable->Row();
    int first = 0;
    int last = 0;
    if (!LabelBlock(r, first, last)) return;
    const int below = last + 1;
    // The row below must hold an item.
    if (below >= SzTable->RowCount() || Attrib(below) == 0 || IsLabelRow(below)) return;
    // Runs from the bottom so the row below rises through the block and the labels keep their
    // order. For rows 4 to 5 it swaps 5-6, then 4-5; the opposite order would put the other row
    // between the two labels.
    for (int i = last; i >= first; --i) SwapRows(i, i + 1);
    SzTable->SetRow(r + 1);
    Changed();
}

void PrintedHeaderForm::LKSetClick() {
    // Applies one width, 1 to 99 from the spin control, through the page helper.
    SetDataColumnWidths(*page_, LK_UpDown->Position(), PixelsPerInch());
    Changed();
}

}  // namespace qv
