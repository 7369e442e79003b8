/*
 * Builds the audit report as text lines in memory and moves them in blocks into a work file, which
 * takes the report's place only in Close. Between Open and Close a caller begins a section, adds
 * its lines and ends it, or cuts it off again with DropDatabase. The position of the next byte is
 * size_ plus the length of pending_, and sectionStart_ is kept in that same measure, so a section
 * can be cut whether or not part of it has reached the file. Written tells of failed writes and is
 * asked before Close.
 */
#include "core/database/AuditReportFile.h"

#include <cstdio>

#include "core/context/TaskContext.h"
#include "core/helpers/FileCopy.h"
#include "platform/clock/Clock.h"
#include "platform/files/CommitRecovery.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/files/WholeFile.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kRuleWidth = 80;
constexpr std::size_t kWriteBytes = 256 * 1024;

std::string Plain(std::string_view text) { return std::string(text); }

// This program's report folder as the host names it.
files::HostPath FolderHost() {
    // Folder() ends in a backslash, which is cut off so that the path names the folder itself.
    const std::string folder = AuditReportFile::Folder();
    return files::ToHostPathOfOwnName(std::string_view(folder).substr(0, folder.size() - 1));
}

}  // namespace

AuditReportFile::AuditReportFile() = default;

AuditReportFile::~AuditReportFile() { Discard(); }

// A second call while the report is open changes nothing, not even when `first` differs. The
// members are set only once the work file is open, so a call that fails leaves the object closed.
bool AuditReportFile::Open(bool first) {
    if (IsOpen()) return true;
    // A report that could not be replaced (a folder in its place, another program holding it)
    // is found before any unit is read.
    if (!MakeFolder() || !TargetWritable(Path())) return false;
    std::string old;
    if (!first) {
        // A report there that could not be looked at or read is not written over as none.
        const files::PathLookup found = files::LookUpPath(Path());
        if (found.Failed() || (!found.Missing() && !files::ReadWholeFile(Path(), old))) return false;
    }
    auto work = std::make_unique<files::ReplaceFile>(Path(), files::TargetWorkSuffix(Path()));
    const int fd = work->OpenWork();
    if (fd < 0) return false;
    work_ = std::move(work);
    fd_ = fd;
    first_ = first;
    failed_ = false;
    size_ = 0;
    // The old report leaves with the first lines.
    pending_ = std::move(old);
    sectionStart_ = static_cast<std::int64_t>(pending_.size());
    sectionFirst_ = first_;
    return true;
}

std::string AuditReportFile::Folder() { return Context().TempFolder + files::ProcessWorkName() + "\\"; }

std::string AuditReportFile::Path() { return Folder() + std::string(kAuditReportName); }

bool AuditReportFile::MakeFolder() {
    // Live before it is made: no look at TEMP by this program takes it for work left behind.
    const files::HostPath host = FolderHost();
    if (!host) return false;
    files::NoteLiveWork(host.path);
    return files::MakeFolder(Folder());
}

bool AuditReportFile::Remove() {
    if (!files::RemoveFolderTree(Folder())) return false;
    if (const files::HostPath host = FolderHost()) files::DropLiveWork(host.path);
    return true;
}

// Lines given while no report is open are dropped, so callers need not ask before each one.
void AuditReportFile::Line(std::string_view text) {
    if (!IsOpen()) return;
    pending_.append(text);
    pending_.append("\r\n");
    if (pending_.size() >= kWriteBytes) Flush();
}

// Writes at the offset size_, and a short write counts as failed: size_ then stays where it was.
// pending_ is emptied either way, so it cannot grow without end on a full disk; failed_ keeps the
// failure until Written is asked.
void AuditReportFile::Flush() {
    if (!pending_.empty() && IsOpen()) {
        const ssize_t written = files::WriteAt(fd_, pending_.data(), pending_.size(), static_cast<off_t>(size_));
        if (written == static_cast<ssize_t>(pending_.size())) {
            size_ += written;
        } else {
            failed_ = true;
        }
    }
    pending_.clear();
}

void AuditReportFile::Separator(bool firstOfRun) {
    // Taken before the empty lines, so that dropping the section takes them along. With 262144
    // bytes written and 100 pending, the section starts at 262244. first_ is saved here because
    // the callers clear it next.
    sectionStart_ = size_ + static_cast<std::int64_t>(pending_.size());
    sectionFirst_ = first_;
    if (!firstOfRun) {
        for (int i = 0; i < 4; ++i) Line("");
    }
    Line(std::string(kRuleWidth, '='));
}

void AuditReportFile::Heading(std::string head) {
    const DateTime now = Now();
    char when[64];
    std::snprintf(when, sizeof when, "%s %02d:%02d",
                  Gb(std::to_string(now.year) + "年" + std::to_string(now.month) + "月" + std::to_string(now.day) + "日")
                      .c_str(),
                  now.hour, now.minute);
    // Closes the parenthesis that the callers leave open in `head`. Month and day are not padded
    // but hour and minute are, as in "2004年3月5日 09:07".
    Line(head + ")[" + std::string(when) + "]");
    Line(std::string(kRuleWidth, '-'));
}

void AuditReportFile::BeginDatabase(std::string_view database, std::int64_t units, std::int64_t marked) {
    Separator(first_);
    first_ = false;
    std::string heading = Gb("  分户数据审核 (") + Plain(database) + ": " + std::to_string(units) + Gb("户");
    if (marked >= 0) heading += Gb(" 选择") + std::to_string(marked) + Gb("户");
    Heading(std::move(heading));
}

void AuditReportFile::BeginCodeLibrary(std::string_view library, std::int64_t units) {
    Separator(false);
    first_ = false;
    Heading(Gb("  企业代码审核 (") + Plain(library) + ": " + std::to_string(units) + Gb("户"));
}

// Joins the pieces straight in pending_; the empty Line then adds the line end and makes the size
// check, so a block is written only between whole lines.
void AuditReportFile::Parts(std::initializer_list<std::string_view> parts) {
    if (!IsOpen()) return;
    for (std::string_view part : parts) pending_.append(part);
    Line("");
}

void AuditReportFile::Unit(std::string_view code, std::string_view name) { Parts({code, " ", name}); }

void AuditReportFile::Rule(std::string_view title, std::string_view message) {
    // Static because Parts takes views: the text must outlive the expression that chooses it, and
    // it is converted only once.
    static const std::string interTable = Gb("表间");
    Parts({"    ", title.empty() ? std::string_view(interTable) : title, ": ", message});
}

void AuditReportFile::Values(std::string_view line) { Line(line); }

void AuditReportFile::CodeRule(std::string_view message) { Parts({"    ", message}); }

void AuditReportFile::OutOfRange(std::string_view field, std::string_view value) {
    static const std::string outside = Gb(" 不符合枚举范围");
    Parts({"     ", field, "=", value, outside});
}

void AuditReportFile::EndUnits() { Line(std::string(kRuleWidth, '-')); }

void AuditReportFile::NotEvaluated(std::string_view title, int rule, std::int64_t units) {
    Line("    " + (title.empty() ? Gb("表间") : Plain(title)) + ": " + Gb("第") + std::to_string(rule) +
         Gb("条公式不能计算(") + std::to_string(units) + Gb("户)"));
}

void AuditReportFile::Stopped() { Line(Gb("  用户终止")); }

void AuditReportFile::Summary(std::string_view database, std::int64_t failingUnits) {
    Line("  " + Plain(database) + ": " + std::to_string(failingUnits) + Gb("户有错"));
}

void AuditReportFile::AllCorrect() { Line(Gb("  全部正确")); }

void AuditReportFile::EndDatabase() { Line(std::string(kRuleWidth, '=')); }

void AuditReportFile::NotOpened(std::string_view fault) {
    Separator(first_);
    first_ = false;
    Line("  " + Plain(fault) + Gb(" 未审核"));
    Line(std::string(kRuleWidth, '='));
}

// If nothing of the section was written, cutting pending_ is enough: with a start of 1000 and
// size_ 0, its first 1000 bytes stay. If size_ is already 270000, everything pending belongs to
// the section and is dropped, and the file is cut back to 1000.
void AuditReportFile::DropDatabase() {
    if (!IsOpen()) return;
    if (sectionStart_ >= size_) {
        pending_.resize(static_cast<std::size_t>(sectionStart_ - size_));
    } else {
        pending_.clear();
        if (files::TruncateTo(fd_, static_cast<off_t>(sectionStart_)) == 0) {
            size_ = sectionStart_;
        } else {
            failed_ = true;
        }
    }
    // When the dropped section was the first, the next one is first again and gets no empty lines
    // before it.
    first_ = sectionFirst_;
}

bool AuditReportFile::Written() {
    // Flushed first, so that the answer covers the lines still pending. Asking clears failed_, so
    // a failure is told only once and the caller must act on it then.
    Flush();
    const bool whole = !failed_;
    failed_ = false;
    return whole;
}

bool AuditReportFile::Close() {
    if (!IsOpen()) return false;
    Flush();
    const bool closed = files::CloseShared(fd_) == 0;
    fd_ = -1;
    // Moved out of the member, so the object is closed and can be opened again whichever way the
    // rest goes.
    std::unique_ptr<files::ReplaceFile> work = std::move(work_);
    bool placed = false;
    // size_ counts an old report taken over by Open too, so a run that dropped its own section
    // still puts those earlier lines back in place.
    if (size_ == 0) {
        // Nothing of the run to report: no report is left, as no old one may pass for its.
        placed = files::RemoveFile(Path());
    } else {
        // A close that failed stops the commit, since the work file may then lack data.
        placed = closed && work->Commit();
    }
    return placed && closed;
}

// Also run by the destructor; after Close there is neither a descriptor nor a work file left, so
// it does nothing more.
void AuditReportFile::Discard() {
    if (IsOpen()) (void)files::CloseShared(fd_);  // the work file goes unread
    fd_ = -1;
    work_.reset();
    pending_.clear();
}

}  // namespace qv
