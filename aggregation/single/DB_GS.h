#pragma once
// A formula page of a single table: audit (510, "DBBRLT.%03d"), compute (520, "DBBCMP.%03d") or
// extraction (530, "DBBGET.%03d") formulas in SING, one formula a line. Audit and compute lines
// are the aggregation row and column commands (an audit line begins with H or L); extraction
// lines are compiled by the single-table compiler. Nothing compiled is stored. The page works
// on the PageLines interface, so it runs without widgets; 读文件 and 写文件, which open windows,
// are in aggregation/core/sources.

#include <string>
#include <vector>

#include "core/defpages/FormulaPage.h"
#include "core/layout/TableParamRecord.h"

namespace qv::sumbrant {

class DB_GS : public FormulaPage {
public:
    static constexpr int kAuditKind = 510;
    static constexpr int kComputeKind = 520;
    static constexpr int kExtractionKind = 530;
    // The kind a save into the work block TEMP\LSWJ is made as.
    static constexpr int kBlockKind = 80;

    explicit DB_GS(int kind) : kind_(kind) {}

    int Kind() const { return kind_; }

    // Keeps the table and a copy of its record and reads the kind's file (lines whole, tidied,
    // empty ones left out); a missing or unreadable file gives an empty page.
    void Load(int table, const TableParamRecord& record) override;
    // Without `temporary` the lines are checked first and a bad line's number returned, nothing
    // written. Then the editor's lines are written upper case without the blank ones, into the
    // kind's file in SING or, `temporary`, into TEMP\LSWJ; 0 when written. -1 when the editor
    // holds what cannot be stored or the write failed ("硬盘错误/硬盘没有空间", the old file
    // kept).
    int Save(bool temporary) override;
    // The check of the kind: 0, or the bad line (from 1), shown with ReportAggFormulaError
    // (AggFormulaErrorCode set) and the caret put at its start. 1 without a report when the
    // editor cannot be read (that was said already).
    int Check();
    int CheckAndCompile() override { return Check(); }
    // The checks without the report: blank lines and "//" lines skipped, the first bad line's
    // number returned with AggFormulaErrorCode set, else 0.
    int CheckAuditLines();
    int CheckComputeLines();
    int CheckExtractionLines();

    // "DBBRLT.007" and the like; empty for another kind.
    std::string FileName() const;

private:
    int CheckRowColLines(int mode);
    bool CheckedLines(std::vector<std::string>& lines);

    int kind_;
};

}  // namespace qv::sumbrant
