#pragma once
// One pass over the units of a database, as the batch runs that select or list units make it:
// the layout read once, the records read in blocks, one progress step per unit with a stop
// looked for each time, and an evaluator of the database's own: operands of other periods read
// the periods of this database, not of the one read before it.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/evaluator/BdsQz.h"
#include "core/progress/Progress.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

class r_open;

// Whether a database's number of code fields (its user integer 2) fits its `fieldCount` fields:
// every unit database has at least one; 0 or more than its fields is a damaged header.
inline bool DatabaseCodeFieldsSound(std::int32_t codeFields, int fieldCount) {
    return codeFields >= 1 && codeFields <= fieldCount;
}

// The layout of a unit database: its fields, record length and number of code fields.
struct UnitDatabaseLayout {
    std::vector<FieldDescriptor> Fields;
    std::uint16_t RecordLength = 0;
    std::int32_t CodeFields = 0;
    bool Read = true;  // false: the field descriptors did not read

    int FirstValueField() const { return CodeFields + 1; }
    bool CodeFieldsSound() const { return DatabaseCodeFieldsSound(CodeFields, LastField()); }
    int LastField() const { return static_cast<int>(Fields.size()); }
};

// No fields when the file's fields did not read (fewer than its field count).
UnitDatabaseLayout ReadUnitDatabaseLayout(r_open& file);
// Same fields at the same places and the same record length.
bool SameUnitDatabaseLayout(const UnitDatabaseLayout& a, const UnitDatabaseLayout& b);

enum class [[nodiscard]] UnitPassStatus {
    Done,
    Stopped,    // the person asked for a stop
    ReadError,  // the fields or a block of records could not be read
    // A file a formula read did not read (Evaluator().ReadFaultText() says it): what the pass
    // had taken is no answer.
    FormulaReadError,
};

class UnitPass {
public:
    // Records read in one go.
    static constexpr std::int32_t kBlock = 256;

    // `name` is the database's name in the current DATA folder, for its other periods.
    UnitPass(r_open& source, std::string_view name);

    const UnitDatabaseLayout& Layout() const { return layout_; }
    BdsQz& Evaluator() { return evaluator_; }
    std::int32_t Count() const { return count_; }

    // Hands every record in order to visit(record number from 1, its bytes), after one progress
    // step for it.
    template <class Visit>
    UnitPassStatus Run(Progress& progress, Visit&& visit) {
        if (!fieldsRead_) return UnitPassStatus::ReadError;
        const std::size_t length = layout_.RecordLength;
        // Records without their fields would be read as zeros.
        if (!layout_.Read) return UnitPassStatus::ReadError;
        for (std::int32_t first = 1; first <= count_; first += kBlock) {
            const std::int32_t wanted = std::min(kBlock, count_ - first + 1);
            const std::int32_t got = ReadBlock(first, wanted);
            // A block short of what the header counts (a cut file, a failed read) ends the pass:
            // the units it would leave out would be missing from the result without a word.
            if (got < wanted) return UnitPassStatus::ReadError;
            for (std::int32_t k = 0; k < got; ++k) {
                if (!progress.Step()) return UnitPassStatus::Stopped;
                visit(first + k, std::span<const std::uint8_t>(records_.data() + length * static_cast<std::size_t>(k),
                                                               length));
                if (evaluator_.ReadFailed()) return UnitPassStatus::FormulaReadError;
            }
        }
        return UnitPassStatus::Done;
    }

private:
    [[nodiscard]] std::int32_t ReadBlock(std::int32_t first, std::int32_t count);

    r_open& source_;
    UnitDatabaseLayout layout_;
    bool fieldsRead_ = true;
    BdsQz evaluator_;
    std::int32_t count_ = 0;
    std::vector<std::uint8_t> records_;
};

}  // namespace qv
