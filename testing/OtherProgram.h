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

#include <gtest/gtest.h>

#include "platform/files/FileIo.h"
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
        return WIFSTOPPED(status);
    }
    // Lets it go on after it stopped itself.
    void Continue() { ::kill(pid_, SIGCONT); }
    // Lets it end, and waits for it.
    void Release() {
        ::close(release_);
        release_ = -1;
        Reap();
    }
    void Kill() {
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

enum class WriterSave { Saved, Refused, Failed };

// Another program saving into `file` (OpenAsWriter, `marker` written at its end, closed): Saved,
// Refused when the file is held against writers, Failed when the open or write failed otherwise.
inline WriterSave SaveAsAnotherProgram(const std::filesystem::path& file, const std::string& marker) {
    int said[2];
    if (::pipe(said) != 0) return WriterSave::Failed;
    char how = 'F';
    {
        OtherProgram other([&] {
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
            (void)!::write(said[1], &result, 1);
        });
        EXPECT_TRUE(other.WaitReady());
        (void)!::read(said[0], &how, 1);
        other.Release();
    }
    ::close(said[0]);
    ::close(said[1]);
    return how == 'S' ? WriterSave::Saved : how == 'R' ? WriterSave::Refused : WriterSave::Failed;
}

}  // namespace qv::test
