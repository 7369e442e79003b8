#pragma once
// Code replacement: the code fields of every unit of a database refreshed from the code library
// of the same stem (<stem>.<yy>C in CODE), both walked in main-code order. A unit the database
// lacks may be inserted, one the library lacks may be dropped, each after a question. The
// database is rewritten through a work file; a stop leaves it as it was. No window code.

#include <string_view>

namespace qv {

class Progress;

// 1 when the database `name` of the DATA folder was rewritten, else 0 (after a message, a No or
// a stop; nothing at all for a database with no units). A database or library that did not
// read, or is cut short, is named: the database is left as it was.
int ReplaceCodesFromLibrary(std::string_view name, Progress& progress);

}  // namespace qv
