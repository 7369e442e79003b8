#include "core/blocks/TextLines.h"

#include <cstdio>
#include <cstdlib>

#include "core/store/r_fopen.h"

namespace qv {

std::optional<std::vector<std::string>> ReadTextLines(std::string_view name, std::string_view folder) {
    r_fopen file;
    if (file.Open(name, folder, "rb") == nullptr) return std::nullopt;
    std::vector<std::string> lines;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    ssize_t got;
    while ((got = ::getline(&buffer, &capacity, file.Stream())) >= 0) {
        std::size_t length = static_cast<std::size_t>(got);
        if (length > 0 && buffer[length - 1] == '\n') --length;
        if (length > 0 && buffer[length - 1] == '\r') --length;
        lines.emplace_back(buffer, length);
    }
    std::free(buffer);
    return lines;
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace qv
