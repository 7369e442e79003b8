#pragma once
// Another program of the machine in a test: a forked child that runs a body (holding a file with
// its share marks, saving, committing), tells the parent it is ready, and ends when the parent
// lets it, or is stopped or killed by the parent or by its own fault rule. And a save of such a
// program into a file, as one with the file open for writing makes it.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"

namespace qv::test {

// Another program: a child that runs `body`, tells the parent it is ready, and ends when the
// parent lets it (or is stopped or killed by the parent or by its own fault rule).
class OtherProgram {
public:
    explicit OtherProgram(const std::function<void()>& body) {
        int ready[2];
        int release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            files::FaultInjector::Clear();
            body();
            const char byte = 1;
            (void)!::write(ready[1], &byte, 1);
            char wait = 0;
            (void)!::read(release[0], &wait, 1);  // until the parent lets go or ends
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        ready_ = ready[0];
        release_ = release[1];
    }
    ~OtherProgram() {
        if (pid_ > 0) Kill();
        ::close(ready_);
        if (release_ >= 0) ::close(release_);
    }

    // Waits until its body ran (true), or until it stopped or ended first (false).
    bool WaitReady() {
        char byte = 0;
        return ::read(ready_, &byte, 1) == 1;
    }
    // Waits until it stopped itself (its fault rule); false when it ended instead.
    bool WaitStopped() {
        int status = 0;
        while (::waitpid(pid_, &status, WUNTRACED) < 0) {
        }
        if (WIFSTOPPED(status)) return true;
        pid_ = -1;  // ended, and reaped: its number may be another's by now
        return false;
    }
    // Lets it go on after it stopped itself.
    void Continue() { ::kill(pid_, SIGCONT); }
    // Lets it end, and waits for it.
    void Release() {
        ::close(release_);
        release_ = -1;
        if (pid_ > 0) Reap();
    }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        Reap();
    }

private:
    void Reap() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int ready_ = -1;
    int release_ = -1;
};

// The body of another program that holds `host` open for reading and writing with `share`
// until it ends: its data entry (denying others the reading) or an editor saving into the file.
inline std::function<void()> HoldingOpen(const std::filesystem::path& host, files::Share share = files::Share::DenyRead) {
    return [host, share] {
        if (files::OpenShared(host, files::Access::ReadWrite, files::Disposition::OpenExisting, share) < 0) ::_exit(2);
    };
}

// Opens `file` as another program that has it open to save does: reading and writing, denying
// nothing. A descriptor, or -EACCES when a hold of a run keeps writers out.
inline int OpenAsWriter(const std::filesystem::path& file) {
    return files::OpenShared(file, files::Access::ReadWrite, files::Disposition::OpenExisting, files::Share::DenyNone);
}

// Runs `body` as another program (a forked child) and returns the one byte it answers; 'F' when
// it answered nothing.
inline char AnswerOfAnotherProgram(const std::function<char()>& body) {
    int told[2];
    if (::pipe(told) != 0) return 'F';
    char answer = 'F';
    {
        OtherProgram other([&] {
            const char reply = body();
            (void)!::write(told[1], &reply, 1);
        });
        EXPECT_TRUE(other.WaitReady());
        (void)!::read(told[0], &answer, 1);
        other.Release();
    }
    ::close(told[0]);
    ::close(told[1]);
    return answer;
}

enum class WriterSave { Saved, Refused, Failed };

// Another program saving into `file` (OpenAsWriter, `marker` written at its end, closed): Saved,
// Refused when the file is held against writers, Failed when the open or write failed otherwise.
inline WriterSave SaveAsAnotherProgram(const std::filesystem::path& file, const std::string& marker) {
    const char how = AnswerOfAnotherProgram([&] {
        char result = 'F';
        const int fd = OpenAsWriter(file);
        struct stat st {};
        if (fd == -EACCES) {
            result = 'R';
        } else if (fd >= 0 && ::fstat(fd, &st) == 0 &&
                   files::WriteAt(fd, marker.data(), marker.size(), st.st_size) == static_cast<ssize_t>(marker.size())) {
            result = 'S';
        }
        if (fd >= 0) (void)files::CloseShared(fd);
        return result;
    });
    return how == 'S' ? WriterSave::Saved : how == 'R' ? WriterSave::Refused : WriterSave::Failed;
}

// Another program making `winPath` (host `host`) where nothing stands, with `bytes`: by an open
// that makes it (`byCommit` false), as an editor's first save does, or by its own commit of a new
// file. Saved; Refused when it was refused as in use (a claim or hold of this program); Failed.
inline WriterSave MakeAsAnotherProgram(const std::string& winPath, const std::filesystem::path& host,
                                       const std::string& bytes, bool byCommit) {
    const char how = AnswerOfAnotherProgram([&] {
        if (byCommit) {
            if (files::WriteFileReplacing(winPath, bytes)) return 'S';
            return files::RefusedAsHeld(winPath) ? 'R' : 'F';
        }
        const int fd =
            files::OpenShared(host, files::Access::ReadWrite, files::Disposition::OpenAlways, files::Share::DenyNone);
        if (fd == -EACCES) return 'R';
        const bool written =
            fd >= 0 && files::WriteAt(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
        if (fd >= 0) (void)files::CloseShared(fd);
        return written ? 'S' : 'F';
    });
    return how == 'S' ? WriterSave::Saved : how == 'R' ? WriterSave::Refused : WriterSave::Failed;
}

// The ways another program changes a file a form shows: it saves into it in place, saves it whole
// (a new file renamed over it), or removes it (汇总数据删除).
enum class OtherChange { InPlace, Whole, Removed };
inline constexpr OtherChange kOtherChanges[] = {OtherChange::InPlace, OtherChange::Whole, OtherChange::Removed};
inline const char* OtherChangeName(OtherChange way) {
    return way == OtherChange::InPlace ? "in place" : way == OtherChange::Whole ? "whole" : "removed";
}
// What a form's save refused over such a change says of the shown file (UTF-8).
inline std::string RefusedOverChangeText(OtherChange way, std::string_view winPathUtf8) {
    return "(" + std::string(winPathUtf8) +
           (way == OtherChange::Removed ? ")显示后已被其它程序删除,没有存盘" : ")显示后已被其它程序改变,没有存盘");
}
// After such a save: the other program's change is still there, `theirs` the file's bytes after
// it (`read` reads the file now), or no file after a removal.
inline void ExpectOtherChangeKept(OtherChange way, const std::filesystem::path& host, const std::string& theirs,
                                  const std::function<std::string()>& read) {
    if (way == OtherChange::Removed) {
        EXPECT_FALSE(std::filesystem::exists(host)) << "nothing made again over the removal";
    } else {
        EXPECT_EQ(read(), theirs) << "the other program's save is kept";
    }
}

// Another program (a forked child) changes `file` so: `marker` appended in place, or the file
// with `marker` appended put over it, or the file removed. True when the change went through.
inline bool ChangeAsAnotherProgram(OtherChange way, const std::filesystem::path& file, const std::string& marker) {
    if (way == OtherChange::InPlace) return SaveAsAnotherProgram(file, marker) == WriterSave::Saved;
    const char how = AnswerOfAnotherProgram([&] {
        char result = 'F';
        if (way == OtherChange::Removed) {
            if (files::RemovePath(file) == 0) result = 'S';
        } else {
            const std::filesystem::path work = file.parent_path() / "OTHER.NEW";
            const int from = files::OpenShared(file, files::Access::Read, files::Disposition::OpenExisting,
                                               files::Share::DenyNone);
            const int to = files::OpenShared(work, files::Access::Write, files::Disposition::CreateAlways,
                                             files::Share::DenyNone);
            struct stat st {};
            std::string bytes;
            if (from >= 0 && ::fstat(from, &st) == 0) {
                bytes.resize(static_cast<std::size_t>(st.st_size));
                if (files::ReadAt(from, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) bytes.clear();
            }
            bytes += marker;
            const bool written =
                to >= 0 && files::WriteAt(to, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
            if (from >= 0) (void)files::CloseShared(from);
            if (to >= 0) (void)files::CloseShared(to);
            if (written && files::RenameFile(work, file) == 0) result = 'S';
        }
        return result;
    });
    return how == 'S';
}

}  // namespace qv::test
