/*
 * Passes layout errors to one replaceable function, which starts as a writer to standard error.
 */
#include "core/layout/LayoutMessages.h"

#include <cstdio>
#include <utility>

#include "platform/text/Gb2312.h"

namespace qv {

namespace {

void WriteToStandardError(int code, const std::string& gbText) {
    std::string utf8;
    // Text that does not convert is printed in its original bytes, so the message is not lost.
    if (!text::TryToUtf8(gbText, utf8)) {
        utf8 = gbText;
    }
    std::fprintf(stderr, "[%d] %s\n", code, utf8.c_str());
}

// Being local, the function is set up on first use, whichever caller comes first.
LayoutMessageFunction& CurrentFunction() {
    static LayoutMessageFunction function = WriteToStandardError;
    return function;
}

}  // namespace

LayoutMessageFunction SetLayoutMessageFunction(LayoutMessageFunction function) {
    if (!function) {
        function = WriteToStandardError;
    }
    return std::exchange(CurrentFunction(), std::move(function));
}

void ShowLayoutError(int code, const std::string& gbText) {
    CurrentFunction()(code, gbText);
}

}  // namespace qv
