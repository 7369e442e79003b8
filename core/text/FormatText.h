#pragma once
// printf-style formatting into a std::string of any length. The format is always the caller's
// own literal; text that comes from a person or a file is passed as an argument, never as the
// format.

#include <cstdarg>
#include <string>

namespace qv {

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, std::va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace qv
