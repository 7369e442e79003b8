/*
 * Builds the search pattern of a file kind from the current task's folders, lists the matching
 * files and formats their rows. FilePickPattern is the base: ListPickFiles lists by it and drops
 * definition files for the two kinds that need it, and ListPickFilesOrSay adds the message for a
 * folder that did not list. ListFilesOrSay does the same for a pattern the caller supplies. The
 * pattern depends on the current task context at the time of the call.
 */
#include "core/picklists/FilePickList.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/PageMessages.h"
#include "core/tasks/TaskPaths.h"
#include "core/text/FormatText.h"

namespace qv {

namespace {

// Each is exactly six characters, the length IsTableDefinitionFile compares; a shorter or longer
// one would never match.
constexpr std::string_view kDefinitionPrefixes[] = {
    "JBBHBT", "JBBZBT", "JBBGET", "JBBSTT", "JBBBDS", "JBBCMP", "JBBRWB",
    "CSBHBT", "CSBZBT", "CSBGET", "CSBSTT", "CSBBDS", "CSBCMP", "CSBRWB",
};

}  // namespace

// Table 7 gives "*.007" in the results folder; `table` is not looked at for the other kinds. The
// folder and the pattern are joined as they stand, so the folder must end in a backslash.
std::string FilePickPattern(int mode, int table) {
    const TaskContext& context = Context();
    if (context.CurrentTaskNumber == 0) return {};
    std::string folder;
    std::string pattern;
    switch (mode) {
        case kPickDatabases:
            folder = context.DataFolder;
            pattern = "*." + CurrentYearDigits() + PeriodLetter();
            break;
        case kPickCodeLibraries:
            folder = context.CodeFolder;
            pattern = "*." + CurrentYearDigits() + "C";
            break;
        case kPickRetrievalResults:
            folder = context.JstjFolder;
            pattern = FormatText("*.%03d", table);
            break;
        case kPickEstimationResults:
            folder = context.AnalFolder;
            pattern = FormatText("*.%03d", table);
            break;
        case kPickStatisticsResults:
            folder = context.JstjFolder;
            pattern = "*.TJB";
            break;
        default: return {};
    }
    if (folder.empty()) return {};
    return folder + pattern;
}

bool IsTableDefinitionFile(const std::string& name) {
    // Must come before the view below, which would otherwise reach past the end of a short name.
    // The comparison heeds letter case.
    if (name.size() < 6) return false;
    const std::string_view head(name.data(), 6);
    return std::find(std::begin(kDefinitionPrefixes), std::end(kDefinitionPrefixes), head) !=
           std::end(kDefinitionPrefixes);
}

FileListing ListPickFiles(int mode, int table) {
    const std::string pattern = FilePickPattern(mode, table);
    if (pattern.empty()) return {};
    FileListing listed = ListFileRecords(pattern, std::numeric_limits<std::size_t>::max());
    // Definition files carry the table's number as extension too, so "CSBHBT.007" matches "*.007"
    // and has to be taken out by name. The other kinds have extensions of their own.
    if (mode == kPickRetrievalResults || mode == kPickEstimationResults) {
        std::erase_if(listed.files, [](const FileFindRecord& f) { return IsTableDefinitionFile(f.name); });
    }
    return listed;
}

namespace {

// Says that the folder of `pattern` did not list, naming it without its closing backslash.
std::nullopt_t SayUnlisted(std::string_view pattern) {
    // "C:\X\*.05D" is named as "C:\X". A pattern without a backslash names an empty folder, not
    // the pattern itself.
    const std::size_t slash = pattern.rfind('\\');
    ShowFileReadFault(pattern.substr(0, slash == std::string_view::npos ? 0 : slash));
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<FileFindRecord>> ListPickFilesOrSay(int mode, int table) {
    FileListing listed = ListPickFiles(mode, table);
    if (listed.Failed()) return SayUnlisted(FilePickPattern(mode, table));
    return std::move(listed.files);
}

std::optional<std::vector<FileFindRecord>> ListFilesOrSay(std::string_view pattern, std::size_t maximum) {
    FileListing listed = ListFileRecords(pattern, maximum);
    if (listed.Failed()) return SayUnlisted(pattern);
    return std::move(listed.files);
}

std::array<std::string, 4> FileRowTexts(const FileFindRecord& file) {
    // Split at the first dot: "A.B.C" shows stem "A" and extension "B.C". Without a dot the whole
    // name is the stem, and the extension is set apart because npos + 1 wraps to 0 and would
    // repeat the name.
    const std::size_t dot = file.name.find('.');
    const std::string stem = file.name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : file.name.substr(dot + 1);
    const unsigned date = file.dosDate;
    const unsigned time = file.dosTime;
    // The packed date holds the years since 1980 in its top seven bits, then four bits of month
    // and five of day: 0x2C65 is 22, 3 and 5, shown as "03-05-02".
    const unsigned year = 1980 + (date >> 9);
    return {
        FormatText("%-8s %-3s", stem.c_str(), extension.c_str()),
        FormatText("%9llu", static_cast<unsigned long long>(file.size)),
        FormatText("%02u-%02u-%02u", (date >> 5) & 0x0F, date & 0x1F, year % 100),
        FormatText("%2u:%02u", time >> 11, (time >> 5) & 0x3F),
    };
}

}  // namespace qv
