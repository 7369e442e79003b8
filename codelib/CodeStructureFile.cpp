/*
 * Reads the code structure for editing, checks its fields and saves it together with the base
 * table numbers that depend on the field count. SaveCodeStructure lets RenumberDirectory build the
 * new directory in one work file, writes the structure into a second, flushes them and commits
 * both at once. Until that commit the old files stay as they are, so each earlier failure can
 * simply return. Saving does not call CheckCodeStructure; a caller has to run it first.
 */
#include "codelib/CodeStructureFile.h"

#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/FileCommit.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kUserInts = 5;

// The new image of BT.FHB written into `work`; nullopt when the directory needs no change,
// false inside when it could not be read or written (`refused` set, after naming it, when it is
// there but damaged or unread: its tables would keep first fields of another structure).
std::optional<bool> RenumberDirectory(files::ReplaceFile& work, int codeFields, bool& refused) {
    const std::string path = files::JoinWindowsPath(Context().ParaFolder, kBaseTableDirectory);
    r_open directory;
    const int opened = directory.Open(kBaseTableDirectory, Context().ParaFolder, kAccessRead);
    // Without a directory there are no numbers to adjust, and the structure is saved alone.
    if (opened == -ENOENT) return std::nullopt;
    // An open that gives 0 counts as damage. The header questions are asked only while the file is
    // open, since a failed open leaves nothing to ask.
    const bool damaged = opened == 0 || (directory.IsOpen() && (directory.IsFlagged() ||
                                                                 directory.RecordLength() != kTableParamLength ||
                                                                 !directory.HoldsItsRecords()));
    if (opened < 0 || damaged) {
        refused = true;
        ShowFileOpenFault(path, damaged ? 0 : opened);
        return false;
    }
    // The stored count already matches, so nullopt leaves the directory out of the commit.
    if (directory.GetUserInt(kComputedCodeFieldsUserInt) == codeFields) return std::nullopt;
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(std::max(directory.FieldCount(), 0)));
    if (!fields.empty() && directory.ReadFields(fields.data()) <= 0) {
        refused = true;
        ShowFileReadFault(path);
        return false;
    }
    r_open copy(work.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, kTableParamLength, "");
    if (!copy.IsOpen()) return false;
    if (!fields.empty() && copy.WriteFields(static_cast<int>(fields.size()), fields.data()) <= 0) return false;
    std::string title;
    if (directory.GetTitle(title)) copy.SetTitle(title);
    for (int i = 1; i <= kUserInts; ++i) copy.SetUserInt(i, directory.GetUserInt(i));
    // This has to follow the loop, which copies the old count along with the other user integers
    // and would overwrite the new one.
    copy.SetUserInt(kComputedCodeFieldsUserInt, codeFields);
    std::array<std::uint8_t, kTableParamLength> bytes{};
    for (std::int32_t n = 1; n <= directory.RecordCount(); ++n) {
        if (directory.ReadRecord(n, bytes.data()) != kTableParamLength) {
            refused = true;
            ShowFileReadFault(path);
            return false;
        }
        TableParamRecord record = TableParamRecord::Decode(bytes.data());
        // Computed from ValueA, not by shifting the old ValueB, so earlier saves do not add up:
        // ValueA 3 with 4 code fields gives 7, and after a change to 6 fields it gives 9.
        record.ValueB = static_cast<std::int16_t>(record.ValueA + codeFields);
        record.Encode(bytes.data());
        if (copy.WriteRecord(n, bytes.data()) != kTableParamLength) return false;
    }
    // A failed close makes the whole copy count as unwritten, even when each record went in.
    return copy.Close() == 0;
}

}  // namespace

CodeStructureLoad LoadCodeStructureForEditing() {
    CodeStructureLoad load;
    // One field more than the page holds is asked for, which tells a full structure of 40 from a
    // longer one: 41 fields set TooMany and are cut back to 40.
    load.Fields = ReadCodeStructure(kAccessRead, kMaxStructureFields + 1, &load.Unread);
    if (static_cast<int>(load.Fields.size()) > kMaxStructureFields) {
        load.TooMany = true;
        load.Fields.resize(kMaxStructureFields);
    }
    return load;
}

StructureFault CheckCodeStructure(const std::vector<CodeStructureRecord>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int row = static_cast<int>(i + 1);
        const CodeStructureRecord& field = fields[i];
        if (field.Width < 1 || field.Width > kMaxCodeFieldWidth) {
            return {row, FormatText(Gb("第(%d)行位数错").c_str(), row)};
        }
        // Both limits are needed: width 3 with 4 digits fails the first, width 12 with 9 digits
        // passes it and fails the second.
        if (field.EnumerableDigits < 0 || field.EnumerableDigits > field.Width ||
            field.EnumerableDigits > kMaxEnumerableDigits) {
            return {row, FormatText(Gb("第(%d)行可枚举部分错").c_str(), row)};
        }
    }
    return {};
}

bool SaveCodeStructure(const std::vector<CodeStructureRecord>& fields, bool* directoryRefused, std::string* unwritten) {
    const std::string para = Context().ParaFolder;
    const std::string directoryPath = files::JoinWindowsPath(para, kBaseTableDirectory);
    const std::string structurePath = files::JoinWindowsPath(para, kCodeStructureFile);
    const auto fail = [unwritten](const std::string& path) {
        if (unwritten != nullptr) *unwritten = path;
        return false;
    };
    files::ReplaceFile directory(directoryPath);
    bool refused = false;
    const std::optional<bool> renumbered = RenumberDirectory(directory, static_cast<int>(fields.size()), refused);
    if (directoryRefused != nullptr) *directoryRefused = refused;
    // The comparison holds only for an optional that contains false; nullopt, meaning no change
    // needed, goes on. A refused directory was already named to the user, so it is not reported
    // through `unwritten` as well.
    if (renumbered == false) return refused ? false : fail(directoryPath);

    files::ReplaceFile structure(structurePath);
    {
        r_open file(structure.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, kCodeStructureLength, "");
        if (!file.IsOpen()) return fail(structurePath);
        std::array<std::uint8_t, kCodeStructureLength> bytes{};
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Works on a copy, so clearing the editor bytes for the file leaves the caller's
            // fields untouched.
            CodeStructureRecord record = fields[i];
            record.EditorBytes.fill(0);
            bytes.fill(0);
            record.Encode(bytes.data());
            if (file.WriteRecord(static_cast<std::int32_t>(i + 1), bytes.data()) != kCodeStructureLength) {
                return fail(structurePath);
            }
        }
        if (file.Close() != 0) return fail(structurePath);
    }
    // Both work files are flushed before either is put in place, so a failure here still leaves
    // the old pair.
    if (!structure.Flush()) return fail(structurePath);
    // A contained false has returned above, so having a value now means that a new directory was
    // written.
    if (renumbered && !directory.Flush()) return fail(directoryPath);
    // The structure and the directory's numbers that count its fields go in place as one: put
    // one after the other, a process ended between them left the numbers off by the fields.
    std::vector<files::ReplaceFile*> replaces{&structure};
    if (renumbered) replaces.push_back(&directory);
    std::string failed;
    // When the commit names no file, the structure's path is reported so that the caller still has
    // one to show.
    if (!files::CommitWorkFiles(replaces, {}, failed)) return fail(failed.empty() ? structurePath : failed);
    return true;
}

std::vector<int> EnumerableFields(const std::vector<CodeStructureRecord>& fields) {
    std::vector<int> numbers;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Positions count from 1, as code field numbers do: digits 0, 2, 0, 4 give fields 2 and 4.
        if (fields[i].EnumerableDigits != 0) numbers.push_back(static_cast<int>(i + 1));
    }
    return numbers;
}

}  // namespace qv
