#pragma once
// A single table's result read, fitted and written as whole records of the current layout
// (SingleResultLayout.h). Every rewrite goes to a work file beside the result that replaces it
// only when whole, so a failed write leaves the old result as it was.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "aggregation/single/SingleResultLayout.h"

namespace qv {
class r_open;
}

namespace qv::sumbrant {

// Records of one layout, one after another.
struct SingleResultRecords {
    int Length = 0;
    int Count = 0;
    std::vector<std::uint8_t> Bytes;

    std::uint8_t* Record(int i) { return Bytes.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(Length); }
    const std::uint8_t* Record(int i) const {
        return Bytes.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(Length);
    }
    void Resize(int count);
};

enum class SingleFitOutcome {
    Unchanged,  // the result already had the layout
    Created,    // there was no result, or one without records: made empty
    Converted,  // rewritten in the layout by the field-pointer rule
    // Nothing changed, and why: the layout gives no record; the result is there but did not
    // open or a record did not read; it is damaged (refused at open, counting records it does
    // not hold, a field outside its record); the new result could not be written.
    NoLayout,
    Unread,
    Damaged,
    NotWritten,
};
// Whether the result now has the layout.
inline bool SingleResultFitted(SingleFitOutcome outcome) {
    return outcome == SingleFitOutcome::Unchanged || outcome == SingleFitOutcome::Created ||
           outcome == SingleFitOutcome::Converted;
}

// The fields a result file holds: its descriptors; without any, one double per column of its
// user integer 3 (or, when that does not fit the record, record length / 8). Empty with `ok`
// false when a descriptor lies outside the record, or the descriptors did not read (`unread`,
// when given, set).
std::vector<FieldDescriptor> SingleResultFileFields(const r_open& file, bool& ok, bool* unread = nullptr);

// Brings result `name` in `folder` to `layout` so that it can be loaded: a fixed table's result
// holds exactly its rows, a floating one as many records as before. A result whose user
// integers are 0 but which holds records is converted from its own fields.
SingleFitOutcome FitSingleResultFile(std::string_view folder, std::string_view name, const SingleResultLayout& layout);

// The records of a fitted result: a fixed table's rows, a floating table's every record. False
// when it cannot be read or does not have the layout's record length.
[[nodiscard]] bool ReadSingleResultRecords(std::string_view folder, std::string_view name, const SingleResultLayout& layout,
                             SingleResultRecords& records);

// Writes `records` as the whole result `name` (a fixed table's rows, a floating table's records
// as given) with the layout's descriptors and user integers. False, the old result unchanged,
// when a write failed. `heldFd`, when given, is the caller's hold of the result (an editor's
// ShownFile), carried over to the result written.
bool WriteSingleResultRecords(std::string_view folder, std::string_view name, const SingleResultLayout& layout,
                              const SingleResultRecords& records, int heldFd = -1);

// Writes result `name` anew through a work file: the layout's descriptors and user integers,
// then `fill` writes the records into the open work file. The work file replaces the result
// only when `fill` and every write succeeded. `heldFd`: the caller's hold of the old result
// (ReplaceFile::HoldsTarget), or -1.
bool WriteSingleResultWith(std::string_view folder, std::string_view name, const SingleResultLayout& layout,
                           const std::function<bool(r_open&)>& fill, int heldFd = -1);

// Reads k records from `first` into `buffer`, a flagged file a record at a time.
[[nodiscard]] bool ReadSingleRecordsFrom(r_open& file, int first, std::uint8_t* buffer, int k);

}  // namespace qv::sumbrant
