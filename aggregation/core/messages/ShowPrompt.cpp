/*
 * Hands its printf arguments to the shared message box as a va_list, keeping the answer until
 * va_end has run.
 */
#include "aggregation/core/messages/ShowPrompt.h"

#include <cstdarg>

#include "core/messages/CodedMessage.h"

namespace qv {

int ShowPrompt(int kind, int style, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int answer = ShowCodedMessageV(kind == kPromptNoMemory ? kMsgNoMemory : kMsgNone, style, format, args);
    va_end(args);
    return answer;
}

}  // namespace qv
