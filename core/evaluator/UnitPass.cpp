#include "core/evaluator/UnitPass.h"

#include "core/layout/DatabaseLayout.h"
#include "core/store/r_open.h"

namespace qv {

UnitDatabaseLayout ReadUnitDatabaseLayout(r_open& file) {
    UnitDatabaseLayout layout;
    layout.Fields.resize(static_cast<std::size_t>(std::max(file.FieldCount(), 0)));
    // Descriptors that did not read are no layout (zeroed ones would read every field as
    // nothing): none, and not read, for the caller to say.
    if (!layout.Fields.empty() && file.ReadFields(layout.Fields.data()) != file.FieldCount()) {
        layout.Fields.clear();
        layout.Read = false;
    }
    layout.RecordLength = file.RecordLength();
    layout.CodeFields = file.GetUserInt(kDatabaseCodeFieldsUserInt);
    return layout;
}

bool SameUnitDatabaseLayout(const UnitDatabaseLayout& a, const UnitDatabaseLayout& b) {
    if (a.RecordLength != b.RecordLength || a.Fields.size() != b.Fields.size()) return false;
    for (std::size_t i = 0; i < a.Fields.size(); ++i) {
        const FieldDescriptor& x = a.Fields[i];
        const FieldDescriptor& y = b.Fields[i];
        if (x.Name != y.Name || x.Type != y.Type || x.Width != y.Width || x.Decimals != y.Decimals ||
            x.First != y.First || x.Last != y.Last) {
            return false;
        }
    }
    return true;
}

UnitPass::UnitPass(r_open& source, std::string_view name)
    : source_(source), layout_(ReadUnitDatabaseLayout(source)), count_(std::max(source.RecordCount(), 0)) {
    fieldsRead_ = layout_.Fields.size() == static_cast<std::size_t>(std::max(source.FieldCount(), 0));
    records_.resize(static_cast<std::size_t>(layout_.RecordLength) * kBlock);
    evaluator_.OpenPreviousPeriodDatabase(name);
    // A previous period that did not read is said when a formula of the pass reads it.
    evaluator_.ClearReadFault();
}

std::int32_t UnitPass::ReadBlock(std::int32_t first, std::int32_t count) {
    if (!source_.IsFlagged()) return source_.ReadRecords(first, records_.data(), count);
    // The block read takes plain files only: a flagged one is read record by record, a record that
    // is not there (or did not read) ending the block.
    const std::size_t length = layout_.RecordLength;
    for (std::int32_t k = 0; k < count; ++k) {
        if (source_.ReadRecord(first + k, records_.data() + length * static_cast<std::size_t>(k)) <= 0) return k;
    }
    return count;
}

}  // namespace qv
