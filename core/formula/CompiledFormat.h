#pragma once
// The compiled formula text shared by the compiler (cffx) and the evaluator (BdsQz).
//
// A compiled formula is a postfix sequence of items separated by '|' (none after the last):
//   - an operand item is a text in square brackets, e.g. "[#003]", "[\"ABC\"]", "[Z2]";
//   - an operator item is one byte: a code of TokenCode below or one of the characters
//     '+', '-' (binary), '=', '<', '>', '!', '^', the assignment mark ':' or the exchange mark '~';
//   - an empty item (two '|' in a row) carries no meaning; it stands before an IF mark, and
//     in kinds 1 and 3 also before THEN and ELSE marks (e.g. "[#001]|[0]|>||<IF>|[1]||<THEN>").
// An IF ... THEN ... ELSE chain is "cond <IF> then-branch <THEN> else-branch <ELSE>"; an ELSE
// branch may itself be a chain (ELSE IF), an IF never stands inside a condition or THEN branch.
// An assignment is "target|expression...|:" and an exchange "cell|cell|~".
// An operand item runs from its '[' to the first ']' and may hold any other byte, '|' and '['
// included (a quoted text "A|B" is the item ["A|B"]); at most kOperandLimit bytes. The evaluation stack never needs more than kStackSlots operands: the compiler refuses
// a formula that would.
// All letters are upper case, those of quoted texts included; the whole text is shorter than
// kCompiledTextLimit characters. The text is stored in formula files and may come from outside,
// so a reader checks every index it takes from it.
//
// Operand items:
//   [#fff]            value number fff (three digits or more) of the unit's record
//   [#fff.yyyy]       the same value in the task of year yyyy (four digits)
//   [#fff.pp]         period-qualified: pp is "01".."12", "-1".."-12", "00" or "MM"
//   [#fff.yyyy.pp]    both qualifiers
//   [AA(r,c)]         cell r, c of an estimation table (kinds 4 and 5)
//   ["text"]          a text constant
//   [Zn] [$Zn] [VAL(Zn)] [L$(Zn,k)] [R$(Zn,k)] [M$(Zn,a,b)]   code-field operands
//   [$N] [$M] [$J] [$DN] [$DM] [$DJ]                       year, period and identifier words
//   [?]               the current period number
//   [123.5]           a number
//   [...]             anything else the user typed in brackets, taken as it stands

namespace qv::formula {

// One-byte codes that stand for operator words and two-character operators, in the prepared
// text and in the compiled text alike.
enum TokenCode : char {
  kMultiply = 1,      // "*"
  kDivide = 2,        // "/"
  kNegate = 3,        // unary minus
  kNotEqual = 4,      // "<>"
  kGreaterEqual = 5,  // ">="
  kLessEqual = 6,     // "<="
  kAnd = 14,
  kOr = 15,
  kNot = 16,
  kAbs = 17,
  kInt = 18,          // round to an integer
  kIf = 19,           // stands after the condition
  kThen = 20,         // stands after the THEN branch
  kElse = 21,         // stands after the ELSE branch
  kYearColon = 22,    // ":" of a year prefix (every kind but 5); never in the compiled text
};

constexpr char kItemSeparator = '|';
constexpr char kAssignMark = ':';    // target, expression, ':'
constexpr char kExchangeMark = '~';  // cell, cell, '~' (estimation compute only)
constexpr char kPower = '^';
constexpr char kRoot = '!';
constexpr char kOperandOpen = '[';
constexpr char kOperandClose = ']';
constexpr char kValueMark = '#';       // "[#" starts a value reference
constexpr char kQualifierMark = '.';   // between value number, year and period
constexpr const char* kAreaName = "AA";  // every estimation cell is compiled as AA(r,c)
constexpr const char* kCurrentPeriodOperand = "[?]";

// Fixed sizes of the formula engine.
constexpr int kCompiledTextLimit = 2000;  // working text and compiled text hold fewer characters
constexpr int kTokenLimit = 50;           // a token holds fewer characters
constexpr int kOperandLimit = 48;         // bytes of one compiled operand item, brackets included
constexpr int kStackSlots = 19;           // evaluation stack depth
constexpr int kStackTextLimit = 49;       // characters of one stack slot's text

}  // namespace qv::formula
