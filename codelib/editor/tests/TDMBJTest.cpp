// The code editor driven offscreen: rows pasted into and deleted from the work copy, typed codes
// stored without blanks, the blank last row dropped, duplicates equal but for case refused at a
// save, the closing question, a library of another layout refused, the list change that is
// cancelled, and 读代码库 from a database of another year's task.

#include "codelib/editor/TDMBJ.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>

#include "codelib/tests/CodeLibraryFixture.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/PageMessages.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/tasks/TaskPaths.h"
#include "core/tasks/TaskList.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/Keyboard.h"
#include "testing/FormTest.h"
#include "testing/GridText.h"
#include "testing/MachineRoot.h"
#include "testing/OtherProgram.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TaskListBuilder.h"
#include "testing/UnitTaskBuilder.h"
#include "testing/Unprivileged.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::CodeRow;

constexpr const char* kLibrary = "LIB.04C";

class TDMBJTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteCodeStructure({{"代码", 6, 0}, {"名称", 20, 0}, {"类型", 2, 2}});
        layout = qv::CodeLibraryLayout::OfCurrentTask();
        qv::test::WriteCodeLibrary(qv::Context().CodeFolder, kLibrary, layout, qv::test::NumberedUnits(10));
    }

    // Runs the editor on `library` with `script` driving it; the script must leave it closed.
    void Run(std::function<void(TDMBJ&)> script, const char* library = kLibrary) {
        auto form = qv::ui::NewForm<TDMBJ>();
        form->SetProgress(&quiet);
        dialogs.OnForm("TDMBJ", [&](qv::ui::TForm& f) { script(dynamic_cast<TDMBJ&>(f)); });
        form->Execute(library);
    }

    std::vector<CodeRow> Library(const char* name = kLibrary) const {
        return qv::test::ReadCodeLibrary(qv::Context().CodeFolder, name, layout);
    }
    std::vector<CodeRow> Work(TDMBJ& e) {
        e.WorkCopy().Close();
        std::vector<CodeRow> rows = qv::test::ReadCodeLibrary(qv::Context().CodeFolder, TDMBJ::kWorkCopy, layout);
        EXPECT_GT(e.WorkCopy().Open(TDMBJ::kWorkCopy, qv::Context().CodeFolder, qv::kAccessUpdate), 0);
        return rows;
    }
    static std::vector<std::string> Codes(const std::vector<CodeRow>& rows) {
        std::vector<std::string> codes;
        for (const CodeRow& row : rows) codes.push_back(row[0]);
        return codes;
    }
    static void Clip(TDMBJ& e, qv::TClipValue value, int s, int e2) {
        bool can = true;
        e.SzTableEditClip(value, s, e2, can);
        EXPECT_FALSE(can);
    }

    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.Messages()) texts.push_back(qv::text::ToUtf8(m.Trimmed()));
        return texts;
    }

    qv::CodeLibraryLayout layout;
    qv::NoProgress quiet;
};

TEST_F(TDMBJTest, ThreeRowsPastedAtRecordFiveOfTenThenEveryRowDeletedAndTheLibraryGoneAtTheSave) {
    Run([&](TDMBJ& e) {
        ASSERT_TRUE(e.HasWorkCopy());
        EXPECT_EQ(e.Grid().RowCount(), 11);
        EXPECT_EQ(e.Grid().GetCells(1, 1), "U1");
        EXPECT_EQ(e.Grid().GetCells(0, 10), "10");
        Clip(e, qv::clipCopy, 2, 4);
        e.Grid().SetRow(5);
        qv::test::SendKey(e.Grid(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Codes(Work(e)), (std::vector<std::string>{"U1", "U2", "U3", "U4", "U2", "U3", "U4", "U5", "U6",
                                                            "U7", "U8", "U9", "U10"}));
        EXPECT_EQ(e.Grid().RowCount(), 14);
        EXPECT_TRUE(e.Grid().MyModify());
        EXPECT_EQ(Library().size(), 10U);  // only a save changes the library

        Clip(e, qv::clipDelete, 1, e.Grid().RowCount() - 1);
        EXPECT_EQ(e.WorkCopy().RecordCount(), 0);
        e.OKClick();
        EXPECT_FALSE(qv::FileExistsIn(kLibrary, qv::Context().CodeFolder));
        e.Close();
    });
    EXPECT_TRUE(dialogs.Messages().empty());
    EXPECT_FALSE(qv::FileExistsIn(TDMBJ::kWorkCopy, qv::Context().CodeFolder));
}

// A person types as soon as the editor opens: the keys land in the first code of the first unit,
// and after the entry the cursor goes right (then down), as the 方向 button's arrow shows.
TEST_F(TDMBJTest, TypingAtOnceFillsTheFirstCellAndTheEntryMovesRight) {
    Run([&](TDMBJ& e) {
        EXPECT_EQ(e.Grid().NextCellEdit, qv::nc_rightdown);
        qv::test::TypeOnForm(e, "X77");
        qv::test::PressOnForm(e, Qt::Key_Return);
        EXPECT_EQ(e.Grid().GetCells(1, 1), "X77");
        EXPECT_EQ(e.Grid().Row(), 1);
        EXPECT_EQ(e.Grid().Col(), 2);
        qv::test::TypeOnForm(e, "Z");
        qv::test::PressOnForm(e, Qt::Key_Return);
        EXPECT_EQ(e.Grid().GetCells(2, 1), "Z");
        // 方向 turns it to down, then left, then up, then right again.
        const qv::T_NextCell turns[] = {qv::nc_downright, qv::nc_leftup, qv::nc_upleft, qv::nc_rightdown};
        for (const qv::T_NextCell expected : turns) {
            qv::test::Click(e, "Arrow");
            EXPECT_EQ(e.Grid().NextCellEdit, expected);
        }
        dialogs.Answer(qv::ui::mrNo);
        e.Close();
    });
    EXPECT_EQ(Library()[0][0], "U1");
}

TEST_F(TDMBJTest, TypedCodesLoseTheirBlanksTheBlankLastRowIsDroppedAndAMiddleOneKept) {
    Run([&](TDMBJ& e) {
        e.Grid().SetCells(1, 3, "12 34");
        for (int c = 1; c <= 3; ++c) e.Grid().SetCells(c, 5, "");
        e.Grid().SetRowCount(12);  // an empty row after the last
        e.Grid().SetMyModify(true);
        EXPECT_EQ(e.StorePage(), 10);
        const std::vector<CodeRow> work = Work(e);
        ASSERT_EQ(work.size(), 10U);
        EXPECT_EQ(work[2][0], "1234");
        EXPECT_EQ(work[4], (CodeRow{"", "", ""}));
        // Ctrl+F on the first data row does nothing; on record 2 it repeats record 1.
        e.Grid().SetRow(1);
        Clip(e, qv::clipCopyAbove, 1, 1);
        EXPECT_EQ(e.WorkCopy().RecordCount(), 10);
        e.Grid().SetRow(2);
        Clip(e, qv::clipCopyAbove, 2, 2);
        EXPECT_EQ(Codes(Work(e))[1], "U1");
        EXPECT_EQ(e.Grid().GetCells(1, 2), "U1");
        e.Grid().SetCells(1, 2, "V1");
        e.OKClick();
        e.Close();
    });
    const std::vector<CodeRow> saved = Library();
    ASSERT_EQ(saved.size(), 11U);
    // Saved in main-code order: the blank record first.
    EXPECT_EQ(saved[0][0], "");
    EXPECT_EQ(saved[1][0], "1234");
}

// Ctrl+F while the record above does not read: said, naming the work copy, and no blank record
// is written in its place; a page whose records did not read is not stored back as blanks.
TEST_F(TDMBJTest, ACopyAboveOrAPageThatDoesNotReadWritesNoBlankRecord) {
    const std::vector<std::string> before = Codes(Library());
    const std::string unread = qv::text::ToUtf8(qv::Context().CodeFolder) + "DAT.$$$读文件错!";
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    Run([&](TDMBJ& e) {
        e.Grid().FocusCell(1, 3, true);
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, 1, true);
        qv::test::PressOnForm(e, Qt::Key_F, Qt::ControlModifier);
        qv::files::FaultInjector::Clear();
        EXPECT_EQ(Codes(Work(e)), before) << "nothing copied, nothing blanked";
        // The page shown afterwards did not read: its empty rows are no records to store.
        e.Grid().SetMyModify(true);
        e.StorePage();
        EXPECT_EQ(Codes(Work(e)), before);
        e.Grid().SetMyModify(false);
        e.Close();
    });
    dialogs.AnswerEveryMessage(qv::ui::mrNone);
    ASSERT_FALSE(Said().empty());
    EXPECT_EQ(Said().front(), unread);
    EXPECT_EQ(Codes(Library()), before);
}

// A library opened, a name changed and a row copied from the one above (its code then changed),
// saved, with each read failing in turn and each file of the code and parameter folders damaged:
// said, naming what did not read, the library as it was; or shown and saved as a clean run does.
TEST_F(TDMBJTest, EditingALibrarySaysWhatDidNotReadOrSavesAsWithoutFaults) {
    const std::filesystem::path codes = machine.Host(qv::Context().CodeFolder);
    qv::test::ReadFaultSweep sweep;
    qv::test::SweepFolders(sweep, {codes, machine.Host(qv::Context().ParaFolder)});
    sweep.run = [&] {
        qv::test::ScriptedDialogs run;
        run.AnswerEveryMessage(qv::ui::mrOk);
        qv::test::SweepOutcome outcome{true, {}, ""};
        run.OnFormIfShown("TDMBJ", [&](qv::ui::TForm& shown) {
            auto& e = dynamic_cast<TDMBJ&>(shown);
            outcome.result = qv::test::GridText(e.Grid());
            if (!e.HasWorkCopy()) {  // refused: shown read-only
                e.Close();
                return;
            }
            e.Grid().SetRow(5);
            bool can = true;
            const std::size_t said = run.Messages().size();
            e.SzTableEditClip(qv::clipCopyAbove, 5, 5, can);
            if (run.Messages().size() > said) {  // the copy said it failed: a person stops there
                e.Grid().SetMyModify(false);
                e.Close();
                return;
            }
            e.Grid().SetCells(1, 5, "X5");
            e.Grid().SetCells(2, 3, Gb("新名"));
            e.Grid().SetMyModify(true);
            e.OKClick();
            outcome.failed = e.Grid().MyModify();
            outcome.result += qv::test::GridText(e.Grid());
            e.Grid().SetMyModify(false);
            e.Close();
        });
        auto form = qv::ui::NewForm<TDMBJ>();
        form->SetProgress(&quiet);
        form->Execute(kLibrary);
        outcome.messages = qv::test::MessageTexts(run.Messages());
        return outcome;
    };
    sweep.written = {codes / kLibrary, codes / TDMBJ::kWorkCopy};
    qv::test::RunReadFaultSweep(sweep);
}

// 存盘 after the library became unreadable to this user (its permissions changed while it was
// open): the save says the library did not read, naming it, never a full disk; the edits stay.
TEST_F(TDMBJTest, SavingOverALibraryThatBecameUnreadableNamesItAndKeepsTheEdits) {
    const std::filesystem::path library = machine.Host(qv::Context().CodeFolder + kLibrary);
    const std::string before = machine.ReadFile(qv::Context().CodeFolder + kLibrary);
    qv::test::RunUnprivileged(machine, [&] {
        Run([&](TDMBJ& e) {
            std::filesystem::permissions(library, std::filesystem::perms::none);
            e.Grid().SetCells(2, 3, Gb("新名"));
            e.Grid().SetMyModify(true);
            dialogs.Answer(qv::ui::mrOk);
            e.OKClick();
            EXPECT_TRUE(e.Grid().MyModify()) << "the edits are kept for another save";
            ASSERT_FALSE(Said().empty());
            EXPECT_EQ(Said().back(), qv::text::ToUtf8(qv::Context().CodeFolder) + kLibrary + "读文件错!");
            e.Grid().SetMyModify(false);
            e.Close();
        });
    });
    std::filesystem::permissions(library, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(machine.ReadFile(qv::Context().CodeFolder + kLibrary), before);
}

// Ctrl+F while the records below do not move down (their read fails): said, naming the work
// copy, and the copy of the record above is not written over the record in its place.
TEST_F(TDMBJTest, ACopyAboveWhoseRecordsDidNotMoveWritesOverNone) {
    const std::vector<std::string> before = Codes(Library());
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    Run([&](TDMBJ& e) {
        e.Grid().FocusCell(1, 5, true);
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, 2);  // the first, the record above, reads
        qv::test::PressOnForm(e, Qt::Key_F, Qt::ControlModifier);
        qv::files::FaultInjector::Clear();
        EXPECT_EQ(Codes(Work(e)), before);
        EXPECT_EQ(e.Grid().RowCount(), 11);
        e.Grid().SetMyModify(false);
        e.Close();
    });
    dialogs.AnswerEveryMessage(qv::ui::mrNone);
    EXPECT_EQ(Said(), std::vector<std::string>{qv::text::ToUtf8(qv::Context().CodeFolder) + "DAT.$$$读文件错!"});
    EXPECT_EQ(Codes(Library()), before);
}

TEST_F(TDMBJTest, CodesEqualButForCaseRefuseTheSaveAndTheClosingQuestionCanBeCancelled) {
    qv::test::WriteCodeLibrary(qv::Context().CodeFolder, kLibrary, layout, {{"a01"}, {"B02"}, {"A01"}, {"C03"}});
    dialogs.Answer(qv::ui::mrOk);      // 有重码
    dialogs.Answer(qv::ui::mrCancel);  // 被修改,存盘吗? on closing
    dialogs.Answer(qv::ui::mrNo);
    Run([&](TDMBJ& e) {
        e.Grid().SetCells(2, 4, Gb("丙"));
        e.Grid().SetMyModify(true);
        e.OKClick();
        e.Close();
        EXPECT_TRUE(e.isVisible());
        e.Close();
    });
    ASSERT_EQ(dialogs.Messages().size(), 3U);
    EXPECT_NE(dialogs.Messages()[0].TextUtf8().find("有重码,请剔除--A01"), std::string::npos);
    EXPECT_NE(dialogs.Messages()[1].TextUtf8().find("(LIB.04C)被修改,存盘吗?"), std::string::npos);
    EXPECT_EQ(Codes(Library()), (std::vector<std::string>{"a01", "B02", "A01", "C03"}));
}

TEST_F(TDMBJTest, CancelledListChangeKeepsTheEditsAndTheCheckSaysNoDuplicates) {
    qv::test::WriteCodeLibrary(qv::Context().CodeFolder, "LIC.04C", layout, qv::test::NumberedUnits(2));
    dialogs.Answer(qv::ui::mrCancel);  // 被修改,存盘吗? on the list change
    dialogs.Answer(qv::ui::mrOk);      // 没有重码
    dialogs.Answer(qv::ui::mrYes);     // 被修改,存盘吗? on closing
    Run([&](TDMBJ& e) {
        e.Grid().SetCells(2, 1, Gb("甲厂"));
        e.Grid().SetMyModify(true);
        qv::test::Find<QComboBox>(e, "JGList").setCurrentIndex(1);
        EXPECT_EQ(e.LibraryName(), kLibrary);
        EXPECT_EQ(qv::test::Find<QComboBox>(e, "JGList").currentIndex(), 0);
        EXPECT_EQ(e.Grid().GetCells(2, 1), Gb("甲厂"));
        e.CheckClick();
        e.Close();
    });
    ASSERT_EQ(dialogs.Messages().size(), 3U);
    EXPECT_NE(dialogs.Messages()[1].TextUtf8().find("没有重码"), std::string::npos);
    EXPECT_EQ(Library()[0][1], Gb("甲厂"));
}

// A library of another layout is refused: its work copy never opens, it is shown read-only, and
// a save writes nothing into it. One cut inside its last record is damaged: named as such, and
// the editor does not open over it.
TEST_F(TDMBJTest, LibraryOfAnotherLayoutIsShownReadOnlyAndACutOneIsNamedAndNotOpened) {
    const qv::CodeLibraryLayout other = qv::CodeLibraryLayout::Of({{"A", 8, 0, {}}, {"B", 20, 0, {}}});
    qv::test::WriteCodeLibrary(qv::Context().CodeFolder, "OLD.04C", other, {{"X"}});
    std::string cut = machine.ReadFile(qv::Context().CodeFolder + kLibrary);
    cut.resize(cut.size() - 3);
    machine.WriteFile(qv::Context().CodeFolder + "CUT.04C", cut);
    const std::string old = qv::Context().CodeFolder + "OLD.04C";
    const std::string before = machine.ReadFile(old);
    dialogs.Answer(qv::ui::mrOk);
    Run([&](TDMBJ& e) {
        EXPECT_FALSE(e.HasWorkCopy());
        EXPECT_FALSE(e.Grid().Options().Contains(qv::goEditing));
        EXPECT_EQ(e.SaveLibrary(true), 0);
        e.Close();
    }, "OLD.04C");
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_NE(dialogs.Messages().back().TextUtf8().find("代码库与参数不符"), std::string::npos);
    EXPECT_EQ(machine.ReadFile(old), before);

    const std::string path = qv::Context().CodeFolder + "CUT.04C";
    dialogs.Answer(qv::ui::mrOk);
    auto form = qv::ui::NewForm<TDMBJ>();
    form->SetProgress(&quiet);
    form->Execute("CUT.04C");
    ASSERT_EQ(dialogs.Messages().size(), 2U);
    EXPECT_EQ(dialogs.Messages().back().Trimmed(), qv::FileDamagedText(path));
    EXPECT_EQ(dialogs.Forms(), (std::vector<std::string>{"TDMBJ"})) << "the editor opened over the cut library";
    EXPECT_EQ(machine.ReadFile(path), cut);
    EXPECT_FALSE(std::filesystem::exists(machine.Host(qv::Context().CodeFolder + TDMBJ::kWorkCopy)));
}

// A library another program's editor holds from its load: this editor opens no form over it and
// says the library in use, not that it was not written (nothing was to be); once the other has
// let go it opens.
TEST_F(TDMBJTest, ALibraryAnotherEditorHoldsIsSaidInUseAndNotOpenedUntilItLetsGo) {
    const std::string path = qv::Context().CodeFolder + kLibrary;
    qv::test::OtherProgram other([&] { (void)qv::files::HoldForRun(path); });  // held until released
    ASSERT_TRUE(other.WaitReady());
    dialogs.Answer(qv::ui::mrOk);
    {
        auto form = qv::ui::NewForm<TDMBJ>();
        form->SetProgress(&quiet);
        form->Execute(kLibrary);
    }
    other.Release();
    EXPECT_TRUE(dialogs.Forms().empty()) << "no form over a library it could not hold";
    EXPECT_EQ(Said(), std::vector<std::string>{qv::text::ToUtf8(path) + "正被其它程序使用,不能打开!"});
    bool shown = false;
    Run([&](TDMBJ& e) {
        shown = true;
        EXPECT_TRUE(e.HasWorkCopy());
        e.Close();
    });
    EXPECT_TRUE(shown);
}

TEST_F(TDMBJTest, ReadingTheCodesOfADatabaseOfAnotherYearsTask) {
    const qv::TaskRecord other = qv::test::MakeTask("去年任务", 'C', "P", qv::kPeriodMonthly, "2003");
    qv::CreateTaskFolders(other);
    qv::test::WriteItems(qv::Context().InstallRoot, "CONFIG.QVF", qv::kTaskRecordLength,
                         std::vector<qv::TaskRecord>{qv::Context().CurrentTask, other}, 1, 3);
    {
        qv::ScopedTaskFolders scope;
        scope.PointAt(other);
        qv::test::WriteCodeStructure({{"甲", 6, 0}, {"乙", 20, 0}, {"丙", 2, 2}});
        qv::test::WriteCodeLibrary(qv::Context().DataFolder, "ABC.033", layout,
                                   {{"X2", Gb("乙厂"), "02"}, {"X1", Gb("甲厂"), "01"}}, 2);
    }
    dialogs.Answer(qv::ui::mrYes);  // 原有代码将被清除
    dialogs.OnForm("TREAD_DMK", [](qv::ui::TForm& f) {
        qv::test::Find<QComboBox>(f, "LYRW").setCurrentIndex(1);
        qv::test::Find<qv::TCEOTabControl>(f, "BlockRead").TabBar()->setCurrentIndex(1);
        qv::test::Click(f, "OK");
    });
    dialogs.Answer(qv::ui::mrYes);  // 被修改,存盘吗?
    Run([&](TDMBJ& e) {
        e.ReadDMClick();
        ASSERT_TRUE(e.HasWorkCopy());
        EXPECT_TRUE(e.Grid().MyModify());
        EXPECT_EQ(e.Grid().GetCells(1, 1), "X2");
        EXPECT_EQ(e.Grid().RowCount(), 3);
        e.Close();
    });
    EXPECT_EQ(Codes(Library()), (std::vector<std::string>{"X1", "X2"}));
    EXPECT_EQ(qv::Context().CurrentYearText, "2004");
}

}  // namespace
}  // namespace orvenda
