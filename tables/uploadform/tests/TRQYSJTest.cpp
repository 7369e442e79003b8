// The upload reading form driven offscreen: the sources offered, an upload read from an in/out
// folder and from a floppy, the no-disk and bad-disk question loops, a sender that is not the
// current unit, a missing value file named, and refused uploads that leave the record as it was.

#include "tables/uploadform/TRQYSJ.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/inout/InOutPaths.h"
#include "core/sources/RadioGroup.h"
#include "platform/files/DriveTable.h"
#include "tables/upload/tests/UploadFixture.h"
#include "testing/ScriptedDialogs.h"
#include "testing/Unprivileged.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::kUpload;

class TRQYSJTest : public qv::test::UploadFixture {
protected:
    // Each test starts with one in/out folder listed, period 3 to go with the 03 in the upload
    // names, and a copy of the record to compare with after a refusal. The form is built once per
    // test, so a second Read runs the same object again.
    void SetUp() override {
        UploadFixture::SetUp();
        qv::Context().CurrentPeriod = 3;
        std::filesystem::create_directories(machine.Drive('C') / "QV3");
        ASSERT_TRUE(qv::WriteInOutPaths({std::string(kUpload)}));
        before = record;
        form = qv::ui::NewForm<TRQYSJ>();
    }

    // The upload ABC.03Z of unit `code` in `folder`, with value files for tables A and C.
    void WriteUpload(const char* code, bool withC = true) {
        WriteUploadText(kUpload, "ABC.03Z", code);
        // Table A's twelve numbers land in values 3 to 14 and table C's four in 15 to 18, so the
        // tests look for 1.2345 at Value(3) and for 21 at Value(15).
        WriteValues("ABC.03A", 4, 3, {1.2345, 2.346, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        if (withC) WriteValues("ABC.03C", 2, 2, {21, 22, 23, 24});
    }
    void WriteUploadText(std::string_view folder, const char* name, const char* code) {
        // The folder must end in a backslash, as the name is put straight behind it. The header
        // has two lines, the unit code and the unit name.
        machine.WriteFile(std::string(folder) + name, std::string(code) + "\r\n" + Gb("甲厂") + "\r\n");
    }

    // Runs the form: chooses source `source`, presses 确定, and takes the first upload listed.
    // `picksTables`: the run gets as far as the table picker.
    int Read(int source, const std::function<void()>& afterOk = {}, bool picksTables = true) {
        // Both scripts must stand before ShowForUnit is called, since the picker opens inside the
        // click on OK.
        if (picksTables) dialogs.OnForm("TPICK_BB", [](qv::ui::TForm& picker) { qv::test::Click(picker, "OK"); });
        dialogs.OnForm("TRQYSJ", [&](qv::ui::TForm& f) {
            qv::test::Find<qv::RadioGroup>(f, "From").SetItemIndex(source);
            qv::test::Click(f, "OK");
            if (afterOk) afterOk();
            // A run that read nothing can leave the form open, and Exit then lets ShowForUnit
            // return; after a successful read it is already closed.
            if (f.isVisible()) qv::test::Click(f, "Exit");
        });
        return form->ShowForUnit(record, fields);
    }

    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const auto& m : messages.Shown()) texts.push_back(qv::text::ToUtf8(m.Trimmed()));
        return texts;
    }

    qv::test::ScriptedDialogs dialogs;
    std::unique_ptr<TRQYSJ> form;
    std::vector<std::uint8_t> before;
};

TEST_F(TRQYSJTest, AnUploadInAnInOutFolderIsReadIntoTheUnit) {
    WriteUpload("11010501");
    qv::le::PutText(record.data() + 9, 21, Gb("甲厂"));
    dialogs.OnForm("TPICK_BB", [](qv::ui::TForm& picker) {
        EXPECT_EQ(picker.Caption(), Gb("读企业版数据--选择报入单位"));
        qv::test::Click(picker, "OK");
    });
    dialogs.OnForm("TRQYSJ", [&](qv::ui::TForm& f) {
        EXPECT_EQ(f.Caption(), Gb("读企业版数据"));
        EXPECT_EQ(qv::test::Text(f, "Label1"), Gb("当前企业"));
        EXPECT_EQ(qv::test::Text(f, "Qymc"), Gb("甲厂"));
        auto& from = qv::test::Find<qv::RadioGroup>(f, "From");
        EXPECT_EQ(from.title().toStdString(), "数据来源");
        ASSERT_EQ(from.Count(), 1) << "no floppy drive on this machine";
        EXPECT_EQ(from.ItemText(0), " C:\\UP\\");
        EXPECT_EQ(from.ItemIndex(), 0);
        // With QV_LOOK set to a folder, a picture of the form is left there to look at; nothing is
        // checked against it.
        if (const char* look = std::getenv("QV_LOOK")) f.grab().save(QString(look) + "/TRQYSJ.png");
        qv::test::SendKey(f, Qt::Key_Return);
    });
    EXPECT_EQ(form->ShowForUnit(record, fields), 1);
    // Values are rounded to two decimals on the way in: 1.2345 becomes 1.23 and 2.346 becomes
    // 2.35.
    EXPECT_DOUBLE_EQ(Value(3), 1.23);
    EXPECT_DOUBLE_EQ(Value(4), 2.35);
    EXPECT_DOUBLE_EQ(Value(14), 12);
    EXPECT_DOUBLE_EQ(Value(18), 24);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(TRQYSJTest, AnotherUnitsUploadIsReadOnlyWhenTheUserSaysSo) {
    // Blanks inside and around the code are dropped before it is shown or compared, so this one
    // appears as 99999999 in the question.
    WriteUpload(" 9999 9999 ");
    messages.Answer(qv::ui::mrNo);
    EXPECT_EQ(Read(0), 0);
    EXPECT_EQ(record, before) << "nothing read";
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), Gb("上报数据的单位代码: 99999999\n当前企业的单位代码: 11010501\n\n两者不同,仍然读入吗?"));

    messages.Clear();
    messages.Answer(qv::ui::mrYes);
    EXPECT_EQ(Read(0), 1);
    EXPECT_DOUBLE_EQ(Value(15), 21);

    // The same code in other case and with blanks is the same unit: no question.
    messages.Clear();
    WriteUpload(" 1101 0501");
    EXPECT_EQ(Read(0), 1);
    EXPECT_TRUE(messages.Shown().empty());
}

// An upload whose header does not read is said with its name: no question about another unit
// with an empty code, and nothing read in.
TEST_F(TRQYSJTest, AnUploadThatDoesNotReadIsSaid) {
    WriteUpload("11010501");
    const std::filesystem::path upload = machine.Host(std::string(kUpload) + "ABC.03Z");
    // The real file goes first because a link cannot be made over an existing name. The link's
    // target opens, but a read at its start fails, which gives an upload that is there and yet
    // unreadable.
    std::filesystem::remove(upload);
    std::filesystem::create_symlink("/proc/self/mem", upload);
    EXPECT_EQ(Read(0, {}, false), 0) << "said as it is listed, and not offered";
    EXPECT_EQ(record, before);
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), std::string(kUpload) + "ABC.03Z" + Gb("读文件错!"));
}

// The in/out folder list there but not read (a folder of its name does not open): said by
// name, and the form does not show, so nothing is read from a source chosen without it.
TEST_F(TRQYSJTest, AnInOutListThatDoesNotReadIsSaidAndTheFormDoesNotShow) {
    WriteUpload("11010501");
    const std::string list = qv::Context().InstallRoot + "BRBULJ.QV3";
    std::filesystem::remove(machine.Host(list));
    std::filesystem::create_directories(machine.Host(list));
    bool shown = false;
    // The form is not expected here; should it show, Exit ends it, so that the test fails on
    // `shown` and does not hang.
    dialogs.OnFormIfShown("TRQYSJ", [&](qv::ui::TForm& f) {
        shown = true;
        qv::test::Click(f, "Exit");
    });
    EXPECT_EQ(form->ShowForUnit(record, fields), 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(record, before);
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), list + Gb("读文件错!"));
}

TEST_F(TRQYSJTest, AMissingValueFileIsNamedAndItsTableKept) {
    WriteUpload("11010501", false);
    // A missing value file does not fail the read: the result is still 1, and table A's values are
    // taken.
    EXPECT_EQ(Read(0), 1);
    EXPECT_EQ(Said(), std::vector<std::string>{"(ABC.03C)没有找到,这些表的数据保持原样"});
    EXPECT_DOUBLE_EQ(Value(3), 1.23);
    EXPECT_DOUBLE_EQ(Value(15), 7) << "table C as it was";
}

TEST_F(TRQYSJTest, ADamagedUploadIsRefusedAndTheRecordStaysByteForByte) {
    struct Case {
        const char* what;
        std::function<void()> write;
        const char* said;
    };
    // In the first four cases table A is sound and only C is bad, so an unchanged record shows
    // that A's values do not stay when C is refused. 40000 by 40000 asks for 1,600,000,000 values,
    // 12.8 GB as doubles, from a file holding two; 1e300 is finite, yet does not fit the field.
    const std::vector<Case> cases = {
        {"negative rows", [&] { WriteValues("ABC.03C", -1, 2, {1, 2}); }, "(ABC.03C)文件已损坏,数据没有读入"},
        {"huge counts", [&] { WriteValues("ABC.03C", 40000, 40000, {1, 2}); }, "(ABC.03C)文件已损坏,数据没有读入"},
        {"not finite", [&] { WriteValues("ABC.03C", 2, 2, {1, std::nan(""), 3, 4}); }, "(ABC.03C)文件已损坏,数据没有读入"},
        {"too few values", [&] { WriteValues("ABC.03C", 2, 2, {1, 2, 3}); }, "(ABC.03C)文件已损坏,数据没有读入"},
        {"a value too big for its field", [&] { WriteValues("ABC.03A", 1, 1, {1e300}); }, "(ABC.03A)文件已损坏,数据没有读入"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        // A whole sound upload is written first and the case then spoils one file of it, so no
        // damage from the case before is left.
        WriteUpload("11010501");
        c.write();
        EXPECT_EQ(Read(0), 0);
        EXPECT_EQ(record, before);
        EXPECT_EQ(Said(), std::vector<std::string>{c.said});
    }
}

TEST_F(TRQYSJTest, AnUploadNamedOutsideTheRulesIsNotRead) {
    // Nine characters stand before the dot, one more than an 8.3 name holds. The upload is still
    // listed and picked; the refusal comes after the choice.
    WriteUploadText(kUpload, "LONGNAME1.03Z", "11010501");
    WriteValues("LONGNAME1.03A", 1, 1, {5});
    EXPECT_EQ(Read(0), 0);
    EXPECT_EQ(record, before);
    EXPECT_EQ(Said(), std::vector<std::string>{"(LONGNAME1.03Z)文件名错,不能读入"});
}

TEST_F(TRQYSJTest, AFloppyWithoutADiskAsksAgainUntilTheUserGivesUp) {
    const auto floppy = machine.Root() / "floppy";
    std::filesystem::create_directories(floppy);
    machine.WriteDrivesIni("A=removable:" + floppy.string() + "\n");
    WriteUpload("11010501");
    // The answers alternate: Yes to the question, OK to the notice that no disk is ready, twice
    // over, and No to the third question ends the loop.
    for (int answer : {qv::ui::mrYes, qv::ui::mrOk, qv::ui::mrYes, qv::ui::mrOk, qv::ui::mrNo}) messages.Answer(answer);
    int shownSources = 0;
    EXPECT_EQ(Read(0, [&] { shownSources = qv::test::Find<qv::RadioGroup>(*form, "From").Count(); }, false), 0);
    EXPECT_EQ(shownSources, 2) << " A:\\ and the in/out folder";
    EXPECT_EQ(Said(), (std::vector<std::string>{"请将企业上报数据盘插入驱动器", "软盘没有装好,请重新安装",
                                                "请将企业上报数据盘插入驱动器", "软盘没有装好,请重新安装",
                                                "请将企业上报数据盘插入驱动器"}));
    EXPECT_EQ(record, before);
}

TEST_F(TRQYSJTest, AnUploadOnTheMachinesOwnFloppyIsRead) {
    const auto a = machine.Drive('A');
    WriteUploadText("A:\\", "ABC.03Z", "11010501");
    WriteValues("ABC.03A", 4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    WriteValues("ABC.03C", 2, 2, {31, 32, 33, 34});
    // WriteValues puts its files in the in/out folder, so they are moved to the floppy; the values
    // read below can then only come from A:.
    std::filesystem::rename(machine.Host("C:\\UP\\ABC.03A"), a / "ABC.03A");
    std::filesystem::rename(machine.Host("C:\\UP\\ABC.03C"), a / "ABC.03C");
    messages.Answer(qv::ui::mrYes);
    EXPECT_EQ(Read(0), 1);
    EXPECT_DOUBLE_EQ(Value(18), 34);
    EXPECT_EQ(Said(), std::vector<std::string>{"请将企业上报数据盘插入驱动器"});
}

TEST_F(TRQYSJTest, AnUnreadableFloppyAsksForAnotherDisk) {
    const auto a = machine.Drive('A');
    std::filesystem::permissions(a, std::filesystem::perms::none);
    // Root reads a folder whatever its permission bits, so the refusal shows only in a process
    // without those rights.
    qv::test::RunUnprivileged(machine, [&] {
        for (int answer : {qv::ui::mrYes, qv::ui::mrOk, qv::ui::mrNo}) messages.Answer(answer);
        EXPECT_EQ(form->PromptDisk(1), 0);
        EXPECT_EQ(Said(), (std::vector<std::string>{"请将企业上报数据盘插入驱动器", "软盘错误,请换软盘",
                                                    "请将企业上报数据盘插入驱动器"}));
    });
    // Access is given back so that the folder can be entered again when it is cleared away.
    std::filesystem::permissions(a, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace orvenda
