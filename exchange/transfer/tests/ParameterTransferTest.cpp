// Parameters moved out and back: a floppy set whose base-table files take the receiving task's
// year, a package written to a folder and loaded into a task of another year, damaged packages
// that change nothing, and the delete that keeps the in/out list.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/archive/PackedFileArchive.h"
#include "core/helpers/HoldToReplace.h"
#include "exchange/floppy/FloppyControlFile.h"
#include "exchange/transfer/ParameterTransfer.h"
#include "exchange/transfer/tests/TransferFixture.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/DamagedFiles.h"
#include "testing/OtherProgram.h"
#include "testing/SentRecordFile.h"

namespace qv {
namespace {

using test::Folder;
using test::kOut;

class ParameterTransferTest : public test::TransferFixture {
protected:
    std::filesystem::path Para() const { return Host(Context().ParaFolder); }
    void PutPara(std::string_view name, const std::string& bytes) const { PutIn(Context().ParaFolder, name, bytes); }
    // A one-disk parameter set of another task on the disk kept as disk 1.
    void MakeSet(char kind, std::string_view year, const Folder& files) { TransferFixture::MakeSet("QF3PARA", kind, year, files); }
};

TEST(RenamedForYear, OnlyBaseTableFilesOfTheOldYear) {
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"FHBHBT.03A", "FHBHBT.04A"}, {"fhbzbt.03b", "fhbzbt.04b"}, {"FHBBDS.02A", "FHBBDS.02A"},
        {"BT.FHB", "BT.FHB"},         {"XFHB.03A", "XFHB.03A"},     {"FHB", "FHB"},
        {"FHBGS.0", "FHBGS.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(RenamedForYear(c.name, "2003", "2004"), c.expected) << c.name;
    EXPECT_EQ(RenamedForYear("FHBHBT.04A", "2004", "2004"), "FHBHBT.04A");
}

TEST_F(ParameterTransferTest, SetOfAnotherYearTakesTheTasksYear) {
    MakeSet(kPeriodMonthly, "2003",
            {{"BT.FHB", "dir"}, {"FHBHBT.03A", "header 03"}, {"FHBBDS.02A", "formulas 02"}});
    PutPara("FHBHBT.04A", "old header");
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.Answer(ui::mrYes);
    EXPECT_EQ(LoadParameters(1, true, progress), 1);
    EXPECT_EQ(messages.TrimmedTextsUtf8()[1], "软盘上参数的任务名为: 外来任务" + std::string(20, ' ') + "\n装入到当前任务对吗?");
    EXPECT_EQ(test::ReadFolder(Para()),
              (Folder{{"BT.FHB", "dir"}, {"FHBHBT.04A", "header 03"}, {"FHBBDS.02A", "formulas 02"}}));
}

TEST_F(ParameterTransferTest, WithoutOverwriteExistingFilesStay) {
    MakeSet(kPeriodMonthly, "2004", {{"BT.FHB", "new dir"}, {"FHBHBT.04A", "new header"}});
    PutPara("BT.FHB", "old dir");
    messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
    messages.Answer(ui::mrYes);
    EXPECT_EQ(LoadParameters(1, false, progress), 1);
    EXPECT_EQ(test::ReadFolder(Para()), (Folder{{"BT.FHB", "old dir"}, {"FHBHBT.04A", "new header"}}));
}

TEST_F(ParameterTransferTest, OtherPeriodKindOrNoChangesNothing) {
    PutPara("BT.FHB", "old dir");
    for (const bool otherKind : {true, false}) {
        SCOPED_TRACE(otherKind);
        MakeSet(otherKind ? kPeriodQuarterly : kPeriodMonthly, "2004", {{"BT.FHB", "new dir"}});
        messages.Clear();
        messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
        messages.Answer(otherKind ? ui::mrOk : ui::mrNo);
        EXPECT_EQ(LoadParameters(1, true, progress), 0);
        if (otherKind) {
            EXPECT_EQ(messages.TrimmedTextsUtf8()[1], "任务类别不对,不能装入");
        }
        EXPECT_EQ(test::ReadFolder(Para()), (Folder{{"BT.FHB", "old dir"}}));
    }
}

TEST_F(ParameterTransferTest, UnloadWritesTheMarkAndEveryFile) {
    const std::string dir = PutDirectory("BT.FHB");
    PutPara("BRBULJ.QVF", "paths");
    ScriptUnload(1, 50000);
    EXPECT_EQ(UnloadParameters(1, true, progress), 1);
    const Folder disk = test::ReadFolder(DriveA());
    EXPECT_EQ(disk.at("QF3PARA.001"), Gb("测试任务") + "\r\nT\r\nY/XY\r\n2004\r\nBRBULJ.QVF\r\nBT.FHB\r\n0\r\n");
    EXPECT_EQ(disk.at("BT.FHB"), dir);
}

// Every record file of the parameters goes out as the other side reads it, the table directory
// and the others alike (the code structure here): one cut short or whose signature is
// overwritten stops the set before any disk and the package before it is made, named. Text files
// beside them go as they are.
TEST_F(ParameterTransferTest, ADamagedRecordFileIsNeitherUnloadedNorPacked) {
    const std::map<std::string, std::string> whole = {
        {"BT.FHB", test::WriteSentRecordFile(machine, Context().ParaFolder, "BT.FHB", 3, 184, 1)},
        {"DMJG.QVF", test::WriteSentRecordFile(machine, Context().ParaFolder, "DMJG.QVF", 12, 56, 2)}};
    PutPara("FHBBDS.04A", "A(1,1)=1");
    messages.AcceptNotices();
    for (const auto& [name, bytes] : whole) {
        for (const test::DamagedRecordFile& c : test::DamagedRecordFiles(bytes)) {
            SCOPED_TRACE(name + " " + c.what);
            PutPara(name, c.bytes);
            messages.Clear();
            EXPECT_EQ(UnloadParameters(1, true, progress), 0);
            EXPECT_EQ(PackParameters(std::string(kOut)), 0);
            EXPECT_EQ(messages.TrimmedTextsUtf8(),
                      (std::vector<std::string>{"(" + name + ")文件已损坏,没有卸出任何文件", "(" + name + ")文件已损坏,没有打包"}));
            EXPECT_TRUE(test::ReadFolder(DriveA()).empty());
            EXPECT_TRUE(test::ReadFolder(Host(kOut)).empty());
        }
        PutPara(name, bytes);
    }
}

TEST_F(ParameterTransferTest, PackageGoesToTheFolderAndComesBackInAnotherYear) {
    const std::string dir = PutDirectory("BT.FHB");
    PutPara("FHBHBT.04A", "header");
    ASSERT_EQ(PackParameters(std::string(kOut)), 1);
    EXPECT_TRUE(std::filesystem::exists(Host(kOut) / "T.FPR"));
    EXPECT_FALSE(std::filesystem::exists(Para() / "T.FPR"));
    const auto packages = ListParameterPackages(std::string(kOut));
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0].Task.Name, Gb("测试任务"));

    // Into the same task of 2005: the table files follow the year; the old files are replaced.
    Context().CurrentTask.Year = "2005";
    PutPara("FHBHBT.05A", "older");
    messages.Answer(ui::mrYes);
    EXPECT_EQ(LoadParameterPackage(std::string(kOut), "T.FPR", " " + packages[0].Task.Name), 1);
    EXPECT_EQ(messages.TrimmedTextsUtf8()[0], "把任务(参数):  测试任务" + std::string(19, ' ') + "\n装入到当前任务对吗?");
    EXPECT_EQ(test::ReadFolder(Para()), (Folder{{"BT.FHB", dir}, {"FHBHBT.04A", "header"}, {"FHBHBT.05A", "header"}}));
}

TEST_F(ParameterTransferTest, DamagedPackagesChangeNothing) {
    PutPara("BT.FHB", "dir");
    const Folder before = test::ReadFolder(Para());
    const std::filesystem::path corpus = QV_PACKAGE_CORPUS;
    messages.AcceptNotices();
    int replayed = 0;
    for (const test::DamagedFile& file : test::ReadDamagedFiles(corpus)) {
        SCOPED_TRACE(file.name);
        PutIn(kOut, "D.FPR", file.bytes);
        TaskRecord task;
        const bool whole = CheckPackage("D.FPR", kOut, task) != 0 && file.name.starts_with("opens-");
        messages.Answer(ui::mrYes);
        const int loaded = LoadParameterPackage(std::string(kOut), "D.FPR", " X");
        if (!whole) {
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(test::ReadFolder(Para()), before);
        }
        std::filesystem::remove_all(Para());
        std::filesystem::create_directories(Para());
        PutPara("BT.FHB", "dir");
        ++replayed;
    }
    EXPECT_GT(replayed, 5);
}

// A PARA that did not list is said, naming it, and taken for no task without parameters: no
// question, nothing deleted, unloaded or packed.
TEST_F(ParameterTransferTest, AParaThatDidNotListIsSaidAndNothingIsDone) {
    PutPara("BT.FHB", "dir");
    messages.AcceptNotices();
    const std::function<int()> runs[] = {
        [] { return DeleteParameters(false) == 0 ? 1 : 0; },
        [this] { return UnloadParameters(1, true, progress); },
        [] { return PackParameters(std::string(kOut)); },
    };
    for (const auto& run : runs) {
        messages.Clear();
        files::FaultInjector::FailAt(files::FileOp::List, {Para()});
        EXPECT_EQ(run(), 0);
        files::FaultInjector::Clear();
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_NE(messages.TrimmedTextsUtf8()[0].find("PARA"), std::string::npos) << messages.TrimmedTextsUtf8()[0];
        EXPECT_NE(messages.TrimmedTextsUtf8()[0].find("读文件错"), std::string::npos) << messages.TrimmedTextsUtf8()[0];
        EXPECT_EQ(test::ReadFolder(Para()), (Folder{{"BT.FHB", "dir"}}));
        EXPECT_TRUE(test::ReadFolder(DriveA()).empty());
        EXPECT_TRUE(!std::filesystem::exists(Host(kOut)) || test::ReadFolder(Host(kOut)).empty());
    }
}

// The table directory the form listed is held by the load from its check and must still be as
// listed: another program's save of it between the listing and the load (in place, whole, or
// its removal) ends the load with nothing changed, the save kept and said, naming the file; a
// directory unchanged since is loaded over, on either road.
TEST_F(ParameterTransferTest, ALoadOverATableDirectoryChangedSinceItWasListedChangesNothing) {
    const Folder loaded{{"BT.FHB", "new dir"}, {"FHBHBT.04A", "new header"}};
    const Folder old{{"BT.FHB", "old dir"}, {"FHBHBT.04A", "old header"}};
    const auto putPara = [this](const Folder& files) {
        std::filesystem::remove_all(Para());
        std::filesystem::create_directories(Para());
        for (const auto& [name, bytes] : files) PutPara(name, bytes);
    };
    putPara(loaded);
    ASSERT_EQ(PackParameters(std::string(kOut)), 1);
    struct Road {
        const char* name;
        std::function<int(const ShownTarget&)> run;
    };
    const Road roads[] = {
        {"floppy set",
         [&](const ShownTarget& shown) {
             MakeSet(kPeriodMonthly, "2004", loaded);
             messages.AnswerAfter([this] { Insert(1); }, ui::mrYes);
             messages.Answer(ui::mrYes);
             return LoadParameters(1, true, progress, UnitParameterCarriers(), &shown);
         }},
        {"package",
         [&](const ShownTarget& shown) {
             messages.Answer(ui::mrYes);
             return LoadParameterPackage(std::string(kOut), "T.FPR", Gb(" 测试任务"), UnitParameterCarriers(), &shown);
         }},
    };
    const std::string directory = Context().ParaFolder + "BT.FHB";
    for (const Road& road : roads) {
        for (const std::optional<test::OtherChange> change :
             {std::optional<test::OtherChange>{}, std::optional{test::OtherChange::InPlace},
              std::optional{test::OtherChange::Whole}, std::optional{test::OtherChange::Removed}}) {
            SCOPED_TRACE(std::string(road.name) + ", " + (change ? test::OtherChangeName(*change) : "unchanged"));
            putPara(old);
            ShownTarget shown{directory, {}};
            ASSERT_EQ(shown.content.Note(directory), ShownContent::Found::Present);  // as the list reads it
            if (change) ASSERT_TRUE(test::ChangeAsAnotherProgram(*change, Para() / "BT.FHB", "<saved by another program>"));
            const Folder before = test::ReadFolder(Para());
            messages.Clear();
            messages.AcceptNotices();
            const int result = road.run(shown);
            if (!change) {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(test::ReadFolder(Para()), loaded);
                continue;
            }
            EXPECT_EQ(result, 0);
            EXPECT_EQ(test::ReadFolder(Para()), before) << "the other program's save is kept, nothing loaded";
            ASSERT_FALSE(messages.Shown().empty());
            EXPECT_EQ(messages.TrimmedTextsUtf8().back(),
                      "(" + text::ToUtf8(directory) +
                          (*change == test::OtherChange::Removed ? ")显示后已被其它程序删除,没有装入"
                                                                 : ")显示后已被其它程序改变,没有装入") +
                          "\n装入没有完成,原有文件没有改变");
        }
    }
}

// The delete holds each file of PARA from before its question to its commit: another program's
// save at the question (in place or whole) is refused, never removed with the file untold. The
// table directory the form listed must still be as listed: changed or removed since, nothing is
// removed and no question asked, said naming it.
TEST_F(ParameterTransferTest, ADeleteHoldsWhatItRemovesFromBeforeItsQuestionAndFindsTheDirectoryAsListed) {
    const Folder para{{"BT.FHB", "dir"}, {"FHBHBT.04A", "header"}, {"BRBULJ.QVF", "paths"}};
    const auto putPara = [this](const Folder& files) {
        std::filesystem::remove_all(Para());
        std::filesystem::create_directories(Para());
        for (const auto& [name, bytes] : files) PutPara(name, bytes);
    };
    for (const test::OtherChange way : {test::OtherChange::InPlace, test::OtherChange::Whole}) {
        SCOPED_TRACE(test::OtherChangeName(way));
        putPara(para);
        bool saved = true;
        messages.Clear();
        messages.AcceptNotices();
        messages.AnswerAfter([&] { saved = test::ChangeAsAnotherProgram(way, Para() / "FHBHBT.04A", "<saved>"); }, ui::mrYes);
        const int result = DeleteParameters(false);
        if (way == test::OtherChange::InPlace) {
            EXPECT_FALSE(saved) << "a save at the question would be removed with the file, told done";
            EXPECT_EQ(result, 0);
            EXPECT_EQ(test::ReadFolder(Para()), (Folder{{"BRBULJ.QVF", "paths"}}));
            continue;
        }
        // A file saved whole over the held one: the commit finds it is not the file held.
        ASSERT_TRUE(saved);
        EXPECT_EQ(result, 1);
        Folder theirs = para;
        theirs["FHBHBT.04A"] = "header<saved>";
        EXPECT_EQ(test::ReadFolder(Para()), theirs) << "nothing removed, the other program's save kept";
        EXPECT_NE(messages.TrimmedTextsUtf8().back().find("正被其它程序使用"), std::string::npos);
    }
    const std::string directory = Context().ParaFolder + "BT.FHB";
    for (const test::OtherChange change : test::kOtherChanges) {
        SCOPED_TRACE(std::string("listed, then ") + test::OtherChangeName(change));
        putPara(para);
        ShownTarget shown{directory, {}};
        ASSERT_EQ(shown.content.Note(directory), ShownContent::Found::Present);  // as the list reads it
        ASSERT_TRUE(test::ChangeAsAnotherProgram(change, Para() / "BT.FHB", "<saved by another program>"));
        const Folder before = test::ReadFolder(Para());
        messages.Clear();
        messages.AcceptNotices();
        EXPECT_EQ(DeleteParameters(false, UnitParameterCarriers(), &shown), kParametersNotAsListed);
        EXPECT_EQ(test::ReadFolder(Para()), before) << "nothing removed, the other program's save kept";
        EXPECT_EQ(messages.TrimmedTextsUtf8(),
                  std::vector<std::string>{"(" + text::ToUtf8(directory) +
                                           (change == test::OtherChange::Removed ? ")显示后已被其它程序删除,没有删除"
                                                                                 : ")显示后已被其它程序改变,没有删除")});
    }
    putPara(para);
    ShownTarget shown{directory, {}};
    ASSERT_EQ(shown.content.Note(directory), ShownContent::Found::Present);
    messages.Clear();
    messages.Answer(ui::mrYes);
    EXPECT_EQ(DeleteParameters(false, UnitParameterCarriers(), &shown), 0) << "a directory as listed is deleted";
    EXPECT_EQ(test::ReadFolder(Para()), (Folder{{"BRBULJ.QVF", "paths"}}));
}

TEST_F(ParameterTransferTest, DeleteKeepsTheInOutList) {
    PutPara("BT.FHB", "dir");
    PutPara("BRBULJ.QVF", "paths");
    messages.Answer(ui::mrNo);
    EXPECT_EQ(DeleteParameters(false), 1);
    EXPECT_EQ(test::ReadFolder(Para()).size(), 2u);
    messages.Answer(ui::mrYes);
    EXPECT_EQ(DeleteParameters(false), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), (std::vector<std::string>{"确实要将文件删除吗?", "确实要将文件删除吗?"}));
    EXPECT_EQ(test::ReadFolder(Para()), (Folder{{"BRBULJ.QVF", "paths"}}));
}

}  // namespace
}  // namespace qv
