/*
 * Lets the user mark code fields, table rows and table columns of the current task, then copies
 * databases to or from another task with those marks deciding the field map. PrepareAndShow loads
 * the tables and code fields before the modal loop starts. One grid serves all three tabs, so its
 * third column is only a working copy: StoreMarks must move it into marks_ before the tab, the
 * table or the run changes what the grid stands for. Run then turns marks_ into a map and repeats
 * the copy for each database picked.
 */
#include "tables/dbmanageform/TDB_CJ.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <optional>
#include <vector>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "controls/lists/TKvlAutoStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/FilePickList.h"
#include "core/pickers/TPICK_DB.h"
#include "core/store/r_open.h"
#include "core/taskmgr/TXZLYRW.h"
#include "core/taskops/SourceTaskCheck.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/unitdb/RuleStore.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

// Counted in bytes, so 29 two-byte GB2312 characters fill it. It has to equal the width in the
// "%-58s" format of ShowTableRows, or the row numbers behind the captions no longer line up.
constexpr std::size_t kRowTextBytes = 58;

// The item's text with a leading '@' or '#' and every blank removed.
std::string ItemText(std::string text) {
    // Only one leading sign goes: "##A" becomes "#A". The sign is tested before blanks are
    // removed, so one that follows a blank stays.
    if (!text.empty() && (text[0] == '@' || text[0] == '#')) text.erase(0, 1);
    qv::NormaliseBlanks(text, qv::kBlanksRemoveAll);
    return text;
}

// Reads a header file of fixed-length records from the parameter folder. A file that does not
// open, or whose record length differs from Length, gives an empty list without a message; a short
// read ends the list but keeps the items before it.
template <typename Item, std::size_t Length>
std::vector<Item> ReadItems(const std::string& name) {
    std::vector<Item> items;
    qv::r_open file(name, qv::Context().ParaFolder, qv::kAccessRead);
    if (!file.IsOpen() || file.RecordLength() != Length) return items;
    std::uint8_t bytes[Length];
    // Record numbers in the store start at 1, hence the inclusive upper bound.
    for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
        if (file.ReadRecord(n, bytes) != static_cast<int>(Length)) break;
        items.push_back(Item::Decode(bytes));
    }
    return items;
}

}  // namespace

TDB_CJ::TDB_CJ(QWidget* parent) : ProgressForm(parent) {
    SetCaption(Gb("增减项目指标"));
    SetHelpContext(11400);
    // The form sees keys ahead of the focused control, so FormKeyPress gets Escape even while the
    // grid has the focus.
    SetKeyPreview(true);
    SetClientSize(560, 480);
    SetFont(qv::ui::MakeFont("宋体", -12));

    CjTab = new qv::TCEOTabControl(this);
    CjTab->setObjectName("CjTab");
    CjTab->setGeometry(4, 4, 552, 420);
    for (const char* caption : {"代码标记", "裁行标记", "裁栏标记"}) CjTab->AddTab(Gb(caption));
    CjTab->UseTabMarks();
    CjTab->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { CjTabChanging(allow); }); };
    CjTab->OnChange = [this] { qv::ui::Guarded([this] { CjTabChange(); }); };

    const qv::ui::TRect page = CjTab->DisplayRect();
    BBList = new QComboBox(CjTab);
    BBList->setObjectName("BBList");
    BBList->setGeometry(page.Left + 4, page.Top + 4, 400, 24);
    // Fires on changes made by code too, which is why LoadTableList blocks the signal while it
    // fills the list.
    connect(BBList, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BBListChange(); }); });

    SzTable = new qv::TKvlAutoStringGrid(CjTab);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(page.Left + 4, page.Top + 34, 540, 340);
    SzTable->SetColCount(3);
    SzTable->SetRowCount(2);
    SzTable->SetFixedRows(1);
    SzTable->SetFixedCols(1);
    const int widths[] = {50, 400, 50};
    for (int col = 0; col < 3; ++col) SzTable->SetColWidths(col, widths[col]);
    // No editing option is set: a mark gets into a cell through Toggle or FillRows, not by typing
    // text.
    SzTable->SetOptions({qv::goFixedVertLine, qv::goFixedHorzLine, qv::goVertLine, qv::goHorzLine, qv::goRowSelect});
    SzTable->OnClick = [this] { qv::ui::Guarded([this] { SzTableClick(); }); };
    SzTable->OnKeyDown = [this](qv::ui::Word&, qv::ui::TShiftState) { SzTableKeyDown(); };
    SzTable->OnKeyUp = [this](qv::ui::Word&, qv::ui::TShiftState) { SzTableKeyUp(); };
    SzTable->OnKeyPress = [this](char& key) { qv::ui::Guarded([&] { SzTableKeyPress(key); }); };

    auto button = [this](const char* name, const char* caption, const QRect& where, void (TDB_CJ::*handler)()) {
        return qv::ui::AddButton(this, name, Gb(caption), where, [this, handler] { (this->*handler)(); });
    };
    CJ = button("CJ", "裁减", QRect(8, 440, 80, 28), &TDB_CJ::CJClick);
    ZJ = button("ZJ", "增加", QRect(96, 440, 80, 28), &TDB_CJ::ZJClick);
    Tzbz = new QCheckBox(ToQString(Gb("根据运算公式调整数据")), this);
    Tzbz->setObjectName("Tzbz");
    Tzbz->setGeometry(190, 442, 200, 24);
    Exit = button("Exit", "退出", QRect(472, 440, 80, 28), &TDB_CJ::ExitClick);
}

TDB_CJ::~TDB_CJ() = default;

void TDB_CJ::FormCreate() {
    SzTable->ModifyScaled(qv::ui::ScreenPixelsPerInch(), qv::ui::ssBoth);
    const char* titles[] = {"序号", "项目名称", "标记"};
    for (int col = 0; col < 3; ++col) SzTable->SetCells(col, 0, Gb(titles[col]));
    SzTable->SetAlignCol(1, qv::myLeft);
}

void TDB_CJ::FormShow() {
    // Image 1 belongs to the active tab and 0 to the others; CjTabChanging and CjTabChange keep
    // that up afterwards.
    for (int tab = 0; tab < CjTab->TabCount(); ++tab) CjTab->SetImage(tab, tab == 0 ? 1 : 0);
    CjTab->SetTabIndex(kCodePage);
    // Code fields belong to no single table, so the table list is shown on the row and column
    // pages only.
    BBList->hide();
    SzTable->setFocus();
}

void TDB_CJ::FormKeyPress(char& key) {
    if (key == 27) {
        key = 0;
        ExitClick();
    }
}

void TDB_CJ::ExitClick() { Close(); }

// Resets the state, loads tables and code fields, and shows the form only if both loads succeed.
// The grid is filled with the code fields here because FormShow opens on that page without filling
// it.
void TDB_CJ::PrepareAndShow() {
    EnsureCreated();
    marks_ = {};
    codeNames_.clear();
    current_ = 0;
    if (!LoadTableList()) return;
    // A structure that did not read (named) would offer no code field to pick.
    const std::optional<std::vector<qv::CodeStructureRecord>> codes = qv::ReadCodeStructureOrSay(qv::kAccessRead, 100000);
    if (!codes) return;
    for (const qv::CodeStructureRecord& code : *codes) codeNames_.push_back(code.Name);
    // One mark per name, in the same order: CodeMarks[i] belongs to codeNames_[i] and to grid row
    // i + 1.
    marks_.CodeMarks.assign(codeNames_.size(), 0);
    ShowCodeFields();
    ShowModal();
}

// Builds marks_.Tables and the combo list in step, so a combo index is also an index into Tables.
// Returns false when a table cannot be used or none is defined; the caller then does not show the
// form.
bool TDB_CJ::LoadTableList() {
    // Adding the first item to an empty combo box selects it and signals a change, which would run
    // BBListChange, and with it StoreMarks, on a half-built list.
    const QSignalBlocker quiet(BBList);
    BBList->clear();
    marks_.Tables.clear();
    const std::string path = qv::Context().ParaFolder + std::string(qv::kBaseTableDirectory);
    qv::r_open directory;
    const int opened = directory.Open(qv::kBaseTableDirectory, qv::Context().ParaFolder, qv::kAccessRead);
    // A missing directory file is not reported as a fault: the loop below is skipped and the empty
    // table list returns false.
    if (opened <= 0 && opened != -ENOENT) {
        qv::ShowFileOpenFault(path, opened);
        return false;
    }
    for (std::int32_t j = 1; directory.IsOpen() && j <= directory.RecordCount(); ++j) {
        qv::TableParamRecord params;
        if (qv::ReadTableParams(directory, j, params) <= 0) {
            // A table that did not read is not left off the list unsaid.
            qv::ShowFileReadFault(path);
            return false;
        }
        if (!params.IsDefined()) continue;
        if (params.Rows <= 0 || params.Columns <= 0) {
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, Gb("(%c)表报表参数不全").c_str(), qv::BaseTableLetter(j));
            return false;
        }
        qv::IndicatorTable& table = marks_.Tables.emplace_back();
        // Undefined tables are skipped, so the list index and the table number can differ. With
        // tables 1 and 3 defined, Tables[1].Number is 3, and the header file names are derived
        // from that number.
        table.Number = j;
        table.RowMarks.assign(static_cast<std::size_t>(params.Rows), 0);
        table.ColumnMarks.assign(static_cast<std::size_t>(params.Columns), 0);
        BBList->addItem(ToQString(qv::FormatText(" %c.%s %s", qv::BaseTableLetter(j), params.ReportNumber.c_str(),
                                                 qv::TableTitle(params).c_str())));
    }
    if (marks_.Tables.empty()) return false;
    BBList->setCurrentIndex(0);
    current_ = 0;
    return true;
}

// The mark vector behind the page on view, chosen by tab and, for rows and columns, by current_.
// Null when current_ points past the tables; the code page does not depend on a table.
std::vector<std::uint8_t>* TDB_CJ::PageMarks() {
    switch (CjTab->TabIndex()) {
    case kCodePage: return &marks_.CodeMarks;
    case kRowPage: return current_ < static_cast<int>(marks_.Tables.size()) ? &marks_.Tables[current_].RowMarks : nullptr;
    default: return current_ < static_cast<int>(marks_.Tables.size()) ? &marks_.Tables[current_].ColumnMarks : nullptr;
    }
}

// Must run while TabIndex and current_ still describe what the grid shows; later, the cells would
// land in another page's marks.
void TDB_CJ::StoreMarks() {
    std::vector<std::uint8_t>* marks = PageMarks();
    if (marks == nullptr) return;
    // Grid row 0 holds the titles, so mark i sits in row i + 1. With 5 marks but 3 rows listed,
    // RowCount is 4 and only marks 0 to 2 are written; the other two keep their values.
    for (std::size_t i = 0; i < marks->size() && static_cast<int>(i) + 1 < SzTable->RowCount(); ++i) {
        const std::string cell = SzTable->GetCells(2, static_cast<int>(i) + 1);
        (*marks)[i] = cell.empty() ? 0 : static_cast<std::uint8_t>(cell[0]);
    }
}

namespace {

void FillRows(qv::TKvlAutoStringGrid& grid, const std::vector<std::string>& texts, const std::vector<std::uint8_t>& marks) {
    // At least one row below the titles, even without texts: 3 texts give 4 rows, none gives 2.
    // That blank row is where SetRow(1) lands, and Toggle refuses to mark it.
    grid.SetRowCount(static_cast<int>(std::max<std::size_t>(texts.size(), 1)) + 1);
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::size_t i = static_cast<std::size_t>(row) - 1;
        grid.SetCells(0, row, i < texts.size() ? std::to_string(row) : std::string());
        grid.SetCells(1, row, i < texts.size() ? texts[i] : std::string());
        // A mark is kept as the character's own byte, so '*' is shown and read back unchanged, and
        // 0 stands for an empty cell.
        grid.SetCells(2, row, i < marks.size() && marks[i] != 0 ? std::string(1, static_cast<char>(marks[i])) : std::string());
    }
    grid.SetRow(1);
}

}  // namespace

void TDB_CJ::ShowCodeFields() { FillRows(*SzTable, codeNames_, marks_.CodeMarks); }

// Lists the value rows of the current table. Text n has to match RowMarks[n], so caption rows are
// passed over without taking a place, and rows beyond the count given in the table parameters are
// dropped.
void TDB_CJ::ShowTableRows() {
    if (current_ >= static_cast<int>(marks_.Tables.size())) return;
    const qv::IndicatorTable& table = marks_.Tables[current_];
    std::vector<std::string> texts;
    const std::string name = qv::BaseRowHeaderName(qv::CurrentYearDigits(), qv::BaseTableLetter(table.Number));
    for (const qv::HeaderRowItem& item : ReadItems<qv::HeaderRowItem, qv::kHeaderRowItemLength>(name)) {
        if (item.IsCaptionRow() || texts.size() >= table.RowMarks.size()) continue;
        const std::string text = qv::text::CutAt(ItemText(item.Caption), kRowTextBytes);
        texts.push_back(qv::FormatText("%-58s %s", text.c_str(), item.Number.c_str()));
    }
    FillRows(*SzTable, texts, table.RowMarks);
}

void TDB_CJ::ShowTableColumns() {
    if (current_ >= static_cast<int>(marks_.Tables.size())) return;
    const qv::IndicatorTable& table = marks_.Tables[current_];
    std::vector<std::string> texts;
    const std::string name = qv::BaseColumnHeaderName(qv::CurrentYearDigits(), qv::BaseTableLetter(table.Number));
    for (const qv::HeaderColumnItem& item : ReadItems<qv::HeaderColumnItem, qv::kHeaderColumnItemLength>(name)) {
        // Counts value columns only, so the first one listed is ColumnMarks[0] even when a caption
        // column stands before it.
        if (!item.IsValueColumn() || texts.size() >= table.ColumnMarks.size()) continue;
        texts.push_back(ItemText(item.Caption));
    }
    FillRows(*SzTable, texts, table.ColumnMarks);
}

void TDB_CJ::ShowPage() {
    switch (CjTab->TabIndex()) {
    case kCodePage: ShowCodeFields(); break;
    case kRowPage: ShowTableRows(); break;
    default: ShowTableColumns(); break;
    }
}

void TDB_CJ::CjTabChanging(bool& allowChange) {
    // The tab index is still that of the page being left, so the marks go to the right vector.
    StoreMarks();
    CjTab->SetImage(CjTab->TabIndex(), 0);
    allowChange = true;
}

void TDB_CJ::CjTabChange() {
    CjTab->SetImage(CjTab->TabIndex(), 1);
    BBList->setVisible(CjTab->TabIndex() != kCodePage);
    ShowPage();
    SzTable->setFocus();
}

void TDB_CJ::BBListChange() {
    // current_ still names the previous table here; storing after the next line would write its
    // marks into the newly chosen one.
    StoreMarks();
    // A combo box without a selection reports -1, which becomes 0. With 3 tables the upper limit
    // is 2; with none it is held at 0, and the pages check current_ against the table count.
    current_ = std::clamp(BBList->currentIndex(), 0, std::max(0, static_cast<int>(marks_.Tables.size()) - 1));
    ShowPage();
    SzTable->setFocus();
}

// Sets the given mark rather than flipping it; SzTableClick works out the opposite state first.
// Rows outside the list or without text are left alone.
void TDB_CJ::Toggle(int row, std::uint8_t mark) {
    if (row < 1 || row >= SzTable->RowCount() || SzTable->GetCells(1, row).empty()) return;
    SzTable->SetCells(2, row, mark != 0 ? std::string(1, static_cast<char>(mark)) : std::string());
}

void TDB_CJ::SzTableClick() {
    // A click event that arrives while a key is down leaves the mark as it is; the keyboard marks
    // through SzTableKeyPress instead.
    if (keyHeld_) return;
    const int row = SzTable->Row();
    Toggle(row, SzTable->GetCells(2, row).empty() ? '*' : 0);
}

void TDB_CJ::SzTableKeyDown() { keyHeld_ = true; }

void TDB_CJ::SzTableKeyUp() { keyHeld_ = false; }

void TDB_CJ::SzTableKeyPress(char& key) {
    if (key == ' ') {
        Toggle(SzTable->Row(), 0);
        // Zeroing the key marks it as handled.
        key = 0;
    } else if (key == '*') {
        Toggle(SzTable->Row(), '*');
        key = 0;
    }
}

void TDB_CJ::CJClick() { Run(true); }

void TDB_CJ::ZJClick() { Run(false); }

namespace {

// The other task's (or the current task's) database layout, with its tables' first cell and
// field numbers rewritten; empty after the layout functions' message.
bool BuildLayout(const std::string& label, std::vector<qv::FieldDescriptor>& fields, int& codeFields) {
    codeFields = qv::CountDatabaseFields(qv::kLayoutCodeFieldsOnly, label);
    // The whole layout is counted only if code fields were found, so a failed first count leads
    // straight to false.
    const int total = codeFields > 0 ? qv::CountDatabaseFields(qv::kLayoutWhole, label) : 0;
    if (total <= 0) return false;
    fields.assign(static_cast<std::size_t>(total), {});
    // The builder fills the presized vector and returns how many fields it made. If 12 were
    // counted and 10 built, the vector shrinks to 10; a negative result is raised to 0 and ends as
    // false.
    fields.resize(static_cast<std::size_t>(std::max(0, qv::BuildDatabaseFields(qv::kLayoutWhole, fields, true, label))));
    return !fields.empty();
}

}  // namespace

// Cutting copies from the current task to the chosen one, adding copies the other way. The marks
// describe the current task in both cases, so they apply to the source when cutting and to the
// target when adding.
void TDB_CJ::Run(bool cut) {
    // The latest marks exist only in the grid until this call.
    StoreMarks();
    qv::TaskRecord other;
    {
        auto picker = qv::ui::NewForm<qv::orvenda::TXZLYRW>();
        picker->SetCaption(Gb(cut ? "裁减项目指标--选择去向任务" : "增加项目指标--选择来源任务"));
        if (picker->PickSourceTask(other, qv::kSourceSamePeriodKind) == 0) return;
    }
    qv::IndicatorCopy copy;
    // Built once, before the loop, so every database picked in this run is copied with the same
    // marks.
    copy.Map = qv::BuildFieldMap(marks_);
    copy.MarkedIsSource = cut;
    copy.MarkedCodeFields = static_cast<int>(marks_.CodeMarks.size());
    copy.Recompute = Tzbz->isChecked();
    copy.SourceTask = cut ? qv::Context().CurrentTask : other;
    copy.TargetTask = cut ? other : qv::Context().CurrentTask;
    copy.Caption = Gb(cut ? "裁减项目指标: %s" : "增加项目指标: %s");
    {
        // The layout is read through the task folders, so they must point at the target task
        // before BuildLayout runs. The block ends this redirection before the source task is
        // needed.
        qv::ScopedTaskFolders scope;
        if (!scope.PointAt(copy.TargetTask)) return;
        if (!BuildLayout(Gb(cut ? "去向任务" : "当前任务"), copy.Target, copy.TargetCodeFields)) return;
    }
    // Goes on asking for a database after each copy, until the pick returns 0 or the source
    // folders cannot be set.
    for (;;) {
        std::string name;
        {
            qv::ScopedTaskFolders scope;
            if (!scope.PointAt(copy.SourceTask)) return;
            if (qv::orvenda::PickOneFile(qv::kPickDatabases, name,
                                         Gb(cut ? "数据库裁减--选择数据库" : "数据库增加--选择数据库")) == 0) {
                return;
            }
        }
        // Runs after the picker's folder scope has ended; the copy is given both tasks in its own
        // record.
        qv::CopyDatabaseAcross(copy, name, RunProgress());
        EndProgress();
    }
}

QV_REGISTER_FORM(TDB_CJ)

}  // namespace orvenda
