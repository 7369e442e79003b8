#pragma once
// A run ended by a power cut before each of its writes, flushes, second names and renames in
// turn. Each cut runs in a child process forked for it, which ends (as a kill ends it) just
// before that operation; then, as the next start would, the folders are listed: every file must
// be as before the run or as one whole run leaves it (never part of each), no work file left or
// listed; and running it again from files as before must give one whole run's files (no
// formula applied twice).
//
//   test::CrashSweep sweep;
//   sweep.reset = [&] { image.Restore(); };
//   sweep.run = [&] { (void)RunIt(); };
//   sweep.files = [&] { return test::FolderBytes(machine, "C:\\T\\DATA\\"); };
//   sweep.folders = {"C:\\T\\DATA\\"};
//   const int cuts = test::RunCrashSweep(sweep);

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/CommitRecovery.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileIo.h"
#include "platform/files/WorkNames.h"

namespace qv::test {

struct CrashSweep {
    std::function<void()> reset;   // the files as before the run
    std::function<void()> run;     // the run, as a person starts it
    // Every file the run may change, read without the file layer (a work file shows as a name).
    std::function<std::map<std::string, std::string>()> files;
    std::vector<std::string> folders;  // listed (Windows paths, ending in '\') after each cut
    std::vector<files::FileOp> ops = {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Link,
                                      files::FileOp::Rename};
};

// Runs the run in a child that ends before the nth operation of `op`; true when it was cut
// there, false when the run ended first (it has fewer).
inline bool RunCutAt(const CrashSweep& sweep, files::FileOp op, int nth) {
    const pid_t child = ::fork();
    if (child == 0) {
        files::FaultInjector::Clear();
        files::FaultInjector::CrashNth(op, nth);
        sweep.run();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_TRUE(code == 0 || code == files::FaultInjector::kCrashed) << "the child's exit status " << code;
    return code == files::FaultInjector::kCrashed;
}

// The next start's first look: the folders listed through the file layer, which finishes or
// undoes what the cut left; no work file may be listed.
inline void LookAsNextStart(const CrashSweep& sweep) {
    files::ForgetTouchedFolders();
    for (const std::string& folder : sweep.folders) {
        const files::DirListing listing = files::ListDirectory(folder + "*.*", true);
        EXPECT_FALSE(listing.Failed()) << folder;
        for (const files::DirEntry& entry : listing.entries) {
            EXPECT_FALSE(files::IsWorkFileName(entry.name)) << "listed: " << folder << entry.name;
        }
    }
}

// Runs the sweep; returns how many cut points it ran.
inline int RunCrashSweep(const CrashSweep& sweep) {
    files::FaultInjector::Clear();
    sweep.reset();
    const std::map<std::string, std::string> before = sweep.files();
    sweep.run();
    const std::map<std::string, std::string> whole = sweep.files();
    EXPECT_NE(whole, before) << "the whole run changes nothing";
    int cuts = 0;
    for (const files::FileOp op : sweep.ops) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "cut before op " << static_cast<int>(op) << " #" << nth);
            sweep.reset();
            const bool cut = RunCutAt(sweep, op, nth);
            LookAsNextStart(sweep);
            const std::map<std::string, std::string> after = sweep.files();
            EXPECT_TRUE(after == before || after == whole) << "the cut left part of the run's files, or a work file";
            if (after != whole) {
                sweep.run();  // as a person does after a power cut
                EXPECT_EQ(sweep.files(), whole) << "the run again";
            }
            if (!cut) break;
            ++cuts;
            if (::testing::Test::HasFailure()) return cuts;
        }
    }
    return cuts;
}

}  // namespace qv::test
