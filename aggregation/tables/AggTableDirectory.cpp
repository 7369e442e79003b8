#include "aggregation/tables/AggTableDirectory.h"

#include <algorithm>
#include <optional>
#include <string>

#include "aggregation/core/messages/ShowPrompt.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {

namespace {

constexpr std::string_view kAggDirectoryVersion = "V1.0";
constexpr int kValueOffsetUserInt = 2;

// BT.HZB, or its work copy, that could not be written: named by the file the person knows.
void NotWritten(const std::string& path) { ShowPrompt(kPromptPlain, kMessageError, "%s", FileWriteFaultText(path).c_str()); }

void Unreadable(const std::string& path) { ShowPrompt(kPromptPlain, kMessageError, "%s", (path + Gb("读文件错!")).c_str()); }

std::string DirectoryPath() { return files::JoinWindowsPath(Context().ParaFolder, kAggregationTableDirectory); }

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool TitlesAllBlank(const TableParamRecord& r) {
    return Blank(r.MainTitle) && Blank(r.Subtitle) && Blank(r.ReportNumber) && Blank(r.CompilingUnit) &&
           Blank(r.MoneyUnit);
}

}  // namespace

bool ReadAggDirectory(AggDirectory& out) {
    out = AggDirectory{};
    const std::string& para = Context().ParaFolder;
    if (!FileExistsIn(kAggregationTableDirectory, para)) return true;
    r_open directory(kAggregationTableDirectory, para, kAccessRead);
    if (!directory.IsOpen() || directory.RecordLength() != kTableParamLength) return false;
    // A damaged count claims no more records than the file holds, and never more than the
    // letters.
    std::int64_t count = std::max<std::int32_t>(directory.RecordCount(), 0);
    count = std::min<std::int64_t>(count, directory.RecordsOnDisk());
    count = std::min<std::int64_t>(count, kMaxAggTables);
    out.ValueOffset = directory.GetUserInt(kValueOffsetUserInt);
    for (int i = 1; i <= count; ++i) {
        TableParamRecord record;
        if (ReadTableParams(directory, i, record) == 0) return false;
        out.Tables.push_back(record);
    }
    return true;
}

namespace {

// The directory written whole into `replace`'s work file; false when a write failed.
bool WriteAggDirectoryWork(const AggDirectory& directory, files::ReplaceFile& replace) {
    const std::string& work = replace.WorkPath();
    const std::size_t slash = work.rfind('\\');
    r_open file(work.substr(slash + 1), kModeCreate, kAggDirectoryVersion, kTypePlain, kTableParamLength,
                work.substr(0, slash + 1));
    bool written = file.IsOpen() && file.SetUserInt(kValueOffsetUserInt, directory.ValueOffset) != 0;
    for (std::size_t i = 0; written && i < directory.Tables.size(); ++i) {
        written = WriteTableParams(file, static_cast<int>(i + 1), directory.Tables[i]) != 0;
    }
    return file.Close() == 0 && written;
}

}  // namespace

bool WriteAggDirectory(const AggDirectory& directory) {
    const std::string path = DirectoryPath();
    if (directory.Tables.empty()) {
        return files::RemoveFile(path);  // one left behind would still list its tables
    }
    files::ReplaceFile replace(path);
    if (!WriteAggDirectoryWork(directory, replace) || !replace.Commit()) {
        NotWritten(path);
        return false;
    }
    return true;
}

namespace {

// A deleted table's files of the current year go with its record by one commit: a cut leaves
// the table whole or gone, never listed with its headers deleted. Says what WriteAggDirectory
// says.
bool DeleteAggTable(const AggDirectory& directory, const std::string& pattern) {
    const std::string path = DirectoryPath();
    const files::HostPath host = files::ToHostPath(path);
    files::ReplaceFile replace(path);
    const bool kept = !directory.Tables.empty();
    if (kept && (!host || !WriteAggDirectoryWork(directory, replace) || !replace.Flush())) {
        NotWritten(path);
        return false;
    }
    files::FileCommit commit;
    if (!host) return false;
    if (kept) {
        commit.Replace(host.path, replace.WorkHost().path);
    } else {
        commit.Remove(host.path);  // one left behind would still list its tables
    }
    if (!pattern.empty()) RemoveFilesWith(commit, pattern, Context().ParaFolder);
    if (!commit.Run()) {
        if (kept) NotWritten(path);
        return false;
    }
    if (kept) replace.Placed();
    return true;
}

}  // namespace

void NumberAggTables(AggDirectory& directory) {
    std::int64_t running = 1;
    for (TableParamRecord& table : directory.Tables) {
        table.ValueA = static_cast<std::int16_t>(static_cast<std::uint16_t>(running & 0xFFFF));
        table.ValueB = static_cast<std::int16_t>(static_cast<std::uint16_t>((running + directory.ValueOffset) & 0xFFFF));
        running += std::int64_t{table.Rows} * table.Columns;
    }
}

AggTitleSave SaveAggTitles(int n, TableParamRecord& record, TableParamRecord& previous) {
    previous = {};
    if (n < 1 || n > kMaxAggTables) return AggTitleSave::NothingWritten;
    if (TitlesAllBlank(record)) record = {};
    const bool remove = !record.IsDefined();
    AggDirectory directory;
    if (!ReadAggDirectory(directory)) {
        Unreadable(DirectoryPath());
        return AggTitleSave::Failed;
    }
    const int count = static_cast<int>(directory.Tables.size());
    if (n <= count) previous = directory.Tables[static_cast<std::size_t>(n - 1)];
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
        return WriteAggDirectory(directory) ? AggTitleSave::Written : AggTitleSave::Failed;
    }
    if (ShowPrompt(kPromptPlain, kMessageYesNo, "%s", Gb("确实要删除吗?").c_str()) != 'Y') {
        record = previous;
        return AggTitleSave::DeleteRefused;
    }
    const std::string year = CurrentYearDigits();
    directory.Tables[static_cast<std::size_t>(n - 1)] = TableParamRecord{};
    if (n == count) {
        // The last table goes with every hole before it.
        while (!directory.Tables.empty() && !directory.Tables.back().IsDefined()) directory.Tables.pop_back();
    }
    const std::string pattern = year.empty() ? std::string() : "*." + year + BaseTableLetter(n);
    return DeleteAggTable(directory, pattern) ? AggTitleSave::Deleted : AggTitleSave::Failed;
}

bool RenumberAggTables(int n, TableParamRecord& working) {
    AggDirectory directory;
    if (!ReadAggDirectory(directory)) {
        Unreadable(DirectoryPath());
        return false;
    }
    if (n >= 1 && n <= static_cast<int>(directory.Tables.size())) {
        TableParamRecord& stored = directory.Tables[static_cast<std::size_t>(n - 1)];
        stored.Rows = working.Rows;
        stored.Columns = working.Columns;
    }
    NumberAggTables(directory);
    if (!WriteAggDirectory(directory)) return false;
    if (n >= 1 && n <= static_cast<int>(directory.Tables.size())) {
        working.ValueA = directory.Tables[static_cast<std::size_t>(n - 1)].ValueA;
        working.ValueB = directory.Tables[static_cast<std::size_t>(n - 1)].ValueB;
    }
    return true;
}

}  // namespace qv::sumbrant
