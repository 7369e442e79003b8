#pragma once
// Taking the code library out of a database: the code fields of every enterprise record, in
// record order, into a library of the same stem in the task's CODE folder. No window code.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/store/RecordFileFormat.h"

namespace qv {

class Progress;
class r_open;

// Failed: the library's work file could not be made or written; Unread: a record of the database
// did not read; Damaged: the database is shorter than its count, or its records than its codes.
enum class CodePartCopy { Done, Stopped, Failed, NoMemory, Unread, Damaged };

// Writes the code part of every record of the open `database` (its first `fields`, back to back
// from the record's first byte) as a code library at `winTarget` (type code 11, the fields as
// its descriptors, `userInt1` in its header when not 0), one progress step per record. The
// library replaces an old file only when every record was written; a stop or a failure leaves
// the old one as it was.
// `heldFd`: the caller's hold of the old library (ReplaceFile::HoldsTarget), or -1.
CodePartCopy CopyCodePart(r_open& database, std::span<const FieldDescriptor> fields, std::string_view winTarget,
                          Progress& progress, std::int32_t userInt1 = 0, int heldFd = -1);
// What a caller of CopyCodePart returns: 1 when done, `whenStopped` after a stop, 0 after the
// message of a failure: memory, the database `databasePath` that did not read or is damaged, or
// the library `winTarget` that could not be written, each named.
int ReportCodePartCopy(CodePartCopy result, int whenStopped, std::string_view databasePath, std::string_view winTarget);

// "ABC.03C" for the database "ABC.031": the name with its last character replaced by 'C'.
std::string CodeLibraryNameOf(std::string_view databaseName);

// Writes the code library of `databaseName` (a database in DataFolder) into CodeFolder,
// reporting each record to `progress`, which may stop it. The library replaces an old one of
// that name only when every record was written; a stop or a failure leaves the old one as it
// was. Returns 1 when the extraction ran (also when stopped), 0 after a message when it failed:
// a database that is not there, did not read or is damaged is named as such, never sent to be
// deleted. `heldFd`: the caller's hold of the old library, from its question to this commit.
int ExtractCodeLibrary(std::string_view databaseName, Progress& progress, int heldFd = -1);

}  // namespace qv
