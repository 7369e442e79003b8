#pragma once
// The texts of the formula compiler's error states, and the box that shows them.

#include <string>

namespace qv {

// The error state that ReportFormulaError shows: the compiler's caller copies the state of a
// failed compilation here (0 none, 1 to 41).
extern int FormulaErrorState;

// The text of an error state in GB2312; empty for 17, 0 and any state above 41.
std::string FormulaErrorText(int state);

// True for the states that concern the whole formula set (shown without a line number).
bool IsWholeSetError(int state);

// Shows the text of FormulaErrorState with "(line)行:" in front (not for whole-set states),
// padded to 50 bytes, in a Yes/No question box titled "提示信息". `line` is the 1-based number
// of the failing formula. Returns 'Y' for Yes, otherwise 'N'.
int ReportFormulaError(int line);

// The question box of a failed formula, shared by both programs' compilers: `text` padded to 50
// bytes, with "(line)<lineWord>:" in front unless the error concerns the whole formula set.
// Returns 'Y' for Yes, otherwise 'N'.
int AskAboutFailedFormula(const std::string& text, int line, bool wholeSet, const char* lineWord);

}  // namespace qv
