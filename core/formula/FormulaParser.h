#pragma once
// The parser that both formula languages share: Orvenda's per-unit formulas (cffx) and the
// aggregation tables' formulas (AggFormulaCompiler). It prepares the text (blanks, quoted texts,
// operator codes, the words), expands "&" ranges, reads tokens through the syntax table and
// writes the postfix text of CompiledFormat.h by recursive descent with the IF chain. What a
// language does differently is its dialect: how a name is read and what it becomes, what ":"
// means, and which error a character that begins no token sets.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// What a formula is for; decides where parsing starts and what the top level may be.
enum FormulaKind : int {
    kConditionFormula = 1,     // audit, code audit, retrieval and selection conditions
    kComputeFormula = 2,       // per-unit compute: target = expression
    kValueFormula = 3,         // sort keys, query columns, simple-table extraction
    kAreaExtractFormula = 4,   // estimation extraction: AA(r,c) = expression
    kAreaComputeFormula = 5,   // estimation compute: ST(r,c) = expression, ST(r,c) : ST(r,c)
};

enum class FormulaLanguage {
    Unit,         // every ":" is the year colon (code 22); "$..." and "Z..." are code operands
    Aggregation,  // "::" is code 22, a lone ":" an operator; "$" begins a cell reference
};

// What a compile keeps of a formula so that a copy of it that differs only in its digits (a copy
// of a wildcard formula with other indexes) is compiled without being parsed again: the compiled
// text around its operands, and each name or number operand as the source's text around its runs
// of digits, so that the copy's own digits make the copy's operand.
struct FormulaPattern {
    // One piece of an operand's source text: `Text` as it stands, or (Run >= 0) the copy's run of
    // digits with that number.
    struct Piece {
        std::string Text;
        int Run = -1;
    };
    struct Operand {
        bool Name = false;          // compiled by the dialect; a number is put in brackets
        std::vector<Piece> Pieces;
    };

    bool Usable = false;
    int Kind = 0;
    std::string Source;                // the upper-cased source
    std::size_t PreparedSize = 0;      // the working text's length
    std::size_t FixedOutSize = 0;      // the compiled text's length without its operands
    std::vector<Operand> Operands;     // in the order of the compiled text
    std::vector<std::string> Between;  // the compiled text before each operand and after the last
};

class FormulaParser {
public:
    // The syntax table: the entry for a parser state (0-6) and a token class (0 end of text, 1
    // operand in state 0, 2 operand, 3 binary operator, 4 "=" after a target or ":" of an
    // exchange, 5 unary operator, 6 "(", 7 ")", 8 IF, THEN, ELSE). Entries: 0 error, -1 the
    // formula may end here, 1 to 6 the next state, 8 go to state 0, 9 look up class 0 instead.
    // 0 for a state or class outside the table.
    static int NextSyntaxState(int state, int tokenClass);
    // Whether a name being read ends before `c` (0 for the end of the text): at the operator
    // codes 1-6 and 14-21, at ! + - < = > ^, and at ")" once `depth` (the brackets the name has
    // opened) is 0 or below.
    static bool IsOperandEnd(char c, int depth);

    int ErrorState() const { return error_; }

protected:
    explicit FormulaParser(FormulaLanguage language) : language_(language) {}
    virtual ~FormulaParser() = default;
    FormulaParser(const FormulaParser&) = default;
    FormulaParser& operator=(const FormulaParser&) = default;

    // Compiles `source` (cut at a zero byte and upper-cased in place) as a formula of `kind`
    // (1 to `lastKind`) into out_, without its trailing "|". False with the error state set.
    bool Parse(std::string& source, int kind, int lastKind);

    // Parse, keeping in `pattern` what ParseCopy needs. The pattern is not usable (each copy
    // is parsed) for a formula with what a copy could change other than through its digits:
    // quoted or bracketed texts, ranges, year marks, bytes outside printable ASCII; or in the
    // per-unit language, whose hooks read more than names.
    bool ParsePattern(std::string& source, int kind, int lastKind, FormulaPattern& pattern);
    // Compiles `copy` into out_ as Parse would when it differs from the pattern's source in its
    // digits only and every operand of it compiles and fits: true. False when the pattern cannot
    // tell (the copy differs otherwise, a name of it fails, a limit is near): Parse it then.
    bool ParseCopy(std::string_view copy, const FormulaPattern& pattern);

    // The dialect's hooks.
    // Turns a name token (as read) into its compiled operand; false with the error state set.
    virtual bool CompileName(std::string& token) = 0;
    // Checks one end of an "&" range ("A(1,1)"); false with the error state set.
    virtual bool CheckRangeEnd(const std::string& end) = 0;
    // Checks the token that starts the formula (`first`) or a branch of an IF chain.
    virtual bool CheckBranchStart(bool first) { return true; }
    // Checks made on a formula that parsed whole, before its length and stack are checked.
    virtual bool CheckParsed() { return true; }

    bool TokenIs(char op) const;

    int error_ = 0;
    int kind_ = 0;
    std::string out_;              // the compiled text being built
    std::string token_;
    int tokenKind_ = 0;            // 0 none, 1 operator, 2 name, 3 operand

private:
    bool Prepare(std::string& text);
    bool ExpandRanges(std::string& text);
    bool ExpandFirstRange(std::string& text, std::size_t ampersand);
    void ReadToken();
    bool TokenIsOneOf(std::string_view ops) const;
    void Append(std::string_view item);
    void ParseAssignment();
    void ParseBinaryLevel(int level);
    void ParsePowerAndUnary();
    void ParsePowerOperand();
    void ParsePrimary();
    void ParseIfChain();
    void ParseBranch();
    bool CheckStackDepth() const;

    // What ParsePattern records: each operand item as it is appended (where its token stood in
    // the working text, where the item stands in out_).
    struct OperandUse {
        std::size_t TokenStart, TokenEnd, OutStart, OutSize;
        bool Name;
    };
    void AppendOperand(const std::string& item, std::size_t tokenStart, std::size_t tokenEnd, bool name);
    bool BuildPattern(const std::vector<OperandUse>& uses, FormulaPattern& pattern) const;

    FormulaLanguage language_;
    std::vector<OperandUse>* operandUses_ = nullptr;  // recording while not null
    int operandReads_ = 0;                            // name and number tokens read while recording
    std::size_t tokenStart_ = 0;                      // where token_ stood in text_
    std::size_t tokenEnd_ = 0;
    std::vector<std::string_view> copyRuns_;          // ParseCopy's runs of digits
    int state_ = 0;
    std::string text_;             // the prepared working text
    std::size_t pos_ = 0;          // read position in text_
    bool ifRefused_ = false;       // inside a condition or a THEN branch
};

}  // namespace qv
