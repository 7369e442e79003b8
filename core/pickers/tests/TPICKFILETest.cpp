// The received-file list on screen: rows and texts as listed, deleting the marked rows after a
// Yes (by the names on disk), No and an empty list deleting nothing, the cursor row marked after
// a delete.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <QtWidgets/QLineEdit>

#include "controls/lists/TMyStringGrid.h"
#include "core/pickers/TPICKFILE.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"

namespace qv::dialserver {
namespace {

namespace fs = std::filesystem;

class TPICKFILETest : public test::MachineRootTest {
protected:
    void SetUp() override { EXPECT_TRUE(files::MakeFolder("C:\\RECV\\")); }

    // Writes straight to the host's folder so that the name keeps the case given, which the tests
    // on names compare.
    void Put(const char* hostName, std::size_t size) {
        std::FILE* f = std::fopen((machine.Drive('C') / "RECV" / hostName).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string bytes(size, 'x');
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    std::vector<std::string> OnDisk() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(machine.Drive('C') / "RECV")) names.push_back(e.path().filename().string());
        // Sorted because a directory iterator gives no fixed order; the comparison is by byte, so
        // capitals come before small letters.
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::vector<std::string> Column(const TPICKFILE& form, int col) {
        std::vector<std::string> texts;
        for (int i = 0; i < form.XZDB->AvRow(); ++i) texts.push_back(form.XZDB->GetCells(col, form.XZDB->FixedRows() + i));
        return texts;
    }

    // Show and not ShowModal, so that the test gets the form back open and drives it directly; the
    // caller owns it.
    std::unique_ptr<TPICKFILE> Shown(const std::string& folder) {
        auto form = ui::NewForm<TPICKFILE>();
        form->SetFolder(folder);
        form->Show();
        return form;
    }

    test::ScriptedDialogs dialogs;
};

TEST_F(TPICKFILETest, ShowsTheFolderSortedWithSizesDatesAndTimes) {
    Put("b.txt", 1234);
    Put("A.DAT", 0);
    Put("c.Blk", 7);
    // The DOS packed form: years since 1980 from bit 25, month from 21, day from 16, hour from 11,
    // minute from 5. Here that is 21, 3, 5, 9 and 7, shown below as 03-05-01 and 9:07.
    const std::uint32_t dos = ((2001u - 1980u) << 25) | (3u << 21) | (5u << 16) | (9u << 11) | (7u << 5);
    ASSERT_TRUE(files::SetFileDosDateTime("C:\\RECV\\b.txt", dos));
    auto form = Shown("C:\\RECV\\");
    EXPECT_EQ(ui::FromQString(form->Edit1->text()), "C:\\RECV\\");
    EXPECT_EQ(form->XZDB->ColCount(), 5);
    EXPECT_EQ(text::ToUtf8(form->XZDB->GetCells(1, 0)), "文件名");
    // Sorted without regard to case and shown in capitals, though the disk has b.txt and c.Blk.
    EXPECT_EQ(Column(*form, 1), (std::vector<std::string>{"A.DAT", "B.TXT", "C.BLK"}));
    // Sizes are right-aligned to nine characters.
    EXPECT_EQ(Column(*form, 2), (std::vector<std::string>{"        0", "     1234", "        7"}));
    // Row 2 is B.TXT, as row 0 holds the titles.
    EXPECT_EQ(form->XZDB->GetCells(3, 2), "03-05-01");
    EXPECT_EQ(form->XZDB->GetCells(4, 2), " 9:07");
    // First filling: the cursor on the first row, nothing marked.
    EXPECT_EQ(form->XZDB->Row(), 1);
    EXPECT_EQ(form->XZDB->XzNum(), 0);
}

TEST_F(TPICKFILETest, DeletesTheMarkedRowsAfterYesAndMarksTheRowUnderTheCursor) {
    for (const char* name : {"a1.dat", "A2.DAT", "a3.DAT", "A4.dat", "a5.dat"}) Put(name, 10);
    auto form = Shown("C:\\RECV\\");
    ASSERT_EQ(form->XZDB->AvRow(), 5);
    form->XZDB->SetRow(4);  // the cursor where the second mark was made
    // SetXzMark counts data rows from 0 while SetRow counts the title row too: marks on 1 and 3
    // are A2.DAT and A4.dat, and row 4 is A4.dat as well.
    form->XZDB->SetXzMark(1, 1);
    form->XZDB->SetXzMark(3, 2);
    dialogs.Answer(ui::mrYes);
    test::Click(*form, "OK");
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    const test::ShownMessage& asked = dialogs.Messages()[0];
    // Six characters of two bytes each make 12, so 38 spaces follow.
    EXPECT_EQ(asked.text, Gb("确实要删除吗") + std::string(50 - Gb("确实要删除吗").size(), ' '));
    EXPECT_EQ(asked.TitleUtf8(), "提示信息");
    EXPECT_EQ(asked.buttons, ui::MessageButtons::YesNo);
    EXPECT_EQ(asked.icon, ui::MessageIcon::Question);
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"a1.dat", "a3.DAT", "a5.dat"}));
    EXPECT_EQ(Column(*form, 1), (std::vector<std::string>{"A1.DAT", "A3.DAT", "A5.DAT"}));
    // The cursor was on row 4, but three files remain, so it goes to the last row, 3, which is
    // data row 2 and now the only marked one.
    EXPECT_EQ(form->XZDB->Row(), 3);
    EXPECT_NE(form->XZDB->GetXzMark(2), 0);
    EXPECT_EQ(form->XZDB->XzNum(), 1);
}

// Another program makes a file while the marked ones go: the refilled list shows it unmarked
// under the cursor, and 删除 again removes nothing the person did not mark.
TEST_F(TPICKFILETest, AFileMadeAfterTheMarkingIsShownUnmarkedAndStays) {
    for (const char* name : {"a1.dat", "a2.dat"}) Put(name, 10);
    auto form = Shown("C:\\RECV\\");
    ASSERT_EQ(form->XZDB->AvRow(), 2);
    form->XZDB->SetRow(2);
    form->XZDB->SetMark();
    // Runs just before the removal is carried out, after the person's marking and Yes: the moment
    // at which z.new appears.
    files::SetBeforeCommitHook([this](const std::vector<fs::path>&) {
        files::SetBeforeCommitHook({});
        Put("z.new", 5);
    });
    dialogs.AnswerEveryMessage(ui::mrYes);
    test::Click(*form, "OK");
    // Cleared again in case the hook never ran, so that it cannot fire in a later test.
    files::SetBeforeCommitHook({});
    EXPECT_EQ(Column(*form, 1), (std::vector<std::string>{"Z.NEW"}));
    EXPECT_EQ(form->XZDB->XzNum(), 0);
    // Every message would be answered Yes, so z.new survives only because it is not marked.
    test::Click(*form, "OK");
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"z.new"}));
}

TEST_F(TPICKFILETest, DeleteActsOnTheFileShownNotItsCaseTwin) {
    Put("x.dat", 1);
    Put("X.DAT", 2);
    auto form = Shown("C:\\RECV\\");
    ASSERT_EQ(form->Files().size(), 2u);
    // Both names look the same in capitals, so the disk name shows which row is which; data row 1
    // is x.dat.
    ASSERT_EQ(form->Files()[1].diskName, "x.dat");
    form->XZDB->SetXzMark(1, 1);
    dialogs.Answer(ui::mrYes);
    test::Click(*form, "OK");
    EXPECT_EQ(OnDisk(), std::vector<std::string>{"X.DAT"});
}

TEST_F(TPICKFILETest, AMarkedFileThatCouldNotBeDeletedIsNamedAndEveryMarkedFileStays) {
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) Put(name, 10);
    auto form = Shown("C:\\RECV\\");
    form->XZDB->SetXzMark(0, 1);
    form->XZDB->SetXzMark(2, 2);
    dialogs.Answer(ui::mrYes);
    // The Yes answers the question; Ok is for the failure message that follows.
    dialogs.AnswerEveryMessage(ui::mrOk);
    // The removal's first step, A.DAT's: the marked files go together or not at all.
    files::FaultInjector::FailAt(files::FileOp::Rename, {machine.Host("C:\\RECV\\A.DAT")});
    test::Click(*form, "OK");
    files::FaultInjector::Clear();
    // C.DAT stays too, although only A.DAT's rename was made to fail.
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"A.DAT", "B.DAT", "C.DAT"}));
    EXPECT_EQ(Column(*form, 1), (std::vector<std::string>{"A.DAT", "B.DAT", "C.DAT"}));
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(text::ToUtf8(dialogs.Messages()[1].Trimmed()), "(A.DAT)不能删除,所选文件都没有删除");
}

TEST_F(TPICKFILETest, NoAnEmptyListOrAMissingFolderDeleteNothing) {
    Put("A.DAT", 1);
    Put("B.DAT", 1);
    auto form = Shown("C:\\RECV\\");
    // Both files are marked, so only the No keeps them.
    form->XZDB->SetMark();
    dialogs.Answer(ui::mrNo);
    test::Click(*form, "OK");
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"A.DAT", "B.DAT"}));
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    // Nothing listed: no question at all.
    auto missing = Shown("C:\\NONE\\");
    EXPECT_EQ(missing->XZDB->AvRow(), 0);
    test::Click(*missing, "OK");
    // Still the one question from the first form.
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    // Esc closes the list.
    test::SendKey(*form->XZDB, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace qv::dialserver
