#pragma once
// The formula files of a single table ("DBBRLT.%03d" audit, "DBBCMP.%03d" compute,
// "DBBGET.%03d" extraction): plain text, one formula a line, upper case, no empty lines, "//"
// comment lines kept. Nothing compiled is stored: the formulas are compiled each time they run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::sumbrant {

// The lines as written: upper-cased (ASCII letters only), empty lines left out, each ending in
// LF.
std::string SingleFormulaBytes(const std::vector<std::string>& lines);

// Writes the file whole through a work file; false (old file kept) when a write failed.
// `heldFd`, when given, is the caller's hold of the file (its page's ShownFile).
bool WriteSingleFormulas(std::string_view winPath, const std::vector<std::string>& lines, int heldFd = -1);

// The formulas, lines taken whole and tidied (blanks as typed formulas are), a line ending at
// its first zero byte, empty lines left out. A missing file is an empty page; nullopt when the
// file could not be read to its end. `ended`, when given, is false when the last line has no line
// break: every line written here has one, so such a file was cut short.
std::optional<std::vector<std::string>> ReadSingleFormulas(std::string_view name, std::string_view folder,
                                                           bool* ended = nullptr);

}  // namespace qv::sumbrant
