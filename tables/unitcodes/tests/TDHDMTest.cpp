// The single-unit code editor driven offscreen in its four callers' modes: rows from the code
// structure, drop-down lists of enumerable fields matched by whole codes, saving through the
// code audit rules and enumerations, stepping through a code library and a database, 放弃 and
// 退出, the refused structures and a failed write.

#include "tables/unitcodes/TDHDM.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include "codelib/CodeAuditFiles.h"
#include "codelib/CodeMeaningFile.h"
#include "core/context/TaskContext.h"
#include "core/formula/cffx.h"
#include "core/layout/DatabaseLayout.h"
#include "core/store/r_open.h"
#include "platform/text/RecordBytes.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::Find;
using qv::test::Text;

constexpr const char* kLibrary = "LIB.04C";
// Z1 10, Z2 36, Z3 2 of 2 enumerable, Z4 6 of which 2 enumerable: 58 bytes.
constexpr int kCodeBytes = 11 + 37 + 3 + 7;

// Each test starts from a task with four code fields, meaning lists for fields 3 and 4 and a
// library of three units. Scripts drive the form while Execute blocks; Stored and StoredCount then
// open the library anew, so they see what was written and not what the form holds.
class TDHDMTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        // Injected faults are global state. Clearing them here and in TearDown keeps one test's
        // fault out of the next.
        qv::files::FaultInjector::Clear();
        qv::test::MakeUnitTaskCurrent(3);
        // The order matters from here on: the structure must be on disk before it is read back,
        // and Unit needs the layout built from it.
        qv::test::WriteCodeStructure({{"企业代码", 10, 0}, {"企业名称", 36, 0}, {"行业", 2, 2}, {"地区", 6, 2}});
        // The blank inside the first meaning is deliberate; the form has to remove it when it
        // builds the item text.
        ASSERT_EQ(qv::CodeMeaningFile::Write(3, {{"0A", Gb("农 业")}, {"0B", Gb("工业")}}).Result, qv::CodeMeaningSave::Saved);
        ASSERT_EQ(qv::CodeMeaningFile::Write(4, {{"11", Gb("北京")}, {"12", Gb("天津")}}).Result, qv::CodeMeaningSave::Saved);
        structure = qv::ReadCodeStructure(qv::kAccessRead, qv::kMaxCodeFields);
        layout = qv::UnitCodeLayout(structure);
        // The units differ in field 3: 0A equals an item, 0b equals one apart from case, and 09 is
        // in no list.
        qv::test::WriteRecordBytes(qv::Context().CodeFolder, kLibrary, kCodeBytes,
                                   {Unit("100001", "甲厂", "0A", "110101"), Unit("100002", "乙厂", "0b", "12"),
                                    Unit("100003", "丙厂", "09", "11")});
        form = qv::ui::NewForm<TDHDM>();
    }
    void TearDown() override { qv::files::FaultInjector::Clear(); }

    // Builds a record through the same layout the form uses. The name is converted to GB; the
    // other fields are expected to be plain ASCII.
    std::vector<std::uint8_t> Unit(const char* z1, const char* utf8Name, const char* z3, const char* z4) {
        std::vector<std::uint8_t> record(kCodeBytes, 0);
        layout.SetText(record, 1, z1);
        layout.SetText(record, 2, Gb(utf8Name));
        layout.SetText(record, 3, z3);
        layout.SetText(record, 4, z4);
        return record;
    }

    // Compiles the rules the way the form will find them on disk. It must run before the form is
    // executed, and it returns nothing because the ASSERT macros need a void function.
    void WriteRules(const std::vector<qv::FormulaParts>& rules) {
        qv::cffx cx;
        // The rules name fields such as Z1, so the compiler needs the code structure loaded first.
        ASSERT_EQ(cx.LoadCodeStructure(true), 1);
        std::vector<qv::FormulaParts> compiled;
        const auto compile = [&cx](std::string& source, std::string& out) {
            return cx.CompileFormula(source, out, qv::kConditionFormula) == 1;
        };
        ASSERT_EQ(qv::CompiledCodeAuditFile::Build(rules, compile, compiled), 0);
        ASSERT_TRUE(qv::CompiledCodeAuditFile::Write(compiled));
    }

    // The code editor's 单户编辑 on unit `unit` of the code library.
    int EditLibrary(int unit, const std::function<void(TDHDM&)>& script) {
        EXPECT_GT(library.Open(kLibrary, qv::Context().CodeFolder, qv::kAccessUpdate), 0);
        // The buffer is sized from the open file, since Execute refuses one shorter than the
        // file's record.
        record.assign(library.RecordLength(), 0);
        EXPECT_EQ(library.ReadRecord(unit, record.data()), library.RecordLength());
        // Queued before Execute, which does not return until the form is closed. A script
        // therefore has to end by closing it.
        dialogs.OnForm("TDHDM", [&](qv::ui::TForm& f) { script(dynamic_cast<TDHDM&>(f)); });
        form->SetSource(Gb("当前代码库"), kLibrary);
        const int ended = form->Execute(4, structure, unit, &library, true, true, record);
        // Closed before returning, so that the test's later reads open the file by themselves.
        library.Close();
        return ended;
    }

    // Field k of unit n as stored in the library.
    std::string Stored(int n, int k) {
        qv::r_open file(kLibrary, qv::Context().CodeFolder, qv::kAccessRead);
        std::vector<std::uint8_t> bytes(file.RecordLength(), 0);
        // A unit that does not exist yields a text no field holds, so a comparison fails with a
        // readable value.
        if (file.ReadRecord(n, bytes.data()) <= 0) return "<none>";
        return layout.Text(bytes, k);
    }
    int StoredCount() {
        qv::r_open file(kLibrary, qv::Context().CodeFolder, qv::kAccessRead);
        return file.RecordCount();
    }

    // Takes the field number from 1, as the object names and the layout do.
    static QComboBox& Ed(TDHDM& f, int k) { return Find<QComboBox>(f, "Ed" + std::to_string(k)); }
    static void Type(TDHDM& f, int k, const char* utf8) { qv::test::SetText(f, "Ed" + std::to_string(k), Gb(utf8)); }

    std::vector<qv::CodeStructureRecord> structure;
    qv::UnitCodeLayout layout{{}};
    qv::r_open library;
    std::vector<std::uint8_t> record;
    std::unique_ptr<TDHDM> form;
};

TEST_F(TDHDMTest, RowsFollowTheCodeStructureAndEnumerableFieldsAreLists) {
    EditLibrary(1, [&](TDHDM& f) {
        EXPECT_EQ(f.Caption(), Gb("代码单户编辑"));
        EXPECT_EQ(Text(f, "Label1"), Gb("当前代码库"));
        EXPECT_EQ(Text(f, "KnamEd"), kLibrary);
        EXPECT_EQ(Text(f, "Panel1"), Gb(" 1.企业代码"));
        // 企业代码 takes 8 bytes and 行业 takes 4, which leaves four blanks.
        EXPECT_EQ(Text(f, "Panel3"), Gb(" 3.行业    ")) << "padded to the longest name";
        EXPECT_TRUE(Find<QLabel>(f, "Panel4").isVisible());
        EXPECT_FALSE(Find<QLabel>(f, "Panel5").isVisible());
        EXPECT_FALSE(Ed(f, 5).isVisible());
        EXPECT_TRUE(Ed(f, 1).isEnabled()) << "the code editor may change the main code";
        EXPECT_TRUE(Ed(f, 1).isEditable());
        EXPECT_FALSE(Ed(f, 3).isEditable()) << "fully enumerable: a list";
        EXPECT_TRUE(Ed(f, 4).isEditable()) << "partly enumerable: typed";
        ASSERT_EQ(Ed(f, 3).count(), 2);
        EXPECT_EQ(qv::ui::FromQString(Ed(f, 3).itemText(0)), Gb("0A (农业)")) << "blanks of the meaning removed";
        // The text 0A (农业) is 2 + 1 + 1 + 4 + 1 = 9 bytes.
        EXPECT_EQ(Ed(f, 3).width(), (9 + 2) * 8);
        EXPECT_EQ(Ed(f, 2).width(), 36 * 8 + 4 + 20) << "and the arrow";
        EXPECT_EQ(Ed(f, 3).currentIndex(), 0);
        EXPECT_EQ(Text(f, "Ed2"), Gb("甲厂"));
        EXPECT_EQ(Text(f, "OK"), Gb("存盘"));
        EXPECT_TRUE(Find<QWidget>(f, "Panel_1").isVisible());
        EXPECT_TRUE(Find<QWidget>(f, "Panel41").isVisible());
        EXPECT_FALSE(Find<QPushButton>(f, "Cancle").isEnabled());
        // Only the shown rows count towards the height, so the scroll range ends at the fourth
        // field.
        EXPECT_EQ(Find<QScrollArea>(f, "Scr").widget()->height(), 4 * TDHDM::kRowHeight);
        // Setting QV_LOOK to a folder saves a picture of the form there for viewing; without it
        // nothing is written.
        if (const char* look = std::getenv("QV_LOOK")) f.grab().save(QString(look) + "/TDHDM.png");
        f.Close();
    });
    // Filling four editors raises signals of its own, and none of them may count as a change.
    EXPECT_FALSE(form->Changed());
}

// Unit 2 is stored with 0b. Changing nothing but its name still rewrites field 3 as 0B, because a
// save takes the code of the chosen item.
TEST_F(TDHDMTest, EnumerableCodesMatchWholeIgnoringCaseAndStoreTheItemsCode) {
    EditLibrary(2, [&](TDHDM& f) {
        EXPECT_EQ(Ed(f, 3).currentIndex(), 1) << "0b is the item 0B";
        Type(f, 2, "乙厂二");
        f.OKClick();
        EXPECT_FALSE(f.Unsaved());
        f.DowmNumClick();
        EXPECT_EQ(f.RecordNumber(), 3);
        EXPECT_EQ(Ed(f, 3).currentIndex(), -1) << "09 is no item: nothing chosen";
        EXPECT_EQ(qv::ui::FromQString(Ed(f, 3).placeholderText()), "09") << "the stored code is shown";
        Type(f, 2, "丙厂二");
        // Answers are queued ahead of the click, since the message opens and waits inside OKClick.
        dialogs.Answer(qv::ui::mrOk);
        f.OKClick();
        // With no item chosen the stored 09 goes into the check, which refuses it, so nothing is
        // written.
        EXPECT_TRUE(f.Unsaved());
        qv::test::Choose(f, "Ed3", Gb("0A (农业)"));
        f.OKClick();
        EXPECT_FALSE(f.Unsaved());
        f.Close();
    });
    EXPECT_EQ(Stored(2, 3), "0B") << "the chosen item's code";
    EXPECT_EQ(Stored(2, 2), Gb("乙厂二"));
    EXPECT_EQ(Stored(3, 3), "0A");
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), Gb("Z3不符和枚举范围"));
    // A refusal while a file is open comes as information; the test without a file expects the
    // stop icon for the same kind of refusal.
    EXPECT_EQ(dialogs.Messages()[0].icon, qv::ui::MessageIcon::Information);
    EXPECT_TRUE(form->Changed());
}

// A meaning list there that did not read is named, damaged or unread, and its field offers no
// item from it while the unit's code stays shown.
TEST_F(TDHDMTest, AMeaningListThatDidNotReadIsNamedAndOffersNothing) {
    const std::string path = qv::Context().ParaFolder + qv::CodeMeaningFileName(3);
    const std::string whole = machine.ReadFile(path);
    struct Case {
        const char* what;
        std::string bytes;
        bool failOpen;
        const char* said;  // UTF-8, after the list's path
    };
    const Case cases[] = {
        {"its header cut", whole.substr(0, 40), false, ")文件已损坏"},
        {"its open failing", whole, true, "读文件错!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages add up over both cases, so each one looks from the count it started with.
        const std::size_t before = dialogs.Messages().size();
        // Written in both cases: the second restores the whole list, so its failure comes from the
        // open alone.
        machine.WriteFile(path, c.bytes);
        if (c.failOpen) qv::files::FaultInjector::FailAt(qv::files::FileOp::Open, qv::files::FilePlace{machine.Host(path)});
        // The message appears while the rows are being set up, before the form is shown, so its
        // answer cannot be queued in the script.
        dialogs.Answer(qv::ui::mrOk);
        EditLibrary(1, [&](TDHDM& f) {
            // By now the list has been read and the fault has done its work.
            qv::files::FaultInjector::Clear();
            EXPECT_EQ(Ed(f, 3).count(), 0);
            EXPECT_EQ(qv::ui::FromQString(Ed(f, 3).placeholderText()), "0A") << "the stored code is still shown";
            f.Close();
        });
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        const std::string said = qv::text::ToUtf8(dialogs.Messages()[before].Trimmed());
        EXPECT_NE(said.find(qv::text::ToUtf8(path)), std::string::npos) << said;
        EXPECT_TRUE(said.ends_with(c.said)) << said;
    }
}

// The rule compares texts, so 000001 fails against 100000 and 100009 passes.
TEST_F(TDHDMTest, AFailingRuleBlocksSavingAndSteppingWithItsMessage) {
    WriteRules({{"Z1>=\"100000\"", Gb("企业代码不能小于100000"), ""}});
    EditLibrary(1, [&](TDHDM& f) {
        Type(f, 1, "000001");
        // One answer for each of the three clicks below, as each of them tries to save and is
        // refused.
        for (int i = 0; i < 3; ++i) dialogs.Answer(qv::ui::mrOk);
        f.OKClick();
        f.DowmNumClick();
        f.UpNumClick();
        EXPECT_EQ(f.RecordNumber(), 1);
        EXPECT_TRUE(f.Unsaved());
        EXPECT_EQ(Text(f, "Ed1"), "000001") << "the typing stays on screen";
        Type(f, 1, "100009");
        // The corrected code passes, so this single click both writes unit 1 and moves to unit 2.
        f.DowmNumClick();
        EXPECT_EQ(f.RecordNumber(), 2);
        f.Close();
    });
    ASSERT_EQ(dialogs.Messages().size(), 3U) << "存盘, 下一户 and 上一户 (which checks before it looks for unit 0)";
    for (const auto& shown : dialogs.Messages()) EXPECT_EQ(shown.Trimmed(), Gb("企业代码不能小于100000"));
    EXPECT_EQ(Stored(1, 1), "100009");
}

// A failed check is told by the optional holding a value, not by its text, so an empty message
// must still block the save.
TEST_F(TDHDMTest, ARuleWithoutItsMessageStillBlocksSaving) {
    WriteRules({{"Z1>=\"100000\"", "", ""}});
    const std::string file = std::string(qv::test::kUnitTaskPara) + "DMJGJG.RLT";
    std::string rules = machine.ReadFile(file);
    const std::size_t lineEnd = rules.find("\r\n");
    // Keeps the first line of the compiled file, up to the first line break, and leaves the lines
    // after it empty.
    rules = rules.substr(0, lineEnd) + "\r\n\r\n\r\n";  // the message line emptied by hand
    machine.WriteFile(file, rules);
    EditLibrary(1, [&](TDHDM& f) {
        Type(f, 1, "000001");
        dialogs.Answer(qv::ui::mrOk);
        f.OKClick();
        EXPECT_TRUE(f.Unsaved());
        f.Close();
    });
    EXPECT_EQ(Stored(1, 1), "100001");
    EXPECT_EQ(dialogs.Messages().size(), 1U);
}

TEST_F(TDHDMTest, SteppingPastTheEndOfALibraryOpensABlankUnit) {
    const int ended = EditLibrary(3, [&](TDHDM& f) {
        // Unit 3 is the last stored one, and the main code may be edited, so the step opens number
        // 4 with its code part zeroed.
        f.DowmNumClick();
        EXPECT_EQ(f.RecordNumber(), 4);
        EXPECT_EQ(Text(f, "Ed1"), "");
        EXPECT_EQ(Ed(f, 3).currentIndex(), -1);
        f.DowmNumClick();
        EXPECT_EQ(f.RecordNumber(), 4) << "nothing typed: nothing happens";
        // Nothing was typed on the blank unit, so going back neither checks nor writes it.
        f.UpNumClick();
        EXPECT_EQ(f.RecordNumber(), 3);
        EXPECT_EQ(Text(f, "Ed1"), "100003");
        f.DowmNumClick();
        Type(f, 1, "100004");
        Type(f, 2, "丁厂");
        qv::test::Choose(f, "Ed3", Gb("0B (工业)"));
        Type(f, 4, "12");
        // The save raises the count from 3 to 4 before the step looks at it, so unit 4 is now the
        // last one and the form goes on to number 5.
        f.DowmNumClick();
        EXPECT_EQ(f.RecordNumber(), 5) << "the new unit stored, another blank one";
        f.Close();
    });
    EXPECT_EQ(ended, 4) << "closing on the blank unit ends on the last stored one";
    // Number 5 was shown but never written.
    EXPECT_EQ(StoredCount(), 4);
    EXPECT_EQ(Stored(4, 1), "100004");
    EXPECT_EQ(Stored(4, 3), "0B");
    EXPECT_TRUE(dialogs.Messages().empty()) << "the code editor saves without asking";
}

// Runs the form with the main code locked and a database open: saving asks first, and stepping
// past the last unit is not allowed.
TEST_F(TDHDMTest, DatabaseModificationAsksAndStaysOnTheLastUnit) {
    qv::test::WriteSampleUnitTask();
    qv::test::WriteCodeStructure({{"企业代码", 10, 0}, {"企业名称", 36, 0}, {"行业", 2, 2}, {"地区", 6, 2}});
    const std::string database = qv::test::WriteUnitDatabase("DB", 2);
    qv::r_open db(database, qv::Context().DataFolder, qv::kAccessUpdate);
    ASSERT_TRUE(db.IsOpen());
    std::vector<std::uint8_t> unit(db.RecordLength(), 0);
    ASSERT_EQ(db.ReadRecord(1, unit.data()), db.RecordLength());
    // Kept from unit 1 before the run, to compare with the bytes behind the codes once the form
    // has written unit 2.
    const std::vector<std::uint8_t> values(unit.begin() + kCodeBytes, unit.end());
    dialogs.OnForm("TDHDM", [&](qv::ui::TForm& form) {
        auto& f = dynamic_cast<TDHDM&>(form);
        EXPECT_EQ(f.Caption(), Gb("单户代码修改"));
        EXPECT_FALSE(Ed(f, 1).isEnabled()) << "the main code stays";
        Type(f, 2, "新名称");
        qv::test::Choose(f, "Ed3", Gb("0A (农业)"));
        Type(f, 4, "11");
        // Answering no skips the check as well as the write, and the step then reads unit 2 over
        // the typing.
        dialogs.Answer(qv::ui::mrNo);
        f.DowmNumClick();
        EXPECT_EQ(f.RecordNumber(), 2) << "No moves on without saving";
        Type(f, 2, "二号");
        // The yes below does run the check, so fields 3 and 4 need codes from their lists.
        qv::test::Choose(f, "Ed3", Gb("0B (工业)"));
        Type(f, 4, "12");
        dialogs.Answer(qv::ui::mrYes);
        f.DowmNumClick();
        // The count is 2 and the main code is locked, so the step ends after the save.
        EXPECT_EQ(f.RecordNumber(), 2) << "the last unit: saved, and the form stays";
        f.Close();
    });
    form->SetCaption(Gb("单户代码修改"));
    form->SetSource(Gb("当前数据库"), database);
    EXPECT_EQ(form->Execute(4, structure, 1, &db, false, true, unit), 2);
    ASSERT_EQ(dialogs.Messages().size(), 2U);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), Gb("企业: 新名称\n\n代码被修改,存盘吗?"));
    std::vector<std::uint8_t> stored(db.RecordLength(), 0);
    ASSERT_EQ(db.ReadRecord(1, stored.data()), db.RecordLength());
    // The declined name never reached the file.
    EXPECT_EQ(layout.Text(stored, 2), Gb("单位1"));
    ASSERT_EQ(db.ReadRecord(2, stored.data()), db.RecordLength());
    EXPECT_EQ(layout.Text(stored, 2), Gb("二号"));
    EXPECT_EQ(layout.Text(stored, 3), "0B");
    EXPECT_EQ(std::vector<std::uint8_t>(stored.begin() + kCodeBytes, stored.end()), values)
        << "the values behind the codes are kept (unit 2's are unit 1's here: no value function)";
}

// Without a file the caller's buffer is the only result, so the test watches both the codes and
// the bytes behind them.
TEST_F(TDHDMTest, AddingAUnitFillsTheCallersBufferOnlyWhenAccepted) {
    std::vector<std::uint8_t> blank(kCodeBytes + 10, 0);
    // A marker in the ten bytes behind the code part; it must come through the accepted edit
    // unchanged.
    blank[kCodeBytes + 3] = 0x5A;
    dialogs.OnForm("TDHDM", [&](qv::ui::TForm& form) {
        auto& f = dynamic_cast<TDHDM&>(form);
        EXPECT_EQ(Text(f, "Exit"), Gb("放弃"));
        EXPECT_FALSE(Find<QWidget>(f, "Panel_1").isVisible());
        EXPECT_FALSE(Find<QWidget>(f, "Panel41").isVisible());
        Type(f, 1, "200001");
        Type(f, 2, "新厂");
        dialogs.Answer(qv::ui::mrOk);
        // Field 3 is still empty here, so the check fails and the form has to stay open.
        f.OKClick();
        EXPECT_TRUE(f.isVisible()) << "Z3 not chosen: refused";
        qv::test::Choose(f, "Ed3", Gb("0A (农业)"));
        // Only the first two of the six characters are enumerated, so 110000 passes on the
        // strength of the listed 11.
        Type(f, 4, "110000");
        // This click is accepted and closes the form, so the script needs no Close.
        f.OKClick();
    });
    std::vector<std::uint8_t> buffer = blank;
    // The record number only matters with a file, so 0 will do here.
    form->Execute(4, structure, 0, nullptr, true, true, buffer);
    EXPECT_TRUE(form->Accepted());
    EXPECT_EQ(layout.Text(buffer, 1), "200001");
    EXPECT_EQ(layout.Text(buffer, 3), "0A");
    EXPECT_EQ(buffer[kCodeBytes + 3], 0x5A);
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_EQ(dialogs.Messages()[0].icon, qv::ui::MessageIcon::Stop);

    // 退出 (here 放弃) after typing: nothing kept, nothing asked.
    auto again = qv::ui::NewForm<TDHDM>();
    dialogs.OnForm("TDHDM", [&](qv::ui::TForm& form) {
        Type(dynamic_cast<TDHDM&>(form), 2, "丢掉");
        qv::test::Click(form, "Exit");
    });
    buffer = blank;
    again->Execute(4, structure, 0, nullptr, true, true, buffer);
    EXPECT_FALSE(again->Accepted());
    // Changed reports the typing although the buffer was left alone; Accepted is what tells a
    // caller whether to use it.
    EXPECT_TRUE(again->Changed());
    EXPECT_EQ(buffer, blank);
    EXPECT_EQ(dialogs.Messages().size(), 1U);
}

TEST_F(TDHDMTest, TheQueryShowsEverythingDisabled) {
    std::vector<std::uint8_t> unit = Unit("100001", "甲厂", "0A", "11");
    dialogs.OnForm("TDHDM", [&](qv::ui::TForm& form) {
        auto& f = dynamic_cast<TDHDM&>(form);
        EXPECT_FALSE(Find<QPushButton>(f, "OK").isEnabled());
        for (int k = 1; k <= 4; ++k) EXPECT_FALSE(Ed(f, k).isEnabled()) << k;
        EXPECT_EQ(Text(f, "Exit"), Gb("退出"));
        // Calling the handler directly gets past the disabled button and shows that the handler
        // itself refuses when nothing is editable.
        f.OKClick();
        // Closes the form through its key handler, which also lets Execute return.
        qv::test::SendKey(f, Qt::Key_Escape);
    });
    form->Execute(4, structure, 1, nullptr, false, false, unit);
    EXPECT_FALSE(form->Accepted());
}

TEST_F(TDHDMTest, DiscardingShowsTheUnitAgain) {
    EditLibrary(2, [&](TDHDM& f) {
        Type(f, 2, "改了");
        qv::test::Choose(f, "Ed3", Gb("0A (农业)"));
        EXPECT_TRUE(Find<QPushButton>(f, "Cancle").isEnabled());
        // Discarding restores the fields from the record buffer, which still holds unit 2 as it
        // was read.
        qv::test::Click(f, "Cancle");
        EXPECT_EQ(Text(f, "Ed2"), Gb("乙厂"));
        EXPECT_EQ(Ed(f, 3).currentIndex(), 1) << "0b matched again, whole and ignoring case";
        EXPECT_FALSE(f.Unsaved());
        EXPECT_FALSE(Find<QPushButton>(f, "Cancle").isEnabled());
        // Enter takes the person to the next field.
        Ed(f, 2).setFocus();
        qv::test::SendKey(Ed(f, 2), Qt::Key_Return);
        // Enter in an editable combo box would by default add the typed text as an item; the form
        // must turn that off.
        EXPECT_EQ(Ed(f, 2).count(), 0);
        EXPECT_FALSE(Ed(f, 2).hasFocus());
        // After the discard nothing is unsaved, so the step writes nothing and no message appears.
        f.DowmNumClick();
        EXPECT_EQ(f.RecordNumber(), 3);
        f.Close();
    });
    EXPECT_EQ(Stored(2, 2), Gb("乙厂"));
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(TDHDMTest, AFailedWriteIsReportedAndTheTypingStaysUnsaved) {
    EditLibrary(1, [&](TDHDM& f) {
        Type(f, 2, "甲厂新");
        // Fails the first write only. The step further down writes again and gets through.
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Write, 1);
        dialogs.Answer(qv::ui::mrOk);
        f.OKClick();
        EXPECT_TRUE(f.Unsaved());
        // The failed save left the unit marked unsaved, which is why the step saves it before
        // moving on.
        f.DowmNumClick();
        EXPECT_EQ(f.RecordNumber(), 2) << "the retry wrote it";
        f.Close();
    });
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), std::string("(") + kLibrary + ")" + Gb("写入失败,代码没有存盘"));
    EXPECT_EQ(Stored(1, 2), Gb("甲厂新"));
}

// Three refusals, each for another reason: too many fields, a buffer one byte short, and a field
// of width 0.
TEST_F(TDHDMTest, StructuresThatDoNotFitAreRefused) {
    for (int i = 0; i < 3; ++i) dialogs.Answer(qv::ui::mrOk);
    std::vector<qv::CodeStructureRecord> many(41, structure[0]);
    // Forty-one fields of width 10 take 11 bytes each, so this buffer is large enough and the
    // field count alone is at fault.
    std::vector<std::uint8_t> big(41 * 11, 0);
    // The 7 has to come back unchanged, as a refused run leaves the caller on its record.
    EXPECT_EQ(form->Execute(41, many, 7, nullptr, true, true, big), 7);
    std::vector<std::uint8_t> small(kCodeBytes - 1, 0);
    EXPECT_EQ(form->Execute(4, structure, 1, nullptr, true, true, small), 1);
    std::vector<qv::CodeStructureRecord> zero = structure;
    zero[1].Width = 0;
    std::vector<std::uint8_t> enough(kCodeBytes, 0);
    form->Execute(4, zero, 1, nullptr, true, true, enough);
    ASSERT_EQ(dialogs.Messages().size(), 3U);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), Gb("代码结构有41项,单户编辑最多40项"));
    EXPECT_EQ(dialogs.Messages()[1].Trimmed(), Gb("代码结构与记录长度不符,不能单户编辑"));
    // A refusal shows its message and never opens the form.
    EXPECT_TRUE(dialogs.Forms().empty());
    EXPECT_EQ(std::vector<std::uint8_t>(kCodeBytes - 1, 0), small);
}

TEST_F(TDHDMTest, PrintShowsTheBasicInformationSheetOfTheStoredCodes) {
    std::vector<std::string> rows;
    bool workFileThere = false;
    // The preview opens from inside the editor's script, so its own script has to be in place
    // before the editor runs.
    dialogs.OnForm("TPreForm", [&](qv::ui::TForm& f) {
        // The sheet is read while the preview is still open, because the work file is gone once
        // printing ends.
        qv::r_open sheet("DHDMDY.$$$", qv::Context().CodeFolder, qv::kAccessRead);
        workFileThere = sheet.IsOpen();
        std::vector<std::uint8_t> bytes(sheet.RecordLength(), 0);
        for (int n = 1; n <= sheet.RecordCount(); ++n) {
            EXPECT_EQ(sheet.ReadRecord(n, bytes.data()), sheet.RecordLength());
            // Each row of the sheet is a 25-byte label followed by 41 bytes of text.
            rows.push_back(qv::le::GetText(bytes.data(), 25) + "|" + qv::le::GetText(bytes.data() + 25, 41));
        }
        f.Close();
    });
    EditLibrary(1, [&](TDHDM& f) {
        // Typed but not saved, so the record buffer that gets printed still holds the old name.
        Type(f, 2, "未存的名称");
        qv::test::Click(f, "Dydm");
        f.ExitClick();
    });
    EXPECT_TRUE(workFileThere);
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0], Gb(" 1、企业代码|100001"));
    EXPECT_EQ(rows[1], Gb(" 2、企业名称|甲厂")) << "typing not saved is not printed";
    EXPECT_EQ(rows[2], Gb(" 3、行业|0A:农业"));
    // Field 4 is enumerated by its first two characters, so 110101 carries the meaning of 11.
    EXPECT_EQ(rows[3], Gb(" 4、地区|110101:北京"));
    EXPECT_FALSE(qv::files::FileExists(qv::Context().CodeFolder + "DHDMDY.$$$"));
}

}  // namespace
}  // namespace orvenda
