/*
 * Drives a form around one value grid, whose numbers are read and written through short-lived
 * FixedTableGrid helpers. The column, decimal, row and label fields say which cells hold values;
 * ApplyBaseTableLayout fills them, and ValueGrid builds a helper from whatever they hold at that
 * moment, so they must describe the table before values are loaded, read, pasted or computed. Grid
 * events arrive through the handlers wired in AddValueGrid: a cursor move refreshes the status
 * line, and a menu choice may run a paste or a command. The derived editor supplies SaveShown,
 * whose answer also decides whether the form may close.
 */
#include "core/tablegrid/FixedTableEditor.h"

#include <optional>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "controls/lists/DirectionArrow.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/tablegrid/BaseTableLayout.h"
#include "core/tablegrid/FixedTableLayout.h"
#include "core/tablegrid/TableEditorFrame.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CloseOnEscape.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScreenFit.h"

namespace qv {

using ui::ToQString;

FixedTableEditor::FixedTableEditor(QWidget* parent, const FixedTableEditorProfile& profile)
    : TForm(parent), profile_(profile) {
    SetCaption(Gb(profile.caption));
    SetHelpContext(profile.helpContext);
    SetKeyPreview(true);
    SetClientSize(profile.width, profile.height);
    SetFont(ui::MakeFont("宋体", -12));
}

FixedTableEditor::~FixedTableEditor() = default;

TKvlDataGrid* FixedTableEditor::AddValueGrid(const QRect& where, bool fixedCells) {
    SzTable = new TKvlDataGrid(this);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(where);
    if (fixedCells) {
        SetUpFixedTableEditorGrid(*SzTable);
    } else {
        SzTable->SetFixedGrid(true);
        SzTable->SetRowsPastEnd(false);
        SzTable->AutoEditNextCell = true;
        SzTable->AfterLastCellEdit = lc_stop;
        SzTable->SetOptions(SzTable->Options() << goRangeSelect << goColSizing << goEditing);
    }
    // The handlers call members through `this`, so an override of SzTableMenuClick in a derived
    // editor is the one that runs.
    SzTable->OnSelectCell = [this](int col, int row, bool& canSelect) { SzTableSelectCell(col, row, canSelect); };
    ShowTypedAsSaved(*SzTable);
    SzTable->OnMenuClick = [this](TMenuValue value, int row, int col, bool& canClip) {
        SzTableMenuClick(value, row, col, canClip);
    };
    return SzTable;
}

// Grids are told apart by address, and any grid but SzTable holds plain text. ValueGrid hands this
// method to its helper as the cell description, while this method asks such a helper for
// TypedCellAt. That does not recurse, because TypedCellAt works from columns and decimals alone
// and never consults the description.
TypedCell FixedTableEditor::TypedCellOf(const TKvlAutoStringGrid& grid, int col, int row) const {
    if (&grid != SzTable) return TypedCell::Text();
    return ValueGrid().TypedCellAt(col, row);
}

void FixedTableEditor::ShowTypedAsSaved(TKvlAutoStringGrid& grid) {
    // The callback keeps a reference to `grid`, so the grid must live as long as the callback can
    // be called. Columns and decimals are looked up on each call, so a layout applied later is
    // taken into account.
    ShowTypedCellsAsSaved(grid, [this, &grid](int col, int row) { return TypedCellOf(grid, col, row); });
}

void FixedTableEditor::AddTitleRow(const QRect& title, const QRect& arrow, int moneyWidth, bool boldTitle) {
    Zbt = AddSunkenPanel(this, "Zbt");
    Zbt->setAlignment(Qt::AlignCenter);
    if (boldTitle) {
        QFont bold = Zbt->font();
        bold.setBold(true);
        Zbt->setFont(bold);
    }
    Zbt->setGeometry(title);
    Arrow = ui::AddToolButton(this, "Arrow", "", Gb("方向"), arrow, [this] { ArrowClick(); });
    Je = AddSunkenPanel(this, "Je");
    Je->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The money panel is placed back from the arrow with a gap of 2: with the arrow at x 700 and a
    // width of 150 it starts at 548 and ends just before 698.
    Je->setGeometry(arrow.x() - 2 - moneyWidth, arrow.y(), moneyWidth, arrow.height());
}

void FixedTableEditor::FormCreate() {
    if (ui::FillScreen(*this, 480)) {
        SetPosition(ui::poDesigned);  // a form that fills the screen stands where it was put
        SpreadOver(ClientWidth(), ClientHeight());
    }
    // A kind whose grid keeps its own records sets that grid up itself.
    if (SzTable == nullptr) return;
    // The folder and the name are joined without a separator, so TempFolder has to end with one.
    // PasteBlock reads its block from this FileName.
    SzTable->FileName = Context().TempFolder + kDataGridClipFileName;
    SzTable->ModifyScaled(ui::ScreenPixelsPerInch(), ui::ssBoth);
}

void FixedTableEditor::SpreadOver(int width, int height) {
    TableEditorFrame{Zbt, Arrow, Je, DqMc, DqDat}.Spread(width, height, {SzTable});
}

// ArrowClick dereferences Arrow, so an editor whose profile turns the arrow on show must have
// created it, as AddTitleRow does, before the form is shown.
void FixedTableEditor::FormShow() {
    if (profile_.turnArrowOnShow) ArrowClick();
    ShownGrid().setFocus();  // the keys go to the grid at once
}

void FixedTableEditor::FormKeyPress(char& key) { ui::CloseOnEscape(*this, key); }

void FixedTableEditor::FormCloseQuery(bool& canClose) {
    // Only a cancel answer touches canClose. A failed write answers cancel too, so the form stays
    // open with the values still in the grid.
    if (SaveShown(true) == kAnswerCancel) canClose = false;
}

void FixedTableEditor::OKClick() { SaveShown(false); }

void FixedTableEditor::ExitClick() { Close(); }

void FixedTableEditor::ArrowClick() { TurnDirection(ShownGrid(), *Arrow); }

// An editor that leaves SzTable null must override this, since the focus, the arrow and the status
// line all go through it.
TKvlAutoStringGrid& FixedTableEditor::ShownGrid() const { return *SzTable; }

// Each call copies the decimals and rows into a new helper. A refusal is remembered only inside
// the helper that met it, so a caller that wants Refused() must keep the same object it pasted or
// ran the command with.
FixedTableGrid FixedTableEditor::ValueGrid() const {
    FixedTableGrid grid(*SzTable, firstDataColumn_, dataColumns_, rowDecimals_, columnDecimals_, valueRows_);
    grid.DescribeCells([this](int col, int row) { return TypedCellOf(*SzTable, col, row); });
    return grid;
}

std::string FixedTableEditor::ShownTableName() const {
    std::string title;
    if (Zbt != nullptr) (void)ui::TryFromQString(Zbt->text(), title);  // a title that is no GB2312 names none
    return text::Trim(title);
}

bool FixedTableEditor::ShowComputedValues(std::span<const double> values) {
    const std::optional<RefusedValue> refused = ValueGrid().ShowComputedValues(values);
    if (refused) SayRefused(*refused);
    return !refused;
}

void FixedTableEditor::SayRefused(const RefusedValue& refused) {
    // The value is cut because fixed-point text can be very long: 1e300 has 301 digits before the
    // point. The reason is passed as an argument, so a percent sign in it is not read as a format.
    ShowCodedMessage(kMsgNone, kMessageError, Gb("%s第%d行第%d栏的结果%s\n%s\n表中数据没有改变").c_str(),
                     ShownTableName().c_str(), refused.dataRow, refused.dataColumn,
                     text::CutAt(refused.shown, 40).c_str(), refused.reason.c_str());
}

void FixedTableEditor::SzTableSelectCell(int col, int row, bool& canSelect) {
    ShowCurrentCell(col, row);
    canSelect = true;
}

void FixedTableEditor::SzTableMenuClick(int value, int, int, bool&) {
    // A kind whose grid keeps its own records (the simple tables' editor) has no value grid.
    if (SzTable == nullptr || !TableShown()) return;
    if (value == mvPaste) {
        FixedTableGrid grid = ValueGrid();
        // False without a refusal means there was no usable block. PasteBlock has already reported
        // a file it could not read, so nothing more is said here.
        if (!grid.PasteBlock() && grid.Refused()) SayRefused(*grid.Refused());
    } else if (value == mvHLYS) {
        const std::string command = FixedTableGrid::AskRowColCommand();
        THLYS thlys(profile_.dialect);
        FixedTableGrid grid = ValueGrid();
        const FixedTableGrid::CommandOutcome outcome = grid.RunRowColCommand(thlys, command);
        // Unfit means a result was too much for its cell's field, and it is reported whatever the
        // profile says. CommandOutcome::Refused is about the command itself and is reported only
        // with sayCommandFault.
        if (outcome == FixedTableGrid::CommandOutcome::Unfit && grid.Refused()) {
            SayRefused(*grid.Refused());
        } else if (profile_.sayCommandFault && outcome == FixedTableGrid::CommandOutcome::Refused) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("命令错").c_str());
        } else if (profile_.sayCommandFault && outcome == FixedTableGrid::CommandOutcome::NoMemory) {
            ShowCodedMessage(kMsgNoMemory, kMessageError);
        }
    }
    AfterGridMenu();
}

// A paste or command can change the current cell's text without moving the cursor, so the status
// line is refreshed here.
void FixedTableEditor::AfterGridMenu() { ShowCurrentCell(SzTable->Col(), SzTable->Row()); }

void FixedTableEditor::ShowCurrentCell(int col, int row) {
    if (DqMc == nullptr) return;  // a kind without a status line
    // Labels are indexed by grid row, fixed rows included. With 5 labels, row 7 shows an empty
    // label instead of reading past the end.
    const std::string label =
        row >= 0 && row < static_cast<int>(labels_.size()) ? labels_[static_cast<std::size_t>(row)] : std::string();
    DqMc->setText(ToQString(" " + label));
    DqDat->setText(ToQString(ShownGrid().GetCells(col, row) + " "));
}

void FixedTableEditor::ShowTitles(const TableParamRecord& record) {
    Zbt->setText(ToQString(BaseTableShownTitle(record)));
    std::string money = BaseTableMoneyText(record);
    // BaseTableMoneyText still decides whether a unit is shown at all; the profile only swaps in
    // the unit as the record holds it.
    if (!money.empty() && profile_.moneyAsTyped) money = Gb("金额单位: ") + record.MoneyUnit + " ";
    Je->setText(money.empty() ? QString() : ToQString(money));
}

void FixedTableEditor::ApplyBaseTableLayout(const BaseTableLayout& layout) {
    layout.Apply(*SzTable);
    ShowTitles(layout.Record);
    firstDataColumn_ = layout.FirstDataColumn();
    dataColumns_ = layout.DataColumns();
    columnDecimals_.assign(layout.ColumnDecimals.begin(), layout.ColumnDecimals.end());
    rowDecimals_.assign(layout.RowDecimals.begin(), layout.RowDecimals.end());
    // Rows left from an earlier table would take precedence over the editable rows in DataRows, so
    // they are dropped with the rest of the old layout.
    valueRows_.clear();
    labels_ = layout.Labels;
}

void FixedTableEditor::ShowLoadedValues(std::span<const double> values) {
    FixedTableGrid cells = ValueGrid();
    cells.ShowValues(values);
    TKvlDataGrid& grid = *SzTable;
    const std::vector<int> rows = cells.DataRows();
    // A table without data rows falls back to the first row below the fixed ones, and the check
    // that follows skips the focus move if that cell does not exist.
    const int first = rows.empty() ? grid.FixedRows() : rows.front();
    if (first < grid.RowCount() && firstDataColumn_ < grid.ColCount()) grid.FocusCell(firstDataColumn_, first, true);
    // Cleared after the cell writes and the focus move, so that loading does not leave the table
    // marked as modified.
    grid.SetMyModify(false);
    ShowCurrentCell(grid.Col(), grid.Row());
}

std::vector<std::vector<double>> FixedTableEditor::ScreenValueRows() const {
    const std::vector<double> shown = ValueGrid().Values();
    // At least 1, because a width of 0 would keep the loop below from advancing. With 3 data
    // columns, 6 values become two rows of 3.
    const std::size_t width = static_cast<std::size_t>(std::max(dataColumns_, 1));
    std::vector<std::vector<double>> rows;
    for (std::size_t k = 0; k < shown.size(); k += width) {
        rows.emplace_back(shown.begin() + static_cast<std::ptrdiff_t>(k),
                          shown.begin() + static_cast<std::ptrdiff_t>(std::min(k + width, shown.size())));
    }
    return rows;
}

void FixedTableEditor::PutListBack(QComboBox& list, int entry) {
    {
        // Signals are blocked only inside this scope, so the list can signal again before the
        // focus moves.
        const QSignalBlocker quiet(&list);
        list.setCurrentIndex(entry);
    }
    ShownGrid().setFocus();
}

void FixedTableEditor::FillList(QComboBox& list, const std::vector<std::string>& items, int current) {
    // Held to the end of the function, since clearing, adding and choosing can each change the
    // current index.
    const QSignalBlocker quiet(&list);
    list.clear();
    for (const std::string& item : items) list.addItem(ToQString(item));
    // Set even when nothing is to be chosen, because adding to an empty combo box can make its
    // first item current. With 3 items, a `current` of 3 gives -1.
    list.setCurrentIndex(current >= 0 && current < list.count() ? current : -1);
}

}  // namespace qv
