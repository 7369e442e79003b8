/*
 * Converts a formula page's lines to the bytes of its file and back: writing cuts and upper-cases
 * each line and hands the whole text to one replacing write, while reading cuts and tidies each
 * line, and both leave out the empty ones.
 */
#include "aggregation/single/SingleFormulaFile.h"

#include "core/formula/RuleFile.h"
#include "core/text/TextHelpers.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {

std::string SingleFormulaBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        // A line of the page never holds a break of its own: what follows one is another line.
        const std::string upper = text::UpperCase(line.substr(0, line.find_first_of(std::string("\r\n\0", 3))));
        // Tested after the cut, so a line that begins with a break is left out as well.
        if (upper.empty()) continue;
        bytes += upper;
        bytes += '\n';
    }
    return bytes;
}

bool WriteSingleFormulas(std::string_view winPath, const std::vector<std::string>& lines, int heldFd) {
    return files::WriteFileReplacing(winPath, SingleFormulaBytes(lines), heldFd);
}

std::optional<std::vector<std::string>> ReadSingleFormulas(std::string_view name, std::string_view folder, bool* ended) {
    const FormulaLineContent content = ReadFormulaLineFile(name, folder);
    // Set before the state is looked at, so the caller gets it even when the result is nullopt.
    if (ended != nullptr) *ended = content.Ended;
    std::vector<std::string> lines;
    if (content.State == RuleFileState::Missing) return lines;
    if (content.State != RuleFileState::Read) return std::nullopt;
    for (std::string line : content.Lines) {
        line.resize(line.find('\0') == std::string::npos ? line.size() : line.find('\0'));
        NormaliseBlanks(line, kBlanksTidy);
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace qv::sumbrant
