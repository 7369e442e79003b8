// The file picker as a person uses it: one database by Enter, code libraries marked with Ctrl
// clicks, leaving with marks set, OK with nothing marked, results without the tables' own
// files, and the message when there is nothing to choose.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>

#include "core/pickers/TPICK_DB.h"
#include "core/picklists/FilePickList.h"
#include "core/pickers/tests/PickerFixture.h"

namespace qv::orvenda {
namespace {

using ::testing::ElementsAre;
using namespace ui;

class FilePickerTest : public test::PickerFixture {};

TEST_F(FilePickerTest, OneDatabaseChosenWithEnter) {
    // Made in the order B, A, so the A, B order expected below comes from the listing and not from
    // the order of creation.
    Touch("C:\\T.QF3\\DATA\\B.04D");
    Touch("C:\\T.QF3\\DATA\\A.04D");
    // The script is registered before the call because PickOneFile shows the form modally: the
    // lambda runs while that call is waiting, and its checks are made there.
    dialogs.OnForm("TPICK_DB", [&](TForm& form) {
        EXPECT_EQ(text::ToUtf8(form.Caption()), "数据收集--选择数据库");
        EXPECT_EQ(text::ToUtf8(test::Text(form, "HintPanel")), "仅能选择一个数据库");
        EXPECT_FALSE(test::Find<QCheckBox>(form, "CtMark").isEnabled());
        // The name is padded to nine characters before the extension: one letter and eight spaces.
        EXPECT_THAT(Column(form, "XZDB", 1), ElementsAre("A        04D", "B        04D"));
        // With single selection the first row is already chosen on opening, so Enter alone returns
        // A.04D.
        EXPECT_THAT(Column(form, "XZDB", 0), ElementsAre("●", ""));
        test::SendKey(test::FindControl(form, "XZDB"), Qt::Key_Return);
    });
    std::string name;
    EXPECT_EQ(PickOneFile(kPickDatabases, name, Gb("数据收集--选择数据库")), 1);
    EXPECT_EQ(name, "A.04D");

    // A click moves the choice.
    dialogs.OnForm("TPICK_DB", [&](TForm& form) {
        ClickRow(form, "XZDB", 1);
        test::Click(form, "OK");
    });
    EXPECT_EQ(PickOneFile(kPickDatabases, name, Gb("x")), 1);
    EXPECT_EQ(name, "B.04D");
}

TEST_F(FilePickerTest, MarkedLibrariesComeBackInListOrder) {
    for (const char* n : {"L1.04C", "L2.04C", "L3.04C"}) Touch(std::string("C:\\T.QF3\\CODE\\") + n);
    dialogs.OnForm("TPICK_DB", [&](TForm& form) {
        EXPECT_EQ(text::ToUtf8(test::Text(form, "HintPanel")), "允许选择多个代码库");
        ClickRow(form, "XZDB", 2, Qt::ControlModifier);
        ClickRow(form, "XZDB", 0, Qt::ControlModifier);
        // Data row 2 was clicked before data row 0, yet the marks are numbered down the list;
        // PickFiles returns the names in that order too.
        EXPECT_THAT(Column(form, "XZDB", 0), ElementsAre("1", "", "2"));
        test::Click(form, "OK");
    });
    std::vector<std::string> names;
    EXPECT_EQ(PickFiles(kPickCodeLibraries, names, Gb("代码库合并--选择代码库")), 2);
    EXPECT_THAT(names, ElementsAre("L1.04C", "L3.04C"));

    // "Ctrl+" makes plain clicks toggle; 全选 marks every row.
    dialogs.OnForm("TPICK_DB", [&](TForm& form) {
        test::Check(form, "CtMark", true);
        // Each call makes a new form, so the earlier marks are gone and just the two rows clicked
        // here come back.
        ClickRow(form, "XZDB", 1);
        ClickRow(form, "XZDB", 2);
        test::Click(form, "OK");
    });
    EXPECT_EQ(PickFiles(kPickCodeLibraries, names, Gb("x")), 2);
    EXPECT_THAT(names, ElementsAre("L2.04C", "L3.04C"));
    dialogs.OnForm("TPICK_DB", [&](TForm& form) {
        test::Click(form, "AllChiose");
        test::Click(form, "OK");
    });
    EXPECT_EQ(PickFiles(kPickCodeLibraries, names, Gb("x")), 3);
}

TEST_F(FilePickerTest, LeavingReturnsNothingEvenWithMarks) {
    Touch("C:\\T.QF3\\CODE\\L1.04C");
    for (const char* how : {"Esc", "Exit"}) {
        dialogs.OnForm("TPICK_DB", [&](TForm& form) {
            test::Click(form, "AllChiose");
            if (std::string(how) == "Esc") {
                test::SendKey(test::FindControl(form, "XZDB"), Qt::Key_Escape);
            } else {
                test::Click(form, "Exit");
            }
        });
        // Starts non-empty so that the check below proves the list was cleared and not merely left
        // alone.
        std::vector<std::string> names{"old"};
        EXPECT_EQ(PickFiles(kPickCodeLibraries, names, Gb("x")), 0) << how;
        EXPECT_TRUE(names.empty()) << how;
    }
}

TEST_F(FilePickerTest, OkWithNothingMarkedSaysSoAndStays) {
    Touch("C:\\T.QF3\\CODE\\L1.04C");
    dialogs.OnForm("TPICK_DB", [&](TForm& form) {
        // Nothing is marked in a multiple-choice list at opening, so this first OK is refused; the
        // script goes on in the same open form, and its second OK ends the call.
        test::Click(form, "OK");
        EXPECT_TRUE(form.isVisible());
        EXPECT_THAT(Said(), ElementsAre("没有选择"));
        test::Click(form, "AllChiose");
        test::Click(form, "OK");
    });
    std::vector<std::string> names;
    EXPECT_EQ(PickFiles(kPickCodeLibraries, names, Gb("x")), 1);
}

TEST_F(FilePickerTest, ResultsOfOneTableWithoutItsDefinitionFiles) {
    // Both have the extension 007 of table 7 but do not count as results, so the first call says
    // there is none and opens no form.
    Touch("C:\\T.QF3\\ANAL\\CSBHBT.007");
    Touch("C:\\T.QF3\\ANAL\\CSBGET.007");
    std::vector<std::string> names;
    EXPECT_EQ(PickResultFiles(kPickEstimationResults, 7, names, Gb("删除测算结果--挑选结果")), 0);
    EXPECT_THAT(Said(), ElementsAre("结果不存在"));

    Touch("C:\\T.QF3\\ANAL\\JG1.007");
    dialogs.OnForm("TPICK_DB", [&](TForm& form) {
        EXPECT_EQ(text::ToUtf8(test::Text(form, "HintPanel")), "允许选择多个测算结果");
        // The two files made earlier are still in the folder; the list leaves them out.
        EXPECT_THAT(Column(form, "XZDB", 1), ElementsAre("JG1      007"));
        test::Click(form, "AllChiose");
        test::Click(form, "OK");
    });
    EXPECT_EQ(PickResultFiles(kPickEstimationResults, 7, names, Gb("删除测算结果--挑选结果")), 1);
    EXPECT_THAT(names, ElementsAre("JG1.007"));
}

TEST_F(FilePickerTest, NothingToChooseSaysSoWithoutAForm) {
    std::string name;
    EXPECT_EQ(PickOneFile(kPickDatabases, name, Gb("x")), 0);
    EXPECT_EQ(PickOneFile(kPickCodeLibraries, name, Gb("x")), 0);
    // Without a current task there is no folder to look in.
    Touch("C:\\T.QF3\\DATA\\A.04D");
    // A.04D now exists, so the third message comes from the missing task and not from an empty
    // folder.
    Context().CurrentTaskNumber = 0;
    EXPECT_EQ(PickOneFile(kPickDatabases, name, Gb("x")), 0);
    // One message for each of the three calls, in call order, and no form for any.
    EXPECT_THAT(Said(), ElementsAre("数据库不存在", "代码库不存在", "数据库不存在"));
    EXPECT_TRUE(dialogs.Forms().empty());
}

}  // namespace
}  // namespace qv::orvenda
