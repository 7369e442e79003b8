// The operands a name token becomes: a table element (a value number of the unit's record,
// possibly of another year or period), an estimation cell, or a code-field function.

#include <algorithm>
#include <cstdio>

#include "core/context/TaskContext.h"
#include "core/formula/CompiledFormat.h"
#include "core/formula/FormulaNumbers.h"
#include "core/formula/cffx.h"

namespace qv {

using namespace formula;

namespace {

// Turns one operand token into the bracketed text of the compiled formula, or leaves an error
// state in error_ and returns false with the token unchanged. CompileElement chooses by formula
// kind between a table element, whose letter, row and column are reduced to one value number, and
// an area cell, which keeps its row and column; CompileCodeOperand checks code operands against
// CodeFields and wraps them as written. The table path needs ScopeCode, the participating tasks
// and CurrentParticipatingTask set beforehand, and it notes years and periods as it goes so that
// mixtures within one formula can be found.
constexpr int kCrossTaskScope = 10000;   // from here on elements belong to participating tasks
constexpr int kCrossYearScope = 20000;   // from here on elements may carry a year prefix
constexpr int kPeriodLimit = 12;         // a period qualifier lies within -12..12

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

// "N" of a code operand "...N": the digits after `prefix`, or false.
bool ReadFieldNumber(std::string_view text, std::string_view prefix, int& n) {
    // The digit test comes first because ParseIntegerText also takes signed numbers, which the
    // period qualifiers rely on; Z-1 must not pass as a field number.
    return text.starts_with(prefix) && AllDigits(text.substr(prefix.size())) &&
           ParseIntegerText(text.substr(prefix.size()), n);
}

}  // namespace

// An extraction formula mixes both sorts, so the longer area name is tested before the token is
// taken as an element of table A. A computation formula knows only ST cells: AA(1,1) ends with 10
// there, although ST cells compile to AA text.
bool cffx::CompileElement(std::string& token) {
    if (kind_ == kAreaExtractFormula) {
        return token.starts_with(kAreaName) ? CompileAreaElement(token) : CompileTableElement(token);
    }
    if (kind_ == kAreaComputeFormula) {
        if (token.starts_with("ST")) {
            return CompileAreaElement(token);
        }
        error_ = 10;
        return false;
    }
    return CompileTableElement(token);
}

// Task numbers are 1-based; 0 or a number out of range means the current task's own sizes.
const std::array<cffx::TableSize, cffx::kTableCount>& cffx::SizesOf(int task) const {
    return task >= 1 && task <= taskCount_ ? tasks_[task - 1].Tables : Tables;
}

// A task already in used_ passes even while AddUsedTasks is off, so a fixed task list admits its
// own tasks and refuses a new one with 41.
bool cffx::MarkUsed(int task) {
    if (std::find(used_.begin(), used_.begin() + usedCount_, task) != used_.begin() + usedCount_) {
        return true;
    }
    if (!AddUsedTasks) {
        error_ = 41;
        return false;
    }
    if (usedCount_ < kMaxParticipatingTasks) {
        used_[usedCount_++] = task;
    }
    return true;
}

// Reads the token from left to right: year prefix, letter, period qualifier, row and column.
// error_ is set ahead of each group of checks, so a plain return false already carries the right
// state; a check moved to another place may report a different error.
bool cffx::CompileTableElement(std::string& token) {
    if (token.size() < 4) {
        error_ = 18;
        return false;
    }
    int task = ScopeCode >= kCrossTaskScope ? CurrentParticipatingTask : 0;
    if (task < 0 || task > taskCount_) {
        task = 0;
    }

    // Year prefix "yyyy:" (the colon is code 22 by now): names the participating task of that year.
    std::string_view text = token;
    std::string yearPrefix;
    int year = 0;
    if (const std::size_t colon = text.find(static_cast<char>(kYearColon)); colon != std::string_view::npos) {
        if (ScopeCode < kCrossYearScope) {
            error_ = 13;
            return false;
        }
        const std::string_view digits = text.substr(0, colon);
        const auto match = std::find_if(tasks_.begin(), tasks_.begin() + taskCount_,
                                        [&](const ParticipatingTask& t) { return t.Task.Year == digits; });
        if (digits.size() != 4 || !AllDigits(digits) || match == tasks_.begin() + taskCount_) {
            error_ = 14;
            return false;
        }
        task = static_cast<int>(match - tasks_.begin()) + 1;
        if (!MarkUsed(task)) {
            return false;
        }
        yearPrefix = digits;
        year = LeadingInt(digits);
        text = text.substr(colon + 1);
    } else {
        // Without a prefix the year is still noted for the formula, but yearPrefix stays empty and
        // the compiled text carries no year.
        year = task > 0 ? tasks_[task - 1].Task.YearNumber() : LeadingInt(Context().CurrentYearText);
    }
    NoteYear(year);

    error_ = 10;
    if (text.empty() || !IsAsciiLetter(text[0])) {
        return false;
    }
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) {
        return false;
    }
    const std::size_t close = text.find(')', open);
    if (close == std::string_view::npos) {
        error_ = 1;
        return false;
    }

    // Period qualifier between the letter and "(": an integer -12..12 or "MM".
    std::string period;
    int periodValue = 0;  // 0 the current period ("MM" or none), -1 the previous ("00")
    const bool monthly = IsMonthlyTask();
    if (const std::string_view qualifier = text.substr(1, open - 1); !qualifier.empty()) {
        // Preset for the plain returns in this block: A13(1,1) parses as an integer, fails the
        // range check and ends with 26 on a monthly task and 27 otherwise.
        error_ = monthly ? 26 : 27;
        int value = 0;
        const bool isInteger = ParseIntegerText(qualifier, value);
        if (!isInteger && qualifier != "MM") {
            error_ = 11;
            return false;
        }
        if (!monthly && !IsQuarterlyTask()) {
            return false;
        }
        // The thousands digit of the scope decides unless the formula is used per unit: 21000 /
        // 1000 % 10 is 1 and allows a qualifier, 20100 gives 0 and refuses it.
        if (FormulaUse != kPerUnitFormulaUse && ScopeCode / 1000 % 10 == 0) {
            error_ = monthly ? 32 : 33;
            return false;
        }
        if (isInteger && (value < -kPeriodLimit || value > kPeriodLimit)) {
            return false;
        }
        if (isInteger) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "%02d", value);
            period = buffer;
            // Zero is written as 00 and means the previous period, so A00 and A-1 both note -1 and
            // agree with each other, while their compiled texts stay different.
            periodValue = period == "00" ? -1 : value;
        } else {
            period = "MM";
        }
        if (usedCount_ == 0) {
            used_[usedCount_++] = 1;
        }
    }

    // The qualifier block may have left 26 or 27 behind, so the default goes back to 10 for the
    // index pair below.
    error_ = 10;
    const char letter = text[0];
    // Also keeps the index into SizesOf within the kTableCount entries.
    if (letter < 'A' || letter >= 'A' + kTableCount) {
        error_ = 11;
        return false;
    }
    const TableSize& size = SizesOf(task)[letter - 'A'];
    if (size.Rows <= 0 && size.Columns <= 0) {
        error_ = 11;
        return false;
    }
    int row = 0;
    int column = 0;
    if (!ReadIndexPair(text.substr(open + 1, close - open - 1), row, column)) {
        return false;
    }
    if (row < 1 || row > size.Rows || column < 1 || column > size.Columns) {
        error_ = 5;
        return false;
    }
    // Cells are numbered row by row from the table's first value. With 10 columns and first value
    // 1, A(2,1) gives (2-1)*10 + 1 + 1 - 1 = 11, compiled as [#011]. The product is widened before
    // multiplying so that it cannot overflow int.
    const long long value = static_cast<long long>(row - 1) * size.Columns + column + size.FirstValue - 1;
    if (value < 1) {
        error_ = 11;  // a damaged directory gives the table no first value field
        return false;
    }

    char number[48];
    if (yearPrefix.empty()) {
        std::snprintf(number, sizeof number, "%03lld", value);
    } else {
        std::snprintf(number, sizeof number, "%03lld.%04d", value, year);
    }
    // The year goes before the period: value 1 of 2003 in period 03 becomes [#001.2003.03].
    token = std::string("[") + kValueMark + number + (period.empty() ? "" : kQualifierMark + period) + "]";
    // Unqualified elements note 0 here, which is how A(1,1) and A00(1,1) in one formula are seen
    // to differ.
    if (monthly || IsQuarterlyTask()) {
        NotePeriod(periodValue);
    }
    error_ = 0;
    return true;
}

bool cffx::CompileAreaElement(std::string& token) {
    const std::size_t open = token.find('(');
    if (open == std::string::npos) {
        error_ = 10;
        return false;
    }
    const std::size_t close = token.find(')', open);
    if (close == std::string::npos) {
        error_ = 1;
        return false;
    }
    int row = 0;
    int column = 0;
    // The bracket must follow exactly two characters; the caller has already matched them as the
    // area name or ST.
    if (open != 2 || !ReadIndexPair(std::string_view(token).substr(open + 1, close - open - 1), row, column)) {
        error_ = 10;
        return false;
    }
    bool inside = row >= 1 && column >= 1;
    const char type = EstimationType;
    // This test must come before the one-column types: in a computation formula all of them but F
    // use the whole grid. With 4 rows and 6 columns, type H accepts row 6, column 1 when
    // extracting, but refuses it with 5 when computing.
    if (type == 'X' || (kind_ == kAreaComputeFormula && type != 'F')) {
        inside = inside && row <= EstimationRows && column <= EstimationColumns;
    } else if (type == 'H' || type == 'F') {
        inside = inside && row <= EstimationColumns && column == 1;  // rows are the scope's units
    } else if (type == 'L' || type == 'C') {
        inside = inside && row <= EstimationRows && column == 1;
    } else {
        inside = inside && row <= EstimationRows && column <= EstimationColumns;
    }
    if (!inside) {
        error_ = 5;
        return false;
    }
    token = "[" + std::string(kAreaName) + "(" + std::to_string(row) + "," + std::to_string(column) + ")]";
    error_ = 0;
    return true;
}

bool cffx::CompileCodeOperand(std::string& token) {
    static constexpr std::string_view kWords[] = {"$M", "$N", "$J", "$DM", "$DN", "$DJ"};
    // Built before text is narrowed to the inside of VAL(...), so the wrapper stays in the
    // compiled operand.
    const std::string compiled = kOperandOpen + token + kOperandClose;
    std::string_view text = token;
    // A field of width 0 counts as absent, like a number out of range.
    const auto field = [&](int n) -> const CodeField* {
        return n >= 1 && n <= kCodeFieldCount && CodeFields[n - 1].Width > 0 ? &CodeFields[n - 1] : nullptr;
    };
    int check = 0;  // the error state of the checks below
    int n = 0;

    if (std::find(std::begin(kWords), std::end(kWords), text) != std::end(kWords)) {
        token = compiled;
        error_ = 0;
        return true;
    }
    if (text.starts_with("VAL(")) {
        if (!text.ends_with(")")) {
            error_ = 1;
            return false;
        }
        // Five characters go, VAL( and the closing bracket: VAL(Z1) leaves Z1. The size is at
        // least 5 here, since VAL( alone does not end with a closing bracket.
        text = text.substr(4, text.size() - 5);
        if (text.starts_with("$")) {
            error_ = 10;
            return false;
        }
    }
    if (ReadFieldNumber(text, "$Z", n)) {
        // A field that exists but has no enumerable digits gives 16, a missing one 15.
        check = field(n) == nullptr ? 15 : field(n)->EnumerableDigits <= 0 ? 16 : 0;
    } else if (text.starts_with("L$(Z") || text.starts_with("R$(Z") || text.starts_with("M$(Z")) {
        const std::size_t close = text.find(')');
        if (close == std::string_view::npos) {
            error_ = 1;
            return false;
        }
        // Only the numbers may stand between the brackets: the text becomes one operand item.
        const bool middle = text[0] == 'M';
        const std::string_view numbers = text.substr(4, close - 4);
        if (close + 1 != text.size() || numbers.find_first_not_of("0123456789,+-") != std::string_view::npos ||
            std::count(numbers.begin(), numbers.end(), ',') > (middle ? 2 : 1)) {
            error_ = 10;
            return false;
        }
        int values[3];
        ScanCommaInts(numbers, values, middle ? 3 : 2);
        const CodeField* f = field(values[0]);
        if (middle) {
            // Last position taken by M$: start 3 and length 2 end at 3 + 2 - 1 = 4, so the field
            // must be at least 4 wide. The sum is widened against overflow.
            const long long last = static_cast<long long>(values[1]) + values[2] - 1;
            check = f != nullptr && values[1] >= 1 && values[2] >= 1 && last <= f->Width ? 0 : 15;
        } else {
            check = f != nullptr && values[1] >= 1 && values[1] <= f->Width ? 0 : 15;
        }
    } else if (ReadFieldNumber(text, "Z", n)) {
        check = field(n) == nullptr ? 15 : 0;
    } else {
        check = 10;
    }
    if (check != 0) {
        error_ = check;
        return false;
    }
    token = compiled;
    error_ = 0;
    return true;
}

}  // namespace qv
