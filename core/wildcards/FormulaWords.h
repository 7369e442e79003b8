#pragma once
// An audit condition in words for the audit reports ("3行4栏>=3行5栏至8栏之和", "如果 ... 则
// ..."), and the cells it refers to.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/TableParamRecord.h"

namespace qv {

// Renders `formula` of the page of table `pageTable` (0: the inter-table page, where each
// reference is named by its table) into `words`, and lists the referenced cells, each once, in
// `cells` ("A(3,4);A(3,5)"). `tables` holds the records of tables A to Y by letter (missing
// ones count as empty); a reference to a letter outside A to Y, or inside quotes, stays text.
// Returns 1.
int RenderFormulaWords(int pageTable, std::string_view formula, std::string& words,
                       std::span<const TableParamRecord> tables, std::string& cells);

// What a rendering keeps of a condition so that a copy of it that differs only in its digits (a
// copy of a wildcard formula with other indexes) is rendered without reading it again: the words
// as text, the copy's own digits and its references rendered from their row and column digits.
struct FormulaWordsPattern {
    struct Piece {
        std::string Text;
        int Run = -1;        // the copy's run of digits with this number
        int Reference = -1;  // the rendering of this reference
    };
    struct Reference {
        std::string Before;  // its table's name and "上月" as they apply
        int RowRun = -1;
        int ColumnRun = -1;  // -1: no column written
        int DefaultColumn = 0;
        std::vector<Piece> Cell;  // its text in the list of cells
    };

    bool Usable = false;
    std::string Source;                   // the upper-cased condition
    std::vector<std::string> FixedRuns;   // by run: what a copy must keep as it is (empty: free)
    std::vector<Piece> Words;
    std::vector<Reference> References;    // in the order of the list of cells
};

// RenderFormulaWords, keeping in `pattern` what RenderFormulaWordsCopy needs (not usable for a
// condition with quotes, ranges, blanks between digits or bytes outside printable ASCII).
int RenderFormulaWordsPattern(int pageTable, std::string_view formula, std::string& words,
                              std::span<const TableParamRecord> tables, std::string& cells,
                              FormulaWordsPattern& pattern);
// Renders `copy` as RenderFormulaWords would with the pattern's tables when it differs from the
// pattern's condition in its digits only: true. False (nothing rendered) when the pattern cannot
// tell.
bool RenderFormulaWordsCopy(std::string_view copy, const FormulaWordsPattern& pattern, std::string& words,
                            std::string& cells);

}  // namespace qv
