#pragma once
// "汇总C类表编辑": one running unit's data of a floating-column table. The rows are the table's
// vertical header; the columns are the unit's subtotals (one per data item of the C header) with
// the enterprises added after them. All columns live in the work files (FloatingWorkFiles); the
// grid shows a window of ten, written back before a scroll and refilled after. The unit's file
// changes only when saved, through a work file, so a failed save keeps it whole.
//
// THZFBJ (floating-row tables) derives from it with rows and columns exchanged: it replaces the
// five virtual steps and the handlers that depend on the direction.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/tables/floatedit/FloatingWorkFiles.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {
class AggFormulaCompiler;
class TKvlDataGrid;
namespace sumbrant {
class BdsQz;
}
}  // namespace qv

namespace qv::sumbrant {

class THZCBJ : public ui::TForm {
public:
    // The window the grid holds at a time.
    static constexpr int kWindowColumns = 10;

    explicit THZCBJ(QWidget* parent = nullptr);
    ~THZCBJ() override;

    // Opens the editor for table `table` and running unit `unit` (both from 1) and shows it
    // modally; the work files are removed when it closes.
    void ShowFloatingTableEditor(int table, int unit);
    // Writes the work files into `name` in DATA (no question; the modified flag stays).
    bool SaveToFile(const std::string& name);

    // The five steps.
    virtual void StoreWindow();
    virtual bool PrepareGrid();
    virtual void LoadUnitFile();
    // 0 saved or nothing to save, 78 No, 67 Cancel or a failed save.
    virtual int SaveUnitFile(bool ask);
    virtual void ShowWindow();

    // Handlers.
    void ExitClick();
    void SaveClick();
    void ArrowClick();
    void DWListChange();
    void SzTableTopLeftChangeding();
    virtual void SzTableTopLeftChanged();
    virtual void RLTClick();
    virtual void CMPClick();
    virtual void AddClick();
    virtual void DelClick();
    virtual void PRNClick();
    // The grid menu's record operations, in the direction of the table.
    void SzTableMenuClick(int value, int row, int col, bool& canClip);

    TKvlDataGrid& Grid() { return *SzTable; }
    FloatingWorkFiles& Work() { return work_; }
    bool Modified() const;
    int ShownUnit() const { return shownUnit_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;
    void FormCloseQuery(bool& canClose) override;

    // The type letter, the unit file's name of the shown unit and the table's letter.
    virtual char TypeLetter() const { return 'C'; }
    std::string UnitFileName() const;
    char Letter() const { return static_cast<char>('A' + table_ - 1); }
    void ShowTitles();
    void SetModified(bool on);
    // The decimals of every value position (rows of a C table, columns of an F table).
    std::vector<std::int8_t> ValueDecimals() const;
    // The values of a failing audit formula's display list, as the fixed-table editor shows them.
    void BuildAuditDetail(AggFormulaCompiler& compiler, BdsQz& evaluator, std::string& out,
                          std::span<const double> values, std::string_view list);
    // The audit of every record's values and then of the group totals; `across` "行" or "栏".
    void AuditRecords(const char* across);
    // The compute of every record through the shared floating compute.
    void ComputeRecords();
    // Every value of the work files, record after record, and back.
    std::vector<double> AllValues();
    void PutAllValues(const std::vector<double>& values);
    // Says how many rules were passed over for want of the previous period.
    static void TellPassedOver(int count, const char* what);
    // A value cell's text with `decimals` places.
    static std::string ValueCell(double value, int decimals);
    // The record for a print: the shown unit's name (the part in brackets, when there is one) as
    // the compiling unit.
    TableParamRecord PrintedRecord() const;
    // The current record and value position, from 0 (-1 outside), and the selection as a block
    // of lines x across in the grid's sense (C: values x records; F: records x values).
    virtual int CurrentRecord() const;
    virtual int CurrentValue() const;
    virtual void SelectedBlock(std::vector<int>& lines, std::vector<int>& across) const;

    int table_ = 0;
    TableParamRecord record_;
    int shownUnit_ = 0;  // from 1
    int unitCount_ = 0;
    std::vector<std::string> unitNames_;
    int fixedRows_ = 1;
    int fixedCols_ = 2;
    int firstWindow_ = 0;  // the first grid column (row for F) the window holds
    int charUnit_ = 8;
    int dataWidth_ = 16;
    std::vector<int> editableRows_;     // C: the grid rows of the numbered rows
    std::vector<std::int8_t> rowDecimals_;  // C: one per numbered row
    std::vector<std::int8_t> columnDecimals_;  // F: one per value column
    std::vector<HeaderColumnItem> columnHeader_;
    FloatingWorkFiles work_;

    QLabel* Zbt;
    QLabel* Je;
    QLineEdit* BBList;
    QComboBox* DWList;
    QToolButton* RLT;
    QToolButton* CMP;
    QToolButton* PRN;
    QToolButton* Save;
    QToolButton* Exit;
    QToolButton* Arrow;
    QToolButton* Add;
    QToolButton* Del;
    TKvlDataGrid* SzTable;
};

// Fills the table manager's entries for floating tables.
void RegisterFloatingEditors();

}  // namespace qv::sumbrant
