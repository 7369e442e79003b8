#include "core/formula/RuleFile.h"

#include <cstddef>
#include <optional>

#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WholeFile.h"

namespace qv {

namespace {

// Far beyond any rule file the pages write; a larger file is taken as damaged rather than read
// into memory.
constexpr std::size_t kMaxRuleFileBytes = std::size_t{64} * 1024 * 1024;

}  // namespace

FormulaLineContent ReadFormulaLineFile(std::string_view name, std::string_view folder) {
    FormulaLineContent content;
    const std::string path = files::JoinWindowsPath(folder, name);
    // The size is looked at before anything is read: a damaged file of gigabytes is refused
    // without being taken into memory first.
    if (const std::optional<files::FileInfo> info = files::GetFileInfo(path); info && info->size > kMaxRuleFileBytes) {
        content.State = RuleFileState::Incomplete;
        return content;
    }
    std::string bytes;
    if (!files::ReadWholeFile(path, bytes)) {
        // Only a file that is not there holds no formulas; one there that did not read is not
        // whole, or its rules would go unchecked.
        if (!files::LookUpPath(path).Missing()) content.State = RuleFileState::Incomplete;
        return content;
    }
    if (bytes.size() > kMaxRuleFileBytes) {
        content.State = RuleFileState::Incomplete;
        return content;
    }
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos) {
            end = bytes.size();
        }
        if (end > start && bytes[end - 1] == '\r') {
            --end;
        }
        content.Lines.emplace_back(bytes, start, end - start);
        start = next;
    }
    content.Ended = bytes.empty() || bytes.back() == '\n';
    content.State = RuleFileState::Read;
    return content;
}

RuleFileContent ReadRuleFile(std::string_view name, std::string_view folder) {
    RuleFileContent content;
    FormulaLineContent lines = ReadFormulaLineFile(name, folder);
    content.State = lines.State;
    content.Ended = lines.Ended;
    if (lines.State != RuleFileState::Read) {
        return content;
    }
    for (std::size_t i = 0; i + 3 <= lines.Lines.size(); i += 3) {
        content.Rules.push_back({std::move(lines.Lines[i]), std::move(lines.Lines[i + 1]), std::move(lines.Lines[i + 2])});
    }
    content.State = lines.Lines.size() % 3 == 0 ? RuleFileState::Read : RuleFileState::Incomplete;
    return content;
}

std::string RuleFileBytes(const std::vector<FormulaParts>& rules) {
    std::string bytes;
    for (const FormulaParts& rule : rules) {
        for (const std::string& line : rule) {
            bytes += line;
            bytes += "\r\n";
        }
    }
    return bytes;
}

bool WriteRuleFile(std::string_view name, std::string_view folder, const std::vector<FormulaParts>& rules) {
    return files::WriteFileReplacing(files::JoinWindowsPath(folder, name), RuleFileBytes(rules));
}

}  // namespace qv
