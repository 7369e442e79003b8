/*
 * Brings an enterprise's upload into a unit's record and writes that record to its database.
 * UploadIsFromUnit compares the code in the upload's header with the unit's, ReadUploadIntoRecord
 * lays the value file of each defined table over the record in memory, and StoreUploadRecord puts
 * the record on disk. These are separate calls, and none checks that another has run, so the
 * caller keeps the order. Both steps that change data work on a copy and put it in place only at
 * the end.
 */
#include "tables/upload/UploadReader.h"

#include "core/context/TaskContext.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/FieldValue.h"
#include "core/layout/TableDirectoryRecords.h"
#include "core/layout/TableParamRecord.h"
#include "core/picklists/TablePickList.h"
#include "core/store/r_open.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"
#include "platform/text/Gb2312.h"
#include "tables/upload/UnitValueFile.h"

namespace qv {

namespace {

// Codes are compared without regard to case or blanks, so "ab 12" and "AB12" give the same key.
std::string CodeKey(std::string_view code) {
    std::string key = text::UpperCase(code);
    NormaliseBlanks(key, kBlanksRemoveAll);
    return key;
}

// The defined tables of BT.FHB with their numbers, and the directory as read: none unless it
// read whole.
std::vector<std::pair<int, TableParamRecord>> DefinedTables(TableDirectoryRecords& directory) {
    directory = ReadTableDirectoryRecords(kBaseTableDirectory, Context().ParaFolder);
    std::vector<std::pair<int, TableParamRecord>> tables;
    for (std::size_t k = 0; k < directory.Tables.size(); ++k) {
        // Numbers are places in the directory counted from 1, so undefined tables leave gaps: with
        // only the first and third defined, the list holds 1 and 3.
        if (directory.Tables[k].IsDefined()) tables.emplace_back(static_cast<int>(k + 1), directory.Tables[k]);
    }
    return tables;
}

int CellCount(const std::vector<std::pair<int, TableParamRecord>>& tables) {
    int cells = 0;
    for (const auto& [n, table] : tables) {
        // A negative size counts as 0, which keeps one bad table from lowering the total: 3 x 4
        // and -1 x 5 give 12.
        cells += std::max<int>(table.Rows, 0) * std::max<int>(table.Columns, 0);
    }
    return cells;
}

}  // namespace

bool SameUnitCode(std::string_view uploadCode, std::string_view unitCode) { return CodeKey(uploadCode) == CodeKey(unitCode); }

UploadSender UploadIsFromUnit(std::string_view folder, std::string_view uploadName, std::string_view unitCode,
                              std::string& uploadCode) {
    std::string unit;
    switch (ReadUploadHeader(folder, uploadName, uploadCode, unit)) {
    case UploadHeaderRead::Unread:
        return UploadSender::Unread;
    case UploadHeaderRead::Damaged:
        return UploadSender::Damaged;
    case UploadHeaderRead::None:
        return UploadSender::Other;
    case UploadHeaderRead::Read:
        break;
    }
    return SameUnitCode(uploadCode, unitCode) ? UploadSender::Unit : UploadSender::Other;
}

int UploadCellCount() {
    TableDirectoryRecords directory;
    return CellCount(DefinedTables(directory));
}

UploadRead ReadUploadIntoRecord(std::string_view folder, std::string_view uploadName,
                                const std::vector<FieldDescriptor>& fields, std::vector<std::uint8_t>& record,
                                Progress& progress) {
    UploadRead read;
    if (!files::IsSafeOutsideName(uploadName)) {
        read.Result = UploadReadResult::BadName;
        return read;
    }
    TableDirectoryRecords directory;
    const auto tables = DefinedTables(directory);
    // A refused directory also yields no tables, so this test has to come before the one for an
    // empty list.
    if (directory.Refused()) {
        read.Result = directory.Status == TableDirectoryRecords::State::Damaged ? UploadReadResult::DirectoryDamaged
                                                                                 : UploadReadResult::DirectoryUnread;
        read.BadFile = directory.Path;
        return read;
    }
    if (tables.empty()) {
        read.Result = UploadReadResult::NoTables;
        return read;
    }
    // Fields are set in a copy, so a failure at a later table leaves the caller's record without
    // the values of the earlier ones.
    std::vector<std::uint8_t> copy = record;
    progress.Start(Gb("正在读入 ..."), CellCount(tables), false);
    for (const auto& [n, table] : tables) {
        const std::string name = UnitValueFileName(uploadName, n);
        UnitValues values;
        const ValueFileState state = ReadUnitValueFile(name, folder, values);
        if (state == ValueFileState::Unread) {
            progress.End();
            read.Result = UploadReadResult::ValuesUnread;
            read.BadFile = name;
            return read;
        }
        if (state == ValueFileState::Missing) {
            read.MissingFiles.push_back(name);
            // The skipped table's cells are still stepped, so that the steps add up to the total
            // given to Start.
            progress.Step(std::max<int>(table.Rows, 0) * std::max<int>(table.Columns, 0));
            continue;
        }
        // Fields run on from ValueB row after row: in a 2 x 3 table starting at field 10, row 1
        // and column 2 (from 0) is field 15. A refused file starts with stored false, skips the
        // loops and ends in the failure branch below.
        int field = table.ValueB;
        bool stored = state == ValueFileState::Read;
        for (int r = 0; stored && r < table.Rows; ++r) {
            for (int c = 0; stored && c < table.Columns; ++c, ++field) {
                // The table's size drives the loops, not the file's: cells a smaller file lacks
                // are set to 0, and extra cells of a larger one are ignored.
                stored = SetFieldValue(field, values.At(r, c), fields, copy) == 1;
            }
            progress.Step(std::max<int>(table.Columns, 0));
        }
        if (!stored) {
            progress.End();
            read.Result = UploadReadResult::Refused;
            read.BadFile = name;
            return read;
        }
    }
    progress.End();
    record = std::move(copy);
    return read;
}

UploadStored StoreUploadRecord(const r_open& database, std::int32_t unit, std::span<const std::uint8_t> record) {
    if (!database.IsOpen()) return UploadStored::Unread;
    WorkCopies work;
    std::string copy;
    // The copy is made through the descriptor of the database already open, and the record is
    // written to that copy, not to the open file.
    switch (work.CopyOf(database.Path(), copy, database.Descriptor())) {
    case WorkCopies::Made::Ready:
        break;
    case WorkCopies::Made::NotWritten:
    case WorkCopies::Made::Held:  // not when read through the database's own open
        return UploadStored::NotWritten;
    case WorkCopies::Made::Missing:
    case WorkCopies::Made::Unread:
        return UploadStored::Unread;
    }
    r_open file(copy, "", kAccessUpdate);
    // The order matters: WriteRecord gets only a pointer, so the record's size must first equal
    // the file's record length, and Commit runs only once the write and the close have both
    // succeeded.
    if (!file.IsOpen() || static_cast<std::size_t>(file.RecordLength()) != record.size() ||
        file.WriteRecord(unit, record.data()) <= 0 || file.Close() != 0 || !work.Commit()) {
        return UploadStored::NotWritten;
    }
    return UploadStored::Stored;
}

}  // namespace qv
