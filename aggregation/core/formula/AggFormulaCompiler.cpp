/*
 * Translates the cell names of aggregation formulas into index items and holds the table sizes
 * those names are checked against. The base parser does the parsing, leaving its text in out_ and
 * its failure code in error_; CompileName and CheckRangeEnd supply the aggregation rules through
 * its virtual functions. Sizes have to be loaded before compiling, because a name whose table has
 * no rows and no columns is refused with error 11.
 */
#include "aggregation/core/formula/AggFormulaCompiler.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "core/context/TaskContext.h"
#include "core/formula/FormulaNumbers.h"
#include "core/layout/TableDirectoryRecords.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"

namespace qv {

using namespace formula;

namespace {

// The period mark after a table letter: digits, signs and points with a digit among them.
bool IsNumberText(std::string_view text) {
    return std::any_of(text.begin(), text.end(), IsAsciiDigit) &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return IsAsciiDigit(c) || c == '+' || c == '-' || c == '.'; });
}

}  // namespace

int AggFormulaCompiler::Compile(std::string& text, std::string& out, int kind) {
    out.clear();
    if (!Parse(text, kind, kValueFormula)) {
        return 0;
    }
    out = out_;
    return 1;
}

int AggFormulaCompiler::CompilePattern(std::string& text, std::string& out, int kind, FormulaPattern& pattern) {
    out.clear();
    if (!ParsePattern(text, kind, kValueFormula, pattern)) {
        return 0;
    }
    out = out_;
    return 1;
}

int AggFormulaCompiler::CompileCopy(std::string_view text, std::string& out, const FormulaPattern& pattern) {
    out.clear();
    if (!ParseCopy(text, pattern)) {
        return 0;
    }
    out = out_;
    return 1;
}

bool AggFormulaCompiler::CompileName(std::string& token) {
    // name(row,column) or name(row), nothing after its ")".
    const std::size_t open = token.find('(');
    // Without a "(" close becomes npos too, so one test below covers both missing brackets. The
    // search stops at the first ")": in A((1),2) that is not the last character, which gives error
    // 10. Refusing open == 0 guarantees that name[0] exists further down.
    const std::size_t close = open == std::string::npos ? open : token.find(')', open);
    if (close == std::string::npos || close + 1 != token.size() || open == 0) {
        error_ = 10;
        return false;
    }
    const std::string_view name = std::string_view(token).substr(0, open);
    bool previous = false;
    if (name.size() > 1) {
        // Only the previous period, written as a number of value 0, and not in an annual task.
        const std::string_view mark = name.substr(1);
        if (Context().CurrentPeriod == 0 || !IsNumberText(mark)) {
            error_ = 10;
            return false;
        }
        // strtod needs a terminated string, which a view into token is not, hence the copy. A00
        // passes as value 0, while A0.5 gives error 9.
        if (std::strtod(std::string(mark).c_str(), nullptr) != 0.0) {
            error_ = 9;
            return false;
        }
        previous = true;
    }
    const char letter = name[0];
    if (letter < 'A' || letter >= 'A' + kTableCount) {
        error_ = 11;
        return false;
    }
    const TableSize size = Tables[static_cast<std::size_t>(letter - 'A')];
    if (size.Rows == 0 && size.Columns == 0) {
        error_ = 11;
        return false;
    }
    int row = 0;
    int column = 0;
    if (!ReadIndexPair(std::string_view(token).substr(open + 1, close - open - 1), row, column)) {
        error_ = 10;
        return false;
    }
    // These bounds also protect the buffer below: two 16-bit sizes give an index of at most 10
    // digits, so prefix, index, ".00" and "]" take no more than 17 of the 32 characters.
    if (row < 1 || column < 1 || row > size.Rows || column > size.Columns) {
        error_ = 5;
        return false;
    }
    // With 3 rows and 2 columns, A(3,2) gives (3 - 1) * 2 + 2 = 6, the last cell.
    const int index = (row - 1) * size.Columns + column;
    // "[#" letter index (".00") "]"
    char item[32] = {'[', '#', letter};
    char* end = std::to_chars(item + 3, item + sizeof item, index).ptr;
    if (previous) {
        end = std::copy_n(".00", 3, end);
    }
    *end++ = ']';
    token.assign(item, end);
    return true;
}

bool AggFormulaCompiler::CheckRangeEnd(const std::string& end) {
    // CompileName overwrites its token on success, so it works on a copy and the caller's range
    // end stays as written. A failure still leaves its code in error_.
    std::string cell = end;
    return CompileName(cell);
}

void ResetAggFormulaCompiler(AggFormulaCompiler& compiler) {
    compiler.ClearError();
}

int LoadAggTableSizes(AggFormulaCompiler& compiler, int n, bool load, TableDirectoryRecords* refused) {
    // Cleared before any return, so a failed load cannot leave an earlier task's sizes behind.
    compiler.Tables = {};
    if (!load) {
        return 1;
    }
    TableDirectoryRecords directory = ReadTableDirectoryRecords(kAggregationTableDirectory, Context().ParaFolder,
                                                                n > 0 ? n : AggFormulaCompiler::kTableCount);
    if (directory.Refused()) {
        if (refused != nullptr) *refused = std::move(directory);
        return -1;
    }
    const int count = static_cast<int>(directory.Tables.size());
    // For n = 0 the count test cannot fail, so a directory that is present but empty still returns
    // 1.
    if (directory.Status == TableDirectoryRecords::State::Missing || count < n) {
        return 0;
    }
    if (n > AggFormulaCompiler::kTableCount) {
        return 1;  // beyond Y: no formula can name it
    }
    for (int t = n > 0 ? n : 1; t <= count; ++t) {
        const TableParamRecord& record = directory.Tables[static_cast<std::size_t>(t - 1)];
        if (!record.IsDefined()) {
            continue;
        }
        const std::int16_t rows = std::max<std::int16_t>(record.Rows, 0);
        const std::int16_t columns = std::max<std::int16_t>(record.Columns, 0);
        // A floating table of 4 columns becomes (4, 1), so its column number is written in the row
        // place, as in B(4).
        compiler.Tables[static_cast<std::size_t>(t - 1)] =
            record.Type == 'F' ? AggFormulaCompiler::TableSize{columns, 1} : AggFormulaCompiler::TableSize{rows, columns};
    }
    return 1;
}

int CompileAggFormula(AggFormulaCompiler& compiler, std::string& text, std::string& out, int kind) {
    return compiler.Compile(text, out, kind);
}

}  // namespace qv
