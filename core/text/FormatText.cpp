/*
 * Formats in two passes, first measuring the text and then writing it into a string of that size.
 */
#include "core/text/FormatText.h"

#include <cstdio>

namespace qv {

std::string FormatText(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

std::string FormatTextV(const char* format, std::va_list args) {
    // Measuring uses up an argument list, so it works on a copy and leaves args for the second
    // pass.
    std::va_list sizing;
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace qv
