#pragma once
// Number texts as the aggregation tables show them.

#include <string>

namespace qv {

// Cuts the trailing zeros of the decimals of a number text in place, and the decimal point when
// nothing follows it: "12.5000" becomes "12.5", "3.0000" becomes "3". A text without a decimal
// point is left as it is (its zeros are not decimals).
void TrimTrailingZeros(std::string& text);

}  // namespace qv
