// The aggregation parameters' form from its entry: its captions and help, the tables of BT.HZB,
// a "QH3PARA" set on A:, an ".HPR" package on B:, only ".HPR" packages listed from a folder and
// loaded into a task of another year, and the delete that keeps BRBULJ.QVH.

#include "aggregation/core/transferform/THZBBZX.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "aggregation/core/transferform/tests/AggTransferFormFixture.h"
#include "controls/small/TCEOTabControl.h"
#include "exchange/transfer/ParameterTransfer.h"
#include "exchange/transferform/tests/TransferFormScript.h"
#include "core/store/r_open.h"
#include "platform/files/DriveSpace.h"
#include "testing/AnotherProgramsSave.h"

namespace qv::sumbrant {
namespace thzbbzx_test {

using namespace ::orvenda::transfer_test;
using test::Folder;

class THZBBZXTest : public test::AggTransferFormFixture {};

TEST_F(THZBBZXTest, ParametersToAQh3ParaSetAndAsAnHprPackageOnB) {
    files::SetDriveCapacityForTests('A', 1457664);
    machine.WriteFile(Context().ParaFolder + "HZBHBT.04A", "header");
    const Folder para = test::ReadFolder(Para());
    dialogs.OnForm("THZBBZX", [&](TForm& form) {
        auto& f = dynamic_cast<THZBBZX&>(form);
        f.SetProgress(&progress);
        EXPECT_EQ(Utf8(f.Caption()), "基层参数卸出、装入与删除");
        EXPECT_EQ(f.HelpContext(), 14210);
        auto& tabs = Find<TCEOTabControl>(f, "ZxCtrl");
        std::vector<std::string> captions;
        for (int t = 0; t < tabs.TabCount(); ++t) captions.push_back(tabs.TabBar()->tabText(t).toStdString());
        EXPECT_EQ(captions, (std::vector<std::string>{"汇总参数卸出", "汇总参数装入", "汇总参数删除"}));
        EXPECT_EQ(Column(f, "XZBB", 1), (std::vector<std::string>{" A.R1 汇总甲表", " B.R2 汇总乙表"}));
        EXPECT_EQ(Entries(Find<QComboBox>(f, "TO")), (std::vector<std::string>{"A:\\", "B:\\", "C:\\OUT\\"}));
        dialogs.Answer(ui::mrYes);
        Click(f, "OK");
        ChooseTarget(f, "TO", "B:\\");
        Click(f, "OK");
        f.Close();
    });
    Forms().MoveAggParameters();
    const Folder disk = test::ReadFolder(floppy.DriveA());
    ASSERT_TRUE(disk.contains("QH3PARA.001"));
    EXPECT_TRUE(disk.at("QH3PARA.001").starts_with(Gb("汇总任务") + "\r\nHZ\r\nY/XY\r\n2004\r\n"));
    EXPECT_EQ(disk.size(), para.size() + 1);
    EXPECT_EQ(test::ReadFolder(machine.Drive('B')).count("HZ.HPR"), 1u);
}

TEST_F(THZBBZXTest, OnlyHprPackagesAreListedAndDeleteKeepsTheInOutList) {
    // A package of the task as it was in 2003, and a per-unit package beside it.
    machine.WriteFile(Context().ParaFolder + "HZBHBT.03A", "header of 2003");
    Context().CurrentTask.Year = "2003";
    ASSERT_EQ(PackParameters("C:\\OUT\\", AggParameterCarriers()), 1);
    ASSERT_EQ(PackParameters("C:\\OUT\\"), 1);
    machine.WriteFile(Context().ParaFolder + "BRBULJ.QVH", "paths");
    dialogs.OnForm("THZBBZX", [&](TForm& form) {
        auto& f = dynamic_cast<THZBBZX&>(form);
        ChooseTab(f, THZBBZX::kDeleteTab);
        EXPECT_EQ(f.HelpContext(), 14230);
        Find<QCheckBox>(f, "ProMark").setChecked(false);
        dialogs.Answer(ui::mrYes);
        Click(f, "OK");
        EXPECT_EQ(TabOf(f), THZBBZX::kLoadTab);
        EXPECT_EQ(test::ReadFolder(Para()), (Folder{{"BRBULJ.QVH", "paths"}}));

        // Into the task, now of 2004: the package's table files take its year.
        Context().CurrentTask.Year = "2004";
        ChooseTarget(f, "TO", "C:\\OUT\\");
        EXPECT_EQ(Column(f, "XZBB", 1), (std::vector<std::string>{" 汇总任务"}));
        dialogs.Answer(ui::mrYes);
        Click(f, "OK");
        f.Close();
    });
    Forms().MoveAggParameters();
    const Folder para = test::ReadFolder(Para());
    EXPECT_TRUE(para.contains("HZBHBT.04A"));
    EXPECT_FALSE(para.contains("HZBHBT.03A"));
    EXPECT_TRUE(para.contains("BT.HZB"));
}

// Another program's save into BT.HZB between the listing and 删除: one the rows do not show (a
// table's money unit) goes with the parameters deleted; one of a row shown (a table's subtitle,
// which its row shows in place of the title) refuses the delete, saying so and what to do, and
// the rows are listed again as they stand.
TEST_F(THZBBZXTest, DeleteGoesOnOverAChangeTheRowsDoNotShowAndRefusesOverOneTheyShow) {
    struct Case {
        const char* what;
        void (*change)(TableParamRecord&);
        bool deleted;
    };
    const Case cases[] = {
        {"money unit", [](TableParamRecord& r) { r.MoneyUnit = Gb("万元"); }, true},
        {"subtitle", [](TableParamRecord& r) { r.Subtitle = Gb("乙表副标题"); }, false},
    };
    machine.WriteFile(Context().ParaFolder + "BRBULJ.QVH", "paths");
    machine.WriteFile(Context().ParaFolder + "HZBHBT.04A", "header");
    const Folder para = test::ReadFolder(Para());
    const std::string directory = Context().ParaFolder + std::string(kAggregationTableDirectory);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, bytes] : para) machine.WriteFile(Context().ParaFolder + name, bytes);
        dialogs.OnForm("THZBBZX", [&](TForm& form) {
            auto& f = dynamic_cast<THZBBZX&>(form);
            ChooseTab(f, THZBBZX::kDeleteTab);
            Find<QCheckBox>(f, "ProMark").setChecked(false);
            ASSERT_EQ(test::RunAsAnotherProgram([&] {
                          r_open file(kAggregationTableDirectory, Context().ParaFolder, kAccessUpdate);
                          TableParamRecord record;
                          if (!file.IsOpen() || ReadTableParams(file, 2, record) == 0) return test::WriterSave::Failed;
                          c.change(record);
                          return WriteTableParams(file, 2, record) != 0 && file.Close() == 0 ? test::WriterSave::Saved
                                                                                              : test::WriterSave::Failed;
                      }),
                      test::WriterSave::Saved);
            const Folder before = test::ReadFolder(Para());
            dialogs.Answer(c.deleted ? ui::mrYes : ui::mrOk);
            Click(f, "OK");
            if (c.deleted) {
                EXPECT_EQ(test::ReadFolder(Para()), (Folder{{"BRBULJ.QVH", "paths"}}));
            } else {
                EXPECT_EQ(test::ReadFolder(Para()), before) << "nothing removed, the other program's save kept";
                ASSERT_FALSE(dialogs.Messages().empty());
                EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()),
                          "(" + Utf8(directory) + ")显示后已被其它程序改变,没有删除。报表已按现有参数重新列出,请核对后再删除");
                EXPECT_EQ(Column(f, "XZBB", 1), (std::vector<std::string>{" A.R1 汇总甲表", " B.R2 乙表副标题"}));
            }
            f.Close();
        });
        Forms().MoveAggParameters();
    }
}

}  // namespace thzbbzx_test
}  // namespace qv::sumbrant
