#pragma once
// Formula lines: a stored formula is three text parts (the formula, and for audit formulas its
// message and extra line); the editor shows them as one line each, the second and third marked
// "2:" and "3:". Also the reading of value references, period ranges and the cross-task prefix
// of a formula line. The current period, the task's period kind, year and set identifier come
// from the task context. The helpers work on a list of lines, so no editor widget is needed.

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace qv {

// The three parts of a formula (GB2312).
using FormulaParts = std::array<std::string, 3>;

// At most 12 periods (a monthly task's year).
inline constexpr int kMaxFormulaPeriods = 12;
using PeriodList = std::array<int, kMaxFormulaPeriods>;

// Turns the parts into editor lines in place: part 1 stays, a non-empty part 2 becomes "2:..."
// ("//2:..." when it began with "//"), part 3 likewise; lines are packed from the first slot and
// the unused slots emptied. Returns the number of lines (1 to 3).
int FormatFormulaParts(FormulaParts& formula);

// Reads one formula from `lines`, starting at line `start`: a line marked "1:" or unmarked
// starts a formula, lines marked "2:" and "3:" (also behind "//") fill its other parts; empty
// lines are skipped. Returns the number of lines consumed (0 when `start` is past the end).
int ReadFormulaFromEditor(int start, std::span<const std::string> lines, FormulaParts& formula);

// Reads "[#ttt]", "[#ttt.yyyy]", "[#ttt.pp]" or "[#ttt.yyyy.pp]": returns ttt, sets `year` (0
// when none) and `period` (0 when none; "MM" the current period, "00" the previous one, a
// negative number that many periods back, never below 1).
int ParseTableRef(std::string_view ref, int& year, int& period);

// Fills `periods` with the periods of "a" or "a~b" (each a number, "MM", "00" or a negative
// number counting back from the current period). Returns their number; 0 for an invalid range,
// one that lies outside the task's periods, or one that ends before it starts.
int ParsePeriodRange(std::string_view range, PeriodList& periods);

// Parses the cross-task prefix of a formula line ("set.year.periods:rest", each part optional)
// and rewrites the line as "//set.yyyy.periods:rest" with the current task's set and year
// filled in. Returns 1, or 0 when the year lies outside 1980..3000 or the periods are invalid.
int NormaliseCrossTaskHeader(std::string& line, std::string& setId, int& year, int& periodCount,
                             PeriodList& periods);

}  // namespace qv
