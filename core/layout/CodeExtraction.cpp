/*
 * Copies the leading code fields of a database's records into a code library file.
 * ExtractCodeLibrary opens the database, checks its header and field descriptors and cuts these
 * down to the code fields. CopyCodePart then moves the records in batches into a work file and
 * commits it once all are written, and ReportCodePartCopy turns the outcome into a message and a
 * return value.
 */
#include "core/layout/CodeExtraction.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/layout/DatabaseLayout.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kLibraryTypeCode = 11;
// Records moved per read and write: a few hundred kilobytes at most.
constexpr int kBatchBytes = 256 * 1024;

void LayoutWrong(std::string_view databaseName) {
    ShowCodedMessage(kMsgDatabaseLayoutWrong, kMessageError, "(%s)%s", std::string(databaseName).c_str(),
                     Gb("数据").c_str());
}

}  // namespace

std::string CodeLibraryNameOf(std::string_view databaseName) {
    std::string name(databaseName);
    // An empty name stays empty, since back() needs at least one character.
    if (!name.empty()) name.back() = 'C';
    return name;
}

int ExtractCodeLibrary(std::string_view databaseName, Progress& progress, int heldFd) {
    const TaskContext& context = Context();
    r_open database;
    // Only read, held against other readers while its codes are copied.
    const int opened = context.DataFolder.empty() ? -ENOENT
                                                  : database.Open(databaseName, context.DataFolder, kAccessReadExclusive);
    const std::string path = context.DataFolder + std::string(databaseName);
    // An empty DataFolder arrives here too: it was given -ENOENT above without an attempt to open.
    if (opened == -ENOENT) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", (Gb("数据库[") + std::string(databaseName) + "]" + Gb("不存在")).c_str());
        return 0;
    }
    if (opened <= 0) {
        ShowFileOpenFault(path, opened);
        return 0;
    }
    // A code-field count the database cannot have is a damaged header, not a layout to delete.
    const int codeFields = DatabaseCodeFields(database);
    if (codeFields < 0) {
        ShowFileStructureFault(path);
        return 0;
    }
    if (database.IsFlagged()) {
        LayoutWrong(databaseName);
        return 0;
    }
    std::vector<FieldDescriptor> fields;
    try {
        // ReadFields gets the descriptors of all fields, so the list is sized for the whole record
        // first and cut to the code fields afterwards.
        fields.resize(static_cast<std::size_t>(database.FieldCount()));
    } catch (const std::bad_alloc&) {
        ShowCodedMessage(kMsgNoMemory, kMessageError);
        return 0;
    }
    if (database.ReadFields(fields.data()) <= 0) {
        ShowFileReadFault(path);
        return 0;
    }
    fields.resize(static_cast<std::size_t>(codeFields));
    // Each field takes its width plus one byte: widths 4 and 10 give 5 + 11 = 16, and the last
    // code field must then end at byte 16. With no code fields the length stays 0, and that test
    // comes first so that back() is not called on an empty list.
    long length = 0;
    for (const FieldDescriptor& field : fields) length += field.Width + 1;
    // The code fields must be the record's first bytes, back to back: every database is made so,
    // and descriptors that say otherwise are damaged.
    if (length <= 0 || length > database.RecordLength() || fields.back().Last != length) {
        ShowFileStructureFault(path);
        return 0;
    }

    const std::string target = files::JoinWindowsPath(context.CodeFolder, CodeLibraryNameOf(databaseName));
    // The first 1 goes into the library's header integer 1; the second makes a stop by the user
    // return 1 like a finished run.
    return ReportCodePartCopy(CopyCodePart(database, fields, target, progress, 1, heldFd), 1, path, target);
}

int ReportCodePartCopy(CodePartCopy result, int whenStopped, std::string_view databasePath, std::string_view winTarget) {
    switch (result) {
    case CodePartCopy::Done:
        return 1;
    case CodePartCopy::Stopped:
        return whenStopped;
    case CodePartCopy::NoMemory:
        ShowCodedMessage(kMsgNoMemory, kMessageError);
        return 0;
    case CodePartCopy::Unread:
        ShowFileReadFault(databasePath);
        return 0;
    case CodePartCopy::Damaged:
        ShowFileStructureFault(databasePath);
        return 0;
    case CodePartCopy::Failed:
        // Failed leaves the switch for the write fault below; the other results have returned by
        // then.
        break;
    }
    ShowFileWriteFault(winTarget);
    return 0;
}

CodePartCopy CopyCodePart(r_open& database, std::span<const FieldDescriptor> fields, std::string_view winTarget,
                          Progress& progress, std::int32_t userInt1, int heldFd) {
    // Worked out again from the fields given, because this function can be called without the
    // checks of ExtractCodeLibrary.
    long length = 0;
    for (const FieldDescriptor& field : fields) length += field.Width + 1;
    if (fields.empty() || length <= 0) return CodePartCopy::Failed;
    if (length > database.RecordLength()) return CodePartCopy::Damaged;
    const int recordLength = static_cast<int>(length);
    std::vector<FieldDescriptor> descriptors(fields.begin(), fields.end());

    // The work file ends in the library's extension: a message naming the library names it too.
    files::ReplaceFile replace{std::string(winTarget), files::TargetWorkSuffix(winTarget)};
    replace.HoldsTarget(heldFd);
    r_open library(replace.WorkPath(), kModeCreate, kRecordVersion, kLibraryTypeCode, recordLength, "");
    if (!library.IsOpen() || library.WriteFields(static_cast<int>(descriptors.size()), descriptors.data()) <= 0) {
        // Returning without Commit leaves the old library in place, as do the other early returns
        // below.
        return CodePartCopy::Failed;
    }

    const std::int32_t count = database.RecordCount();
    const int wide = database.RecordLength();
    // Records of 1000 bytes move 262 at a time; one wider than the batch size still moves singly.
    // The width cannot be 0 here, as it is at least the code length checked above.
    const std::int32_t batch = std::max(1, kBatchBytes / wide);
    std::vector<std::uint8_t> records;
    std::vector<std::uint8_t> codes;
    try {
        // One buffer takes whole records as read, the other only their code parts, packed for
        // writing.
        records.resize(static_cast<std::size_t>(batch) * static_cast<std::size_t>(wide));
        codes.resize(static_cast<std::size_t>(batch) * static_cast<std::size_t>(recordLength));
    } catch (const std::bad_alloc&) {
        return CodePartCopy::NoMemory;
    }

    // Started after the allocations, so that no return lies between Start and End; the loop below
    // leaves by break or by its flags.
    progress.Start(Gb("正在产生代码库"), count, true);
    bool stopped = false;
    bool failed = false;
    CodePartCopy unread = CodePartCopy::Done;
    // Record numbers begin at 1. With 600 records and a batch of 262 the rounds start at 1, 263
    // and 525, the last one taking 76. A database without records skips the loop and still gives a
    // library, an empty one.
    for (std::int32_t first = 1; first <= count && !stopped && !failed; first += batch) {
        const std::int32_t wanted = std::min(batch, count - first + 1);
        // A read error, or a database shorter than its count: no library is made from part of it.
        if (database.ReadRecords(first, records.data(), wanted) != wanted) {
            // Asked while the database is still open; it is closed after the loop.
            unread = database.HoldsItsRecords() ? CodePartCopy::Unread : CodePartCopy::Damaged;
            break;
        }
        std::int32_t taken = 0;
        while (taken < wanted) {
            // The third record of a batch, with 1000 bytes a record and 16 of codes, goes from
            // offset 2000 to offset 32.
            std::copy_n(records.begin() + static_cast<std::ptrdiff_t>(taken) * wide, recordLength,
                        codes.begin() + static_cast<std::ptrdiff_t>(taken) * recordLength);
            ++taken;
            // The record was counted before the step, so taken includes the one at which the user
            // stopped.
            if (!progress.Step()) {
                stopped = true;
                break;
            }
        }
        // After a stop the part batch is still written, but that work file is never committed.
        if (library.WriteRecords(first, codes.data(), taken) != taken) failed = true;
    }
    progress.End();
    // From here on the caller's database is closed whatever the result; the early returns above
    // leave it open.
    database.Close();
    if (unread != CodePartCopy::Done) return unread;
    // Tested before the stop, so a write that failed in the stopped batch is reported as a
    // failure.
    if (failed) return CodePartCopy::Failed;
    if (stopped) return CodePartCopy::Stopped;
    if (userInt1 != 0) library.SetUserInt(1, userInt1);
    // The header also records how many code fields the library has, here all of its fields.
    library.SetUserInt(kDatabaseCodeFieldsUserInt, static_cast<std::int32_t>(descriptors.size()));
    // Close comes first, so that the finished file is put in place and an error on closing
    // prevents the commit.
    if (library.Close() != 0 || !replace.Commit()) return CodePartCopy::Failed;
    return CodePartCopy::Done;
}

}  // namespace qv
