#pragma once
// What the data collection form does to the units of its open database, without windows: the
// rows of its list, finding a unit by the start of its main code, adding and deleting a unit
// (the database rewritten through a work file that replaces it only when every write
// succeeded), and switching the protection flag with the task's key.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Progress;
class r_open;

// Where the list reads a record: bytes 1 .. the last byte of Z2, the name at `nameOffset`.
struct UnitListBytes {
    std::uint16_t codeFirst = 1;
    std::uint16_t codeLast = 0;
    std::uint16_t nameFirst = 0;  // 0: no name field
    std::uint16_t nameLast = 0;
};

// The code field Z1 and name field Z2 of the open database; false when it has no code field or
// a descriptor did not read.
[[nodiscard]] bool ReadUnitListBytes(r_open& database, UnitListBytes& bytes);

struct UnitRow {
    std::string Code;  // GB2312
    std::string Name;
    bool Read = true;  // false: the record did not read (code and name empty, no figures)
};

// Up to `rows` units from record `top` on (fewer at the end of the database).
std::vector<UnitRow> ReadUnitRows(r_open& database, const UnitListBytes& bytes, std::int32_t top, int rows);

// The record whose main code equals `text` ignoring ASCII letter case, else one whose code
// begins with it, else 0; 1 for an empty text. The records are in that order of main code.
std::int32_t FindUnit(r_open& database, const UnitListBytes& bytes, std::string_view text);
// The same for a database in another order (a retrieval result): the records are read one by one;
// the first whose code equals `text`, else the first whose code begins with it.
std::int32_t FindUnitUnordered(r_open& database, const UnitListBytes& bytes, std::string_view text);

// Adds `record` (the database's record length) in main-code order. The new unit's record
// number, or 0: protected ("数据库已保护"), a unit with the same code ("存在相同企业"), stopped,
// or a failed write or replacement (said; the database unchanged). On success the database is
// closed (the caller opens it again); on failure it is left as it was, open.
std::int32_t AddUnit(r_open& database, std::string_view name, std::span<const std::uint8_t> record,
                     Progress& progress);

// Deletes unit n the same way; true when deleted (the database then closed).
bool DeleteUnit(r_open& database, std::string_view name, std::int32_t n, Progress& progress);

// True when the typed key, its blanks removed and upper-cased, is the current task's folder
// identifier; `empty` tells that nothing but blanks was typed.
bool ProtectionKeyMatches(std::string_view typed, bool& empty);

struct ProtectionToggle {
    bool Reopened = false;       // the database is open again
    int Opened = 0;              // what the reopen gave (0 damaged, negative not read, else open)
    bool HeaderWritten = false;  // the new flag reached the file
    bool Protected = false;      // the flag as the reopened file holds it
};

// Inverts the protected flag, closes the database (writing its header) and opens it again
// (read and write, others may not read). A header that was not written is said.
ProtectionToggle ToggleProtection(r_open& database, std::string_view name);

}  // namespace qv
