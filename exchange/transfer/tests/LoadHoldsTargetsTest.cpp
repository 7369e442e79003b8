// A load checks each file it is to replace (a database's protection, whether another program has
// it open) and replaces it only much later, after the disks to come or the copy from a folder.
// Another program (a forked child) that changes such a file in between (while the disks are
// swapped, and again as the commit that places the file starts), in each way a program does (a
// save in place, a save whole through its own commit, protection set), is refused and told the
// file is in use, or its change is still there after the load: never told done and then lost
// under the load.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exchange/floppy/FloppyVolumeSet.h"
#include "exchange/transfer/AggDataTransfer.h"
#include "exchange/transfer/FileTransfer.h"
#include "exchange/transfer/ParameterTransfer.h"
#include "exchange/transfer/TaskInstall.h"
#include "exchange/transfer/tests/TransferFixture.h"
#include "core/tasks/TaskList.h"
#include "platform/files/FileCommit.h"
#include "platform/text/Gb2312.h"
#include "testing/SaveWays.h"
#include "testing/SentRecordFile.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::Folder;
using test::SaveWay;
using test::WayEnd;

class LoadHoldsTargetsTest : public test::TransferFixture {
protected:
    void TearDown() override {
        files::SetBeforeCommitHook({});
        TransferFixture::TearDown();
    }
    // A set of two disks: `first` on disk 1 (the set's header of the current task's kind), then
    // `second` on disk 2, the last.
    void MakeTwoDiskSet(std::string_view prefix, const Folder& first, const Folder& second) {
        PutDisk(1, prefix, kPeriodMonthly, "2004", first, kDiskContinues);
        PutDisk(2, prefix, kPeriodMonthly, "2004", second, kDiskLast);
    }
    // The prompts of a two-disk load: disk 1, the set's task confirmed, then `between` (another
    // program at work while the person swaps the disks) and disk 2.
    void ScriptTwoDisks(const std::function<void()>& between) {
        messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
        messages.Answer(ui::mrYes);
        messages.AnswerAfter(
            [this, between] {
                between();
                Insert(2);
            },
            ui::mrYes);
    }
    // A whole database of the task's year, as a set carries it: its bytes.
    std::string SentDatabase(int seed) {
        const std::string bytes = test::WriteSentRecordFile(machine, Context().DataFolder, "SENT.043", 2, 16, seed);
        fs::remove(Host(Context().DataFolder) / "SENT.043");
        return bytes;
    }
};

// One road of loading: it makes its set or folder, puts the file the other program changes in
// place, and runs the load with `between` called once between its check of that file and its
// commit. The file is `target` in `folder`.
struct Road {
    const char* name;
    std::string (*folder)();  // the folder of the target
    const char* target;
    bool database;  // the target is a database (protection is a way to change it)
    bool asks;      // the check and the commit stand apart (a disk swap): a file made between them too
    std::function<int(const std::function<void()>& between)> run;
};

TEST_F(LoadHoldsTargetsTest, AChangeOfAnotherProgramBetweenALoadsCheckAndItsCommitIsRefusedOrKept) {
    const auto data = [] { return Context().DataFolder; };
    const auto para = [] { return Context().ParaFolder; };
    const std::vector<Road> roads = {
        {"数据库装入 软盘", data, "Q.043", true, true,
         [this](const std::function<void()>& between) {
             MakeTwoDiskSet(kDataSetPrefix, {{"Q.043", SentDatabase(3)}},
                              {{"A.043", SentDatabase(4)}});
             ScriptTwoDisks(between);
             return LoadFilesFromFloppies(TransferModeOf(kTransferDatabases), 1, true, progress);
         }},
        {"数据库装入 文件夹", data, "Q.043", true, false,
         [this](const std::function<void()>& between) {
             PutIn(test::kOut, "XYQ.043", SentDatabase(3));
             files::SetBeforeCommitHook([between](const std::vector<fs::path>&) { between(); });
             return CopyFilesFromFolder(TransferModeOf(kTransferDatabases), {"XYQ.043"}, std::string(test::kOut), true);
         }},
        {"汇总数据装入", data, "R1.HZA", false, true,
         [this](const std::function<void()>& between) {
             MakeTwoDiskSet(kAggDataSetPrefix, {{"R1.HZA", "new r1"}}, {{"R2.HZA", "new r2"}});
             ScriptTwoDisks(between);
             return LoadAggData(1, true, progress);
         }},
        {"参数装入", para, "FHBHBT.04A", false, true,
         [this](const std::function<void()>& between) {
             MakeTwoDiskSet(kParaSetPrefix, {{"FHBHBT.04A", "new header"}}, {{"BT.FHB", "new dir"}});
             ScriptTwoDisks(between);
             return LoadParameters(1, true, progress);
         }},
        {"参数包装入", para, "FHBHBT.04A", false, false,
         [this](const std::function<void()>& between) {
             if (PackParameters(std::string(test::kOut)) != 1) return -1;  // of PARA as it stands
             messages.Answer(ui::mrYes);
             // At the commit into PARA, not the unpacking's into its work folder.
             const fs::path target = Host(Context().ParaFolder) / "FHBHBT.04A";
             files::SetBeforeCommitHook([between, target](const std::vector<fs::path>& targets) {
                 if (std::find(targets.begin(), targets.end(), target) != targets.end()) between();
             });
             return LoadParameterPackage(std::string(test::kOut), "T.FPR", Gb(" 测试任务"));
         }},
        {"装入新任务 (其目录已在)", [] { return std::string("C:\\OTHER.QF3\\PARA\\"); }, "BT.FHB", false, true,
         [this](const std::function<void()>& between) {
             fs::remove(Host(TaskListPath(kUnitTaskList)));  // the last case's registration
             MakeTwoDiskSet(kParaSetPrefix, {{"BT.FHB", "new dir"}}, {{"B.FHB", "new b"}});
             messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
             messages.AnswerAfter(
                 [this, between] {
                     between();
                     Insert(2);
                 },
                 ui::mrYes);
             return InstallFromFloppies(1, 'C', kLocationDriveRoot, progress);
         }},
    };
    for (const Road& road : roads) {
        // A load that asks for disks meets the other program between them, and again as the
        // commit that places the file starts: held until then, the file is refused to it there
        // too. The others meet it at their commit already.
        for (const bool atTheCommit : {false, true}) {
            if (atTheCommit && !road.asks) continue;
            for (const SaveWay way : {SaveWay::InPlace, SaveWay::Whole, SaveWay::Protect, SaveWay::New}) {
                if (way == SaveWay::Protect && !road.database) continue;
                if (way == SaveWay::New && !road.asks) continue;
                SCOPED_TRACE(std::string(road.name) + ", " + test::SaveWayName(way) +
                             (atTheCommit ? ", as the commit that places it starts" : ""));
                fs::remove_all(Host(road.folder()));
                fs::create_directories(Host(road.folder()));
                PutIn(Context().ParaFolder, "BT.FHB", "dir");
                const std::string path = road.folder() + road.target;
                if (way == SaveWay::New) {
                    // None there at the check: the other program makes it before the commit.
                } else if (road.database) {
                    PutDatabase(road.target, false);
                } else {
                    PutIn(road.folder(), road.target, "old");
                }
                messages.Clear();
                messages.AcceptNotices();
                std::vector<WayEnd> ends;
                const auto change = [&] {
                    if (ends.empty()) ends.push_back(test::ChangeInAnotherProgram(way, path, Host(path)));
                };
                if (atTheCommit) {
                    const fs::path target = Host(path);
                    files::SetBeforeCommitHook([&change, target](const std::vector<fs::path>& targets) {
                        if (std::find(targets.begin(), targets.end(), target) != targets.end()) change();
                    });
                }
                const int loaded = road.run(atTheCommit ? std::function<void()>([] {}) : std::function<void()>(change));
                files::SetBeforeCommitHook({});
                ASSERT_EQ(ends.size(), 1u) << "the load never stood between its check and its commit";
                if (test::OtherWasRefused(way, ends[0], path, Host(path))) {
                    // Refused and told in use: the load went on with the file held.
                    EXPECT_EQ(loaded, 1);
                    EXPECT_FALSE(test::StillThere(way, path, Host(path)));
                } else if (way == SaveWay::New) {
                    EXPECT_EQ(loaded, 0);
                    EXPECT_NE(messages.TrimmedTextsUtf8().back().find(text::ToUtf8(path) + "已被其它程序建立"),
                              std::string::npos);
                }
            }
        }
    }
}

}  // namespace
}  // namespace qv
