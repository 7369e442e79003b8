#pragma once
// The macros of table titles: &1 the year text, &2 the year in Chinese numerals, &3 the period
// as two digits, &4 the period as a Chinese numeral.

#include <string>
#include <string_view>

namespace qv {

// Expands `templ` (GB2312) into `out` and returns its length in bytes. &3 and &4 give nothing
// for period 0 (&4 also for a period above 12); & with any other character drops both, and an
// & at the very end is dropped.
int ExpandTitleMacros(std::string_view templ, std::string& out, std::string_view yearText, int period);

}  // namespace qv
