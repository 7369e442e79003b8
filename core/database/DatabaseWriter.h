#pragma once
// A database written whole under a work name beside its target and moved over the target only
// when every record reached the disk: what replaces a database (a rewrite after adding or
// deleting a unit, an import, a merge or split output, a copy into another layout) goes through
// here, so a failed write or a stop leaves the old file as it was.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

class WorkCopies;

class DatabaseWriter {
public:
    // Laid out like `like`, its protected flag cleared.
    DatabaseWriter(std::string_view folder, std::string_view name, const r_open& like);
    // Laid out by `fields` (record length = the last field's last byte), `codeFields` as user
    // integer 2.
    DatabaseWriter(std::string_view folder, std::string_view name, std::span<const FieldDescriptor> fields,
                   int codeFields);
    // A plain record file of `recordLength`-byte records without field descriptors (results),
    // its user integers 1, 2, ... set from `userInts`.
    DatabaseWriter(std::string_view folder, std::string_view name, std::size_t recordLength,
                   std::span<const std::int32_t> userInts);
    DatabaseWriter(const DatabaseWriter&) = delete;
    DatabaseWriter& operator=(const DatabaseWriter&) = delete;

    bool Ok() const { return ok_; }
    // Laid out like another file whose field descriptors did not read: no work file was made, and
    // the caller names that file as not read (not as a failed write).
    bool SourceUnread() const { return sourceUnread_; }
    std::size_t RecordLength() const { return length_; }
    std::int32_t Written() const { return written_ + static_cast<std::int32_t>(pending_.size() / length_); }
    // Appends one record (cut or padded with zeros to the record length).
    void Put(std::span<const std::uint8_t> record);
    // Appends one record of zeros and returns it for the caller to fill in place before the next
    // call (RecordLength() bytes); nullptr once the writer has failed or finished.
    std::uint8_t* AppendZeroed();
    // Writes what is pending and closes the work file; false when a write or the close failed.
    bool Finish();
    // The work file, closed after Finish: its folder and name (for sorting it in place).
    const std::string& WorkFolder() const { return workFolder_; }
    const std::string& WorkName() const { return workName_; }
    // The caller holds the target open through `fd` until Commit, its share marks keeping other
    // writers out (ReplaceFile::HoldsTarget).
    void HoldsTarget(int fd) { replace_.HoldsTarget(fd); }
    // Moves the finished work file over the target; false (target untouched) when it failed.
    // The work file is removed when this object goes without a commit.
    bool Commit();
    // Moves the finished work file to `work`'s work path in place of the target, for a caller
    // that puts several files in place together (core/helpers/WorkCopies): it flushes once, at
    // its commit. False when a write or the move failed.
    [[nodiscard]] bool HandTo(files::ReplaceFile& work);

private:
    static constexpr std::size_t kBlockBytes = 256 * 1024;
    void Flush();
    void NameWork();

    files::ReplaceFile replace_;
    r_open work_;
    std::string workFolder_;
    std::string workName_;
    std::size_t length_ = 1;
    std::vector<std::uint8_t> pending_;
    std::int32_t written_ = 0;
    bool ok_ = false;
    bool finished_ = false;
    bool sourceUnread_ = false;
};

// Holds the database `name` of `folder` that a run is about to write over, in `holds`
// (WorkCopies::Keep), from now until the run's commit: another program's save or protection set
// between the check and the commit is refused (said in use there), never lost under the write.
// True when held or not there; false after saying why when another program holds it for writing
// (in use) or its hold did not read (`unread`, when given, is then set).
bool HoldDatabaseToReplace(std::string_view name, std::string_view folder, WorkCopies& holds, bool* unread = nullptr);

// Whether the database `target` of DATA may be made or replaced: true when there is none (claimed
// in `holds` until the run's commit, LookToReplace) or the person answers
// "(%s)数据库已存在,覆盖吗?" with Yes (held in `holds` from before its flag is read until the
// commit); a protected one is refused with a message, and so is one whose look-up, claim or open
// failed (said; `unread`, when given, is then set, for a run of several outputs that then writes
// none).
bool MayReplaceDatabase(const std::string& target, WorkCopies& holds, bool* unread = nullptr);

// The protected flag of the database `name` of `folder` that is about to be written over: true
// after saying `gbRefusal` when it is protected, or after naming it as not read (or damaged) when
// it is there and does not open: its flag is not known, so it is not taken for a free one.
// `unread`, when given, is set in that case. With `holds`, the database is held before its flag
// is read until the run's commit (HoldDatabaseToReplace).
bool RefusedAsProtected(std::string_view name, std::string_view folder, std::string_view gbRefusal,
                        bool* unread = nullptr, WorkCopies* holds = nullptr);

}  // namespace qv
