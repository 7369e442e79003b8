#pragma once
// The aggregation program's build of the file viewer "查看文件": the receiving server's list with
// the delete question asked through the aggregation program's prompt ("确实要删除吗?") and the
// grid taking the focus after every filling, shown modally for one folder and freed after.

#include <string_view>

#include "core/pickers/TPICKFILE.h"

namespace qv::sumbrant {

dialserver::PickFileVariant AggregationPickFile();

// Shows the viewer on `folder` (a backslash added when it has none) until it is closed.
void ShowUploadFolder(std::string_view folder);

}  // namespace qv::sumbrant
