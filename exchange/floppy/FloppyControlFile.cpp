/*
 * Turns the control file of one floppy into a checked structure and back into text.
 * ReadControlFile loads the bytes and hands them to Parse, which splits them into lines, takes
 * four header lines on disk 1, then names up to the status line. One wrong line refuses the whole
 * file, so a caller never gets a partly filled result. Text writes the same layout without
 * checking it.
 */
#include "exchange/floppy/FloppyControlFile.h"

#include <cctype>
#include <vector>

#include "exchange/floppy/FloppyVolumeSet.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// True for empty text, so callers check the length themselves. Bytes from 0x80 up are refused
// before `test` sees them, which keeps GB2312 bytes out whatever the locale.
bool AllOf(std::string_view text, int (*test)(int)) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || test(static_cast<unsigned char>(c)) == 0) return false;
    }
    return true;
}

// Lines as a reader sees them: CR LF or LF ends a line; a last line without one still counts.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

std::string Upper(std::string_view text) { return text::UpperCase(text); }

// Checks every field before filling the record. The folder id is stored in upper case, the name
// and year as they stand.
std::optional<TaskRecord> ParseHeader(const std::vector<std::string_view>& lines) {
    if (lines.size() < 4) return std::nullopt;
    TaskRecord task;
    const std::string_view name = lines[0];
    const std::string_view id = lines[1];
    const std::string_view kind = lines[2];
    const std::string_view year = lines[3];
    if (name.size() > static_cast<std::size_t>(TaskRecord::kNameWidth - 1) || name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    if (id.empty() || id.size() > 8 || !AllOf(id, std::isalnum)) return std::nullopt;
    if (kind.empty() || (kind[0] != kPeriodMonthly && kind[0] != kPeriodQuarterly && kind[0] != kPeriodAnnual)) {
        return std::nullopt;
    }
    // "Y/XY" gives the mark "XY". "Y/" passes with an empty mark, which is what Text writes when
    // the mark is empty; "YX" or "Y/X" is refused.
    if (kind.size() > 1) {
        const std::string_view mark = kind.substr(2);
        if (kind[1] != '/' || !(mark.empty() || (mark.size() == 2 && AllOf(mark, std::isalpha)))) return std::nullopt;
        task.TransferMark = std::string(mark);
    }
    if (year.size() != 4 || !AllOf(year, std::isdigit)) return std::nullopt;
    task.Name = std::string(name);
    task.FolderId = Upper(id);
    task.PeriodKind = kind[0];
    task.Year = std::string(year);
    return task;
}

bool IsStatus(std::string_view line) {
    return line.size() == 1 && (line[0] == kDiskLast || line[0] == kDiskContinues || line[0] == kDiskCut);
}

}  // namespace

// Status must be set first: its initial 0 would go out as a NUL byte, which Parse does not take
// for a status.
std::string FloppyControlFile::Text(bool withMark) const {
    std::string text;
    if (Header) {
        text += Header->Name + "\r\n" + Header->FolderId + "\r\n";
        text += std::string(1, Header->PeriodKind) + (withMark ? "/" + Header->TransferMark : std::string()) + "\r\n";
        text += Header->Year + "\r\n";
    }
    for (const std::string& name : Files) text += name + "\r\n";
    text += std::string(1, Status) + "\r\n";
    return text;
}

std::optional<FloppyControlFile> FloppyControlFile::Parse(std::string_view bytes, bool firstDisk) {
    if (bytes.size() > kControlFileMaximumBytes) return std::nullopt;
    const std::vector<std::string_view> lines = SplitLines(bytes);
    for (const std::string_view line : lines) {
        if (line.size() > kControlLineMaximum) return std::nullopt;
    }
    FloppyControlFile file;
    std::size_t next = 0;
    if (firstDisk) {
        file.Header = ParseHeader(lines);
        if (!file.Header) return std::nullopt;
        next = 4;
    }
    // Names are compared in upper case, so "a.dbf" and "A.DBF" count as the same file twice.
    std::vector<std::string> seen;
    // The first line that is just "0", "1" or "2" ends the names, so no file can be listed under
    // such a name.
    for (; next < lines.size() && !IsStatus(lines[next]); ++next) {
        const std::string name = Upper(lines[next]);
        if (!files::IsSafeOutsideName(name)) return std::nullopt;
        for (const std::string& other : seen) {
            if (other == name) return std::nullopt;
        }
        seen.push_back(name);
        file.Files.push_back(name);
    }
    if (next == lines.size()) return std::nullopt;  // no status line
    file.Status = lines[next][0];
    // A cut disk must name the file that goes on, since the loader matches it with the first name
    // on the next disk.
    if (file.Status == kDiskCut && file.Files.empty()) return std::nullopt;
    // Empty lines after the status are let through.
    for (++next; next < lines.size(); ++next) {
        if (!lines[next].empty()) return std::nullopt;
    }
    return file;
}

std::optional<FloppyControlFile> ReadControlFile(std::string_view winPath, bool firstDisk, bool* unreadable) {
    if (unreadable) *unreadable = false;
    const auto fail = [&] {
        if (unreadable) *unreadable = true;
        return std::nullopt;
    };
    const files::HostPath host = files::ToHostPath(winPath);
    if (!host) return fail();
    const int fd = files::OpenShared(host.path, files::Access::Read, files::Disposition::OpenExisting,
                                     files::Share::DenyNone);
    if (fd < 0) return fail();
    // One byte over the limit, so that a larger file fails Parse's size check instead of passing
    // as its first 64 KB.
    std::string bytes(kControlFileMaximumBytes + 1, '\0');
    const ssize_t got = files::ReadAt(fd, bytes.data(), bytes.size(), 0);
    (void)files::CloseShared(fd);  // read only: a failed close loses nothing
    if (got < 0) return fail();
    bytes.resize(static_cast<std::size_t>(got));
    return FloppyControlFile::Parse(bytes, firstDisk);
}

}  // namespace qv
