#pragma once
// The fixed estimation-table editor "测算表编辑": one result of a table of type X, H, L, U or V
// laid out in a data grid from the table's headers, typed, computed with the table's compute
// formulas, printed, written to a workbook and saved back whole. Its commands live in
// TCSBBJCommands.cpp; the result list it shares with the floating editors.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimationedit/EditorResultList.h"
#include "core/helpers/WriteBackFile.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/tablegrid/FixedTableEditor.h"

class QComboBox;

namespace orvenda {

class TCSBBJ : public qv::FixedTableEditor {
public:
    explicit TCSBBJ(QWidget* parent = nullptr);
    ~TCSBBJ() override;

    // Shows result `resultName` of table `table` modally (kind: the manager's 30, not used). A
    // table that cannot be laid out shows no form.
    void EditTable(int kind, int table, std::string_view resultName);

    void FillTableList(int table);
    void ShowTitles();
    // Lists the table's results (its default result made when it has none) and takes the one to
    // open as the current result.
    void FillResultList();
    // Lays the grid out for table n; n, or 0 (grid unchanged) after "没有横表头", "横表头错" or
    // "没有纵表头".
    int BuildGrid(int table);
    // Fits the current result to the table and shows it, held from this read to the next save;
    // false (grid unchanged) when it could not, or another program holds it (said in use).
    [[nodiscard]] bool LoadValues();
    // 0 when nothing was to be saved or it was saved; asked, 'N' or 'C' as answered; 'C' after a
    // failed write or one another program's hold refused (the grid still modified).
    int SaveResult(const std::string& name, bool ask);

    // 运算: the compute formulas over the values on screen; shown, not saved.
    void CMPClick();
    // 打印: the values on screen in the print preview.
    void PRNClick();
    // 写文件: the table as shown into a workbook, sheet "企业测算表".
    void WriExcelClick();
    void BBListChange();
    void JGListChange();

    int ShownTable() const { return shownTable_; }
    const std::string& ResultName() const { return resultName_; }

protected:
    int SaveShown(bool ask) override;
    bool TableShown() const override { return shownTable_ != 0; }
    void SpreadOver(int width, int height) override;
    // The status line shows the cell's text alone.
    void AfterGridMenu() override;

private:
    struct Layout;
    bool LayOut(int table, Layout& layout);
    void Apply(const Layout& layout);
    void PutListsBack();
    int TableOfEntry(int entry) const;

    std::string resultName_;
    qv::FixedResult loaded_;  // the result as last loaded or saved
    bool unread_ = false;     // the shown result did not read: nothing is saved over it
    // The shown result's file, held from its load to each save (and again after it), so that
    // another program's save meanwhile is refused rather than lost under this one.
    qv::WriteBackFile shown_;
    int shownTable_ = 0;
    qv::TableParamRecord table_;
    std::vector<qv::HeaderColumnItem> columnItems_;  // as kept for the grid
    std::vector<int> tableNumbers_;    // per table list entry
    EditorResultList results_;
    int tablePosition_ = 0;
    int resultPosition_ = 0;

    QToolButton* CMP;
    QToolButton* PRN;
    QToolButton* OK;
    QToolButton* WriExcel;
    QToolButton* Exit;
    QComboBox* BBList;
    QComboBox* JGList;
};

// Fills EstimationEditors().EditFixed with this editor.
void RegisterFixedEstimationEditor();

}  // namespace orvenda
