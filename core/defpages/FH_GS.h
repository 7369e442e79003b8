#pragma once
// The formula pages of a table definition: audit (110) and compute (120) formulas of a base
// table or, for table 0, of the whole task; extraction (310) and compute (320) formulas of an
// estimation table. One formula a line (an audit formula takes up to three: the condition, "2:"
// its message, "3:" the cells to show). Saving compiles every formula, wildcards expanded over
// the table, and writes the source file, the compiled file the runs read and, for a
// cross-task estimation table, its task list.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/defpages/FormulaPage.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

class cffx;

class FH_GS : public FormulaPage {
public:
    explicit FH_GS(FormulaBlockKind kind) : kind_(kind) {}

    // Keeps the table (0 for the inter-table formulas) and a copy of its record; loads the
    // source file into the page when it exists. The remembered caret stays.
    void Load(int table, const TableParamRecord& record) override;
    // Compiles by kind and tells the user of a failure, the caret put on the failing line.
    // Returns the failing line (from 1), 1 for an error of the whole page, 0 when all compiled.
    int CheckAndCompile() override;
    // Without `toTemp`: compiles (a failure is returned and nothing written), then writes the
    // source, compiled and task-list files together and returns 0. With it: writes only the
    // work block TEMP\LSWJ and returns 1. A failed write keeps the old files and returns 1
    // (0 with the flag).
    int Save(bool toTemp) override;

    // Fill the compiled list from the editor (the source list when none is bound). 0, the
    // failing line, or 1 for a page error; ErrorState() and FormulaErrorState say why.
    int CompileAudit();
    int CompileCompute();
    int CompileExtraction();
    // 1 when no cell of a rows x columns table is the target of two compiled extraction
    // formulas and no qualifier names more than one period (while a period is current); else
    // 0, also for a target outside the table.
    int CheckSingleTargets(int rows, int columns) const;

    FormulaBlockKind Kind() const { return kind_; }
    // The participating tasks the extraction formulas use (at most the compiler's 40).
    const std::vector<TaskRecord>& Tasks() const { return tasks_; }
    int SingleAssignment() const { return single_; }
    int ErrorState() const { return error_; }

private:
    int Fail(int error, int line);
    // The errors cleared and the lines to compile taken; false when the editor cannot be read.
    bool StartCompile(std::vector<std::string>& lines);
    // Compiles every copy of the line's formula (its wildcards over rows x columns) as `kind`,
    // each handed to `take` (0, or the failing line, to stop). 0, or the failing line.
    int CompileCopies(cffx& cx, const NumberedLine& line, int rows, int columns, int kind,
                      const std::function<int(std::string&)>& take);

    FormulaBlockKind kind_;
    std::int32_t single_ = 0;
    std::vector<TaskRecord> tasks_;
    int error_ = 0;
};

}  // namespace qv
