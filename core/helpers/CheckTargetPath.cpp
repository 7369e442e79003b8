/*
 * Turns a typed folder into one normal form and decides, by mode, whether it can be used. Host
 * paths are split off first, then network paths, and what remains is completed to a drive path.
 * Drive paths pass from checks on the text alone to the drive table and last to the disk, where a
 * missing folder may be created. The caller's string is rewritten along the way, so even after a
 * refusal it may hold the normalised text. Refusals show their message and yield 0, which the
 * caller gets as the result.
 */
#include "core/helpers/CheckTargetPath.h"

#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/text/TextHelpers.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Letters A to U are accepted, which makes the drive numbers 1 to 21.
constexpr char kLastDrive = 'U';

int Refuse(const char* utf8Message) {
    // The text goes in as an argument to "%s", so a percent sign in it is not read as a format.
    ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb(utf8Message).c_str());
    return 0;
}

// A folder whose look-up failed may well be there: said as not read, naming it, never as one
// missing or wrong.
int RefuseUnlooked(const std::string& folder) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", FileReadFaultText(folder).c_str());
    return 0;
}

// Joins each run of backslashes into one; `keep` leading characters are left as they are.
std::string JoinBackslashes(std::string_view text, std::size_t keep) {
    // Walks by whole characters, so a byte equal to a backslash inside a two-byte character is
    // neither joined nor taken for a separator. The kept characters take part in the comparison:
    // with keep 2, three leading backslashes come out as two.
    std::string out(text.substr(0, keep));
    for (std::size_t pos = keep; pos < text.size();) {
        const std::size_t len = text::CharLength(text, pos);
        const bool backslash = len == 1 && text[pos] == '\\';
        if (!(backslash && !out.empty() && out.back() == '\\' && text::IsCharBoundary(out, out.size() - 1))) {
            out.append(text.substr(pos, len));
        }
        pos += len;
    }
    return out;
}

bool EndsWithBackslash(const std::string& text) {
    return !text.empty() && text.back() == '\\' && text::IsCharBoundary(text, text.size() - 1);
}

bool IsFolder(std::string path) { return GetPathKind(path, true) == kPathFolder; }

// A host folder outside the drive table.
int CheckHostFolder(std::string& path, int mode) {
    if (mode != kTargetSyntax) {
        const files::PathLookup found = files::LookUpPath(path);
        if (found.Failed()) return RefuseUnlooked(path);
        if (!found.IsFolder()) return Refuse("路径不存在");
    }
    // back() is valid because the path starts with '/' and so is not empty.
    if (path.back() != '/') {
        path += '/';
    }
    return kNetworkPath;
}

}  // namespace

int CheckTargetPath(std::string& path, int mode) {
    const std::string typed = text::Trim(path);
    // Tested before the upper-casing and blank removal below, which could turn a host path into
    // the name of a different folder.
    if (typed.starts_with("/")) {
        const auto windows = files::ToWindowsPath(typed);
        if (!windows) {
            path = typed;
            return CheckHostFolder(path, mode);
        }
        path = *windows;
    }

    std::string text = path;
    NormaliseBlanks(text, kBlanksRemoveAll);
    text = text::UpperCase(text);
    // Has to be known before the joining, which would otherwise fold the two leading backslashes
    // into one.
    const bool network = text.starts_with("\\\\");
    text = JoinBackslashes(text, network ? 2 : 0);
    path = text;
    // Also guards the reads of text[1] and text[0] below.
    if (text.size() < 2) {
        return Refuse("盘符错");
    }

    if (network) {
        if (mode != kTargetSyntax && !IsFolder(text)) {
            return Refuse("路径错或没有连接网络");
        }
        if (!EndsWithBackslash(text)) {
            text += '\\';
        }
        path = text;
        return kNetworkPath;
    }

    // With C: as the current drive, both "DATA" and "\DATA" become "C:\DATA".
    if (text[1] != ':') {
        const char current = files::DriveTable::Instance().ProgramDrive();
        text = std::string(1, current) + (text[0] == '\\' ? ":" : ":\\") + text;
    }
    const char letter = text[0];
    if (letter < 'A' || letter > kLastDrive) {
        path = text;
        return Refuse("盘符错");
    }
    // Comes before the test of text[2], which a bare "C:" does not have until it has become "C:\".
    // "C:DATA" turns into "C:DATA\" here and "C:\DATA\" below.
    if (!EndsWithBackslash(text)) {
        text += '\\';
    }
    if (text[2] != '\\') {
        text.insert(2, 1, '\\');
    }
    path = text;
    const int drive = letter - 'A' + 1;
    const bool root = text.size() == 3;

    // Drives A and B are answered from the text alone, without asking whether a disk is there.
    if (letter == 'A' || letter == 'B') {
        if (!root) {
            return Refuse("软盘不能包含路径");
        }
        return mode == kTargetSetting ? Refuse("路径不能建在该盘") : drive;
    }
    if (mode == kTargetSyntax) {
        return drive;
    }
    const files::DriveKind kind = files::DriveTable::Instance().Kind(letter);
    if (kind == files::DriveKind::Absent) {
        return mode == kTargetSetting ? drive : Refuse("硬盘不存在");
    }
    if (root) {
        return drive;
    }

    // Without the last backslash, FolderPart below yields the parent and not the folder itself.
    const std::string folder = text.substr(0, text.size() - 1);
    if (mode == kTargetSetting && kind == files::DriveKind::CdRom) {
        return Refuse("路径不能建在该盘");
    }
    int found = kPathMissing;
    if (HasWildcards(folder)) {
        std::string probe = folder;
        found = GetPathKind(probe, true);
    } else {
        // One look-up: a folder that could not be looked up is not taken for a missing one.
        const files::PathLookup looked = files::LookUpPath(folder);
        if (looked.Failed()) return RefuseUnlooked(folder);
        found = looked.Missing() ? kPathMissing : looked.IsFolder() ? kPathFolder : kPathNormal;
    }
    if (found == kPathMissing) {
        // Setting mode is not stopped here on a remote drive, so it can go on to create the
        // folder.
        if (mode == kTargetSource || (mode == kTargetUnload && kind == files::DriveKind::Remote)) {
            return Refuse("路径不存在");
        }
        // Just the unload mode gets this far with a CD-ROM: source mode has returned above, and
        // setting mode before the look-up.
        if (kind == files::DriveKind::CdRom) {
            return Refuse("不能在卸出到该盘!");
        }
        // One level only: a mistyped parent is not created behind the user's back.
        const std::string parent = FolderPart(folder);
        const files::PathLookup above = files::LookUpPath(parent);
        if (above.Failed()) return RefuseUnlooked(parent);
        // MakeFolder is tried once the parent proves to be a folder: for "C:\A\B", B is made if
        // "C:\A" exists, else the path is refused.
        if (!above.IsFolder() || !files::MakeFolder(folder)) {
            return Refuse("路径错");
        }
    } else if (found != kPathFolder) {
        return Refuse("路径错");
    }
    return drive;
}

}  // namespace qv
