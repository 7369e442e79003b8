#pragma once
// Taking the code library out of a database: the code fields of every enterprise record, in
// record order, into a library of the same stem in the task's CODE folder. No window code.

#include <string>
#include <string_view>

namespace qv {

class Progress;

// "ABC.03C" for the database "ABC.031": the name with its last character replaced by 'C'.
std::string CodeLibraryNameOf(std::string_view databaseName);

// Writes the code library of `databaseName` (a database in DataFolder) into CodeFolder,
// reporting each record to `progress`, which may stop it. The library replaces an old one of
// that name only when every record was written; a stop or a failure leaves the old one as it
// was. Returns 1 when the extraction ran (also when stopped), 0 after a message when it failed.
int ExtractCodeLibrary(std::string_view databaseName, Progress& progress);

}  // namespace qv
