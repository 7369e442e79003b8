/*
 * Splits a file into lines by scanning fixed-size pieces, carrying an unfinished line over to the
 * next piece, and joins lines back with line feeds. A round trip need not give the same bytes: CR
 * LF becomes LF, and a last line without an end gains one.
 */
#include "core/blocks/TextLines.h"

#include "core/store/r_fopen.h"

namespace qv {

std::optional<std::vector<std::string>> ReadTextLines(std::string_view name, std::string_view folder) {
    bool ended = true;
    return ReadTextLines(name, folder, ended);
}

std::optional<std::vector<std::string>> ReadTextLines(std::string_view name, std::string_view folder, bool& ended) {
    ended = true;
    r_fopen file;
    if (!file.Open(name, folder, "rb")) return std::nullopt;
    std::vector<std::string> lines;
    // The bytes as they are (a NUL of a damaged file too); a line may run over many pieces.
    char piece[16384];
    std::string line;
    long got = 0;
    while ((got = file.Read(piece, sizeof piece)) > 0) {
        const std::string_view bytes(piece, static_cast<std::size_t>(got));
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t end = bytes.find('\n', at);
            if (end == std::string_view::npos) {
                line.append(bytes.substr(at));
                break;
            }
            line.append(bytes.substr(at, end - at));
            // Tested on the assembled line, not the piece, so a CR LF split between two reads
            // still loses its CR.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            line.clear();
            at = end + 1;
        }
    }
    if (got < 0) return std::nullopt;
    // What is left had no line feed: "a\nb" gives two lines and ended false, "a\n" just one.
    if (!line.empty()) {
        ended = false;
        if (line.back() == '\r') line.pop_back();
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
