/*
 * Holds the one function that task messages pass through; until another is set, each text is
 * converted from GB2312 to UTF-8 and printed on standard error.
 */
#include "core/tasks/TaskMessages.h"

#include <cstdio>
#include <utility>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {

void WriteToStandardError(const std::string& gbText) {
    std::string utf8;
    if (!text::TryToUtf8(gbText, utf8)) {
        // Text that does not convert is printed as its raw bytes, not dropped.
        utf8 = gbText;
    }
    std::fprintf(stderr, "%s\n", utf8.c_str());
}

TaskMessageFunction& CurrentFunction() {
    static TaskMessageFunction function = WriteToStandardError;
    return function;
}

}  // namespace

TaskMessageFunction SetTaskMessageFunction(TaskMessageFunction function) {
    if (!function) {
        function = WriteToStandardError;
    }
    return std::exchange(CurrentFunction(), std::move(function));
}

void ShowTaskMessage(const std::string& gbText) {
    CurrentFunction()(gbText);
}

}  // namespace qv
