#include "aggregation/core/evaluator/BdsQz.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/context/TaskContext.h"
#include "core/store/RecordFileFormat.h"

namespace qv::sumbrant {

namespace {

constexpr int kTableCount = 25;  // table letters A to Y
constexpr std::size_t kCellBytes = sizeof(double);
// The most a run reads ahead of the previous period's records at a time.
constexpr std::size_t kPreviousAheadBytes = std::size_t{256} << 10;

// The whole cells of `length` bytes (none for nullptr), copied: a record inside a block need not
// lie on a double's boundary.
std::span<const double> CopyCells(const std::uint8_t* bytes, std::size_t length, std::vector<double>& into) {
    into.assign(bytes != nullptr ? length / kCellBytes : 0, 0.0);
    if (!into.empty()) {
        std::memcpy(into.data(), bytes, into.size() * kCellBytes);
    }
    return into;
}

}  // namespace

BdsQz::BdsQz() : lanes_(std::make_unique<BoundLanes>()) {}

BdsQz::~BdsQz() {
    CloseAggPreviousPeriod();
}

int BdsQz::EvaluateAggFormula(const FormulaProgram& program, std::span<const double> record, FormulaResult& result,
                              int mode) {
    qv::BdsQz::SetPeriod(Context().CurrentPeriod);
    return qv::BdsQz::EvaluateAggregationFormula(program, record, PreviousRecord(), result, mode);
}

int BdsQz::EvaluateAggFormula(std::string_view compiled, std::span<const double> record, FormulaResult& result,
                              int mode) {
    scratch_.Decode(compiled, FormulaDialect::Aggregation);
    return EvaluateAggFormula(scratch_, record, result, mode);
}

int BdsQz::EvaluateAggInterTableFormula(const FormulaProgram& program,
                                        std::span<const std::span<const double>> tables, FormulaResult& result,
                                        int mode) {
    qv::BdsQz::SetPeriod(Context().CurrentPeriod);
    return qv::BdsQz::EvaluateAggregationTables(program, tables, result, mode);
}

int BdsQz::EvaluateAggInterTableFormula(std::string_view compiled, std::span<const std::span<const double>> tables,
                                        FormulaResult& result, int mode) {
    scratch_.Decode(compiled, FormulaDialect::Aggregation);
    return EvaluateAggInterTableFormula(scratch_, tables, result, mode);
}

int BdsQz::OpenAggPreviousPeriod(int n) {
    CloseAggPreviousPeriod();
    const int period = Context().CurrentPeriod;
    // No previous period in an annual task or the first month or quarter (the previous year is
    // not looked at).
    if (period <= 1 || period > 12 || n < 1 || n > kTableCount) {
        return 0;
    }
    char name[16];
    std::snprintf(name, sizeof name, "HZBDATA.%02d%c", period - 1, 'A' + n - 1);
    const int opened = previousFile_.Open(name, Context().DataFolder, kAccessRead);
    if (opened <= 0) {
        previousFile_.Close();
        // Not there: no previous period. There but not to be read: no answer of any unit's; a
        // header refused is a damaged file.
        if (opened != -ENOENT) previousUnread_ = Context().DataFolder + name;
        previousDamaged_ = opened == 0;
        return 0;
    }
    const std::int32_t count = previousFile_.RecordCount();
    const std::size_t length = previousFile_.RecordLength();
    // Not a value file (no cell in a record), or cut short of the records it counts: damaged,
    // not empty, for every unit alike.
    if (length < kCellBytes || !previousFile_.HoldsItsRecords()) {
        previousUnread_ = previousFile_.Path();
        previousDamaged_ = true;
        previousFile_.Close();
        return 0;
    }
    if (count <= 0) {
        previousFile_.Close();
        return 0;
    }
    previousCount_ = count;
    previousBytes_.assign(length, 0);
    previousRecord_.assign(length / kCellBytes, 0.0);
    return count;
}

int BdsQz::ReadAggPreviousPeriodRecord(int u) {
    loaded_ = false;
    const int last = lastUnit_;
    lastUnit_ = u;
    if (previousCount_ == 0 || u < 1 || u > previousCount_) {
        return 0;
    }
    const std::size_t length = previousBytes_.size();
    if (u >= block_.FirstUnit && u < block_.FirstUnit + block_.Count) {
        // A unit of the block prepared last: its previous record is read already (or found
        // missing), and is not read again.
        const std::uint8_t* previous = block_.Previous[u - block_.FirstUnit];
        if (previous == nullptr) {
            return 0;
        }
        std::memcpy(previousBytes_.data(), previous, length);
    } else {
        if (last > 0 && u == last + 1 && (u < aheadFirst_ || u >= aheadFirst_ + aheadCount_)) {
            // The next unit of a run: read a block of the units from it on in one call.
            const int most = std::max(1, static_cast<int>(kPreviousAheadBytes / length));
            const int count = std::min(most, previousCount_ - u + 1);
            ahead_.resize_for_overwrite(static_cast<std::size_t>(count) * length);
            aheadFirst_ = u;
            aheadCount_ = std::max(0, previousFile_.ReadRecords(u, ahead_.data(), count));
        }
        if (u >= aheadFirst_ && u < aheadFirst_ + aheadCount_) {
            std::memcpy(previousBytes_.data(), ahead_.data() + static_cast<std::size_t>(u - aheadFirst_) * length,
                        length);
        } else if (previousFile_.ReadRecord(u, previousBytes_.data()) <= 0) {
            // A unit on its own, or one the block did not give whole (a flagged file, one cut
            // short): the file counts it, so it is there and did not read.
            previousUnread_ = previousFile_.Path();
            return 0;
        }
    }
    std::memcpy(previousRecord_.data(), previousBytes_.data(), previousRecord_.size() * kCellBytes);
    loaded_ = true;
    return u;
}

void BdsQz::CloseAggPreviousPeriod() {
    previousFile_.Close();
    previousUnread_.clear();
    previousDamaged_ = false;
    previousCount_ = 0;
    loaded_ = false;
    previousBytes_.clear();
    previousRecord_.clear();
    ahead_.clear();
    aheadFirst_ = 0;
    aheadCount_ = 0;
    lastUnit_ = 0;
    block_ = Block{};
}

std::span<const double> BdsQz::PreviousRecord() const {
    return loaded_ ? std::span<const double>(previousRecord_) : std::span<const double>();
}

int BdsQz::PreviousLength() const {
    return previousCount_ > 0 ? static_cast<int>(previousBytes_.size()) : -1;
}

void BdsQz::Bind(BoundFormula& formula, const FormulaProgram& program, std::size_t recordLength) {
    // Every cell a double field of its own, at byte (i - 1) x 8.
    // The same for every formula of a table: made once.
    const std::size_t cells = std::min<std::size_t>(recordLength / kCellBytes, 0xFFFF / kCellBytes);
    std::vector<FieldDescriptor>& fields = cellFields_;
    if (fields.size() != cells) {
        fields.assign(cells, FieldDescriptor{});
        for (std::size_t i = 0; i < cells; ++i) {
            fields[i].Type = kFieldDouble;
            fields[i].Width = static_cast<std::int16_t>(kCellBytes);
            fields[i].First = static_cast<std::uint16_t>(i * kCellBytes + 1);
            fields[i].Last = static_cast<std::uint16_t>((i + 1) * kCellBytes);
        }
    }
    BoundLayout layout;
    layout.Fields = fields;
    layout.FirstValueField = 1;
    layout.LastField = static_cast<int>(cells);
    layout.RecordLength = recordLength;
    layout.Period = Context().CurrentPeriod;
    layout.PeriodsNamed = previousCount_ > 0;
    layout.PreviousLength = PreviousLength();
    formula.Bind(program, layout);
}

bool BdsQz::Matches(const BoundFormula& formula) const {
    return formula.Compact() && formula.Period() == Context().CurrentPeriod &&
           formula.PeriodsNamed() == (previousCount_ > 0) &&
           (!formula.ReadsPrevious() || formula.PreviousLength() == PreviousLength());
}

int BdsQz::EvaluateAggFormula(const BoundFormula& formula, std::span<const double> record, FormulaResult& result,
                              int mode) {
    if (!Matches(formula) || record.size_bytes() != formula.RecordLength()) {
        return EvaluateAggFormula(formula.Program(), record, result, mode);
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
    return formula.Run(bytes, loaded_ ? previousBytes_.data() : nullptr, result, mode == kLogicalMode);
}

int BdsQz::PrepareBlock(std::span<const std::uint8_t> records, std::size_t recordLength, int firstUnit) {
    qv::BdsQz::SetPeriod(Context().CurrentPeriod);
    Block& block = block_;
    block.Count = 0;
    block.FirstUnit = firstUnit;
    block.RecordLength = recordLength;
    if (recordLength == 0 || firstUnit < 1) {
        return 0;
    }
    const int count = static_cast<int>(std::min<std::size_t>(kBlockLanes, records.size() / recordLength));
    const std::size_t previousLength = previousBytes_.size();
    int read = 0;
    if (previousCount_ > 0 && count > 0 && firstUnit <= previousCount_) {
        block.PreviousBytes.resize_for_overwrite(static_cast<std::size_t>(count) * previousLength);
        read = std::max(0, previousFile_.ReadRecords(firstUnit, block.PreviousBytes.data(), count));
    }
    for (int k = 0; k < kBlockLanes; ++k) {
        // The lanes past the records read the first record and no previous one.
        block.Records[k] = k < count ? records.data() + static_cast<std::size_t>(k) * recordLength
                                     : (count > 0 ? records.data() : nullptr);
        std::uint8_t* previous = k < count && firstUnit + k <= previousCount_
                                     ? block.PreviousBytes.data() + static_cast<std::size_t>(k) * previousLength
                                     : nullptr;
        // A record the block read did not give whole (a flagged file, one cut short) is read
        // alone, as a unit by itself reads it.
        if (previous != nullptr && k >= read && previousFile_.ReadRecord(firstUnit + k, previous) <= 0) {
            previous = nullptr;
            previousUnread_ = previousFile_.Path();
        }
        block.Previous[k] = previous;
    }
    block.Count = count;
    return count;
}

std::uint64_t BdsQz::BlockLoaded() const {
    std::uint64_t loaded = 0;
    for (int k = 0; k < block_.Count; ++k) {
        loaded |= static_cast<std::uint64_t>(block_.Previous[k] != nullptr) << k;
    }
    return loaded;
}

BlockChecks BdsQz::CheckBlock(const BoundFormula& formula) {
    const Block& block = block_;
    if (Matches(formula) && formula.RecordLength() == block.RecordLength) {
        return formula.CheckLanes(block.Records, block.Previous, block.Count, *lanes_);
    }
    BlockChecks checks;
    std::vector<double> cells;
    std::vector<double> previous;
    for (int k = 0; k < block.Count; ++k) {
        FormulaResult result;
        if (qv::BdsQz::EvaluateAggregationFormula(formula.Program(), CopyCells(block.Records[k], block.RecordLength, cells),
                                               CopyCells(block.Previous[k], previousBytes_.size(), previous), result,
                                               kLogicalMode) == kResultInteger) {
            checks.Evaluated |= std::uint64_t{1} << k;
            checks.Holds |= static_cast<std::uint64_t>(result.Integer != 0) << k;
        }
    }
    return checks;
}

void BdsQz::EvaluateBlock(const BoundFormula& formula, std::span<FormulaResult> results, std::span<int> kinds,
                          int mode) {
    const Block& block = block_;
    const int count = std::min({block.Count, static_cast<int>(results.size()), static_cast<int>(kinds.size())});
    if (Matches(formula) && formula.RecordLength() == block.RecordLength && count == block.Count) {
        formula.RunLanes(block.Records, block.Previous, count, results.data(), kinds.data(), mode == kLogicalMode,
                         *lanes_);
        return;
    }
    std::vector<double> cells;
    std::vector<double> previous;
    for (int k = 0; k < count; ++k) {
        kinds[static_cast<std::size_t>(k)] = qv::BdsQz::EvaluateAggregationFormula(
            formula.Program(), CopyCells(block.Records[k], block.RecordLength, cells),
            CopyCells(block.Previous[k], previousBytes_.size(), previous), results[static_cast<std::size_t>(k)], mode);
    }
}

}  // namespace qv::sumbrant
