/*
 * Turns one typed extraction formula into postfix text by recursive descent with one token of
 * lookahead. CompileSingleFormula normalises the line and loads the first token; each parse
 * function expects its first token loaded and leaves the one after its construct loaded. The
 * tokeniser checks the order of tokens against a small state table and translates operands as it
 * meets them, so the descent copies finished operands. All steps share one SingleFormulaCompiler,
 * whose first error stays and stops the rest.
 */
#include "aggregation/single/SingleFormulaCompiler.h"

#include <cstdint>

#include "core/context/TaskContext.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {

namespace {

bool SingleIsDigit(char c) { return c >= '0' && c <= '9'; }
bool SingleIsLetter(char c) { return c >= 'A' && c <= 'Z'; }

bool SingleIsOperator(char c) { return c == kSingleMultiply || c == kSingleDivide || c == '+' || c == '-'; }

// Where an operand ends: a '(' does not end one.
bool SingleEndsOperand(char c) { return SingleIsOperator(c) || c == ')' || c == '='; }

// Keeps the first code, so a broader error set on the way out does not hide the cause.
bool SingleFail(SingleFormulaCompiler& cx, int code) {
    if (cx.Error == 0) cx.Error = code;
    return false;
}

// Characters that would break the compiled text the run splits ('|' items, '[' ']' operands,
// '(' ';' ')' lists): refused in the names of '#' and '^' operands.
bool SingleNameIsClean(std::string_view name) { return name.find_first_of("|[]();") == std::string_view::npos; }

// "03B1~3" -> period "03", letter 'B', units "1~3": an optional two-digit period, one letter,
// a number list.
bool SplitAggDataBody(std::string_view body, std::string& period, char& letter, std::string& units) {
    std::size_t i = 0;
    while (i < body.size() && SingleIsDigit(body[i])) ++i;
    if (i != 0 && i != 2) return false;
    period = std::string(body.substr(0, i));
    if (i >= body.size() || !SingleIsLetter(body[i])) return false;
    letter = body[i];
    units = std::string(body.substr(i + 1));
    return !units.empty() && CheckSingleNumberList(units);
}

}  // namespace

void ResetSingleFormulaCompiler(SingleFormulaCompiler& cx) {
    cx = SingleFormulaCompiler();
    cx.Period = Context().CurrentPeriod;
}

// Blanks go everywhere, also inside brackets: "[1 5]" becomes "[15]". Only the final count of
// parentheses is tested, so ")(" passes here and is refused later by the state table or the
// descent.
int NormaliseSingleFormula(std::string& text) {
    std::string out;
    out.reserve(text.size());
    int depth = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '*') c = kSingleMultiply;
        if (c == '/') c = kSingleDivide;
        if (c == '(') ++depth;
        if (c == ')') --depth;
        out += c;
    }
    text = std::move(out);
    return depth != 0 ? kSingleParenthesisError : 0;
}

// 0 can mean refused because no token leads back to the start state. An operator in state 2 is
// refused, so an operand takes no sign: "T1.1=-[5]" fails with code 2.
int SingleFormulaTransition(int state, int tokenClass) {
    static constexpr int kTable[4][7] = {
        // end target operand operator '='  '('  ')'
        {0, 1, 0, 0, 0, 0, 0},   // 0 start
        {-1, 0, 0, 0, 2, 0, 0},  // 1 after the target
        {0, 0, 3, 0, 0, 2, 0},   // 2 expecting an operand
        {-1, 0, 0, 2, 0, 0, 3},  // 3 after an operand
    };
    if (state < 0 || state > 3 || tokenClass < 0 || tokenClass > 6) return 0;
    return kTable[state][tokenClass];
}

void NextSingleFormulaToken(SingleFormulaCompiler& cx) {
    cx.Token.clear();
    // The end leaves the state alone, so CompileSingleFormula can ask afterwards whether the line
    // may end there.
    if (cx.Cursor >= cx.Text.size()) {
        cx.TokenKind = 0;
        cx.TokenClass = 0;
        return;
    }
    const char c = cx.Text[cx.Cursor];
    if (SingleIsOperator(c) || c == '(' || c == ')' || c == '=') {
        cx.Token.assign(1, c);
        cx.TokenKind = 1;
        cx.TokenClass = SingleIsOperator(c) ? 3 : c == '=' ? 4 : c == '(' ? 5 : 6;
        ++cx.Cursor;
    } else {
        const std::size_t start = cx.Cursor;
        while (cx.Cursor < cx.Text.size() && !SingleEndsOperand(cx.Text[cx.Cursor])) ++cx.Cursor;
        cx.Token = cx.Text.substr(start, cx.Cursor - start);
        cx.TokenKind = 2;
        cx.TokenClass = cx.State == 0 ? 1 : 2;
    }
    const int next = SingleFormulaTransition(cx.State, cx.TokenClass);
    if (next <= 0) {
        SingleFail(cx, kSingleSyntaxError);
        return;
    }
    // Taken before the state moves on, as state 0 is what marks the target.
    const bool target = cx.State == 0;
    cx.State = next;
    if (cx.TokenKind == 2) TranslateSingleOperand(cx, cx.Token, target);
}

bool CheckSingleNumberList(std::string_view list) {
    std::int64_t entries = 0;
    std::size_t pos = 0;
    // The limit is tested after each digit, so a long run of digits cannot overflow the 64-bit
    // value. No digit at all fails too, which refuses an empty list, "1~" and "1,".
    const auto readNumber = [&](std::int64_t& value) {
        const std::size_t start = pos;
        value = 0;
        while (pos < list.size() && SingleIsDigit(list[pos])) {
            value = value * 10 + (list[pos] - '0');
            if (value > INT32_MAX) return false;
            ++pos;
        }
        return pos > start;
    };
    while (true) {
        std::int64_t first = 0;
        if (!readNumber(first)) return false;
        std::int64_t count = 1;
        if (pos < list.size() && list[pos] == '~') {
            ++pos;
            std::int64_t last = 0;
            if (!readNumber(last)) return false;
            // As the run reads a range: "a~0" is a alone, a last below the first names nothing.
            count = last == 0 ? 1 : last < first ? 0 : last - first + 1;
        }
        // "1~5,7" counts 5 + 1 = 6. "1~8191" just fits and "1~8192" does not; "5~3" adds 0 and is
        // accepted.
        entries += count;
        if (entries > kSingleListMostEntries) return false;
        if (pos == list.size()) return true;
        if (list[pos] != ',') return false;
        ++pos;
    }
}

// For "T1~3.2,4" the dot is at 4 and the lists are "1~3" and "2,4". A second '.' lands in the
// second list and fails there. The cell changes after both lists pass, so a refused one stays as
// it was.
bool CheckSingleCellReference(std::string& cell) {
    if (cell.empty() || cell[0] != 'T') return false;
    const std::size_t dot = cell.find('.');
    if (dot == std::string::npos) return false;
    const std::string_view text(cell);
    if (!CheckSingleNumberList(text.substr(1, dot - 1)) || !CheckSingleNumberList(text.substr(dot + 1))) return false;
    cell[dot] = ';';
    return true;
}

// With no backslash beyond an optional leading one the identifier stays empty, which the run reads
// as the current task: "@03B1" with "T2;5" gives "[@::B03(1;2;5)]". A further backslash stays in
// the body, which then fails to split.
bool TranslateAggDataReference(std::string_view prefix, std::string_view cell, std::string& out) {
    if (prefix.empty() || prefix[0] != '@') return false;
    std::string_view rest = prefix.substr(1);
    if (!rest.empty() && rest[0] == '\\') rest.remove_prefix(1);
    std::string_view identifier;
    std::string_view body = rest;
    if (const std::size_t slash = rest.find('\\'); slash != std::string_view::npos) {
        identifier = rest.substr(0, slash);
        body = rest.substr(slash + 1);
    }
    // A task's folder identifier is letters and digits; anything else could never name one and
    // would break the compiled operand.
    for (char c : identifier) {
        if (!SingleIsLetter(c) && !SingleIsDigit(c)) return false;
    }
    std::string period;
    std::string units;
    char letter = 0;
    if (!SplitAggDataBody(body, period, letter, units)) return false;
    out = "[@";
    out += identifier;
    out += "::";
    // Letter before period, the reverse of the typed order: ResolveAggDataOperand takes the letter
    // right after "::" and the rest as period digits.
    out += letter;
    out += period;
    out += '(';
    out += units;
    out += ';';
    out += cell.substr(1);
    out += ")]";
    return true;
}

bool TranslateSingleOperand(SingleFormulaCompiler& cx, std::string& operand, bool target) {
    if (target && !operand.empty() && (operand[0] == '?' || operand[0] == '[')) {
        // A constant cannot receive values.
        return SingleFail(cx, kSingleOperandError);
    }
    if (!operand.empty() && operand[0] == '?') {
        if (cx.Period == 0) return SingleFail(cx, kSinglePeriodError);
        operand = "[?]";
    }
    if (!operand.empty() && operand[0] == '[') {
        if (operand.size() < 2 || operand.back() != ']' ||
            !SingleNameIsClean(std::string_view(operand).substr(1, operand.size() - 2))) {
            return SingleFail(cx, kSingleOperandError);
        }
        // The brackets are overwritten by stars and new ones put round: "[5]", "*5*", "[*5*]".
        // EvaluateSingleOperand knows a constant by its star.
        operand.front() = '*';
        operand.back() = '*';
        operand = "[" + operand + "]";
        return true;
    }
    // The last 'T' starts the cell part, since only digits, '~', ',' and '.' may follow it; with
    // the blanks gone "^C:\A.DATT1.4" still splits into "^C:\A.DAT" and "T1.4".
    const std::size_t t = operand.rfind('T');
    if (t == std::string::npos) return SingleFail(cx, kSingleOperandError);
    std::string cell = operand.substr(t);
    if (!CheckSingleCellReference(cell)) return SingleFail(cx, kSingleOperandError);
    const std::string prefix = operand.substr(0, t);
    if (target) {
        if (!prefix.empty()) return SingleFail(cx, kSingleOperandError);
        operand = "[" + cell + "]";
        return true;
    }
    // A cell part alone on the right names no source.
    if (prefix.empty()) return SingleFail(cx, kSingleOperandError);
    if (prefix[0] == '#' || prefix[0] == '^') {
        if (prefix.size() < 2 || !SingleNameIsClean(prefix)) return SingleFail(cx, kSingleOperandError);
        operand = "[" + prefix + "(" + cell.substr(1) + ")]";
        return true;
    }
    if (prefix[0] == '@') {
        std::string out;
        if (!TranslateAggDataReference(prefix, cell, out)) return SingleFail(cx, kSingleOperandError);
        operand = std::move(out);
        return true;
    }
    return SingleFail(cx, kSingleOperandError);
}

// Parentheses leave nothing in the output; they only decide when the operators around them are
// written.
bool ParseSingleFactor(SingleFormulaCompiler& cx) {
    if (cx.Error != 0) return false;
    if (cx.TokenKind == 1 && cx.Token == "(") {
        NextSingleFormulaToken(cx);
        if (!ParseSingleExpression(cx)) return false;
        if (!(cx.TokenKind == 1 && cx.Token == ")")) return SingleFail(cx, kSingleParenthesisError);
        NextSingleFormulaToken(cx);
        return cx.Error == 0;
    }
    if (cx.TokenKind != 2) return SingleFail(cx, kSingleSyntaxError);
    cx.Output += cx.Token;
    cx.Output += '|';
    NextSingleFormulaToken(cx);
    return cx.Error == 0;
}

// The operator is written once both its operands are out, and the loop groups from the left:
// "[8]/[2]*[3]" comes out as 8, 2, divide, 3, multiply, which is 12.
bool ParseSingleTerm(SingleFormulaCompiler& cx) {
    if (!ParseSingleFactor(cx)) return false;
    while (cx.TokenKind == 1 && (cx.Token[0] == kSingleMultiply || cx.Token[0] == kSingleDivide)) {
        const char op = cx.Token[0];
        NextSingleFormulaToken(cx);
        if (!ParseSingleFactor(cx)) return false;
        cx.Output += op;
        cx.Output += '|';
    }
    return true;
}

// Each side is a whole term, so multiplication binds tighter: "[1]+[2]*[3]" gives 1, 2, 3,
// multiply, plus.
bool ParseSingleExpression(SingleFormulaCompiler& cx) {
    if (!ParseSingleTerm(cx)) return false;
    while (cx.TokenKind == 1 && (cx.Token[0] == '+' || cx.Token[0] == '-')) {
        const char op = cx.Token[0];
        NextSingleFormulaToken(cx);
        if (!ParseSingleTerm(cx)) return false;
        cx.Output += op;
        cx.Output += '|';
    }
    return true;
}

bool ParseSingleStatement(SingleFormulaCompiler& cx) {
    // After a target that failed to translate, SingleFail keeps the code already set, for example
    // 17.
    if (cx.Error != 0 || cx.TokenKind != 2) return SingleFail(cx, kSingleSyntaxError);
    cx.Output = cx.Token;
    cx.Output += '|';
    NextSingleFormulaToken(cx);
    if (cx.Error != 0) return false;
    // State 1 lets through nothing but '=' or the end, so code 7 is for a line that stops after
    // its target; "T1.2+[5]" has already failed with code 2.
    if (!(cx.TokenKind == 1 && cx.Token == "=")) return SingleFail(cx, kSingleNoEqualsError);
    NextSingleFormulaToken(cx);
    if (!ParseSingleExpression(cx)) return false;
    cx.Output += ':';
    return true;
}

int CompileSingleFormula(SingleFormulaCompiler& cx, std::string& source, std::string& output) {
    const int period = cx.Period;
    // Everything but the period is wiped, so a failed line does not spoil the next one compiled
    // with this context.
    cx = SingleFormulaCompiler();
    cx.Period = period;
    if (const std::size_t zero = source.find('\0'); zero != std::string::npos) source.resize(zero);
    source = text::UpperCase(source);
    // On a later failure the caller finds the upper-cased source here, not half-built compiled
    // text.
    output = source;
    // The pages keep a line and its compiled text within 1000 characters.
    if (source.size() > kSingleFormulaMostBytes) return SingleFail(cx, kSingleSyntaxError), 0;
    cx.Text = source;
    if (NormaliseSingleFormula(cx.Text) != 0) return SingleFail(cx, kSingleParenthesisError), 0;
    if (cx.Text.empty()) {
        output.clear();
        return 1;
    }
    NextSingleFormulaToken(cx);
    if (!ParseSingleStatement(cx)) return 0;
    // What is left must be the end of the line.
    if (cx.TokenKind == 1 && cx.Token == ")") return SingleFail(cx, kSingleParenthesisError), 0;
    if (cx.TokenKind != 0 || SingleFormulaTransition(cx.State, 0) == 0) return SingleFail(cx, kSingleSyntaxError), 0;
    // Compiling can lengthen a line: "[5]" becomes "[*5*]|", 3 bytes to 6, so the limit is tested
    // again.
    if (cx.Output.size() > kSingleFormulaMostBytes) return SingleFail(cx, kSingleSyntaxError), 0;
    output = cx.Output;
    return 1;
}

}  // namespace qv::sumbrant
