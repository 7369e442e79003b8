#pragma once
// What the two floating estimation-table editors (测算表编辑) share: the form, its buttons and
// lists, the result list, the modal run and every handler that works on records. The result is
// edited in its work files (FloatingResultModel); the grid holds a window of it, written back
// before it scrolls or any record operation and filled again afterwards. TCSFBJ shows one
// enterprise per grid row, TCSCBJ one per grid column; they lay the grid out and move the window.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/estimation/FloatingResultModel.h"
#include "core/helpers/FileList.h"
#include "core/layout/TableParamRecord.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {
class TKvlDataGrid;
}

namespace orvenda {

class FloatingEstimationEditor : public qv::ui::TForm {
public:
    ~FloatingEstimationEditor() override;

    // Opens result `name` of floating table `table` (kind is the manager's and not used) and
    // shows the form modally; the work files are removed when it closes.
    void EditTable(int kind, int table, const std::string& name);

    // Saves into the current result (or "MMM.PRN" for the print, neither asking nor clearing the
    // modified flag). 0 saved or nothing to save; the prompt's 'N' or 'C'; 'C' when the save
    // failed (said, the edits and the modified flag kept).
    int SaveResult(const std::string& name, bool ask);

    // Handlers.
    void ExitClick();
    void OKClick();
    void CMPClick();
    virtual void PRNClick() = 0;
    void AddClick();
    void DelClick();
    void ArrowClick();
    void JGListChange();
    void SzTableTopLeftChangeding();
    void SzTableTopLeftChanged();
    void SzTableMenuClick(int code, bool& canClip);

    qv::TKvlDataGrid& Grid() { return *SzTable; }
    qv::FloatingResultModel& Model() { return model_; }
    const std::string& ResultName() const { return resultName_; }
    bool Modified() const;

protected:
    FloatingEstimationEditor(char type, QWidget* parent);

    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;
    void FormCloseQuery(bool& canClose) override;

    // The grid for the table: columns or rows from its header; false after a message.
    virtual bool BuildGrid() = 0;
    // The grid's shape for the loaded result, or for none (headers only).
    virtual void ShapeForRecords() = 0;
    virtual void ShapeForNoResult() = 0;
    // The first grid line (row for F, column for C) the window holds, as the grid is scrolled.
    virtual int WindowStart() const = 0;
    virtual void ShowWindow() = 0;
    virtual void CommitWindow() = 0;
    // The current record and value index, from 0 (-1 outside).
    virtual int CurrentRecord() const = 0;
    virtual int CurrentValue() const = 0;
    // The selection as the model's block (lines x across).
    virtual void SelectedBlock(std::vector<int>& lines, std::vector<int>& across) const = 0;
    // One grid line more or less after an add or delete; `record` becomes current.
    virtual void RecordsChanged(int record) = 0;

    void FillResultList();
    void ShowTitles();
    void ShowTableName();
    void LoadResult();
    void SetModified(bool on);
    // The value cell text with the decimals of value k.
    std::string ValueText(double value, int k) const;
    int DecimalsOf(int k) const;

    char type_;
    int table_ = 0;
    qv::TableParamRecord record_;
    std::string resultName_;
    std::vector<qv::FileFindRecord> results_;
    int listIndex_ = -1;
    int charWidth_ = 8;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int windowStart_ = 0;
    std::vector<int> decimals_;
    qv::FloatingResultModel model_;

    QLabel* Zbt;
    QLabel* Je;
    QLineEdit* BBList;
    QComboBox* JGList;
    QToolButton* CMP;
    QToolButton* PRN;
    QToolButton* OK;
    QToolButton* Exit;
    QToolButton* Add;
    QToolButton* Del;
    QToolButton* Arrow;
    qv::TKvlDataGrid* SzTable;
};

// Fills the estimation manager's entries for F and C tables.
void RegisterFloatingEstimationEditors();

}  // namespace orvenda
