// The shared formula parser: preparation of the text, "&" ranges, the tokeniser with its syntax
// table and the recursive descent that writes the postfix text.

#include "core/formula/FormulaParser.h"

#include <algorithm>

#include "core/context/TaskContext.h"
#include "core/formula/CompiledFormat.h"
#include "core/formula/FormulaNumbers.h"
#include "platform/text/Gb2312.h"

namespace qv {

using namespace formula;

namespace {

// Token kinds.
constexpr int kNoToken = 0;
// token_ holds exactly one byte, the operator or its code; TokenIs and TokenIsOneOf rely on that.
constexpr int kOperatorToken = 1;
// A cell or other reference; ReadToken passes it through CompileName before the grammar sees it.
constexpr int kNameToken = 2;
// A number, "?" or quoted text, which reaches the grammar enclosed in kOperandOpen and
// kOperandClose.
constexpr int kOperandToken = 3;

// Syntax table. Rows: parser state. Columns: token class 0 end of text (or retry), 1 operand in
// state 0, 2 operand, 3 binary operator, 4 "=" after a target or ":" of an exchange, 5 unary
// operator, 6 "(", 7 ")", 8 IF, THEN, ELSE. Entries: 0 error, -1 the formula may end here,
// 1 to 6 the next state, 8 go to state 0, 9 look up class 0 instead.
constexpr int kSyntax[7][9] = {
    {0, 1, 0, 0, 0, 0, 0, 0, 8},   // 0 start of an assignment
    {-1, 0, 0, 0, 2, 0, 0, 0, 0},  // 1 after the target
    {0, 0, 3, 0, 0, 4, 2, 0, 0},   // 2 operand expected
    {-1, 0, 0, 2, 0, 0, 0, 5, 9},  // 3 after an operand
    {0, 0, 3, 0, 0, 0, 2, 0, 0},   // 4 after a unary operator
    {-1, 0, 0, 2, 0, 0, 0, 5, 9},  // 5 after ")"
    {0, 0, 3, 0, 0, 4, 2, 0, 8},   // 6 start of an expression
};
constexpr int kAssignmentStart = 0;
// The one state in which ReadToken takes "=" as assignment; in the others it is a comparison.
constexpr int kAfterTarget = 1;
// In this state and in kExpressionStart a "-" is read as a negation, elsewhere as a subtraction.
constexpr int kOperandExpected = 2;
constexpr int kExpressionStart = 6;

// Operator words of the source, each replaced by its one-byte code ("INT" before "IF").
struct Word {
    std::string_view text;
    char code;
};
// Prepare compares these with the upper-cased text at each position outside quotes, before blanks
// are dropped, so a word broken by a blank is not recognised.
constexpr Word kWords[] = {
    {"ABS", kAbs}, {"AND", kAnd}, {"ELSE", kElse}, {"INT", kInt},
    {"IF", kIf},   {"NOT", kNot}, {"OR", kOr},     {"THEN", kThen},
};

// Binary operators by level, lowest precedence first; the power and unary level follows.
constexpr char kOrOps[] = {kOr, 0};
constexpr char kAndOps[] = {kAnd, 0};
constexpr char kEqualityOps[] = {'=', kNotEqual, 0};
constexpr char kRelationOps[] = {'>', '<', kGreaterEqual, kLessEqual, 0};
constexpr char kSumOps[] = {'+', '-', 0};
constexpr char kProductOps[] = {kMultiply, kDivide, 0};
// ParseBinaryLevel indexes this by its level, so an entry added here needs kLevelCount raised with
// it. The lists are read as C strings and end at their 0, so an operator code must not be 0
// itself.
constexpr const char* kLevels[] = {kOrOps, kAndOps, kEqualityOps, kRelationOps, kSumOps, kProductOps};
constexpr int kLevelCount = 6;
constexpr char kPowerAndUnaryOps[] = {kRoot, kPower, kNegate, kNot, kAbs, kInt, 0};
// These leave the stack depth unchanged in CheckStackDepth; an operator that is in neither this
// list nor among the marks is counted there as binary.
constexpr char kUnaryOps[] = {kNegate, kNot, kAbs, kInt, 0};
constexpr char kBinaryClassOps[] = {kMultiply, kDivide, kNegate, kNotEqual, kGreaterEqual, kLessEqual,
                                    kAnd, kOr, kRoot, '+', '<', '>', kPower, 0};

// A name or number reaching this length, or a bracketed text reaching kOperandLimit before its
// "]", is refused.
constexpr std::size_t kNameLimit = 40;

// For these kinds the formula and each THEN or ELSE branch begin in kAssignmentStart and go
// through ParseAssignment; other kinds are plain expressions.
bool IsAssignmentKind(int kind) {
    return kind == kComputeFormula || kind == kAreaExtractFormula || kind == kAreaComputeFormula;
}

bool Contains(const char* ops, char c) {
    return c != 0 && std::string_view(ops).find(c) != std::string_view::npos;
}


// Where the next "&" stands outside bracketed texts, or npos.
std::size_t FindRangeMark(std::string_view text) {
    // Prepare has already put quoted texts in brackets, so an "&" typed inside quotes is not taken
    // for a range.
    bool inBrackets = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kOperandOpen) {
            inBrackets = true;
        } else if (text[i] == kOperandClose) {
            inBrackets = false;
        } else if (text[i] == '&' && !inBrackets) {
            return i;
        }
    }
    return std::string_view::npos;
}

// The row and column of an element "name(r,c)" or "name(r)" whose brackets were checked.
bool ReadRangeEnd(std::string_view element, int& row, int& column) {
    const std::size_t open = element.find('(');
    const std::size_t close = element.find(')', open);
    return ReadIndexPair(element.substr(open + 1, close - open - 1), row, column);
}

}  // namespace

// Returns the raw table entry, including the special values -1, 8 and 9 that ReadToken resolves
// itself; a state or class outside the table counts as an error entry.
int FormulaParser::NextSyntaxState(int state, int tokenClass) {
    return state >= 0 && state <= 6 && tokenClass >= 0 && tokenClass <= 8 ? kSyntax[state][tokenClass] : 0;
}

// Tells whether c stops a name that is being read. Operators stop it at any depth, a ")" only when
// the name has no open "(" of its own: in "(A(1))" the first ")" belongs to the name and the
// second ends it. Bytes above 127, as in GB2312 text, do not stop a name.
bool FormulaParser::IsOperandEnd(char c, int depth) {
    return (c >= 0 && c <= 6) || (c >= 14 && c <= 21) || (c != 0 && std::string_view("!+-<=>^").find(c) != std::string_view::npos) ||
           (c == ')' && depth <= 0);
}

bool FormulaParser::TokenIs(char op) const {
    return tokenKind_ == kOperatorToken && token_.size() == 1 && token_[0] == op;
}

// Runs the whole translation: clean the text, prepare it, expand ranges, then parse with one token
// read ahead while out_ collects the postfix text. The caller's source comes back upper-cased and
// cut at a zero byte, but otherwise as typed, because the later steps work on the copy in text_.
// On failure error_ holds the reason and out_ may be partly filled.
bool FormulaParser::Parse(std::string& source, int kind, int lastKind) {
    error_ = 0;
    kind_ = kind;
    out_.clear();
    token_.clear();
    tokenKind_ = kOperatorToken;
    ifRefused_ = false;
    pos_ = 0;

    // The source is a C text: nothing after a zero byte belongs to it.
    if (const std::size_t nul = source.find('\0'); nul != std::string::npos) {
        source.resize(nul);
    }
    source = text::UpperCase(source);
    if (kind < kConditionFormula || kind > lastKind) {
        error_ = 2;
        return false;
    }
    if (source.size() >= static_cast<std::size_t>(kCompiledTextLimit)) {
        error_ = 10;
        return false;
    }
    text_ = source;
    // Has to run before ExpandRanges, which relies on quoted texts being bracketed and on blanks
    // being gone.
    if (!Prepare(text_)) {
        return false;
    }
    // An empty or all-blank formula is valid and has an empty postfix text.
    if (text_.empty()) {
        return true;
    }
    if (!ExpandRanges(text_)) {
        return false;
    }

    const bool assignment = IsAssignmentKind(kind);
    state_ = assignment ? kAssignmentStart : kExpressionStart;
    // The grammar methods expect the current token to be read already and leave the first token
    // they did not use.
    ReadToken();
    if (error_ == 0 && !CheckBranchStart(true)) {
        return false;
    }
    if (error_ == 0) {
        if (assignment) {
            ParseAssignment();
        } else {
            ParseBinaryLevel(0);
        }
    }
    // A token the grammar could not place, or a formula that stops in the middle.
    if (error_ == 0 && (tokenKind_ != kNoToken || state_ < 0 || state_ > 6 || kSyntax[state_][0] == 0)) {
        error_ = 2;
    }
    if (error_ == 0 && !CheckParsed()) {
        return false;
    }
    if (error_ == 0) {
        // Append puts a separator behind each item, so a plain expression ends with one too many.
        // Assignments, exchanges and IF chains end with a mark and lose nothing.
        if (!out_.empty() && out_.back() == kItemSeparator) {
            out_.pop_back();
        }
        if (out_.size() >= static_cast<std::size_t>(kCompiledTextLimit) || !CheckStackDepth()) {
            error_ = 10;
        }
    }
    return error_ == 0;
}

// Parses as usual and also records where each operand stood, so that ParseCopy can later translate
// formulas that differ only in their digits. The result tells whether the formula is valid, not
// whether the pattern can be used; that is pattern.Usable.
bool FormulaParser::ParsePattern(std::string& source, int kind, int lastKind, FormulaPattern& pattern) {
    pattern = FormulaPattern{};
    std::vector<OperandUse> uses;
    operandUses_ = &uses;
    operandReads_ = 0;
    const bool parsed = Parse(source, kind, lastKind);
    // uses is a local vector, so the pointer has to be cleared before returning; a null pointer
    // also switches recording off in ReadToken and AppendOperand.
    operandUses_ = nullptr;
    if (parsed) {
        pattern.Kind = kind;
        pattern.Source = source;
        pattern.Usable = BuildPattern(uses, pattern);
    }
    return parsed;
}

// Splits the postfix text into fixed stretches and operands, and each operand into literal pieces
// and numbered digit runs. "A(1,2)+30" has runs 1, 2 and 30: the first operand becomes "A(", run
// 0, ",", run 1, ")" and the second is run 2 alone. A false result only means that copies need a
// full Parse.
bool FormulaParser::BuildPattern(const std::vector<OperandUse>& uses, FormulaPattern& pattern) const {
    // Only what a copy's digits alone can change: in the aggregation language the working text is
    // the source with blanks taken out and operators coded, a run of digits stays a run (unless
    // blanks joined two), and every run lies in a name or number token read in the same places.
    if (language_ != FormulaLanguage::Aggregation || operandReads_ != static_cast<int>(uses.size())) {
        return false;
    }
    // An "&" is excluded because its expansion depends on the digits: A(1,1)&A(1,3) yields three
    // operands, A(1,1)&A(1,4) four. Excluding the quote and the brackets leaves no quoted operands
    // to copy.
    const auto copyable = [](char c) {
        return c >= ' ' && c <= '~' && c != '"' && c != '&' && c != kOperandOpen && c != kOperandClose;
    };
    if (!std::all_of(pattern.Source.begin(), pattern.Source.end(), copyable) ||
        text_.find(static_cast<char>(kYearColon)) != std::string::npos) {
        return false;
    }
    const auto runStarts = [](std::string_view text) {
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (IsAsciiDigit(text[i]) && (i == 0 || !IsAsciiDigit(text[i - 1]))) {
                starts.push_back(i);
            }
        }
        return starts;
    };
    // With equal counts, run k of the prepared text is run k of the source, which is the number
    // ParseCopy gives the runs of a copy.
    const std::vector<std::size_t> runs = runStarts(text_);
    if (runs.size() != runStarts(pattern.Source).size()) {
        return false;
    }
    std::size_t covered = 0;
    std::size_t outAt = 0;
    std::size_t operandBytes = 0;
    for (const OperandUse& use : uses) {
        // Postfix keeps operands in source order, so each one has to start at or behind the end of
        // the one before. The stretches cut out below depend on it.
        if (use.TokenEnd > text_.size() || use.OutStart < outAt || use.OutStart + use.OutSize > out_.size()) {
            return false;
        }
        FormulaPattern::Operand operand;
        operand.Name = use.Name;
        std::string literal;
        for (std::size_t i = use.TokenStart; i < use.TokenEnd;) {
            if (!IsAsciiDigit(text_[i])) {
                literal += text_[i++];
                continue;
            }
            // runs is sorted by position, so the search either finds the run that starts exactly
            // at i, whose index becomes the piece's number, or shows that none does.
            const auto run = std::lower_bound(runs.begin(), runs.end(), i);
            if (run == runs.end() || *run != i) {
                return false;  // a run that began before the token
            }
            if (!literal.empty()) {
                operand.Pieces.push_back({std::move(literal), -1});
                literal.clear();
            }
            operand.Pieces.push_back({std::string(), static_cast<int>(run - runs.begin())});
            ++covered;
            while (i < use.TokenEnd && IsAsciiDigit(text_[i])) {
                ++i;
            }
            if (i < text_.size() && IsAsciiDigit(text_[i])) {
                return false;  // a run that goes on past the token
            }
        }
        if (!literal.empty()) {
            operand.Pieces.push_back({std::move(literal), -1});
        }
        const std::string_view item = std::string_view(out_).substr(use.OutStart, use.OutSize);
        // ParseCopy rebuilds a plain operand as bracket, token, bracket, so the output must have
        // exactly that form here. Names are compiled anew for each copy and need no such check.
        if (!use.Name && (item.size() < 2 || item.front() != kOperandOpen || item.back() != kOperandClose ||
                          item.substr(1, item.size() - 2) != std::string_view(text_).substr(use.TokenStart, use.TokenEnd - use.TokenStart))) {
            return false;
        }
        // Between[k] is the output in front of operand k; the tail added after the loop makes
        // Between one longer than Operands.
        pattern.Between.emplace_back(out_, outAt, use.OutStart - outAt);
        pattern.Operands.push_back(std::move(operand));
        outAt = use.OutStart + use.OutSize;
        operandBytes += use.OutSize;
    }
    if (covered != runs.size()) {
        return false;  // digits outside every operand
    }
    pattern.Between.emplace_back(out_, outAt);
    pattern.PreparedSize = text_.size();
    pattern.FixedOutSize = out_.size() - operandBytes;
    return true;
}

// Translates a formula from a pattern without tokenising it: compares the copy with the pattern's
// source, collects its digit runs and puts them into the operands. With the pattern of
// "A(1,2)+30", the copy "a(10,2)+7" gives the runs 10, 2, 7 and the operands A(10,2) and 7. A
// false result leaves error_ at 0: it says that this short way does not apply, not that the
// formula is wrong.
bool FormulaParser::ParseCopy(std::string_view copy, const FormulaPattern& pattern) {
    error_ = 0;
    if (!pattern.Usable || language_ != FormulaLanguage::Aggregation ||
        copy.size() >= static_cast<std::size_t>(kCompiledTextLimit)) {
        return false;
    }
    // The copy must be the pattern's source with other digits: every other byte the same (the
    // copy is upper-cased as Parse would).
    const std::string& source = pattern.Source;
    copyRuns_.clear();
    std::size_t i = 0;
    for (std::size_t j = 0; j < source.size();) {
        if (IsAsciiDigit(source[j])) {
            const std::size_t start = i;
            // The runs may differ in length, which is why source and copy have separate indices.
            while (i < copy.size() && IsAsciiDigit(copy[i])) {
                ++i;
            }
            if (i == start) {
                return false;
            }
            while (j < source.size() && IsAsciiDigit(source[j])) {
                ++j;
            }
            copyRuns_.push_back(copy.substr(start, i - start));
            continue;
        }
        if (i >= copy.size()) {
            return false;
        }
        const char c = copy[i] >= 'a' && copy[i] <= 'z' ? static_cast<char>(copy[i] - 'a' + 'A') : copy[i];
        if (c != source[j]) {
            return false;
        }
        ++i;
        ++j;
    }
    // The prepared copy has PreparedSize + copy.size() - source.size() bytes. With 90 prepared
    // bytes for a source of 100, a copy of 104 comes to 94. Moving source.size() to the other side
    // keeps the unsigned arithmetic from wrapping when the copy is shorter.
    if (i != copy.size() || pattern.PreparedSize + copy.size() >= static_cast<std::size_t>(kCompiledTextLimit) + source.size()) {
        return false;
    }
    kind_ = pattern.Kind;
    out_.clear();
    out_.reserve(pattern.FixedOutSize + 16 * pattern.Operands.size());
    for (std::size_t k = 0; k < pattern.Operands.size(); ++k) {
        const FormulaPattern::Operand& operand = pattern.Operands[k];
        token_.clear();
        for (const FormulaPattern::Piece& piece : operand.Pieces) {
            token_ += piece.Run >= 0 ? copyRuns_[static_cast<std::size_t>(piece.Run)] : std::string_view(piece.Text);
        }
        // The same limit that ReadToken sets for names and numbers, needed again because longer
        // digit runs can push a token past it.
        if (token_.size() >= kNameLimit) {
            return false;
        }
        if (operand.Name) {
            // CompileName works on token_ itself, so its result is what gets appended below. An
            // error it may have set is cleared to keep the meaning of a false result.
            if (!CompileName(token_)) {
                error_ = 0;
                return false;
            }
            out_ += pattern.Between[k];
            out_ += token_;
        } else {
            out_ += pattern.Between[k];
            out_ += kOperandOpen;
            out_ += token_;
            out_ += kOperandClose;
        }
    }
    out_ += pattern.Between.back();
    error_ = 0;
    return out_.size() < static_cast<std::size_t>(kCompiledTextLimit);
}

// Rewrites the text so that the tokeniser can decide by single bytes: blanks go, operator words
// and two-character operators become one-byte codes, and quoted texts are enclosed in operand
// brackets. text changes only on success.
bool FormulaParser::Prepare(std::string& text) {
    std::string out;
    out.reserve(text.size());
    int opened = 0;
    int closed = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : 0;
        switch (c) {
        case ' ':
            break;
        case '"': {
            // Everything up to the closing quote is copied unchanged, so blanks, operators and
            // parentheses in it are neither coded nor counted. The quotes stay inside the
            // brackets.
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string::npos) {
                error_ = 6;
                return false;
            }
            out += kOperandOpen;
            out.append(text, i, end - i + 1);
            out += kOperandClose;
            i = end;
            break;
        }
        case '(':
            ++opened;
            out += c;
            break;
        case ')':
            ++closed;
            out += c;
            break;
        case '*':
            out += kMultiply;
            break;
        case '/':
            out += kDivide;
            break;
        case ':':
            // In the Unit language a colon is the year colon, except in area computations, where
            // it stays ":" for an exchange of two cells. In the other language only "::" is the
            // year colon.
            if (language_ == FormulaLanguage::Unit) {
                out += kind_ == kAreaComputeFormula ? ':' : static_cast<char>(kYearColon);
            } else if (next == ':') {
                out += static_cast<char>(kYearColon);
                ++i;
            } else {
                out += c;
            }
            break;
        case '<':
            if (next == '=') {
                // "<=" and "<>" take two characters of the source; the extra step of i keeps the
                // second from being read again as an operator of its own.
                out += kLessEqual;
                ++i;
            } else if (next == '>') {
                out += kNotEqual;
                ++i;
            } else {
                out += c;
            }
            break;
        case '>':
            if (next == '=') {
                out += kGreaterEqual;
                ++i;
            } else {
                out += c;
            }
            break;
        default: {
            const auto word = std::find_if(std::begin(kWords), std::end(kWords), [&](const Word& w) {
                return std::string_view(text).substr(i, w.text.size()) == w.text;
            });
            if (word != std::end(kWords)) {
                out += word->code;
                // The loop adds the last step itself, so i is moved by one less than the word's
                // length.
                i += word->text.size() - 1;
            } else {
                out += c;
            }
        }
        }
    }
    // Compares totals only: ")1(" passes here and is refused by the syntax table at its first ")".
    if (opened != closed) {
        error_ = 1;
        return false;
    }
    // The result can be longer than the source, because each quoted text gains two brackets.
    if (out.size() >= static_cast<std::size_t>(kCompiledTextLimit)) {
        error_ = 10;
        return false;
    }
    text = std::move(out);
    return true;
}

bool FormulaParser::ExpandRanges(std::string& text) {
    // The search starts anew after each expansion, since positions have shifted. It ends because
    // each pass removes one "&" and the elements written in its place contain none.
    for (std::size_t mark = FindRangeMark(text); mark != std::string::npos; mark = FindRangeMark(text)) {
        if (!ExpandFirstRange(text, mark)) {
            return false;
        }
    }
    return true;
}

// Replaces one range by the sum of its elements: A(1,1)&A(1,3) becomes (A(1,1)+A(1,2)+A(1,3)). The
// added parentheses keep the sum together, so 2*A(1,1)&A(1,2) multiplies both elements.
bool FormulaParser::ExpandFirstRange(std::string& text, std::size_t ampersand) {
    // The left element starts at the letter nearest before its "(" (with one letter more for a
    // two-letter name); the right one ends at the next ")".
    const std::size_t open = text.rfind('(', ampersand);
    if (open == std::string::npos) {
        error_ = 1;
        return false;
    }
    std::size_t start = open;
    for (std::size_t j = open; j-- > 0;) {
        if (IsAsciiLetter(text[j])) {
            start = j;
            break;
        }
    }
    // In the Unit language an element without a letter goes on with an empty name, and
    // CheckRangeEnd decides about it.
    if (start == open && language_ == FormulaLanguage::Aggregation) {
        error_ = 1;  // no cell name before the "&"
        return false;
    }
    if (start < open && start > 0 && IsAsciiLetter(text[start - 1])) {
        --start;
    }
    const std::size_t close = text.find(')', ampersand + 1);
    if (close == std::string::npos) {
        error_ = 1;
        return false;
    }
    // left stops before the "&"; the length taken for right includes its closing ")".
    const std::string left = text.substr(start, ampersand - start);
    const std::string right = text.substr(ampersand + 1, close - ampersand);

    for (const std::string& end : {left, right}) {
        // Has to come before ReadRangeEnd, which uses the positions of "(" and ")" without testing
        // that they were found.
        if (!CheckRangeEnd(end)) {
            return false;
        }
    }
    const std::string name = left.substr(0, left.find('('));
    if (right.compare(0, name.size(), name) != 0) {
        error_ = 3;
        return false;
    }
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!ReadRangeEnd(left, r1, c1) || !ReadRangeEnd(right, r2, c2)) {
        error_ = 10;
        return false;
    }
    // A range runs along one row or one column; A(1,1)&A(2,2) would be a block and is refused.
    if (r1 != r2 && c1 != c2) {
        error_ = 4;
        return false;
    }
    // "(" name(r,c) "+" ... with the last "+" turned into ")"; an empty range leaves ")" alone.
    std::string range = "(";
    // With a column left out both ends have column 1, so A(1)&A(3) runs down the rows and gives
    // (A(1,1)+A(2,1)+A(3,1)).
    const bool alongRow = r1 == r2;
    for (int i = alongRow ? c1 : r1; i <= (alongRow ? c2 : r2); ++i) {
        range += name + "(" + std::to_string(alongRow ? r1 : i) + "," + std::to_string(alongRow ? i : c1) + ")+";
        // Tested inside the loop so that a range with a huge upper index stops at the limit
        // instead of building the whole text first.
        if (range.size() >= static_cast<std::size_t>(kCompiledTextLimit)) {
            error_ = 10;
            return false;
        }
    }
    range.back() = ')';
    text = text.substr(0, start) + range + text.substr(close + 1);
    if (text.size() >= static_cast<std::size_t>(kCompiledTextLimit)) {
        error_ = 10;
        return false;
    }
    return true;
}

// Reads the token at pos_, gives it a class and moves state_ through kSyntax. For "-5+A(1)" in an
// expression the state goes from 6 to 4 at the negation, 3 at 5, 2 at "+" and 3 at A(1), where the
// formula may end. On success token_ and tokenKind_ describe the token, and tokenStart_ and
// tokenEnd_ its place in text_. Callers must test error_ before using them.
void FormulaParser::ReadToken() {
    token_.clear();
    tokenKind_ = kNoToken;
    if (pos_ >= text_.size()) {
        return;  // the end of the text moves no state
    }
    if (state_ < 0 || state_ > 6) {
        error_ = 2;
        return;
    }
    const char c = text_[pos_];
    tokenStart_ = pos_;
    int tokenClass = 0;
    // For one-byte tokens; op may differ from the byte in the text, as when "-" is stored as
    // kNegate.
    auto oneChar = [&](char op, int cls) {
        token_.assign(1, op);
        tokenKind_ = kOperatorToken;
        tokenClass = cls;
        ++pos_;
    };
    // Takes characters while `more` holds; `inclusive` takes the one that stops it too.
    auto takeWhile = [&](auto more, bool inclusive, int kind) {
        std::size_t end = pos_;
        while (end < text_.size() && more(text_[end])) {
            ++end;
        }
        if (inclusive && end < text_.size()) {
            ++end;
        }
        token_.assign(text_, pos_, end - pos_);
        tokenKind_ = kind;
        pos_ = end;
    };

    const bool unit = language_ == FormulaLanguage::Unit;
    if (Contains(kBinaryClassOps, c)) {
        oneChar(c, 3);
    } else if (c == ':') {
        oneChar(c, unit ? 4 : 3);
    } else if (c == '=') {
        oneChar(c, state_ == kAfterTarget ? 4 : 3);
    } else if (c == '-') {
        // After another unary operator (state 4) the "-" falls to class 3, which the table refuses
        // there. After a binary operator it is a negation, so "3--5" is accepted.
        if (state_ == kOperandExpected || state_ == kExpressionStart) {
            oneChar(kNegate, 5);
        } else {
            oneChar(c, 3);
        }
    } else if (c >= kNot && c <= kInt) {
        // This test and the next go by the numeric order of the codes, so a new code with a value
        // inside either range would be taken for a unary operator or for a word of an IF chain.
        oneChar(c, 5);
    } else if (c >= kIf && c <= kElse) {
        oneChar(c, 8);
    } else if (c == '(') {
        oneChar(c, 6);
    } else if (c == ')') {
        oneChar(c, 7);
    } else if (unit && (c == '$' || c == 'Z')) {
        // Depth 0 makes any ")" end these names, while other names of the Unit language run
        // through their first ")".
        takeWhile([](char ch) { return !IsOperandEnd(ch, 0); }, false, kNameToken);
    } else if (c == '?') {
        // "?" is refused with its own error while no period is current.
        if (Context().CurrentPeriod == 0) {
            error_ = 28;
            return;
        }
        token_ = "?";
        tokenKind_ = kOperandToken;
        ++pos_;
    } else if (IsAsciiLetter(c) || (!unit && c == '$') || (pos_ + 4 < text_.size() && text_[pos_ + 4] == kYearColon)) {
        if (unit) {
            takeWhile([](char ch) { return ch != ')'; }, true, kNameToken);
        } else {
            // A cell reference ends with the ")" that closes its first "(", or before an operator.
            int depth = 0;
            std::size_t end = pos_;
            for (; end < text_.size() && !IsOperandEnd(text_[end], depth); ++end) {
                if (text_[end] == '(') {
                    ++depth;
                } else if (text_[end] == ')' && --depth == 0) {
                    // Takes the closing ")" into the name, so A(1,2) is one token and the table
                    // does not see its parentheses.
                    ++end;
                    break;
                }
            }
            token_.assign(text_, pos_, end - pos_);
            tokenKind_ = kNameToken;
            pos_ = end;
        }
    } else if (IsAsciiDigit(c)) {
        takeWhile([](char ch) { return IsAsciiDigit(ch) || ch == '.'; }, false, kOperandToken);
    } else if (c == kOperandOpen) {
        // The search and the length test come first, so that the copy below always ends at a
        // closing bracket and stays under the limit.
        const std::size_t close = text_.find(kOperandClose, pos_);
        if (close == std::string::npos || close - pos_ >= static_cast<std::size_t>(kOperandLimit)) {
            error_ = 10;
            return;
        }
        takeWhile([](char ch) { return ch != kOperandClose; }, true, kOperandToken);
    } else {
        error_ = unit ? 18 : 2;  // a character that begins no token
        return;
    }
    tokenEnd_ = pos_;
    if (tokenKind_ != kOperatorToken) {
        if (operandUses_ != nullptr) {
            // Counts the operands read, while operandUses_ lists those written out; BuildPattern
            // gives up when the two numbers differ.
            ++operandReads_;
        }
        // Bracketed texts are exempt because they were held to kOperandLimit above.
        if (token_.size() >= kNameLimit && token_[0] != kOperandOpen) {
            error_ = 10;
            return;
        }
        // Class 1 exists only for the first operand of an assignment, which the table sends to
        // state 1 to wait for "=" or ":".
        tokenClass = state_ == kAssignmentStart ? 1 : 2;
    }

    int next = kSyntax[state_][tokenClass];
    // THEN or ELSE after an operand or ")" is looked up as if the text ended there. The entry
    // found is -1, so state_ becomes -1 and ParseBranch must set a new state before the next
    // ReadToken.
    if (next == 9) {
        next = kSyntax[state_][0];
    }
    if (next == 0) {
        error_ = 2;
        return;
    }
    state_ = next == 8 ? kAssignmentStart : next;

    // Names are compiled only after the table has accepted them, so a misplaced name is reported
    // as a syntax error. tokenStart_ and tokenEnd_ still refer to the uncompiled text.
    if (tokenKind_ == kNameToken) {
        if (!CompileName(token_)) {
            return;
        }
    } else if (tokenKind_ == kOperandToken && token_[0] != kOperandOpen) {
        token_ = kOperandOpen + token_ + kOperandClose;
    }
}

bool FormulaParser::TokenIsOneOf(std::string_view ops) const {
    return tokenKind_ == kOperatorToken && token_.size() == 1 && ops.find(token_[0]) != std::string_view::npos;
}

void FormulaParser::Append(std::string_view item) {
    out_ += item;
    out_ += kItemSeparator;
}

void FormulaParser::AppendOperand(const std::string& item, std::size_t tokenStart, std::size_t tokenEnd, bool name) {
    // Recorded before Append, while out_.size() is still the place where the item will start; the
    // size leaves out the separator.
    if (operandUses_ != nullptr) {
        operandUses_->push_back({tokenStart, tokenEnd, out_.size(), item.size(), name});
    }
    Append(item);
}

// Parses "target = expression" into target, expression and assign mark: A(1)=B(2)+3 gives A(1),
// B(2), 3, "+", mark. A first token that is not a name, such as IF, goes down through
// ParseBinaryLevel, and ParseIfChain comes back here for its branches.
void FormulaParser::ParseAssignment() {
    if (tokenKind_ != kNameToken) {
        ParseBinaryLevel(0);
        return;
    }
    // Copied because the next ReadToken overwrites the token and its position.
    const std::string target = token_;
    const std::size_t targetStart = tokenStart_;
    const std::size_t targetEnd = tokenEnd_;
    ReadToken();
    if (error_ != 0) {
        return;
    }
    if (TokenIs('=')) {
        AppendOperand(target, targetStart, targetEnd, true);
        ReadToken();
        if (error_ == 0) {
            ParseBinaryLevel(0);
        }
        if (error_ == 0) {
            out_ += kAssignMark;
        }
        return;
    }
    if (kind_ == kAreaComputeFormula && TokenIs(':')) {
        // Both ends of an exchange are cells of the table; nothing may follow.
        AppendOperand(target, targetStart, targetEnd, true);
        ReadToken();
        if (error_ != 0) {
            return;
        }
        // Looks at the compiled form that CompileName left, not at the text as typed.
        const auto isCell = [](const std::string& t) { return t.starts_with("[AA("); };
        if (tokenKind_ != kNameToken || !isCell(target) || !isCell(token_)) {
            error_ = 9;
            return;
        }
        AppendOperand(token_, tokenStart_, tokenEnd_, tokenKind_ == kNameToken);
        ReadToken();
        if (error_ == 0 && tokenKind_ != kNoToken) {
            error_ = 9;
        }
        if (error_ == 0) {
            out_ += kExchangeMark;
        }
        return;
    }
    // A formula that stops after its target, such as A(1) alone, gets here: the end of the text
    // moves no state, so the table raises no error.
    error_ = 7;
}

// Parses one precedence level and writes each operator behind its two operands. For 2+3*4 the sum
// level writes 2, lets the product level write 3, 4 and the multiplication, and then adds "+".
// Equal operators group from the left: 8-3-2 gives 8, 3, "-", 2, "-".
void FormulaParser::ParseBinaryLevel(int level) {
    const auto operand = [&] {
        if (level + 1 < kLevelCount) {
            ParseBinaryLevel(level + 1);
        } else {
            ParsePowerAndUnary();
        }
    };
    operand();
    while (error_ == 0 && TokenIsOneOf(kLevels[level])) {
        // The operator has to be kept here, since ReadToken replaces token_ before it can be
        // written.
        const char op = token_[0];
        ReadToken();
        if (error_ != 0) {
            return;
        }
        operand();
        if (error_ != 0) {
            return;
        }
        Append(std::string_view(&op, 1));
    }
}

// Handles power, root and unary operators on one level, from left to right. So -2^2 gives 2,
// negate, 2, power, which negates before raising, and 2^3^2 groups as (2^3)^2.
void FormulaParser::ParsePowerAndUnary() {
    ParsePrimary();  // a unary operator comes back without output and is taken below
    while (error_ == 0 && TokenIsOneOf(kPowerAndUnaryOps)) {
        const char op = token_[0];
        ReadToken();
        if (error_ != 0) {
            return;
        }
        if (op == kRoot || op == kPower) {
            ParsePowerOperand();
        } else {
            ParsePrimary();
        }
        if (error_ != 0) {
            return;
        }
        Append(std::string_view(&op, 1));
    }
}

void FormulaParser::ParsePowerOperand() {
    // The right operand of "^" or "!" may be negated: A^-2 is A, 2, negate, power.
    if (!TokenIsOneOf(kUnaryOps)) {
        ParsePrimary();
        return;
    }
    // ParsePrimary would return at a unary operator without output, and the power would then be
    // written before its right operand.
    const char op = token_[0];
    ReadToken();
    if (error_ != 0) {
        return;
    }
    ParsePowerOperand();
    if (error_ == 0) {
        Append(std::string_view(&op, 1));
    }
}

// Parses one operand, a parenthesised expression or an IF chain and reads the token behind it. At
// a unary operator it returns with no output and no error, leaving the operator as the current
// token for ParsePowerAndUnary.
void FormulaParser::ParsePrimary() {
    if (tokenKind_ == kNoToken) {
        error_ = 2;  // the formula stops where an operand is expected
        return;
    }
    if (tokenKind_ != kOperatorToken) {
        AppendOperand(token_, tokenStart_, tokenEnd_, tokenKind_ == kNameToken);
        ReadToken();
        return;
    }
    const char op = token_[0];
    if (op == kIf) {
        ParseIfChain();
    } else if (op == kThen || op == kElse) {
        error_ = 12;
    } else if (op == '(') {
        ReadToken();
        if (error_ == 0) {
            ParseBinaryLevel(0);
        }
        // The expression stopped at something other than its closing parenthesis.
        if (error_ == 0 && !TokenIs(')')) {
            error_ = 1;
        }
        if (error_ == 0) {
            ReadToken();
        }
    } else if (!Contains(kUnaryOps, op)) {
        error_ = 2;
    }
}

// Writes each part followed by a mark: the condition and kIf, the THEN branch and kThen, the ELSE
// branch and kElse. For "IF a THEN b ELSE c" that is a, kIf, b, kThen, c, kElse.
void FormulaParser::ParseIfChain() {
    // The evaluator jumps from a false condition to the first THEN mark that follows, so an IF
    // may begin the formula or an ELSE branch, never a condition or a THEN branch.
    if (ifRefused_) {
        error_ = 12;
        return;
    }
    // The table moves IF to the start of an assignment, but a condition is an expression for every
    // kind of formula, so the state is set again before its first token.
    state_ = kExpressionStart;
    ReadToken();
    ifRefused_ = true;
    if (error_ == 0) {
        ParseBinaryLevel(0);
    }
    if (error_ == 0 && !TokenIs(kThen)) {
        error_ = 12;
    }
    if (error_ == 0) {
        out_ += kItemSeparator;
        out_ += kIf;
        out_ += kItemSeparator;
        ParseBranch();
    }
    // Lifted before the ELSE branch is parsed, which is what lets "ELSE IF" continue the chain;
    // cleared on errors too.
    ifRefused_ = false;
    if (error_ != 0) {
        return;
    }
    // Without an ELSE the chain ends with kThen and no kElse follows.
    if (tokenKind_ == kNoToken) {
        out_ += kItemSeparator;
        out_ += kThen;
        return;
    }
    if (!TokenIs(kElse)) {
        error_ = 2;
        return;
    }
    out_ += kItemSeparator;
    out_ += kThen;
    out_ += kItemSeparator;
    ParseBranch();
    if (error_ == 0) {
        out_ += kItemSeparator;
        out_ += kElse;
    }
}

void FormulaParser::ParseBranch() {
    // The THEN or ELSE just read left state_ at -1, with which ReadToken would report an error.
    state_ = IsAssignmentKind(kind_) ? kAssignmentStart : kExpressionStart;
    ReadToken();
    if (error_ != 0 || !CheckBranchStart(false)) {
        return;
    }
    if (IsAssignmentKind(kind_)) {
        ParseAssignment();
    } else {
        ParseBinaryLevel(0);
    }
}

// Replays the postfix text by counting: an operand adds one, a binary operator takes one away and
// a unary one changes nothing. For 2+3*4 the depth goes 1, 2, 3, 2, 1, so three slots are needed.
bool FormulaParser::CheckStackDepth() const {
    // The evaluator empties its stack at IF and starts each branch empty.
    int depth = 0;
    for (std::size_t i = 0; i < out_.size(); ++i) {
        const char c = out_[i];
        if (c == kOperandOpen) {
            if (++depth > kStackSlots) {
                return false;
            }
            // Skips to the closing bracket so that characters inside an operand are not counted as
            // operators; without one, the scan ends.
            i = std::min(out_.find(kOperandClose, i), out_.size());
        } else if (c >= kIf && c <= kElse) {
            depth = 0;
        } else if (c != kItemSeparator && c != kAssignMark && c != kExchangeMark && !Contains(kUnaryOps, c)) {
            depth = std::max(depth - 1, 0);
        }
    }
    return true;
}

}  // namespace qv
