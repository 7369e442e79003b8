#pragma once
// The fixed-table editor "汇总表编辑" (form HZBBJ): the values of one fixed aggregation table (type
// X) for one running unit at a time, or of one accumulated result, typed in a data grid laid out
// from the table's headers; the table's audit and compute formulas run on the values on screen,
// and the table printed with them. Only saving writes the unit's record of the value file.
//
// The outside-data editor derives from it and replaces the three virtual steps: laying the grid
// out, loading the shown unit's record and saving it back.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/blocks/ItemRecords.h"
#include "core/helpers/ShownFile.h"
#include "core/layout/TableParamRecord.h"
#include "core/tablegrid/FixedTableEditor.h"

class QComboBox;

namespace qv {
class AggFormulaCompiler;
namespace sumbrant {
class BdsQz;
}
}  // namespace qv

namespace qv::sumbrant {

class THZBBJ : public FixedTableEditor {
public:
    explicit THZBBJ(QWidget* parent = nullptr);
    ~THZBBJ() override;

    // Shows table `table` of running unit `unit` (both from 1) of the current period, or of the
    // accumulated result `resultName`, modally. A table that cannot be laid out or whose value
    // file cannot be fitted shows no form.
    void ShowAggTableEditor(int table, int unit, std::string_view resultName);

    // Lays the grid out for table `table` from its headers (the form's table record describes
    // it). False, the grid as it was, after "没有横表头", "横表头错" or "没有纵表头".
    virtual bool PrepareGrid(int table);
    // Reads the selected unit's record of the selected table into the grid, fitting the value
    // file first. False, the grid as it was, when the file could not be fitted.
    [[nodiscard]] virtual bool LoadUnitRecord();
    // Writes the grid back into the shown unit's record: 0 when nothing was to be saved or it was
    // saved; asked ('N' No, 'C' Cancel) the answer, nothing written; 'C' after a failed write
    // ("硬盘错误/硬盘没有空间"), the grid still modified.
    virtual int SaveUnitRecord(bool ask);

    void BBListChange();
    void DWListChange();
    // 审核: the table's audit formulas on the values on screen, each failing one asked about.
    void RLTClick();
    // 运算: the compute formulas on the values on screen; the results shown, not saved.
    void CMPClick();
    // 打印: the table with the values on screen in the print preview.
    void PRNClick();
    // The last 审核 or 运算 ran its formulas (to the end or to a No); false after it said that a
    // file did not read, or found nothing to run.
    bool CommandRan() const { return commandRan_; }

    // The values of a failing audit formula's display list (items split at ';'), each computed
    // over `values`: " item=value" side by side, a new line before an item that would take the
    // line past 54 characters. Empty when an item does not compile.
    void BuildAuditDetail(AggFormulaCompiler& compiler, BdsQz& evaluator, std::string& out,
                          std::span<const double> values, std::string_view list);

    // The table and unit whose values the grid holds (from 1), and the result name.
    int ShownTable() const;
    int ShownUnit() const { return shownUnit_ + 1; }
    const std::string& ResultName() const { return resultName_; }

protected:
    int SaveShown(bool ask) override { return SaveUnitRecord(ask); }
    void SpreadOver(int width, int height) override;
    // A value is saved as its cell reads, so digits typed beyond the cell's decimals stay.

    // The table of list entry `entry` (from 0), 0 when none.
    int TableOfEntry(int entry) const;
    // PrepareGrid's work. `numbered` gives every layout the row numbers and the column numbers:
    // a header without a row-number item as its second item gets one (`numberCaption`, width 4
    // taken from the first item), and a second fixed row numbers the data columns.
    bool LayOutGrid(int table, bool numbered, std::string_view numberCaption);
    // Ends a save of `target` (a Windows path): runs `write` (true when the values were
    // written); a failed write is said ("<target>写文件错!") and leaves the grid modified ('C'), a
    // done one clears the flag (0).
    int FinishSave(std::string_view target, const std::function<bool()>& write);
    bool faultSaid_ = false;  // the write said what failed itself
    // The running unit whose previous-period record period references read (from 1); 0 when
    // the values on screen have none.
    virtual int PreviousPeriodUnit() const { return shownUnit_ + 1; }
    // False after saying that the file did not read.
    bool FillTableList(int table);
    bool FillUnitList(int unit);
    void ShowTitles();
    // The value file of the selected table; empty outside the tables' letters.
    std::string ValueFileName() const;
    // Runs the compiled formulas' previous-period rule: opens the previous period when the task
    // is past its first period and a line reads it. Without when formulas that read it must be
    // passed over (no record for the shown unit); Unread, after saying so naming the file, when
    // the previous period's file is there but did not read: nothing is to be run then.
    enum class PreviousPeriod { Ready, Without, Unread };
    PreviousPeriod PreparePreviousPeriod(BdsQz& evaluator, const std::vector<std::string>& compiled) const;
    void PutListsBack();

    bool commandRan_ = false;
    int charUnit_ = 8;
    int shownUnit_ = 0;       // unit list entry of the values in the grid
    int shownTableEntry_ = 0; // table list entry of the values in the grid
    TableParamRecord table_;
    std::string resultName_;
    // The file whose values the grid shows, as it was shown: a save refuses over another
    // program's change since.
    ShownFile shown_;
    std::vector<int> tableNumbers_;  // per table list entry
    std::vector<RunningUnitRecord> units_;
    std::vector<std::string> rowNumbers_;  // per grid row: the number of a row that holds values, else empty

    QComboBox* BBList;
    QComboBox* DWList;
    QToolButton* RLT;
    QToolButton* CMP;
    QToolButton* PRN;
    QToolButton* OK;
    QToolButton* Exit;
};

}  // namespace qv::sumbrant
