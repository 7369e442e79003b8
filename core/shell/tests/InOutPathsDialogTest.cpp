// The in/out folder dialog: folders typed and stored normalised with empty rows dropped, a
// refused folder keeping the dialog on its row, No and Esc storing nothing, an emptied list
// removing the file, a damaged file, and a disk that fails while the list is stored.

#include <filesystem>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include "controls/lists/ParaEditGrid.h"
#include "core/inout/InOutPaths.h"
#include "core/shell/TBRBC.h"
#include "core/shell/tests/ShellFixture.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "testing/AnotherProgramsSave.h"

namespace qv::orvenda {
namespace {

using ::testing::ElementsAre;
using ::testing::Optional;
using namespace ui;

class InOutPathsDialogTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        machine.Drive('A');
        machine.Drive('D');
        machine.Drive('E');
        files::FaultInjector::Clear();
    }
    void TearDown() override { files::FaultInjector::Clear(); }

    // Runs the dialog; `script` works on its list and returns how the dialog is left.
    void Run(const std::function<void(TForm&, ParaEditGrid&)>& script) {
        dialogs.OnForm("TBRBC", [&](TForm& form) { script(form, test::Find<ParaEditGrid>(form, "SzTable")); });
        EXPECT_EQ(NewForm<TBRBC>()->ShowIfRead(), 1);
    }
    static std::vector<std::string> Rows(const ParaEditGrid& grid, int col) {
        std::vector<std::string> rows;
        for (int r = 1; r < grid.RowCount(); ++r) rows.push_back(grid.GetCells(col, r));
        return rows;
    }
    static void Type(ParaEditGrid& grid, int row, const char* text) {
        grid.SetCol(1);
        grid.SetRow(row);
        // Each key goes where the focus is, as the editor takes over after the first.
        auto focus = [&grid]() -> QWidget* {
            QWidget* w = QApplication::focusWidget();
            return w != nullptr ? w : &grid;
        };
        for (const char* c = text; *c != 0; ++c) QTest::keyClicks(focus(), QString(QChar(*c)));
        QTest::keyClick(focus(), Qt::Key_Return);
        QApplication::processEvents();
    }
    std::string LastMessage() const { return dialogs.Messages().empty() ? "" : text::ToUtf8(dialogs.Messages().back().Trimmed()); }
};

TEST_F(InOutPathsDialogTest, TypedFoldersAreStoredNormalisedWithoutTheEmptyRows) {
    Run([&](TForm& form, ParaEditGrid& grid) {
        EXPECT_EQ(text::ToUtf8(form.Caption()), "报入报出路径设置");
        EXPECT_EQ(form.HelpContext(), 15500);
        EXPECT_EQ(grid.RowCount(), 2);  // the heading and one empty row
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        grid.setFocus();
        Type(grid, 1, "d:\\out");
        ASSERT_EQ(grid.RowCount(), 3);
        EXPECT_THAT(Rows(grid, 0), ElementsAre("1", "2"));
        EXPECT_EQ(grid.GetCells(1, 1), "D:\\OUT");  // typed in upper case
        grid.SetRowCount(4);
        grid.SetCells(1, 3, " e:\\ in ");
        dialogs.Answer(mrYes);
        test::Click(form, "OK");
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(text::ToUtf8(dialogs.Messages().at(0).Trimmed()), "确实要存盘吗?");
    EXPECT_THAT(ReadInOutPaths(), Optional(ElementsAre("D:\\OUT\\", "E:\\IN\\")));

    // Shown again, the list holds them, numbered.
    Run([&](TForm& form, ParaEditGrid& grid) {
        EXPECT_THAT(Rows(grid, 0), ElementsAre("1", "2"));
        EXPECT_THAT(Rows(grid, 1), ElementsAre("D:\\OUT\\", "E:\\IN\\"));
        test::SendKey(test::FindControl(form, "SzTable"), Qt::Key_Escape);
    });
}

TEST_F(InOutPathsDialogTest, ARefusedFolderKeepsTheDialogOnItsRow) {
    ASSERT_TRUE(WriteInOutPaths({"D:\\OLD\\"}));
    Run([&](TForm& form, ParaEditGrid& grid) {
        grid.SetRowCount(4);
        grid.SetCells(1, 2, "d:\\new");
        grid.SetCells(1, 3, "a:\\x");
        grid.SetRow(1);
        dialogs.Answer(mrYes);
        dialogs.Answer(mrOk);
        test::Click(form, "OK");
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(LastMessage(), "软盘不能包含路径");
        EXPECT_EQ(grid.Row(), 3);
        EXPECT_EQ(grid.GetCells(1, 3), "a:\\x");
        test::Click(form, "Exit");
    });
    EXPECT_THAT(ReadInOutPaths(), Optional(ElementsAre("D:\\OLD\\")));
}

TEST_F(InOutPathsDialogTest, NoEscAndExitStoreNothingAndAnEmptiedListRemovesTheFile) {
    ASSERT_TRUE(WriteInOutPaths({"D:\\OLD\\"}));
    Run([&](TForm& form, ParaEditGrid& grid) {
        grid.SetCells(1, 1, "E:\\");
        dialogs.Answer(mrNo);
        test::Click(form, "OK");
        EXPECT_FALSE(form.isVisible());
    });
    Run([&](TForm& form, ParaEditGrid& grid) {
        grid.SetCells(1, 1, "E:\\");
        test::SendKey(test::FindControl(form, "SzTable"), Qt::Key_Escape);
    });
    EXPECT_THAT(ReadInOutPaths(), Optional(ElementsAre("D:\\OLD\\")));

    Run([&](TForm& form, ParaEditGrid& grid) {
        grid.SetCells(1, 1, "   ");
        dialogs.Answer(mrYes);
        test::Click(form, "OK");
    });
    EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\QV3\\BRBULJ.QV3")));
}

// A list that did not read may be sound, and a damaged one (of another record length, cut short
// of its count) is the person's: each is said, naming the file, and the dialog does not open, so
// that no empty grid confirmed removes it.
TEST_F(InOutPathsDialogTest, AListThatDidNotReadOrIsDamagedIsSaidAndTheDialogDoesNotOpen) {
    const std::filesystem::path host = machine.Host("C:\\QV3\\BRBULJ.QV3");
    const struct {
        const char* what;
        std::function<void()> make;
        bool readsFail;
        const char* said;
    } cases[] = {
        {"another record length", [] { test::WriteRecords("C:\\QV3\\", "BRBULJ.QV3", 60, {"D:\\X\\", "E:\\Y\\"}); }, false,
         "(C:\\QV3\\BRBULJ.QV3)文件已损坏"},
        {"cut short of its count",
         [&] {
             ASSERT_TRUE(WriteInOutPaths({"D:\\IN\\", "E:\\OUT\\"}));
             std::filesystem::resize_file(host, std::filesystem::file_size(host) - 40);
         },
         false, "(C:\\QV3\\BRBULJ.QV3)文件已损坏"},
        {"a read that failed",
         [] { ASSERT_TRUE(WriteInOutPaths({"D:\\IN\\", "E:\\OUT\\"})); }, true,
         "C:\\QV3\\BRBULJ.QV3读文件错!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::string before = machine.ReadFile("C:\\QV3\\BRBULJ.QV3");
        if (c.readsFail) files::FaultInjector::FailNth(files::FileOp::Read, 1, true);
        dialogs.Answer(mrOk);
        EXPECT_EQ(NewForm<TBRBC>()->ShowIfRead(), 0);
        files::FaultInjector::Clear();
        EXPECT_EQ(LastMessage(), c.said);
        EXPECT_EQ(machine.ReadFile("C:\\QV3\\BRBULJ.QV3"), before);
    }
}

TEST_F(InOutPathsDialogTest, AFailingDiskKeepsTheRowsAndTheOldList) {
    ASSERT_TRUE(WriteInOutPaths({"D:\\OLD\\"}));
    Run([&](TForm& form, ParaEditGrid& grid) {
        grid.SetCells(1, 1, "e:\\in");
        files::FaultInjector::FailNth(files::FileOp::Rename, 1, true);
        dialogs.Answer(mrYes);
        dialogs.Answer(mrOk);
        test::Click(form, "OK");
        files::FaultInjector::Clear();
        EXPECT_EQ(LastMessage(), "C:\\QV3\\BRBULJ.QV3写文件错!");
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(grid.GetCells(1, 1), "e:\\in");
        EXPECT_THAT(ReadInOutPaths(), Optional(ElementsAre("D:\\OLD\\")));
        dialogs.Answer(mrYes);
        test::Click(form, "OK");
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_THAT(ReadInOutPaths(), Optional(ElementsAre("E:\\IN\\")));
}

// Another program stored the list between the dialog's show and its 确定 (in place, or whole
// through its own commit), or removed it: 确定 says so, stores nothing over what the other
// program left, and the dialog stays with the rows typed.
TEST_F(InOutPathsDialogTest, WhatAnotherProgramDidToTheListSinceTheShowIsSaidAndNotWrittenOver) {
    const std::string path = "C:\\QV3\\BRBULJ.QV3";
    const std::string marker = "<saved by another program>";
    for (const test::ChangeMeanwhile how : test::kChangesMeanwhile) {
        SCOPED_TRACE(static_cast<int>(how));
        ASSERT_TRUE(WriteInOutPaths({"D:\\OLD\\"}));
        std::string left;
        Run([&](TForm& form, ParaEditGrid& grid) {
            grid.SetCells(1, 1, "e:\\in");
            ASSERT_EQ(test::ChangeInAnotherProgram(how, path, machine.Host(path), marker),
                      test::WriterSave::Saved);
            left = std::filesystem::exists(machine.Host(path)) ? machine.ReadFile(path) : "(none)";
            dialogs.Answer(mrYes);
            dialogs.Answer(mrOk);
            test::Click(form, "OK");
            EXPECT_EQ(LastMessage(), test::RefusedMeanwhileText(how, path));
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(grid.GetCells(1, 1), "e:\\in");
            test::Click(form, "Exit");
        });
        EXPECT_EQ(std::filesystem::exists(machine.Host(path)) ? machine.ReadFile(path) : "(none)", left);
    }
}

}  // namespace
}  // namespace qv::orvenda
