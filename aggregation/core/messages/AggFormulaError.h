#pragma once
// The texts of the aggregation formula checks' errors and the box that shows one.

#include <string>

namespace qv {

// The code of the last error a formula check found (0: none). The check sets it before it
// reports the failing line with ReportAggFormulaError.
extern int AggFormulaErrorCode;

// The text of an error code in GB2312; empty for 0, 18 and any code outside 1 to 28.
std::string AggFormulaErrorText(int code);

// True for the codes 21 to 28, which concern the formulas as a whole (no line number shown).
bool IsWholeFormulaError(int code);

// Shows the text of AggFormulaErrorCode in a Yes/No question box titled "提示信息": codes 21 to
// 28 as "%-50s", every other code (those without a text too) as "(%d)行错:%-50s" with `line`,
// the 1-based number of the failing formula line. Returns 'Y' for Yes, otherwise 'N'.
int ReportAggFormulaError(int line);

}  // namespace qv
