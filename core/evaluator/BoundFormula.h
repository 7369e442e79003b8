#pragma once
// A decoded formula bound, for one run, to the record layout of the database it runs over: every
// value operand resolved to the place of its bytes and how they are read (a scaled integer and its
// divisor, or a double), every operand outside the record turned into a constant 0, code operands
// into the place and width of their field, and every check that depends only on the layout (an
// assignment's target, a code field's number, whether an operator compares texts, the stack at
// each end of the walk) made here once. Evaluating it reads the bytes and does the arithmetic.
//
// A formula that reads a code's meaning, the task set's identifier, the current task's own year
// or period, cells, or a period other than the current and the previous one keeps its decoded
// program, which the evaluator runs as it stands. Both give the same results.

#include <cstdint>
#include <span>
#include <vector>

#include "core/evaluator/FormulaProgram.h"
#include "core/evaluator/FormulaResult.h"
#include "core/formula/CompiledFormat.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

// Records that the block entry of the evaluator runs one formula over at a time (one bit each of
// a 64-bit mask).
inline constexpr int kBlockLanes = 64;
static_assert(kBlockLanes <= 64);

enum class BoundOp : std::uint8_t {
    // Operands: a constant, fields of the current or the previous period's record, a text.
    Constant, Scaled, Double, PreviousScaled, PreviousDouble,
    Text,        // Offset, Length: the text among the program's texts
    Code,        // a code field: Offset its first byte, Length its bytes in the record
    CodeLeft,    // its first A characters
    CodeRight,   // its last A characters when it is longer
    CodeMiddle,  // B characters from character A (from 1)
    // Binary operators.
    Add, Subtract, Multiply, Divide, Power, Root, Equal, NotEqual, Greater, Less, GreaterEqual, LessEqual,
    And, Or,
    // Unary operators.
    Negate, Not, Abs, Int,
    Fail,  // Flag kFailAlways: a bad code operand; otherwise an assignment to a target outside the
           // value fields, which fails unless the mode is logical
    If,    // Offset: where a false condition goes on; Flag: an ELSE follows (else nothing to store)
    End,   // the walk ends: Offset the target (value mode), A its table letter (aggregation);
           // Flag: kEndEmpty, kEndText
};

// Flags of the steps. A code operand:
inline constexpr std::uint8_t kTextDollar = 1;    // pushed behind a "$" (code field 2: "=" looks inside)
inline constexpr std::uint8_t kTextToNumber = 2;  // inside VAL(...): the number it begins with
// A comparison: it compares texts (the latest operand was a text), and which sides hold texts.
inline constexpr std::uint8_t kCompareTexts = 1;
inline constexpr std::uint8_t kLeftText = 2;
inline constexpr std::uint8_t kLeftDollar = 4;
inline constexpr std::uint8_t kRightText = 8;
inline constexpr std::uint8_t kRightDollar = 16;
// A numeric binary operator whose right operand is a constant or a value field: the operand (Leaf,
// with its Offset and Value) is read by the operator itself, which saves a stack column a block.
inline constexpr std::uint8_t kFusedRight = 64;
// Such an operator whose left operand is a double field too (A: its kind, Double or
// PreviousDouble; B: its first byte) and its right one a constant or a double field: it reads both
// and pushes the result.
inline constexpr std::uint8_t kFusedLeft = 128;
inline constexpr std::uint8_t kFailAlways = 1;
// An end: the stack is empty; the result is a text (with the top's kind in the side flags).
inline constexpr std::uint8_t kEndEmpty = 1;
inline constexpr std::uint8_t kEndText = 32;

struct BoundStep {
    BoundOp Op = BoundOp::Constant;
    std::uint8_t Flag = 0;
    BoundOp Leaf = BoundOp::Constant;  // kFusedRight: the right operand's kind
    std::uint16_t Length = 0;
    std::uint32_t Offset = 0;  // operands: the field's first byte (from 0)
    std::int32_t A = 0;
    std::int32_t B = 0;
    double Value = 0.0;        // Constant: the value; Scaled: the divisor
};

// The logical results of a block as masks, bit k for its k-th record: the formula gave a logical
// result (kind kResultInteger), and that result is not 0 (the check holds).
struct BlockChecks {
    std::uint64_t Evaluated = 0;
    std::uint64_t Holds = 0;
};

// What a binding takes from the run: the database's layout and the evaluator's state.
struct BoundLayout {
    std::span<const FieldDescriptor> Fields;
    int FirstValueField = 0;
    int LastField = 0;
    std::size_t RecordLength = 0;
    int Year = 0;
    int Period = 0;
    // The run named its database, so that other periods' databases can be opened.
    bool PeriodsNamed = false;
    // Bytes of a record of the previous period's database; -1 when there is none.
    std::int64_t PreviousLength = -1;
};

// Stack of the block entry: one column of numbers per slot, and of texts for the slots that hold
// them.
struct BoundLanes {
    double Slots[formula::kStackSlots][kBlockLanes];
    const char* Texts[formula::kStackSlots][kBlockLanes];
    std::uint32_t Lengths[formula::kStackSlots][kBlockLanes];
    // Where the records of a false condition go on, and which records they are.
    std::vector<std::uint32_t> PendingSteps;
    std::vector<std::uint64_t> PendingLanes;
};

// Where the processor has AVX2, the block entries run a copy compiled for it; tests turn it off
// to hold the plain copy to the same results.
void AllowWideBlockLanes(bool allow);

class BoundFormula {
public:
    void Bind(const FormulaProgram& program, const BoundLayout& layout);

    // True when the steps run the formula; otherwise Program() is run.
    bool Compact() const { return compact_; }
    const FormulaProgram& Program() const { return program_; }
    const std::vector<FieldDescriptor>& Fields() const { return fields_; }
    int FirstValueField() const { return first_; }
    int LastField() const { return last_; }
    std::size_t RecordLength() const { return recordLength_; }
    int Year() const { return year_; }
    int Period() const { return period_; }
    bool PeriodsNamed() const { return periodsNamed_; }
    std::int64_t PreviousLength() const { return previousLength_; }
    // The steps read the previous period's record of the enterprise.
    bool ReadsPrevious() const { return readsPrevious_; }
    // The formula has an operand qualified by year or period, which an evaluator matching the
    // context of its pass reads its own way.
    bool ReadsQualified() const { return readsQualified_; }

    // One record (RecordLength() bytes) and its enterprise's previous-period record (nullptr
    // when there is none). The result kind, as the evaluator's EvaluateFormula gives it.
    int Run(const std::uint8_t* record, const std::uint8_t* previous, FormulaResult& result, bool logical) const;
    // `count` (at most kBlockLanes) records at once, one formula step over all of them at a time;
    // every IF runs both branches over the records and keeps for each the one it takes. Both
    // arrays hold kBlockLanes entries: past `count`, any record of the layout (or nullptr when
    // count is 0) and no previous one, read but giving nothing.
    void RunLanes(const std::uint8_t* const* records, const std::uint8_t* const* previous, int count,
                  FormulaResult* results, int* kinds, bool logical, BoundLanes& lanes) const;
    // The same records in the logical mode, the results as masks: nothing per record is written,
    // which is what an audit of many formulas over many records needs.
    BlockChecks CheckLanes(const std::uint8_t* const* records, const std::uint8_t* const* previous, int count,
                           BoundLanes& lanes) const;

private:
    bool BindOperand(const FormulaInstruction& instruction, const BoundLayout& layout, BoundStep& step);
    void BindCode(const FormulaInstruction& instruction, const BoundLayout& layout, BoundStep& step);
    bool BindValue(std::int32_t n, bool previous, const BoundLayout& layout, BoundStep& step);
    // Walks the steps over a block; `end(step, mask, slot)` takes the results of the records in
    // `mask` at each end of the walk, the top of the stack being lanes.Slots[slot].
    // The block entries' bodies, and their copies compiled for AVX2.
    void RunAll(const std::uint8_t* const* records, const std::uint8_t* const* previous, int count,
                FormulaResult* results, int* kinds, bool logical, BoundLanes& lanes) const;
    BlockChecks CheckAll(const std::uint8_t* const* records, const std::uint8_t* const* previous, int count,
                         BoundLanes& lanes) const;
    void RunLanesAvx2(const std::uint8_t* const* records, const std::uint8_t* const* previous, int count,
                      FormulaResult* results, int* kinds, bool logical, BoundLanes& lanes) const;
    BlockChecks CheckLanesAvx2(const std::uint8_t* const* records, const std::uint8_t* const* previous, int count,
                               BoundLanes& lanes) const;
    template <typename End>
    void Walk(const std::uint8_t* const* records, const std::uint8_t* const* previous, std::uint64_t all,
              bool logical, BoundLanes& lanes, End&& end) const;

    FormulaProgram program_;
    std::vector<FieldDescriptor> fields_;
    std::vector<BoundStep> steps_;
    int first_ = 0;
    int last_ = 0;
    std::size_t recordLength_ = 0;
    int year_ = 0;
    int period_ = 0;
    bool periodsNamed_ = false;
    std::int64_t previousLength_ = -1;
    bool compact_ = false;
    bool readsPrevious_ = false;
    bool readsQualified_ = false;
};

}  // namespace qv
