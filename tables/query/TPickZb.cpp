/*
 * Runs a modal picker that edits a list of indicators and gives it back to the caller on
 * confirmation. Execute loads tables, then the current table's columns, then its rows; that order
 * matters because columns are cut to the table's size and row references depend on the columns.
 * Picking a row or typing a formula compiles the text into a QueryColumn and writes it to JGGrid.
 * The cells of JGGrid are the working list itself, with count_ telling how many of its rows are
 * real, so edits, moves and deletions rewrite cells and Execute reads them back.
 */
#include "tables/query/TPickZb.h"

#include <algorithm>
#include <cstdlib>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "controls/grid/TKvlStringGrid.h"
#include "controls/lists/TKvlAutoStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/formula/cffx.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableDirectoryRecords.h"
#include "core/layout/TableParamRecord.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr int kMaxTables = 26;
constexpr int kMaxDecimals = 4;
constexpr char kEnter = 13;

void Error(std::string_view gbText) { qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", std::string(gbText).c_str()); }

// The table sizes references compile against (table n, or all for 0); false after naming BT.FHB
// when it is there but did not read: read as none, a sound reference would be a wrong formula.
bool LoadTableSizes(qv::cffx& cx, int n) {
    // A result of 0 with no unread file named still returns true, so compiling goes ahead without
    // those sizes and an unknown reference is left to the compiler to refuse.
    if (cx.LoadTableParameters(n, true) == 0 && !cx.UnreadFile().empty()) {
        qv::ShowFileReadFault(cx.UnreadFile());
        return false;
    }
    return true;
}

// A header file of PARA that is there and did not read whole is named: it is no table without
// that header. False then.
bool SayHeaderUnread(qv::HeaderRead read, const std::string& name) {
    // Other results return false too, so a header that gives no items is reported later by the
    // callers' own empty-list message.
    if (read != qv::HeaderRead::Unread) return false;
    qv::ShowFileReadFault(qv::Context().ParaFolder + name);
    return true;
}

// A header text without its leading '@' or '#'.
std::string WithoutMark(std::string text) {
    // One mark at most is taken off: "@#Total" becomes "#Total". The empty test keeps text[0] from
    // being read as a mark on an empty caption.
    if (!text.empty() && (text[0] == '@' || text[0] == '#')) text.erase(0, 1);
    return text;
}

std::string NoBlanks(std::string text) {
    qv::NormaliseBlanks(text, qv::kBlanksRemoveAll);
    return text;
}

std::string FromControl(const QLineEdit* edit) {
    std::string text;
    qv::ui::TryFromQString(edit->text(), text);
    return text;
}

}  // namespace

// Builds the controls and wires their handlers but loads no data; the lists are filled by Execute.
// Labels, combo boxes and edits get this form as parent, which makes Qt delete them with it.
TPickZb::TPickZb(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("选择指标"));
    SetPosition(qv::ui::poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(760, 470);
    SetFont(qv::ui::MakeFont("宋体", -12));

    auto label = [this](const char* caption, const QRect& where) {
        auto* l = new QLabel(ToQString(Gb(caption)), this);
        l->setGeometry(where);
    };
    auto button = [this](const char* name, const char* caption, const QRect& where, void (TPickZb::*handler)()) {
        return qv::ui::AddButton(this, name, Gb(caption), where, [this, handler] { (this->*handler)(); });
    };
    auto edit = [this](const char* name, const QRect& where, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(where);
        e->setMaxLength(maxLength);
        return e;
    };

    label("选择报表", QRect(8, 8, 80, 20));
    BBList = new QComboBox(this);
    BBList->setObjectName("BBList");
    BBList->setGeometry(8, 28, 250, 24);
    connect(BBList, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BBListChange(); }); });
    label("选择横表头", QRect(266, 8, 100, 20));
    HbtList = new QComboBox(this);
    HbtList->setObjectName("HbtList");
    HbtList->setGeometry(266, 28, 150, 24);
    connect(HbtList, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { HbtListChange(); }); });

    ZbtGrid = new qv::TKvlAutoStringGrid(this);
    ZbtGrid->setObjectName("ZbtGrid");
    ZbtGrid->setGeometry(8, 60, 420, 400);
    ZbtGrid->SetColCount(3);
    ZbtGrid->SetRowCount(2);
    ZbtGrid->SetFixedRows(1);
    ZbtGrid->SetFixedCols(1);
    ZbtGrid->SetColWidths(0, 37);
    ZbtGrid->SetColWidths(1, 312);
    ZbtGrid->SetColWidths(2, 47);
    ZbtGrid->SetOptions({qv::goFixedVertLine, qv::goFixedHorzLine, qv::goVertLine, qv::goHorzLine, qv::goRowSelect});
    ZbtGrid->OnDblClick = [this] { qv::ui::Guarded([this] { ZbtGridDblClick(); }); };

    JGGrid = new qv::TKvlStringGrid(this);
    JGGrid->setObjectName("JGGrid");
    JGGrid->setGeometry(436, 60, 316, 250);
    JGGrid->SetColCount(5);
    JGGrid->SetRowCount(2);
    JGGrid->SetFixedRows(1);
    JGGrid->SetFixedCols(1);
    // The name gets the room: a formula taken from a table is short, a compiled text is of no
    // use to read.
    const int widths[] = {31, 60, 112, 40, 40};
    for (int c = 0; c < 5; ++c) JGGrid->SetColWidths(c, widths[c]);
    JGGrid->SetOptions({qv::goFixedVertLine, qv::goFixedHorzLine, qv::goVertLine, qv::goHorzLine, qv::goRowSelect});
    JGGrid->OnClick = [this] { qv::ui::Guarded([this] { JGGridClick(); }); };
    JGGrid->OnDblClick = [this] { qv::ui::Guarded([this] { JGGridDblClick(); }); };

    label("提取公式", QRect(436, 318, 70, 20));
    Dqzb = edit("Dqzb", QRect(508, 316, 244, 22), QueryColumn::kMaxFormula);
    connect(Dqzb, &QLineEdit::textChanged, this, [this] {
        // Formulas are typed in upper case.
        const QString upper = Dqzb->text().toUpper();
        // setText fires textChanged again, so the nested call, now seeing upper case, is the one
        // that runs DqzbChange; the return keeps the outer call from running it twice. Typing
        // "b(3)" therefore gives one change, for "B(3)". The cursor is saved first because setText
        // moves it to the end.
        if (upper != Dqzb->text()) {
            const int at = Dqzb->cursorPosition();
            Dqzb->setText(upper);
            Dqzb->setCursorPosition(at);
            return;
        }
        qv::ui::Guarded([this] { DqzbChange(); });
    });
    label("指标名称", QRect(436, 346, 70, 20));
    Dqzbm = edit("Dqzbm", QRect(508, 344, 244, 22), QueryColumn::kMaxName);
    connect(Dqzbm, &QLineEdit::textChanged, this, [this] { qv::ui::Guarded([this] { DqzbmChange(); }); });
    label("小数位", QRect(436, 374, 70, 20));
    Dqxsw = edit("Dqxsw", QRect(508, 372, 60, 22), 4);
    // Decimals share the name's handler: a change to either enables replacing but not adding,
    // since adding needs a formula that is not yet in the list.
    connect(Dqxsw, &QLineEdit::textChanged, this, [this] { qv::ui::Guarded([this] { DqzbmChange(); }); });

    Dqth = button("Dqth", "替换", QRect(584, 372, 80, 26), &TPickZb::DqthClick);
    Dqadd = button("Dqadd", "增加", QRect(672, 372, 80, 26), &TPickZb::DqaddClick);
    Up = button("Up", "上移一行", QRect(436, 404, 100, 26), &TPickZb::UpClick);
    Down = button("Down", "下移一行", QRect(544, 404, 100, 26), &TPickZb::DownClick);
    OK = button("OK", "确定", QRect(584, 436, 80, 28), &TPickZb::OKClick);
    Exit = button("Exit", "取消", QRect(672, 436, 80, 28), &TPickZb::ExitClick);
    Dqth->setEnabled(false);
    Dqadd->setEnabled(false);
}

TPickZb::~TPickZb() = default;

void TPickZb::FormCreate() {
    const int ppi = qv::ui::ScreenPixelsPerInch();
    ZbtGrid->ModifyScaled(ppi, qv::ui::ssBoth);
    JGGrid->ModifyScaled(ppi, qv::ui::ssBoth);
    const char* zbt[] = {"序号", "项目名称", "指标"};
    for (int c = 0; c < 3; ++c) ZbtGrid->SetCells(c, 0, Gb(zbt[c]));
    ZbtGrid->SetAlignCol(1, qv::myLeft);
    ZbtGrid->SetAlignCol(2, qv::myLeft);
    const char* jg[] = {"序号", "指标", "指标名称", "编译", "小数位"};
    for (int c = 0; c < 5; ++c) JGGrid->SetCells(c, 0, Gb(jg[c]));
    JGGrid->SetAlignCol(1, qv::myLeft);
    JGGrid->SetAlignCol(2, qv::myLeft);
}

// Enter in one of the three edits acts like Tab. Key preview, set in the constructor, lets the
// form see the key first, and zeroing it stops further handling.
void TPickZb::FormKeyPress(char& key) {
    if (key != kEnter) return;
    QWidget* focused = focusWidget();
    if (focused == Dqzb || focused == Dqzbm || focused == Dqxsw) {
        key = 0;
        focusNextChild();
    }
}

int TPickZb::Execute(std::vector<QueryColumn>& columns, int count, int maximum) {
    EnsureCreated();
    tables_.clear();
    columnDecimals_.clear();
    rowDecimals_.clear();
    confirmed_ = false;
    maximum_ = maximum;
    // Guards the indexing below: a count of 5 with 3 columns becomes 3, and a negative one becomes
    // 0. The clamped value is also what a cancelled run returns.
    count = std::clamp(count, 0, static_cast<int>(columns.size()));
    // The || stops at the first step that fails, so later steps do not index tables or columns
    // that were not loaded. The caller's columns are still unchanged here.
    if (FillTables() == 0 || FillColumns() == 0 || FillRows() == 0) return 0;

    SetRowCount(count);
    for (int i = 0; i < count; ++i) PutRow(i + 1, columns[static_cast<std::size_t>(i)]);
    JGGrid->SetRow(1);
    if (count > 0) ShowEdits(1);
    // ShowEdits fills the edits quietly, so both buttons stay off until the user changes
    // something.
    Dqth->setEnabled(false);
    Dqadd->setEnabled(false);
    ShowModal();
    // confirmed_ was cleared at the start, so closing the window without the OK button also counts
    // as cancelling.
    if (!confirmed_) return count;
    columns.clear();
    for (int row = 1; row <= count_; ++row) columns.push_back(Chosen(row));
    return count_;
}

int TPickZb::FillTables() {
    // Without the blocker, clearing and filling the combo would fire BBListChange, which would
    // load headers while tables_ is still incomplete.
    const QSignalBlocker quiet(BBList);
    BBList->clear();
    tables_.clear();
    // A directory that is there but refused is named: it is no task without tables.
    const qv::TableDirectoryRecords directory =
        qv::ReadTableDirectoryRecords(qv::kBaseTableDirectory, qv::Context().ParaFolder, kMaxTables);
    if (qv::SayTableDirectoryRefused(directory)) return 0;
    for (int n = 1; n <= static_cast<int>(directory.Tables.size()); ++n) {
        const qv::TableParamRecord& record = directory.Tables[static_cast<std::size_t>(n - 1)];
        const char letter = qv::BaseTableLetter(n);
        // One table without usable sizes stops the whole picker. Skipping it would shift later
        // entries, and the combo index plus one must stay equal to the table number.
        if (record.Rows <= 0 || record.Columns <= 0) {
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, Gb("(%c)表报表参数不全").c_str(), letter);
            return 0;
        }
        tables_.push_back({record.Rows, record.Columns});
        std::string title;
        // The subtitle is preferred as the entry's text; the main title stands in when the
        // subtitle is empty. Macros are expanded with the current year and period.
        qv::ExpandTitleMacros(record.Subtitle.empty() ? record.MainTitle : record.Subtitle, title,
                              qv::Context().CurrentYearText, qv::Context().CurrentPeriod);
        BBList->addItem(ToQString(std::string(" ") + letter + "." + title));
    }
    if (tables_.empty()) {
        Error(Gb("当前任务没有报表参数,不能挑选指标"));
        return 0;
    }
    current_ = 1;
    BBList->setCurrentIndex(0);
    return 1;
}

// Fills columnDecimals_, columnNames_ and HbtList in step, so one index serves all three. It needs
// current_ to name an entry of tables_, and leaves the first column chosen.
int TPickZb::FillColumns() {
    const QSignalBlocker quiet(HbtList);
    HbtList->clear();
    columnDecimals_.clear();
    columnNames_.clear();
    const char letter = qv::BaseTableLetter(current_);
    const std::string name = qv::BaseColumnHeaderName(qv::CurrentYearDigits(), letter);
    std::vector<qv::HeaderColumnItem> items;
    if (SayHeaderUnread(qv::ReadHeaderColumnItems(name, qv::Context().ParaFolder, items), name)) return 0;
    const int columns = tables_[static_cast<std::size_t>(current_ - 1)].Columns;
    for (const qv::HeaderColumnItem& item : items) {
        if (!item.IsValueColumn()) continue;
        // The header may describe more value columns than the table has: with Columns at 3 and
        // five value columns in the header, the first three are listed.
        if (static_cast<int>(columnDecimals_.size()) >= columns) break;
        columnDecimals_.push_back(item.Decimals());
        columnNames_.push_back(NoBlanks(WithoutMark(item.Caption)));
        HbtList->addItem(ToQString(columnNames_.back()));
    }
    if (columnDecimals_.empty()) {
        qv::ShowCodedMessage(qv::kMsgNoHorizontalHeader, qv::kMessageError);
        return 0;
    }
    HbtList->setCurrentIndex(0);
    return 1;
}

int TPickZb::FillRows() {
    rowDecimals_.clear();
    rowTexts_.clear();
    const char letter = qv::BaseTableLetter(current_);
    const std::string name = qv::BaseRowHeaderName(qv::CurrentYearDigits(), letter);
    std::vector<qv::HeaderRowItem> items;
    if (SayHeaderUnread(qv::ReadHeaderRowItems(name, qv::Context().ParaFolder, items), name)) return 0;
    for (const qv::HeaderRowItem& item : items) {
        // Caption rows get no number, so references count valued rows only. For a caption followed
        // by two valued rows, those two are numbered 1 and 2. Grid row i then matches index i - 1
        // in rowTexts_ and rowDecimals_.
        if (item.IsCaptionRow()) continue;
        rowDecimals_.push_back(item.Dec);
        rowTexts_.push_back(WithoutMark(item.Caption));
    }
    if (rowDecimals_.empty()) {
        qv::ShowCodedMessage(qv::kMsgNoVerticalHeader, qv::kMessageError);
        return 0;
    }
    const int rows = static_cast<int>(rowTexts_.size());
    ZbtGrid->SetRowCount(rows + 1);
    for (int i = 1; i <= rows; ++i) {
        ZbtGrid->SetCells(0, i, std::to_string(i));
        ZbtGrid->SetCells(1, i, rowTexts_[static_cast<std::size_t>(i - 1)]);
        ZbtGrid->SetCells(2, i, Reference(i));
    }
    ZbtGrid->SetRow(1);
    return 1;
}

// The form depends on how many data columns are listed. For letter B, row 5 and the second column
// this gives "B(5,2)", but "B(5)" when the table has a single column. With no column selected
// (index -1), column 1 is taken.
std::string TPickZb::Reference(int row) const {
    const char letter = qv::BaseTableLetter(current_);
    if (columnDecimals_.size() < 2) return std::string(1, letter) + "(" + std::to_string(row) + ")";
    const int column = std::max(HbtList->currentIndex(), 0) + 1;
    return std::string(1, letter) + "(" + std::to_string(row) + "," + std::to_string(column) + ")";
}

// Sets the list length and resizes the grid: 3 indicators need 4 grid rows, and 0 still needs 2.
// When growing the list, call this before PutRow so that the new row exists.
void TPickZb::SetRowCount(int count) {
    count_ = count;
    // The grid keeps one (empty) row below its header when the list is empty.
    JGGrid->SetRowCount(std::max(count, 1) + 1);
    // Blanks the placeholder row, which would otherwise still show the last deleted indicator.
    if (count == 0) {
        for (int c = 0; c < JGGrid->ColCount(); ++c) JGGrid->SetCells(c, 1, "");
    }
}

// Writes an indicator into a grid row, counted from 1 below the header, and leaves count_ alone.
// The number comes from the position, so a moved indicator is renumbered.
void TPickZb::PutRow(int row, const QueryColumn& column) {
    JGGrid->SetCells(0, row, std::to_string(row));
    JGGrid->SetCells(1, row, column.Formula);
    JGGrid->SetCells(2, row, column.Name);
    JGGrid->SetCells(3, row, column.Compiled);
    JGGrid->SetCells(4, row, std::to_string(column.Decimals));
}

// Reads back what PutRow wrote. The row is not checked, so callers keep it within 1..count_; an
// empty decimals cell reads as 0.
QueryColumn TPickZb::Chosen(int row) const {
    QueryColumn column;
    column.Formula = JGGrid->GetCells(1, row);
    column.Name = JGGrid->GetCells(2, row);
    column.Compiled = JGGrid->GetCells(3, row);
    column.Decimals = static_cast<int>(std::strtol(JGGrid->GetCells(4, row).c_str(), nullptr, 10));
    return column;
}

void TPickZb::ShowEdits(int row) {
    // setText and clear emit textChanged at once, and the change handlers would take that for
    // typing and enable the buttons. The flag silences them; the buttons keep the state they had.
    quiet_ = true;
    if (row >= 1 && row <= count_) {
        const QueryColumn column = Chosen(row);
        Dqzb->setText(ToQString(column.Formula));
        Dqzbm->setText(ToQString(column.Name));
        Dqxsw->setText(QString::number(column.Decimals));
    } else {
        Dqzb->clear();
        Dqzbm->clear();
        Dqxsw->clear();
    }
    quiet_ = false;
}

void TPickZb::ExitClick() {
    confirmed_ = false;
    Close();
}

void TPickZb::OKClick() {
    // Set before Close, since Execute reads it as soon as ShowModal returns.
    confirmed_ = true;
    Close();
}

void TPickZb::BBListChange() {
    const int index = BBList->currentIndex();
    if (index < 0 || index >= static_cast<int>(tables_.size())) return;
    current_ = index + 1;
    // The sizes as they stand now: the table may have been redefined meanwhile.
    {
        qv::r_open directory(qv::kBaseTableDirectory, qv::Context().ParaFolder, qv::kAccessRead);
        qv::TableParamRecord record;
        // If the record cannot be read, the sizes from FillTables stay in use. The inner block
        // destroys the opened directory before the headers are read.
        if (qv::ReadTableParams(directory, current_, record) == 1) {
            tables_[static_cast<std::size_t>(index)] = {record.Rows, record.Columns};
        }
    }
    // Columns come first because FillRows writes references built from the new column list.
    if (FillColumns() == 1) FillRows();
    ZbtGrid->setFocus();
}

void TPickZb::HbtListChange() {
    // The column choice affects just the reference cells; row numbers and captions stay valid.
    // FillColumns blocks this signal, and FillRows writes the references afterwards.
    for (int i = 1; i <= static_cast<int>(rowTexts_.size()); ++i) ZbtGrid->SetCells(2, i, Reference(i));
}

void TPickZb::ZbtGridDblClick() {
    const int row = ZbtGrid->Row();
    if (count_ >= maximum_ || row < 1 || row > static_cast<int>(rowTexts_.size())) return;
    std::string reference = Reference(row);
    // Duplicates are found by exact text, and a repeated pick is dropped without a message, as is
    // a pick beyond the maximum.
    for (int r = 1; r <= count_; ++r) {
        if (JGGrid->GetCells(1, r) == reference) return;
    }
    qv::cffx cx;
    // The reference names the shown table alone, so its sizes are enough. Typed formulas load
    // those of all tables.
    if (!LoadTableSizes(cx, current_)) return;
    cx.FormulaUse = qv::kPerUnitFormulaUse;
    QueryColumn column;
    column.Formula = reference;
    if (cx.CompileFormula(reference, column.Compiled, qv::kValueFormula) != 1) {
        Error(Gb("公式错"));
        return;
    }
    const int chosen = std::max(HbtList->currentIndex(), 0);
    std::string name = rowTexts_[static_cast<std::size_t>(row - 1)];
    // The column name is added under the same condition that puts a column into the reference: row
    // "Sales" and column "Total" give "Sales:Total", while a single-column table gives "Sales".
    if (columnDecimals_.size() >= 2) name += ":" + columnNames_[static_cast<std::size_t>(chosen)];
    column.Name = NoBlanks(name);
    // The finer of the two precisions wins: a column with 2 decimals and a row with 0 give 2.
    column.Decimals = std::max(columnDecimals_[static_cast<std::size_t>(chosen)], rowDecimals_[static_cast<std::size_t>(row - 1)]);
    SetRowCount(count_ + 1);
    PutRow(count_, column);
    JGGrid->SetRow(count_);
    if (count_ == 1) ShowEdits(1);
}

// Checks and compiles the edits into column, leaving Name to the caller. On false, column may be
// partly filled and must not be used.
bool TPickZb::TypedIndicator(QueryColumn& column) {
    char* end = nullptr;
    const std::string places = FromControl(Dqxsw);
    const long decimals = std::strtol(places.c_str(), &end, 10);
    // A count outside 0..4 would give the values a format they cannot be shown or printed in.
    if (!places.empty() && (*end != '\0' || decimals < 0 || decimals > kMaxDecimals)) {
        Error(Gb("小数位错!"));
        return false;
    }
    std::string formula = FromControl(Dqzb);
    qv::cffx cx;
    if (!LoadTableSizes(cx, 0)) return false;
    cx.FormulaUse = qv::kPerUnitFormulaUse;
    column.Formula = formula;
    if (cx.CompileFormula(formula, column.Compiled, qv::kValueFormula) != 1 || column.Compiled.empty()) {
        Error(Gb("公式错!"));
        return false;
    }
    // Stored again after compiling, so the list shows the text as CompileFormula left it in the
    // variable.
    column.Formula = formula;
    column.Decimals = static_cast<int>(decimals);
    return true;
}

void TPickZb::DqaddClick() {
    if (count_ >= maximum_) return;
    const std::string typed = FromControl(Dqzb);
    for (int r = 1; r <= count_; ++r) {
        // Compared before compiling, so a formula already listed ends the call without an error
        // message.
        if (JGGrid->GetCells(1, r) == typed) return;
    }
    QueryColumn column;
    if (!TypedIndicator(column)) return;
    column.Name = NoBlanks(FromControl(Dqzbm));
    SetRowCount(count_ + 1);
    PutRow(count_, column);
    JGGrid->SetRow(count_);
    Dqth->setEnabled(false);
    Dqadd->setEnabled(false);
}

void TPickZb::DqthClick() {
    const int row = JGGrid->Row();
    // With an empty list the selected row can be the blank placeholder, which must not be
    // replaced.
    if (row < 1 || row > count_) return;
    QueryColumn column;
    if (!TypedIndicator(column)) return;
    // The formula is not checked against the list: when just the name or decimals change, it
    // equals the row's own.
    column.Name = FromControl(Dqzbm);
    PutRow(row, column);
    Dqth->setEnabled(false);
}

void TPickZb::JGGridClick() { ShowEdits(JGGrid->Row()); }

void TPickZb::JGGridDblClick() {
    const int row = JGGrid->Row();
    if (row < 1 || row > count_) return;
    // Deletes by moving later rows up one, top down so that each is read before it is overwritten.
    // With 4 indicators and row 2 chosen, 3 goes to 2 and 4 to 3, then the count drops to 3.
    for (int r = row; r < count_; ++r) PutRow(r, Chosen(r + 1));
    SetRowCount(count_ - 1);
    // Stays on the same row, or on the new last one if the end was deleted: row 4 of 4 gives 3.
    // After the last indicator is gone it is 1, and ShowEdits clears the edits because that row is
    // beyond count_.
    const int current = std::min(row, std::max(count_, 1));
    JGGrid->SetRow(current);
    ShowEdits(current);
}

void TPickZb::UpClick() {
    const int row = JGGrid->Row();
    if (row <= 1 || row > count_) return;
    // Copied before its row is overwritten. The selection moves along with the indicator, so
    // repeated clicks carry it further up.
    const QueryColumn above = Chosen(row - 1);
    PutRow(row - 1, Chosen(row));
    PutRow(row, above);
    JGGrid->SetRow(row - 1);
}

void TPickZb::DownClick() {
    const int row = JGGrid->Row();
    // The last indicator cannot move down; this also covers the empty list, where row 1 is not
    // below a count of 0.
    if (row < 1 || row >= count_) return;
    const QueryColumn below = Chosen(row + 1);
    PutRow(row + 1, Chosen(row));
    PutRow(row, below);
    JGGrid->SetRow(row + 1);
}

void TPickZb::DqzbChange() {
    // Changes made by ShowEdits are ignored. A typed formula can go either way, as a replacement
    // for the selected row or as a new one.
    if (quiet_) return;
    Dqth->setEnabled(true);
    Dqadd->setEnabled(true);
}

void TPickZb::DqzbmChange() {
    if (quiet_) return;
    Dqth->setEnabled(true);
}

QV_REGISTER_FORM(TPickZb)

}  // namespace orvenda
