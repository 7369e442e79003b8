// Databases, code libraries and statistics results moved out and back: the files each mode
// offers, a shared folder where every file carries its unit's transfer mark, a floppy set given
// up half way, and the protection that no load overrides.

#include <filesystem>

#include <gtest/gtest.h>

#include "exchange/floppy/FloppyVolumeSet.h"
#include "exchange/transfer/FileTransfer.h"
#include "exchange/transfer/tests/TransferFixture.h"
#include "platform/files/FileIo.h"
#include "testing/OtherProgram.h"
#include "testing/SentRecordFile.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using test::Folder;
using test::kOut;

class FileTransferTest : public test::TransferFixture {
protected:
    std::filesystem::path DataHost() const { return Host(Context().DataFolder); }
    std::vector<std::string> Names(const TransferMode& mode, const std::string& folder = {}) const {
        std::vector<std::string> names;
        // Held while it is walked: a range over the temporary's value() would outlive it.
        const auto listed = ListTransferFiles(mode, folder);
        for (const FileFindRecord& file : listed.value()) names.push_back(file.name);
        return names;
    }
};

TEST_F(FileTransferTest, EachModeOffersItsOwnFiles) {
    PutIn(Context().DataFolder, "A.043", "a");
    PutIn(Context().DataFolder, "A.JTJ", "settings");
    PutIn(Context().DataFolder, "B.042", "other period");
    PutIn(Context().CodeFolder, "K.04C", "k");
    PutIn(Context().CodeFolder, "K.03C", "last year");
    PutIn(Context().JstjFolder, "S.TJB", "s");
    EXPECT_EQ(Names(TransferModeOf(kTransferDatabases)), std::vector<std::string>{"A.043"});
    EXPECT_EQ(Names(TransferModeOf(kTransferCodeLibraries)), std::vector<std::string>{"K.04C"});
    EXPECT_EQ(Names(TransferModeOf(kTransferStatistics)), std::vector<std::string>{"S.TJB"});
    EXPECT_FALSE(TransferModeOf(kTransferStatistics).InOutPaths);
    EXPECT_EQ(WithCompanions(TransferModeOf(kTransferDatabases), {"A.043"}, Context().DataFolder),
              (std::vector<std::string>{"A.043", "A.JTJ"}));
}

TEST_F(FileTransferTest, SharedFolderNamesCarryTheTransferMark) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    const std::string abc = test::WriteSentRecordFile(machine, Context().DataFolder, "ABC.043", 1, 3, 5);
    PutIn(Context().DataFolder, "ABC.JTJ", "abc settings");
    ASSERT_EQ(CopyFilesToFolder(mode, {"ABC.043"}, std::string(kOut)), 1);
    EXPECT_EQ(test::ReadFolder(Host(kOut)), (Folder{{"XYABC.043", abc}, {"XYABC.JTJ", "abc settings"}}));
    EXPECT_EQ(Names(mode, std::string(kOut)), std::vector<std::string>{"XYABC.043"});
    PutIn(Context().ParaFolder, "BT.FHB", "dir");

    // Back by the same unit: its own name.
    std::filesystem::remove_all(DataHost());
    std::filesystem::create_directories(DataHost());
    ASSERT_EQ(CopyFilesFromFolder(mode, {"XYABC.043"}, std::string(kOut), true), 1);
    EXPECT_EQ(test::ReadFolder(DataHost()), (Folder{{"ABC.043", abc}, {"ABC.JTJ", "abc settings"}}));

    // By a unit with another mark: the name as it lies in the folder.
    std::filesystem::remove_all(DataHost());
    std::filesystem::create_directories(DataHost());
    Context().CurrentTask.TransferMark = "ZZ";
    ASSERT_EQ(CopyFilesFromFolder(mode, {"XYABC.043"}, std::string(kOut), true), 1);
    EXPECT_EQ(test::ReadFolder(DataHost()), (Folder{{"XYABC.043", abc}, {"XYABC.JTJ", "abc settings"}}));
}

TEST_F(FileTransferTest, FolderLoadSkipsOrRefusesWhatMustStay) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    PutIn(Context().ParaFolder, "BT.FHB", "dir");
    // The folder's databases as an unload leaves them there.
    const std::string newA = test::WriteSentRecordFile(machine, Context().DataFolder, "XYA.043", 1, 3, 5);
    (void)test::WriteSentRecordFile(machine, Context().DataFolder, "XYP.043", 1, 3, 6);
    for (const char* name : {"XYA.043", "XYP.043"}) std::filesystem::rename(DataHost() / name, Host(kOut) / name);
    PutIn(kOut, "XYA.JTJ", "new a settings");
    PutIn(Context().DataFolder, "A.043", "old a");
    PutDatabase("P.043", true);
    const Folder before = test::ReadFolder(DataHost());

    // Without overwriting, A stays with its settings (none of the folder's are taken); with
    // nothing loaded, the load says why.
    messages.AcceptNotices();
    EXPECT_EQ(CopyFilesFromFolder(mode, {"XYA.043"}, std::string(kOut), false), 0);
    EXPECT_EQ(test::ReadFolder(DataHost()), before);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(A.043)已存在,没有选择覆盖老文件,没有装入"});

    // With it, the protected database is named and kept.
    EXPECT_EQ(CopyFilesFromFolder(mode, {"XYA.043", "XYP.043"}, std::string(kOut), true), 1);
    Folder expected = before;
    expected["A.043"] = newA;
    expected["A.JTJ"] = "new a settings";
    EXPECT_EQ(test::ReadFolder(DataHost()), expected);
    EXPECT_EQ(messages.TrimmedTextsUtf8().back(), "(P.043)数据库已保护,没有装入");
}

// A database cut short (the 560 bytes of a broken copy) or whose signature is overwritten is
// refused by 数据收集; it is not unloaded either, on floppies or into a folder: named, and
// nothing written, no disk asked for. An unreadable one leaves no control file behind.
TEST_F(FileTransferTest, ADamagedDatabaseIsNotUnloaded) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    const std::string whole = test::WriteSentRecordFile(machine, Context().DataFolder, "A.043", 40, 100, 1);
    (void)test::WriteSentRecordFile(machine, Context().DataFolder, "B.043", 2, 100, 2);  // whole, ticked beside it
    const std::string said = "(A.043)文件已损坏,没有卸出任何文件";
    messages.AcceptNotices();
    for (const test::DamagedRecordFile& c : test::DamagedRecordFiles(whole)) {
        SCOPED_TRACE(c.what);
        PutIn(Context().DataFolder, "A.043", c.bytes);
        messages.Clear();
        EXPECT_EQ(UnloadFilesToFloppies(mode, 1, true, {"B.043", "A.043"}, progress), 0);
        EXPECT_EQ(CopyFilesToFolder(mode, {"B.043", "A.043"}, std::string(kOut)), 0);
        EXPECT_EQ(messages.TrimmedTextsUtf8(), (std::vector<std::string>{said, said}));
        EXPECT_TRUE(test::ReadFolder(DriveA()).empty());
        EXPECT_TRUE(test::ReadFolder(Host(kOut)).empty());
    }
    // One that cannot be read at all: no QF3DATA.001 describing an empty set.
    PutIn(Context().DataFolder, "A.043", whole);
    messages.Clear();
    files::FaultInjector::FailNth(files::FileOp::Read, 1, true);
    EXPECT_EQ(UnloadFilesToFloppies(mode, 1, true, {"A.043"}, progress), 0);
    files::FaultInjector::Clear();
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(A.043)不能读,没有卸出任何文件"});
    EXPECT_TRUE(test::ReadFolder(DriveA()).empty());
}

// A database damaged in the shared folder or on the disk is not loaded: named, and DATA as it was.
TEST_F(FileTransferTest, ADamagedDatabaseIsNotLoaded) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    PutIn(Context().ParaFolder, "BT.FHB", "dir");
    const std::string whole = test::WriteSentRecordFile(machine, Context().DataFolder, "A.043", 40, 100, 1);
    PutIn(Context().DataFolder, "A.043", "old a");
    const Folder before = test::ReadFolder(DataHost());
    messages.AcceptNotices();
    for (const test::DamagedRecordFile& c : test::DamagedRecordFiles(whole)) {
        SCOPED_TRACE(c.what);
        PutIn(kOut, "XYA.043", c.bytes);
        MakeSet(kDataSetPrefix, kPeriodMonthly, "2004", {{"A.043", c.bytes}});
        messages.Clear();
        EXPECT_EQ(CopyFilesFromFolder(mode, {"XYA.043"}, std::string(kOut), true), 0);
        messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
        messages.Answer(ui::mrYes);
        EXPECT_EQ(LoadFilesFromFloppies(mode, 1, true, progress), 0);
        const std::vector<std::string> said = messages.TrimmedTextsUtf8();
        ASSERT_EQ(said.size(), 4u);
        EXPECT_EQ(said[0], "(XYA.043)文件已损坏,没有装入\n装入没有完成,原有文件没有改变");
        EXPECT_EQ(said[3], "(A.043)文件已损坏\n装入没有完成,原有文件没有改变");
        EXPECT_EQ(test::ReadFolder(DataHost()), before);
    }
}

// A database another program has open in its data entry (which saves into it) is never taken
// for a protected one while the set's other databases go in: a load from floppies or from a
// shared folder over it changes nothing and names it as in use.
TEST_F(FileTransferTest, ALoadOverADatabaseAnotherProgramHasOpenChangesNothing) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    PutIn(Context().ParaFolder, "BT.FHB", "dir");
    const std::string newA = test::WriteSentRecordFile(machine, Context().DataFolder, "XYA.043", 1, 3, 5);
    const std::string newQ = test::WriteSentRecordFile(machine, Context().DataFolder, "XYQ.043", 1, 3, 6);
    for (const char* name : {"XYA.043", "XYQ.043"}) std::filesystem::rename(DataHost() / name, Host(kOut) / name);
    PutIn(Context().DataFolder, "A.043", "old a");
    PutDatabase("Q.043", false);
    const Folder before = test::ReadFolder(DataHost());
    const std::filesystem::path held = DataHost() / "Q.043";
    test::OtherProgram entry(test::HoldingOpen(held));
    ASSERT_TRUE(entry.WaitReady());
    const std::string said = Context().DataFolder + "Q.043正被其它程序使用,没有写入!\n装入没有完成,原有文件没有改变";
    messages.AcceptNotices();

    EXPECT_EQ(CopyFilesFromFolder(mode, {"XYA.043", "XYQ.043"}, std::string(kOut), true), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8().back(), said);
    EXPECT_EQ(test::ReadFolder(DataHost()), before);

    messages.Clear();
    MakeSet(kDataSetPrefix, kPeriodMonthly, "2004", {{"A.043", newA}, {"Q.043", newQ}});
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.Answer(ui::mrYes);
    EXPECT_EQ(LoadFilesFromFloppies(mode, 1, true, progress), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8().back(), said);
    EXPECT_EQ(test::ReadFolder(DataHost()), before);
    entry.Release();
}

TEST_F(FileTransferTest, LoadNeedsBaseTables) {
    messages.AcceptNotices();
    EXPECT_EQ(CopyFilesFromFolder(TransferModeOf(kTransferDatabases), {"XYA.043"}, std::string(kOut), true), 0);
    EXPECT_EQ(LoadFilesFromFloppies(TransferModeOf(kTransferDatabases), 1, true, progress), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), (std::vector<std::string>{"没有基层报表参数", "没有基层报表参数"}));
}

TEST_F(FileTransferTest, SetGivenUpAtDiskTwoLeavesDataAndParaAsTheyWere) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    PutIn(Context().ParaFolder, "BT.FHB", "dir");
    const std::string big = test::WriteSentRecordFile(machine, Context().DataFolder, "BIG.043", 150, 100, 1);
    PutIn(Context().DataFolder, "BIG.JTJ", "settings");
    ScriptUnload(2, 11264);
    ASSERT_EQ(UnloadFilesToFloppies(mode, 1, true, {"BIG.043"}, progress), 1);
    TakeOut(2);
    EXPECT_EQ(disks[2].at("QF3DATA.002"), "BIG.043\r\nBIG.JTJ\r\n0\r\n");

    PutIn(Context().DataFolder, "BIG.043", "old");
    const Folder data = test::ReadFolder(DataHost());
    const Folder para = test::ReadFolder(Host(Context().ParaFolder));
    messages.AcceptNotices();
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.Answer(ui::mrYes);  // the set's task is right
    messages.Answer(ui::mrNo);   // no disk 2
    EXPECT_EQ(LoadFilesFromFloppies(mode, 1, true, progress), 0);
    EXPECT_EQ(test::ReadFolder(DataHost()), data);
    EXPECT_EQ(test::ReadFolder(Host(Context().ParaFolder)), para);

    // The whole set, with a protected database in the way of nothing.
    messages.Clear();
    ScriptLoad(1);
    messages.Answer(ui::mrYes);
    messages.AnswerAfter([this] { Insert(2); }, ui::mrYes);
    EXPECT_EQ(LoadFilesFromFloppies(mode, 1, true, progress), 1);
    EXPECT_EQ(test::ReadFolder(DataHost()).at("BIG.043"), big);
}

TEST_F(FileTransferTest, DeleteTakesTheSettingsWithTheDatabase) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    PutIn(Context().DataFolder, "A.043", "a");
    PutIn(Context().DataFolder, "A.JTJ", "s");
    PutIn(Context().DataFolder, "B.043", "b");
    messages.Answer(ui::mrYes);
    EXPECT_EQ(DeleteTransferFiles(mode, {"A.043"}, false), 1);
    EXPECT_EQ(messages.TrimmedTextsUtf8()[0], "确实要将文件删除吗?");
    EXPECT_EQ(test::ReadFolder(DataHost()), (Folder{{"B.043", "b"}}));
}

// A delete that meets a file it cannot remove (any rename, flush or removal of the run failing)
// removes none of the chosen files and names the one that stopped it; one that meets none
// removes all of them and says nothing more.
// A save of another program while the delete asks its question, into a chosen database: in
// place it is refused (the file is held from before the question); whole, the commit finds the
// file is not the one held and removes nothing, said in use. Never removed with the file, told done.
TEST_F(FileTransferTest, ASaveAtTheDeletesQuestionIsRefusedOrStopsTheDelete) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    const Folder before = {{"A.043", "a"}, {"B.043", "b"}, {"C.043", "c"}};
    for (const test::OtherChange way : {test::OtherChange::InPlace, test::OtherChange::Whole}) {
        SCOPED_TRACE(test::OtherChangeName(way));
        for (const auto& [name, bytes] : before) PutIn(Context().DataFolder, name, bytes);
        bool saved = true;
        messages.Clear();
        messages.AcceptNotices();
        messages.AnswerAfter([&] { saved = test::ChangeAsAnotherProgram(way, DataHost() / "A.043", "<saved>"); }, ui::mrYes);
        const int deleted = DeleteTransferFiles(mode, {"A.043", "B.043"}, false);
        if (way == test::OtherChange::InPlace) {
            EXPECT_FALSE(saved) << "a save at the question would be removed with the file, told done";
            EXPECT_EQ(deleted, 1);
            EXPECT_EQ(test::ReadFolder(DataHost()), (Folder{{"C.043", "c"}}));
            continue;
        }
        ASSERT_TRUE(saved);
        EXPECT_EQ(deleted, 0);
        EXPECT_EQ(test::ReadFolder(DataHost()), (Folder{{"A.043", "a<saved>"}, {"B.043", "b"}, {"C.043", "c"}}));
        EXPECT_NE(messages.TrimmedTextsUtf8().back().find("正被其它程序使用"), std::string::npos);
    }
}

TEST_F(FileTransferTest, DeleteRemovesAllChosenFilesOrNone) {
    const TransferMode mode = TransferModeOf(kTransferDatabases);
    const Folder before = {{"A.043", "a"}, {"A.JTJ", "s"}, {"B.043", "b"}, {"C.043", "c"}};
    for (const files::FileOp op : {files::FileOp::Rename, files::FileOp::Sync, files::FileOp::Write,
                                   files::FileOp::Remove, files::FileOp::Info}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " nth " << nth);
            for (const auto& [name, bytes] : before) PutIn(Context().DataFolder, name, bytes);
            messages.Clear();
            messages.AcceptNotices();
            messages.Answer(ui::mrYes);
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const int deleted = DeleteTransferFiles(mode, {"A.043", "B.043"}, false);
            const int seen = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            const Folder after = test::ReadFolder(DataHost());
            const std::vector<std::string> said = messages.TrimmedTextsUtf8();
            ASSERT_FALSE(said.empty());
            // Each file is held before the question: a look-up of one that failed there is said
            // before anything is asked.
            const bool asked = said[0] == "确实要将文件删除吗?";
            if (!asked) EXPECT_EQ(op, files::FileOp::Info) << said[0];
            const std::vector<std::string> told(said.begin() + (asked ? 1 : 0), said.end());
            if (deleted == 1) {
                EXPECT_TRUE(asked);
                EXPECT_EQ(after, (Folder{{"C.043", "c"}}));
                EXPECT_TRUE(told.empty());
            } else {
                EXPECT_EQ(after, before);
                ASSERT_EQ(told.size(), 1u);
                EXPECT_TRUE(told[0].ends_with("不能删除")) << told[0];
                // The file that stopped it, after its read that failed where a look-up failed.
                const std::string stopped = told[0].substr(told[0].find('(') == std::string::npos ? 0 : told[0].rfind('('));
                EXPECT_TRUE(stopped.starts_with("(A.043") || stopped.starts_with("(A.JTJ") || stopped.starts_with("(B.043")) << told[0];
                if (op == files::FileOp::Info) {
                    EXPECT_NE(told[0].find("读文件错!"), std::string::npos) << "a look-up that failed is a read that failed: " << told[0];
                }
            }
            if (seen < nth) break;
        }
    }
}

}  // namespace
}  // namespace qv
