#pragma once
// 结果合并: several results of one single table merged into a new result. Each source record is
// first brought to the table's current layout by the editor's field-pointer rule; a fixed
// table then adds the number fields row by row (rows beyond a source's records take nothing
// from it), a floating table appends the records in the order given. The target is written
// through a work file and replaced only when whole. No compute formulas run on the merge.

#include <string>
#include <string_view>
#include <vector>

#include "aggregation/single/SingleResultLayout.h"

namespace qv::sumbrant {

struct SingleMergeOutcome {
    bool Written = false;
    // The source that could not be read (nothing written), or empty.
    std::string Unreadable;
};

// `heldFd`: the caller's hold of an old `target`, from its question to this commit, or -1.
SingleMergeOutcome MergeSingleResults(std::string_view folder, const SingleResultLayout& layout,
                                      const std::vector<std::string>& sources, std::string_view target,
                                      int heldFd = -1);

}  // namespace qv::sumbrant
