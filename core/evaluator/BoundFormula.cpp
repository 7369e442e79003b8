/*
 * Turns a formula program into a flat list of steps tied to one record layout, then runs those
 * steps over single records or over blocks of kBlockLanes records. Bind works out field offsets,
 * divisors, jumps, result targets and text flags once, so Run and the lane entries do no lookups.
 * It also folds simple operands into the operators that read them. Run walks the steps with a
 * small stack; RunLanes and CheckLanes share Walk, which keeps one column per stack slot and
 * splits the lanes by bit mask at an IF. Bind must have succeeded, leaving compact_ true, before
 * the steps are run.
 */
#include "core/evaluator/BoundFormula.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/evaluator/FormulaMath.h"
#include "core/evaluator/FormulaText.h"
#include "core/layout/FieldValue.h"
#include "platform/text/RecordBytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

// Run and Walk push without testing for room. The StackFits check in Bind is what keeps them
// inside this many slots.
constexpr int kSlots = formula::kStackSlots;
// The most bytes of text a slot stands for, a leading "$" included, which is why a code step with
// the "$" flag is cut one byte shorter.
constexpr std::size_t kSlotText = formula::kStackTextLimit;
// A qualified operand whose period comes out below 1 or above this is bound as a constant 0 and
// does not refuse the formula.
constexpr int kMaxPeriod = 12;

// The operator is a template argument, so a loop over lanes holds no switch. A kOp outside this
// list would leave the function without a return value; go through WithBinary, which offers just
// these. Equal and NotEqual both test a distance, so a difference of exactly kFormulaEqualWithin,
// or a NaN operand, satisfies neither.
template <BoundOp kOp>
[[gnu::always_inline]] inline double Binary(double l, double r) {
    if constexpr (kOp == BoundOp::Add) return l + r;
    if constexpr (kOp == BoundOp::Subtract) return l - r;
    if constexpr (kOp == BoundOp::Multiply) return l * r;
    if constexpr (kOp == BoundOp::Divide) return DivideOrZero(l, r, kFormulaSmallestDivisor);
    if constexpr (kOp == BoundOp::Power) return RaiseToPower(l, r);
    if constexpr (kOp == BoundOp::Root) return TakeRoot(l, r);
    if constexpr (kOp == BoundOp::Equal) return FormulaTruth(std::fabs(l - r) < kFormulaEqualWithin);
    if constexpr (kOp == BoundOp::NotEqual) return FormulaTruth(std::fabs(l - r) > kFormulaEqualWithin);
    if constexpr (kOp == BoundOp::Greater) return FormulaTruth(l > r);
    if constexpr (kOp == BoundOp::Less) return FormulaTruth(l < r);
    if constexpr (kOp == BoundOp::GreaterEqual) return FormulaTruth(l >= r);
    if constexpr (kOp == BoundOp::LessEqual) return FormulaTruth(l <= r);
    if constexpr (kOp == BoundOp::And) return FormulaTruth(l != 0.0 && r != 0.0);
    if constexpr (kOp == BoundOp::Or) return FormulaTruth(l != 0.0 || r != 0.0);
}

// Has the same limit as Binary: only the four operators below return a value. Int adds
// kFormulaIntHalf and then floors, so it goes downward for negative numbers too, unlike the
// truncation toward zero that a logical result gets.
template <BoundOp kOp>
[[gnu::always_inline]] inline double Unary(double r) {
    if constexpr (kOp == BoundOp::Negate) return -r;
    if constexpr (kOp == BoundOp::Not) return FormulaTruth(r == 0.0);
    if constexpr (kOp == BoundOp::Abs) return std::fabs(r);
    if constexpr (kOp == BoundOp::Int) return std::floor(r + kFormulaIntHalf);
}

// Calls visit.template operator()<op>() for a binary operator; false for any other step.
template <typename Visit>
[[gnu::always_inline]] inline bool WithBinary(BoundOp op, Visit&& visit) {
    // The switch runs once per step and the visitor's body is compiled once per operator, which
    // keeps the choice out of the lane loops. The false of the default case is used by Run and
    // Walk to go on to WithUnary, so visit must not have been called by then.
    switch (op) {
        case BoundOp::Add: visit.template operator()<BoundOp::Add>(); return true;
        case BoundOp::Subtract: visit.template operator()<BoundOp::Subtract>(); return true;
        case BoundOp::Multiply: visit.template operator()<BoundOp::Multiply>(); return true;
        case BoundOp::Divide: visit.template operator()<BoundOp::Divide>(); return true;
        case BoundOp::Power: visit.template operator()<BoundOp::Power>(); return true;
        case BoundOp::Root: visit.template operator()<BoundOp::Root>(); return true;
        case BoundOp::Equal: visit.template operator()<BoundOp::Equal>(); return true;
        case BoundOp::NotEqual: visit.template operator()<BoundOp::NotEqual>(); return true;
        case BoundOp::Greater: visit.template operator()<BoundOp::Greater>(); return true;
        case BoundOp::Less: visit.template operator()<BoundOp::Less>(); return true;
        case BoundOp::GreaterEqual: visit.template operator()<BoundOp::GreaterEqual>(); return true;
        case BoundOp::LessEqual: visit.template operator()<BoundOp::LessEqual>(); return true;
        case BoundOp::And: visit.template operator()<BoundOp::And>(); return true;
        case BoundOp::Or: visit.template operator()<BoundOp::Or>(); return true;
        default: return false;
    }
}

// The one-operand counterpart of WithBinary. Run and Walk ignore its result, because leaves,
// jumps, ends and two-operand steps have been dealt with before they get here.
template <typename Visit>
[[gnu::always_inline]] inline bool WithUnary(BoundOp op, Visit&& visit) {
    switch (op) {
        case BoundOp::Negate: visit.template operator()<BoundOp::Negate>(); return true;
        case BoundOp::Not: visit.template operator()<BoundOp::Not>(); return true;
        case BoundOp::Abs: visit.template operator()<BoundOp::Abs>(); return true;
        case BoundOp::Int: visit.template operator()<BoundOp::Int>(); return true;
        default: return false;
    }
}

// Covers the one-operand operators as well as the two-operand ones. On false `bound` is left
// untouched, and Bind goes on to look for Assign, If, Then and Else.
bool BinaryOf(FormulaOp op, BoundOp& bound) {
    switch (op) {
        case FormulaOp::Add: bound = BoundOp::Add; return true;
        case FormulaOp::Subtract: bound = BoundOp::Subtract; return true;
        case FormulaOp::Multiply: bound = BoundOp::Multiply; return true;
        case FormulaOp::Divide: bound = BoundOp::Divide; return true;
        case FormulaOp::Power: bound = BoundOp::Power; return true;
        case FormulaOp::Root: bound = BoundOp::Root; return true;
        case FormulaOp::Equal: bound = BoundOp::Equal; return true;
        case FormulaOp::NotEqual: bound = BoundOp::NotEqual; return true;
        case FormulaOp::Greater: bound = BoundOp::Greater; return true;
        case FormulaOp::Less: bound = BoundOp::Less; return true;
        case FormulaOp::GreaterEqual: bound = BoundOp::GreaterEqual; return true;
        case FormulaOp::LessEqual: bound = BoundOp::LessEqual; return true;
        case FormulaOp::And: bound = BoundOp::And; return true;
        case FormulaOp::Or: bound = BoundOp::Or; return true;
        case FormulaOp::Negate: bound = BoundOp::Negate; return true;
        case FormulaOp::Not: bound = BoundOp::Not; return true;
        case FormulaOp::Abs: bound = BoundOp::Abs; return true;
        case FormulaOp::Int: bound = BoundOp::Int; return true;
        default: return false;
    }
}

// A double field: one load (the loops over the lanes would otherwise read vectors of bytes).
[[gnu::always_inline]] inline double ReadDouble(const std::uint8_t* bytes) { return le::LoadDouble(bytes); }

// A scaled integer field: the divisor is 1 when it has no decimals, which changes no value.
[[gnu::always_inline]] inline double ReadScaled(const std::uint8_t* bytes, double divisor) {
    // With two decimals the divisor is 100, so a stored 12345 reads as 123.45. ScaleLanes must
    // keep to a division as well: multiplying by a reciprocal could round differently and make a
    // block differ from a single record.
    return static_cast<double>(le::GetInt32(bytes)) / divisor;
}

// Where the processor has wider vectors, a clone made for them runs the divisions, most of the
// work of the block entry (a division is exact in every width).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QV_WIDER_VECTORS [[gnu::target_clones("avx2", "default")]]
#else
#define QV_WIDER_VECTORS
#endif

// Where the processor has AVX2, the block entries run a copy of the walk compiled for it, whose
// loops take four lanes at a time. It adds no fused multiply-add: every lane's arithmetic is the
// same operations, so the same bits, as alone.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QV_AVX2 __attribute__((target("avx2")))
#endif
// Combined with the processor's own answer, so it can turn the wide copy off but cannot force it
// on. It is a plain variable without locking: change it while no block is running on another
// thread.
[[maybe_unused]] bool gWideAllowed = true;

[[maybe_unused]] bool HasAvx2() {
#if defined(QV_AVX2)
    // The processor is asked once, on the first call. The switch is read on every call, so a
    // change takes effect with the next block.
    static const bool has = __builtin_cpu_supports("avx2");
    return has && gWideAllowed;
#else
    return false;
#endif
}

// Scaled integers of every lane, gathered first so that the conversions and divisions run as
// vector code (each lane divided exactly as alone).
QV_WIDER_VECTORS
void ScaleLanes(const std::int32_t* integers, double divisor, double* __restrict out) {
    // Runs over the full lane count even for a short block, so the caller must have filled every
    // element of `integers`.
    for (int k = 0; k < kBlockLanes; ++k) out[k] = static_cast<double>(integers[k]) / divisor;
}

// "/" of every lane: every lane divided (by 1 where the divisor is too small, which is then
// replaced by 0), so that the divisions run as vector code.
QV_WIDER_VECTORS
void DivideLanes(double* __restrict left, const double* __restrict right) {
    // Must agree lane by lane with DivideOrZero, which Run uses for the same step. For 6 / 0 the
    // lane computes 6 / 1 and then drops that quotient for 0. A NaN divisor does not count as
    // small, so the lane gives NaN.
    for (int k = 0; k < kBlockLanes; ++k) {
        const bool small = std::fabs(right[k]) < kFormulaSmallestDivisor;
        const double quotient = left[k] / (small ? 1.0 : right[k]);
        left[k] = small ? 0.0 : quotient;
    }
}

// A scaled field of every lane.
[[gnu::always_inline]] inline void ScaledLanes(const std::uint8_t* const* records, std::uint32_t offset,
                                               double divisor, double* __restrict out) {
    // Reads a record for every lane, including those past the block's count, so the caller has to
    // supply kBlockLanes readable record pointers.
    std::int32_t integers[kBlockLanes];
    for (int k = 0; k < kBlockLanes; ++k) integers[k] = le::GetInt32(records[k] + offset);
    ScaleLanes(integers, divisor, out);
}

// The same of the previous period's records: 0 (0 divided) for a lane without one.
[[gnu::always_inline]] inline void PreviousScaledLanes(const std::uint8_t* const* records, std::uint32_t offset,
                                                       double divisor, double* __restrict out) {
    std::int32_t integers[kBlockLanes];
    // A null pointer is allowed here, unlike for the current records. The 0 put in its place stays
    // 0 after the division, which matches what LeafValue gives for a missing previous record.
    for (int k = 0; k < kBlockLanes; ++k) integers[k] = records[k] != nullptr ? le::GetInt32(records[k] + offset) : 0;
    ScaleLanes(integers, divisor, out);
}

// The lanes whose value is not 0 (NaN included): where an IF goes on.
std::uint64_t NonZeroLanes(const double* values) {
    // Bit k stands for lane k, so kBlockLanes may not exceed 64, and the SSE2 loop needs it to be
    // even. Each pass yields two bits moved up by k: with lane 2 at 0 and lane 3 at 5, the pair
    // gives binary 10, which becomes bit 3.
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    for (int k = 0; k < kBlockLanes; k += 2) {
        const __m128d v = _mm_loadu_pd(values + k);
        mask |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmpneq_pd(v, zero))) << k;
    }
#else
    for (int k = 0; k < kBlockLanes; ++k) mask |= static_cast<std::uint64_t>(values[k] != 0.0) << k;
#endif
    return mask;
}

// The lanes whose value truncated toward zero is not 0: at least 1 away from 0 (NaN is not).
std::uint64_t WholeLanes(const double* values) {
    // Clearing the sign bit gives the absolute value, so one comparison serves both signs: -0.5
    // leaves its bit clear and -1.0 sets it. CheckAll uses this to judge a truncated result
    // without converting it to an integer.
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d one = _mm_set1_pd(1.0);
    for (int k = 0; k < kBlockLanes; k += 2) {
        const __m128d v = _mm_andnot_pd(sign, _mm_loadu_pd(values + k));
        mask |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmpge_pd(v, one))) << k;
    }
#else
    for (int k = 0; k < kBlockLanes; ++k) mask |= static_cast<std::uint64_t>(std::fabs(values[k]) >= 1.0) << k;
#endif
    return mask;
}

// A numeric operand of a record: a constant or a value field of the record or of its previous
// period's record (0 when there is none).
[[gnu::always_inline]] inline double LeafValue(BoundOp op, const BoundStep& s, const std::uint8_t* record,
                                               const std::uint8_t* previous) {
    // The kind is passed apart from the step because a fused operator keeps its operand's kind in
    // Leaf, while its own Op is the operator. The default case serves Constant.
    switch (op) {
        case BoundOp::Scaled: return ReadScaled(record + s.Offset, s.Value);
        case BoundOp::Double: return ReadDouble(record + s.Offset);
        case BoundOp::PreviousScaled: return previous != nullptr ? ReadScaled(previous + s.Offset, s.Value) : 0.0;
        case BoundOp::PreviousDouble: return previous != nullptr ? ReadDouble(previous + s.Offset) : 0.0;
        default: return s.Value;
    }
}

// The same operand of every lane.
[[gnu::always_inline]] inline void LeafLanes(BoundOp op, const BoundStep& s, const std::uint8_t* const* rec,
                                             const std::uint8_t* const* prev, double* __restrict out) {
    // The kind is chosen once, outside the loops, so each loop does the same work for every lane.
    // The results must match LeafValue lane by lane.
    switch (op) {
        case BoundOp::Scaled: ScaledLanes(rec, s.Offset, s.Value, out); return;
        case BoundOp::Double:
            for (int k = 0; k < kBlockLanes; ++k) out[k] = ReadDouble(rec[k] + s.Offset);
            return;
        case BoundOp::PreviousScaled: PreviousScaledLanes(prev, s.Offset, s.Value, out); return;
        case BoundOp::PreviousDouble:
            for (int k = 0; k < kBlockLanes; ++k) {
                out[k] = prev[k] != nullptr ? ReadDouble(prev[k] + s.Offset) : 0.0;
            }
            return;
        default:
            for (int k = 0; k < kBlockLanes; ++k) out[k] = s.Value;
            return;
    }
}

// Depends on the order of BoundOp: the constant and the value field kinds come first, ending with
// PreviousDouble. An operation inserted among them would be taken for an operand that Bind may
// fold into an operator.
bool IsNumericLeaf(BoundOp op) { return op <= BoundOp::PreviousDouble; }

// The left operand of a kFusedLeft step: a double field of the record or of its previous
// period's record (0 when there is none).
[[gnu::always_inline]] inline double LeftLeafValue(const BoundStep& s, const std::uint8_t* record,
                                                   const std::uint8_t* previous) {
    // The left operand travels in A (its kind) and B (its offset), because Offset, Value and Leaf
    // of the same step already describe the right one.
    const auto offset = static_cast<std::uint32_t>(s.B);
    if (static_cast<BoundOp>(s.A) == BoundOp::Double) return ReadDouble(record + offset);
    return previous != nullptr ? ReadDouble(previous + offset) : 0.0;
}

// Takes the kinds of both operands as template arguments, so the lane loop tests nothing but a
// missing previous record. The right side is either the constant in Value or a double of the
// current record; Bind folds a left operand in for no other right side.
template <BoundOp kOp, BoundOp kLeft, BoundOp kRight>
[[gnu::always_inline]] inline void PairLanesOf(const BoundStep& s, const std::uint8_t* const* rec,
                                               const std::uint8_t* const* prev, double* __restrict out) {
    const auto offset = static_cast<std::uint32_t>(s.B);
    for (int k = 0; k < kBlockLanes; ++k) {
        double left = 0.0;
        if constexpr (kLeft == BoundOp::Double) {
            left = ReadDouble(rec[k] + offset);
        } else {
            left = prev[k] != nullptr ? ReadDouble(prev[k] + offset) : 0.0;
        }
        double right = s.Value;
        if constexpr (kRight == BoundOp::Double) right = ReadDouble(rec[k] + s.Offset);
        out[k] = Binary<kOp>(left, right);
    }
}

// A kFusedLeft step over every lane: both operands read and the result written, no column of
// either pushed first.
[[gnu::always_inline]] inline void PairLanes(const BoundStep& s, const std::uint8_t* const* rec,
                                             const std::uint8_t* const* prev, double* __restrict out) {
    // Both kinds are the same for the whole step, so they are settled here once and one of the
    // four loops is picked for the operator.
    const bool previousLeft = static_cast<BoundOp>(s.A) == BoundOp::PreviousDouble;
    const bool constantRight = s.Leaf == BoundOp::Constant;
    WithBinary(s.Op, [&]<BoundOp kOp>() {
        if (previousLeft) {
            if (constantRight) {
                PairLanesOf<kOp, BoundOp::PreviousDouble, BoundOp::Constant>(s, rec, prev, out);
            } else {
                PairLanesOf<kOp, BoundOp::PreviousDouble, BoundOp::Double>(s, rec, prev, out);
            }
        } else if (constantRight) {
            PairLanesOf<kOp, BoundOp::Double, BoundOp::Constant>(s, rec, prev, out);
        } else {
            PairLanesOf<kOp, BoundOp::Double, BoundOp::Double>(s, rec, prev, out);
        }
    });
}

// The lanes of the first `count` records.
std::uint64_t LanesOf(int count) { return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1; }

// The result replaces the left column, which becomes the new top once the caller lowers the size.
// The two columns must be different ones, as __restrict promises. Division goes to its own
// function to run as vector code.
template <BoundOp kOp>
[[gnu::always_inline]] inline void BinaryLanes(double* __restrict left, const double* __restrict right) {
    if constexpr (kOp == BoundOp::Divide) {
        DivideLanes(left, right);
    } else {
        for (int k = 0; k < kBlockLanes; ++k) left[k] = Binary<kOp>(left[k], right[k]);
    }
}

template <BoundOp kOp>
[[gnu::always_inline]] inline void UnaryLanes(double* __restrict operand) {
    for (int k = 0; k < kBlockLanes; ++k) operand[k] = Unary<kOp>(operand[k]);
}

// The text of a code step in a record, cut as a stack slot holds it.
[[gnu::always_inline]] inline std::string_view CodeOf(const BoundStep& s, const std::uint8_t* record) {
    // The view points into the record itself and nothing is copied, so the record must stay in
    // place for as long as a slot refers to it.
    const char* bytes = reinterpret_cast<const char*>(record + s.Offset);
    std::size_t length = 0;  // up to the first zero byte (code fields are short: no call)
    while (length < s.Length && bytes[length] != 0) {
        ++length;
    }
    std::string_view text(bytes, length);
    // Bind has already raised negative arguments to 0, so this conversion cannot turn one into a
    // huge count.
    const auto a = static_cast<std::size_t>(s.A);
    // For the text 123456 and A = 2, the left cut gives 12 and the right cut gives 56. The middle
    // cut with B = 3 gives 345, since A counts from 0 there.
    switch (s.Op) {
        case BoundOp::CodeLeft: text = text.substr(0, a); break;
        // Asking for more characters than there are gives the whole text.
        case BoundOp::CodeRight: text = text.substr(text.size() > a ? text.size() - a : 0); break;
        case BoundOp::CodeMiddle:
            // The test comes first because substr throws when its start lies beyond the end. A
            // start past the text gives an empty text instead.
            text = a < text.size() ? text.substr(a, static_cast<std::size_t>(s.B)) : std::string_view();
            break;
        default: break;
    }
    // One byte less is kept for a text that will stand behind "$", so that the two together still
    // fit in a slot.
    return CutText(text, (s.Flag & kTextDollar) != 0 ? kSlotText - 1 : kSlotText);
}

// The text a slot holds: none for a number; behind its "$" for code field 2.
struct SlotText {
    // A text given a "$" is assembled here and the returned view points into it, so this object
    // must outlive the view.
    char buffer[kSlotText + 1];

    std::string_view Of(bool text, bool dollar, const char* bytes, std::uint32_t length) {
        // A slot holding a number has no meaningful pointer or length, so they are not looked at;
        // such a slot compares as an empty text.
        if (!text) {
            return {};
        }
        if (!dollar) {
            return {bytes, length};
        }
        buffer[0] = '$';
        // memcpy must not be given a null pointer even for zero bytes, and an empty text may come
        // without one.
        if (length > 0) {
            std::memcpy(buffer + 1, bytes, length);
        }
        return {buffer, length + 1U};
    }
};

// A comparison of the texts of two slots, as the flags of its step describe them.
[[gnu::always_inline]] inline double CompareTexts(const BoundStep& s, const char* leftBytes, std::uint32_t leftLength,
                                                  const char* rightBytes, std::uint32_t rightLength) {
    // Each side has its own buffer, since both may need the "$" put in front at the same time.
    SlotText left;
    SlotText right;
    const std::string_view l = left.Of((s.Flag & kLeftText) != 0, (s.Flag & kLeftDollar) != 0, leftBytes, leftLength);
    const std::string_view r =
        right.Of((s.Flag & kRightText) != 0, (s.Flag & kRightDollar) != 0, rightBytes, rightLength);
    // Just the left text decides this, whether its "$" came from code field 2 or was part of the
    // text itself. NotEqual does not take this branch: it compares the whole texts.
    if (s.Op == BoundOp::Equal && !l.empty() && l[0] == '$') {
        return FormulaTruth(ContainsNoCase(l, r));  // "=" on a text that begins with "$" looks inside it
    }
    const int order = CompareNoCase(l, r);
    switch (s.Op) {
        case BoundOp::Equal: return FormulaTruth(order == 0);
        case BoundOp::NotEqual: return FormulaTruth(order != 0);
        case BoundOp::Greater: return FormulaTruth(order > 0);
        case BoundOp::Less: return FormulaTruth(order < 0);
        case BoundOp::GreaterEqual: return FormulaTruth(order >= 0);
        // Stands for LessEqual, the one comparison left; Bind puts kCompareTexts on comparisons
        // alone.
        default: return FormulaTruth(order <= 0);
    }
}

// The text result of an end: the top's text without one leading "$".
void TextResult(const BoundStep& s, const char* bytes, std::uint32_t length, FormulaResult& result) {
    SlotText top;
    std::string_view text = top.Of((s.Flag & kRightText) != 0, (s.Flag & kRightDollar) != 0, bytes, length);
    // Takes off a "$" that Of added as well as one the text began with. Just one goes: "$$A"
    // becomes "$A".
    if (!text.empty() && text[0] == '$') {
        text.remove_prefix(1);
    }
    // The last byte of the field is left as a terminating zero. That relies on the caller having
    // zeroed the result, since no zero is written here. An empty text writes nothing, so Text[0]
    // keeps the table letter placed there before the call.
    text = CutText(text, FormulaResult::kTextWidth - 1);
    std::copy(text.begin(), text.end(), result.Text.begin());
}

// Depends on the six comparisons standing together in BoundOp, from Equal to LessEqual.
bool IsComparison(BoundOp op) { return op >= BoundOp::Equal && op <= BoundOp::LessEqual; }

}  // namespace

// Applies to every bound formula, from the next RunLanes or CheckLanes on. It does not reach the
// clones of ScaleLanes and DivideLanes, which are picked by processor alone.
void AllowWideBlockLanes(bool allow) { gWideAllowed = allow; }

// Does not refuse a formula: each early return leaves the Fail step set up at the top, so the
// formula still binds and gives no result when a run comes to that step.
void BoundFormula::BindCode(const FormulaInstruction& in, const BoundLayout& layout, BoundStep& step) {
    // A code field lies below the value fields and starts inside the record; otherwise the
    // evaluation fails where the operand stands.
    step.Op = BoundOp::Fail;
    // Marks a failure that also stops a logical run, unlike the Fail step an unusable assignment
    // target gets.
    step.Flag = kFailAlways;
    if (in.A < 1 || in.A >= layout.FirstValueField || static_cast<std::size_t>(in.A) > layout.Fields.size()) {
        return;
    }
    const FieldDescriptor& field = layout.Fields[static_cast<std::size_t>(in.A - 1)];
    // First and Last count from 1 and are both part of the field. A field that merely runs past
    // the record's end is accepted here and shortened below.
    if (field.First < 1 || field.Last < field.First || field.First > layout.RecordLength) {
        return;
    }
    // First 3 and Last 6 in a record of 5 bytes give start 2 and length min(4, 3) = 3, so CodeOf
    // cannot read past the record.
    const std::size_t start = field.First - 1U;
    step.Offset = static_cast<std::uint32_t>(start);
    step.Length = static_cast<std::uint16_t>(std::min<std::size_t>(field.Last - start, layout.RecordLength - start));
    step.Flag = in.ToNumber ? kTextToNumber : 0;
    switch (in.Op) {
        case FormulaOp::CodeLeft:
        case FormulaOp::CodeRight:
            step.Op = in.Op == FormulaOp::CodeLeft ? BoundOp::CodeLeft : BoundOp::CodeRight;
            // A negative count becomes 0 and yields an empty text.
            step.A = std::max(in.B, 0);
            break;
        case FormulaOp::CodeMiddle:
            step.Op = BoundOp::CodeMiddle;
            // The formula counts characters from 1 and the step from 0, so 3 becomes 2. Anything
            // below 1 is taken as the first character.
            step.A = std::max(in.B, 1) - 1;
            step.B = std::max(in.C, 0);
            break;
        default:
            step.Op = BoundOp::Code;
            // When VAL reads the field as a number the "$" is left off, as it would stand in front
            // of the digits.
            if (in.A == 2 && !in.ToNumber) {
                step.Flag = kTextDollar;  // code field 2 compares by containment
            }
            break;
    }
}

// Returns true on every path: a value that cannot be read counts as 0 and does not make the
// formula unfit for steps.
bool BoundFormula::BindValue(std::int32_t n, bool previous, const BoundLayout& layout, BoundStep& step) {
    step = BoundStep{};  // a constant 0 unless the field's bytes lie in the record
    // With FirstValueField 5, value 3 is field 7, found at Fields[6]. The sum is made in 64 bits
    // so that a very large n fails the range test instead of overflowing.
    const std::int64_t k = static_cast<std::int64_t>(layout.FirstValueField) + n - 1;
    if (k < layout.FirstValueField || k > layout.LastField || k < 1 ||
        k > static_cast<std::int64_t>(layout.Fields.size())) {
        return true;
    }
    // A negative PreviousLength means no previous record can be read, and the value is then a
    // constant 0.
    const std::int64_t length = previous ? layout.PreviousLength : static_cast<std::int64_t>(layout.RecordLength);
    const FieldDescriptor& field = layout.Fields[static_cast<std::size_t>(k - 1)];
    const bool scaled = field.Type == kFieldScaled32;
    // The bytes actually loaded are checked, whatever width the field claims. A double starting at
    // First 97 needs 96 + 8 = 104 bytes, so in a record of 100 it is bound as 0. The run does no
    // bounds check of its own.
    const std::int64_t need = scaled ? 4 : 8;
    if (length < 0 || field.First < 1 || field.Last < field.First || field.Last > length ||
        field.First - 1 + need > length) {
        return true;
    }
    step.Offset = field.First - 1U;
    if (scaled) {
        step.Op = previous ? BoundOp::PreviousScaled : BoundOp::Scaled;
        // The divisor travels in Value, which a step otherwise uses for its constant.
        step.Value = field.Decimals > 0 ? PowerOfTen(field.Decimals) : 1.0;
    } else {
        step.Op = previous ? BoundOp::PreviousDouble : BoundOp::Double;
    }
    // Set only when a previous field was really bound. An operand that fell back to 0 does not
    // count as reading the previous record.
    readsPrevious_ = readsPrevious_ || previous;
    return true;
}

// False means the steps cannot express this operand, and Bind then gives up on the whole formula.
// True with the step left as it was reset means a constant 0.
bool BoundFormula::BindOperand(const FormulaInstruction& instruction, const BoundLayout& layout, BoundStep& step) {
    step = BoundStep{};
    switch (instruction.Op) {
        case FormulaOp::Number: step.Value = instruction.Number; return true;
        case FormulaOp::Text:
        case FormulaOp::AreaCell: {  // outside extraction formulas an estimation cell is its own text
            const std::string_view text = CutText(program_.TextOf(instruction), kSlotText);
            if (instruction.ToNumber) {
                // The text is fixed, so its number is worked out now and the run sees an ordinary
                // constant.
                step.Value = LeadingNumber(text);
            } else {
                step.Op = BoundOp::Text;
                // Kept as an offset into the texts of program_, the member copy, and added to
                // their start again at run time. TextOf must therefore return a view into those
                // same texts.
                step.Offset = static_cast<std::uint32_t>(text.data() - program_.Texts().data());
                step.Length = static_cast<std::uint16_t>(text.size());
            }
            return true;
        }
        case FormulaOp::Code:
        case FormulaOp::CodeLeft:
        case FormulaOp::CodeRight:
        case FormulaOp::CodeMiddle: BindCode(instruction, layout, step); return true;
        // Period and year become constants of the steps, so a change of either calls for a new
        // Bind.
        case FormulaOp::Period:
        case FormulaOp::Month: step.Value = layout.Period; return true;
        case FormulaOp::Year: step.Value = layout.Year; return true;
        case FormulaOp::Value: return BindValue(instruction.A, false, layout, step);
        case FormulaOp::QualifiedValue: {
            if (instruction.C != 0 && instruction.C != layout.Year) {
                return true;  // another year's data is not in this task: 0
            }
            int period = layout.Period;
            switch (instruction.Qualifier) {
                case PeriodQualifier::None: break;
                case PeriodQualifier::Absolute: period = instruction.B; break;
                // With layout period 5 and B = -1 this gives period 4, the previous one.
                case PeriodQualifier::Relative: period = layout.Period + instruction.B; break;
                case PeriodQualifier::Unreadable: return true;
            }
            // Tested before the range and PeriodsNamed, so a qualifier that names the current
            // period reads the current record even when periods are not named.
            if (period == layout.Period) {
                return BindValue(instruction.A, false, layout, step);
            }
            if (period < 1 || period > kMaxPeriod || !layout.PeriodsNamed) {
                return true;  // no such database: 0
            }
            // Just one other period can be read through steps. With layout period 5, period 4
            // binds to the previous record while 3 or 6 returns false and leaves the formula
            // without steps.
            return period == layout.Period - 1 && BindValue(instruction.A, true, layout, step);
        }
        default: return false;
    }
}

// Copies the program and the layout's values, so the formula does not depend on the caller's
// layout afterwards. May be called again, since the steps and flags are reset first. On any
// refusal steps_ is empty and compact_ false, and running in that state would read steps that do
// not exist.
void BoundFormula::Bind(const FormulaProgram& program, const BoundLayout& layout) {
    program_ = program;
    fields_.assign(layout.Fields.begin(), layout.Fields.end());
    first_ = layout.FirstValueField;
    last_ = layout.LastField;
    recordLength_ = layout.RecordLength;
    year_ = layout.Year;
    period_ = layout.Period;
    periodsNamed_ = layout.PeriodsNamed;
    previousLength_ = layout.PreviousLength;
    steps_.clear();
    compact_ = false;
    readsPrevious_ = false;
    // Worked out before the checks below, so it also holds for a program that is then refused.
    readsQualified_ = std::any_of(program_.Instructions().begin(), program_.Instructions().end(),
                                  [](const FormulaInstruction& i) { return i.Op == FormulaOp::QualifiedValue; });
    const bool aggregation = program_.Dialect() == FormulaDialect::Aggregation;
    // These checks are what the run relies on: it pushes and pops without testing the depth.
    // Nothing may be bound past this point without them.
    if (!program_.Valid() || (program_.Dialect() != FormulaDialect::Record && !aggregation) ||
        !program_.StackFits(false)) {
        return;
    }
    const std::vector<FormulaInstruction>& code = program_.Instructions();
    // Gives the first step of each instruction, since folding and plain assignments make the two
    // counts differ. The extra entry is for a condition that jumps past the last instruction. An
    // instruction that adds no step maps to the step that follows.
    std::vector<std::uint32_t> stepOf(code.size() + 1, 0);
    // The target, the stack, the current type and which slots hold texts follow the instructions
    // alone: the walk is straight from its start or from the reset of an IF, and a THEN or ELSE
    // ends it.
    bool targetSet = false;
    std::int32_t target = 0;
    char targetTable = 0;
    bool textType = false;
    std::vector<std::uint8_t> slots;  // per slot: kRightText, with kRightDollar
    // Mirrors what the run does at an IF, where the stack is emptied. If the two drifted apart,
    // the flags written into later steps would describe the wrong slots.
    const auto reset = [&] {
        targetSet = false;
        target = 0;
        textType = false;
        slots.clear();
    };
    const auto end = [&] {
        BoundStep step;
        step.Op = BoundOp::End;
        // Everything the end of a run needs to know is fixed here: whether a value is on the
        // stack, whether it counts as text, and how the top slot holds that text.
        step.Flag = slots.empty() ? kEndEmpty : static_cast<std::uint8_t>((textType ? kEndText : 0) | slots.back());
        // An aggregation formula's target is its cell's index - 1, with the table's letter.
        step.Offset = static_cast<std::uint32_t>(targetSet ? target - (aggregation ? 1 : 0) : 0);
        step.A = targetSet ? targetTable : 0;
        steps_.push_back(step);
        reset();
    };
    for (std::size_t i = 0; i < code.size(); ++i) {
        const FormulaInstruction& in = code[i];
        stepOf[i] = static_cast<std::uint32_t>(steps_.size());
        BoundStep step;
        if (in.Op == FormulaOp::Value || in.Op == FormulaOp::QualifiedValue) {
            // The first value after a start or an IF names the target, and later ones are operands
            // only. It is still pushed like the others; that does no harm, as the result is taken
            // from the top.
            if (!targetSet) {
                targetSet = true;
                target = in.A;
                targetTable = in.Table;
            }
        }
        // Depends on the order of FormulaOp, in which the operands come before the operators and
        // end with CodeMiddle.
        if (in.Op <= FormulaOp::CodeMiddle) {
            if (!BindOperand(in, layout, step)) {
                steps_.clear();
                readsPrevious_ = false;
                return;
            }
            // A text operand makes the type text unless VAL reads its number.
            const bool text = !in.ToNumber && (in.Op == FormulaOp::Text || in.Op == FormulaOp::AreaCell ||
                                               (in.Op >= FormulaOp::Code && in.Op <= FormulaOp::CodeMiddle));
            // Follows the latest operand, not the whole expression: after a text and then a number
            // the type is number.
            textType = text;
            const bool dollar = step.Op == BoundOp::Code && (step.Flag & kTextDollar) != 0;
            // Uses the right-hand flag bits, so the top slot's entry can be merged unchanged into
            // a comparison's flags or an end's.
            slots.push_back(text ? static_cast<std::uint8_t>(kRightText | (dollar ? kRightDollar : 0)) : 0);
            steps_.push_back(step);
            continue;
        }
        if (BinaryOf(in.Op, step.Op)) {
            // The type of the latest operand decides. A number compared with a text on its right
            // is a comparison of texts, the number counting as an empty one. A text with a number
            // on its right is compared by value, the text counting as 0.0.
            if (IsComparison(step.Op) && textType) {
                const std::uint8_t left = slots[slots.size() - 2];
                const std::uint8_t right = slots.back();
                step.Flag = static_cast<std::uint8_t>(kCompareTexts | ((left & kRightText) != 0 ? kLeftText : 0) |
                                                      ((left & kRightDollar) != 0 ? kLeftDollar : 0) |
                                                      (right & (kRightText | kRightDollar)));
            }
            // Comparisons and logic give a number; arithmetic keeps the type it received.
            if (IsComparison(step.Op) || step.Op == BoundOp::And || step.Op == BoundOp::Or || step.Op == BoundOp::Not) {
                textType = false;
            }
            // Two slots become one: the right one goes here, and the left one is marked as a
            // number further down, where the result will stand.
            if (in.Op <= FormulaOp::Root) {
                slots.pop_back();
            }
            if (in.Op <= FormulaOp::Root || IsComparison(step.Op)) {
                // A constant or value field just pushed is read by the operator itself (not by a
                // comparison of texts). No walk starts at it: a walk starts with an empty stack,
                // and the operator needs two.
                if (step.Flag == 0 && !steps_.empty() && IsNumericLeaf(steps_.back().Op)) {
                    const BoundStep leaf = steps_.back();
                    steps_.pop_back();
                    // The operator now sits where its operand was, one step earlier than noted at
                    // the top of the loop.
                    stepOf[i] = static_cast<std::uint32_t>(steps_.size());
                    step.Flag = kFusedRight;
                    step.Leaf = leaf.Op;
                    step.Offset = leaf.Offset;
                    step.Value = leaf.Value;
                    // A double field pushed just before it is the left operand: the operator
                    // pushes in its place. A walk may start there, and then starts at the operator.
                    if ((leaf.Op == BoundOp::Constant || leaf.Op == BoundOp::Double) && !steps_.empty() &&
                        (steps_.back().Op == BoundOp::Double || steps_.back().Op == BoundOp::PreviousDouble)) {
                        // A double at offset 8 plus a double at offset 16 shrinks from three steps
                        // to one: Add with A = Double, B = 8, Leaf = Double and Offset = 16. A and
                        // B hold a kind and an offset but no divisor, so a scaled left operand
                        // stays a step of its own.
                        step.Flag |= kFusedLeft;
                        step.A = static_cast<std::int32_t>(steps_.back().Op);
                        step.B = static_cast<std::int32_t>(steps_.back().Offset);
                        steps_.pop_back();
                        // This is also the index recorded for the left operand's instruction, so
                        // an IF that jumps to that instruction lands on the fused step.
                        stepOf[i] = static_cast<std::uint32_t>(steps_.size());
                    }
                }
            }
            // An operator's result has no text, whatever its operands were. Arithmetic may still
            // leave textType set, and an end reached that way gives an empty text.
            slots.back() = 0;
            steps_.push_back(step);
            continue;
        }
        switch (in.Op) {
            case FormulaOp::Assign: {
                // The caller stores into the target: it must be one of the value fields.
                const std::int64_t k = static_cast<std::int64_t>(first_) + target - 1;
                // A usable target adds no step, as the value is handed back with its target at the
                // end. The Fail step carries no kFailAlways, so a logical run, which does not
                // report a target, passes over it.
                if (!targetSet || target < 1 || k > last_ || k > static_cast<std::int64_t>(fields_.size())) {
                    step.Op = BoundOp::Fail;
                    steps_.push_back(step);
                }
                break;
            }
            case FormulaOp::If:
                step.Op = BoundOp::If;
                // Flag 1 says that a false condition goes on at another step; with 0 the
                // evaluation ends there without a result.
                step.Flag = in.B != 0 ? 1 : 0;
                step.Offset = static_cast<std::uint32_t>(in.A);  // an instruction until the steps are known
                steps_.push_back(step);
                reset();
                break;
            case FormulaOp::Then:
            case FormulaOp::Else: end(); break;
            default:
                steps_.clear();
                readsPrevious_ = false;
                return;
        }
    }
    end();
    // A false condition with no THEN after it goes on at the end with an empty stack.
    stepOf[code.size()] = static_cast<std::uint32_t>(steps_.size());
    // The call above has just emptied the slots, so this second End is flagged kEndEmpty and gives
    // no result.
    end();
    // Jumps lead to instructions whose steps did not exist when the IF was bound, so they can be
    // translated only now. Until this loop has run, Offset of an If is an instruction index and
    // must not be followed.
    for (BoundStep& step : steps_) {
        if (step.Op == BoundOp::If) {
            step.Offset = stepOf[step.Offset];
        }
    }
    // Set last, so that a formula refused halfway does not look ready to run.
    compact_ = true;
}

// Evaluates one record and returns the kind of result, kResultNone when nothing is to be stored.
// `previous` may be null, and its fields then read as 0. With `logical` the value comes back as an
// integer and the target is not filled in.
int BoundFormula::Run(const std::uint8_t* record, const std::uint8_t* previous, FormulaResult& result,
                      bool logical) const {
    // TextResult counts on these zeros for the end of its text.
    result = FormulaResult{};
    double stack[kSlots];
    const char* texts[kSlots];
    std::uint32_t lengths[kSlots];
    int size = 0;
    const BoundStep* steps = steps_.data();
    // Has no end test: the list closes with End steps and jumps stay inside it, so one of the
    // returns below is reached.
    for (std::size_t pc = 0;; ++pc) {
        const BoundStep& s = steps[pc];
        switch (s.Op) {
            case BoundOp::Constant: stack[size++] = s.Value; continue;
            case BoundOp::Scaled: stack[size++] = ReadScaled(record + s.Offset, s.Value); continue;
            case BoundOp::Double: stack[size++] = ReadDouble(record + s.Offset); continue;
            case BoundOp::PreviousScaled:
                stack[size++] = previous != nullptr ? ReadScaled(previous + s.Offset, s.Value) : 0.0;
                continue;
            case BoundOp::PreviousDouble:
                stack[size++] = previous != nullptr ? ReadDouble(previous + s.Offset) : 0.0;
                continue;
            case BoundOp::Text:
                // Gives the text a numeric value as well, which arithmetic, an IF or a logical
                // result would read.
                stack[size] = 0.0;
                texts[size] = program_.Texts().data() + s.Offset;
                lengths[size] = s.Length;
                ++size;
                continue;
            case BoundOp::Code:
            case BoundOp::CodeLeft:
            case BoundOp::CodeRight:
            case BoundOp::CodeMiddle: {
                const std::string_view text = CodeOf(s, record);
                if ((s.Flag & kTextToNumber) != 0) {
                    stack[size] = LeadingNumber(text);
                } else {
                    stack[size] = 0.0;
                    texts[size] = text.data();
                    lengths[size] = static_cast<std::uint32_t>(text.size());
                }
                ++size;
                continue;
            }
            case BoundOp::Fail:
                if (!logical || (s.Flag & kFailAlways) != 0) {
                    return kResultNone;
                }
                continue;
            case BoundOp::If:
                // NaN is not equal to 0, so it counts as true here, as it does in NonZeroLanes.
                if (stack[size - 1] == 0.0) {
                    if (s.Flag == 0) {
                        return kResultNone;  // false without ELSE: nothing to store
                    }
                    // One less than the goal because the loop adds one before the next step: for
                    // step 7, pc becomes 6.
                    pc = s.Offset - 1U;
                }
                // Reached whether the condition held or not, so both branches begin with an empty
                // stack, as Bind assumed.
                size = 0;
                continue;
            case BoundOp::End:
                if ((s.Flag & kEndEmpty) != 0) {
                    return kResultNone;
                }
                // Comes before the text case, so a text result gives a logical run 0, the value
                // stored in its slot.
                if (logical) {
                    result.Integer = TruncateToInteger(stack[size - 1]);
                    return kResultInteger;
                }
                result.Target = static_cast<std::int32_t>(s.Offset);
                result.Text[0] = static_cast<char>(s.A);
                if ((s.Flag & kEndText) != 0) {
                    TextResult(s, texts[size - 1], lengths[size - 1], result);
                    return kResultText;
                }
                result.Number = stack[size - 1];
                return kResultNumber;
            default: break;
        }
        // What is left are operators. Bind folds operands only into steps without flags, so a
        // comparison of texts finds both of its sides on the stack.
        if ((s.Flag & kCompareTexts) != 0) {
            stack[size - 2] = CompareTexts(s, texts[size - 2], lengths[size - 2], texts[size - 1], lengths[size - 1]);
            --size;
        } else if ((s.Flag & kFusedRight) != 0) {
            if ((s.Flag & kFusedLeft) != 0) {
                // Pushing the left operand first makes this form look like the one with only the
                // right operand folded in, and the line that computes the result serves both.
                stack[size++] = LeftLeafValue(s, record, previous);
            }
            const double right = LeafValue(s.Leaf, s, record, previous);
            WithBinary(s.Op, [&]<BoundOp kOp>() { stack[size - 1] = Binary<kOp>(stack[size - 1], right); });
        } else if (!WithBinary(s.Op, [&]<BoundOp kOp>() {
                       stack[size - 2] = Binary<kOp>(stack[size - 2], stack[size - 1]);
                       --size;
                   })) {
            WithUnary(s.Op, [&]<BoundOp kOp>() { stack[size - 1] = Unary<kOp>(stack[size - 1]); });
        }
    }
}

// Follows one path at a time for a set of lanes and sets aside the lanes that branch off at an IF.
// `end` receives the End step, the lanes that reached it and the slot of their result. Set-aside
// paths can reuse the same columns, because each begins with an empty stack. `lanes` is working
// memory, so two calls must not share it at the same time.
template <typename End>
[[gnu::always_inline]] inline void BoundFormula::Walk(const std::uint8_t* const* rec, const std::uint8_t* const* prev, std::uint64_t all,
                        bool logical, BoundLanes& lanes, End&& end) const {
    // Every loop runs over all kBlockLanes lanes, a fixed count the compiler turns into vector
    // code; the lanes past the block's records give nothing.
    constexpr int n = kBlockLanes;
    // The one walk to begin with: every wanted lane at step 0.
    lanes.PendingSteps.assign(1, 0);
    lanes.PendingLanes.assign(1, all);
    const BoundStep* steps = steps_.data();
    while (!lanes.PendingSteps.empty()) {
        std::size_t pc = lanes.PendingSteps.back();
        std::uint64_t mask = lanes.PendingLanes.back();
        lanes.PendingSteps.pop_back();
        lanes.PendingLanes.pop_back();
        int size = 0;
        // Every step runs over all the records (a few more than the walk needs, with no branch per
        // record); `mask` says whose walk it is.
        for (bool walking = true; walking; ++pc) {
            const BoundStep& s = steps[pc];
            // The column just above the current top, where a push writes.
            double* top = lanes.Slots[size];
            switch (s.Op) {
                case BoundOp::Constant:
                case BoundOp::Scaled:
                case BoundOp::Double:
                case BoundOp::PreviousScaled:
                case BoundOp::PreviousDouble:
                    LeafLanes(s.Op, s, rec, prev, top);
                    ++size;
                    continue;
                case BoundOp::Text:
                    for (int k = 0; k < n; ++k) {
                        top[k] = 0.0;
                        lanes.Texts[size][k] = program_.Texts().data() + s.Offset;
                        lanes.Lengths[size][k] = s.Length;
                    }
                    ++size;
                    continue;
                case BoundOp::Code:
                case BoundOp::CodeLeft:
                case BoundOp::CodeRight:
                case BoundOp::CodeMiddle:
                    for (int k = 0; k < n; ++k) {
                        // Runs for lanes past the block's count too, so their record pointers must
                        // be readable here as well.
                        const std::string_view text = CodeOf(s, rec[k]);
                        if ((s.Flag & kTextToNumber) != 0) {
                            top[k] = LeadingNumber(text);
                        } else {
                            top[k] = 0.0;
                            lanes.Texts[size][k] = text.data();
                            lanes.Lengths[size][k] = static_cast<std::uint32_t>(text.size());
                        }
                    }
                    ++size;
                    continue;
                case BoundOp::Fail:
                    // Stops this path only. Its lanes are not reported to `end`, while paths set
                    // aside earlier are still walked.
                    walking = logical && (s.Flag & kFailAlways) == 0;
                    continue;
                case BoundOp::If: {
                    const std::uint64_t taken = NonZeroLanes(lanes.Slots[size - 1]);
                    // With mask 1111 and taken 0101, lanes 1 and 3 go to the other branch and
                    // lanes 0 and 2 carry on. `taken` covers all lanes, also those of other paths,
                    // hence the masking on both sides.
                    const std::uint64_t otherwise = mask & ~taken;
                    // Without an ELSE the false lanes are simply dropped and so have no result, as
                    // in Run.
                    if (otherwise != 0 && s.Flag != 0) {
                        lanes.PendingSteps.push_back(s.Offset);
                        lanes.PendingLanes.push_back(otherwise);
                    }
                    mask &= taken;
                    walking = mask != 0;
                    size = 0;
                    continue;
                }
                case BoundOp::End:
                    walking = false;
                    if ((s.Flag & kEndEmpty) == 0) {
                        end(s, mask, size - 1);
                    }
                    continue;
                default: break;
            }
            if ((s.Flag & kCompareTexts) != 0) {
                double* left = lanes.Slots[size - 2];
                for (int k = 0; k < n; ++k) {
                    left[k] = CompareTexts(s, lanes.Texts[size - 2][k], lanes.Lengths[size - 2][k],
                                           lanes.Texts[size - 1][k], lanes.Lengths[size - 1][k]);
                }
                --size;
            } else if ((s.Flag & kFusedLeft) != 0) {
                // Tested before kFusedRight because such a step carries both flags. It pushes its
                // result as a new column, where the left operand would have stood.
                PairLanes(s, rec, prev, lanes.Slots[size]);
                ++size;
            } else if ((s.Flag & kFusedRight) != 0) {
                double* left = lanes.Slots[size - 1];
                // No column is filled for a constant; the loop reads the one value for every lane.
                if (s.Leaf == BoundOp::Constant) {
                    const double right = s.Value;
                    WithBinary(s.Op, [&]<BoundOp kOp>() {
                        for (int k = 0; k < n; ++k) left[k] = Binary<kOp>(left[k], right);
                    });
                } else {
                    // The column above the top, where the operand would have been pushed.
                    double* right = lanes.Slots[size];
                    // This column is within the stack's limit: the unfolded operand would have
                    // been pushed there, and Bind checked the depth with it included.
                    LeafLanes(s.Leaf, s, rec, prev, right);
                    WithBinary(s.Op, [&]<BoundOp kOp>() { BinaryLanes<kOp>(left, right); });
                }
            } else if (!WithBinary(s.Op, [&]<BoundOp kOp>() {
                           BinaryLanes<kOp>(lanes.Slots[size - 2], lanes.Slots[size - 1]);
                           --size;
                       })) {
                WithUnary(s.Op, [&]<BoundOp kOp>() { UnaryLanes<kOp>(lanes.Slots[size - 1]); });
            }
        }
    }
}

// Gives for each record what Run gives, at most kBlockLanes records per call; a larger count is
// cut and the rest of `results` and `kinds` stays unwritten. Both pointer arrays need kBlockLanes
// entries. Those in `records` must all be readable, even for a short block, while those in
// `previous` may be null.
void BoundFormula::RunLanes(const std::uint8_t* const* records, const std::uint8_t* const* previous, int count,
                            FormulaResult* results, int* kinds, bool logical, BoundLanes& lanes) const {
#if defined(QV_AVX2)
    if (HasAvx2()) {
        RunLanesAvx2(records, previous, count, results, kinds, logical, lanes);
        return;
    }
#endif
    RunAll(records, previous, count, results, kinds, logical, lanes);
}

// Answers as a logical run would, in bit masks instead of results. The demands on the pointer
// arrays are those of RunLanes.
BlockChecks BoundFormula::CheckLanes(const std::uint8_t* const* records, const std::uint8_t* const* previous,
                                     int count, BoundLanes& lanes) const {
#if defined(QV_AVX2)
    if (HasAvx2()) {
        return CheckLanesAvx2(records, previous, count, lanes);
    }
#endif
    return CheckAll(records, previous, count, lanes);
}

#if defined(QV_AVX2)
// RunAll and Walk are forced inline, so their loops are compiled inside this function for AVX2.
// Were they called as ordinary functions, the loops would run in their general build.
QV_AVX2 void BoundFormula::RunLanesAvx2(const std::uint8_t* const* records, const std::uint8_t* const* previous,
                                        int count, FormulaResult* results, int* kinds, bool logical,
                                        BoundLanes& lanes) const {
    RunAll(records, previous, count, results, kinds, logical, lanes);
}

QV_AVX2 BlockChecks BoundFormula::CheckLanesAvx2(const std::uint8_t* const* records,
                                                 const std::uint8_t* const* previous, int count,
                                                 BoundLanes& lanes) const {
    return CheckAll(records, previous, count, lanes);
}
#endif

[[gnu::always_inline]] inline void BoundFormula::RunAll(const std::uint8_t* const* records,
                                                        const std::uint8_t* const* previous, int count,
                                                        FormulaResult* results, int* kinds, bool logical,
                                                        BoundLanes& lanes) const {
    if (count <= 0) {
        return;
    }
    count = std::min(count, kBlockLanes);
    // Zeroed in one go, which requires that zero bytes make a valid empty FormulaResult.
    // TextResult relies on it for the end of its text.
    std::memset(static_cast<void*>(results), 0, static_cast<std::size_t>(count) * sizeof(FormulaResult));
    // Lanes that fail, or meet a false condition without an ELSE, are not reported to `end` and
    // keep this kind.
    std::fill(kinds, kinds + count, kResultNone);
    const std::uint64_t all = LanesOf(count);
    // `end` may be called several times, once per path that reaches a value. The masks of those
    // calls do not overlap, so no lane is written twice.
    Walk(records, previous, all, logical, lanes, [&](const BoundStep& s, std::uint64_t mask, int at) {
        const double* values = lanes.Slots[at];
        // When no lane has branched off or failed, a plain loop over the records replaces the walk
        // over mask bits.
        if (logical && mask == all) {
            for (int k = 0; k < count; ++k) {
                results[k].Integer = TruncateToInteger(values[k]);
                kinds[k] = kResultInteger;
            }
            return;
        }
        // Clears the lowest set bit on each pass: mask 1010 gives lane 1, then lane 3. Lanes past
        // the count are not in the mask, so nothing is written beyond the arrays.
        for (std::uint64_t m = mask; m != 0; m &= m - 1) {
            const int k = __builtin_ctzll(m);
            if (logical) {
                results[k].Integer = TruncateToInteger(values[k]);
                kinds[k] = kResultInteger;
                continue;
            }
            results[k].Target = static_cast<std::int32_t>(s.Offset);
            results[k].Text[0] = static_cast<char>(s.A);
            if ((s.Flag & kEndText) != 0) {
                TextResult(s, lanes.Texts[at][k], lanes.Lengths[at][k], results[k]);
                kinds[k] = kResultText;
            } else {
                results[k].Number = values[k];
                kinds[k] = kResultNumber;
            }
        }
    });
}

[[gnu::always_inline]] inline BlockChecks BoundFormula::CheckAll(const std::uint8_t* const* records,
                                                                const std::uint8_t* const* previous, int count,
                                                                BoundLanes& lanes) const {
    BlockChecks checks;
    if (count <= 0) {
        return checks;
    }
    Walk(records, previous, LanesOf(std::min(count, kBlockLanes)), true, lanes,
         [&](const BoundStep&, std::uint64_t mask, int at) {
             // Evaluated collects the lanes that reached a value, and Holds those among them whose
             // value does not truncate to 0. Values 0.5, -2 and NaN set all three bits in
             // Evaluated but only the second in Holds. A lane that failed is in neither, which
             // tells it apart from one that came out false.
             checks.Evaluated |= mask;
             checks.Holds |= WholeLanes(lanes.Slots[at]) & mask;
         });
    return checks;
}

}  // namespace qv
