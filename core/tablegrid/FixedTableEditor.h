#pragma once
// The form every fixed-table editor of both programs is: a title and money panel over a data
// grid of one table's values, an entry-direction arrow, a status line naming the current cell,
// the grid menu's block paste and row/column command, a save that may be refused, and a close
// that asks about unsaved values first. A kind of editor gives its caption and whatever differs
// (where the values come from and go, which lists choose them) by its profile and overrides.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/rowcol/THLYS.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/tablegrid/TableEditorFrame.h"
#include "core/tablegrid/TypedCells.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLabel;
class QRect;
class QToolButton;

namespace qv {

struct BaseTableLayout;
struct TableParamRecord;
class TKvlAutoStringGrid;
class TKvlDataGrid;

struct FixedTableEditorProfile {
    const char* caption = "";  // UTF-8, shown in GB2312
    int helpContext = 0;
    int width = 780;  // client size before the form fills the screen
    int height = 540;
    // Showing the form turns the entry direction once, to the direction the kind starts in.
    bool turnArrowOnShow = true;
    // A row/column command that does not fit the table says "命令错"; otherwise it changes nothing
    // silently.
    bool sayCommandFault = true;
    // The money unit shows with the blanks it was typed with; otherwise without any.
    bool moneyAsTyped = false;
    // The language of the row/column commands typed into the grid.
    RowColDialect dialect = RowColDialect::Unit;
};

class FixedTableEditor : public ui::TForm {
public:
    ~FixedTableEditor() override;

    // 存盘: the shown values saved without asking.
    void OKClick();
    void ExitClick();
    void ArrowClick();
    void SzTableSelectCell(int col, int row, bool& canSelect);
    // The grid menu: 块粘贴 and 行栏运算 on the values on screen; the grid does the others itself.
    virtual void SzTableMenuClick(int value, int row, int col, bool& canClip);

protected:
    FixedTableEditor(QWidget* parent, const FixedTableEditorProfile& profile);

    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;
    void FormCloseQuery(bool& canClose) override;

    // Saves the values the grid shows, asking first with `ask`. 'C' (cancel) when the person
    // cancelled or the write failed: the grid keeps the values, still modified. Anything else
    // when saved, answered No, or there was nothing to save.
    virtual int SaveShown(bool ask) = 0;
    // Whether the grid holds a table's values; without one the grid menu does nothing.
    virtual bool TableShown() const { return true; }
    // The grid the person types into.
    virtual TKvlAutoStringGrid& ShownGrid() const;
    // The grid's data rows and columns with their decimals.
    virtual FixedTableGrid ValueGrid() const;
    // Lays the form out over a filled screen of `width` by `height`.
    virtual void SpreadOver(int width, int height);
    // After a block paste or a row/column command: the status line shows the current cell.
    virtual void AfterGridMenu();
    // The shown table as a message names it; by default its title.
    virtual std::string ShownTableName() const;
    // Shows computed `values` (as ValueGrid().Values() gives them) when every one fits the field
    // of its cell; otherwise says the first that does not, naming its table, row and column, and
    // shows none of them. False when refused.
    bool ShowComputedValues(std::span<const double> values);
    // Says that `refused` was not shown.
    void SayRefused(const RefusedValue& refused);

    // The value grid at `where`, set up for fixed-table values (`fixedCells`: a float mask, right
    // aligned) and wired to the status line and the grid menu; a cell typed into shows, once
    // left, as it will be saved (TypedCellOf).
    TKvlDataGrid* AddValueGrid(const QRect& where, bool fixedCells = true);
    // What cell (`col`, `row`) of `grid` holds, for showing what was typed into it as it will be
    // saved: by default the value grid's data cells are numbers with their decimals.
    virtual TypedCell TypedCellOf(const TKvlAutoStringGrid& grid, int col, int row) const;
    // Has `grid` (one of the form's grids) show each cell typed into as TypedCellOf says.
    void ShowTypedAsSaved(TKvlAutoStringGrid& grid);
    // The title row: the title panel at `title` (bold with `boldTitle`), the arrow at `arrow` and
    // the money unit panel `moneyWidth` wide left of the arrow.
    void AddTitleRow(const QRect& title, const QRect& arrow, int moneyWidth, bool boldTitle);
    // The title and money unit of `record` in Zbt and Je.
    void ShowTitles(const TableParamRecord& record);
    // Puts a base table's layout on the grid and takes its columns, rows and labels.
    void ApplyBaseTableLayout(const BaseTableLayout& layout);
    // The status line: the current row's label and the cell's text.
    void ShowCurrentCell(int col, int row);
    // Shows loaded `values` in the data cells, puts the cursor on the first value and clears the
    // modified flag.
    void ShowLoadedValues(std::span<const double> values);
    // The values on screen, one row of the data columns per data row.
    std::vector<std::vector<double>> ScreenValueRows() const;
    // Puts `list` back on `entry` without a change being taken, the keys back to the grid.
    void PutListBack(QComboBox& list, int entry);
    // Fills `list` with `items`, `current` chosen (-1 or past the end: none), without a change.
    static void FillList(QComboBox& list, const std::vector<std::string>& items, int current);

    QLabel* Zbt = nullptr;
    QLabel* Je = nullptr;
    QToolButton* Arrow = nullptr;
    QLabel* DqMc = nullptr;
    QLabel* DqDat = nullptr;
    TKvlDataGrid* SzTable = nullptr;

    int firstDataColumn_ = 1;
    int dataColumns_ = 0;
    std::vector<std::int8_t> rowDecimals_;     // per data row
    std::vector<std::int8_t> columnDecimals_;  // per data column
    std::vector<int> valueRows_;               // the data rows' grid rows; empty: the editable rows
    std::vector<std::string> labels_;          // per grid row

private:
    FixedTableEditorProfile profile_;
};

}  // namespace qv
