#pragma once
// "检素简表编辑" (the caption reads so): one result of a simple table in an editable grid that
// holds a window of 40 rows of the result's copy DAT.$$$: cells edited, rows inserted, copied,
// pasted (from any simple table) and deleted, the row numbers renumbered, row/column commands
// run, the table printed and written to a workbook; the table and the result changed through
// the two lists. The result itself is read when opened and written only by a save. The work
// without widgets is analysis/simple's SimpleResultWork.

#include <memory>
#include <string>
#include <utility>
#include <optional>
#include <vector>

#include "analysis/simple/SimpleResultWork.h"
#include "core/helpers/FileList.h"
#include "core/helpers/WriteBackFile.h"
#include "core/layout/TableParamRecord.h"
#include "core/tablegrid/FixedTableEditor.h"

class QComboBox;

namespace qv {
class ParaEditGrid;
}

namespace orvenda {

class TJBBBJ : public qv::FixedTableEditor {
public:
    explicit TJBBBJ(QWidget* parent = nullptr);
    ~TJBBBJ() override;

    // Opens result `name` of table n (kind 20) and shows the form; DAT.$$$ is deleted after.
    void Execute(int kind, int n, const std::string& name);

    int Table() const { return table_; }
    const std::string& ResultName() const { return name_; }
    qv::SimpleResultWork& Work() { return work_; }
    bool Modified() const;

    // Work routines.
    void ShowTitlePanels();
    // False, said naming BT.JBB, when the table directory did not read whole.
    bool FillTableList();
    // False, said naming JSTJ, when the results did not list.
    bool FillResultList();
    bool LayoutGrid(int n);
    [[nodiscard]] bool OpenResult();
    // Each says "<file>读文件错!" when the window's records did not read whole; the commit then
    // writes nothing and is false.
    void ShowWindow();
    bool CommitWindow();
    // 'Y' when saved (or nothing to save), 'N', 'C' (also after a failed save, the edits kept).
    int SaveResult(const std::string& name, bool ask);

    // Handlers.
    void BBListChange();
    void JGListChange();
    void SzTableTopLeftChangeding();
    void SzTableTopLeftChanged();
    void SzTableAddRow(int lastRow);
    void SzTableEditClip(int value, int startRow, int endRow, bool& canClip);
    void PHHClick();
    void HLYSClick();
    void PRNClick();
    void WriExcelClick();

protected:
    void FormCreate() override;
    void SpreadOver(int width, int height) override;
    void FormKeyDown(qv::ui::Word& key, qv::ui::TShiftState shift) override;
    int SaveShown(bool ask) override { return loaded_ ? SaveResult(name_, ask) : 'Y'; }
    // The result's rows are typed into a grid of their own, over a window of the records.
    qv::TKvlAutoStringGrid& ShownGrid() const override;
    // A cell of an F or N column shows the column's decimals, one of a V column the whole
    // number, one of a C column what was typed.
    qv::TypedCell TypedCellOf(const qv::TKvlAutoStringGrid& grid, int col, int row) const override;

private:
    class GridCells;
    int FixedRows() const;
    int CurrentRecord() const;
    // Records (from 1) of the marked rows, else first..last.
    std::pair<int, int> MarkedRecords(int first, int last) const;
    void SetModified(bool on);
    void AfterBlock(int rowsAdded);
    void Stop(const std::string& gbText) const;
    // Table n's results; nothing, said naming JSTJ, when the folder did not list.
    std::optional<std::vector<qv::FileFindRecord>> Results(int n) const;

    int kind_ = 20;
    int table_ = 0;
    std::string name_;
    std::string title_;  // the title panel's text, the workbook's first cell
    qv::TableParamRecord record_;
    qv::SimpleResultWork work_;
    // The result shown, held from its copy's making to each save (and on after it).
    qv::WriteBackFile shown_;
    std::unique_ptr<GridCells> cells_;
    std::vector<std::string> resultNames_;
    int tableIndex_ = 0;
    int resultIndex_ = 0;
    bool loaded_ = false;
    int charWidth_ = 8;

    QComboBox* BBList;
    QComboBox* JGList;
    QToolButton* HLYS;
    QToolButton* PHH;
    QToolButton* PRN;
    QToolButton* OK;
    QToolButton* WriExcel;
    QToolButton* Exit;
    qv::ParaEditGrid* ResultGrid;  // "SzTable"
};

}  // namespace orvenda
