/*
 * Writes a new database into a work file and puts it in the target's place only when complete. A
 * constructor creates the work file, Put and AppendZeroed gather records in pending_, Flush writes
 * them in blocks, and Finish closes the file before Commit places it or HandTo passes it to
 * another replacement. ok_ is the shared state: once a step fails, later records are ignored and
 * nothing is placed. The free functions at the end decide, before such a write, whether an
 * existing database may be replaced, telling the user why not.
 */
#include "core/database/DatabaseWriter.h"

#include <algorithm>
#include <cerrno>

#include "core/context/TaskContext.h"
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/DatabaseLayout.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

DatabaseWriter::DatabaseWriter(std::string_view folder, std::string_view name, const r_open& like)
    : replace_(files::JoinWindowsPath(folder, name)) {
    NameWork();
    const int made = like.IsOpen() ? work_.CreateLike(like, workName_, kAccessUpdate, workFolder_) : 0;
    // Kept apart from other failures, so that a source that could not be read can be told from a
    // target that could not be made.
    sourceUnread_ = made == kCreateSourceUnread;
    ok_ = made > 0;
    // The copy starts unprotected even when `like` is protected; RefusedAsProtected would refuse
    // to replace it for a value other than 0.
    if (ok_) ok_ = work_.SetUserInt(kDatabaseProtectedUserInt, 0) >= 0;
    // At least 1, because Flush divides by it.
    if (ok_) length_ = std::max<std::size_t>(1, work_.RecordLength());
}

DatabaseWriter::DatabaseWriter(std::string_view folder, std::string_view name, std::span<const FieldDescriptor> fields,
                               int codeFields)
    : replace_(files::JoinWindowsPath(folder, name)) {
    NameWork();
    if (fields.empty() || fields.back().Last < 1) return;
    // The last field's end is the record length, so the descriptors must come in record order: a
    // last field ending at 120 gives records of 120 bytes.
    length_ = fields.back().Last;
    std::vector<FieldDescriptor> copy(fields.begin(), fields.end());
    ok_ = work_.Create(workName_, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(length_), workFolder_) > 0;
    if (ok_) ok_ = work_.WriteFields(static_cast<int>(copy.size()), copy.data()) > 0;
    if (ok_) ok_ = work_.SetUserInt(kDatabaseCodeFieldsUserInt, codeFields) >= 0;
}

DatabaseWriter::DatabaseWriter(std::string_view folder, std::string_view name, std::size_t recordLength,
                               std::span<const std::int32_t> userInts)
    : replace_(files::JoinWindowsPath(folder, name)) {
    NameWork();
    // At most five values are taken; they go into user integers 1 to 5, the first of the span into
    // number 1.
    if (recordLength < 1 || recordLength > 0xFFFF || userInts.size() > 5) return;
    length_ = recordLength;
    ok_ = work_.Create(workName_, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(length_), workFolder_) > 0;
    for (std::size_t i = 0; ok_ && i < userInts.size(); ++i) {
        ok_ = work_.SetUserInt(static_cast<int>(i) + 1, userInts[i]) != 0;
    }
}

void DatabaseWriter::NameWork() {
    const std::string& path = replace_.WorkPath();
    const std::size_t slash = path.find_last_of('\\');
    workFolder_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    workName_ = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Each record is brought to length_. With a length of 120, a record of 100 bytes gets 20 zeros and
// one of 130 loses its last 10.
void DatabaseWriter::Put(std::span<const std::uint8_t> record) {
    if (!ok_ || finished_) return;
    const std::size_t take = std::min(record.size(), length_);
    pending_.insert(pending_.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(take));
    pending_.resize(pending_.size() + (length_ - take), 0);
    if (pending_.size() >= kBlockBytes) Flush();
}

// The caller fills the record through the pointer, which holds only until the next Put,
// AppendZeroed or Finish, as these may move or empty the buffer. Null means that the writer has
// failed or is finished.
std::uint8_t* DatabaseWriter::AppendZeroed() {
    if (!ok_ || finished_) return nullptr;
    // The block is written once full, as Put does, before the next record is begun.
    if (pending_.size() >= kBlockBytes) Flush();
    if (!ok_) return nullptr;
    const std::size_t at = pending_.size();
    pending_.resize(at + length_, 0);
    return pending_.data() + at;
}

void DatabaseWriter::Flush() {
    if (!ok_ || pending_.empty()) return;
    // pending_ holds whole records only, so the division is exact. Record numbers start at 1:
    // after 500 written records the next block goes in from 501.
    const auto count = static_cast<std::int32_t>(pending_.size() / length_);
    ok_ = work_.WriteRecords(written_ + 1, pending_.data(), count) == count;
    written_ += count;
    pending_.clear();
}

// The file is closed even after a failed write, and a failing close fails the whole. A repeated
// call only gives the result again, so Commit may follow a Finish of the caller's own.
bool DatabaseWriter::Finish() {
    if (finished_) return ok_;
    Flush();
    finished_ = true;
    if (work_.Close() != 0) ok_ = false;
    return ok_;
}

bool DatabaseWriter::Commit() {
    if (!Finish()) return false;
    return replace_.Commit();
}

// The finished file is renamed to the other replacement's work path, so it reaches its final place
// when `work` is committed. Commit of this writer must not follow, as its own work file has moved
// away.
bool DatabaseWriter::HandTo(files::ReplaceFile& work) {
    if (!Finish()) return false;
    const files::HostPath from = files::ToHostPath(replace_.WorkPath());
    const files::HostPath to = files::ToHostPath(work.WorkPath());
    return from && to && files::RenameFile(from.path, to.path) == 0;
}

bool HoldDatabaseToReplace(std::string_view name, std::string_view folder, WorkCopies& holds, bool* unread) {
    const std::string fault = HoldToReplace(files::JoinWindowsPath(folder, name), holds);
    if (fault.empty()) return true;
    ShowCodedMessage(kMsgNone, kMessageError, "%s", fault.c_str());
    if (unread != nullptr) *unread = true;
    return false;
}

// Asks in order: a missing target needs no question, a protected one is refused without asking,
// and only then does the user decide. An answer of no leaves `unread` untouched, so the caller can
// tell it from a fault.
bool MayReplaceDatabase(const std::string& target, WorkCopies& holds, bool* unread) {
    // A look-up that failed tells neither: the database is not taken for none (written over
    // unasked) nor asked about as if it were there.
    const TargetLook look = LookToReplaceOrSay(JoinPath(target, Context().DataFolder), holds);
    if (look.Failed()) {
        if (unread != nullptr) *unread = true;
        return false;
    }
    if (look.Missing()) return true;
    const std::string refusal = "(" + target + Gb(")数据库已保护,不能覆盖");
    if (RefusedAsProtected(target, Context().DataFolder, refusal, unread, &holds)) return false;
    return ShowCodedMessage(kMsgNone, kMessageYesNo, Gb("(%s)数据库已存在,覆盖吗?").c_str(), target.c_str()) == kAnswerYes;
}

// True means that the caller must not write, whether for protection or for a fault already shown;
// `unread` is set only for the fault. The hold, when asked for, is taken before the protection is
// read.
bool RefusedAsProtected(std::string_view name, std::string_view folder, std::string_view gbRefusal, bool* unread,
                        WorkCopies* holds) {
    if (holds != nullptr && !HoldDatabaseToReplace(name, folder, *holds, unread)) return true;
    r_open old;
    const int opened = old.Open(name, folder, kAccessRead);
    // Gone since it was found: nothing is written over.
    if (opened == -ENOENT) return false;
    // Refused for its sharing: another program has it open (its data entry saves into it).
    if (opened == -EACCES) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", FileInUseText(files::JoinWindowsPath(folder, name)).c_str());
        if (unread != nullptr) *unread = true;
        return true;
    }
    if (opened <= 0) {
        ShowFileOpenFault(files::JoinWindowsPath(folder, name), opened);
        if (unread != nullptr) *unread = true;
        return true;
    }
    if (old.GetUserInt(kDatabaseProtectedUserInt) == 0) return false;
    ShowCodedMessage(kMsgNone, kMessageError, "%s", std::string(gbRefusal).c_str());
    return true;
}

}  // namespace qv
