#pragma once
// One column of the data query: a value formula evaluated on every enterprise's record, shown
// under its formula text and printed under its name with its decimals.

#include <string>

namespace orvenda {

struct QueryColumn {
    static constexpr int kMaxName = 60;
    static constexpr int kMaxFormula = 199;

    std::string Name;      // GB2312
    std::string Formula;   // as typed, upper case
    std::string Compiled;  // a value formula of the compiler
    int Decimals = 0;      // 0..4
};

}  // namespace orvenda
