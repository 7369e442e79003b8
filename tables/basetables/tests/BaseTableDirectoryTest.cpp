// A table's record in BT.FHB written, created and deleted from the title page.

#include "tables/basetables/BaseTableDirectory.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/files/FileIo.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/text/Gb2312.h"
#include "tables/basetables/CellNumbering.h"
#include "tables/basetables/tests/BaseTableFixture.h"
#include "testing/CrashSweep.h"
#include "testing/DamagedFiles.h"
#include "testing/FolderBytes.h"
#include "testing/MessageScript.h"
#include "testing/OtherProgram.h"
#include "testing/ReadFaultSweep.h"

namespace qv {
namespace {

using test::BaseTableFixture;
using test::kUndefined;
using test::Table;

using DirectoryTest = BaseTableFixture;

std::int32_t CodeFieldsStored() {
    r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessRead);
    return directory.IsOpen() ? directory.GetUserInt(kComputedCodeFieldsUserInt) : -1;
}

TEST_F(DirectoryTest, TheFirstTableCreatesTheDirectoryWithTheCodeFieldCount) {
    TableParamRecord record = test::BaseTable("工业产值", 0, 0);
    EXPECT_EQ(SaveTitles(1, record), TitleSaveResult::Written);
    EXPECT_EQ(CodeFieldsStored(), 0) << "no code structure yet";
    EXPECT_EQ(Records(), (std::vector<TableParamRecord>{record}));

    std::filesystem::remove(machine.Host(Para("BT.FHB")));
    test::WriteCodeStructure({{"代码", 10, 0}, {"名称", 36, 0}, {"地区", 6, 6}});
    EXPECT_EQ(SaveTitles(1, record), TitleSaveResult::Written);
    EXPECT_EQ(CodeFieldsStored(), 3);
}

TEST_F(DirectoryTest, BlankTitlesForATableNotInTheDirectoryWriteNothing) {
    TableParamRecord blank;
    EXPECT_EQ(SaveTitles(1, blank), TitleSaveResult::NothingWritten);
    EXPECT_FALSE(ParaExists("BT.FHB"));
    WriteDirectory({Table(2, 3)});
    EXPECT_EQ(SaveTitles(2, blank), TitleSaveResult::NothingWritten);
    EXPECT_EQ(Records().size(), 1u);
}

TEST_F(DirectoryTest, TitlesAreWrittenInPlaceOrAppended) {
    WriteDirectory({Table(2, 3), Table(4, 5)}, 3, {1, 7});
    TableParamRecord b = Records()[1];
    b.MainTitle = Gb("新标题");
    EXPECT_EQ(SaveTitles(2, b), TitleSaveResult::Written);
    TableParamRecord c = test::BaseTable("第三表", 0, 0, 'N');
    EXPECT_EQ(SaveTitles(3, c), TitleSaveResult::Written);
    EXPECT_EQ(Records(), (std::vector<TableParamRecord>{Records()[0], b, c}));
    TableParamRecord far = test::BaseTable("太远", 0, 0);
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_EQ(SaveTitles(5, far), TitleSaveResult::Failed) << "a table is appended only as the next letter";
    EXPECT_EQ(SaveTitles(kMaxBaseTables + 1, far), TitleSaveResult::NothingWritten);
    EXPECT_EQ(Records().size(), 3u);
}

// A title save while another program has the directory open (its definition page saving into
// it): nothing is written over that program's save, and the directory is named as in use, not
// as a read that failed.
TEST_F(DirectoryTest, ATitleSaveIntoADirectoryAnotherProgramHasOpenIsRefusedNamingIt) {
    WriteDirectory({Table(2, 3), Table(4, 5)}, 3, {1, 7});
    TableParamRecord b = Records()[1];
    b.MainTitle = Gb("新标题");
    const std::string before = ReadPara("BT.FHB");
    test::OtherProgram page(test::HoldingOpen(machine.Host(Para("BT.FHB"))));
    ASSERT_TRUE(page.WaitReady());
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_EQ(SaveTitles(2, b), TitleSaveResult::Failed);
    page.Release();
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), Para("BT.FHB") + Gb("正被其它程序使用,没有写入!"));
    EXPECT_EQ(ReadPara("BT.FHB"), before);
}

// Each read of a title save failing in turn: said as a read of BT.FHB that failed, never as a
// write, and the directory left as it was.
TEST_F(DirectoryTest, EachReadOfATitleSaveFailingIsSaidAsARead) {
    WriteDirectory({Table(2, 3), Table(4, 5)}, 3, {1, 7});
    const std::string before = ReadPara("BT.FHB");
    TableParamRecord b = Records()[1];
    b.MainTitle = Gb("新标题");
    files::FaultInjector::Clear();
    {
        TableParamRecord record = b;
        ASSERT_EQ(SaveTitles(2, record), TitleSaveResult::Written);
    }
    const int reads = files::FaultInjector::Count(files::FileOp::Read);
    const std::string saved = ReadPara("BT.FHB");
    ASSERT_GT(reads, 1);
    for (int k = 1; k <= reads; ++k) {
        SCOPED_TRACE(k);
        WritePara("BT.FHB", before);
        test::MessageScript messages;
        messages.AcceptNotices();
        files::FaultInjector::Clear();
        files::FaultInjector::FailNth(files::FileOp::Read, k);
        TableParamRecord record = b;
        const TitleSaveResult result = SaveTitles(2, record);
        files::FaultInjector::Clear();
        if (result == TitleSaveResult::Written) {
            EXPECT_EQ(ReadPara("BT.FHB"), saved);
            continue;
        }
        EXPECT_EQ(result, TitleSaveResult::Failed);
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Trimmed(), Para("BT.FHB") + Gb("读文件错!"));
        EXPECT_EQ(ReadPara("BT.FHB"), before);
    }
}

TEST(TitlesBlankTest, OnlyBlanksCount) {
    TableParamRecord record;
    EXPECT_TRUE(TitlesBlank(record));
    record.MoneyUnit = "   ";
    record.CompilingUnit = Gb("不算");  // not one of the four titles
    EXPECT_TRUE(TitlesBlank(record));
    record.ReportNumber = " 1";
    EXPECT_FALSE(TitlesBlank(record));
}

// Tables A 2x3, B 4x5, C 1x1 with their files; C has compiled formulas.
class DeleteTest : public BaseTableFixture {
protected:
    void SetUp() override {
        BaseTableFixture::SetUp();
        WriteDirectory({Table(2, 3), Table(4, 5), Table(1, 1)}, 3, {1, 7, 27});
        for (const char* name : {"FHBHBT.04A", "FHBHBT.04B", "FHBZBT.04B", "FHBRLT.04B", "FHBRLTJG.04B",
                                 "FHBCMP.04C", "FHBRLTJG.04C", "FHBCMPJG.04C"}) {
            WritePara(name, "x\r\n");
        }
        WritePara("FHBRLTJG.04C", "[#027]|[0]|>\r\n[#027]\r\n\r\n");
        WritePara("FHBCMPJG.04C", "[#027]|[1]|:\r\n");
    }

    // Saves blank titles for table n, answering the question with `answer`.
    TitleSaveResult Delete(int n, int answer, test::MessageScript& messages) {
        messages.Answer(answer);
        messages.AcceptNotices();
        TableParamRecord blank;
        const TitleSaveResult result = SaveTitles(n, blank);
        EXPECT_EQ(messages.Shown().at(0).Trimmed(), Gb("确实要删除吗?"));
        return result;
    }
};

TEST_F(DeleteTest, AMiddleTableLeavesItsSlotAndTheLaterCellsMoveDown) {
    WritePara("FHBRLT.04@", "A(1,1)>0\r\n\r\n\r\n");
    WritePara("FHBRLTJG.04@", "[#001]|[0]|>\r\n\r\n\r\n");
    test::MessageScript messages;
    EXPECT_EQ(Delete(2, ui::mrYes, messages), TitleSaveResult::Deleted);
    const std::vector<TableParamRecord> records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1], TableParamRecord{}) << "B stays as an undefined slot";
    EXPECT_EQ(records[2].ValueA, 7);
    EXPECT_EQ(records[2].ValueB, 10);
    for (const char* gone : {"FHBHBT.04B", "FHBZBT.04B", "FHBRLT.04B", "FHBRLTJG.04B", "FHBRLTJG.04@"}) {
        EXPECT_FALSE(ParaExists(gone)) << gone;
    }
    for (const char* kept : {"FHBHBT.04A", "FHBCMP.04C", "FHBRLT.04@"}) {
        EXPECT_TRUE(ParaExists(kept)) << kept;
    }
    EXPECT_EQ(ReadPara("FHBRLTJG.04C"), "[#007]|[0]|>\r\n[#027]\r\n\r\n");
    EXPECT_EQ(ReadPara("FHBCMPJG.04C"), "[#007]|[1]|:\r\n");
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.Shown()[1].Trimmed(), Gb("增减项目,请调整(B)表表间公式"));
}

TEST_F(DeleteTest, ADeletedMiddleTableFollowedByAResize) {
    {
        test::MessageScript messages;
        EXPECT_EQ(Delete(2, ui::mrYes, messages), TitleSaveResult::Deleted);
    }
    Resize(1, 1, 3);
    AdjustFormulasAfterResize(RenumberTableCells(1, nullptr), 1);
    EXPECT_EQ(FirstCells(), (std::vector<int>{1, 0, 4}));
    EXPECT_EQ(ReadPara("FHBRLTJG.04C"), "[#004]|[0]|>\r\n[#027]\r\n\r\n");
    EXPECT_EQ(ReadPara("FHBCMPJG.04C"), "[#004]|[1]|:\r\n");
}

TEST_F(DeleteTest, TheLastTableGoesWithTheUndefinedSlotsBeforeIt) {
    WriteDirectory({Table(2, 3), kUndefined, kUndefined, Table(1, 1)}, 3, {1, 0, 0, 7});
    {
        test::MessageScript messages;
        EXPECT_EQ(Delete(4, ui::mrYes, messages), TitleSaveResult::Deleted);
    }
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_TRUE(Records()[0].IsDefined());
    {
        test::MessageScript messages;
        EXPECT_EQ(Delete(1, ui::mrYes, messages), TitleSaveResult::Deleted);
    }
    EXPECT_FALSE(ParaExists("BT.FHB")) << "no table left";
    EXPECT_FALSE(ParaExists("FHBHBT.04A"));
}

// The deleted table's PARA files are held from before the question, as BT.FHB is: one another
// program holds is said before anything is asked; a save into one while the question stands is
// refused in place and the delete goes on, or, saved whole, stops the delete said in use, the
// save kept; a file made meanwhile stays.
TEST_F(DeleteTest, TheDeletedTablesFilesAreHeldFromBeforeItsQuestion) {
    const std::string file = Para("FHBHBT.04B");
    const std::string directory = ReadPara("BT.FHB");
    {
        test::MessageScript messages;
        messages.AcceptNotices();
        test::OtherProgram other([&] { (void)test::OpenAsWriter(machine.Host(file)); });
        ASSERT_TRUE(other.WaitReady());
        TableParamRecord blank;
        EXPECT_EQ(SaveTitles(2, blank), TitleSaveResult::Failed);
        other.Release();
        ASSERT_EQ(messages.Shown().size(), 1u) << "said before anything is asked";
        EXPECT_EQ(messages.Shown()[0].Trimmed(), file + Gb("正被其它程序使用") + "\n(FHBHBT.04B)" + Gb("不能删除"));
        EXPECT_EQ(ReadPara("BT.FHB"), directory);
    }
    for (const test::OtherChange way : {test::OtherChange::Whole, test::OtherChange::InPlace}) {
        SCOPED_TRACE(test::OtherChangeName(way));
        test::MessageScript messages;
        messages.AcceptNotices();
        bool made = false;
        messages.AnswerAfter(
            [&] {
                made = test::ChangeAsAnotherProgram(way, machine.Host(file), "<saved>");
                WritePara("FHBNEW.04B", "new");
            },
            ui::mrYes);
        TableParamRecord blank;
        const TitleSaveResult saved = SaveTitles(2, blank);
        EXPECT_TRUE(ParaExists("FHBNEW.04B")) << "a file made after the question was asked stays";
        if (way == test::OtherChange::InPlace) {
            EXPECT_FALSE(made) << "a save into a held file would go with it, told done";
            EXPECT_EQ(saved, TitleSaveResult::Deleted);
            EXPECT_FALSE(ParaExists("FHBHBT.04B"));
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(saved, TitleSaveResult::Failed);
        EXPECT_EQ(ReadPara("FHBHBT.04B"), "x\r\n<saved>") << "the other program's save is kept";
        EXPECT_EQ(ReadPara("BT.FHB"), directory) << "nothing changed";
        ASSERT_FALSE(messages.Shown().empty());
        EXPECT_NE(messages.Shown().back().Trimmed().find(file + Gb("正被其它程序使用")), std::string::npos)
            << text::ToUtf8(messages.Shown().back().Trimmed());
        (void)std::filesystem::remove(machine.Host(Para("FHBNEW.04B")));
    }
}

// A read that fails after the question is said as a read that failed, naming the file, never as
// a write: the directory when the deletion takes its table out, or a deleted table's file whose
// look-up fails at the commit (it may be there). Nothing is changed.
TEST_F(DeleteTest, AReadThatFailsAfterTheQuestionIsSaidAsARead) {
    const struct {
        files::FileOp op;
        const char* name;
    } cases[] = {{files::FileOp::Read, "BT.FHB"}, {files::FileOp::Info, "FHBHBT.04B"}};
    const std::string before = ReadPara("BT.FHB");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::MessageScript messages;
        messages.AnswerAfter([&] { files::FaultInjector::FailAt(c.op, {machine.Host(Para(c.name)), 0, 1}); }, ui::mrYes);
        messages.AcceptNotices();
        TableParamRecord blank;
        EXPECT_EQ(SaveTitles(2, blank), TitleSaveResult::Failed);
        files::FaultInjector::Clear();
        ASSERT_EQ(messages.Shown().size(), 2u);
        EXPECT_EQ(messages.Shown()[1].Trimmed(), Para(c.name) + Gb("读文件错!"));
        EXPECT_EQ(ReadPara("BT.FHB"), before);
        EXPECT_TRUE(ParaExists("FHBHBT.04B"));
    }
}

// The table's files, its record, the later tables' numbers and their compiled formulas change
// as one: a power cut at any step leaves the table whole or gone with everything after it.
TEST_F(DeleteTest, ADeletionCutAtAnyStepLeavesTheTableWholeOrGone) {
    WritePara("FHBRLT.04@", "A(1,1)>0\r\n\r\n\r\n");
    WritePara("FHBRLTJG.04@", "[#001]|[0]|>\r\n\r\n\r\n");
    const std::string para = Context().ParaFolder;
    const test::FolderImage image(machine.Host(para));
    test::CrashSweep sweep;
    sweep.reset = [&] { image.Restore(); };
    sweep.run = [&] {
        test::MessageScript messages;
        messages.Answer(ui::mrYes);
        messages.AcceptNotices();
        TableParamRecord blank;
        (void)SaveTitles(2, blank);
    };
    sweep.files = [&] { return test::FolderBytes(machine, para); };
    sweep.folders = {para};
    const int cuts = test::RunCrashSweep(sweep);
    EXPECT_GT(cuts, 8);
    EXPECT_FALSE(ParaExists("FHBHBT.04B"));
    EXPECT_EQ(ReadPara("FHBCMPJG.04C"), "[#007]|[1]|:\r\n");
    std::printf("base table deletion: %d cut points\n", cuts);
}

// Each read of the delete failing in turn, and each PARA file damaged: the delete says which
// file did not read and changes nothing, or deletes as without faults (the later table's compiled
// formulas shifted with its cells).
TEST_F(DeleteTest, SaysWhatDidNotReadOrDeletesAsWithoutFaults) {
    // No code fields (a directory made before the code structure): a count of 0 in its header is
    // then no damage the first field numbers would show.
    WriteDirectory({Table(2, 3), Table(4, 5), Table(1, 1)}, 0, {1, 7, 27});
    WritePara("FHBRLT.04@", "A(1,1)>0\r\n\r\n\r\n");
    WritePara("FHBRLTJG.04@", "[#001]|[0]|>\r\n\r\n\r\n");
    const std::string para = Context().ParaFolder;
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {machine.Host(para)});
    sweep.run = [&] {
        test::MessageScript messages;
        messages.Answer(ui::mrYes);
        messages.AcceptNotices();
        TableParamRecord blank;
        const TitleSaveResult result = SaveTitles(2, blank);
        // What is left: the names (the files' bytes the sweep holds itself).
        std::string left;
        for (const auto& entry : test::FolderBytes(machine, para)) left += entry.first + "\n";
        return test::SweepOutcome{result != TitleSaveResult::Deleted, test::MessageTexts(messages.Shown()), left};
    };
    test::RunReadFaultSweep(sweep);
}

// The title page's save: the directory made with the first table, or a record written or
// appended, through a whole copy: a power cut at any step leaves PARA old or new.
TEST_F(DirectoryTest, ATitleSaveCutAtAnyStepLeavesTheDirectoryOldOrNew) {
    const std::string para = Context().ParaFolder;
    struct Case {
        const char* what;
        int n;
    };
    for (const Case& c : {Case{"made", 1}, Case{"written", 1}, Case{"appended", 2}}) {
        SCOPED_TRACE(c.what);
        if (c.n == 1 && std::string_view(c.what) == "written") {
            TableParamRecord first = test::BaseTable("甲", 2, 2);
            ASSERT_EQ(SaveTitles(1, first), TitleSaveResult::Written);
        }
        const test::FolderImage image(machine.Host(para));
        test::CrashSweep sweep;
        sweep.reset = [&] { image.Restore(); };
        sweep.run = [&] {
            TableParamRecord record = test::BaseTable(c.what, 3, 4);
            (void)SaveTitles(c.n, record);
        };
        sweep.files = [&] { return test::FolderBytes(machine, para); };
        sweep.folders = {para};
        const int cuts = test::RunCrashSweep(sweep);
        EXPECT_GT(cuts, 1);
        std::printf("base table title save (%s): %d cut points\n", c.what, cuts);
    }
}

TEST_F(DeleteTest, NoKeepsTheTableAndShowsItsStoredTitles) {
    test::MessageScript messages;
    messages.Answer(ui::mrNo);
    TableParamRecord blank;
    EXPECT_EQ(SaveTitles(2, blank), TitleSaveResult::DeleteRefused);
    EXPECT_EQ(blank, Records()[1]);
    EXPECT_TRUE(blank.IsDefined());
    EXPECT_TRUE(ParaExists("FHBHBT.04B"));
    EXPECT_EQ(FirstCells(), (std::vector<int>{1, 7, 27}));
}

TEST_F(DirectoryTest, DamagedDirectoriesAreRefusedOrWrittenWithinTheirRecords) {
    WriteDirectory({Table(2, 3), Table(4, 5), Table(1, 1)}, 3, {1, 7, 27});
    const std::string valid = ReadPara("BT.FHB");
    std::mt19937 random(185);
    for (int round = 0; round < 300; ++round) {
        const std::string damaged = test::DamagedCopy(valid, 128, random);
        WritePara("BT.FHB", damaged);
        test::MessageScript messages;
        messages.AcceptNotices();
        TableParamRecord record = test::BaseTable("表", 1, 1);
        const int n = 1 + round % 3;
        const TitleSaveResult result = SaveTitles(n, record);
        const std::string now = ReadPara("BT.FHB");
        if (result == TitleSaveResult::Written) {
            // The record landed in its own slot: it reads back, and the file grew by one slot at most.
            r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessRead);
            TableParamRecord back;
            EXPECT_EQ(ReadTableParams(directory, n, back), 1);
            EXPECT_EQ(back, record);
            EXPECT_LE(now.size(), std::max(damaged.size(), valid.size()) + kTableParamLength);
        } else {
            EXPECT_EQ(now, damaged);
        }
    }
}

}  // namespace
}  // namespace qv
