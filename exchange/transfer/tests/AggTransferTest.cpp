// The aggregation program's parameters and data moved out and back: "QH3PARA" sets and ".HPR"
// packages whose table files (HZB...) take the receiving task's year, the two programs'
// packages never mistaken for each other, the delete that keeps BRBULJ.QVH; the whole DATA
// folder as a "QH3DATA" set over several disks and back byte for byte, a damaged table file that
// stops the set, a give-up that leaves the task as it was, and its delete.

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "exchange/floppy/FloppyControlFile.h"
#include "exchange/transfer/AggDataTransfer.h"
#include "exchange/transfer/ParameterTransfer.h"
#include "exchange/transfer/tests/TransferFixture.h"
#include "platform/files/CommitRecovery.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/OtherProgram.h"
#include "testing/TrashInMachineRoot.h"

namespace qv {
namespace {

using test::Folder;
using test::kOut;

const ParameterCarriers& kAgg = AggParameterCarriers();

class AggTransferTest : public test::TransferFixture {
protected:
    std::filesystem::path Para() const { return Host(Context().ParaFolder); }
    void PutPara(std::string_view name, const std::string& bytes) const { PutIn(Context().ParaFolder, name, bytes); }
};

TEST(AggRenamedForYear, OnlyAggregationFilesOfTheOldYear) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"HZBHBT.03A", "HZBHBT.04A"}, {"hzbzbtf.03b", "hzbzbtf.04b"}, {"HZBBDS.02A", "HZBBDS.02A"},
        {"FHBHBT.03A", "FHBHBT.03A"}, {"BT.HZB", "BT.HZB"},           {"YXDW.QVH", "YXDW.QVH"},
    };
    for (const auto& c : cases) EXPECT_EQ(RenamedForYear(c.name, "2003", "2004", kAgg.YearPrefix), c.expected) << c.name;
}

TEST_F(AggTransferTest, ASetOfAnotherYearRenamesOnlyTheAggregationFiles) {
    MakeSet("QH3PARA", kPeriodMonthly, "2003",
            {{"BT.HZB", "dir"}, {"HZBHBT.03A", "header 03"}, {"HZBBDS.02A", "text 02"}, {"FHBHBT.03A", "fhb 03"}});
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.Answer(ui::mrYes);
    EXPECT_EQ(LoadParameters(1, true, progress, kAgg), 1);
    EXPECT_EQ(messages.TrimmedTextsUtf8()[1], "软盘上参数的任务名为: 外来任务" + std::string(20, ' ') + "\n装入到当前任务对吗?");
    EXPECT_EQ(test::ReadFolder(Para()), (Folder{{"BT.HZB", "dir"},
                                                {"HZBHBT.04A", "header 03"},
                                                {"HZBBDS.02A", "text 02"},
                                                {"FHBHBT.03A", "fhb 03"}}));

    // A per-unit set is no aggregation set: its control file is not found on the disk.
    MakeSet("QF3PARA", kPeriodMonthly, "2003", {{"BT.FHB", "dir"}});
    messages.Clear();
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.Answer(ui::mrOk);
    messages.Answer(ui::mrNo);
    EXPECT_EQ(LoadParameters(1, true, progress, kAgg), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8()[1], "软盘内容不对,不能装入");
}

TEST_F(AggTransferTest, TheUnloadIsAQh3ParaSetWithTheMark) {
    (void)PutDirectory("BT.HZB");  // its bytes are not asked here
    PutPara("BRBULJ.QVH", "paths");
    ScriptUnload(1, 50000);
    EXPECT_EQ(UnloadParameters(1, true, progress, kAgg), 1);
    const Folder disk = test::ReadFolder(DriveA());
    EXPECT_EQ(disk.at("QH3PARA.001"), Gb("测试任务") + "\r\nT\r\nY/XY\r\n2004\r\nBRBULJ.QVH\r\nBT.HZB\r\n0\r\n");
    EXPECT_EQ(disk.count("QF3PARA.001"), 0u);
}

TEST_F(AggTransferTest, PackagesAreHprAndTheProgramsNeverTakeEachOthers) {
    const std::string dir = PutDirectory("BT.HZB");
    PutPara("HZBHBT.04A", "header");
    ASSERT_EQ(PackParameters(std::string(kOut), kAgg), 1);
    ASSERT_EQ(PackParameters(std::string(kOut)), 1);
    EXPECT_TRUE(std::filesystem::exists(Host(kOut) / "T.HPR"));
    EXPECT_TRUE(std::filesystem::exists(Host(kOut) / "T.FPR"));
    const auto agg = ListParameterPackages(std::string(kOut), kAgg);
    ASSERT_EQ(agg.size(), 1u);
    EXPECT_EQ(agg[0].Name, "T.HPR");
    EXPECT_EQ(agg[0].Task.Name, Gb("测试任务"));
    const auto unit = ListParameterPackages(std::string(kOut));
    ASSERT_EQ(unit.size(), 1u);
    EXPECT_EQ(unit[0].Name, "T.FPR");

    // Into the task of 2005: the aggregation files follow the year.
    std::filesystem::remove_all(Para());
    std::filesystem::create_directories(Para());
    Context().CurrentTask.Year = "2005";
    messages.Answer(ui::mrYes);
    EXPECT_EQ(LoadParameterPackage(std::string(kOut), "T.HPR", " " + agg[0].Task.Name, kAgg), 1);
    EXPECT_EQ(test::ReadFolder(Para()), (Folder{{"BT.HZB", dir}, {"HZBHBT.05A", "header"}}));
}

TEST_F(AggTransferTest, DeleteKeepsTheAggregationInOutList) {
    PutPara("BT.HZB", "dir");
    PutPara("BRBULJ.QVH", "paths");
    PutPara("BRBULJ.QVF", "other program's");
    messages.Answer(ui::mrYes);
    EXPECT_EQ(DeleteParameters(false, kAgg), 0);
    EXPECT_EQ(test::ReadFolder(Para()), (Folder{{"BRBULJ.QVH", "paths"}}));
}

TEST_F(AggTransferTest, DataGoesOutOverTwoDisksAndComesBackByteForByte) {
    // The tables' files are record files, looked at as they go; R1.HZA goes as it is.
    const Folder data = {{"HZBDATA.03A", test::WriteSentRecordFile(machine, test::kTaskData, "HZBDATA.03A", 300, 100, 1)},
                         {"HZBF001.03B", test::WriteSentRecordFile(machine, test::kTaskData, "HZBF001.03B", 90, 100, 2)},
                         {"R1.HZA", "r"}};
    Put("R1.HZA", "r");
    ScriptUnload(2, 2048 + 45 * 512);
    EXPECT_EQ(UnloadAggData(1, true, progress), 1);
    TakeOut(2);
    const std::string control = disks[1].at("QH3DATA.001");
    EXPECT_EQ(control.substr(0, control.find("2004")), Gb("测试任务") + "\r\nT\r\nY\r\n");
    EXPECT_TRUE(disks[2].count("QH3DATA.002"));

    // A give-up at disk 2 leaves DATA as it was.
    std::filesystem::remove_all(Data());
    std::filesystem::create_directories(Data());
    Put("OLD.HZA", "old");
    messages.Clear();
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.Answer(ui::mrYes);
    messages.Answer(ui::mrNo);
    messages.AcceptNotices();
    EXPECT_EQ(LoadAggData(1, true, progress), 0);
    EXPECT_EQ(test::ReadFolder(Data()), (Folder{{"OLD.HZA", "old"}}));

    messages.Clear();
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.Answer(ui::mrYes);
    messages.AnswerAfter([this] { Insert(2); }, ui::mrYes);
    EXPECT_EQ(LoadAggData(1, true, progress), 1);
    Folder expected = data;
    expected["OLD.HZA"] = "old";
    // Compared whole, named on failure without the bytes.
    EXPECT_TRUE(test::ReadFolder(Data()) == expected);
}

// One damaged table file stops the whole set before its first disk: the message names it and
// says that no file went, not that it alone was left out.
TEST_F(AggTransferTest, ADamagedTableFileUnloadsNoFileAndSaysSo) {
    (void)test::WriteSentRecordFile(machine, test::kTaskData, "HZBDATA.03A", 30, 100, 1);
    const std::string whole = test::WriteSentRecordFile(machine, test::kTaskData, "HZBF001.03B", 30, 100, 2);
    Put("HZBF001.03B", whole.substr(0, whole.size() - 50));
    Put("R1.HZA", "r");
    messages.AcceptNotices();
    EXPECT_EQ(UnloadAggData(1, true, progress), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(HZBF001.03B)文件已损坏,没有卸出任何文件"});
    EXPECT_TRUE(test::ReadFolder(DriveA()).empty());
}

TEST_F(AggTransferTest, ALoadChecksThePeriodKindAndAOneLetterNameIsAFile) {
    MakeSet("QH3DATA", kPeriodQuarterly, "2004", {{"A", "one"}});
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.Answer(ui::mrOk);
    EXPECT_EQ(LoadAggData(1, true, progress), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8()[1], "任务类别不对,不能装入");
    EXPECT_TRUE(test::ReadFolder(Data()).empty());

    MakeSet("QH3DATA", kPeriodMonthly, "2004", {{"A", "one"}, {"B.03A", "two"}});
    messages.Clear();
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.Answer(ui::mrYes);
    EXPECT_EQ(LoadAggData(1, true, progress), 1);
    EXPECT_EQ(test::ReadFolder(Data()), (Folder{{"A", "one"}, {"B.03A", "two"}}));
}

TEST_F(AggTransferTest, EmptyDataIsNeitherUnloadedNorDeleted) {
    EXPECT_EQ(UnloadAggData(1, true, progress), 0);
    EXPECT_EQ(DeleteAggData(true), 1);
    EXPECT_TRUE(messages.Shown().empty());
    Put("HZBDATA.03A", "x");
    messages.Answer(ui::mrNo);
    EXPECT_EQ(DeleteAggData(false), 1);
    messages.Answer(ui::mrYes);
    EXPECT_EQ(DeleteAggData(false), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), (std::vector<std::string>{"确实要将文件删除吗?", "确实要将文件删除吗?"}));
    EXPECT_TRUE(test::ReadFolder(Data()).empty());
}

// 汇总数据删除 of a value file another program holds (a table editor open on it): nothing goes,
// and the file is named as in use, into the trash or not.
TEST_F(AggTransferTest, AValueFileAnotherProgramHoldsIsSaidInUseAndNothingIsDeleted) {
    test::TrashInMachineRoot trash{machine};
    Put("HZBDATA.03A", "values");
    Put("R1.HZA", "r1");
    const std::string path = Context().DataFolder + "HZBDATA.03A";
    test::OtherProgram editor(test::HoldingOpen(machine.Host(path), files::Share::DenyNone));
    ASSERT_TRUE(editor.WaitReady());
    for (const bool toTrash : {true, false}) {
        SCOPED_TRACE(toTrash ? "into the trash" : "removed");
        messages.Clear();
        messages.AcceptNotices();
        EXPECT_EQ(DeleteAggData(toTrash), 1);
        // Said before anything is asked: each file is held from before the question.
        const std::vector<std::string> said = messages.TrimmedTextsUtf8();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], text::ToUtf8(path) + "正被其它程序使用\n(HZBDATA.03A)不能删除");
        EXPECT_EQ(test::ReadFolder(Data()), (Folder{{"HZBDATA.03A", "values"}, {"R1.HZA", "r1"}}));
    }
    editor.Release();
}

// 汇总数据删除 into the trash while another program saves a value file between the delete's
// second names and its commit: whole (its own commit), or in place (with the second names made
// as copies where the file system has none). The save is refused and said in use, or reaches the
// trash with the file (or stays when the delete does not go): never removed unsaid.
TEST_F(AggTransferTest, ASaveIntoDataBeingDeletedIsRefusedOrGoesToTheTrash) {
    test::TrashInMachineRoot trash{machine};
    const std::string path = Context().DataFolder + "HZBDATA.03A";
    const std::string saved = "<saved by another program>";
    const auto whole = [&] {
        files::ReplaceFile replace(path);
        return replace.WriteWork(saved) && replace.Commit() ? test::SaveEnd::Written : test::SaveEnd::Refused;
    };
    const auto inPlace = [&] {
        const int fd = test::OpenAsWriter(machine.Host(path));
        if (fd < 0) return fd == -EACCES ? test::SaveEnd::Refused : test::SaveEnd::SaidOtherwise;
        const bool written = files::WriteAt(fd, saved.data(), saved.size(), 6) == static_cast<ssize_t>(saved.size());
        return files::CloseShared(fd) == 0 && written ? test::SaveEnd::Written : test::SaveEnd::SaidOtherwise;
    };
    const struct {
        const char* what;
        std::function<test::SaveEnd()> save;
        bool copies;  // the second names are copies
    } cases[] = {
        {"saved whole", whole, false},
        {"saved in place", inPlace, false},
        {"saved in place, copied", inPlace, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(test::TrashInMachineRoot::Folder(machine));
        Put("HZBDATA.03A", "values");
        messages.Clear();
        messages.Answer(ui::mrYes);
        messages.AcceptNotices();
        std::optional<test::OtherSave> other;
        files::SetBeforeCommitHook([&](const std::vector<std::filesystem::path>&) {
            if (other) return;
            other = test::SaveInAnotherProgram(path, [&] {
                files::SetBeforeCommitHook({});  // its own commit calls no other program
                files::ForgetTouchedFolders();   // a program of its own, that looks at the commits itself
                return c.save();
            });
        });
        if (c.copies) files::FaultInjector::FailNth(files::FileOp::Link, 1, true, EPERM);
        const bool deleted = DeleteAggData(true) == 0;
        files::FaultInjector::Clear();
        files::SetBeforeCommitHook({});
        ASSERT_TRUE(other && other->Ran) << "the delete committed nothing";
        if (other->Written) {
            const std::filesystem::path kept =
                deleted ? test::TrashInMachineRoot::Folder(machine) / "files" / "HZBDATA.03A" : machine.Host(path);
            std::ifstream in(kept, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(bytes.find(saved), std::string::npos) << "the other program's save is gone from " << kept;
        } else {
            EXPECT_TRUE(other->SaidInUse) << "refused, but not said in use";
            EXPECT_TRUE(deleted) << testing::PrintToString(messages.TrimmedTextsUtf8());
        }
    }
}

}  // namespace
}  // namespace qv
