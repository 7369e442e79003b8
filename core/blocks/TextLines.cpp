#include "core/blocks/TextLines.h"

#include "core/store/r_fopen.h"

namespace qv {

std::optional<std::vector<std::string>> ReadTextLines(std::string_view name, std::string_view folder) {
    r_fopen file;
    if (!file.Open(name, folder, "rb")) return std::nullopt;
    std::vector<std::string> lines;
    // In pieces, so that a line longer than the piece stays one line.
    char piece[4096];
    std::string line;
    bool open = false;  // a line has begun
    int got = 0;
    while ((got = file.ReadLine(piece, sizeof piece)) >= 0) {
        // ReadLine gives NUL as a blank; the length tells whether the line end came with it.
        const std::size_t length = std::char_traits<char>::length(piece);
        line.append(piece, length);
        open = true;
        if (got > static_cast<int>(length)) {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
        }
    }
    if (got == r_fopen::kReadFailed) return std::nullopt;
    if (open) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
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
