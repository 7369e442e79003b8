/*
 * Splits a compiled postfix formula into items in a single pass: a bracketed item goes to
 * DecodeOperand, which reads it by the rules of the current dialect, and a bare byte goes to
 * DecodeOperator. Once the list is complete, LinkConditions works out where a false condition goes
 * on, and CheckStack simulates the stack depth twice, with and without an area cell as target. The
 * dialect must be set before the first operand is read. Operand texts share one string, into which
 * instructions point by offset and length. A refused item empties the instruction list and leaves
 * the program invalid.
 */
#include "core/evaluator/FormulaProgram.h"

#include <cstddef>

#include "core/evaluator/FormulaText.h"
#include "core/formula/CompiledFormat.h"

namespace qv {

namespace {

using namespace formula;

constexpr std::int32_t kIntegerCeiling = 1000000000;  // larger numbers in an item are cut to it

// A plain range test also holds for bytes from 0x80 up, which are negative where char is signed
// and must not be passed to std::isdigit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An optional '-' and the digits at `pos` (none: 0), cut to kIntegerCeiling. Moves `pos` past
// them; false when there was no digit.
bool ReadInteger(std::string_view text, std::size_t& pos, std::int32_t& value) {
    bool negative = false;
    if (pos < text.size() && text[pos] == '-') {
        negative = true;
        ++pos;
    }
    std::int64_t number = 0;
    // Taken after the sign, so that a lone "-" counts as no number; `value` is still set, to 0,
    // and some callers rely on that.
    const std::size_t start = pos;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        number = number * 10 + (text[pos] - '0');
        // Cutting after each digit keeps the next number * 10 + 9 well inside 64 bits however long
        // the run is, and the result inside 32 bits with either sign. "12345678901" is cut at its
        // tenth digit and again at the eleventh, giving 1000000000, with all digits consumed.
        if (number > kIntegerCeiling) {
            number = kIntegerCeiling;
        }
    }
    value = static_cast<std::int32_t>(negative ? -number : number);
    return pos > start;
}

// The whole text is one integer.
bool WholeInteger(std::string_view text, std::int32_t& value) {
    std::size_t pos = 0;
    return ReadInteger(text, pos, value) && pos == text.size();
}

// "NAME(" integers separated by "," ")": the count of integers read into `values`; -1 when the
// text is not of that form.
int ReadCall(std::string_view text, std::string_view name, std::int32_t* values, int maximum) {
    // The closing ")" is checked first because the loop relies on it: it is neither a digit nor a
    // comma, so text[pos] after an integer is still inside the text.
    if (text.substr(0, name.size()) != name || text.back() != ')') {
        return -1;
    }
    std::size_t pos = name.size();
    int count = 0;
    while (count < maximum) {
        if (!ReadInteger(text, pos, values[count])) {
            return -1;
        }
        ++count;
        if (text[pos] == ')') {
            // A ")" before the end, as in "AA(1)2)", makes the form wrong.
            return pos + 1 == text.size() ? count : -1;
        }
        if (text[pos] != ',') {
            return -1;
        }
        ++pos;
    }
    // Reached when a comma follows the last integer allowed: "AA(1,2,3)" with a maximum of 2.
    return -1;
}

// A number item: an optional sign, then a digit or a point.
bool LooksNumeric(std::string_view item) {
    // Steps over one sign, so "-.5" passes and a lone "-" does not.
    std::size_t pos = item.empty() || (item[0] != '-' && item[0] != '+') ? 0 : 1;
    return pos < item.size() && (IsDigit(item[pos]) || item[pos] == '.');
}

// The qualifiers after "[#n": ".yyyy", ".pp" or ".yyyy.pp".
void DecodeQualifiers(std::string_view text, FormulaInstruction& instruction) {
    instruction.Op = FormulaOp::QualifiedValue;
    // Stands unless a form below is recognised, so a readable year with a bad period keeps its
    // year in C but is still Unreadable.
    instruction.Qualifier = PeriodQualifier::Unreadable;
    std::string_view period = text;
    const std::size_t dot = text.find(kQualifierMark);
    const std::string_view first = text.substr(0, dot);
    std::int32_t number = 0;
    // Only four characters with a value above 0 make a year. "2023.05" gives C = 2023 and leaves
    // "05" as the period; "05" alone is too short and is read as a period from the start.
    if (first.size() == 4 && WholeInteger(first, number) && number > 0) {
        instruction.C = number;
        if (dot == std::string_view::npos) {
            instruction.Qualifier = PeriodQualifier::None;
            return;
        }
        period = text.substr(dot + 1);
    }
    if (period == "MM") {
        instruction.Qualifier = PeriodQualifier::Relative;
        instruction.B = 0;
    } else if (WholeInteger(period, number)) {
        // "00" is the period before the current one, as "-1" is.
        instruction.Qualifier = period[0] == '-' || number == 0 ? PeriodQualifier::Relative : PeriodQualifier::Absolute;
        instruction.B = number == 0 && period[0] != '-' ? -1 : number;
    }
}

}  // namespace

bool FormulaProgram::Decode(std::string_view compiled, FormulaDialect dialect) {
    code_.clear();
    texts_.clear();
    dialect_ = dialect;
    // Stays false until the last step, so each early return leaves a failed program.
    valid_ = false;
    // Offsets and lengths of texts are 16 bits wide, and the texts kept are never longer in total
    // than the compiled text. kCompiledTextLimit must therefore not go above 65536.
    if (compiled.empty() || compiled.size() >= static_cast<std::size_t>(kCompiledTextLimit)) {
        return false;
    }
    for (std::size_t i = 0; i < compiled.size();) {
        const char c = compiled[i];
        if (c == kItemSeparator) {
            ++i;
            continue;
        }
        FormulaInstruction instruction;
        if (c == kOperandOpen) {
            // The search result is tested before the item is cut out, since the length is computed
            // from it.
            const std::size_t close = compiled.find(kOperandClose, i + 1);
            if (close == std::string_view::npos || !DecodeOperand(compiled.substr(i + 1, close - i - 1), instruction)) {
                code_.clear();
                return false;
            }
            i = close + 1;
        } else {
            if (!DecodeOperator(c, instruction)) {
                code_.clear();
                return false;
            }
            ++i;
        }
        code_.push_back(instruction);
    }
    // Both steps need the complete list. A stack that does not fit does not fail the decoding; it
    // is reported through StackFits for the caller to act on.
    LinkConditions();
    stackFits_[0] = CheckStack(false);
    stackFits_[1] = CheckStack(true);
    valid_ = true;
    return true;
}

// The walk goes on in order until an IF, whose false branch goes on after a THEN; both start
// with an empty stack, and a THEN or ELSE ends the walk. So the depth before every instruction
// is that of the plain sequence with the stack emptied after each IF, THEN and ELSE.
bool FormulaProgram::CheckStack(bool areaTarget) const {
    int depth = 0;
    bool targetTaken = false;
    for (const FormulaInstruction& instruction : code_) {
        const FormulaOp op = instruction.Op;
        // The ranges below follow the declaration order of FormulaOp: operands, binary operators,
        // unary operators, marks. A new operation put in the wrong group would be counted wrongly.
        if (op <= FormulaOp::CodeMiddle) {
            // For AA(1,1), #5, #6, + the depths are 0, 1, 2, 1 with an area target and 1, 2, 3, 2
            // without.
            if (areaTarget && op == FormulaOp::AreaCell && !targetTaken) {
                targetTaken = true;
            } else if (++depth > kStackSlots) {
                return false;
            }
        } else if (op <= FormulaOp::Root) {
            // Tests the depth before the operator and then takes one off: two operands go in, one
            // value comes out.
            if (depth-- < 2) {
                return false;
            }
        } else if (op <= FormulaOp::Int) {
            if (depth < 1) {
                return false;
            }
        } else if (op == FormulaOp::If || op == FormulaOp::Then || op == FormulaOp::Else) {
            if (op == FormulaOp::If && depth < 1) {
                return false;
            }
            depth = 0;
            targetTaken = false;
        } else if (op == FormulaOp::Exchange && depth < 2) {
            return false;
        }
    }
    return true;
}

bool FormulaProgram::DecodeOperand(std::string_view item, FormulaInstruction& instruction) {
    // Copies the text into texts_, so the program does not depend on the compiled text after
    // decoding. The offset must be taken before the append.
    auto keepText = [&](std::string_view text) {
        instruction.TextOffset = static_cast<std::uint16_t>(texts_.size());
        instruction.TextLength = static_cast<std::uint16_t>(text.size());
        texts_.append(text);
    };
    if (dialect_ == FormulaDialect::Aggregation) {
        if (item == "?") {
            instruction.Op = FormulaOp::Period;
        } else if (!item.empty() && item[0] == kValueMark) {
            // "#", a letter, the cell's index, and an optional "." with a suffix.
            std::size_t pos = 2;
            // The digit test on item[2] keeps out a minus sign, which ReadInteger would accept.
            // "#A12.x" gives table 'A' and A = 12 and stops at the mark; what follows the mark is
            // not examined.
            if (item.size() < 3 || item[1] < 'A' || item[1] > 'Z' || !IsDigit(item[2]) ||
                !ReadInteger(item, pos, instruction.A) || (pos < item.size() && item[pos] != kQualifierMark)) {
                return false;
            }
            instruction.Table = item[1];
            instruction.Op = FormulaOp::Value;
            if (pos < item.size()) {
                instruction.Op = FormulaOp::QualifiedValue;
                instruction.Qualifier = PeriodQualifier::Relative;
                instruction.B = -1;
            }
        } else {
            instruction.Op = FormulaOp::Number;
            instruction.Number = !item.empty() && item[0] == '"' ? 0.0 : LeadingNumber(item);
        }
        return true;
    }
    if (dialect_ == FormulaDialect::Cells) {
        const std::size_t open = item.find('(');
        if (item == "?") {
            instruction.Op = FormulaOp::Period;
        } else if (open != std::string_view::npos) {
            std::size_t pos = open + 1;
            std::int32_t row = 0;
            std::int32_t column = 1;
            // The results of ReadInteger are ignored on purpose of the outcome: without digits it
            // leaves 0, which becomes BadCell below. "(3)" is row 3, column 1; "(3,2)" is row 3,
            // column 2; "(3,)" has column 0 and is a BadCell.
            ReadInteger(item, pos, row);
            const std::size_t comma = item.find(',', open);
            if (comma != std::string_view::npos) {
                pos = comma + 1;
                column = 0;
                ReadInteger(item, pos, column);
            }
            // A bad cell still decodes, so it does not make the whole formula invalid.
            instruction.Op = row < 1 || column < 1 ? FormulaOp::BadCell : FormulaOp::Cell;
            instruction.A = row;
            instruction.B = column;
        } else {
            instruction.Op = FormulaOp::Number;
            instruction.Number = LeadingNumber(item);
        }
        return true;
    }

    std::int32_t values[3] = {};
    if (item == "?") {
        instruction.Op = FormulaOp::Period;
    } else if (!item.empty() && item[0] == kValueMark) {
        std::size_t pos = 1;
        // A missing number leaves A at 0, the same value a negative one is set to.
        ReadInteger(item, pos, instruction.A);
        if (instruction.A < 0) {
            instruction.A = 0;
        }
        const std::size_t dot = item.find(kQualifierMark, 1);
        instruction.Op = FormulaOp::Value;
        if (dot != std::string_view::npos) {
            // Replaces the Value operation set above with QualifiedValue.
            DecodeQualifiers(item.substr(dot + 1), instruction);
        }
    } else if (item.size() >= 2 && item[0] == '"') {
        // The closing quote is optional: "AB" with both quotes and with only the first one each
        // keep the two letters. A lone quote is too short for this branch and ends up as Text
        // below.
        const bool closed = item.back() == '"';
        keepText(item.substr(1, item.size() - (closed ? 2 : 1)));
        instruction.Op = FormulaOp::Text;
    } else if (item == "$N") {
        instruction.Op = FormulaOp::Year;
    } else if (item == "$M") {
        instruction.Op = FormulaOp::Month;
    } else if (item == "$J") {
        instruction.Op = FormulaOp::TaskId;
    } else if (item == "$DN") {
        instruction.Op = FormulaOp::TaskYear;
    } else if (item == "$DM") {
        instruction.Op = FormulaOp::TaskPeriod;
    } else if (item == "$DJ") {
        instruction.Op = FormulaOp::TaskSetId;
    } else if (item.size() > 5 && item.substr(0, 4) == "VAL(" && item.back() == ')') {
        // The inner item is decoded into the same instruction, which is then only marked:
        // "VAL(Z3)" becomes Code with A = 3 and ToNumber set.
        if (!DecodeOperand(item.substr(4, item.size() - 5), instruction)) {
            return false;
        }
        instruction.ToNumber = true;
    } else if (item.size() > 2 && item.substr(0, 2) == "$Z" && IsDigit(item[2]) &&
               WholeInteger(item.substr(2), instruction.A)) {
        instruction.Op = FormulaOp::CodeMeaning;
    } else if (item.size() > 1 && item[0] == 'Z' && IsDigit(item[1]) && WholeInteger(item.substr(1), instruction.A)) {
        instruction.Op = FormulaOp::Code;
    } else if (ReadCall(item, "L$(Z", values, 2) == 2 || ReadCall(item, "R$(Z", values, 2) == 2) {
        instruction.Op = item[0] == 'L' ? FormulaOp::CodeLeft : FormulaOp::CodeRight;
        instruction.A = values[0];
        instruction.B = values[1];
    } else if (ReadCall(item, "M$(Z", values, 3) == 3) {
        instruction.Op = FormulaOp::CodeMiddle;
        instruction.A = values[0];
        instruction.B = values[1];
        instruction.C = values[2];
    } else if (const int count = ReadCall(item, "AA(", values, 2); count >= 1) {
        instruction.Op = FormulaOp::AreaCell;
        instruction.A = values[0];
        instruction.B = count == 2 ? values[1] : 1;
        // The item's own text is kept beside the numbers, so TextOf gives back "AA(r,c)" as
        // written.
        keepText(item);
    } else if (LooksNumeric(item)) {
        instruction.Op = FormulaOp::Number;
        // Only the start has to be a number: "12AB" gives 12.
        instruction.Number = LeadingNumber(item);
    } else {
        // Takes whatever no earlier test claimed, so the record dialect refuses no operand.
        instruction.Op = FormulaOp::Text;
        keepText(item);
    }
    return true;
}

// Each operator is a single byte, comparisons such as "not equal" included. A byte without a case
// fails the whole decoding.
bool FormulaProgram::DecodeOperator(char byte, FormulaInstruction& instruction) {
    switch (byte) {
        case '+': instruction.Op = FormulaOp::Add; break;
        case '-': instruction.Op = FormulaOp::Subtract; break;
        case kMultiply: instruction.Op = FormulaOp::Multiply; break;
        case kDivide: instruction.Op = FormulaOp::Divide; break;
        case kNegate: instruction.Op = FormulaOp::Negate; break;
        case '=': instruction.Op = FormulaOp::Equal; break;
        case kNotEqual: instruction.Op = FormulaOp::NotEqual; break;
        case '>': instruction.Op = FormulaOp::Greater; break;
        case '<': instruction.Op = FormulaOp::Less; break;
        case kGreaterEqual: instruction.Op = FormulaOp::GreaterEqual; break;
        case kLessEqual: instruction.Op = FormulaOp::LessEqual; break;
        case kAnd: instruction.Op = FormulaOp::And; break;
        case kOr: instruction.Op = FormulaOp::Or; break;
        case kNot: instruction.Op = FormulaOp::Not; break;
        case kAbs: instruction.Op = FormulaOp::Abs; break;
        case kInt: instruction.Op = FormulaOp::Int; break;
        case kPower: instruction.Op = FormulaOp::Power; break;
        case kRoot: instruction.Op = FormulaOp::Root; break;
        case kIf: instruction.Op = FormulaOp::If; break;
        case kThen: instruction.Op = FormulaOp::Then; break;
        case kElse: instruction.Op = FormulaOp::Else; break;
        case kAssignMark: instruction.Op = FormulaOp::Assign; break;
        case kExchangeMark: instruction.Op = FormulaOp::Exchange; break;
        default: return false;
    }
    return true;
}

// A false condition goes on after the first THEN that follows it when an ELSE follows
// somewhere; otherwise it ends the evaluation with nothing to store.
void FormulaProgram::LinkConditions() {
    auto next = static_cast<std::int32_t>(code_.size());
    bool elseFollows = false;
    // Going backwards means `next` and `elseFollows` already describe what lies after an IF when
    // it is reached. With IF at 1, THEN at 3 and ELSE at 5, `next` is 4, so the IF gets A = 4 and
    // B = 1. With no THEN after it, A is the end of the program.
    for (std::size_t i = code_.size(); i-- > 0;) {
        FormulaInstruction& instruction = code_[i];
        if (instruction.Op == FormulaOp::If) {
            instruction.A = next;
            instruction.B = elseFollows ? 1 : 0;
        } else if (instruction.Op == FormulaOp::Then) {
            next = static_cast<std::int32_t>(i + 1);
        } else if (instruction.Op == FormulaOp::Else) {
            elseFollows = true;
        }
    }
}

// Goes by the operation alone, so an unreadable qualifier counts too, while "[?]" and the task's
// own year and period do not.
bool FormulaProgram::HasPeriodReference() const {
    for (const FormulaInstruction& instruction : code_) {
        if (instruction.Op == FormulaOp::QualifiedValue) {
            return true;
        }
    }
    return false;
}

}  // namespace qv
