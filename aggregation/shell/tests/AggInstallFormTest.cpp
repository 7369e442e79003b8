// 装入新任务 of the aggregation program as a person uses it: a package folder on B:\ lists its
// .HPR packages and installs onto the second fixed disk; a floppy drive with a folder is
// refused; the install never touches the per-unit list.

#include <filesystem>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include "aggregation/shell/TXRWZR.h"
#include "aggregation/shell/tests/SumbrantFixture.h"
#include "core/archive/PackedFileArchive.h"

namespace qv::sumbrant {
namespace {

namespace fs = std::filesystem;
using namespace ui;
using test::MakeTask;

class AggInstallFormTest : public test::SumbrantTest {
protected:
    void SetUp() override {
        SumbrantTest::SetUp();
        machine.Drive('A');
        machine.Drive('B');
        machine.Drive('E');  // C: and E: fixed, no D:
        // A package of task PK1 on B:\, beside a per-unit package.
        const TaskRecord saved = Context().CurrentTask;
        Context().CurrentTask = MakeTask("包任务", 'C', "PK1", kPeriodMonthly, "2003", "SETX");
        machine.WriteFile("C:\\PK\\BT.HZB", "packed directory");
        const std::vector<std::string> names{"BT.HZB"};
        EXPECT_EQ(PackFiles(names, "C:\\PK\\", "P.HPR", "B:\\"), 1);
        Context().CurrentTask = saved;
        machine.WriteFile("B:\\OTHER.FPR", "a per-unit package");
    }
    static void ChooseSource(TForm& form, const char* text) {
        auto& box = test::Find<QComboBox>(form, "From");
        const int index = box.findText(QString::fromStdString(text));
        ASSERT_GE(index, 0) << text;
        box.setCurrentIndex(index);
        Q_EMIT box.activated(index);
    }
};

TEST_F(AggInstallFormTest, APackageOnBIsInstalledOnTheSecondFixedDisk) {
    std::vector<std::string> rows;
    std::string secondTarget;
    dialogs.OnForm("TXRWZR", [&](TForm& form) {
        EXPECT_EQ(form.HelpContext(), TXRWZR::kHelpContext);
        ChooseSource(form, "B:\\");
        rows = Column(form, "XZBB", 1);
        secondTarget = Utf8(FromQString(test::Find<QRadioButton>(form, "TO1").text()));
        test::Find<QRadioButton>(form, "TO1").setChecked(true);
        test::Click(form, "OK");
    });
    NewForm<TXRWZR>()->PrepareAndShow();
    EXPECT_EQ(rows, std::vector<std::string>{" 包任务"});
    EXPECT_EQ(secondTarget, "装入到硬盘(E)");
    const TaskList stored = StoredAggList();
    ASSERT_EQ(stored.Tasks.size(), 1u);
    EXPECT_EQ(stored.Tasks[0].Drive, 'E');
    EXPECT_EQ(stored.Tasks[0].Location, kLocationInstallRoot);
    EXPECT_TRUE(stored.Tasks[0].SetId.empty());
    EXPECT_EQ(machine.ReadFile("E:\\QV3\\" + Gb("汇总任务") + "\\PK1.QH3\\PARA\\BT.HZB"), "packed directory");
    EXPECT_FALSE(fs::exists(Host("C:\\QV3\\CONFIG.QVF")));
}

TEST_F(AggInstallFormTest, AFloppyDriveWithAFolderIsRefusedAndTheFormStays) {
    bool open = false;
    dialogs.OnForm("TXRWZR", [&](TForm& form) {
        auto& box = test::Find<QComboBox>(form, "From");
        ASSERT_TRUE(box.isEditable());
        box.setEditText("A:\\X");
        dialogs.Answer(mrOk);
        test::Click(form, "OK");
        open = form.isVisible();
        test::Click(form, "Exit");
    });
    NewForm<TXRWZR>()->PrepareAndShow();
    EXPECT_TRUE(open);
    EXPECT_EQ(Said(), std::vector<std::string>{"软盘不能包含路径"});
    EXPECT_FALSE(fs::exists(Host("C:\\QV3\\CONFIG.QVH")));
}

}  // namespace
}  // namespace qv::sumbrant
