// The aggregation data form from its entry: an empty DATA opens and keeps the load tab, only the
// floppy drives are offered, the grid lists the tables and stays disabled; DATA unloaded to A:,
// deleted (the form moves to the load tab) and loaded back byte for byte.

#include "aggregation/core/transferform/THZDBZX.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "aggregation/core/transferform/tests/AggTransferFormFixture.h"
#include "controls/small/TCEOTabControl.h"
#include "exchange/transferform/tests/TransferFormScript.h"
#include "core/layout/AggregationFiles.h"
#include "platform/files/DriveSpace.h"
#include "testing/SentRecordFile.h"

namespace qv::sumbrant {
namespace thzdbzx_test {

using namespace ::orvenda::transfer_test;
using test::Folder;

class THZDBZXTest : public test::AggTransferFormFixture {};

TEST_F(THZDBZXTest, AnEmptyDataFolderOpensAndKeepsTheLoadTab) {
    dialogs.OnForm("THZDBZX", [&](TForm& form) {
        auto& f = dynamic_cast<THZDBZX&>(form);
        EXPECT_EQ(Utf8(f.Caption()), "汇总数据卸出、装入与删除");
        EXPECT_EQ(TabOf(f), THZDBZX::kLoadTab);
        EXPECT_EQ(f.HelpContext(), 25320);
        EXPECT_EQ(Find<QPushButton>(f, "OK").text().toStdString(), "开始装入");
        EXPECT_EQ(Find<QCheckBox>(f, "ProMark").text().toStdString(), "覆盖原有文件");
        EXPECT_TRUE(Find<QCheckBox>(f, "ProMark").isChecked());
        EXPECT_EQ(Entries(Find<QComboBox>(f, "TO")), (std::vector<std::string>{"A:\\", "B:\\"}));
        EXPECT_EQ(Column(f, "XZBB", 1), (std::vector<std::string>{" A.R1 汇总甲表", " B.R2 汇总乙表"}));
        EXPECT_FALSE(Find<TMyStringGrid>(f, "XZBB").isEnabled());
        for (const int tab : {THZDBZX::kUnloadTab, THZDBZX::kDeleteTab}) {
            ChooseTab(f, tab);
            EXPECT_EQ(TabOf(f), THZDBZX::kLoadTab);
        }
        f.Close();
    });
    Forms().MoveAggData();
    EXPECT_TRUE(dialogs.Messages().empty());
}

// A table directory cut short of its count is named as damaged, in the words every reader of it
// uses (not as one that did not read), and lists no table.
TEST_F(THZDBZXTest, ADirectoryCutShortOfItsCountIsNamedAsDamaged) {
    const std::string path = Context().ParaFolder + std::string(kAggregationTableDirectory);
    const std::string whole = machine.ReadFile(path);
    machine.WriteFile(path, whole.substr(0, whole.size() - 10));
    dialogs.AnswerEveryMessage(ui::mrOk);
    std::vector<std::string> rows = {"not shown"};
    dialogs.OnForm("THZDBZX", [&](TForm& form) {
        rows = Column(form, "XZBB", 1);
        form.Close();
    });
    Forms().MoveAggData();
    EXPECT_TRUE(rows.empty());
    ASSERT_FALSE(dialogs.Messages().empty());
    for (const auto& m : dialogs.Messages()) EXPECT_EQ(Utf8(m.Trimmed()), "(" + Utf8(path) + ")文件已损坏");
}

TEST_F(THZDBZXTest, DataUnloadedDeletedAndLoadedBack) {
    files::SetDriveCapacityForTests('A', 1457664);
    // Record files, looked at as they go.
    const Folder data = {{"HZBDATA.03A", test::WriteSentRecordFile(machine, Context().DataFolder, "HZBDATA.03A", 50, 100, 3)},
                         {"HZBF001.03B", test::WriteSentRecordFile(machine, Context().DataFolder, "HZBF001.03B", 7, 100, 4)}};
    dialogs.OnForm("THZDBZX", [&](TForm& form) {
        auto& f = dynamic_cast<THZDBZX&>(form);
        f.SetProgress(&progress);
        EXPECT_EQ(TabOf(f), THZDBZX::kUnloadTab);
        EXPECT_EQ(f.HelpContext(), 25310);
        dialogs.Answer(ui::mrYes);
        Click(f, "OK");
        EXPECT_EQ(test::ReadFolder(floppy.DriveA()).size(), 3u);

        ChooseTab(f, THZDBZX::kDeleteTab);
        EXPECT_EQ(f.HelpContext(), 25330);
        EXPECT_FALSE(Find<QComboBox>(f, "TO").isVisible());
        Find<QCheckBox>(f, "ProMark").setChecked(false);
        dialogs.Answer(ui::mrYes);
        Click(f, "OK");
        EXPECT_EQ(TabOf(f), THZDBZX::kLoadTab);
        EXPECT_TRUE(test::ReadFolder(Data()).empty());
        EXPECT_TRUE(Find<QComboBox>(f, "TO").isVisible());

        dialogs.Answer(ui::mrYes);
        dialogs.Answer(ui::mrYes);
        Click(f, "OK");
        f.Close();
    });
    Forms().MoveAggData();
    EXPECT_EQ(test::ReadFolder(Data()), data);
    std::vector<std::string> texts;
    for (const auto& shown : dialogs.Messages()) texts.push_back(Utf8(shown.Trimmed()));
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], "确实要将文件删除吗?");
    EXPECT_EQ(texts[3].substr(0, texts[3].find(':')), "软盘上参数的任务名为");
}

}  // namespace thzdbzx_test
}  // namespace qv::sumbrant
