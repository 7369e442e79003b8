/*
 * Compiles a short text command on a grid's rows, columns or cells into postfix steps and runs
 * them on rows of doubles. The command assigns a sum or formula, checks a rule, ranks cells or
 * sorts records. PrepareOperation comes first: it parses by recursive descent, with Next feeding
 * tokens to Condition, Level, Signed and Primary, and leaves the target, the index list and the
 * steps in members. ExecuteOperation reads those members and hands the work to Rank, to RunChain
 * for plain rules or to RunLanes for everything else. ExecuteOnCells wraps that run for a cell
 * grid, while SortSelectedRows uses the prepared list and mode on a record file.
 */
#include "core/rowcol/THLYS.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/context/TaskContext.h"
#include "core/evaluator/FormulaMath.h"
#include "core/layout/FieldValue.h"
#include "core/progress/Progress.h"
#include "core/rowcol/RowColCells.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr char kSeparator = '|';
constexpr char kNegate = 3;  // unary minus in the compiled command
// Ends the steps of an assignment. It leaves the evaluation stack as it is, so the depth counts
// skip it together with kNegate.
constexpr char kStore = ':';
constexpr std::string_view kOperators = "()*+-/:=^!&";
constexpr std::string_view kComparisons = "=<>\x04\x05\x06";  // the aggregation dialect adds them
// These three codes are spelled out again as escapes in kComparisons and kLevels, so a changed
// value has to change in all three places.
constexpr char kNotEqual = 4;
constexpr char kGreaterEqual = 5;
constexpr char kLessEqual = 6;
constexpr int kStackSlots = 19;  // the aggregation dialect's evaluation stack
constexpr int kListSpare = 10;  // list entries beyond the count of rows or columns it names

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A text of digits only, as a number (capped so that it cannot overflow).
bool ReadIndex(std::string_view text, int& value) {
    // Nine digits give at most 999999999, which fits a 32-bit int. Leading zeros pass, so "007" is
    // 7. On failure the value keeps what it had.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), IsDigit)) {
        return false;
    }
    value = std::atoi(std::string(text).c_str());
    return true;
}

// Digits and at most one point, with at least one digit; an optional leading minus.
bool IsPlainNumber(std::string_view text) {
    // "-12.5", "5." and ".5" pass, while "." has no digit and "+5" starts with a sign that is not
    // taken.
    if (!text.empty() && text[0] == '-') {
        text.remove_prefix(1);
    }
    return !text.empty() && std::count(text.begin(), text.end(), '.') <= 1 &&
           std::any_of(text.begin(), text.end(), IsDigit) &&
           std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || c == '.'; });
}

// "r.c" as row and column.
bool ReadCell(std::string_view text, int& row, int& column) {
    // Splits at the first point, so "2.10" is row 2, column 10 and not the number 2.1. "1.2.3"
    // fails because "2.3" is not digits only.
    const std::size_t point = text.find('.');
    return point != std::string_view::npos && ReadIndex(text.substr(0, point), row) &&
           ReadIndex(text.substr(point + 1), column);
}

// The right side of a plain audit rule: one cell, two or more added, one constant, or one range
// sum. The common counts get loops of their own.
enum class ChainRight : std::uint8_t { OneCell, TwoCells, Cells, Constant, Range };

}  // namespace

THLYS::THLYS(RowColDialect dialect) : dialect_(dialect) {}
THLYS::~THLYS() = default;

// Keeps the first error, since later ones are mostly its consequences. In a grid of 10 rows
// "H99=1" fails as a bad reference in Next; the parser then finds no "=" because Next stops after
// an error, but that second code is dropped. A code of 0 still returns false, so a caller has to
// look at the result and not at the error alone.
bool THLYS::Fail(int error) {
    if (error_ == 0) {
        error_ = error;
    }
    return false;
}

// Returns true with the compiled text in `output`, or false with `output` empty. In assign mode
// "H3=1+2" compiles to "[H3]|[1]|[2]|+|:", the target first and then the postfix steps. The mode
// passed in is replaced when the command starts with M. The text in `command` is itself replaced
// by its upper-case form.
bool THLYS::PrepareOperation(std::string& command, std::string& output, int columns, int rows, int mode) {
    error_ = 0;
    mode_ = mode;
    rows_ = rows;
    columns_ = columns;
    token_.clear();
    tokenKind_ = TokenKind::None;
    previous_ = Previous::Start;
    output_.clear();
    steps_.clear();
    output.clear();
    listText_.clear();
    ruleText_.clear();
    list_.clear();
    operation_ = 0;
    target_ = 0;
    targetColumn_ = 0;

    command = text::UpperCase(command);
    // Blanks go before any token is read, so they separate nothing: "1 2" is read as 12.
    std::string text;
    for (char c : command) {
        if (c != ' ' && c != '\t') {
            text += c;
        }
    }
    // Kept before the comparisons are coded, so that it still shows "<=" as it was typed.
    ruleText_ = text;
    // The aggregation dialect's two-character comparisons become one code each; a malformed
    // head or list sets no error code there.
    const int malformed = Aggregation() ? 0 : kRowColBadToken;
    if (Aggregation()) {
        std::string coded;
        // "3>=1" becomes three characters: 3, the code 5 and 1. "=>" is not a pair, so it stays
        // two operators in a row, which Next refuses.
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char next = i + 1 < text.size() ? text[i + 1] : 0;
            if (text[i] == '<' && (next == '=' || next == '>')) {
                coded += next == '=' ? kLessEqual : kNotEqual;
                ++i;
            } else if (text[i] == '>' && next == '=') {
                coded += kGreaterEqual;
                ++i;
            } else {
                coded += text[i];
            }
        }
        text = coded;
    }

    // How many leading characters name the command: two for the M forms, one for H, L and D.
    std::size_t letters = 1;
    if (text.size() >= 2 && text[0] == 'M') {
        letters = 2;
        switch (text[1]) {
            case 'H': mode_ = kRowColRank; operation_ = kRowColRow; break;
            case 'L': mode_ = kRowColRank; operation_ = kRowColColumn; break;
            // Sorting takes the column operation because BuildList then reads the braces as row
            // numbers, and rows are what gets sorted.
            case 'S': mode_ = kRowColSortAscending; operation_ = kRowColColumn; break;
            case 'J': mode_ = kRowColSortDescending; operation_ = kRowColColumn; break;
            default: return Fail(malformed);
        }
        if ((mode_ == kRowColSortAscending || mode_ == kRowColSortDescending) && (!sortAllowed_ || Aggregation())) {
            return Fail(malformed);
        }
    } else if (!text.empty() && (text[0] == 'H' || text[0] == 'L' || text[0] == 'D')) {
        operation_ = text[0] == 'H' ? kRowColRow : text[0] == 'L' ? kRowColColumn : kRowColCell;
    } else {
        return Fail(malformed);
    }
    text.erase(0, letters);

    // For D the braces stay in the text, where Next refuses them as an unknown character.
    if (operation_ != kRowColCell) {
        const std::size_t open = text.find('{');
        if (open != std::string::npos) {
            const std::size_t close = text.find('}', open);
            if (close == std::string::npos || close - open + 1 >= kRowColListLimit) {
                return Fail(malformed);
            }
            // The list may stand anywhere behind the command letters, since it is cut out before
            // parsing: "H3{1,2}=1" and "H{1,2}3=1" compile alike. A second pair of braces stays in
            // the text and fails in Next.
            listText_ = text.substr(open, close - open + 1);
            text.erase(open, close - open + 1);
            // The shown text is the uncoded one: the same braces, found again.
            const std::size_t shownOpen = ruleText_.find('{');
            ruleText_.erase(shownOpen, ruleText_.find('}', shownOpen) - shownOpen + 1);
        }
        if (!BuildList()) {
            return Fail(malformed);
        }
        // A bare target clears it: "H3" is compiled as "H3=[0]", which stores 0 in row 3 of the
        // listed columns.
        if (mode_ == kRowColAssign && text.find('=') == std::string::npos) {
            text += "=[0]";
        }
    }
    // A sort such as "MS{2,5}" ends here with no steps, as its mode and list are all that
    // SortSelectedRows needs.
    if (text.empty()) {
        return true;
    }

    text_ = text;
    position_ = 0;
    Next();
    // The target has to be a bare number. Next has already checked it against the grid, so the
    // later steps can use it as an index without testing it again.
    if (tokenKind_ != TokenKind::Number) {
        return Fail(kRowColBadToken);
    }
    const char letter = operation_ == kRowColRow ? 'H' : operation_ == kRowColColumn ? 'L' : 'D';
    Emit(std::string("[") + letter + token_ + "]");
    if (operation_ == kRowColCell) {
        ReadCell(token_, target_, targetColumn_);
    } else {
        ReadIndex(token_, target_);
    }
    // An assignment steps over the target and "=". In the other modes the target stays the current
    // token and becomes the first operand too, so in the aggregation dialect a check "H3=1+2"
    // compiles to "[H3]|[3]|[1]|[2]|+|=".
    if (mode_ == kRowColAssign) {
        Next();
        if (token_ != "=") {
            return Fail(kRowColNoEqual);
        }
        Next();
        Condition();
        Emit(std::string(1, kStore));
    } else {
        Condition();
    }
    // The expression has to use up the text. A token left over, such as the "(" in "3(1)", means
    // that the parser stopped early.
    if (error_ == 0 && tokenKind_ != TokenKind::None) {
        Fail(token_ == ")" || Aggregation() ? kRowColBadToken : kRowColBracket);
    }
    // Drops the last separator. DecodeSteps would otherwise find an empty item behind it and read
    // that item's first character.
    if (!output_.empty()) {
        output_.pop_back();
    }
    if (output_.size() >= kRowColOutputLimit || (Aggregation() && !StackFits())) {
        Fail(kRowColBadToken);
    }
    if (error_ != 0) {
        output_.clear();
        return false;
    }
    output = output_;
    DecodeSteps();
    return true;
}

// Turns the compiled text into steps that can be run without parsing again, and works out what the
// executors need to know about the list. The scan starts at the first separator, which skips the
// target.
void THLYS::DecodeSteps() {
    // Sorted in a copy, because the order of list_ itself decides which failing index is reported
    // first.
    std::vector<int> sorted = list_;
    std::sort(sorted.begin(), sorted.end());
    listUnique_ = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    // {2~4} gives 2, 3, 4 and is consecutive; {1,3} is not. An empty list counts as consecutive,
    // so code that relies on this flag must not read list_[0] before checking the length.
    listConsecutive_ = true;
    for (std::size_t i = 1; i < list_.size(); ++i) {
        listConsecutive_ = listConsecutive_ && list_[i] == list_[0] + static_cast<int>(i);
    }
    steps_.clear();
    for (std::size_t at = output_.find(kSeparator); at != std::string::npos;) {
        const std::size_t end = output_.find(kSeparator, at + 1);
        const std::string_view item = std::string_view(output_).substr(at + 1, end == std::string::npos ? end : end - at - 1);
        Step step;
        // Tested before the constants, because "[#?]" also begins with "[#" and would otherwise be
        // converted as a number.
        if (item == "[#?]") {
            step.kind = Step::Period;
        } else if (item.size() > 2 && item[0] == '[' && item[1] == '#') {
            step.kind = Step::Constant;
            // Cuts off "[#" and "]": "[#12.5]" has 7 characters, so the 4 from position 2 remain,
            // "12.5".
            step.value = std::strtod(std::string(item.substr(2, item.size() - 3)).c_str(), nullptr);
        } else if (item.size() > 2 && item[0] == '[') {
            step.kind = Step::Reference;
            const std::string_view reference = item.substr(1, item.size() - 2);
            if (operation_ == kRowColCell) {
                ReadCell(reference, step.a, step.b);
            } else {
                ReadIndex(reference, step.a);
            }
        } else {
            step.op = item[0];
        }
        steps_.push_back(step);
        at = end;
    }
    // Replays the stack to find the most slots in use at once. "[1]|[2]|+" goes 1, 2, 1, so the
    // depth is 2. RunLanes sizes its buffers from this number.
    int size = 0;
    depth_ = 0;
    for (const Step& step : steps_) {
        if (step.kind != Step::Operator) {
            depth_ = std::max(depth_, ++size);
        } else if (step.op != kNegate && step.op != kStore) {
            --size;
        }
    }
    DecodeChain();
}

// Recognises audit rules simple enough for RunChain and stores them as signed terms, left side
// first. When a rule does not qualify, chainCompare_ stays 0 and ExecuteOperation falls back to
// RunLanes, so returning early from here costs speed and not correctness.
void THLYS::DecodeChain() {
    chain_.clear();
    leftTerms_ = 0;
    chainCompare_ = 0;
    if (mode_ != kRowColCheck || (operation_ != kRowColRow && operation_ != kRowColColumn) || steps_.empty() ||
        steps_.back().kind != Step::Operator || kComparisons.find(steps_.back().op) == std::string_view::npos) {
        return;
    }
    // The steps before the comparison, as sides: a side that is one reference may still open a
    // range; a longer one takes only single terms on its right, as the steps add left to right.
    struct Side {
        std::vector<ChainTerm> terms;
        bool reference = false;
    };
    std::vector<Side> sides;
    for (std::size_t i = 0; i + 1 < steps_.size(); ++i) {
        const Step& step = steps_[i];
        if (step.kind == Step::Reference) {
            // Terms hold row and column numbers counted from 0, while the steps count from 1.
            sides.push_back({{ChainTerm{ChainTerm::Cell, 1.0, step.a - 1, 0, 0.0}}, true});
            continue;
        }
        if (step.kind != Step::Operator) {
            const auto kind = step.kind == Step::Period ? ChainTerm::Period : ChainTerm::Constant;
            sides.push_back({{ChainTerm{kind, 1.0, 0, 0, step.value}}, false});
            continue;
        }
        // The right operand has to be a single term. In "3=1-(2+4)" the minus finds the two terms
        // 2 and 4 on its right, and distributing the sign is left to RunLanes.
        if (sides.size() < 2 || sides.back().terms.size() != 1) {
            return;
        }
        Side right = std::move(sides.back());
        sides.pop_back();
        Side& left = sides.back();
        // "2&5" becomes one range term from 1 to 4, counted from 0. Both ends must still be
        // untouched references.
        if (step.op == '&' && left.reference && right.reference) {
            left.terms[0] = ChainTerm{ChainTerm::Range, 1.0, left.terms[0].a, right.terms[0].a, 0.0};
        } else if (step.op == '+' || step.op == '-') {
            right.terms[0].sign = step.op == '-' ? -1.0 : 1.0;
            left.terms.push_back(right.terms[0]);
        } else {
            // Products, powers, roots, a unary minus and inner comparisons all end here, so the
            // first term of a side keeps the sign 1.
            return;
        }
        left.reference = false;
    }
    if (sides.size() != 2) {
        return;
    }
    // The plain forms: the left side adds cells; the right one adds cells, or is one constant
    // or one range.
    const auto cellsOnly = [](const Side& side) {
        return std::all_of(side.terms.begin(), side.terms.end(),
                           [](const ChainTerm& t) { return t.kind == ChainTerm::Cell; });
    };
    // A range or constant on the right is accepted only when it stands alone: "3=2&5" qualifies,
    // "3=2&5+1" does not.
    if (!cellsOnly(sides[0]) || (!cellsOnly(sides[1]) && sides[1].terms.size() != 1)) {
        return;
    }
    chain_ = sides[0].terms;
    chain_.insert(chain_.end(), sides[1].terms.begin(), sides[1].terms.end());
    leftTerms_ = sides[0].terms.size();
    chainCompare_ = steps_.back().op;
    const std::size_t rightCount = chain_.size() - leftTerms_;
    const ChainTerm::Kind rightKind = chain_[leftTerms_].kind;
    chainRight_ = static_cast<std::uint8_t>(rightKind == ChainTerm::Range  ? ChainRight::Range
                                            : rightKind != ChainTerm::Cell ? ChainRight::Constant
                                            : rightCount == 1              ? ChainRight::OneCell
                                            : rightCount == 2              ? ChainRight::TwoCells
                                                                           : ChainRight::Cells);
    // Sized here once, so that RunChain can fill the row pointers on each run without allocating.
    termRows_.assign(chain_.size(), nullptr);
    chainSigns_.clear();
    chainColumns_.clear();
    for (const ChainTerm& term : chain_) {
        chainSigns_.push_back(term.sign);
        chainColumns_.push_back(term.a);
    }
}

// "{" number ["~" number]... {"," ...} "}": columns for H, rows for L, each in 1..limit; after
// "~" the numbers from the previous one + 1 up to the given one, which must be larger. Without
// a list every number 1..limit.
bool THLYS::BuildList() {
    // The list names the indices that run across the target: columns for a row command, rows for a
    // column command.
    const int limit = operation_ == kRowColRow ? columns_ : rows_;
    const std::size_t capacity = static_cast<std::size_t>(std::max(limit, 0)) + kListSpare;
    if (listText_.empty()) {
        for (int i = 1; i <= limit; ++i) {
            list_.push_back(i);
        }
        return true;
    }
    // The text ends with its closing brace, and reading digits stops there at the latest, so
    // looking at the character behind a number stays inside the string.
    std::size_t at = 1;  // after "{"
    const auto readNumber = [&](int& value) {
        const std::size_t start = at;
        while (at < listText_.size() && IsDigit(listText_[at])) {
            ++at;
        }
        return ReadIndex(std::string_view(listText_).substr(start, at - start), value) && value >= 1 &&
               value <= limit;
    };
    while (true) {
        int number = 0;
        if (!readNumber(number)) {
            return false;
        }
        list_.push_back(number);
        // The ranges chain: "{2~4~6}" gives 2, 3, 4, 5, 6. "{4~4}" and "{4~2}" are refused because
        // the numbers must rise.
        while (listText_[at] == '~') {
            ++at;
            const int previous = number;
            if (!readNumber(number) || number <= previous) {
                return false;
            }
            for (int i = previous + 1; i <= number; ++i) {
                list_.push_back(i);
            }
        }
        // Numbers may repeat between commas, so the length needs its own limit. With 5 columns it
        // is 15 entries: "{1~5,1~5,1~5}" just fits, and one more number is refused. One chain of
        // ranges adds at most `limit` entries before this test.
        if (list_.size() > capacity) {
            return false;
        }
        if (listText_[at] == '}') {
            return at + 1 == listText_.size();
        }
        if (listText_[at] != ',') {
            return false;
        }
        ++at;
    }
}

// A reference inside the grid: a row for H, a column for L, a cell r.c for D.
bool THLYS::CheckReference(const std::string& number) const {
    int row = 0;
    int column = 0;
    // Next passes on digits and points unseparated, and the forms are told apart here. "2.3" is a
    // cell for D but no row or column, and "2" is no cell.
    switch (operation_) {
        case kRowColRow: return ReadIndex(number, row) && row >= 1 && row <= rows_;
        case kRowColColumn: return ReadIndex(number, column) && column >= 1 && column <= columns_;
        default:
            return ReadCell(number, row, column) && row >= 1 && row <= rows_ && column >= 1 && column <= columns_;
    }
}

// Reads the next token and checks that it may follow the one before. After an error, or at the end
// of the text, the kind stays None; this is how the recursive parser unwinds without reading
// further.
void THLYS::Next() {
    token_.clear();
    tokenKind_ = TokenKind::None;
    if (error_ != 0 || position_ >= text_.size()) {
        return;
    }
    const char c = text_[position_];
    const bool afterOperand = previous_ == Previous::Operand;
    if (kOperators.find(c) != std::string_view::npos ||
        (Aggregation() && kComparisons.find(c) != std::string_view::npos)) {
        ++position_;
        tokenKind_ = TokenKind::Operator;
        token_ = c;
        const bool bracket = c == '(' || c == ')';
        // A minus with no operand before it is a sign: at the start, after "(" or after another
        // operator, as in "2*-3".
        if (c == '-' && previous_ != Previous::Operand && previous_ != Previous::Close) {
            token_ = kNegate;
        } else if ((c == '(' && previous_ == Previous::Close) || (c == ')' && previous_ == Previous::Open) ||
                   (!bracket && previous_ != Previous::Operand && previous_ != Previous::Close)) {
            Fail(kRowColBadToken);
            return;
        }
        previous_ = c == '(' ? Previous::Open : c == ')' ? Previous::Close : Previous::Operator;
        return;
    }
    if (IsDigit(c) || c == '.') {
        const std::size_t start = position_;
        // Takes points along with the digits, whatever their number; CheckReference decides
        // whether the result has a valid form.
        while (position_ < text_.size() && (IsDigit(text_[position_]) || text_[position_] == '.')) {
            ++position_;
        }
        token_ = text_.substr(start, position_ - start);
        tokenKind_ = TokenKind::Number;
        if (token_.size() >= kRowColTokenLimit || afterOperand || !CheckReference(token_)) {
            Fail(kRowColBadToken);
            return;
        }
    } else if (c == '?' && Aggregation()) {
        // The question mark stands for the current period. Compiling needs a period to be set, but
        // the steps hold just the mark, so the value is read anew on each run.
        ++position_;
        token_.assign(1, '?');
        tokenKind_ = TokenKind::Constant;
        if (Context().CurrentPeriod == 0) {
            Fail(kRowColNoPeriod);
            return;
        }
        if (afterOperand) {
            Fail(kRowColBadToken);
            return;
        }
    } else if (c == '[') {
        // Brackets mark a constant, since a bare number is a reference: "3" means row 3 in an H
        // command, "[3]" the number 3. A minus inside the brackets belongs to the constant.
        const std::size_t close = text_.find(']', position_);
        if (close == std::string::npos) {
            Fail(kRowColBadToken);
            return;
        }
        token_ = text_.substr(position_ + 1, close - position_ - 1);
        position_ = close + 1;
        tokenKind_ = TokenKind::Constant;
        if (token_.size() >= kRowColTokenLimit || afterOperand || !IsPlainNumber(token_)) {
            Fail(kRowColBadToken);
            return;
        }
    } else {
        Fail(kRowColBadToken);
        return;
    }
    previous_ = Previous::Operand;
}

void THLYS::Emit(const std::string& item) {
    output_ += item;
    output_ += kSeparator;
}

// The binary operators by level, loosest first; the aggregation dialect's expressions start at
// the comparisons, the others at the sum.
constexpr std::string_view kLevels[] = {"=\x04", "<>\x05\x06", "+-", "*/", "!^&"};
// The index of "+-" in kLevels. It has to move along when a level is added or removed above that
// one.
constexpr std::size_t kSumLevel = 2;

void THLYS::Condition() {
    Level(Aggregation() ? 0 : kSumLevel);
}

// Parses one precedence level, taking operands from the next tighter one. The operator is written
// after its right operand, inside the loop, so equal levels group from the left: "5-2-1" gives
// "[5]|[2]|-|[1]|-", and "[2]^[3]^[2]" is ([2]^[3])^[2].
void THLYS::Level(std::size_t level) {
    const auto operand = [&] {
        if (level + 1 < std::size(kLevels)) {
            Level(level + 1);
        } else {
            Signed();
        }
    };
    operand();
    while (error_ == 0 && tokenKind_ == TokenKind::Operator && token_.size() == 1 &&
           kLevels[level].find(token_[0]) != std::string_view::npos) {
        // Copied because Next overwrites token_ before the operator is written out.
        const std::string op = token_;
        Next();
        operand();
        Emit(op);
    }
}

// A sign binds tighter than the binary operators, so "-[2]^[2]" negates the first 2 before raising
// it. The recursion allows several signs in a row.
void THLYS::Signed() {
    if (error_ == 0 && token_.size() == 1 && token_[0] == kNegate) {
        Next();
        Signed();
        Emit(std::string(1, kNegate));
        return;
    }
    Primary();
}

void THLYS::Primary() {
    if (error_ != 0) {
        return;
    }
    if (token_ == "(") {
        Next();
        // Starts again at the loosest level of the dialect, so a comparison may stand inside
        // brackets in the aggregation dialect and not in the others.
        Condition();
        if (error_ == 0 && token_ != ")") {
            Fail(kRowColBracket);
        }
        Next();
        return;
    }
    if (tokenKind_ == TokenKind::Number) {
        Emit("[" + token_ + "]");
    } else if (tokenKind_ == TokenKind::Constant) {
        Emit("[#" + token_ + "]");
    } else {
        Fail(kRowColBadToken);
        return;
    }
    Next();
}

// The most operands an evaluation of the compiled command holds, after its target, within the
// stack.
bool THLYS::StackFits() const {
    int depth = 0;
    bool target = true;
    for (std::size_t at = 0; at < output_.size();) {
        std::size_t end = output_.find(kSeparator, at);
        if (end == std::string::npos) {
            end = output_.size();
        }
        const std::string_view item = std::string_view(output_).substr(at, end - at);
        at = end + 1;
        // The target is written in brackets like an operand but is never pushed, so it must not be
        // counted.
        if (target) {
            target = false;
        } else if (!item.empty() && item[0] == '[') {
            // The 19th operand held at once still fits, the 20th is refused. An operator that
            // joins two operands frees one slot.
            if (++depth > kStackSlots) {
                return false;
            }
        } else if (item.size() == 1 && item[0] != kNegate && item[0] != kStore) {
            --depth;
        }
    }
    return true;
}

// The larger of the row's and the column's setting, where a side without settings counts as -1. A
// column with 2 decimals and no row settings gives 2; with neither side given the result is 0.
int THLYS::Decimals(int row, int column, std::span<const std::int8_t> rowDecimals,
                    std::span<const std::int8_t> columnDecimals) const {
    const int byRow = rowDecimals.empty() ? -1 : rowDecimals[static_cast<std::size_t>(row - 1)];
    const int byColumn = columnDecimals.empty() ? -1 : columnDecimals[static_cast<std::size_t>(column - 1)];
    return std::max({byRow, byColumn, 0});
}

// Replaces the listed cells of the target row or column by their ranks, 1 for the largest. Values
// 5, 9, 5 become 2, 1, 3. The unlisted cells of that row or column become 0.
void THLYS::Rank(std::span<double* const> rows) const {
    const bool inRow = operation_ == kRowColRow;
    const auto cell = [&](int listed) -> double& {
        return inRow ? rows[static_cast<std::size_t>(target_ - 1)][listed - 1]
                     : rows[static_cast<std::size_t>(listed - 1)][target_ - 1];
    };
    // Copied first, because the cells themselves are overwritten below.
    std::vector<double> values;
    for (int listed : list_) {
        values.push_back(cell(listed));
    }
    // Each pass takes the largest value not yet ranked; the first listed wins among equals.
    std::vector<int> ranks(list_.size(), 0);
    for (std::size_t rank = 1; rank <= list_.size(); ++rank) {
        std::size_t best = list_.size();
        for (std::size_t i = 0; i < list_.size(); ++i) {
            if (ranks[i] == 0 && (best == list_.size() || values[i] > values[best])) {
                best = i;
            }
        }
        ranks[best] = static_cast<int>(rank);
    }
    // Clears the whole row or column before the ranks go in; the other way round would wipe them.
    // If an index is listed twice, the rank of its later entry stays.
    for (int i = 1; i <= (inRow ? columns_ : rows_); ++i) {
        cell(i) = 0.0;
    }
    for (std::size_t i = 0; i < list_.size(); ++i) {
        cell(list_[i]) = ranks[i];
    }
}

// Runs the prepared command on row pointers, with the rows and columns of the grid given to
// PrepareOperation. A row or column check gives 0 where it holds and otherwise the first listed
// index that fails, so 6 for a list {4,6,9} that fails at its second entry.
int THLYS::ExecuteOperation(std::span<double* const> rows, std::span<const std::int8_t> rowDecimals,
                            std::span<const std::int8_t> columnDecimals) {
    // A sort touches no cell here. The result just tells the direction, 1 for ascending and 0 for
    // descending.
    if (mode_ == kRowColSortAscending) {
        return 1;
    }
    if (mode_ == kRowColSortDescending) {
        return 0;
    }
    // Every row is looked at without a branch a row: the test runs before every rule of every
    // unit.
    bool missing = rows.size() < static_cast<std::size_t>(std::max(rows_, 0));
    if (!missing) {
        for (int r = 0; r < rows_; ++r) missing |= rows[static_cast<std::size_t>(r)] == nullptr;
    }
    // The decimals may be left out, but when given they have to cover the grid, since Decimals
    // indexes them unchecked.
    if (missing ||
        (!rowDecimals.empty() && rowDecimals.size() < static_cast<std::size_t>(rows_)) ||
        (!columnDecimals.empty() && columnDecimals.size() < static_cast<std::size_t>(columns_))) {
        return Aggregation() ? -1 : 0;
    }
    // What an assignment (and an empty command) gives; a rank gives 1 in both dialects.
    const int done = Aggregation() ? 0 : 1;
    if (output_.empty()) {
        return done;
    }
    if (mode_ == kRowColRank) {
        Rank(rows);
        return 1;
    }

    if (operation_ == kRowColCell) {
        // A cell command has a single lane and takes both coordinates from its steps and its
        // target, so this index serves as a placeholder only.
        const int none = 0;
        return RunLanes(rows, &none, 1, rowDecimals, columnDecimals) < 0 ? done : 1;
    }
    // The short path for plain rules. Setting generalOnly_ sends them through RunLanes as well, so
    // both paths have to give the same answer.
    if (mode_ == kRowColCheck && chainCompare_ != 0 && !generalOnly_) {
        const int failing = RunChain(rows);
        return failing >= 0 ? list_[static_cast<std::size_t>(failing)] : 0;
    }
    // Every listed index at once, unless one repeats and the command stores: then each sees
    // what the one before stored, index by index.
    if (mode_ == kRowColCheck || listUnique_) {
        const int failing =
            RunLanes(rows, list_.data(), static_cast<int>(list_.size()), rowDecimals, columnDecimals);
        return failing >= 0 ? list_[static_cast<std::size_t>(failing)] : (mode_ == kRowColCheck ? 0 : done);
    }
    for (const int current : list_) {
        RunLanes(rows, &current, 1, rowDecimals, columnDecimals);
    }
    return done;
}

namespace {

// Every lane of a plain audit rule in list order, each on its own; the first that fails, else
// -1. `cell(i, t)` is term t's cell in lane i, `rangeCell(i, k)` row or column k's.
template <bool LeftOne, ChainRight Right, typename Cell, typename RangeCell, typename Holds>
int FirstFailingLane(int lanes, int leftTerms, int rightTerms, const double* signs, double constant, int from,
                     int to, const Cell& cell, const RangeCell& rangeCell, const Holds& holds) {
    for (int i = 0; i < lanes; ++i) {
        // The first term of each side has the sign 1, so it is taken without multiplying, here and
        // on the right.
        double left = cell(i, 0);
        if constexpr (!LeftOne) {
            for (int t = 1; t < leftTerms; ++t) left += signs[t] * cell(i, t);
        }
        double right = constant;
        if constexpr (Right == ChainRight::OneCell) {
            right = cell(i, leftTerms);
        } else if constexpr (Right == ChainRight::TwoCells) {
            right = cell(i, leftTerms) + signs[leftTerms + 1] * cell(i, leftTerms + 1);
        } else if constexpr (Right == ChainRight::Cells) {
            right = cell(i, leftTerms);
            for (int t = leftTerms + 1; t < leftTerms + rightTerms; ++t) right += signs[t] * cell(i, t);
        } else if constexpr (Right == ChainRight::Range) {
            right = 0.0;
            for (int k = from; k <= to; ++k) right += rangeCell(i, k);
        }
        // Written as a negation so that a value that is no number fails the rule, because none of
        // the comparisons holds for it.
        if (!holds(left, right)) return i;
    }
    return -1;
}

}  // namespace

// Evaluates a plain rule lane by lane without the stack. It returns the position in the list,
// which ExecuteOperation turns into the index, or -1 when the rule holds throughout.
int THLYS::RunChain(std::span<double* const> rows) {
    const auto right = static_cast<ChainRight>(chainRight_);
    const double constant = chain_[leftTerms_].kind == ChainTerm::Period ? Context().CurrentPeriod
                                                                         : chain_[leftTerms_].value;
    // Both ends count from 0 and are included. A range written backwards, such as "5&2", adds
    // nothing and gives 0, as it does in RunLanes.
    const int from = chain_[leftTerms_].a;
    const int to = chain_[leftTerms_].b;
    const int leftTerms = static_cast<int>(leftTerms_);
    const int rightTerms = static_cast<int>(chain_.size() - leftTerms_);
    const int lanes = static_cast<int>(list_.size());
    // Must come before the lambdas below, which read list[0] for a consecutive list, and an empty
    // list counts as consecutive.
    if (lanes == 0) {
        return -1;  // a grid without columns (H) or rows (L)
    }
    const int* list = list_.data();
    const double* signs = chainSigns_.data();
    // Chooses the loop once, before any lane runs, so that the kind of right side and the number
    // of left terms are compile-time constants inside it.
    const auto run = [&](const auto& cell, const auto& rangeCell, const auto& holds) {
        const auto lanesOf = [&]<bool LeftOne>() {
            const auto with = [&]<ChainRight Kind>() {
                return FirstFailingLane<LeftOne, Kind>(lanes, leftTerms, rightTerms, signs, constant, from, to, cell,
                                                       rangeCell, holds);
            };
            switch (right) {
                case ChainRight::OneCell: return with.template operator()<ChainRight::OneCell>();
                case ChainRight::TwoCells: return with.template operator()<ChainRight::TwoCells>();
                case ChainRight::Cells: return with.template operator()<ChainRight::Cells>();
                case ChainRight::Range: return with.template operator()<ChainRight::Range>();
                default: return with.template operator()<ChainRight::Constant>();
            }
        };
        return leftTerms == 1 ? lanesOf.template operator()<true>() : lanesOf.template operator()<false>();
    };
    const auto firstFalse = [&](const auto& holds) {
        if (operation_ == kRowColRow) {
            // H: a lane is a column; every term's row looked up once.
            const double** termRows = termRows_.data();
            // A constant term holds row 0 here, which exists because the target row lies inside
            // the grid; its pointer is not read afterwards.
            for (std::size_t t = 0; t < termRows_.size(); ++t) termRows[t] = rows[static_cast<std::size_t>(chain_[t].a)];
            double* const* all = rows.data();
            if (listConsecutive_) {
                // With consecutive columns the lane number is added to the first column and the
                // list lookup is saved. For {3~6} this is 2, so lane 1 reads position 3, which is
                // column 4.
                const int column = list[0] - 1;
                return run([&](int i, int t) { return termRows[t][column + i]; },
                           [&](int i, int k) { return all[k][column + i]; }, holds);
            }
            return run([&](int i, int t) { return termRows[t][list[i] - 1]; },
                       [&](int i, int k) { return all[k][list[i] - 1]; }, holds);
        }
        // L: a lane is a row.
        const int* columns = chainColumns_.data();
        double* const* all = rows.data();
        if (listConsecutive_) {
            double* const* laneRows = all + (list[0] - 1);
            return run([&](int i, int t) { return laneRows[i][columns[t]]; },
                       [&](int i, int k) { return laneRows[i][k]; }, holds);
        }
        return run([&](int i, int t) { return all[list[i] - 1][columns[t]]; },
                   [&](int i, int k) { return all[list[i] - 1][k]; }, holds);
    };
    // Equality and inequality allow the tolerance, while the four orderings compare exactly. The
    // last case is "<=", as DecodeChain stores no code outside kComparisons.
    switch (chainCompare_) {
        case '=': return firstFalse([](double l, double r) { return std::fabs(l - r) < kFormulaEqualWithin; });
        case kNotEqual: return firstFalse([](double l, double r) { return std::fabs(l - r) > kFormulaEqualWithin; });
        case '>': return firstFalse([](double l, double r) { return l > r; });
        case '<': return firstFalse([](double l, double r) { return l < r; });
        case kGreaterEqual: return firstFalse([](double l, double r) { return l >= r; });
        default: return firstFalse([](double l, double r) { return l <= r; });
    }
}

// Runs the postfix steps as a stack machine in which each slot holds one value for every lane. For
// an audit rule it returns the first failing lane, or -1 if there is none; an assignment gives -1.
int THLYS::RunLanes(std::span<double* const> rows, const int* indices, int n,
                    std::span<const std::int8_t> rowDecimals, std::span<const std::int8_t> columnDecimals) {
    const std::size_t lanes = static_cast<std::size_t>(std::max(n, 0));
    // Sized before the first step and not again during the run, because values_ keeps pointers
    // into this buffer that a reallocation would break.
    lanes_.resize(static_cast<std::size_t>(depth_ + 1) * lanes);
    references_.resize(static_cast<std::size_t>(depth_ + 1));
    values_.resize(static_cast<std::size_t>(depth_ + 1));
    // Each slot's values: its own room in lanes_, or the row itself where the lanes are the
    // consecutive columns of an H command.
    const auto room = [&](int s) { return lanes_.data() + static_cast<std::size_t>(s) * lanes; };
    // The flag describes list_ as a whole, so it counts only when the indices are that list. A
    // single lane is consecutive in any case.
    const bool consecutive = operation_ == kRowColRow && (lanes <= 1 || (indices == list_.data() && listConsecutive_));
    // The lanes of an L command are rows: each lane's row, looked up once.
    if (operation_ == kRowColColumn) {
        laneRows_.resize(lanes);
        for (std::size_t i = 0; i < lanes; ++i) laneRows_[i] = rows[static_cast<std::size_t>(indices[i] - 1)];
    }
    // Row or column `a` of every lane (a cell: row a, column b), into slot s.
    const auto reference = [&](int s, int a, int b) {
        double* out = room(s);
        if (operation_ == kRowColRow) {
            const double* row = rows[static_cast<std::size_t>(a - 1)];
            // The slot points straight at the grid row and copies nothing, so later steps must not
            // write through values_.
            if (consecutive && lanes > 0) {
                values_[static_cast<std::size_t>(s)] = row + (indices[0] - 1);
                return;
            }
            for (std::size_t i = 0; i < lanes; ++i) out[i] = row[indices[i] - 1];
        } else if (operation_ == kRowColColumn) {
            for (std::size_t i = 0; i < lanes; ++i) out[i] = laneRows_[i][a - 1];
        } else {
            std::fill(out, out + lanes, rows[static_cast<std::size_t>(a - 1)][b - 1]);
        }
        values_[static_cast<std::size_t>(s)] = out;
    };
    int size = 0;
    for (const Step& step : steps_) {
        if (step.kind != Step::Operator) {
            if (step.kind == Step::Reference) {
                reference(size, step.a, step.b);
            } else {
                double* out = room(size);
                std::fill(out, out + lanes, step.kind == Step::Period ? Context().CurrentPeriod : step.value);
                values_[static_cast<std::size_t>(size)] = out;
            }
            // Remembers which row or column a slot came from, for "&". A 0 marks constants,
            // computed values and the operands of a cell command.
            references_[static_cast<std::size_t>(size)] =
                step.kind == Step::Reference && operation_ != kRowColCell ? step.a : 0;
            ++size;
            continue;
        }
        if (size < 1) {
            return -1;
        }
        const double* right = values_[static_cast<std::size_t>(size - 1)];
        if (step.op == kNegate) {
            // The result goes to the slot's own room, since the operand may be the grid row itself
            // and negating it in place would change the grid.
            double* out = room(size - 1);
            for (std::size_t i = 0; i < lanes; ++i) out[i] = -right[i];
            values_[static_cast<std::size_t>(size - 1)] = out;
            references_[static_cast<std::size_t>(size - 1)] = 0;
            continue;
        }
        if (step.op == kStore) {
            for (std::size_t i = 0; i < lanes; ++i) {
                const int current = indices[i];
                // For "L2{4}=..." the current index 4 is the row and the target 2 the column; for
                // an H command it is the other way round.
                const int row = operation_ == kRowColColumn ? current : target_;
                const int column =
                    operation_ == kRowColRow ? current : operation_ == kRowColColumn ? target_ : targetColumn_;
                // A value that is no number (an overflow, a power of a negative value) stores 0.
                const double value = RoundToDecimals(right[i], Decimals(row, column, rowDecimals, columnDecimals));
                rows[static_cast<std::size_t>(row - 1)][column - 1] = std::isfinite(value) ? value : 0.0;
            }
            continue;
        }
        if (size < 2) {
            return -1;
        }
        const double* left = values_[static_cast<std::size_t>(size - 2)];
        // May be the same memory as the left operand. That works because each lane reads its
        // inputs before it writes its result.
        double* out = room(size - 2);
        const int from = references_[static_cast<std::size_t>(size - 2)];
        const int to = references_[static_cast<std::size_t>(size - 1)];
        const auto each = [&](auto op) {
            for (std::size_t i = 0; i < lanes; ++i) out[i] = op(left[i], right[i]);
        };
        // An audit rule ending in a comparison: its first lane where the comparison is false.
        if (mode_ == kRowColCheck && &step == &steps_.back()) {
            const auto firstFalse = [&](auto holds) {
                for (std::size_t i = 0; i < lanes; ++i) {
                    if (!holds(left[i], right[i])) return static_cast<int>(i);
                }
                return -1;
            };
            switch (step.op) {
                case '=': return firstFalse([](double l, double r) { return std::fabs(l - r) < kFormulaEqualWithin; });
                case kNotEqual:
                    return firstFalse([](double l, double r) { return std::fabs(l - r) > kFormulaEqualWithin; });
                case '>': return firstFalse([](double l, double r) { return l > r; });
                case '<': return firstFalse([](double l, double r) { return l < r; });
                case kGreaterEqual: return firstFalse([](double l, double r) { return l >= r; });
                case kLessEqual: return firstFalse([](double l, double r) { return l <= r; });
                default: break;
            }
        }
        switch (step.op) {
            case '+': each([](double l, double r) { return l + r; }); break;
            case '-': each([](double l, double r) { return l - r; }); break;
            case '*': each([](double l, double r) { return l * r; }); break;
            case '/': each([](double l, double r) { return DivideOrZero(l, r, kRowColSmallestDivisor); }); break;
            case '^': each([](double l, double r) { return RaiseToPower(l, r); }); break;
            case '!': each([](double l, double r) { return TakeRoot(l, r); }); break;
            case '=': each([](double l, double r) { return FormulaTruth(std::fabs(l - r) < kFormulaEqualWithin); }); break;
            case kNotEqual:
                each([](double l, double r) { return FormulaTruth(std::fabs(l - r) > kFormulaEqualWithin); });
                break;
            case '>': each([](double l, double r) { return FormulaTruth(l > r); }); break;
            case '<': each([](double l, double r) { return FormulaTruth(l < r); }); break;
            case kGreaterEqual: each([](double l, double r) { return FormulaTruth(l >= r); }); break;
            case kLessEqual: each([](double l, double r) { return FormulaTruth(l <= r); }); break;
            default:  // '&': the sum of the rows or columns from the left reference to the right one
                // Every lane adds its cells in order.
                if (from <= 0 || to <= 0) {
                    each([](double l, double) { return l; });
                } else if (operation_ == kRowColRow) {
                    std::fill(out, out + lanes, 0.0);
                    for (int k = from; k <= to; ++k) {
                        const double* row = rows[static_cast<std::size_t>(k - 1)];
                        for (std::size_t i = 0; i < lanes; ++i) out[i] += row[indices[i] - 1];
                    }
                } else {
                    // A cell command has 0 for both references and was handled above, so this is a
                    // column command and laneRows_ is filled.
                    for (std::size_t i = 0; i < lanes; ++i) {
                        const double* row = laneRows_[i];
                        double sum = 0.0;
                        for (int k = from; k <= to; ++k) sum += row[k - 1];
                        out[i] = sum;
                    }
                }
                break;
        }
        values_[static_cast<std::size_t>(size - 2)] = out;
        // A computed slot is no longer a reference, so a following "&" cannot take it as the end
        // of a range.
        references_[static_cast<std::size_t>(size - 2)] = 0;
        --size;
    }
    // An audit rule holds where its result, truncated toward zero, is not 0: at least 1 away
    // from 0.
    if (mode_ != kRowColCheck) {
        return -1;
    }
    // Reached by rules that do not end in a comparison. A result of 0.7 fails and -1.2 holds; the
    // negated test also makes a value that is no number fail.
    const double* result = size > 0 ? values_[static_cast<std::size_t>(size - 1)] : nullptr;
    for (std::size_t i = 0; i < lanes; ++i) {
        if (result == nullptr || !(std::fabs(result[i]) >= 1.0)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Runs the command on a copy of the grid and writes back what changed. The grid must have the size
// given to PrepareOperation, otherwise nothing is read or written.
int THLYS::ExecuteOnCells(RowColCells& cells) {
    if (cells.RowCount() != rows_ || cells.ColumnCount() != columns_) {
        return 0;
    }
    std::vector<std::vector<double>> values(static_cast<std::size_t>(std::max(rows_, 0)),
                                            std::vector<double>(static_cast<std::size_t>(std::max(columns_, 0))));
    std::vector<double*> rows;
    for (int r = 1; r <= rows_; ++r) {
        for (int c = 1; c <= columns_; ++c) {
            values[r - 1][c - 1] = cells.Value(r, c);
        }
        // The pointers stay valid because `values` is not resized after it is built.
        rows.push_back(values[r - 1].data());
    }
    const std::vector<std::vector<double>> before = values;
    const std::span<const std::int8_t> rowDecimals = cells.RowDecimals();
    const std::span<const std::int8_t> columnDecimals = cells.ColumnDecimals();
    const int result = ExecuteOperation(rows, rowDecimals, columnDecimals);
    for (int r = 1; r <= rows_; ++r) {
        for (int c = 1; c <= columns_; ++c) {
            // Cells whose value came out the same are not set again, so SetValue is called for
            // real changes alone.
            if (values[r - 1][c - 1] != before[r - 1][c - 1]) {
                cells.SetValue(r, c, values[r - 1][c - 1], Decimals(r, c, rowDecimals, columnDecimals));
            }
        }
    }
    return result;
}

// Sorts the listed records among themselves and leaves the others in place. With rows 2, 5 and 9
// listed in that order, the first sorted record goes to 2, the next to 5 and the last to 9.
// Returns 1 when all are written and 0 otherwise.
int THLYS::SortSelectedRows(r_open& file, const SortKey& key) {
    if ((mode_ != kRowColSortAscending && mode_ != kRowColSortDescending) || !file.IsOpen() || list_.empty()) {
        return 0;
    }
    const std::int32_t count = file.RecordCount();
    const std::size_t length = file.RecordLength();
    // The list was checked against the grid's rows, and the file may hold fewer records. The key
    // positions count from 1 and include the last one.
    if (std::any_of(list_.begin(), list_.end(), [&](int n) { return n < 1 || n > count; }) || key.First < 1 ||
        key.Last < key.First || key.Last > length) {
        return 0;
    }
    const std::string& temp = Context().TempFolder;
    const std::string workPath = files::JoinWindowsPath(temp, kRowSortWorkFile);
    // Room for all listed records. The copy loop below uses just the first record's space, and
    // reading back fills the whole buffer.
    std::vector<std::uint8_t> records(length * list_.size());
    bool copied = true;
    {
        r_open work;
        copied = work.CreateLike(file, kRowSortWorkFile, kAccessUpdate, temp) > 0;
        for (std::size_t i = 0; copied && i < list_.size(); ++i) {
            copied = file.ReadRecord(list_[i], records.data()) > 0 &&
                     work.WriteRecord(static_cast<std::int32_t>(i + 1), records.data()) > 0;
        }
        // Close stands first so that it also runs after a failed copy; with the operands swapped
        // it would be skipped then.
        copied = work.Close() == 0 && copied;
    }
    NoProgress noStop;  // no window shows a stop button during this sort
    copied = copied && SortRecordFile(kRowSortWorkFile, temp, "", std::span(&key, 1),
                                      mode_ == kRowColSortAscending ? kSortAscending : kSortDescending,
                                      noStop) == kSortDone;
    // Every sorted record is read before the first one is written back.
    if (copied) {
        r_open work(kRowSortWorkFile, temp, kAccessRead);
        for (std::size_t i = 0; copied && i < list_.size(); ++i) {
            copied = work.ReadRecord(static_cast<std::int32_t>(i + 1), records.data() + i * length) > 0;
        }
    }
    (void)files::RemoveFile(workPath);  // a work file left behind holds nothing anyone reads
    // Up to here the file has only been read, so a failed copy or sort leaves its records as they
    // were.
    if (!copied) {
        return 0;
    }
    for (std::size_t i = 0; i < list_.size(); ++i) {
        if (file.WriteRecord(list_[i], records.data() + i * length) <= 0) {
            return 0;
        }
    }
    return 1;
}

}  // namespace qv
