// The upload manager as a person drives it: its lists, upload files produced onto the floppy in
// A: and read into a second task, a folder target without any disk dialogue, the disk dialogue's
// refusals, a statistics result produced under the current period's name, no target at all
// saying where one is set, and the file viewer deleting marked files.

#include "aggregation/tables/uploadform/TDBSB.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "aggregation/tables/data/UploadFile.h"
#include "aggregation/tables/upload/UploadSet.h"
#include "aggregation/tables/uploadform/UploadForms.h"
#include "aggregation/tables/uploadform/UploadPickFile.h"
#include "aggregation/tables/uploadform/tests/UploadFormsFixture.h"
#include "controls/small/TCEOTabControl.h"
#include "core/messages/PageMessages.h"
#include "core/pickers/TPICKFILE.h"
#include "platform/files/DriveSpace.h"
#include "platform/files/FileIo.h"
#include "testing/ReadFaultSweep.h"
#include "testing/TaskListBuilder.h"

namespace qv::sumbrant {
namespace {

using ::testing::ElementsAre;

class TDBSBTest : public test::UploadFormsTest {
protected:
    void SetUp() override {
        UploadFormsTest::SetUp();
        RegisterUploadForms();
    }
    // Runs the form with `script` driving it.
    void Run(const std::function<void(TDBSB&)>& script) {
        dialogs.OnForm("TDBSB", [&](ui::TForm& f) {
            auto& d = dynamic_cast<TDBSB&>(f);
            script(d);
            test::Click(d, "Exit");
        });
        Forms().UploadFiles();
    }
    static void ChooseTarget(TDBSB& d, std::string_view target) {
        const int i = d.TO->findText(ui::ToQString(std::string(target)));
        ASSERT_GE(i, 0) << target;
        d.TO->setCurrentIndex(i);
    }
    static void InputTab(TDBSB& d) { d.SbCtrl->TabBar()->setCurrentIndex(TDBSB::kInputTab); }
    bool StagingThere() const { return std::filesystem::exists(machine.Host(Context().DataFolder + "DATA")); }

    // One run for a read-fault sweep: the form as the person opens it, every unit and table
    // marked, B: chosen and Start answered Yes. The result is the files in B: by name.
    test::SweepOutcome RunOnB(bool input) {
        test::ScriptedDialogs run;
        run.AnswerEveryMessageGoingOn();
        test::SweepOutcome outcome{true, {}, ""};
        run.OnFormIfShown("TDBSB", [&](ui::TForm& f) {
            auto& d = dynamic_cast<TDBSB&>(f);
            if (input) InputTab(d);
            ChooseTarget(d, "B:\\");
            Mark(*d.XZDW, {1, 2, 3});
            Mark(*d.XZBB, {1, 2});
            test::Click(d, "Start");
            outcome.failed = d.LastOutcome() != UploadOutcome::Done;
            test::Click(d, "Exit");
        });
        Forms().UploadFiles();
        outcome.messages = test::MessageTexts(run.Messages());
        for (const auto& [name, bytes] : test::ReadFolder(machine.Drive('B'))) outcome.result += name + " ";
        return outcome;
    }
};

TEST_F(TDBSBTest, TheListsShowUnitsWithTheirCodesTablesAndPeriods) {
    test::FloppyDisks floppy(machine);
    machine.WriteFile(Context().DataFolder + "01-03.HZA", "");
    Run([&](TDBSB& d) {
        EXPECT_THAT(Column(d, "XZDW", 1), ElementsAre(::testing::StartsWith(" 001. 一厂(U1)"),
                                                      ::testing::StartsWith(" 002. 二厂(HZA)"),
                                                      ::testing::StartsWith(" 003. 三厂(U3)")));
        EXPECT_THAT(Column(d, "XZBB", 1), ElementsAre(::testing::StartsWith(" A.H01 工业表"), ::testing::StartsWith(" B.H02 名单")));
        ASSERT_EQ(d.YFXZ->count(), 2);
        EXPECT_EQ(Utf8(ui::FromQString(d.YFXZ->itemText(0))), " 03月份报表");
        EXPECT_EQ(Utf8(ui::FromQString(d.YFXZ->itemText(1))), " 01-03月份统计结果");
        EXPECT_EQ(Utf8(ui::FromQString(d.TO->itemText(0))), "A:\\");
        EXPECT_EQ(Utf8(ui::FromQString(d.Start->text())), "开始产生");
        EXPECT_TRUE(d.ProMark->isEnabled());
        InputTab(d);
        EXPECT_EQ(Utf8(ui::FromQString(d.Start->text())), "开始报入");
        EXPECT_EQ(Utf8(ui::FromQString(d.ProMark->text())), "覆盖原有数据");
        EXPECT_FALSE(d.ProMark->isEnabled());
        EXPECT_EQ(d.HelpContext(), 22220);
    });
}

// A DATA that does not list is named and the form does not open: its results would be offered as
// none.
TEST_F(TDBSBTest, ADataFolderThatDoesNotListIsNamed) {
    machine.WriteFile(Context().DataFolder + "01-03.HZA", "");
    dialogs.AnswerEveryMessage(ui::mrOk);
    // Every listing of the data folder fails, as an unreadable folder's does.
    files::FaultInjector::FailAt(files::FileOp::List, {machine.Host(Context().DataFolder)});
    Forms().UploadFiles();
    files::FaultInjector::Clear();
    EXPECT_TRUE(dialogs.Forms().empty());
    EXPECT_EQ(Said(), std::vector<std::string>{Utf8(Context().DataFolder) + "读文件错!"});
}

TEST_F(TDBSBTest, UploadFilesGoOntoTheFloppyAndIntoASecondTask) {
    test::FloppyDisks floppy(machine);
    machine.WriteFile("A:\\OLD.TXT", "stale");
    Run([&](TDBSB& d) {
        ChooseTarget(d, "A:\\");
        Mark(*d.XZDW, {1, 2, 3});
        Mark(*d.XZBB, {1, 2});
        dialogs.Answer(ui::mrYes);  // 确实要产生上报文件吗
        dialogs.Answer(ui::mrYes);  // 请将1号盘插入驱动器
        test::Click(d, "Start");
        EXPECT_EQ(d.XZBB->XzNum(), 0);
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"确实要产生上报文件吗", "请将1号盘插入驱动器"}));
    const test::Folder onDisk = test::ReadFolder(floppy.DriveA());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : onDisk) names.push_back(name);
    // Unit 2 has no code: its files carry the task's identifier. Unit 3 has no F file.
    EXPECT_THAT(names, ElementsAre("HZA.03A", "HZA.03B", "U1.03A", "U1.03B", "U3.03A"));
    EXPECT_EQ(onDisk.at("U1.03B"), DataFile("HZBF001.03B"));
    EXPECT_EQ(onDisk.at("HZA.03B"), DataFile("HZBF002.03B"));
    EXPECT_FALSE(StagingThere());

    // The second task reads them: values equal, floating files identical. Its unit 2 goes by
    // its own task's identifier, for which no file came.
    UseTask(1);
    Run([&](TDBSB& d) {
        InputTab(d);
        ChooseTarget(d, "A:\\");
        Mark(*d.XZDW, {1, 2, 3});
        Mark(*d.XZBB, {1, 2});
        dialogs.Answer(ui::mrYes);  // 确实要输入上报文件吗
        dialogs.Answer(ui::mrYes);  // 请将1号盘插入驱动器
        test::Click(d, "Start");
    });
    EXPECT_EQ(UnitValues(1), Cells(1));
    EXPECT_EQ(UnitValues(2), std::vector<double>(6, 0.0));
    EXPECT_EQ(UnitValues(3), Cells(3));
    EXPECT_EQ(DataFile("HZBF001.03B"), onDisk.at("U1.03B"));
    for (const char* absent : {"HZBF002.03B", "HZBF003.03B"}) {
        EXPECT_FALSE(std::filesystem::exists(machine.Host(Context().DataFolder + absent))) << absent;
    }
}

TEST_F(TDBSBTest, DriveBIsAFolderAndAResultGoesUnderTheCurrentPeriodsName) {
    machine.Drive('B');
    AggValueFile result;
    ASSERT_EQ(AggValueFile::Fit(2, 3, 3, "01-03.HZA", Context().DataFolder), 1);
    ASSERT_EQ(result.Open("01-03.HZA", Context().DataFolder, true), AggValueFile::State::Open);
    ASSERT_TRUE(result.WriteUnit(3, std::vector<double>(6, 42.0)));
    ASSERT_TRUE(result.Close());
    Run([&](TDBSB& d) {
        ChooseTarget(d, "B:\\");
        d.YFXZ->setCurrentIndex(1);
        EXPECT_EQ(d.ResultName(), "01-03");
        Mark(*d.XZDW, {3});
        Mark(*d.XZBB, {1});
        dialogs.Answer(ui::mrYes);  // the question only: no disk dialogue for B:
        test::Click(d, "Start");
        EXPECT_FALSE(d.FloppyMode());
    });
    EXPECT_EQ(Said(), std::vector<std::string>{"确实要产生上报文件吗"});
    std::vector<double> cells;
    ASSERT_EQ(UploadFile::ReadFixed("U3.03A", "B:\\", 2, 3, cells), UploadFile::State::Read);
    EXPECT_EQ(cells, std::vector<double>(6, 42.0));
}

TEST_F(TDBSBTest, TheDiskDialogueRefusesAFullDiskAndNoEndsTheRun) {
    test::FloppyDisks floppy(machine);
    files::SetDriveCapacityForTests('A', 8192);
    Run([&](TDBSB& d) {
        ChooseTarget(d, "A:\\");
        Mark(*d.XZDW, {1});
        Mark(*d.XZBB, {1});
        dialogs.Answer(ui::mrYes);  // 确实要产生上报文件吗
        dialogs.Answer(ui::mrYes);  // 请将1号盘插入驱动器
        dialogs.Answer(ui::mrOk);   // 软盘满,请换软盘
        dialogs.Answer(ui::mrNo);   // asked again: given up
        test::Click(d, "Start");

        // Input: No at the disk prompt reads nothing.
        InputTab(d);
        ChooseTarget(d, "A:\\");
        Mark(*d.XZDW, {1});
        Mark(*d.XZBB, {1});
        dialogs.Answer(ui::mrYes);
        dialogs.Answer(ui::mrNo);
        test::Click(d, "Start");
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"确实要产生上报文件吗", "请将1号盘插入驱动器", "软盘满,请换软盘",
                                                "请将1号盘插入驱动器", "确实要输入上报文件吗", "请将1号盘插入驱动器"}));
    EXPECT_TRUE(std::filesystem::is_empty(floppy.DriveA()));
    EXPECT_FALSE(StagingThere());
    EXPECT_EQ(UnitValues(1), Cells(1));
}

// Without drive A: and without in/out folders the target list is empty, and 开始产生 did nothing
// at all: it says there is no target and where one is set, on either tab.
TEST_F(TDBSBTest, NoTargetSaysWhereOneIsSet) {
    Run([&](TDBSB& d) {
        EXPECT_EQ(d.TO->count(), 0);
        for (const bool input : {false, true}) {
            if (input) InputTab(d);
            Mark(*d.XZDW, {1});
            Mark(*d.XZBB, {1});
            dialogs.Answer(ui::mrOk);
            test::Click(d, "Start");
        }
    });
    const std::string said = "没有软盘驱动器和报入报出路径,请在系统设置的报入报出路径中设置(软盘驱动器在" +
                             (machine.Root() / "drives.ini").string() + "中设置)";
    EXPECT_EQ(Said(), (std::vector<std::string>{said, said}));
    EXPECT_FALSE(StagingThere());
    EXPECT_EQ(UnitValues(1), Cells(1));
}

// The in/out folder list BRBULJ.QV3 there but not read (a folder of its name does not open) or
// damaged: it is said by name and the form does not show, floppy drive or not, so nothing is
// produced to or read from a target chosen without it. With no list at all the floppy drives
// are offered (the tests above).
TEST_F(TDBSBTest, AnInOutListThatDoesNotReadIsSaidAndTheFormDoesNotShow) {
    test::FloppyDisks floppy(machine);
    const std::string list = Context().InstallRoot + "BRBULJ.QV3";
    const struct {
        const char* what;
        std::function<void()> make;
        std::string said;
    } cases[] = {
        {"a folder of its name", [&] { std::filesystem::create_directories(machine.Host(list)); }, FileReadFaultText(list)},
        {"records of another length", [&] { test::WriteRecords(Context().InstallRoot, "BRBULJ.QV3", 60, {"A:\\"}); },
         FileDamagedText(list)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(machine.Host(list));
        c.make();
        const std::size_t before = dialogs.Messages().size();
        bool shown = false;
        dialogs.OnFormIfShown("TDBSB", [&](ui::TForm& f) {
            shown = true;
            test::Click(f, "Exit");
        });
        dialogs.Answer(ui::mrOk);
        Forms().UploadFiles();
        EXPECT_FALSE(shown);
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), c.said);
    }
    EXPECT_TRUE(std::filesystem::is_empty(floppy.DriveA()));
    EXPECT_FALSE(StagingThere());
}

TEST_F(TDBSBTest, TheViewerListsTheChosenFolderAndDeletesMarkedFiles) {
    test::FloppyDisks floppy(machine);
    for (const char* name : {"b.txt", "A.DAT", "c.Blk"}) machine.WriteFile(std::string("A:\\") + name, name);
    Run([&](TDBSB& d) {
        ChooseTarget(d, "A:\\");
        dialogs.OnForm("TPICKFILE", [&](ui::TForm& f) {
            auto& viewer = dynamic_cast<dialserver::TPICKFILE&>(f);
            EXPECT_THAT(Column(viewer, "XZDB", 1), ElementsAre("A.DAT", "B.TXT", "C.BLK"));
            viewer.XZDB->SetXzMark(1, 1);
            dialogs.Answer(ui::mrYes);  // 确实要删除吗?
            test::Click(viewer, "OK");
            EXPECT_THAT(Column(viewer, "XZDB", 1), ElementsAre("A.DAT", "C.BLK"));
            test::Click(viewer, "Exit");
        });
        test::Click(d, "LLFile");
    });
    EXPECT_EQ(Said(), std::vector<std::string>{"确实要删除吗?"});
    EXPECT_FALSE(std::filesystem::exists(floppy.DriveA() / "b.txt"));
}

// 开始产生 with each read failing in turn and each file of the task damaged: it says which file
// did not read and leaves B: as it was, or makes the clean run's files. A unit's floating file
// is sent as it is, so a damaged one must be refused here, not at the receiver.
TEST_F(TDBSBTest, ProducingSaysWhatDidNotReadAndSendsNothingFromIt) {
    const std::filesystem::path out = machine.Drive('B');
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {machine.Host(Context().DataFolder), machine.Host(Context().ParaFolder), out});
    sweep.run = [&] { return RunOnB(false); };
    // The files are made in a work folder in DATA first (removed on every way out), then copied to B:.
    const std::filesystem::path staged = machine.Host(Context().DataFolder) / std::string(test::kAnyWorkFolder);
    for (const char* name : {"HZA.03A", "HZA.03B", "U1.03A", "U1.03B", "U3.03A"}) {
        sweep.written.push_back(out / name);
        sweep.written.push_back(staged / name);
    }
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.saidFailed, 0);
}

// 开始报入 into the second task, which holds older figures, with each read failing in turn and
// each of its files and the uploads' damaged: it names the file that did not read and stores
// nothing, or stores what the clean run does. A damaged upload is refused and named while the
// sound ones are stored (UploadSetTest), so the uploads are swept for failing reads only.
TEST_F(TDBSBTest, ReadingUploadsInSaysWhatDidNotReadAndStoresNothingThen) {
    const std::filesystem::path out = machine.Drive('B');
    ASSERT_EQ(RunOnB(false).result, "HZA.03A HZA.03B U1.03A U1.03B U3.03A ");
    UseTask(1);
    ASSERT_EQ(AggValueFile::Fit(2, 3, 3, "HZBDATA.03A", Context().DataFolder), 1);
    {
        AggValueFile values;
        ASSERT_EQ(values.Open("HZBDATA.03A", Context().DataFolder, true), AggValueFile::State::Open);
        for (int n = 1; n <= 3; ++n) ASSERT_TRUE(values.WriteUnit(n, Cells(n + 5)));
        ASSERT_TRUE(values.Close());
    }
    const std::filesystem::path data = machine.Host(Context().DataFolder);
    const test::FolderImage uploads(out);
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {data, machine.Host(Context().ParaFolder)});
    const auto reset = sweep.reset;
    sweep.reset = [&, reset] {
        reset();
        uploads.Restore();
    };
    sweep.run = [&] { return RunOnB(true); };
    sweep.written = {data / "HZBDATA.03A", data / "HZBF001.03B", data / "HZBF002.03B", data / "HZBF003.03B"};
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.saidFailed, 0);
}

TEST_F(TDBSBTest, TheViewerOnAMissingOrOverlongFolderListsNothingAndDeletesNothing) {
    for (const std::string& folder : {std::string("C:\\NOPE"), "C:\\" + std::string(200, 'X') + "\\"}) {
        dialogs.OnForm("TPICKFILE", [&](ui::TForm& f) {
            auto& viewer = dynamic_cast<dialserver::TPICKFILE&>(f);
            EXPECT_EQ(viewer.XZDB->AvRow(), 0);
            test::Click(viewer, "OK");  // asks nothing
            test::Click(viewer, "Exit");
        });
        ShowUploadFolder(folder);
    }
    EXPECT_TRUE(dialogs.Messages().empty());
}

}  // namespace
}  // namespace qv::sumbrant
