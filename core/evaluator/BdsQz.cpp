/*
 * Evaluates decoded formulas on a small stack machine whose operands come from a record,
 * estimation cells, table values, a matrix, row arrays or aggregation cells. Each program entry
 * fills the one shared Operands object and calls Run, which leaves the value and its target in a
 * FormulaResult; the text entries decode first. Bound formulas take a faster route while Matches
 * holds and otherwise fall back to Run. Other periods' records come from databases opened on
 * demand. PrepareBlock must precede EvaluateBlock and CheckBlock, and KeepBlock must run before a
 * lookup that could displace the previous records a block points to.
 */
#include "core/evaluator/BdsQz.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/context/TaskContext.h"
#include "core/evaluator/FormulaMath.h"
#include "core/evaluator/FormulaText.h"
#include "core/formula/CompiledFormat.h"
#include "core/layout/CodeLibrary.h"
#include "core/layout/FieldValue.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/tasks/TaskPaths.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Run sizes its arrays by these two limits and does not test a push against the slot count, so a
// program that fails StackFits must be turned away before the loop starts.
constexpr int kSlots = formula::kStackSlots;
constexpr int kSlotText = formula::kStackTextLimit;

// The current type that an operand or operator hands to the next operator.
enum class Type : std::uint8_t { Text = 1, Number = 2 };

// Picks the instantiation of Run, which receives it as an int and casts it back. The same value is
// kept in Operands::Kind for accessors such as GridCell and AggCell, which branch on it at run
// time.
enum class Entry : std::uint8_t { Formula, Area, Table, Matrix, Rows, AggCells, AggTables };

// A span copied by its two halves: one passed on the stack and read with a single 16-byte load
// makes the load wait for the two 8-byte stores that wrote it, on every evaluation.
template <typename T>
std::span<T> Halves(std::span<T> span) {
    return {span.data(), span.size()};
}

}  // namespace

// One instance per evaluator is reused for every evaluation. Each entry sets only the spans it
// needs, so the others may still refer to an earlier caller's data; an accessor must choose its
// span by Kind. The spans own nothing, so the caller's arrays have to live until the evaluation
// returns.
struct BdsQz::Operands {
    Entry Kind = Entry::Formula;
    // Record entries.
    std::span<const std::uint8_t> Record;
    std::span<const FieldDescriptor> Fields;
    int First = 0;      // value fields First .. Last; code fields below First
    int Last = 0;
    int Before = 0;     // Table: fields before the first value field
    std::span<const double> Values;  // Table
    // The value number that stands at index 0 of Values: with Base = 5, [#7] reads Values[2].
    int Base = 0;
    std::span<const double> AreaCells;  // Area
    // Aggregation entries: a unit's cells and its previous period's, or a record per table.
    std::span<const double> Cells;
    std::span<const double> PreviousCells;
    std::span<const std::span<const double>> TableCells;
    // Letter of the table that holds the target, 'A' being the first; 0 while there is none, which
    // TableOf answers with an empty record.
    char TargetTable = 0;
    // Cell entries.
    std::span<double> Matrix;
    std::span<double* const> Rows;
    // Row width for Matrix, Rows and AreaCells alike. For Rows it is the one bound on a column,
    // because the row pointers carry no length, so every row must really hold this many cells.
    int Columns = 0;

    // Clears what one evaluation changes; the entries then set what they hand over.
    void Start(Entry kind) {
        // The spans are left as they are. LastRow and LastColumn are not reset either, since they
        // count only while LastCellSet is true.
        Kind = kind;
        TargetSet = false;
        Target = 0;
        TargetColumn = 0;
        TargetTable = 0;
        LastCellSet = false;
    }

    // Target and the last cell read.
    bool TargetSet = false;
    // The meaning depends on the entry: a value number from 1 for a record formula, an index from
    // 0 for a table or an aggregation, and a row from 1 for a matrix, row arrays or area cells,
    // where TargetColumn completes it.
    std::int32_t Target = 0;
    std::int32_t TargetColumn = 0;
    bool LastCellSet = false;
    std::int32_t LastRow = 0;
    std::int32_t LastColumn = 0;

    // The cell (r, c) of the matrix or the row arrays; nullptr outside them.
    double* GridCell(std::int32_t r, std::int32_t c) const {
        // Here the rows are separate arrays, so the row is checked against the number of pointers,
        // and a null row counts as outside.
        if (Kind == Entry::Rows) {
            return r >= 1 && c >= 1 && c <= Columns && static_cast<std::size_t>(r) <= Rows.size() &&
                           Rows[r - 1] != nullptr
                       ? Rows[r - 1] + (c - 1)
                       : nullptr;
        }
        const std::int64_t index = CellIndex(r, c, Matrix.size());
        return index < 0 ? nullptr : Matrix.data() + index;
    }

    // The estimation cell (r, c); nullptr outside the cells.
    const double* AreaCell(std::int32_t r, std::int32_t c) const {
        const std::int64_t index = CellIndex(r, c, AreaCells.size());
        return index < 0 ? nullptr : AreaCells.data() + index;
    }

    // The text of code field n, which must lie below the value fields and inside the record.
    bool CodeText(std::int32_t n, std::string_view& text) const {
        // Code fields of a table are 1 to Before, hence the limit one above it. In a record
        // formula they end just below the first value field: First = 4 allows 1, 2 and 3.
        const int limit = Kind == Entry::Table ? Before + 1 : First;
        if (n < 1 || n >= limit || static_cast<std::size_t>(n) > Fields.size()) {
            return false;
        }
        const FieldDescriptor& field = Fields[static_cast<std::size_t>(n - 1)];
        return RecordText(Record, field.First, field.Last, text);
    }

    // The main code of the enterprise: the text of its first field.
    std::string_view MainCode() const {
        std::string_view code;
        // Without fields the code stays empty, and a qualified reference is then looked up with
        // that empty code.
        if (!Fields.empty()) {
            RecordText(Record, Fields[0].First, Fields[0].Last, code);
        }
        return code;
    }

    // Whether the target that an assignment stores into lies inside the value fields (record
    // formulas) or the table's values.
    bool TargetInside() const {
        if (!TargetSet) {
            return false;
        }
        if (Kind == Entry::Table) {
            // Table targets were already reduced by Base, so they count from 0 and 0 is allowed,
            // unlike the value numbers of a record formula.
            return Target >= 0 && static_cast<std::size_t>(Target) < Values.size();
        }
        if (Kind == Entry::AggCells || Kind == Entry::AggTables) {
            const std::span<const double> cells = Kind == Entry::AggCells ? Cells : TableOf(TargetTable);
            return Target >= 0 && static_cast<std::size_t>(Target) < cells.size();
        }
        // Worked in 64 bits so that a huge target number cannot wrap round. With First = 4 and
        // Last = 10, target 7 gives field 10 and is accepted, while target 8 gives 11 and is
        // refused.
        const std::int64_t k = static_cast<std::int64_t>(First) + Target - 1;
        return Target >= 1 && k <= Last && k <= static_cast<std::int64_t>(Fields.size());
    }

    // The record of the table with that letter; empty when there is none.
    std::span<const double> TableOf(char letter) const {
        // 'A' gives 0 and 'C' gives 2. A letter below 'A', including the 0 of an unset table,
        // turns negative and is refused before the cast to an unsigned index.
        const int t = letter - 'A';
        return t >= 0 && static_cast<std::size_t>(t) < TableCells.size() ? TableCells[static_cast<std::size_t>(t)]
                                                                          : std::span<const double>();
    }

    // Cell `index` (from 1) of an aggregation entry: of the unit's cells, of the previous
    // period's (`previous`), or of the table's record; 0 outside them.
    double AggCell(char letter, std::int32_t index, bool previous) const {
        std::span<const double> cells;
        // The unit entry ignores the letter. The table entry has no previous period, so a
        // qualified reference leaves the span empty there and reads 0.
        if (Kind == Entry::AggCells) {
            cells = previous ? PreviousCells : Cells;
        } else if (!previous) {
            cells = TableOf(letter);
        }
        return index >= 1 && static_cast<std::size_t>(index) <= cells.size() ? cells[static_cast<std::size_t>(index - 1)]
                                                                               : 0.0;
    }

private:
    // (r - 1) x Columns + c - 1 when it lies below `size`; -1 otherwise.
    std::int64_t CellIndex(std::int32_t r, std::int32_t c, std::size_t size) const {
        // The column needs its own test: one past the width would otherwise give a valid index in
        // the next row. The row is bounded afterwards, through the size of the whole span.
        if (r < 1 || c < 1 || c > Columns) {
            return -1;
        }
        // Cells lie row after row: with 5 columns, row 2 and column 3 give 1 * 5 + 2 = 7. The
        // product is taken in 64 bits because large row numbers could overflow an int.
        const std::int64_t index = static_cast<std::int64_t>(r - 1) * Columns + (c - 1);
        return index < static_cast<std::int64_t>(size) ? index : -1;
    }
};

// Year, period and task id are fixed here. Later changes of the context reach only the code that
// asks Context() again, such as the TaskYear and TaskPeriod operands, so a new period needs a new
// evaluator for period_ to follow it.
BdsQz::BdsQz()
    : year_(Context().CurrentTask.YearNumber()),
      period_(Context().CurrentPeriod),
      taskId_(Context().CurrentTask.FolderId),
      operands_(std::make_unique<Operands>()),
      block_(std::make_unique<Block>()),
      lanes_(std::make_unique<BoundLanes>()) {}

// Operands is completed in this source, and the unique_ptr that owns it can be destroyed only
// where the type is complete, so the destructor has to be defined here.
BdsQz::~BdsQz() = default;

// The reference is to scratch_, which the next decoded text overwrites, so it serves one
// evaluation at a time. Callers that repeat a formula save the decoding by keeping their own
// FormulaProgram.
const FormulaProgram& BdsQz::Decoded(std::string_view compiled, FormulaDialect dialect) {
    scratch_.Decode(compiled, dialect);
    return scratch_;
}

// Gives the open database of a period, or nullptr when the pass matches its context, the period
// lies outside 1 to kMaxPeriod, no base name is known yet or the database did not open. Callers
// treat nullptr as "no data" and mostly read 0.
PeriodDatabase* BdsQz::PeriodSource(int period) {
    if (contextMatch_ || period < 1 || period > kMaxPeriod || baseName_.empty()) {
        return nullptr;
    }
    PeriodSlot& slot = periods_[static_cast<std::size_t>(period)];
    if (!slot.Tried) {
        // Set before the attempt, so each period is opened at most once; one that failed stays
        // unavailable for the life of this evaluator instead of being tried again for every
        // record.
        slot.Tried = true;
        // The last character of the name denotes the period, so the name of any one period serves
        // as the base for all the others.
        std::string name = baseName_;
        name.back() = PeriodLetter(period);
        (void)slot.Database.Open(name);  // IsOpen() below: a database that did not open is not used
    }
    if (!slot.Database.IsOpen()) {
        // The fault is recorded again on each request, not just on the first, so whoever asks for
        // the period finds it in periodFault_. Bind depends on this being repeatable when it
        // restores the earlier fault.
        if (const std::string_view fault = slot.Database.ReadFault(); !fault.empty()) periodFault_ = fault;
        return nullptr;
    }
    return &slot.Database;
}

// A miss can mean that the code is absent or that the database could not be read. Both return
// false; the second also leaves its fault in periodFault_, where the caller can tell them apart.
bool BdsQz::Look(PeriodDatabase& database, std::string_view code) {
    const bool found = database.Find(code);
    if (!found) {
        if (const std::string_view fault = database.ReadFault(); !fault.empty()) periodFault_ = fault;
    }
    return found;
}

std::string BdsQz::ReadFaultText() const {
    // A fault in a period database takes precedence; the code list fault is given when there is
    // none, and it is already a complete text.
    return !periodFault_.empty() ? FileReadFaultText(periodFault_) : meaningFault_;
}

// Returns whether a message was shown, so a caller can use it directly as its test for stopping.
bool BdsQz::SayReadFault() const {
    if (!ReadFailed()) return false;
    ShowCodedMessage(kMsgNone, kMessageError, "%s", ReadFaultText().c_str());
    return true;
}

// The first name that is not empty becomes the base for all periods; names given later are
// ignored. The result is the previous period's record count, 0 when that period cannot be used,
// which includes the case period_ = 1.
int BdsQz::OpenPreviousPeriodDatabase(std::string_view databaseName) {
    if (baseName_.empty()) {
        baseName_ = databaseName;
    }
    const PeriodDatabase* database = PeriodSource(period_ - 1);
    return database != nullptr ? database->Count() : 0;
}

// Returns the position last probed by the search, not whether the record was found. Success is
// kept in found_ and the code in foundCode_, and PreviousRecord relies on both.
int BdsQz::FindEnterpriseRecord(std::span<const std::uint8_t> record) {
    found_ = false;
    PeriodDatabase* database = PeriodSource(period_ - 1);
    if (database == nullptr) {
        return 0;
    }
    // The search may make the database load other data, so the prepared block's pointers into it
    // must be turned into copies first.
    KeepBlock();
    std::int32_t lastProbed = 0;
    // The code is cut out by the previous database's own layout and copied, since PreviousRecord
    // needs it after the caller's record may have changed.
    foundCode_.assign(database->MainCode(record));
    found_ = database->Find(foundCode_, lastProbed);
    if (!found_) {
        if (const std::string_view fault = database->ReadFault(); !fault.empty()) periodFault_ = fault;
    }
    return lastProbed;
}

// Looks the remembered code up again, because a qualified reference evaluated in between may have
// moved the database to another record. The span is empty when nothing was found, and it views the
// database's record, so it should be used before the next lookup.
std::span<const std::uint8_t> BdsQz::PreviousRecord() {
    PeriodDatabase* database = found_ ? PeriodSource(period_ - 1) : nullptr;
    if (database == nullptr) {
        return {};
    }
    KeepBlock();
    // The same code as the database's last lookup reads nothing.
    return Look(*database, foundCode_) ? database->Record() : std::span<const std::uint8_t>();
}

namespace {

// [#n] of the current record (or of the table's values).
template <Entry kKind>
[[gnu::always_inline]] inline double CurrentValue(const BdsQz::Operands& operands, std::int32_t n) {
    if constexpr (kKind == Entry::Table) {
        // A number below Base gives a negative index and one past the end an index too large; both
        // read 0 instead of failing the formula.
        const std::int64_t index = static_cast<std::int64_t>(n) - operands.Base;
        return index >= 0 && index < static_cast<std::int64_t>(operands.Values.size())
                   ? operands.Values[static_cast<std::size_t>(index)]
                   : 0.0;
    } else {
        // With First = 4, [#2] is field 5, which is Fields[4]. The sum is 64 bits wide so that a
        // large n cannot overflow before the range test.
        const std::int64_t k = static_cast<std::int64_t>(operands.First) + n - 1;
        // The field count is tested as well as Last, because Last comes from the caller and may
        // exceed the descriptors handed over. The test against 1 covers a First of 0 or less.
        if (k < operands.First || k > operands.Last || k < 1 ||
            k > static_cast<std::int64_t>(operands.Fields.size())) {
            return 0.0;
        }
        return FieldValueAt(operands.Fields[static_cast<std::size_t>(k - 1)], operands.Record);
    }
}

}  // namespace

// Resolves a value reference that names a period or a year. Its own period is read from the
// current record or table; another period is reached through its database by the enterprise's main
// code. Whatever cannot be resolved reads 0, so a formula goes on without that data.
double BdsQz::ReadQualifiedValue(const Operands& operands, const FormulaInstruction& instruction) {
    if (contextMatch_) {
        // The pass of another task or period reads its own database: here a reference either
        // names this pass or reads nothing.
        const int year = instruction.C != 0 ? instruction.C : year_;
        int period = period_;
        switch (instruction.Qualifier) {
            case PeriodQualifier::None: break;
            case PeriodQualifier::Absolute: period = instruction.B; break;
            case PeriodQualifier::Relative:
                // In a context-matching pass the offset counts from the context's period, not from
                // period_, and stops at 1: context period 3 with offset -5 gives -2 and becomes 1.
                period = Context().CurrentPeriod + instruction.B;
                period = period <= 0 ? 1 : period;
                break;
            case PeriodQualifier::Unreadable: return 0.0;
        }
        if (year != year_ || period != period_) {
            return 0.0;
        }
        return operands.Kind == Entry::Table ? CurrentValue<Entry::Table>(operands, instruction.A)
                                             : CurrentValue<Entry::Formula>(operands, instruction.A);
    }
    if (instruction.C != 0 && instruction.C != year_) {
        return 0.0;  // another year's data is not in this task
    }
    int period = period_;
    switch (instruction.Qualifier) {
        case PeriodQualifier::None: break;
        case PeriodQualifier::Absolute: period = instruction.B; break;
        // Here the offset counts from period_ and is not raised to 1: period 3 with offset -5
        // gives -2, for which PeriodSource has no database, so the value is 0.
        case PeriodQualifier::Relative: period = period_ + instruction.B; break;
        case PeriodQualifier::Unreadable: return 0.0;
    }
    // A reference that comes back to the own period reads the values in hand, which may differ
    // from what is stored, and needs no lookup.
    if (period == period_) {
        return operands.Kind == Entry::Table ? CurrentValue<Entry::Table>(operands, instruction.A)
                                             : CurrentValue<Entry::Formula>(operands, instruction.A);
    }
    // Before the first period of the year, or a database that does not exist: 0.
    PeriodDatabase* database = PeriodSource(period);
    // Look can displace the records that a prepared block still points to, so they are copied
    // before it runs.
    KeepBlock();
    if (database == nullptr || !Look(*database, operands.MainCode())) {
        return 0.0;
    }
    std::int64_t k = 0;
    if (operands.Kind == Entry::Table) {
        // The value fields of a table follow its Before other fields: with Before = 3, value 2 is
        // field 5. Base plays no part here, since a whole record is read and not the table's value
        // span.
        k = static_cast<std::int64_t>(instruction.A) + operands.Before;
    } else {
        k = static_cast<std::int64_t>(operands.First) + instruction.A - 1;
        if (k < operands.First || k > operands.Last) {
            return 0.0;
        }
    }
    if (k < 1 || k > static_cast<std::int64_t>(operands.Fields.size())) {
        return 0.0;
    }
    // The descriptor belongs to the current layout and is applied to the other period's record.
    return FieldValueAt(operands.Fields[static_cast<std::size_t>(k - 1)], database->Record());
}

// The common loop of every entry, compiled once per entry so that the inner loop tests nothing
// about the entry.
template <int kEntry>
int BdsQz::Run(const FormulaProgram& program, Operands& operands, FormulaResult& result, int mode) {
    constexpr Entry kKind = static_cast<Entry>(kEntry);
    constexpr bool kCells = kKind == Entry::Matrix || kKind == Entry::Rows;
    constexpr bool kAggregation = kKind == Entry::AggCells || kKind == Entry::AggTables;
    // In these entries the first value reference names the target. Area and the cell entries take
    // their target from a cell operand instead.
    constexpr bool kValueTarget = kKind == Entry::Formula || kKind == Entry::Table || kAggregation;
    constexpr FormulaDialect kDialect =
        kCells ? FormulaDialect::Cells : kAggregation ? FormulaDialect::Aggregation : FormulaDialect::Record;
    // Cleared before the first possible return, so a formula without a result does not leave the
    // values of the previous one behind.
    result = FormulaResult{};
    // The stack was checked when the program was decoded, so the loop below checks nothing.
    if (!program.Valid() || program.Dialect() != kDialect ||
        !program.StackFits(kKind == Entry::Area)) {
        // Stack depth is asked separately for the area entry because its first area cell becomes
        // the target and pushes nothing, while elsewhere that operand pushes its text.
        return kResultNone;
    }
    // A logical formula is a condition and stores nothing, so it claims no target and the check at
    // Assign is skipped for it.
    const bool logical = kValueTarget && mode == kLogicalMode;
    const bool recordTarget = !logical;

    // The stack: numbers, and the text of each slot (length 0 for a number).
    double numbers[kSlots];
    // Pointers are left uninitialised; one is valid only while the length in the same slot is
    // above 0, which textAt checks before it uses it.
    const char* texts[kSlots];
    std::uint32_t lengths[kSlots];
    // One buffer per slot keeps a made text alive for as long as its slot is in use, even when
    // further texts are made above it.
    char buffers[kSlots][kSlotText + 1];
    int size = 0;
    // A single type serves the whole stack, not one per slot: it is that of the latest operand or
    // of the comparison just made.
    Type type = Type::Number;

    const auto pushNumber = [&](double value) {
        numbers[size] = value;
        lengths[size] = 0;
        ++size;
    };
    const auto pushText = [&](std::string_view text) {
        // The slot keeps a view, so the text must outlive the loop, as program texts and slot
        // buffers do. Its number is set to 0, which is what arithmetic and logic see when they
        // meet a text.
        text = CutText(text, kSlotText);
        numbers[size] = 0.0;
        texts[size] = text.data();
        lengths[size] = static_cast<std::uint32_t>(text.size());
        ++size;
    };
    // A text made here (code fields, meanings, identifiers) lives in the slot's own buffer.
    const auto pushCopy = [&](std::string_view prefix, std::string_view text) {
        // The prefix uses part of the slot, so the text is cut to what remains. Copying is needed
        // because a source such as meaning_ is overwritten by the next code meaning of the same
        // formula.
        text = CutText(text, kSlotText - prefix.size());
        char* buffer = buffers[size];
        std::copy(prefix.begin(), prefix.end(), buffer);
        std::copy(text.begin(), text.end(), buffer + prefix.size());
        pushText(std::string_view(buffer, prefix.size() + text.size()));
    };
    // A cell of an aggregation record, of this or the previous period; the first one is the
    // target.
    const auto aggregationCell = [&](const FormulaInstruction& in) {
        if (recordTarget && !operands.TargetSet) {
            operands.TargetSet = true;
            // The target is kept from 0 while reading counts from 1: [#3] stores into index 2, and
            // AggCell below receives 3 and reads that same cell.
            operands.Target = in.A - 1;
            operands.TargetTable = in.Table;
        }
        pushNumber(operands.AggCell(in.Table, in.A, in.Op == FormulaOp::QualifiedValue));
        type = Type::Number;
    };
    const auto textAt = [&](int slot) {
        return lengths[slot] == 0 ? std::string_view() : std::string_view(texts[slot], lengths[slot]);
    };
    // A text operand inside VAL(...) becomes the number it begins with.
    const auto textOperand = [&](const FormulaInstruction& in) {
        if (in.ToNumber) {
            numbers[size - 1] = LeadingNumber(textAt(size - 1));
            lengths[size - 1] = 0;
            type = Type::Number;
        } else {
            type = Type::Text;
        }
    };
    const auto number = [&](double value) {
        // The result replaces the left operand and the right one is dropped. Its length must be
        // cleared, because after arithmetic the type may still be Text and textAt would otherwise
        // return the old operand.
        numbers[size - 2] = value;
        lengths[size - 2] = 0;
        --size;
    };
    const auto truth = [&](bool value) {
        number(FormulaTruth(value));
        type = Type::Number;  // comparisons and logic give a number; arithmetic keeps the type
    };
    // Numbers compare as given; texts ignoring case.
    const auto compare = [&](auto numeric, auto textual) {
        // The type of the right operand decides, being the latest one set. A text compared with
        // the number 5 is therefore compared as 0 with 5, unless VAL turned it into a number.
        if (type == Type::Text) {
            const int order = CompareNoCase(textAt(size - 2), textAt(size - 1));
            truth(textual(order));
        } else {
            truth(numeric(numbers[size - 2], numbers[size - 1]));
        }
    };

    const std::vector<FormulaInstruction>& code = program.Instructions();
    const std::size_t count = code.size();
    for (std::size_t pc = 0; pc < count; ++pc) {
        const FormulaInstruction& in = code[pc];
        switch (in.Op) {
            // Operands.
            case FormulaOp::Number:
                pushNumber(in.Number);
                type = Type::Number;
                break;
            case FormulaOp::Value:
                if constexpr (kAggregation) {
                    aggregationCell(in);
                    break;
                }
                // [#n] of the current record; the first one is the target of a value formula.
                if constexpr (kValueTarget) {
                    if (recordTarget && !operands.TargetSet) {
                        operands.TargetSet = true;
                        // Table targets are turned into indexes here: with Base = 5, [#7] becomes
                        // target 2. Record targets keep the value number, which TargetInside later
                        // adds to First.
                        operands.Target = kKind == Entry::Table ? in.A - operands.Base : in.A;
                    }
                }
                if constexpr (kCells) {
                    return kResultNone;  // never decoded in the cells dialect
                } else {
                    pushNumber(CurrentValue<kKind == Entry::Table ? Entry::Table : Entry::Formula>(operands, in.A));
                }
                type = Type::Number;
                break;
            case FormulaOp::QualifiedValue:
                if constexpr (kAggregation) {
                    aggregationCell(in);
                    break;
                }
                // A period-qualified reference can be the target of a record formula, and just its
                // value number is kept. In a table formula it is read but does not become the
                // target.
                if (kKind == Entry::Formula && recordTarget && !operands.TargetSet) {
                    operands.TargetSet = true;
                    operands.Target = in.A;
                }
                if constexpr (kCells) {
                    return kResultNone;  // never decoded in the cells dialect
                }
                pushNumber(ReadQualifiedValue(operands, in));
                type = Type::Number;
                break;
            case FormulaOp::Text:
                pushText(program.TextOf(in));
                textOperand(in);
                break;
            case FormulaOp::AreaCell:
                // Outside the area entry the same operand is an ordinary text, and VAL applies to
                // it as to other texts.
                if constexpr (kKind != Entry::Area) {
                    pushText(program.TextOf(in));
                    textOperand(in);
                } else if (!operands.TargetSet) {
                    operands.TargetSet = true;  // the target pushes nothing; the current type stays
                    operands.Target = in.A;
                    operands.TargetColumn = in.B;
                } else {
                    const double* cell = operands.AreaCell(in.A, in.B);
                    // A cell outside the area ends the evaluation without a result, whereas a
                    // value number outside the record reads 0.
                    if (cell == nullptr) {
                        return kResultNone;
                    }
                    pushNumber(*cell);
                    type = Type::Number;
                }
                break;
            case FormulaOp::Cell: {
                // Outside the cell entries the pointer stays null, so a cell operand there gives
                // no result either.
                const double* cell = kCells ? operands.GridCell(in.A, in.B) : nullptr;
                if (cell == nullptr) {
                    return kResultNone;
                }
                if (!operands.TargetSet) {
                    operands.TargetSet = true;
                    operands.Target = in.A;
                    operands.TargetColumn = in.B;
                }
                // Updated for each cell, including the target itself, so that Exchange finds the
                // first cell of the formula in Target and the latest one here.
                operands.LastCellSet = true;
                operands.LastRow = in.A;
                operands.LastColumn = in.B;
                pushNumber(*cell);
                type = Type::Number;
                break;
            }
            case FormulaOp::BadCell: return kResultNone;
            case FormulaOp::Period:
            case FormulaOp::Month:
                // Period and Month share one value: the period this evaluator was built for.
                pushNumber(period_);
                type = Type::Number;
                break;
            case FormulaOp::Year:
                pushNumber(year_);
                type = Type::Number;
                break;
            case FormulaOp::TaskYear:
                // Read from the context at this moment, so it can differ from year_, which was
                // fixed at construction.
                pushNumber(Context().CurrentTask.YearNumber());
                type = Type::Number;
                break;
            case FormulaOp::TaskPeriod:
                pushNumber(Context().CurrentPeriod);
                type = Type::Number;
                break;
            case FormulaOp::TaskId:
                pushCopy({}, taskId_);
                textOperand(in);
                break;
            case FormulaOp::TaskSetId:
                pushCopy({}, Context().CurrentTaskSet.SetId);
                textOperand(in);
                break;
            case FormulaOp::Code:
            case FormulaOp::CodeMeaning:
            case FormulaOp::CodeLeft:
            case FormulaOp::CodeRight:
            case FormulaOp::CodeMiddle: {
                std::string_view text;
                // A code field that does not exist stops the formula rather than counting as an
                // empty text, which could make a condition hold by accident.
                if (kCells || !operands.CodeText(in.A, text)) {
                    return kResultNone;
                }
                std::string_view prefix;
                if (in.Op == FormulaOp::Code) {
                    // Code field 2 compares by containment: its text gets a leading "$".
                    if (in.A == 2 && !in.ToNumber) {
                        // VAL is excluded because the mark would stand before the digits and
                        // LeadingNumber would not start on them.
                        prefix = "$";
                    }
                } else if (in.Op == FormulaOp::CodeMeaning) {
                    // A list that did not read gives no meaning, not "none": kept for the caller.
                    if (const int looked = LookupCodeMeaning(text, in.A, meaning_);
                        looked < 0 && meaningFault_.empty()) {
                        // Only the first failing list is kept, and evaluation goes on with
                        // whatever meaning_ holds; the caller learns of the fault through
                        // ReadFaultText.
                        meaningFault_ = CodeMeaningFaultText(in.A, looked);
                    }
                    text = meaning_;
                } else if (in.Op == FormulaOp::CodeLeft) {
                    // A negative count is raised to 0 and gives an empty text; without that the
                    // cast would make it a huge length and take everything.
                    text = text.substr(0, static_cast<std::size_t>(std::max(in.B, 0)));
                } else if (in.Op == FormulaOp::CodeRight) {
                    const auto k = static_cast<std::size_t>(std::max(in.B, 0));
                    // With "12345" and a count of 2 this starts at index 3 and gives "45". A count
                    // as long as the text or longer gives the whole text.
                    text = text.substr(text.size() > k ? text.size() - k : 0);
                } else {
                    // Positions count from 1: on "12345", start 2 and count 3 give "234". A start
                    // past the end must be caught, since substr throws when its position exceeds
                    // the size.
                    const auto from = static_cast<std::size_t>(std::max(in.B, 1) - 1);
                    text = from < text.size() ? text.substr(from, static_cast<std::size_t>(std::max(in.C, 0)))
                                              : std::string_view();
                }
                pushCopy(prefix, text);
                textOperand(in);
                break;
            }

            // Arithmetic keeps the current type.
            case FormulaOp::Add: number(numbers[size - 2] + numbers[size - 1]); break;
            case FormulaOp::Subtract: number(numbers[size - 2] - numbers[size - 1]); break;
            case FormulaOp::Multiply: number(numbers[size - 2] * numbers[size - 1]); break;
            case FormulaOp::Divide:
                // The smallest allowed divisor goes along so that dividing by zero or nearly zero
                // gives 0 and not an infinity that would spread through the rest of the formula.
                number(DivideOrZero(numbers[size - 2], numbers[size - 1], kFormulaSmallestDivisor));
                break;
            case FormulaOp::Power: number(RaiseToPower(numbers[size - 2], numbers[size - 1])); break;
            case FormulaOp::Root: number(TakeRoot(numbers[size - 2], numbers[size - 1])); break;

            // Comparisons: "=" on a text that begins with "$" looks for the right text in it.
            case FormulaOp::Equal:
                // The mark counts on the left operand alone. Code field 2 holding "1234" is pushed
                // as "$1234", so comparing it with "23" is true; with the sides swapped, "23" is
                // compared with the whole of "$1234" and is false.
                if (type == Type::Text && lengths[size - 2] > 0 && texts[size - 2][0] == '$') {
                    truth(ContainsNoCase(textAt(size - 2), textAt(size - 1)));
                } else {
                    // Numbers are equal within a tolerance that absorbs rounding, while the
                    // ordering operators are exact, so two numbers that differ by a trace can
                    // satisfy both "=" and "<".
                    compare([](double l, double r) { return std::fabs(l - r) < kFormulaEqualWithin; },
                            [](int order) { return order == 0; });
                }
                break;
            case FormulaOp::NotEqual:
                compare([](double l, double r) { return std::fabs(l - r) > kFormulaEqualWithin; },
                        [](int order) { return order != 0; });
                break;
            case FormulaOp::Greater:
                compare([](double l, double r) { return l > r; }, [](int order) { return order > 0; });
                break;
            case FormulaOp::Less:
                compare([](double l, double r) { return l < r; }, [](int order) { return order < 0; });
                break;
            case FormulaOp::GreaterEqual:
                compare([](double l, double r) { return l >= r; }, [](int order) { return order >= 0; });
                break;
            case FormulaOp::LessEqual:
                compare([](double l, double r) { return l <= r; }, [](int order) { return order <= 0; });
                break;
            // Both sides were evaluated before this point, so there is no short circuit: a right
            // operand that ends the formula does so even when the left one is false. A text
            // operand counts as 0, hence false.
            case FormulaOp::And: truth(numbers[size - 2] != 0.0 && numbers[size - 1] != 0.0); break;
            case FormulaOp::Or: truth(numbers[size - 2] != 0.0 || numbers[size - 1] != 0.0); break;

            // Unary operators.
            case FormulaOp::Negate:
                numbers[size - 1] = -numbers[size - 1];
                lengths[size - 1] = 0;
                break;
            case FormulaOp::Not:
                numbers[size - 1] = FormulaTruth(numbers[size - 1] == 0.0);
                lengths[size - 1] = 0;
                type = Type::Number;
                break;
            case FormulaOp::Abs:
                numbers[size - 1] = std::fabs(numbers[size - 1]);
                lengths[size - 1] = 0;
                break;
            case FormulaOp::Int:
                // The shift comes before floor, which rounds towards minus infinity, so negative
                // numbers do not mirror positive ones.
                numbers[size - 1] = std::floor(numbers[size - 1] + kFormulaIntHalf);
                lengths[size - 1] = 0;
                break;

            // Nothing is popped: the target's own value stays in the stack below the result, and
            // only the top is used at the end.
            case FormulaOp::Assign:
                // The caller stores into the target: it must lie inside what was handed over.
                if (kValueTarget && recordTarget && !operands.TargetInside()) {
                    return kResultNone;
                }
                break;
            case FormulaOp::If:
                // The top of the stack is the condition, and 0 is false. B = 0 marks a formula
                // without ELSE, and otherwise A holds the instruction to go on from.
                if (numbers[size - 1] == 0.0) {
                    if (in.B == 0) {
                        return kResultNone;  // false without ELSE: nothing to store
                    }
                    // One less than the destination, because the loop adds 1 before the next
                    // instruction: A = 12 sets pc to 11 and execution goes on at 12.
                    pc = static_cast<std::size_t>(in.A) - 1;  // on after the first THEN that follows
                }
                // References in the condition must not stay as the target. In IF [#1] > 0 THEN
                // [#3] = ..., the condition claims 1, and clearing it lets the branch claim 3. The
                // last cell needs no reset, as the first cell of the branch sets it together with
                // the target.
                size = 0;
                operands.TargetSet = false;
                operands.Target = 0;
                operands.TargetColumn = 0;
                operands.TargetTable = 0;
                type = Type::Number;
                break;
            // Swaps two cells in place, which is why it returns no result: the caller has nothing
            // left to store.
            case FormulaOp::Exchange: {
                if (!kCells || !operands.TargetSet || !operands.LastCellSet) {
                    return kResultNone;
                }
                double* last = operands.GridCell(operands.LastRow, operands.LastColumn);
                double* target = operands.GridCell(operands.Target, operands.TargetColumn);
                // The two values were pushed before either cell is written, so no order of the
                // writes can lose one. With 3 in the target cell and 8 in the last, the last
                // receives 3 and the target 8.
                const double top = numbers[size - 1];
                *last = numbers[size - 2];
                *target = top;
                return kResultNone;
            }
            case FormulaOp::Then:
            case FormulaOp::Else:
                pc = count;  // the branch taken ends here
                break;
        }
    }

    // An empty program ends here, as does a branch that pushed nothing.
    if (size == 0) {
        return kResultNone;
    }
    // Slots below the top, such as the value of the target reference, are not part of the result.
    const int top = size - 1;
    result.Target = operands.TargetSet ? operands.Target : 0;
    result.TargetColumn = operands.TargetSet ? operands.TargetColumn : 0;
    if constexpr (kAggregation) {
        // The target index alone does not say which table it belongs to, so the letter travels in
        // the first text position.
        result.Text[0] = operands.TargetSet ? operands.TargetTable : 0;
    }
    if constexpr (kCells || kKind == Entry::Area) {
        // These results are stored into their target cell: it must be one.
        const bool inside = kCells ? operands.GridCell(operands.Target, operands.TargetColumn) != nullptr
                                   : operands.AreaCell(operands.Target, operands.TargetColumn) != nullptr;
        // TargetSet has to be tested too, because the coordinates alone do not tell whether this
        // formula has named a target.
        if (!operands.TargetSet || !inside) {
            return kResultNone;
        }
        if constexpr (kCells) {
            result.Number = numbers[top];
            // The cell entries answer with a plain 1 for a result and do not report a kind, since
            // their value is always taken as a number.
            return 1;
        }
    }
    if (logical) {
        // Checked ahead of the type, so a condition that ends on a text still returns an integer,
        // made from the 0 of its slot.
        result.Integer = TruncateToInteger(numbers[top]);
        return kResultInteger;
    }
    if (type == Type::Text) {
        std::string_view text = textAt(top);
        // The leading "$" only marks a text for comparison by containment, so it is removed before
        // the text is handed out. The area entry keeps it.
        if (kKind != Entry::Area && !text.empty() && text[0] == '$') {
            text.remove_prefix(1);
        }
        // One position is held back for the terminator, and characters that do not fit are
        // dropped.
        text = CutText(text, FormulaResult::kTextWidth - 1);
        std::copy(text.begin(), text.end(), result.Text.begin());
        return kResultText;
    }
    result.Number = numbers[top];
    return kResultNumber;
}

// Works on one record: First and Last bound the value fields, counted from 1, and the fields below
// First can be used as codes. The same order of steps, Start, then the spans, then Run, holds for
// every program entry below.
int BdsQz::EvaluateFormula(const FormulaProgram& program, std::span<const std::uint8_t> record,
                           FormulaResult& result, int mode, int firstValueField, int lastField,
                           std::span<const FieldDescriptor> fields) {
    Operands& operands = *operands_;
    operands.Start(Entry::Formula);
    operands.Record = Halves(record);
    operands.Fields = Halves(fields);
    operands.First = firstValueField;
    operands.Last = lastField;
    return Run<static_cast<int>(Entry::Formula)>(program, operands, result, mode);
}

// Decodes the text on every call into the shared scratch program, so it suits a single evaluation
// better than a loop over records.
int BdsQz::EvaluateFormula(std::string_view compiled, std::span<const std::uint8_t> record, FormulaResult& result,
                           int mode, int firstValueField, int lastField, std::span<const FieldDescriptor> fields) {
    return EvaluateFormula(Decoded(compiled, FormulaDialect::Record), record, result, mode, firstValueField,
                           lastField, fields);
}

// Combines two sources: value references read the record, and cell references read `cells`, row by
// row. The first cell reference is the target. Mode is fixed at 0, so there is no logical form.
int BdsQz::EvaluateAreaFormula(const FormulaProgram& program, std::span<const std::uint8_t> record,
                               FormulaResult& result, int firstValueField, int columns,
                               std::span<const double> cells, int lastField, std::span<const FieldDescriptor> fields) {
    Operands& operands = *operands_;
    operands.Start(Entry::Area);
    operands.Record = Halves(record);
    operands.Fields = Halves(fields);
    operands.First = firstValueField;
    operands.Last = lastField;
    operands.AreaCells = Halves(cells);
    operands.Columns = columns;
    return Run<static_cast<int>(Entry::Area)>(program, operands, result, 0);
}

int BdsQz::EvaluateAreaFormula(std::string_view compiled, std::span<const std::uint8_t> record,
                               FormulaResult& result, int firstValueField, int columns,
                               std::span<const double> cells, int lastField, std::span<const FieldDescriptor> fields) {
    return EvaluateAreaFormula(Decoded(compiled, FormulaDialect::Record), record, result, firstValueField, columns,
                               cells, lastField, fields);
}

// The cells are writable because of Exchange, which changes them directly. Any other value comes
// back in `result` with its row and column, and storing it is left to the caller.
int BdsQz::EvaluateOnMatrix(const FormulaProgram& program, std::span<double> cells, FormulaResult& result,
                            int columns) {
    Operands& operands = *operands_;
    operands.Start(Entry::Matrix);
    operands.Matrix = Halves(cells);
    operands.Columns = columns;
    return Run<static_cast<int>(Entry::Matrix)>(program, operands, result, 0);
}

int BdsQz::EvaluateOnMatrix(std::string_view compiled, std::span<double> cells, FormulaResult& result,
                            int columns) {
    return EvaluateOnMatrix(Decoded(compiled, FormulaDialect::Cells), cells, result, columns);
}

// Takes one pointer per row, for grids that are not contiguous; a formula that touches a null row
// gives no result.
int BdsQz::EvaluateOnRowArrays(const FormulaProgram& program, std::span<double* const> rows,
                               FormulaResult& result, int columns) {
    Operands& operands = *operands_;
    operands.Start(Entry::Rows);
    operands.Rows = Halves(rows);
    operands.Columns = columns;
    return Run<static_cast<int>(Entry::Rows)>(program, operands, result, 0);
}

int BdsQz::EvaluateOnRowArrays(std::string_view compiled, std::span<double* const> rows, FormulaResult& result,
                               int columns) {
    return EvaluateOnRowArrays(Decoded(compiled, FormulaDialect::Cells), rows, result, columns);
}

// Value references read `values`, numbered from `base`. The record and its fields serve the code
// operands and the main code by which other periods are looked up.
int BdsQz::EvaluateFormulaForTable(const FormulaProgram& program, std::span<const double> values,
                                   FormulaResult& result, int mode, int base, std::span<const FieldDescriptor> fields,
                                   int fieldsBefore, std::span<const std::uint8_t> record) {
    Operands& operands = *operands_;
    operands.Start(Entry::Table);
    operands.Values = Halves(values);
    operands.Base = base;
    operands.Fields = Halves(fields);
    operands.Before = fieldsBefore;
    operands.Record = Halves(record);
    return Run<static_cast<int>(Entry::Table)>(program, operands, result, mode);
}

int BdsQz::EvaluateFormulaForTable(std::string_view compiled, std::span<const double> values,
                                   FormulaResult& result, int mode, int base, std::span<const FieldDescriptor> fields,
                                   int fieldsBefore, std::span<const std::uint8_t> record) {
    return EvaluateFormulaForTable(Decoded(compiled, FormulaDialect::Record), values, result, mode, base, fields,
                                   fieldsBefore, record);
}

// Unqualified references read `cells` and qualified ones `previous`, both numbered from 1. The two
// spans may differ in length, as each is checked on its own.
int BdsQz::EvaluateAggregationFormula(const FormulaProgram& program, std::span<const double> cells,
                                      std::span<const double> previous, FormulaResult& result, int mode) {
    Operands& operands = *operands_;
    operands.Start(Entry::AggCells);
    operands.Cells = Halves(cells);
    operands.PreviousCells = Halves(previous);
    return Run<static_cast<int>(Entry::AggCells)>(program, operands, result, mode);
}

// The letter in a reference picks the table, 'A' being the first span. There is no previous period
// here, so qualified references read 0.
int BdsQz::EvaluateAggregationTables(const FormulaProgram& program, std::span<const std::span<const double>> tables,
                                     FormulaResult& result, int mode) {
    Operands& operands = *operands_;
    operands.Start(Entry::AggTables);
    operands.TableCells = Halves(tables);
    return Run<static_cast<int>(Entry::AggTables)>(program, operands, result, mode);
}

// Fixes the formula to this layout, year, period and record length. Matches compares them at each
// use, so a formula bound before the base name was known runs through its program once a name is
// set, until it is bound again.
void BdsQz::Bind(BoundFormula& formula, const FormulaProgram& program, std::size_t recordLength,
                 int firstValueField, int lastField, std::span<const FieldDescriptor> fields) {
    BoundLayout layout;
    layout.Fields = fields;
    layout.FirstValueField = firstValueField;
    layout.LastField = lastField;
    layout.RecordLength = recordLength;
    layout.Year = year_;
    layout.Period = period_;
    layout.PeriodsNamed = !baseName_.empty();
    // Binding reads nothing for an evaluation: a previous period that did not read is kept as a
    // fault when a formula reads it (Matches), not when one is bound.
    const std::string fault = periodFault_;
    // The length is known only if the previous period opens; otherwise the layout keeps its
    // default. This call may open that database for the first time.
    if (const PeriodDatabase* previous = PeriodSource(period_ - 1); previous != nullptr) {
        layout.PreviousLength = static_cast<std::int64_t>(previous->Record().size());
    }
    periodFault_ = fault;
    formula.Bind(program, layout);
}

bool BdsQz::PreviousUnread() const {
    // The bounds come first because the period indexes the slots: in period 1 there is no previous
    // one to ask about.
    if (period_ - 1 < 1 || period_ - 1 > kMaxPeriod) return false;
    const PeriodSlot& slot = periods_[static_cast<std::size_t>(period_ - 1)];
    // Asks about an earlier attempt without making one, so a period not yet tried counts as having
    // no fault.
    return slot.Tried && !slot.Database.IsOpen() && !slot.Database.ReadFault().empty();
}

// Tells whether the bound steps would give what the program gives. A false answer costs speed but
// not the result, since EvaluateFormula then runs the formula's own program.
bool BdsQz::Matches(const BoundFormula& formula) const {
    // Bound steps read qualified references by the other periods' databases, where a pass that
    // matches its context reads them from its own record or not at all.
    // The steps read a previous period that did not open as 0; its program says it did not read.
    return (!formula.ReadsQualified() || (!contextMatch_ && !PreviousUnread())) && formula.Compact() &&
           formula.Year() == year_ && formula.Period() == period_ && formula.PeriodsNamed() == !baseName_.empty();
}

// Returns the enterprise's record in the previous period, or nullptr when there is none. The
// pointer leads into the database's data and should be used before another lookup.
const std::uint8_t* BdsQz::PreviousOf(std::span<const std::uint8_t> record, const FieldDescriptor* mainCode) {
    PeriodDatabase* database = PeriodSource(period_ - 1);
    if (database == nullptr) {
        return nullptr;
    }
    KeepBlock();
    // The code as a period-qualified operand takes it: the first field of the current layout.
    std::string_view code;
    if (mainCode != nullptr) {
        RecordText(record, mainCode->First, mainCode->Last, code);
    }
    return Look(*database, code) ? database->Record().data() : nullptr;
}

int BdsQz::EvaluateFormula(const BoundFormula& formula, std::span<const std::uint8_t> record,
                           FormulaResult& result, int mode) {
    // The record length must match exactly, because the bound steps receive a bare pointer and
    // cannot check the end of the record themselves.
    if (!Matches(formula) || record.size() != formula.RecordLength()) {
        return EvaluateFormula(formula.Program(), record, result, mode, formula.FirstValueField(),
                               formula.LastField(), formula.Fields());
    }
    const std::uint8_t* previous = nullptr;
    // The lookup is made just for formulas that need it, so the others cause no database access at
    // all.
    if (formula.ReadsPrevious()) {
        previous = PreviousOf(record, formula.Fields().empty() ? nullptr : formula.Fields().data());
    }
    return formula.Run(record.data(), previous, result, mode == kLogicalMode);
}

// Moves the previous records that a block still views inside the database into the block's own
// buffer. Every lookup outside PrepareBlock that could load other data has to call it first, or
// the lanes would read another record.
void BdsQz::KeepBlock() {
    Block& block = *block_;
    // Once per prepared block is enough: after the first call no pointer leads into the database
    // any more.
    if (block.Kept) {
        return;
    }
    block.Kept = true;
    const PeriodDatabase* database = block.Looked ? PeriodSource(period_ - 1) : nullptr;
    if (database == nullptr) {
        return;
    }
    const std::size_t length = database->Record().size();
    for (int k = 0; k < block.Count; ++k) {
        // Each lane has a fixed place: with records of 200 bytes, lane 3 starts at 600.
        // PrepareBlock has already given the buffer room for every lane.
        std::uint8_t* copy = block.Copies.data() + static_cast<std::size_t>(k) * length;
        // A lane without a previous record has nothing to save, and a single record was copied to
        // this very place when it was found.
        if (block.Previous[k] != nullptr && block.Previous[k] != copy) {
            std::copy(block.Previous[k], block.Previous[k] + length, copy);
            block.Previous[k] = copy;
        }
    }
}

// Takes as many records as one pass can hold and looks up their previous records. The return value
// may be smaller than what was offered, so the caller goes on from the first record not taken.
// `records` must stay alive while the block is used, as its lanes point into it.
int BdsQz::PrepareBlock(std::span<const std::uint8_t> records, std::size_t recordLength,
                        std::span<const FieldDescriptor> fields) {
    Block& block = *block_;
    block.Count = 0;
    // The lookups below create fresh pointers into the database, so the next KeepBlock has to do
    // its work again.
    block.Kept = false;
    block.Unread = 0;
    block.RecordLength = recordLength;
    block.CodeFirst = fields.empty() ? 0 : fields[0].First;
    block.CodeLast = fields.empty() ? 0 : fields[0].Last;
    if (recordLength == 0) {
        return 0;
    }
    // An incomplete record at the end is left out: 1050 bytes with a length of 200 give 5 records.
    const int count = static_cast<int>(std::min<std::size_t>(kBlockLanes, records.size() / recordLength));
    // The lanes past the block's records read its first record and no previous one (the block
    // entry runs every lane).
    const auto taken = [&block](int k) {
        block.Count = k;
        for (int j = k; j < kBlockLanes; ++j) {
            block.Records[j] = k > 0 ? block.Records[0] : nullptr;
            block.Previous[j] = nullptr;
        }
        return k;
    };
    PeriodDatabase* database = PeriodSource(period_ - 1);
    block.Looked = database != nullptr;
    if (database != nullptr) {
        // Sized before the first lookup, since growing it later would move the copies that earlier
        // lanes already point to.
        block.Copies.resize(static_cast<std::size_t>(kBlockLanes) * database->Record().size());
    }
    for (int k = 0; k < count; ++k) {
        const std::span<const std::uint8_t> record = records.subspan(static_cast<std::size_t>(k) * recordLength,
                                                                     recordLength);
        block.Records[k] = record.data();
        block.Previous[k] = nullptr;
        if (database == nullptr) {
            continue;
        }
        // Looked up by the previous database's own code field, as FindEnterpriseRecord does.
        const std::string_view code = database->MainCode(record);
        // The records found so far stay where they are while no block is read after the first.
        bool found = false;
        if (k == 0) {
            // The first record may make the database load a block. Later ones are answered only
            // from what is loaded: if records 0 to 4 are answered and record 5 would need a load,
            // the block ends with 5 records and the next call begins with that one.
            found = database->Find(code);
        } else if (!database->FindWithoutBlock(code, found)) {
            return taken(k);
        }
        if (!found && !database->ReadFault().empty()) {
            periodFault_ = database->ReadFault();
            // The bit is built in 64 bits, so a block can have at most 64 lanes. It separates a
            // record that could not be read from one that does not exist.
            block.Unread |= std::uint64_t{1} << k;
        }
        if (found) {
            const std::span<const std::uint8_t> previous = database->Record();
            // A record the database reports as single is copied at once because the next lookup
            // may replace it; others can be viewed where they lie until KeepBlock is needed.
            if (database->RecordIsSingle()) {
                std::uint8_t* copy = block.Copies.data() + static_cast<std::size_t>(k) * previous.size();
                std::copy(previous.begin(), previous.end(), copy);
                block.Previous[k] = copy;
            } else {
                block.Previous[k] = previous.data();
            }
        }
    }
    return taken(count);
}

// Bit k belongs to record k of the block. A record whose bit is clear both here and in BlockFound
// has no previous record, and no read fault was noted for it.
std::uint64_t BdsQz::BlockUnread() const { return block_->Unread; }

std::uint64_t BdsQz::BlockFound() const {
    const Block& block = *block_;
    std::uint64_t found = 0;
    // Lanes past Count are skipped; they hold a null previous record in any case.
    for (int k = 0; k < block.Count; ++k) {
        found |= static_cast<std::uint64_t>(block.Previous[k] != nullptr) << k;
    }
    return found;
}

bool BdsQz::RunsAsBlock(const BoundFormula& formula) const {
    const Block& block = *block_;
    const FieldDescriptor* mainCode = formula.Fields().empty() ? nullptr : formula.Fields().data();
    // The previous records were looked up for one main code field. Two zeros stand for a layout
    // without fields, which matches a formula that has none.
    const bool sameCode = mainCode != nullptr ? mainCode->First == block.CodeFirst && mainCode->Last == block.CodeLast
                                              : block.CodeFirst == 0 && block.CodeLast == 0;
    // A formula that reads no previous record does not depend on how the lookup was made, so the
    // code field and the database matter only for those that do.
    return Matches(formula) && formula.RecordLength() == block.RecordLength &&
           (!formula.ReadsPrevious() || (sameCode && block.Looked));
}

void BdsQz::EvaluateBlock(const BoundFormula& formula, std::span<FormulaResult> results, std::span<int> kinds,
                          int mode) {
    const Block& block = *block_;
    // Results and kinds are filled for as many records as both spans have room for; the rest of
    // the block is then not evaluated.
    const int count = std::min({block.Count, static_cast<int>(results.size()), static_cast<int>(kinds.size())});
    if (!RunsAsBlock(formula) || count < block.Count) {
        for (int k = 0; k < count; ++k) {
            // The single evaluation may look up previous records by itself, and KeepBlock then
            // preserves the block's pointers for the formulas that still run in lanes.
            kinds[static_cast<std::size_t>(k)] =
                EvaluateFormula(formula, {block.Records[k], block.RecordLength}, results[static_cast<std::size_t>(k)],
                                mode);
        }
        return;
    }
    formula.RunLanes(block.Records, block.Previous, count, results.data(), kinds.data(), mode == kLogicalMode,
                     *lanes_);
}

// Evaluates a condition for every record of the block. Bit k of Evaluated says that record k gave
// an integer, and bit k of Holds that it was not 0; Holds therefore means something only where
// Evaluated is set.
BlockChecks BdsQz::CheckBlock(const BoundFormula& formula) {
    const Block& block = *block_;
    if (RunsAsBlock(formula)) {
        return formula.CheckLanes(block.Records, block.Previous, block.Count, *lanes_);
    }
    BlockChecks checks;
    for (int k = 0; k < block.Count; ++k) {
        FormulaResult result;
        if (EvaluateFormula(formula, {block.Records[k], block.RecordLength}, result, kLogicalMode) ==
            kResultInteger) {
            checks.Evaluated |= std::uint64_t{1} << k;
            checks.Holds |= static_cast<std::uint64_t>(result.Integer != 0) << k;
        }
    }
    return checks;
}

// Lists the number after each "[#" in order of appearance, repeats included, and stops when `out`
// is full. The return value counts what was written, so a result equal to the size of `out` may be
// incomplete.
int BdsQz::CollectReferencedTables(std::span<const std::string_view> texts, std::span<int> out) {
    std::size_t found = 0;
    for (std::string_view text : texts) {
        for (std::size_t at = text.find("[#"); at != std::string_view::npos && found < out.size();
             at = text.find("[#", at + 2)) {
            std::int64_t number = 0;
            for (std::size_t i = at + 2; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
                // "[#12]" goes from 1 to 1 * 10 + 2 = 12. Limiting every step to the largest int
                // keeps the 64-bit product from overflowing however many digits follow; with no
                // digit the number stays 0.
                number = std::min<std::int64_t>(number * 10 + (text[i] - '0'), std::numeric_limits<int>::max());
            }
            out[found++] = static_cast<int>(number);
        }
    }
    return static_cast<int>(found);
}

bool BdsQz::HasPeriodReference(std::string_view compiled) {
    for (std::size_t at = compiled.find("[#"); at != std::string_view::npos; at = compiled.find("[#", at + 2)) {
        // The search for the mark is confined to the operand itself, so a mark elsewhere in the
        // formula does not count. An operand that is not closed extends to the end of the text.
        const std::size_t close = compiled.find(formula::kOperandClose, at);
        if (compiled.substr(at, close == std::string_view::npos ? close : close - at).find(formula::kQualifierMark) !=
            std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace qv
