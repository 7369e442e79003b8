#pragma once
// The floating estimation-table editors (测算表编辑) over one result of a floating table: the
// result list, the modal run, the result's load and save, 运算 and 打印. The result is edited in
// its work files in ANAL (FloatingResultModel). TCSFBJ shows one enterprise per grid row, TCSCBJ
// one per grid column: the grid's header and the print of each type are in its file.

#include <string>
#include <vector>

#include "analysis/estimationfloat/FloatingTableEditor.h"
#include "core/helpers/FileList.h"
#include "core/helpers/WriteBackFile.h"
#include "core/layout/HeaderItems.h"

namespace orvenda {

class FloatingEstimationEditor : public qv::FloatingTableEditor {
public:
    ~FloatingEstimationEditor() override;

    // Opens result `name` of floating table `table` (kind is the manager's and not used) and
    // shows the form modally; the work files are removed when it closes.
    void EditTable(int kind, int table, const std::string& name);

    // Saves into the current result (or a work name for the print's copy, neither asking nor clearing the
    // modified flag). 0 saved or nothing to save; the prompt's 'N' or 'C'; 'C' when the save
    // failed (said, the edits and the modified flag kept).
    int SaveResult(const std::string& name, bool ask);

    void CMPClick() override;
    void PRNClick() override;
    void ListChange() override;

    const std::string& ResultName() const { return resultName_; }

protected:
    FloatingEstimationEditor(char type, QWidget* parent);

    int SaveShown(bool ask) override { return SaveResult(resultName_, ask); }

    // The grid for the table: columns or rows from its header; false after a message.
    bool BuildGrid();
    // The grid's shape for the loaded result, or for none (headers only).
    void ShapeForRecords();
    void ShapeForNoResult();

    bool FillResultList();  // false when ANAL did not list (said)
    void ShowTableName();
    void ShowResultTitles();
    // Loads the chosen result. False after saying that it, its groups or its decimals did not
    // read or write, or that it does not fit the table: the editor offers nothing to type into
    // then. True with the headers only when there is no result or no heads.
    bool LoadResult();

    std::string resultName_;
    // The result shown, held from its read to each save (and on after it).
    qv::WriteBackFile shown_;
    std::vector<qv::FileFindRecord> results_;
    int listIndex_ = -1;

private:
    // The items of header `prefix` of the table in ANAL; empty after a message: the file named
    // when it is there but did not read whole, else message `none` (0: a missing header is
    // not said). `unread`, when given, is set when the file did not read.
    std::vector<qv::HeaderColumnItem> ColumnHeader(const char* prefix, int none, bool* unread = nullptr);
    std::vector<qv::HeaderRowItem> RowHeader(const char* prefix, int none, bool* unread = nullptr);

    // Type C (TCSCBJ.cpp).
    bool BuildColumnGrid();
    void ShapeColumns();
    void ShapeNoColumns();
    void PrintColumns();
    // Type F (TCSFBJ.cpp).
    bool BuildRowGrid();
    void ShapeRows();
    void ShapeNoRows();
    void PrintRows();

    std::vector<qv::HeaderColumnItem> enterpriseHeader_;  // type C: CSBHBTC, read with the grid
};

// Fills the estimation manager's entries for F and C tables.
void RegisterFloatingEstimationEditors();

}  // namespace orvenda
