#pragma once
// "汇总C类表编辑": one running unit's data of a floating-column table, on the shared floating
// editor. The rows are the table's vertical header; the columns are the unit's subtotals (one per
// data item of the C header) with the enterprises added after them. All columns live in the work
// files (FloatingWorkFiles); the grid shows a window of them. The unit's file changes only when
// saved, through a work file, so a failed save keeps it whole.
//
// THZFBJ (floating-row tables) derives from it with rows and columns exchanged: it lays out its
// own grid, loads and prints.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/tables/floatedit/FloatingWorkFiles.h"
#include "core/helpers/ShownFile.h"
#include "analysis/estimationfloat/FloatingTableEditor.h"
#include "core/layout/HeaderItems.h"

namespace qv {
class AggFormulaCompiler;
namespace sumbrant {
class BdsQz;
}
}  // namespace qv

namespace qv::sumbrant {

class THZCBJ : public FloatingTableEditor {
public:
    explicit THZCBJ(QWidget* parent = nullptr);
    ~THZCBJ() override;

    // Opens the editor for table `table` and running unit `unit` (both from 1) and shows it
    // modally; the work files are removed when it closes.
    void ShowFloatingTableEditor(int table, int unit);
    // Writes the work files into `name` in DATA (no question; the modified flag stays); false
    // after saying why (the file then as it was). `heldFd`: the hold of the unit's file its save
    // took (ShownFile), carried over to the file written.
    bool SaveToFile(const std::string& name, int heldFd = -1);
    // 0 saved or nothing to save, 78 No, 67 Cancel or a failed save.
    int SaveUnitFile(bool ask);

    // Handlers.
    void ListChange() override;
    void RLTClick() override;
    void CMPClick() override;
    void PRNClick() override;
    // The grid menu's record operations, in the direction of the table.
    using FloatingTableEditor::SzTableMenuClick;
    void SzTableMenuClick(int value, int row, int col, bool& canClip);

    FloatingWorkFiles& Work() { return work_; }
    // Whether the last 审核 or 运算 went through (false after saying why it did not run).
    bool CommandRan() const { return commandRan_; }
    int ShownUnit() const { return shownUnit_; }

protected:
    // The editor of a table of type 'C' or 'F'.
    THZCBJ(char type, QWidget* parent);

    int SaveShown(bool ask) override { return SaveUnitFile(ask); }
    // The grid from the table's header, and the shown unit's file into it. False after saying
    // why the file or a header did not load: the editor shows nothing to type into then.
    virtual bool PrepareGrid();
    virtual bool LoadUnitFile();
    // Says why the unit's file could not be loaded (and keeps it for 存盘 to say again); false then.
    bool Loaded(FloatingWorkFiles::Load load);
    // Notes the shown unit's file before its load reads it (shown_); false after saying that it
    // did not read (kept for 存盘 to say again).
    bool NoteUnitFile();
    // Says why header `name` in PARA gave no items: `none` ("没有纵表头", "没有横表头") when it
    // is missing, else that it did not read.
    static void SayNoHeader(HeaderRead read, const std::string& name, const char* none);

    // The unit file's name of the shown unit and the table's letter.
    std::string UnitFileName() const;
    char Letter() const { return static_cast<char>('A' + table_ - 1); }
    // The decimals of every value position (rows of a C table, columns of an F table).
    std::vector<std::int8_t> ValueDecimals() const;
    // The values of a failing audit formula's display list, as the fixed-table editor shows them.
    void BuildAuditDetail(AggFormulaCompiler& compiler, BdsQz& evaluator, std::string& out,
                          std::span<const double> values, std::string_view list);
    // The audit of every record's values and then of the group totals; `across` "行" or "栏".
    // False, after saying why, when it could not run.
    bool AuditRecords(const char* across);
    // The compute of every record through the shared floating compute; false, nothing changed,
    // after saying why.
    bool ComputeRecords();
    // Says how many rules were passed over for want of the previous period.
    static void TellPassedOver(int count, const char* what);
    // The record for a print: the shown unit's name (the part in brackets, when there is one) as
    // the compiling unit.
    TableParamRecord PrintedRecord() const;

    int shownUnit_ = 0;  // from 1
    int unitCount_ = 0;
    std::vector<std::string> unitNames_;
    std::vector<HeaderColumnItem> columnHeader_;
    FloatingWorkFiles work_;
    // The unit's file as it was loaded: a save refuses over another program's change since.
    ShownFile shown_;
    // Says again why the shown unit did not load (empty when it did): 存盘 has nothing to save.
    std::function<void()> notLoaded_;
    bool commandRan_ = false;
};

// Fills the table manager's entries for floating tables.
void RegisterFloatingEditors();

}  // namespace qv::sumbrant
