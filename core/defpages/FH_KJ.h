#pragma once
// The page on which every data item of a table gets a formula of its own, typed beside the
// item's name: the extraction formulas of a simple table (210, JBBGET) and the statistical
// criteria of an estimation table (330, CSBSTT). Saving compiles every formula and writes the
// source file, the compiled file and, for a cross-task table, its task list.

#include <cstdint>
#include <string>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/defpages/GridPage.h"
#include "core/defpages/PageText.h"
#include "core/helpers/WriteBackFile.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

class cffx;

class FH_KJ : public GridPage {
public:
    explicit FH_KJ(FormulaBlockKind kind) : kind_(kind) {}

    // Keeps the table and a copy of its record; loads the formulas unless the table has no
    // structure yet. The remembered position becomes row 1, column 2. A formula file that is
    // there but does not read is named (SourceUnread()).
    void Load(int table, const TableParamRecord& record);
    // Lays the cells out (widths for 96 pixels per inch scaled to `pixelsPerInch`) and fills them
    // with the item names of the table's header and the formulas. A missing header is told
    // ("没有横表头"/"没有纵表头") and leaves empty rows.
    void ShowInGrid(int pixelsPerInch, PageCells& cells);
    // The formula column back into the formula list; remembers the position.
    void ReadGrid();
    // ReadGrid and the compilation of the kind; a failure is shown and returned (the entry
    // from 1, or 1 for an error of the whole page).
    int Check();
    // Without `toTemp`: refuses while the header is missing (its message again, 1), checks (a
    // failure is returned, nothing written), writes the source, compiled and task-list files
    // together and returns 0. With it: the formulas of the named items into TEMP\LSWJ, 1. A
    // failed write keeps the old files and returns 1 (0 with the flag). Refused (1, the file
    // named again) without the flag while the formula file did not read.
    int Save(bool toTemp);
    // The formula file is there but did not read: the page holds none of it and is not to be
    // edited.
    bool SourceUnread() const { return unreadSource_.Unread(); }

    int CompileExtraction();
    int CompileCriteria();

    FormulaBlockKind Kind() const { return kind_; }
    int Table() const { return table_; }
    int NameCount() const { return nameCount_; }
    // The editors pass it to the definition printout.
    const std::vector<std::string>& Formulas() const { return formulas_; }
    const std::vector<std::string>& Compiled() const { return compiled_; }
    // The participating tasks the formulas use (at most the compiler's 40).
    const std::vector<TaskRecord>& Tasks() const { return tasks_; }
    int SingleAssignment() const { return single_; }
    int ErrorState() const { return error_; }
    // The last compilation stopped at a definition file that did not read (already named): no
    // formula error to show.
    bool DefinitionsUnread() const { return unread_; }
    // The editors refresh it (whole, or its column count) after the titles or a header changed.
    TableParamRecord& Record() { return record_; }

private:
    // The names of the items of the table's header; false when the header is missing or empty.
    bool ReadNames(std::vector<std::string>& names) const;
    bool NamesFromColumns() const;
    void ShowHeaderMissing() const;
    int Fail(int error, int entry);
    // The task's definitions (or the participating tasks' for `scope`) into `cx`; false, with the
    // file that did not read named, when one did not.
    bool LoadDefinitions(cffx& cx, int scope);

    FormulaBlockKind kind_;
    int table_ = 0;
    int nameCount_ = 0;
    std::int32_t single_ = 0;
    std::vector<TaskRecord> tasks_;
    TableParamRecord record_;
    std::vector<std::string> formulas_;
    std::vector<std::string> compiled_;
    int error_ = 0;
    bool unread_ = false;
    UnreadText unreadSource_;  // the formula file that did not read
    WriteBackFile shown_;  // the file as the load read it
};

}  // namespace qv
