#pragma once
// Reading one enterprise's upload into a unit's record: the values of every defined table of
// BT.FHB, from the value files beside the chosen upload text file. The record is filled in a
// copy, which replaces the caller's only when every table that has a value file was read.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/progress/Progress.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

class r_open;

enum class UploadReadResult {
    Read,      // every table with a value file was read into the record
    BadName,   // the upload's name fails the check for names from outside
    NoTables,  // BT.FHB is missing or defines no table
    DirectoryDamaged,  // BT.FHB is there but damaged (BadFile names it)
    DirectoryUnread,   // BT.FHB is there but did not read (BadFile names it)
    Refused,   // a value file (BadFile) failed its checks, or its values did not fit the record
    ValuesUnread,  // a value file (BadFile) is there and did not read
};

struct [[nodiscard]] UploadRead {
    UploadReadResult Result = UploadReadResult::Read;
    std::string BadFile;
    std::vector<std::string> MissingFiles;  // value files not found: their tables kept their values
};

// The unit codes of the upload and of the record compare equal without regard to case or blanks.
bool SameUnitCode(std::string_view uploadCode, std::string_view unitCode);

// Reads the upload's own code (its first line, blanks removed) into `uploadCode`: Unit when it
// names the unit whose main code is `unitCode`, Other when it does not or the file is not there,
// Unread when it is there and did not open or a read of it failed, Damaged when it ends before
// its name line (the code is empty for both).
enum class UploadSender { Unit, Other, Unread, Damaged };
[[nodiscard]] UploadSender UploadIsFromUnit(std::string_view folder, std::string_view uploadName, std::string_view unitCode,
                      std::string& uploadCode);

// The number of cells the progress counts: rows x columns over the defined tables of BT.FHB.
int UploadCellCount();

// Reads the upload `uploadName` of `folder` into `record` (the database's layout in `fields`).
// `record` is unchanged unless the result is Read.
UploadRead ReadUploadIntoRecord(std::string_view folder, std::string_view uploadName,
                                const std::vector<FieldDescriptor>& fields, std::vector<std::uint8_t>& record,
                                Progress& progress);

// Stores `record`, read from an upload, as record `unit` of `database`, which the caller holds
// open for update (kAccessUpdate) until this returns, so that no other program writes it
// meanwhile: written into a work copy of the database read through that hold, put in place
// whole in one commit, so a power cut leaves the database as it was or with the record. The
// caller then closes its open (its file is replaced) and opens it again. Unread when the
// database did not read, NotWritten when the copy did not write or go in place: the database as
// it was.
enum class UploadStored { Stored, Unread, NotWritten };
[[nodiscard]] UploadStored StoreUploadRecord(const r_open& database, std::int32_t unit,
                                             std::span<const std::uint8_t> record);

}  // namespace qv
