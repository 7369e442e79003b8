/*
 * Merges several code libraries into one work file, lists its units and saves chosen ones to
 * libraries again. Execute lays out the columns, builds and opens the work file, shows the form,
 * then closes and deletes the file. In between, paging, sorting, duplicate searches and saving all
 * read that file through file_, with merge_ holding the order, the unit count and the duplicate
 * groups. Grid rows, marks and units are tied together by position in the current order, so a new
 * order makes old marks meaningless.
 */
#include "codelib/tools/TDM_HB.h"

#include <algorithm>
#include <optional>

#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "codelib/CodeLibraryLayout.h"
#include "controls/lists/MarkPanel.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/sort/RecordSort.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TColor.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

// The work library, whose records the list, the sort and the searches read.
void SayWorkUnread() { qv::ShowFileReadFault(qv::JoinPath(qv::kCodeMergeWorkFile, qv::Context().CodeFolder)); }

}  // namespace

TDM_HB::TDM_HB(QWidget* parent) : ProgressForm(parent) {
    SetCaption(Gb("企业代码合并分离"));
    SetHelpContext(12300);
    SetKeyPreview(true);
    SetClientSize(640, 480);
    SetFont(qv::ui::MakeFont("宋体", -12));

    SzTable = new qv::TMyStringGrid(this);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(4, 4, 520, 472);
    SzTable->SetFileGrid(true);
    SzTable->SetColCount(2);
    SzTable->SetFixedRows(1);
    SzTable->SetFixedCols(1);
    SzTable->SetOptions({qv::goFixedVertLine, qv::goFixedHorzLine, qv::goVertLine, qv::goHorzLine,
                         qv::goDrawFocusSelected});
    SzTable->MultiSelect = true;
    SzTable->SetAvRow(0);
    SzTable->OnTopLeftChanged = [this] { qv::ui::Guarded([this] { SzTableTopLeftChanged(); }); };
    SzTable->OnChangeXzNum = [this](int marked) { qv::ui::Guarded([&] { SzTableChangeXzNum(marked); }); };

    Panel = new QFrame(this);
    Panel->setObjectName("Panel");
    Panel->setGeometry(528, 4, 108, 472);
    // Buttons are children of Panel rather than of the form, so they move with it when FormCreate
    // fits the form to the screen.
    auto button = [this](const char* name, const char* caption, int y, void (TDM_HB::*handler)()) {
        return qv::ui::AddButton(Panel, name, Gb(caption), QRect(4, y, 100, 28), [this, handler] { (this->*handler)(); });
    };
    Edit = new QLineEdit(Panel);
    Edit->setObjectName("Edit");
    Edit->setReadOnly(true);
    Edit->setGeometry(4, 4, 100, 24);
    MarkButtons = qv::MakeMarkPanel(Panel, *SzTable, {QRect(4, 32, 100, 24), QRect(4, 60, 100, 28), QRect(4, 92, 100, 28)},
                                    [this](bool) { SzTable->setFocus(); });
    Px = button("Px", "排序", 136, &TDM_HB::PxClick);
    spdbtnup = button("spdbtnup", "上一重户", 168, &TDM_HB::spdbtnupClick);
    spdbtndown = button("spdbtndown", "下一重户", 200, &TDM_HB::spdbtndownClick);
    DelCH = button("DelCH", "剔重户", 232, &TDM_HB::DelCHClick);
    Txjk = button("Txjk", "挑选存盘", 276, &TDM_HB::TxjkClick);
    Awjk = button("Awjk", "按位存盘", 308, &TDM_HB::AwjkClick);
    Exit = button("Exit", "退出", 352, &TDM_HB::ExitClick);
    // The duplicate tools stay off until Execute has built a merge and knows whether it holds
    // repeated codes.
    for (QPushButton* b : {spdbtnup, spdbtndown, DelCH}) b->setEnabled(false);
}

// Execute closes and deletes the work file on its own way out, so an open file here means that it
// did not get that far. The file is closed before it is deleted.
TDM_HB::~TDM_HB() {
    if (file_.IsOpen()) {
        file_.Close();
        qv::DeleteFiles(qv::kCodeMergeWorkFile, qv::Context().CodeFolder);
    }
}

void TDM_HB::FormCreate() {
    const int ppi = qv::ui::ScreenPixelsPerInch();
    if (qv::ui::FillScreen(*this, 480)) {
        const int margin = SzTable->x();
        // The panel goes to the right edge first because the grid takes the width left of it. With
        // a client width of 1000, a panel of 108 and a margin of 4, the panel starts at 888 and
        // the grid is 880 wide.
        Panel->move(ClientWidth() - Panel->width() - margin, Panel->y());
        SzTable->setGeometry(margin, SzTable->y(), Panel->x() - 2 * margin, ClientHeight() - SzTable->y() - 4);
    }
    SzTable->ModifyScaled(ppi, qv::ui::ssHorizontal);
    // The width is measured in characters after scaling, so it follows the font actually used.
    SzTable->SetColWidths(0, 7 * (SzTable->Canvas().TextWidth("A") + 1));
}

void TDM_HB::FormShow() {
    ColourSortColumn(true);
    SzTable->setFocus();
}

void TDM_HB::FormKeyPress(char& key) {
    if (key == 27) {
        key = 0;
        ExitClick();
    }
}

// Returns false when the current task's structure cannot be read. Otherwise it sets columns_,
// which ShowPage uses to know how many fields to fill in a row.
bool TDM_HB::LayoutColumns() {
    const std::optional<qv::CodeLibraryLayout> layout = qv::CodeLibraryLayout::OfCurrentTaskOrSay();
    if (!layout) return false;
    const qv::CodeColumns columns = qv::CodeColumnsOf(*layout);
    columns_ = layout->Count();
    // Column 0 holds the marks, so field i, counted from 0, sits in column i + 1.
    SzTable->SetColCount(columns_ + 1);
    const int u = SzTable->Canvas().TextWidth("A") + 1;
    // When field captions run over two lines, the mark title gets a line break as well, to match
    // them.
    SzTable->SetCells(0, 0, columns.TwoLines ? Gb("标志") + "\r" : Gb("标志"));
    // Room for two text lines and the grid line between them: a row height of 20 and a line of 1
    // give 41.
    if (columns.TwoLines) SzTable->SetRowHeights(0, 2 * (SzTable->DefaultRowHeight() + SzTable->GridLineWidth()) - 1);
    SzTable->SetColWidths(0, 7 * u);
    for (int i = 0; i < columns_; ++i) {
        const qv::CodeColumn& column = columns.Columns[static_cast<std::size_t>(i)];
        SzTable->SetColWidths(i + 1, column.Chars * u);
        SzTable->SetCells(i + 1, 0, column.Caption);
        // The first field is centred whatever its own setting says.
        SzTable->SetAlignCol(i + 1, column.Centred || i == 0 ? qv::myCenter : qv::myLeft);
    }
    return true;
}

void TDM_HB::Execute(const std::vector<std::string>& names) {
    EnsureCreated();
    // A structure that did not read would show the units without their codes.
    if (!LayoutColumns()) return;
    // Fills merge_ and writes the work file opened next. A result other than Built ends here
    // without a further message.
    const qv::CodeMergeBuild built = qv::BuildCodeMerge(names, RunProgress("代码库合并"), merge_);
    EndProgress();
    if (built != qv::CodeMergeBuild::Built) return;
    // From here on, each early return also removes the work file, so that a failed start leaves
    // none behind.
    if (const int opened = file_.Open(qv::kCodeMergeWorkFile, qv::Context().CodeFolder, qv::kAccessRead); opened <= 0) {
        qv::ShowFileOpenFault(qv::JoinPath(qv::kCodeMergeWorkFile, qv::Context().CodeFolder), opened);
        qv::DeleteFiles(qv::kCodeMergeWorkFile, qv::Context().CodeFolder);
        return;
    }
    SzTable->SetAvRow(merge_.Count);
    SzTable->GridINI(0);
    listedTop_ = -1;
    // A first page that did not read (said) offers nothing to choose from: the form is not shown.
    if (!ShowPage()) {
        file_.Close();
        qv::DeleteFiles(qv::kCodeMergeWorkFile, qv::Context().CodeFolder);
        return;
    }
    // Set on each run, since the same form may have shown a merge with duplicates before.
    for (QPushButton* b : {spdbtnup, spdbtndown, DelCH}) b->setEnabled(merge_.Groups > 0);
    ShowModal();
    file_.Close();
    qv::DeleteFiles(qv::kCodeMergeWorkFile, qv::Context().CodeFolder);
}

// Fills the page that starts at the grid's top row and returns false when a unit on it could not
// be read. Execute uses that result to decide whether to show the form.
bool TDM_HB::ShowPage() {
    const int top = SzTable->TopRow();
    const int fixed = SzTable->FixedRows();
    listedTop_ = top;
    std::vector<std::uint8_t> record;
    bool unread = false;
    for (int r = top; r < top + kPageRows && r < SzTable->RowCount(); ++r) {
        // With one fixed row, grid row 1 asks for unit 1 of the current order.
        const bool read = qv::ReadMergedUnit(file_, merge_, r - fixed + 1, record);
        unread = unread || !read;
        for (int c = 1; c <= columns_; ++c) {
            // An unread row is filled with empty texts, or it would keep the units of the page
            // shown before.
            SzTable->SetCells(c, r, read ? std::string(qv::FieldTextOf(merge_, record, c)) : std::string());
        }
        // Groups are neighbours only in main-code order; in another order no row is coloured.
        SzTable->ResetColorRow(r);
        // 0 stands for a unit outside any duplicate group, and also for a row that was not read.
        const std::int32_t group = read ? qv::GroupOf(merge_, record) : 0;
        // Odd and even groups take different colours, so that two groups lying next to each other
        // can be told apart: group 1 is teal, group 2 gray.
        if (merge_.SortColumn == 1 && group > 0) SzTable->SetColorRow(r, group % 2 == 1 ? qv::ui::clTeal : qv::ui::clGray);
    }
    SzTable->DisplayMark();
    // Rows left blank stand for units that did not read, not for units without codes.
    if (unread) SayWorkUnread();
    return !unread;
}

void TDM_HB::SzTableTopLeftChanged() {
    // A sideways scroll leaves the top row as it was, and then the page need not be read again.
    if (SzTable->TopRow() != listedTop_) ShowPage();
}

void TDM_HB::SzTableChangeXzNum(int marked) {
    Edit->setText(ToQString(qv::FormatText(" %ld", static_cast<long>(marked))));
}

void TDM_HB::ExitClick() { Close(); }

void TDM_HB::ColourSortColumn(bool on) {
    // Works on the column merge_ is sorted by at the moment of the call, so the old column has to
    // be reset by its own number once a sort has changed it.
    const int col = merge_.SortColumn;
    if (on) {
        SzTable->SetColorCol(col, SzTable->SelectColor());
    } else {
        SzTable->ResetColorCol(col);
    }
}

void TDM_HB::PxClick() {
    // With the cursor in the mark column, which holds no field, the sort goes by the first field.
    const int col = std::max(SzTable->Col(), 1);
    // A column the list is already sorted by is left alone, which keeps the marks.
    if (col != merge_.SortColumn && file_.IsOpen()) {
        const int old = merge_.SortColumn;
        const int sorted = qv::SortCodeMerge(file_, merge_, col);
        if (sorted == qv::kSortUnread) {
            SayWorkUnread();
        } else if (sorted == qv::kSortFailed) {
            // NEW's copy in the new order could not be written: NEW stays as it was.
            qv::ShowFileWriteFault(qv::JoinPath(qv::kCodeMergeWorkFile, qv::Context().CodeFolder));
        }
        // The display follows the order merge_ really has, not the return code: if SortColumn did
        // not change, colours, marks and page stay as they are.
        if (merge_.SortColumn != old) {
            SzTable->ResetColorCol(old);
            ColourSortColumn(true);
            // Marks belong to positions. After a sort, position 3 may hold another unit, and a
            // kept mark would choose the wrong one.
            SzTable->ClearMark();
            listedTop_ = -1;
            ShowPage();
        }
    }
    SzTable->setFocus();
}

// One byte a unit in the order shown, 1 for marked. A negative row count is treated as an empty
// list.
std::vector<std::uint8_t> TDM_HB::Marks() const {
    std::vector<std::uint8_t> marks(static_cast<std::size_t>(std::max(SzTable->AvRow(), 0)), 0);
    for (std::size_t i = 0; i < marks.size(); ++i) marks[i] = SzTable->GetXzMark(static_cast<int>(i)) != 0 ? 1 : 0;
    return marks;
}

void TDM_HB::DelCHClick() {
    const std::vector<std::uint8_t> marks = Marks();
    std::vector<std::int32_t> marked;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        // RepeatedMarks works with unit numbers from 1, so mark 0 is passed as unit 1.
        if (marks[i] != 0) marked.push_back(static_cast<std::int32_t>(i) + 1);
    }
    const std::optional<std::vector<std::int32_t>> repeated = qv::RepeatedMarks(file_, merge_, marked);
    // A code that did not read tells no repeat: the marks stay as they are.
    if (!repeated) SayWorkUnread();
    // Back to marks counted from 0: unit 5 clears mark 4. Units that are not named keep their
    // marks.
    for (const std::int32_t n : repeated.value_or(std::vector<std::int32_t>{})) SzTable->SetXzMark(n - 1, 0);
    SzTable->DisplayMark();
    SzTable->MyChangeXzNum();
    SzTable->setFocus();
}

void TDM_HB::GoToRun(std::int32_t first, std::int32_t last) {
    const int fixed = SzTable->FixedRows();
    // The last unit of the run is selected first, to bring the run's end into view. If the top row
    // then lies past the run's first unit, it is moved up to that unit, so a run longer than the
    // page shows its beginning. Selecting the first unit comes last and leaves the cursor there.
    SzTable->SetRow(last - 1 + fixed);
    if (SzTable->TopRow() > first - 1 + fixed) SzTable->SetTopRow(first - 1 + fixed);
    SzTable->SetRow(first - 1 + fixed);
    ShowPage();
    SzTable->setFocus();
}

void TDM_HB::spdbtndownClick() {
    const std::int32_t from = SzTable->Row() - SzTable->FixedRows() + 1;
    // An empty list gives a row that stands for no unit, and the search is not started.
    if (from < 1 || from > merge_.Count) return;
    bool unread = false;
    const auto run = qv::NextDuplicateRun(file_, merge_, from, unread);
    // Tested before the missing run, because after a failed read it would be wrong to say that no
    // duplicates are left below.
    if (unread) {
        SayWorkUnread();
        return;
    }
    if (!run) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb("重户查找完毕,下面已经没有重户！").c_str());
        return;
    }
    GoToRun(run->first, run->second);
}

// Searches towards the start of the list with the same checks as spdbtndownClick. GoToRun again
// puts the cursor on the first unit of the run found.
void TDM_HB::spdbtnupClick() {
    const std::int32_t from = SzTable->Row() - SzTable->FixedRows() + 1;
    if (from < 1 || from > merge_.Count) return;
    bool unread = false;
    const auto run = qv::PreviousDuplicateRun(file_, merge_, from, unread);
    if (unread) {
        SayWorkUnread();
        return;
    }
    if (!run) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb("重户查找完毕,上面已经没有重户！").c_str());
        return;
    }
    GoToRun(run->first, run->second);
}

// Returns 0 when the work file is closed, the check refuses or the prompt comes back empty;
// otherwise the result of the save.
int TDM_HB::SaveUnits(int mode) {
    if (!file_.IsOpen()) return 0;
    const std::vector<std::uint8_t> marks = Marks();
    std::string code;
    // Checked before the prompt, so no name or digit count is asked for a save that cannot go
    // ahead. On Duplicate, code holds the text shown in the message.
    switch (qv::CheckUnitsToSave(file_, merge_, mode, marks, code)) {
        case qv::SaveCheck::Duplicate:
            qv::ShowCodedMessage(qv::kMsgDuplicateCodes, qv::kMessageError, "%s", code.c_str());
            return 0;
        case qv::SaveCheck::NothingChosen:
            qv::ShowCodedMessage(qv::kMsgNothingSelected, qv::kMessageError);
            return 0;
        case qv::SaveCheck::Failed:
            return 0;
        case qv::SaveCheck::Ready:
            break;
    }
    // Saving marked units asks for a file name, saving by leading characters for a number of
    // digits.
    const std::string typed = qv::AskBlankFreeText(Gb(mode == qv::kSaveMarkedUnits ? "挑选存盘" : "按位存盘"),
                                                   Gb(mode == qv::kSaveMarkedUnits ? "请输入文件名：" : "请输入位数："),
                                                   mode == qv::kSaveMarkedUnits ? 8 : 2);
    // The prompt is shared: it is left with its usual label.
    if (qv::GET_FILE_NAME != nullptr) qv::GET_FILE_NAME->SetPrompt(Gb("请输入文件名："));
    // Tested after the label is put back, so an empty answer also leaves the shared prompt as
    // other callers expect it.
    if (typed.empty()) return 0;
    const int result = qv::SaveCodeMergeUnits(file_, merge_, mode, typed, marks, RunProgress(nullptr));
    EndProgress();
    return result;
}

// The marks are cleared even when SaveUnits returned 0, so a new attempt starts with choosing the
// units again.
void TDM_HB::TxjkClick() {
    SaveUnits(qv::kSaveMarkedUnits);
    SzTable->ClearMark();
    SzTable->setFocus();
}

// Marks are handed to the check and the save in this mode too, and are cleared afterwards in the
// same way.
void TDM_HB::AwjkClick() {
    SaveUnits(qv::kSaveByLeading);
    SzTable->ClearMark();
    SzTable->setFocus();
}

QV_REGISTER_FORM(TDM_HB)

}  // namespace orvenda
