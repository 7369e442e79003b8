/*
 * Keeps a byte copy of a task list and compares later readings with it. Note replaces the copy;
 * until it has run, the three checks answer true, and from then on only equal bytes count.
 */
#include "core/tasks/ShownTaskList.h"

#include <algorithm>

namespace qv {

void ShownTaskList::Note(const TaskList& list) {
    noted_ = true;
    records_.clear();
    for (std::size_t p = 0; p < list.Tasks.size(); ++p) {
        // A task without bytes still takes a slot, so that later places go on matching; its empty
        // slot equals no record.
        const TaskRecordBytes* bytes = list.BytesOf(p);
        records_.push_back(bytes ? std::optional<TaskRecordBytes>(*bytes) : std::nullopt);
    }
    leftOut_ = list.LeftOutBytes;
}

bool ShownTaskList::RecordAsShown(const TaskList& now, std::size_t place) const {
    if (!noted_) return true;
    const TaskRecordBytes* read = now.BytesOf(place);
    return read && place < records_.size() && records_[place] == *read;
}

bool ShownTaskList::RecordShown(const TaskList& now, std::size_t place) const {
    if (!noted_) return true;
    const TaskRecordBytes* read = now.BytesOf(place);
    return read && WasShown(*read);
}

bool ShownTaskList::LeftOutAsShown(const TaskList& now) const {
    if (!noted_) return true;
    return std::all_of(now.LeftOutBytes.begin(), now.LeftOutBytes.end(),
                       [&](const TaskRecordBytes& bytes) { return WasShown(bytes); });
}

// Left-out records are searched as well, so a record counts as shown whichever group it was in.
bool ShownTaskList::WasShown(const TaskRecordBytes& bytes) const {
    return std::find(leftOut_.begin(), leftOut_.end(), bytes) != leftOut_.end() ||
           std::find(records_.begin(), records_.end(), bytes) != records_.end();
}

}  // namespace qv
