#pragma once
// The editor of a floating table (an enterprise a grid row for type F, a grid column for type
// C) over its records in work files (FloatingResultModel). The grid holds a window of them,
// written back before it scrolls or any record operation and filled again afterwards. This base
// owns the form, its buttons, the window, the record operations and the grid menu; what a program
// names and places differently comes from its profile, and the derived editor opens and saves
// the file edited (an estimation result, a unit's data) and lays out the grid's header.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/estimation/FloatingResultModel.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/rowcol/THLYS.h"
#include "core/tablegrid/TypedCells.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

class TKvlDataGrid;

// What one program's editor of one type looks like. Texts are UTF-8; x is a button's left edge
// on the tool row (-1: no such button).
struct FloatingEditorProfile {
    const FloatingWorkProfile* Work;
    const char* Caption;
    int HelpContext;
    const char* AddTitle;     // the title of the enterprise-name question
    const char* ListName;     // the list of results or units
    const char* SaveName;     // the 存盘 button
    bool ListOnLeft;          // the list left of the table's line (else right of it)
    bool FramedTitles;        // sunken title panels (else a bold teal title)
    bool ScaleColumnRows;     // a C grid scales its row heights with the screen too
    RowColDialect Dialect;    // of the typed row/column commands
    int AuditX, ComputeX, PrintX, AddX, DelX, SaveX, ExitX;
};

class FloatingTableEditor : public ui::TForm {
public:
    // The window the grid holds: columns of a C table, rows of an F table.
    static constexpr int kWindowColumns = 10;
    static constexpr int kWindowRows = 40;

    ~FloatingTableEditor() override;

    // Handlers.
    void ExitClick();
    void OKClick();
    virtual void CMPClick() = 0;
    virtual void PRNClick() = 0;
    virtual void RLTClick() {}
    virtual void ListChange() = 0;
    void AddClick();
    void DelClick();
    void ArrowClick();
    void SzTableTopLeftChangeding();
    void SzTableTopLeftChanged();
    void SzTableMenuClick(int code, bool& canClip);

    TKvlDataGrid& Grid() { return *SzTable; }
    FloatingResultModel& Model() { return model_; }
    bool Modified() const;

protected:
    FloatingTableEditor(char type, const FloatingEditorProfile& profile, QWidget* parent);

    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;
    void FormCloseQuery(bool& canClose) override;

    // Saves the edits into the file edited, asking first when `ask`: 0 saved or nothing to save,
    // the prompt's 'N' or 'C', 'C' when the save failed (said, the edits kept).
    virtual int SaveShown(bool ask) = 0;

    // The first grid line (column for C, row for F) the window holds, as the grid is scrolled.
    int WindowStart() const;
    void ShowWindow();
    // The window shown last did not read (said): its cells are no values.
    bool WindowUnread() const { return windowUnread_; }
    // The window's values back into the work files. False, nothing written and said, when the
    // window did not read when shown (its cells are empty, not the records' values) or a write
    // failed.
    bool CommitWindow();
    // Says what the model's last operation that returned false met: a work file that did not
    // read or could not be written, else `otherwise` (kMsgNone: nothing).
    void TellModelFault(int otherwise);
    // The current record and value index, from 0 (-1 outside).
    int CurrentRecord() const;
    int CurrentValue() const;
    // The selection as the model's block (lines x across in the grid's sense).
    void SelectedBlock(std::vector<int>& lines, std::vector<int>& across) const;
    // One grid line more or less after an add or delete; `record` becomes current and the grid
    // takes the keys.
    void RecordsChanged(int record);
    // The grid takes the keys again after a command asked something or moved the cursor.
    void ReturnToGrid();

    // A C grid's rows from the table's vertical header (text rows take no values) under the
    // fixed rows of structure `structure`, with `columns` columns until the records come.
    void LayOutValueRows(const std::vector<HeaderRowItem>& rows, char structure, int columns);
    // Zbt's title (cut at '[') and Je's money unit.
    void ShowTitles(const std::string& money);
    void SetModified(bool on);
    // The value cell text with the decimals of value k.
    std::string ValueText(double value, int k) const;
    int DecimalsOf(int k) const;
    // A value cell shows its value's decimals once typed into; a name stays as typed.
    TypedCell TypedCellAt(int col, int row) const;

    char type_;
    const FloatingEditorProfile& profile_;
    FloatingResultModel model_;
    int table_ = 0;
    TableParamRecord record_;
    int charWidth_ = 8;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int windowStart_ = 0;
    std::vector<int> decimals_;   // one per value
    std::vector<int> valueRows_;  // C: the grid rows of the values, in order
    int enterpriseWidth_ = 16;    // C: an enterprise column's width in characters
    bool rowNumbers_ = false;     // F: the second column shows the ordinals

    QLabel* Zbt;
    QLabel* Je;
    QLineEdit* BBList;
    QComboBox* List;
    QToolButton* RLT = nullptr;
    QToolButton* CMP;
    QToolButton* PRN;
    QToolButton* OK;
    QToolButton* Exit;
    QToolButton* Add;
    QToolButton* Del;
    QToolButton* Arrow;
    TKvlDataGrid* SzTable;

private:
    bool showing_ = false;
    bool windowUnread_ = false;  // the window shown did not read: its cells are no values
    std::string windowUnreadFile_;
    // Fill the window; false (its value cells emptied) when its records did not read.
    bool ShowColumnWindow();
    bool ShowRowWindow();
};

}  // namespace qv
