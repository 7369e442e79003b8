/*
 * Turns directory listings into upper-cased records sorted by name, and deletes or renames files
 * by pattern. Entries pass from files::ListDirectory through Records; DeleteFiles and
 * RemoveFilesWith then join each record's name to the folder part of their pattern. DeleteFiles
 * acts at once, while RemoveFilesWith only adds removals to the caller's commit.
 * RenameFilesByPattern clears the new names with DeleteFiles before it renames.
 */
#include "core/helpers/FileList.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/helpers/PathHelpers.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Both the list limit of a pass and the test for the last one: a shorter list shows that no
// further file matched.
constexpr std::size_t kDeletePass = 200;

// The cut to `maximum` comes before the sort, so a limited list holds the first entries the
// listing gave, not the first by name. A `maximum` of 0 counts as 1.
std::vector<FileFindRecord> Records(const std::vector<files::DirEntry>& entries, std::size_t maximum) {
    const std::size_t count = std::min(entries.size(), std::max<std::size_t>(maximum, 1));
    std::vector<FileFindRecord> list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const files::DirEntry& entry = entries[i];
        FileFindRecord record;
        record.size = entry.size;
        record.attributes = AttributeWord(entry.isDirectory, entry.readOnly);
        record.dosTime = static_cast<std::uint16_t>(entry.dosDateTime & 0xFFFF);
        record.dosDate = static_cast<std::uint16_t>(entry.dosDateTime >> 16);
        record.name = text::UpperCase(entry.name);
        list.push_back(std::move(record));
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const FileFindRecord& a, const FileFindRecord& b) { return a.name < b.name; });
    return list;
}

// The new name of `oldName` under `newPattern`.
std::string RenamedBy(std::string_view oldName, std::string_view newPattern) {
    std::string name;
    for (std::size_t i = 0; i < newPattern.size(); ++i) {
        const char c = newPattern[i];
        if (c == '?') {
            if (i < oldName.size()) {
                name += oldName[i];
            }
        } else if (c == '*') {
            // Starts at the pattern's own index: "A*.X" on "BCD.Y" gives "A", then "CD" from index
            // 1, then ".X", so "ACD.X".
            for (std::size_t k = i; k < oldName.size() && oldName[k] != '.'; ++k) {
                name += oldName[k];
            }
        } else {
            name += c;
        }
    }
    return name;
}

}  // namespace

std::uint32_t AttributeWord(bool isFolder, bool readOnly) {
    if (isFolder) {
        return kAttributeFolder | (readOnly ? kAttributeReadOnly : 0);
    }
    return readOnly ? kAttributeReadOnly : kAttributeArchive;
}

FileListing ListFileRecords(std::string_view pattern, std::size_t maximum, bool withFolders) {
    const files::DirListing listing = files::ListDirectory(pattern, withFolders);
    return FileListing{Records(listing.entries, maximum), listing.error};
}

std::vector<FileFindRecord> ListFiles(std::string_view pattern, std::size_t maximum) {
    return ListFileRecords(pattern, maximum).files;
}

std::vector<FileFindRecord> ListFilesAndFolders(std::string_view pattern, std::size_t maximum) {
    return ListFileRecords(pattern, maximum, true).files;
}

int DeleteFiles(std::string_view name, std::string_view folder) {
    const std::string path = JoinPath(name, folder);
    if (!HasWildcards(name)) {
        return files::RemoveFile(path) ? 1 : 0;
    }
    const std::string matchFolder = FolderPart(path);
    int removed = 0;
    for (;;) {
        const auto list = ListFiles(path, kDeletePass);
        // Counted afresh in each pass: 450 removable files go as 200, 200 and 50, and the result
        // is 50; exactly 200 need a second, empty pass and give 0.
        removed = 0;
        for (const FileFindRecord& entry : list) {
            if (files::RemoveFile(matchFolder + entry.name)) {
                ++removed;
            }
        }
        // A pass that removed nothing would find the same files again.
        if (list.size() < kDeletePass || removed == 0) {
            return removed;
        }
    }
}

void RemoveFilesWith(files::FileCommit& commit, std::string_view pattern, std::string_view folder) {
    const std::string path = JoinPath(pattern, folder);
    const std::string matchFolder = FolderPart(path);
    // Listed once and without a limit: the files stay until the commit, so further passes would
    // find the same ones.
    for (const FileFindRecord& entry : ListFiles(path, std::numeric_limits<std::size_t>::max())) {
        if (const files::HostPath host = files::ToHostPath(matchFolder + entry.name); host) commit.Remove(host.path);
    }
}

int RenameFilesByPattern(std::string_view folder, std::string_view oldPattern, std::string_view newPattern) {
    // Runs before the search, so a file matching both patterns is up for deletion here before it
    // can be renamed.
    DeleteFiles(newPattern, folder);
    int renamed = 1;
    for (const auto& entry : files::SearchDirectory(JoinPath(oldPattern, folder))) {
        if (!files::RenamePath(JoinPath(entry.name, folder), JoinPath(RenamedBy(entry.name, newPattern), folder))) {
            renamed = 0;
        }
    }
    return renamed;
}

}  // namespace qv
