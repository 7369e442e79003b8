#pragma once
// Text blocks and formula files read as whole lines: a line longer than any buffer stays one
// line, so the three-line groups of audit formulas never drift.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The lines of folder + name without their line ends (LF or CR LF); a last line without a line
// end counts too. nullopt when the file cannot be opened or a read of it failed (never the
// lines before the failure, as if the file ended there).
[[nodiscard]] std::optional<std::vector<std::string>> ReadTextLines(std::string_view name, std::string_view folder);
// The same; `ended` gets false when the last line has no line end. Every line the system writes
// ends with one, so such a file of its own was cut inside its last line.
[[nodiscard]] std::optional<std::vector<std::string>> ReadTextLines(std::string_view name, std::string_view folder,
                                                                    bool& ended);

// The lines joined, each followed by a line feed.
std::string JoinTextLines(const std::vector<std::string>& lines);

}  // namespace qv
