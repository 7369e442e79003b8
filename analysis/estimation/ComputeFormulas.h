#pragma once
// The compiled compute formulas of an estimation table (CSBCMPJG.nnn in ANAL, one per line),
// decoded once and run over a result's cells: by generation after each result and by the
// editors' 运算. Each line stores its number result in its target cell, rounded with that
// cell's decimals, so later lines see it; a line that fails changes nothing, a non-finite
// result is not stored, and one that exchanges two cells leaves every cell rounded with its
// own decimals.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/evaluator/BdsQz.h"
#include "core/evaluator/BoundCellFormula.h"
#include "core/evaluator/FormulaProgram.h"

namespace qv {

class ComputeFormulas {
public:
    // Reads table `table`'s formulas read-only; false when the file is missing, did not read or
    // was cut inside its last line (Unread: it is there; no formulas are kept from it: a cut
    // line would compute something else).
    [[nodiscard]] bool Read(int table);
    bool Unread() const { return found_ && !read_; }
    // After a Read that gave false: a file there that did not read or was cut is said, naming it
    // (true); a missing one is not (false).
    bool SayUnread() const;
    // The formula file of `table` (CSBCMPJG.nnn in ANAL), to name it.
    static std::string FileOf(int table);
    bool Empty() const { return lines_.empty(); }
    // Whether a formula file was there to read (an empty one has no lines).
    bool Found() const { return found_; }

    // Fixed tables: over rows of `columns` cells, `decimals(row, column)` from 0.
    void ComputeRows(BdsQz& evaluator, std::span<double* const> rows, int columns,
                     const std::function<int(int, int)>& decimals) const;
    // Floating tables: over one record's values as one column, `decimals[k]` for value k. A run
    // over many records binds the lines to the column's length at its first record.
    void ComputeColumn(BdsQz& evaluator, std::span<double> values, std::span<const int> decimals) const;

private:
    struct Line {
        FormulaProgram Program;
        bool Exchanges = false;
        // The line bound to a column of columnLength_ values (unbound lines go through the
        // evaluator): a cache of the program, hence mutable.
        mutable BoundCellFormula Column;
    };
    void BindColumn(std::size_t length) const;

    std::vector<Line> lines_;
    int table_ = 0;
    bool found_ = false;
    bool read_ = false;
    bool cut_ = false;  // read whole, its last line without its line break
    mutable std::size_t columnLength_ = 0;  // 0: not bound
};

}  // namespace qv
