#pragma once
// A run that changes several files, each of its reads, writes, flushes and renames failing in
// turn (every one that a clean run makes): after each the files are as before the run or as a
// clean run leaves them, never part of each; a run that said it went through left them whole,
// one that said it failed left them as before; and after a failed run, running it again gives
// the clean run's files (no formula applied twice, no work file left in the way).
//
//   test::AllOrNoneSweep sweep;
//   sweep.reset = [&] { image.Restore(); };            // the files as before the first run
//   sweep.run = [&] { return std::optional<bool>(RunIt()); };  // nullopt: the run does not say
//   sweep.files = [&] { return test::FolderBytes(machine, folder); };
//   test::RunAllOrNoneSweep(sweep);

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/FileIo.h"

namespace qv::test {

struct AllOrNoneSweep {
    std::function<void()> reset;
    std::function<std::optional<bool>()> run;  // whether it said it went through
    std::function<std::map<std::string, std::string>()> files;
};

// Runs the sweep; the clean run's files, which differ from those before it.
inline std::map<std::string, std::string> RunAllOrNoneSweep(const AllOrNoneSweep& sweep) {
    sweep.reset();
    const std::map<std::string, std::string> before = sweep.files();
    EXPECT_NE(sweep.run(), std::optional<bool>(false)) << "the clean run";
    const std::map<std::string, std::string> whole = sweep.files();
    EXPECT_NE(whole, before) << "the clean run changes nothing";
    for (const files::FileOp op : {files::FileOp::Read, files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " #" << nth);
            sweep.reset();
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const std::optional<bool> done = sweep.run();
            const bool finished = files::FaultInjector::Count(op) < nth;
            files::FaultInjector::Clear();
            const std::map<std::string, std::string> after = sweep.files();
            if (done) {
                EXPECT_TRUE(*done ? after == whole : after == before) << (*done ? "said done" : "said failed");
            } else {
                EXPECT_TRUE(after == before || after == whole) << "a run left part of its files";
            }
            if (after != whole) {
                (void)sweep.run();  // its figures are judged by the files
                EXPECT_EQ(sweep.files(), whole) << "the run again";
            }
            if (finished) break;
        }
    }
    return whole;
}

}  // namespace qv::test
