#pragma once
// A record file looked at as its readers take it, before it is sent or unloaded: what goes to
// another machine must be a file that machine's readers take whole.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Whole: opens as a reader opens it (the header and its signature, the field descriptors) and
// holds every record its header counts. Missing: not there. Damaged: there, but its header is
// refused or it is cut short of its records. Unread: there, but it could not be opened or its
// header did not read (a failing disk, a file held by another).
enum class [[nodiscard]] RecordFileState { Whole, Missing, Damaged, Unread };

RecordFileState CheckRecordFile(std::string_view winPath);

// The names of `names` in `folder` that are record files, in their order: a file whose header is
// a record file's. Its signature tells one; where the signature is overwritten the rest of the
// header does (the record length twice, the data offset behind the descriptors, the version
// text), which a text file has not. A file that does not read counts as one, so that its check
// refuses it.
std::vector<std::string> RecordFilesAmong(std::string_view folder, const std::vector<std::string>& names);

// The first of `names` in `folder` that is not whole, with the message that refuses the send
// (GB2312): "(<name>)文件已损坏,没有<verb>" for a damaged file, "(<name>)不能读,没有<verb>" for one
// missing or unread; `verb` is GB2312 ("传送", "卸出"). Empty when every file is whole.
std::string RefuseUnwholeRecordFiles(std::string_view folder, const std::vector<std::string>& names,
                                     std::string_view verb);

}  // namespace qv
