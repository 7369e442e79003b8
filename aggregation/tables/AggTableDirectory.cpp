#include "aggregation/tables/AggTableDirectory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "aggregation/core/messages/ShowPrompt.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/ShownFile.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/RecordFileIo.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "exchange/transfer/DeleteHolds.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"
#include "tables/basetables/CellNumbering.h"

namespace qv::sumbrant {

namespace {

constexpr std::string_view kAggDirectoryVersion = "V1.0";
constexpr int kValueOffsetUserInt = 2;

// BT.HZB, or its work copy, that could not be written: named by the file the person knows.
void NotWritten(const std::string& path) { ShowPrompt(kPromptPlain, kMessageError, "%s", FileWriteFaultText(path).c_str()); }

void Unreadable(const std::string& path) { ShowPrompt(kPromptPlain, kMessageError, "%s", FileReadFaultText(path).c_str()); }

std::string DirectoryPath() { return files::JoinWindowsPath(Context().ParaFolder, kAggregationTableDirectory); }

// Puts the run's files in place; false after naming the file that failed.
bool CommitOrSay(WorkCopies& work) {
    if (work.Commit()) return true;
    const std::string failed = work.FailedTarget().empty() ? DirectoryPath() : work.FailedTarget();
    // A file whose look-up failed may be there: a read that failed, not a write.
    if (work.LookUpFailed()) {
        Unreadable(failed);
    } else {
        NotWritten(failed);
    }
    return false;
}

// BT.HZB held from the run's read to its commit, so that another program's save of it
// meanwhile is never lost under the run's; false after naming it (in use, or not read).
bool HoldDirectory(WorkCopies& work) {
    const std::string path = DirectoryPath();
    switch (work.Keep(path)) {
    case WorkCopies::Made::Ready:
    case WorkCopies::Made::Missing:
        return true;
    case WorkCopies::Made::Held:
        NotWritten(path);
        return false;
    case WorkCopies::Made::Unread:
    case WorkCopies::Made::NotWritten:
        break;
    }
    Unreadable(path);
    return false;
}

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool TitlesAllBlank(const TableParamRecord& r) {
    return Blank(r.MainTitle) && Blank(r.Subtitle) && Blank(r.ReportNumber) && Blank(r.CompilingUnit) &&
           Blank(r.MoneyUnit);
}

}  // namespace

namespace {

enum class DirectoryRead { Read, Unread, Damaged };

// BT.HZB read whole from `path` (the directory or a run's copy of it). A header the store refuses,
// records of another length or a file shorter than its count is damaged: nothing of it is taken.
DirectoryRead ReadAggDirectoryAt(const std::string& path, AggDirectory& out) {
    out = AggDirectory{};
    if (files::LookUpPath(path).Missing()) return DirectoryRead::Read;
    r_open directory;
    const int opened = directory.Open(path, "", kAccessRead);
    if (opened == 0) return DirectoryRead::Damaged;
    if (opened < 0 || !directory.IsOpen()) return DirectoryRead::Unread;
    if (directory.RecordLength() != kTableParamLength || !directory.HoldsItsRecords()) return DirectoryRead::Damaged;
    // More records than the letters are none of the tables.
    std::int64_t count = std::max<std::int32_t>(directory.RecordCount(), 0);
    count = std::min<std::int64_t>(count, kMaxAggTables);
    out.ValueOffset = directory.GetUserInt(kValueOffsetUserInt);
    for (int i = 1; i <= count; ++i) {
        std::array<std::uint8_t, kTableParamLength> bytes{};
        if (directory.ReadRecord(i, bytes.data()) != kTableParamLength) {
            out = AggDirectory{};
            return DirectoryRead::Unread;
        }
        out.Tables.push_back(TableParamRecord::Decode(bytes.data()));
        out.Bytes.push_back(bytes);
    }
    // The whole file, for a write over it to keep what it does not change.
    std::optional<std::string> file = directory.ReadToEnd(0);
    if (!file) {
        out = AggDirectory{};
        return DirectoryRead::Unread;
    }
    out.File = std::move(*file);
    return DirectoryRead::Read;
}

// BT.HZB read whole, or false after naming it: damaged, or not read.
bool ReadAggDirectoryOrSay(const std::string& path, AggDirectory& out) {
    switch (ReadAggDirectoryAt(path, out)) {
    case DirectoryRead::Read: return true;
    case DirectoryRead::Damaged:
        ShowPrompt(kPromptPlain, kMessageError, "%s", FileDamagedText(DirectoryPath()).c_str());
        return false;
    case DirectoryRead::Unread: break;
    }
    Unreadable(DirectoryPath());
    return false;
}

// The directory made anew into `copy`: no file was there to write over.
bool WriteNewAggDirectory(const AggDirectory& directory, const std::string& copy) {
    const std::size_t slash = copy.rfind('\\');
    r_open file(copy.substr(slash + 1), kModeCreate, kAggDirectoryVersion, kTypePlain, kTableParamLength,
                copy.substr(0, slash + 1));
    bool written = file.IsOpen() && file.SetUserInt(kValueOffsetUserInt, directory.ValueOffset) != 0;
    for (std::size_t i = 0; written && i < directory.Tables.size(); ++i) {
        written = WriteTableParams(file, static_cast<int>(i + 1), directory.Tables[i]) != 0;
    }
    return file.Close() == 0 && written;
}

// The directory written into `work` over the file as read: a record the save left as read keeps
// its bytes, one it changed is written over them field by field, a hole is all zero.
bool WriteAggDirectoryOver(const AggDirectory& directory, files::ReplaceFile& work) {
    RecordFileRead asRead;
    asRead.RecordLength = kTableParamLength;
    asRead.File.assign(directory.File.begin(), directory.File.end());
    std::vector<std::uint8_t> records(directory.Tables.size() * kTableParamLength);
    for (std::size_t i = 0; i < directory.Tables.size(); ++i) {
        std::uint8_t* at = records.data() + i * kTableParamLength;
        const TableParamRecord& table = directory.Tables[i];
        if (!table.IsDefined()) {
            table.Encode(at);
            continue;
        }
        if (i < directory.Bytes.size()) std::memcpy(at, directory.Bytes[i].data(), kTableParamLength);
        table.EncodeOver(at);
    }
    if (!WriteRecordFileOver(work, asRead, records)) return false;
    r_open file(work.WorkPath(), "", kAccessUpdate);
    if (!file.IsOpen()) return false;
    const bool offset = file.GetUserInt(kValueOffsetUserInt) == directory.ValueOffset ||
                        file.SetUserInt(kValueOffsetUserInt, directory.ValueOffset) != 0;
    return file.Close() == 0 && offset;
}

}  // namespace

bool ReadAggDirectory(AggDirectory& out) { return ReadAggDirectoryAt(DirectoryPath(), out) == DirectoryRead::Read; }

bool WriteAggDirectory(const AggDirectory& directory, WorkCopies& work) {
    const std::string path = DirectoryPath();
    if (directory.Tables.empty()) {
        work.Remove(path);  // one left behind would still list its tables
        return true;
    }
    files::ReplaceFile& copy = work.Fresh(path);
    const bool written = directory.File.empty() ? WriteNewAggDirectory(directory, copy.WorkPath())
                                                : WriteAggDirectoryOver(directory, copy);
    if (!written) NotWritten(path);
    return written;
}

bool WriteAggDirectory(const AggDirectory& directory) {
    WorkCopies work;
    return WriteAggDirectory(directory, work) && CommitOrSay(work);
}

void NumberAggTables(AggDirectory& directory) {
    std::int64_t running = 1;
    for (TableParamRecord& table : directory.Tables) {
        table.ValueA = static_cast<std::int16_t>(static_cast<std::uint16_t>(running & 0xFFFF));
        table.ValueB = static_cast<std::int16_t>(static_cast<std::uint16_t>((running + directory.ValueOffset) & 0xFFFF));
        running += std::int64_t{table.Rows} * table.Columns;
    }
}

AggTitleSave SaveAggTitles(int n, TableParamRecord& record, TableParamRecord& previous, const TableParamRecord* shown) {
    previous = {};
    if (n < 1 || n > kMaxAggTables) return AggTitleSave::NothingWritten;
    if (TitlesAllBlank(record)) record = {};
    const bool remove = !record.IsDefined();
    WorkCopies work;
    if (!HoldDirectory(work)) return AggTitleSave::Failed;
    AggDirectory directory;
    if (!ReadAggDirectoryOrSay(DirectoryPath(), directory)) return AggTitleSave::Failed;
    const int count = static_cast<int>(directory.Tables.size());
    if (n <= count) previous = directory.Tables[static_cast<std::size_t>(n - 1)];
    // Read under the directory's hold: the table's record as shown, or another program's save of
    // it since, which is not written over.
    if (shown != nullptr && previous != *shown) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", ShownFile::ChangedText(DirectoryPath(), false).c_str());
        return AggTitleSave::Failed;
    }
    if (remove && n > count) return AggTitleSave::NothingWritten;
    if (!remove) {
        if (n > count + 1) {
            directory.Tables.resize(static_cast<std::size_t>(n - 1));  // holes up to it
        }
        if (n == static_cast<int>(directory.Tables.size()) + 1) {
            directory.Tables.push_back(record);
        } else {
            directory.Tables[static_cast<std::size_t>(n - 1)] = record;
        }
        return WriteAggDirectory(directory, work) && CommitOrSay(work) ? AggTitleSave::Written : AggTitleSave::Failed;
    }
    // The table's files are held from before the question, as the directory is: another
    // program's save of one meanwhile would go untold.
    const std::string year = CurrentYearDigits();
    DeleteHolds files;
    bool unlisted = false;
    if (!year.empty() && !files.TakeMatching("*." + year + BaseTableLetter(n), Context().ParaFolder, unlisted)) {
        if (unlisted) Unreadable(Context().ParaFolder);
        return AggTitleSave::Failed;
    }
    if (ShowPrompt(kPromptPlain, kMessageYesNo, "%s", Gb("确实要删除吗?").c_str()) != 'Y') {
        record = previous;
        return AggTitleSave::DeleteRefused;
    }
    // The table's files and its record go as one: a process ended part way leaves the table
    // whole or gone.
    files.RemoveWith(work);
    directory.Tables[static_cast<std::size_t>(n - 1)] = TableParamRecord{};
    if (n == count) {
        // The last table goes with every hole before it.
        while (!directory.Tables.empty() && !directory.Tables.back().IsDefined()) directory.Tables.pop_back();
    }
    return WriteAggDirectory(directory, work) && CommitOrSay(work) ? AggTitleSave::Deleted : AggTitleSave::Failed;
}

bool RenumberAggTables(int n, TableParamRecord& working) {
    WorkCopies work;
    const TableParamRecord before = working;
    if (RenumberAggTables(n, working, work) && CommitOrSay(work)) return true;
    working = before;
    return false;
}

bool ResizeAggTable(int n, TableParamRecord& working, WorkCopies& work, std::string& said) {
    said.clear();
    return RenumberAggTables(n, working, work) && DropResizedTableFormulas("HZB", n, work, said);
}

bool ResizeAggTable(int n, TableParamRecord& working, std::string& said) {
    WorkCopies work;
    const TableParamRecord before = working;
    if (ResizeAggTable(n, working, work, said) && CommitOrSay(work)) return true;
    working = before;
    said.clear();
    return false;
}

bool RenumberAggTables(int n, TableParamRecord& working, WorkCopies& work) {
    // The directory as the run has it so far: a header save's record with its new size.
    if (!HoldDirectory(work)) return false;
    AggDirectory directory;
    if (!ReadAggDirectoryOrSay(work.Current(DirectoryPath()), directory)) return false;
    if (n >= 1 && n <= static_cast<int>(directory.Tables.size())) {
        TableParamRecord& stored = directory.Tables[static_cast<std::size_t>(n - 1)];
        stored.Rows = working.Rows;
        stored.Columns = working.Columns;
    }
    NumberAggTables(directory);
    if (!WriteAggDirectory(directory, work)) return false;
    if (n >= 1 && n <= static_cast<int>(directory.Tables.size())) {
        working.ValueA = directory.Tables[static_cast<std::size_t>(n - 1)].ValueA;
        working.ValueB = directory.Tables[static_cast<std::size_t>(n - 1)].ValueB;
    }
    return true;
}

}  // namespace qv::sumbrant
