/*
 * Names, recognises and lists the files of single tables, which share a folder and are told apart
 * by stem and by a three-digit table number as extension. SingleFileName and SingleTablePattern
 * build names from those parts. The listing functions stand on one another: records with any
 * error, then records with the error said, then names alone. IsValidSingleResultStem uses the same
 * definition test as the listing, so a name it accepts is not filtered out later as a definition
 * file.
 */
#include "core/picklists/SingleTableFiles.h"

#include "core/messages/PageMessages.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/helpers/FileList.h"
#include "core/text/TextHelpers.h"
#include "platform/files/OutsideName.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {

namespace {

// The same six stems as in Stem(), here for recognising names. A stem added to one must be added
// to the other, or its file would be listed as a result.
constexpr std::array<std::string_view, 6> kDefinitionStems = {"DBBHBT", "DBBZBT", "DBBBDS", "DBBRLT", "DBBCMP", "DBBGET"};
// Compared with the whole stem, not as a beginning, which is why LSDAT and LSDATA both stand here.
constexpr std::array<std::string_view, 5> kProgramStems = {"BT", "MMM", "LSDAT", "LSDATA", "$$$"};
constexpr std::size_t kMaxStem = 8;
// Applied to the search, before definition files and folders are taken out, so fewer results than
// this may remain.
constexpr std::size_t kMostResults = 2000;

std::string_view Stem(SingleFile file) {
    switch (file) {
        case SingleFile::HorizontalHeader: return "DBBHBT";
        case SingleFile::VerticalHeader: return "DBBZBT";
        case SingleFile::FootText: return "DBBBDS";
        case SingleFile::Audit: return "DBBRLT";
        case SingleFile::Compute: return "DBBCMP";
        case SingleFile::Extraction: return "DBBGET";
    }
    return {};
}

std::string Extension(int table) {
    char text[16];
    // Pads but never cuts: 7 gives "007" and 1000 gives "1000".
    std::snprintf(text, sizeof text, "%03d", table);
    return text;
}

}  // namespace

std::string SingleFileName(SingleFile file, int table) { return std::string(Stem(file)) + "." + Extension(table); }

std::string SingleTablePattern(int table) { return "*." + Extension(table); }

bool IsSingleDefinitionName(std::string_view fileName) {
    if (fileName.size() < 6) return false;
    // Letter case does not matter, and only the beginning counts: "dbbhbt.007" and "DBBHBTX.007"
    // are both definition files.
    const std::string head = text::UpperCase(fileName.substr(0, 6));
    return std::find(kDefinitionStems.begin(), kDefinitionStems.end(), head) != kDefinitionStems.end();
}

FileListing ListSingleResultFileRecords(std::string_view folder, int table) {
    FileListing listed = ListFileRecords(files::JoinWindowsPath(folder, SingleTablePattern(table)), kMostResults);
    std::erase_if(listed.files, [](const FileFindRecord& file) { return file.IsFolder() || IsSingleDefinitionName(file.name); });
    return listed;
}

std::optional<std::vector<FileFindRecord>> ListSingleResultFiles(std::string_view folder, int table) {
    FileListing listed = ListSingleResultFileRecords(folder, table);
    if (listed.Failed()) {
        // The test for an empty folder comes first because back() may not be called on an empty
        // view.
        ShowFileReadFault(folder.substr(0, folder.size() - (!folder.empty() && folder.back() == '\\' ? 1 : 0)));
        return std::nullopt;
    }
    return std::move(listed.files);
}

std::optional<std::vector<std::string>> ListSingleResults(std::string_view folder, int table) {
    const std::optional<std::vector<FileFindRecord>> files = ListSingleResultFiles(folder, table);
    // The failure has already been said by the call above, so callers need not say it again.
    if (!files) return std::nullopt;
    std::vector<std::string> results;
    for (const FileFindRecord& file : *files) results.push_back(file.name);
    return results;
}

bool IsValidSingleResultStem(std::string_view stem) {
    if (stem.empty() || stem.size() > kMaxStem) return false;
    std::string checked(stem);
    if (CheckNameCharacters(checked) != static_cast<int>(stem.size())) return false;
    if (std::find(kProgramStems.begin(), kProgramStems.end(), checked) != kProgramStems.end()) return false;
    // The extension only completes the stem to a full file name for the check, so "A1" is tested
    // as "A1.001".
    return files::IsSafeOutsideName(checked + ".001") && !IsSingleDefinitionName(checked);
}

std::string DefaultSingleResultStem(int period) {
    if (period <= 0) return "DBJG";
    char text[16];
    // The remainder keeps two digits and so six characters, within the eight a stem may have:
    // period 12 gives "DBJG12".
    std::snprintf(text, sizeof text, "DBJG%02d", period % 100);
    return text;
}

bool IsFloatingSingleTable(std::span<const HeaderColumnItem> header) {
    return !header.empty() && header.front().Attrib != 'W';
}

}  // namespace qv::sumbrant
