#pragma once
// Analysis tables on disk for tests: each table carries a tag as its main title and in its
// files' bytes, so that it can be followed through its renumbering. Free of any message
// handler, so that engine and form tests share them.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/tablemove/TableMoveMode.h"
#include "core/layout/RecordFileIo.h"
#include "core/store/RecordFileFormat.h"
#include "core/text/FormatText.h"
#include "testing/FloppyDisks.h"
#include "testing/MachineRoot.h"
#include "testing/TrashInMachineRoot.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::test {

struct TableSpec {
    std::string tag;    // the main title and the files' contents
    int results = 1;    // results "R1", "R2", ...
    bool files = true;  // false: a record without any file
};

inline std::vector<std::string> DefinitionStems(int mode) {
    if (mode == kMoveSimpleTables) return {"JBBHBT", "JBBGETJG"};
    if (mode == kMoveSingleTables) return {"DBBHBT", "DBBGET"};
    return {"CSBHBT", "CSBZBT"};
}

inline TableParamRecord TaggedRecord(const std::string& tag) {
    TableParamRecord record;
    record.MainTitle = tag;
    record.ReportNumber = "R-" + tag;
    record.Structure = 'Y';
    record.Type = 'X';
    record.Rows = 3;
    record.Columns = 2;
    return record;
}

// The bytes of a table's file: results are longer.
inline std::string TaggedBytes(const std::string& stem, const std::string& tag) {
    return stem.starts_with("R") ? Pattern(300, static_cast<int>(tag.size()) * 7 + tag.back()) + tag : stem + " of " + tag;
}

// The mode's directory as it lies on disk: its header, each counted record's bytes and what
// follows them.
struct DirectoryOnDisk {
    RecordFileHeader header;
    std::vector<std::string> records;
    std::string after;
};

inline DirectoryOnDisk ReadDirectoryOnDisk(const MachineRoot& machine, int mode = kMoveEstimationTables) {
    const TableMoveMode m = TableMoveModeOf(mode);
    const std::string bytes = machine.ReadFile(m.Folder + std::string(m.Directory));
    DirectoryOnDisk directory;
    if (bytes.size() < static_cast<std::size_t>(kRecordHeaderSize)) return directory;
    directory.header = RecordFileHeader::Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::size_t at = static_cast<std::size_t>(directory.header.DataOffset);
    for (std::int32_t n = 0; n < directory.header.RecordCount && at + kTableParamLength <= bytes.size(); ++n) {
        directory.records.push_back(bytes.substr(at, kTableParamLength));
        at += kTableParamLength;
    }
    directory.after = bytes.substr(std::min(at, bytes.size()));
    return directory;
}

// What another program leaves in the mode's directory that no field of a record carries: `mark`
// after the end of record n's main title, `after` following the last record, and user integer 2.
inline void PutBytesNoFieldCarries(const MachineRoot& machine, int n, std::string_view mark, std::string_view after,
                                   std::int32_t userInt2, int mode = kMoveEstimationTables) {
    const TableMoveMode m = TableMoveModeOf(mode);
    std::string bytes = machine.ReadFile(m.Folder + std::string(m.Directory));
    RecordFileHeader header = RecordFileHeader::Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()));
    header.UserInts[1] = userInt2;
    header.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()));
    const std::size_t title = static_cast<std::size_t>(header.DataOffset) + static_cast<std::size_t>(n - 1) * kTableParamLength;
    bytes.replace(title + TableParamRecord::kMainTitleWidth - mark.size(), mark.size(), mark);
    machine.WriteFile(m.Folder + std::string(m.Directory), bytes + std::string(after));
}

// The directory and every table's files in the mode's folder, replacing what was there.
inline void PutTables(const MachineRoot& machine, const std::vector<TableSpec>& tables,
                      int mode = kMoveEstimationTables) {
    const TableMoveMode m = TableMoveModeOf(mode);
    std::filesystem::remove_all(machine.Host(m.Folder));
    std::filesystem::create_directories(machine.Host(m.Folder));
    std::vector<TableParamRecord> records;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        records.push_back(TaggedRecord(tables[i].tag));
        if (!tables[i].files) continue;
        for (const std::string& stem : DefinitionStems(mode)) {
            machine.WriteFile(m.Folder + FormatText("%s.%03d", stem.c_str(), n), TaggedBytes(stem, tables[i].tag));
        }
        for (int r = 1; r <= tables[i].results; ++r) {
            const std::string stem = FormatText("R%d", r);
            machine.WriteFile(m.Folder + FormatText("%s.%03d", stem.c_str(), n), TaggedBytes(stem, tables[i].tag));
        }
    }
    WriteItemFile(m.Folder, m.Directory, kTableParamLength, records);
}

// The files table `tag` has as table n.
inline Folder FilesOf(const std::string& tag, int n, int results = 1, bool withResults = true,
                      int mode = kMoveEstimationTables) {
    Folder files;
    for (const std::string& stem : DefinitionStems(mode)) files[FormatText("%s.%03d", stem.c_str(), n)] = TaggedBytes(stem, tag);
    for (int r = 1; withResults && r <= results; ++r) {
        const std::string stem = FormatText("R%d", r);
        files[FormatText("%s.%03d", stem.c_str(), n)] = TaggedBytes(stem, tag);
    }
    return files;
}

// The tags of the mode's directory in record order ("" for an empty slot); nullopt without a
// directory, {"<refused>"} when it does not read as one.
inline std::optional<std::vector<std::string>> Tags(const MachineRoot& machine, int mode = kMoveEstimationTables) {
    const TableMoveMode m = TableMoveModeOf(mode);
    bool refused = false;
    const std::vector<TableParamRecord> records = ReadTableRecords(m, &refused);
    if (refused) return std::vector<std::string>{"<refused>"};
    if (!std::filesystem::exists(machine.Host(m.Folder) / std::string(m.Directory))) return std::nullopt;
    std::vector<std::string> tags;
    for (const TableParamRecord& record : records) tags.push_back(record.MainTitle);
    return tags;
}

// The mode's folder without its directory (sub-folders as "SUB/X").
inline Folder TableFiles(const MachineRoot& machine, int mode = kMoveEstimationTables) {
    const TableMoveMode m = TableMoveModeOf(mode);
    Folder files = ReadFolder(machine.Host(m.Folder));
    files.erase(std::string(m.Directory));
    return files;
}

// The tags of the directory in the root of a kept disk; {"<none>"} without one.
inline std::vector<std::string> TagsOnDisk(const MachineRoot& machine, const Folder& disk,
                                           std::string_view directory = "BT.CSB") {
    const auto it = disk.find(std::string(directory));
    if (it == disk.end()) return {"<none>"};
    machine.WriteFile("C:\\DISKDIR\\" + std::string(directory), it->second);
    const RecordFileRead read = ReadWholeRecordFile(directory, "C:\\DISKDIR\\", kTableParamLength, 999);
    std::vector<std::string> tags;
    for (std::size_t n = 0; n < read.Count(); ++n) tags.push_back(TableParamRecord::Decode(read.Record(n)).MainTitle);
    return tags;
}

}  // namespace qv::test
