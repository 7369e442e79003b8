/*
 * Joins and splits Windows paths as text, and asks the file layer what stands at them. GetPathKind
 * goes through FileList for wildcards and through GetFileInfo for a plain name, and brings both to
 * the same attribute word before it picks a kind.
 */
#include "core/helpers/PathHelpers.h"

#include "core/helpers/FileList.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

std::string JoinPath(std::string_view name, std::string_view folder) {
    return files::JoinWindowsPath(folder, name);
}

bool FileExistsIn(std::string_view name, std::string_view folder) {
    return !files::LookUpPath(JoinPath(name, folder)).Missing();
}

int GetPathKind(std::string& path, bool withFolders) {
    path = text::UpperCase(path);
    if (path.empty()) {
        return kPathEmpty;
    }
    if (files::ToHostPath(path).error == files::PathError::Absent) {
        return kPathMissing;
    }
    std::uint32_t attributes = 0;
    if (HasWildcards(path)) {
        // One entry is enough: it alone decides the kind, whatever the other matches are.
        const auto found = withFolders ? ListFilesAndFolders(path, 1) : ListFiles(path, 1);
        if (found.empty()) {
            return kPathMissing;
        }
        attributes = found.front().attributes;
    } else {
        const auto info = files::GetFileInfo(path);
        if (!info || (info->isDirectory && !withFolders)) {
            return kPathMissing;
        }
        attributes = AttributeWord(info->isDirectory, info->readOnly);
    }
    // Tested before the read-only bit, so a read-only folder (0x11) is reported as a folder.
    if (attributes & kAttributeFolder) {
        return kPathFolder;
    }
    return (attributes & kAttributeReadOnly) ? kPathReadOnly : kPathNormal;
}

std::string FolderPart(std::string_view path) {
    // Without a separator "C:X.TMP" gives "C:" and "X.TMP" gives an empty string.
    std::size_t end = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    // Steps by whole characters, so that the second byte of a two-byte one is not taken for a
    // separator.
    for (std::size_t pos = 0; pos < path.size(); pos += text::CharLength(path, pos)) {
        if (path[pos] == '\\' || path[pos] == '/') {
            end = pos + 1;
        }
    }
    return std::string(path.substr(0, end));
}

bool HasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace qv
