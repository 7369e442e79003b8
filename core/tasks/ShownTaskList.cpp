#include "core/tasks/ShownTaskList.h"

#include <algorithm>

#include "core/tasks/TaskList.h"

namespace qv {

void ShownTaskList::Note(const TaskList& list) {
    noted_ = true;
    records_ = list.RecordBytes;
    leftOut_ = list.LeftOutBytes;
}

bool ShownTaskList::RecordAsShown(const TaskList& now, const std::string& folderId) const {
    if (!noted_) return true;
    const auto shown = records_.find(folderId);
    const auto read = now.RecordBytes.find(folderId);
    return shown != records_.end() && read != now.RecordBytes.end() && shown->second == read->second;
}

bool ShownTaskList::LeftOutAsShown(const TaskList& now) const {
    if (!noted_) return true;
    return std::all_of(now.LeftOutBytes.begin(), now.LeftOutBytes.end(), [&](const Bytes& bytes) { return WasShown(bytes); });
}

bool ShownTaskList::WasShown(const Bytes& bytes) const {
    return std::find(leftOut_.begin(), leftOut_.end(), bytes) != leftOut_.end() ||
           std::any_of(records_.begin(), records_.end(), [&](const auto& record) { return record.second == bytes; });
}

}  // namespace qv
