// Sumbrant's unload and load of a task's parameters and data from its own menu, offscreen with
// scripted dialogs and the disk in A: swapped between prompts: the parameters of a 2003 task on a
// two-disk QH3PARA set and as an .HPR package, each loaded into a 2004 task (the aggregation
// files take the new year, other names stay, the bytes equal); the data unloaded, deleted and
// loaded back byte for byte.

#include <filesystem>

#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>

#include "aggregation/core/transferform/THZBBZX.h"
#include "aggregation/core/transferform/THZDBZX.h"
#include "aggregation/shell/tests/SumbrantFixture.h"
#include "controls/lists/TMyStringGrid.h"
#include "exchange/transferform/tests/TransferFormScript.h"
#include "platform/files/DriveSpace.h"
#include "programs/sumbrant/SumbrantForms.h"
#include "testing/SentRecordFile.h"
#include "testing/FloppyDisks.h"
#include "testing/RecordingProgress.h"

namespace qv::sumbrant {
namespace agg_transfer_menu_test {

using namespace ::orvenda::transfer_test;
using test::Folder;

// Takes files through a whole unload and load in the menu's two transfer dialogs and compares the
// folders afterwards. SetUp makes a 2003 and a 2004 task with the first current; Run opens a
// dialog, gives it the recording progress and closes it after the script. Scripted answers are
// queued before the OK that raises their questions, in the order the questions come. The floppy
// member plays the person at drive A:, taking out or inserting a disk as a prompt is answered.
class AggTransferMenuTest : public test::SumbrantTest {
protected:
    void SetUp() override {
        SumbrantTest::SetUp();
        tasks = {test::MakeTask("汇总三年", 'C', "HZ3", 'Y', "2003"), test::MakeTask("汇总四年", 'C', "HZ4", 'Y', "2004")};
        // Comes back in the parameter set's heading as Y/AB; the data set's heading has Y alone.
        tasks[0].TransferMark = "AB";
        WriteAggTasks(tasks, 1, 3);
        LoadAggregationTask();
        ::sumbrant::RegisterSumbrantForms();
        MakeWindow();
        machine.Drive('B');
    }
    // Task numbers count from 1 while the vector counts from 0: MakeCurrent(2) makes tasks[1], the
    // 2004 task, current.
    void MakeCurrent(std::int32_t task) {
        WriteAggTasks(tasks, task, 3);
        LoadAggregationTask();
    }
    // The entry is the command's place in menu group 5: 2 for the parameters, 3 for the data.
    void Run(int entry, const char* form, const std::function<void(TForm&)>& script) {
        dialogs.OnForm(form, [&](TForm& f) {
            dynamic_cast<::orvenda::TransferDialog&>(f).SetProgress(&progress);
            script(f);
            f.Close();
        });
        QAction* action = window->CommandAction(5, entry);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    std::filesystem::path Folder3(int kind) const { return machine.Host(AggFolder(tasks[0], kind)); }
    std::filesystem::path Folder4(int kind) const { return machine.Host(AggFolder(tasks[1], kind)); }

    std::vector<TaskRecord> tasks;
    test::FloppyDisks floppy{machine};
    test::RecordingProgress progress;
};

TEST_F(AggTransferMenuTest, ParametersOfA2003TaskGoIntoA2004TaskBySetAndByPackage) {
    const std::string para3 = AggFolder(tasks[0], kParaPath);
    TableParamRecord table;
    table.MainTitle = Gb("汇总甲表");
    table.Structure = 'Y';
    test::WriteItems(para3, "BT.HZB", kTableParamLength, std::vector<TableParamRecord>{table, table});
    // BT.HZB is read back as written above; the other bytes are made here and written by the loop
    // below, which leaves BT.HZB out.
    const Folder before = {{"BT.HZB", machine.ReadFile(para3 + "BT.HZB")},
                           {"HZBHBT.03A", test::Pattern(14000, 2)},
                           {"HZBZBT.03A", test::Pattern(3000, 3)},
                           {"HZBBDS.02A", "old foot"},
                           {"FHBHBT.03A", "kept"}};
    for (const auto& [name, bytes] : before) {
        if (name != "BT.HZB") machine.WriteFile(para3 + name, bytes);
    }
    // A disk that takes about half of the parameters: the set needs two.
    files::SetDriveCapacityForTests('A', 2048 + 24 * 512);
    Run(2, "THZBBZX", [&](TForm& f) {
        dialogs.Answer(ui::mrYes);
        // A disk holds 2048 + 24 * 512 = 14336 bytes, less than the 17000 of the two pattern
        // files, so a prompt for the next disk comes. The full one is taken out before yes is
        // given.
        dialogs.AnswerAfter([&] { floppy.TakeOut(1); }, ui::mrYes);
        Click(f, "OK");
        floppy.TakeOut(2);
        ChooseTarget(f, "TO", "B:\\");
        Click(f, "OK");
    });
    ASSERT_TRUE(floppy.disks[1].contains("QH3PARA.001"));
    ASSERT_TRUE(floppy.disks[2].contains("QH3PARA.002"));
    EXPECT_TRUE(floppy.disks[1].at("QH3PARA.001").starts_with(Gb("汇总三年") + "\r\nHZ3\r\nY/AB\r\n2003\r\n"));
    EXPECT_TRUE(std::filesystem::exists(machine.Drive('B') / "HZ3.HPR"));

    // HZBHBT and HZBZBT carry the 2003 task's year in 03A and go to 04A. HZBBDS.02A has another
    // year and FHBHBT.03A lacks the HZB beginning; both keep their names.
    const Folder expected = {{"BT.HZB", before.at("BT.HZB")},
                             {"HZBHBT.04A", before.at("HZBHBT.03A")},
                             {"HZBZBT.04A", before.at("HZBZBT.03A")},
                             {"HZBBDS.02A", "old foot"},
                             {"FHBHBT.03A", "kept"}};
    MakeCurrent(2);
    Run(2, "THZBBZX", [&](TForm& f) {
        EXPECT_EQ(TabOf(f), THZBBZX::kLoadTab) << "a task without tables can only load";
        dialogs.AnswerAfter([&] { floppy.Insert(1); }, ui::mrYes);
        // This yes answers a question that comes between the two disk prompts, so the three
        // answers cannot change places.
        dialogs.Answer(ui::mrYes);
        dialogs.AnswerAfter([&] { floppy.Insert(2); }, ui::mrYes);
        Click(f, "OK");
    });
    EXPECT_EQ(test::ReadFolder(Folder4(kParaPath)), expected);

    // Emptied, and loaded again from the package on B:.
    std::filesystem::remove_all(Folder4(kParaPath));
    // The folder itself went with remove_all, so it is made again, empty.
    std::filesystem::create_directories(Folder4(kParaPath));
    Run(2, "THZBBZX", [&](TForm& f) {
        ChooseTarget(f, "TO", "B:\\");
        EXPECT_EQ(Column(f, "XZBB", 1), (std::vector<std::string>{" 汇总三年"}));
        dialogs.Answer(ui::mrYes);
        Click(f, "OK");
    });
    EXPECT_EQ(test::ReadFolder(Folder4(kParaPath)), expected);
    EXPECT_EQ(test::ReadFolder(Folder3(kParaPath)), before);
}

TEST_F(AggTransferMenuTest, DataUnloadedDeletedAndLoadedBackByteForByte) {
    const std::string data3 = AggFolder(tasks[0], kDataPath);
    // The tables' files are record files, looked at as they go.
    const Folder data = {{"HZBDATA.03A", test::WriteSentRecordFile(machine, data3, "HZBDATA.03A", 200, 100, 5)},
                         {"HZBF001.03B", test::WriteSentRecordFile(machine, data3, "HZBF001.03B", 6, 100, 6)},
                         {"J1.HZA", "result"}};
    // Written apart from the map, which just holds its expected bytes; the two record files are
    // written by the calls that fill the map.
    machine.WriteFile(data3 + "J1.HZA", "result");
    // 2048 + 30 * 512 = 17408 bytes a disk. The data has to run over to a second disk for the
    // answers queued below to match the prompts.
    files::SetDriveCapacityForTests('A', 2048 + 30 * 512);
    Run(3, "THZDBZX", [&](TForm& f) {
        EXPECT_EQ(TabOf(f), THZDBZX::kUnloadTab);
        dialogs.Answer(ui::mrYes);
        dialogs.AnswerAfter([&] { floppy.TakeOut(1); }, ui::mrYes);
        Click(f, "OK");
        floppy.TakeOut(2);
        ChooseTab(f, THZDBZX::kDeleteTab);
        Find<QCheckBox>(f, "ProMark").setChecked(false);
        dialogs.Answer(ui::mrYes);
        Click(f, "OK");
        // The script chose the delete tab; the form goes to the load tab by itself after the
        // deletion.
        EXPECT_EQ(TabOf(f), THZDBZX::kLoadTab);
        // Without this check the last comparison could pass on files that had not been deleted.
        EXPECT_TRUE(test::ReadFolder(Folder3(kDataPath)).empty());
        dialogs.AnswerAfter([&] { floppy.Insert(1); }, ui::mrYes);
        dialogs.Answer(ui::mrYes);
        dialogs.AnswerAfter([&] { floppy.Insert(2); }, ui::mrYes);
        Click(f, "OK");
    });
    EXPECT_TRUE(floppy.disks[1].at("QH3DATA.001").starts_with(Gb("汇总三年") + "\r\nHZ3\r\nY\r\n2003\r\n"));
    EXPECT_EQ(test::ReadFolder(Folder3(kDataPath)), data);
}

}  // namespace agg_transfer_menu_test
}  // namespace qv::sumbrant
