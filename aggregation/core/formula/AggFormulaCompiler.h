#pragma once
// The formula compiler of aggregation tables: audit conditions (kind 1), compute formulas
// "cell = expression" of a table or between tables (kind 2) and value expressions (kind 3). A
// cell is written with its table letter, row and column, A(3,2), or row alone for a floating
// table, B(4); a letter followed by 0, A0(3,2), is the same cell in the previous period. It
// becomes "[#A<index>]" (".00" added for the previous period), the index counting the table's
// cells row by row from 1. Otherwise the language, its codes and the compiled text are those of
// the per-unit formulas (the shared FormulaParser).
//
// One compiler serves a run of formulas: reset it, load the table sizes once and compile formula
// after formula; a failure leaves its code (ReportAggFormulaError's texts) until the next one.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/formula/FormulaParser.h"

namespace qv {

struct TableDirectoryRecords;

class AggFormulaCompiler : public FormulaParser {
public:
    static constexpr int kTableCount = 25;  // table letters A to Y

    // Floating (F) tables have (columns, 1); rows and columns 0: no such table.
    struct TableSize {
        std::int16_t Rows = 0;
        std::int16_t Columns = 0;
    };

    AggFormulaCompiler() : FormulaParser(FormulaLanguage::Aggregation) {}

    // Compiles `text` (upper-cased in place) of kind 1, 2 or 3 into `out`: 1 with the compiled
    // text (empty for an empty text), 0 with the error code set and `out` empty.
    int Compile(std::string& text, std::string& out, int kind);
    // Compile, keeping in `pattern` what CompileCopy needs; valid while the tables and the
    // task's period stay as they are.
    int CompilePattern(std::string& text, std::string& out, int kind, FormulaPattern& pattern);
    // `text`, a copy of the pattern's formula with other digits (another copy of a wildcard
    // formula), compiled from the pattern: 1 with `out` as Compile gives it. 0 (error code
    // clear, `out` empty) when the pattern cannot tell: Compile the text then.
    int CompileCopy(std::string_view text, std::string& out, const FormulaPattern& pattern);
    void ClearError() { error_ = 0; }

    std::array<TableSize, kTableCount> Tables{};

private:
    bool CompileName(std::string& token) override;
    bool CheckRangeEnd(const std::string& end) override;
};

// Clears the error code before a run of compiles.
void ResetAggFormulaCompiler(AggFormulaCompiler& compiler);
// Clears the table sizes; with `load` reads BT.HZB of the current task's PARA folder into them:
// table n only, or every table (up to Y) for n = 0. 0 when the directory is missing or holds
// fewer than n tables; -1, nothing loaded and nothing shown, when it is there but damaged or did
// not read (`refused`, when given, says which and names it): no task without tables, whose
// formulas would compile against nothing. A table that is not defined keeps rows and columns 0.
int LoadAggTableSizes(AggFormulaCompiler& compiler, int n, bool load, TableDirectoryRecords* refused = nullptr);
// AggFormulaCompiler::Compile.
int CompileAggFormula(AggFormulaCompiler& compiler, std::string& text, std::string& out, int kind);

}  // namespace qv
