// The database management forms driven offscreen: the main window's entry and the file list,
// 合并分离 into TDB_HB (a duplicate grouped, dropped and saved once; a split by two digits),
// 代码替换 with its questions, 改主代码 (refused on a protected database; a duplicate found, then
// saved in order), and 数据转出 followed by 数据转入.

#include <algorithm>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

#include "controls/lists/TKvlAutoStringGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/shell/FormEntries.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TColor.h"
#include "tables/dbmanage/tests/TextFixture.h"
#include "tables/dbmanageform/TDB_GL.h"
#include "tables/dbmanageform/TDB_GZDM.h"
#include "tables/dbmanageform/TDB_HB.h"
#include "testing/FormTest.h"
#include "testing/GridText.h"
#include "testing/MachineRoot.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ReadFaultWording.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;

class TDB_GLTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        const int count = qv::CountDatabaseFields(qv::kLayoutWhole, "T");
        fields.resize(static_cast<std::size_t>(count));
        fields.resize(static_cast<std::size_t>(qv::BuildDatabaseFields(qv::kLayoutWhole, fields, true, "T")));
        codeFields = qv::CountDatabaseFields(qv::kLayoutCodeFieldsOnly, "T");
    }

    // A database of the task's layout; unit i gets the value 10 * (i + 1) in its first value field.
    void WriteUnits(const std::string& name, const std::vector<std::pair<std::string, std::string>>& units,
                    std::int32_t flag = 0) {
        qv::test::Records records;
        double value = 10;
        for (const auto& [code, unitName] : units) {
            records.push_back(qv::test::MakeRecord(fields, {code, Gb(unitName)}, {value}));
            value += 10;
        }
        qv::test::WriteDatabase(name, fields, codeFields, records, flag);
    }
    std::vector<std::string> Codes(const std::string& name) const {
        std::vector<std::string> codes;
        for (const auto& r : qv::test::ReadDatabase(name)) codes.push_back(qv::FieldTextAt(fields[0], r));
        return codes;
    }
    std::string NameOf(const std::vector<std::uint8_t>& record) const { return Utf8(qv::FieldTextAt(fields[1], record)); }

    // Runs the manager; `script` drives it while it is shown.
    void Run(const std::function<void(TDB_GL&)>& script) {
        Drive<TDB_GL>("TDB_GL", script);
        auto form = qv::ui::NewForm<TDB_GL>();
        form->ShowManager();
    }
    static qv::TMyStringGrid& List(TForm& f) { return Find<qv::TMyStringGrid>(f, "XZDB"); }
    static void ChooseTab(TForm& f, int tab) { Find<qv::TCEOTabControl>(f, "DbglTab").TabBar()->setCurrentIndex(tab); }
    static bool Listed(TDB_GL& f, const std::string& name) {
        for (int row = 1; row <= List(f).AvRow(); ++row) {
            if (f.RowName(row) == name) return true;
        }
        return false;
    }
    // Makes the list row of `name` current.
    static void Choose(TDB_GL& f, const std::string& name) {
        qv::TMyStringGrid& grid = List(f);
        for (int row = 1; row <= grid.AvRow(); ++row) {
            if (f.RowName(row) == name) {
                grid.SetRow(row);
                return;
            }
        }
        ADD_FAILURE() << name << " is not listed";
    }
    void TypeName(const char* typed) {
        dialogs.OnForm("TGET_FILE_NAME", [typed](TForm& form) {
            qv::test::SetText(form, "Edit", typed);
            Click(form, "OK");
        });
    }
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const qv::test::ShownMessage& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }

    // Overwrites the signature of the file at `winPath`, whose open then refuses it; its bytes.
    std::string Damaged(const std::string& winPath) {
        std::string bytes = machine.ReadFile(winPath);
        bytes.replace(2, 10, "XXXXXXXXXX");
        machine.WriteFile(winPath, bytes);
        return bytes;
    }

    std::vector<qv::FieldDescriptor> fields;
    int codeFields = 0;
};

TEST_F(TDB_GLTest, TheEntryListsThePeriodsDatabases) {
    WriteUnits("QB.043", {{"U1", "甲"}});
    WriteUnits("QA.043", {{"U1", "甲"}, {"U2", "乙"}});
    WriteUnits("QA.042", {{"U1", "甲"}});  // another period
    RegisterDatabaseManagement();
    ASSERT_TRUE(static_cast<bool>(qv::orvenda::Forms().ManageDatabases));
    bool shown = false;
    dialogs.OnForm("TDB_GL", [&](TForm& f) {
        shown = true;
        qv::TMyStringGrid& grid = List(f);
        EXPECT_EQ(Utf8(f.Caption()), "数据库管理");
        EXPECT_EQ(Utf8(grid.GetCells(1, 0)), "文件名");
        ASSERT_EQ(grid.AvRow(), 2);
        EXPECT_EQ(grid.GetCells(1, 1), "QA       043");
        const auto size = std::filesystem::file_size(machine.Host(qv::Context().DataFolder + "QA.043"));
        EXPECT_EQ(grid.GetCells(2, 1), qv::FormatText("%9ld", static_cast<long>(size)));
        EXPECT_THAT(grid.GetCells(3, 1), testing::MatchesRegex("[01][0-9]-[0-3][0-9]-[0-9][0-9]"));
        EXPECT_THAT(grid.GetCells(4, 1), testing::MatchesRegex("[ 12][0-9]:[0-5][0-9]"));
        EXPECT_EQ(dynamic_cast<TDB_GL&>(f).RowName(2), "QB.043");
        EXPECT_TRUE(Find<QPushButton>(f, "OK").isEnabled());
        EXPECT_TRUE(Find<QPushButton>(f, "AllChiose").isEnabled()) << "合并分离 marks several";
        ChooseTab(f, TDB_GL::kCodesTab);
        EXPECT_FALSE(Find<QPushButton>(f, "AllChiose").isEnabled());
        EXPECT_EQ(f.HelpContext(), 11220);
        f.Close();
    });
    qv::orvenda::Forms().ManageDatabases();
    EXPECT_TRUE(shown);
    qv::orvenda::Forms().ManageDatabases = nullptr;
}

TEST_F(TDB_GLTest, AnEmptyFolderDisablesOk) {
    Run([&](TDB_GL& f) {
        EXPECT_EQ(List(f).AvRow(), 0);
        EXPECT_FALSE(Find<QPushButton>(f, "OK").isEnabled());
        f.OKClick();  // a double click does nothing either
    });
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(TDB_GLTest, MergeGroupsADuplicateDropsItAndSavesEachUnitOnce) {
    WriteUnits("A.043", {{"U0001", "甲厂"}, {"U0002", "乙厂"}});
    WriteUnits("B.043", {{"u0001", "甲厂分号"}, {"U0003", "丙厂"}});
    bool merged = false;
    dialogs.OnForm("TDB_HB", [&](TForm& form) {
        auto& f = dynamic_cast<TDB_HB&>(form);
        merged = true;
        qv::TMyStringGrid& grid = Find<qv::TMyStringGrid>(f, "SzTable");
        ASSERT_EQ(grid.AvRow(), 4);
        EXPECT_EQ(grid.GetCells(1, 1), "U0001");
        EXPECT_EQ(grid.GetCells(3, 1), "A.043");
        EXPECT_EQ(grid.GetCells(1, 2), "u0001") << "codes equal without regard to case are neighbours";
        EXPECT_EQ(grid.GetColorRow(1), qv::ui::clTeal);
        EXPECT_EQ(grid.GetColorRow(2), qv::ui::clTeal);
        EXPECT_NE(grid.GetColorRow(3), qv::ui::clTeal);
        EXPECT_TRUE(Find<QPushButton>(f, "DelCH").isEnabled());
        // 下一重户企业 from the last row finds nothing below; from the top it finds the group.
        grid.SetRow(4);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "sbtnNext");
        grid.SetRow(3);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "sbtnNext");
        Click(f, "sbtnBefore");
        EXPECT_EQ(grid.Row(), 1);
        // Saving both of the pair is refused before a name is asked for.
        Click(f, "AllChiose");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Txjk");
        EXPECT_FALSE(std::filesystem::exists(machine.Host(qv::Context().DataFolder + "X.043")));
        Click(f, "AllChiose");
        Click(f, "DelCH");
        EXPECT_EQ(grid.XzNum(), 3);
        EXPECT_EQ(qv::test::Text(f, "Edit"), " 3");
        TypeName("hb");
        Click(f, "Txjk");
        f.Close();
    });
    Run([&](TDB_GL& f) {
        Click(f, "AllChiose");
        Click(f, "OK");
        EXPECT_EQ(f.RowName(3), "HB.043") << "the list is filled again after the merge";
    });
    EXPECT_TRUE(merged);
    EXPECT_THAT(Said(), ElementsAre("重户查找完毕,下面已经没有重户！", "重户查找完毕,下面已经没有重户！",
                                    "有重码,请剔除--u0001"));
    EXPECT_THAT(Codes("HB.043"), ElementsAre("U0001", "U0002", "U0003"));
    const qv::test::Records saved = qv::test::ReadDatabase("HB.043");
    EXPECT_EQ(NameOf(saved[0]), "甲厂") << "the first of the pair, whole";
    EXPECT_DOUBLE_EQ(qv::GetFieldValue(codeFields + 1, fields, saved[2]), 20) << "B's second unit with its values";
    EXPECT_FALSE(std::filesystem::exists(machine.Host(qv::Context().DataFolder + "NEW"))) << "the work file goes with the form";
}

// Rows of the work file that did not read are said, naming it, not shown as units without codes,
// and 去重户 over them leaves the marks as they were.
TEST_F(TDB_GLTest, MergeRowsThatDidNotReadAreSaid) {
    WriteUnits("A.043", {{"U0001", "甲厂"}, {"U0002", "乙厂"}});
    WriteUnits("B.043", {{"u0001", "甲厂分号"}});
    const std::string unread = Utf8(qv::Context().DataFolder) + "NEW读文件错!";
    dialogs.OnForm("TDB_HB", [&](TForm& form) {
        auto& f = dynamic_cast<TDB_HB&>(form);
        qv::TMyStringGrid& grid = Find<qv::TMyStringGrid>(f, "SzTable");
        Click(f, "AllChiose");
        dialogs.Answer(qv::ui::mrOk);
        dialogs.Answer(qv::ui::mrOk);
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, 1, true);
        f.ShowPage();  // as a scroll shows the page
        Click(f, "DelCH");
        qv::files::FaultInjector::Clear();
        EXPECT_EQ(grid.XzNum(), 3) << "no mark taken off";
        f.Close();
    });
    Run([&](TDB_GL& f) {
        Click(f, "AllChiose");
        Click(f, "OK");
    });
    EXPECT_THAT(Said(), ElementsAre(unread, unread));
}

TEST_F(TDB_GLTest, SplitByTwoDigitsWritesOneDatabasePerPrefix) {
    WriteUnits("S.043", {{"11001", "甲"}, {"11002", "乙"}, {"12001", "丙"}});
    WriteUnits("12.043", {{"OLD", "旧"}}, 1);  // protected: refused, its units kept
    dialogs.OnForm("TDB_HB", [&](TForm& f) {
        EXPECT_FALSE(Find<QPushButton>(f, "DelCH").isEnabled()) << "no duplicates";
        TypeName("9");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Awjk");
        TypeName("2");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Awjk");
        f.Close();
    });
    Run([&](TDB_GL& f) {
        Choose(f, "S.043");
        List(f).SetXzMark(List(f).Row() - 1, 1);
        Click(f, "OK");
    });
    EXPECT_THAT(Said(), ElementsAre("位数错", "(12.043)数据库已保护,不能覆盖"));
    EXPECT_THAT(Codes("11.043"), ElementsAre("11001", "11002"));
    EXPECT_THAT(Codes("12.043"), ElementsAre("OLD"));
}

// A target that does not open is named, not taken for an unprotected one and written over; no
// part of the split is written without it.
TEST_F(TDB_GLTest, SplitIntoATargetThatDoesNotOpenWritesNothing) {
    WriteUnits("S.043", {{"11001", "甲"}, {"12001", "丙"}});
    WriteUnits("12.043", {{"OLD", "旧"}}, 1);
    const std::string target = qv::Context().DataFolder + "12.043";
    const std::string damaged = Damaged(target);
    dialogs.OnForm("TDB_HB", [&](TForm& f) {
        TypeName("2");
        dialogs.AnswerEveryMessageGoingOn();
        Click(f, "Awjk");
        f.Close();
    });
    Run([&](TDB_GL& f) {
        Choose(f, "S.043");
        List(f).SetXzMark(List(f).Row() - 1, 1);
        Click(f, "OK");
    });
    EXPECT_THAT(Said(), ElementsAre("(" + Utf8(target) + ")文件已损坏"));
    EXPECT_FALSE(std::filesystem::exists(machine.Host(qv::Context().DataFolder + "11.043")));
    EXPECT_EQ(machine.ReadFile(target), damaged);
}

TEST_F(TDB_GLTest, MainCodesOfAProtectedDatabaseAreNotChanged) {
    WriteUnits("P.043", {{"U1", "甲"}}, 1);
    Run([&](TDB_GL& f) {
        ChooseTab(f, TDB_GL::kMainCodeTab);
        Choose(f, "P.043");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "OK");
    });
    EXPECT_THAT(Said(), ElementsAre("数据库已保护,不能修改主代码"));
}

TEST_F(TDB_GLTest, MainCodeChangeFindsADuplicateThenSavesInOrder) {
    WriteUnits("M.043", {{"U0001", "甲 厂"}, {"U0002", "乙 厂"}, {"U0003", "丙 厂"}});
    dialogs.OnForm("TDB_GZDM", [&](TForm& form) {
        auto& f = dynamic_cast<TDB_GZDM&>(form);
        auto& grid = Find<qv::TKvlAutoStringGrid>(f, "SzTable");
        EXPECT_EQ(qv::test::Text(f, "Edit"), "M.043");
        EXPECT_EQ(Utf8(grid.GetCells(2, 2)), "乙 厂");
        grid.SetCells(1, 3, "u0001");
        grid.SetMyModify(true);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "OK");
        EXPECT_EQ(grid.Row(), 2) << "the second of the two in sorted order";
        EXPECT_EQ(grid.GetCells(1, 2), "u0001");
        EXPECT_EQ(grid.GetCells(1, 3), "U0002");
        grid.SetCells(1, 2, "U0000");
        grid.SetMyModify(true);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "OK");
        EXPECT_FALSE(grid.MyModify());
        // Leaving with Esc after an edit asks once; No leaves the database as saved.
        grid.SetCells(1, 1, "Z9");
        grid.SetMyModify(true);
        dialogs.Answer(qv::ui::mrNo);
        qv::test::SendKey(grid, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    Run([&](TDB_GL& f) {
        ChooseTab(f, TDB_GL::kMainCodeTab);
        Choose(f, "M.043");
        Click(f, "OK");
    });
    EXPECT_THAT(Said(), ElementsAre("(M.043)的主代码被修改,存盘吗?", "有重码,请剔除--u0001", "(M.043)的主代码被修改,存盘吗?",
                                    "(M.043)的主代码被修改,存盘吗?"));
    EXPECT_THAT(Codes("M.043"), ElementsAre("U0000", "U0001", "U0002"));
    const qv::test::Records saved = qv::test::ReadDatabase("M.043");
    EXPECT_EQ(NameOf(saved[0]), "丙 厂") << "names keep their blanks and their units";
    EXPECT_DOUBLE_EQ(qv::GetFieldValue(codeFields + 1, fields, saved[0]), 30);
    EXPECT_FALSE(std::filesystem::exists(machine.Host(qv::Context().DataFolder + "DAT.$$$")));
}

// 修改主代码 over a page whose records did not read: said, naming the work copy, and the empty
// code it shows is never saved over the unit's main code.
TEST_F(TDB_GLTest, AMainCodeThatDidNotReadIsNotSavedEmpty) {
    WriteUnits("M.043", {{"U0001", "甲 厂"}});
    dialogs.OnForm("TDB_GZDM", [&](TForm& form) {
        auto& f = dynamic_cast<TDB_GZDM&>(form);
        auto& grid = Find<qv::TKvlAutoStringGrid>(f, "SzTable");
        dialogs.Answer(qv::ui::mrOk);
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, 1, true);
        f.ShowPage();  // as a scroll shows the page
        qv::files::FaultInjector::Clear();
        EXPECT_EQ(grid.GetCells(1, 1), "");
        grid.SetMyModify(true);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "OK");
        EXPECT_EQ(grid.GetCells(1, 1), "U0001") << "read again after the save";
        qv::test::SendKey(grid, Qt::Key_Escape);
    });
    Run([&](TDB_GL& f) {
        ChooseTab(f, TDB_GL::kMainCodeTab);
        Choose(f, "M.043");
        Click(f, "OK");
    });
    EXPECT_THAT(Said(), ElementsAre(Utf8(qv::Context().DataFolder) + "DAT.$$$读文件错!", "(M.043)的主代码被修改,存盘吗?"));
    EXPECT_THAT(Codes("M.043"), ElementsAre("U0001"));
}

// 修改主代码 opened, a code changed and saved, with each read failing in turn and each file of the
// data folder damaged: said, naming what did not read, the database as it was; or shown and saved
// as a clean run does.
TEST_F(TDB_GLTest, MainCodeChangeSaysWhatDidNotReadOrSavesAsWithoutFaults) {
    WriteUnits("M.043", {{"U0001", "甲 厂"}, {"U0002", "乙 厂"}, {"U0003", "丙 厂"}});
    const std::filesystem::path folder = machine.Host(qv::Context().DataFolder);
    qv::test::ReadFaultSweep sweep;
    qv::test::SweepFolders(sweep, {folder});
    sweep.run = [&] {
        qv::test::ScriptedDialogs run;
        run.AnswerEveryMessage(qv::ui::mrOk);
        qv::test::SweepOutcome outcome{true, {}, ""};
        run.OnFormIfShown("TDB_GZDM", [&](TForm& f) {
            auto& grid = Find<qv::TKvlAutoStringGrid>(f, "SzTable");
            outcome.result = qv::test::GridText(grid);
            grid.SetCells(1, 2, "U0000");
            grid.SetMyModify(true);
            run.Answer(qv::ui::mrYes);  // 的主代码被修改,存盘吗?
            Click(f, "OK");
            outcome.failed = grid.MyModify();
            outcome.result += qv::test::GridText(grid);
            grid.SetMyModify(false);
            f.Close();
        });
        qv::ui::NewForm<TDB_GZDM>()->Execute("M.043");
        outcome.messages = qv::test::MessageTexts(run.Messages());
        return outcome;
    };
    sweep.written = {folder / "M.043", folder / "DAT.$$$"};
    qv::test::RunReadFaultSweep(sweep);
}

TEST_F(TDB_GLTest, CodeReplacementAsksForUnitsOnOneSideOnly) {
    WriteUnits("C.043", {{"U0001", "甲"}, {"U0002", "乙"}, {"U0003", "丙"}});
    const std::size_t codeBytes = fields[static_cast<std::size_t>(codeFields) - 1].Last;
    auto entry = [&](const char* code, const char* name) {
        std::vector<std::uint8_t> r = qv::test::MakeRecord(fields, {code, Gb(name)}, {});
        r.resize(codeBytes);
        return r;
    };
    qv::test::WriteRecordBytes(qv::Context().CodeFolder, "C.04C", static_cast<int>(codeBytes),
                               {entry("u0001", "甲新名"), entry("U0004", "丁")});
    Run([&](TDB_GL& f) {
        ChooseTab(f, TDB_GL::kCodesTab);
        Choose(f, "C.043");
        dialogs.Answer(qv::ui::mrYes);  // 是否替换
        dialogs.Answer(qv::ui::mrYes);  // drop U0002
        dialogs.Answer(qv::ui::mrNo);   // keep U0003
        dialogs.Answer(qv::ui::mrYes);  // insert U0004
        Click(f, "OK");
    });
    ASSERT_EQ(dialogs.Messages().size(), 4U);
    EXPECT_THAT(Utf8(dialogs.Messages()[1].Trimmed()), testing::StartsWith("代码库中查不到<U0002>\n名称: 乙"));
    EXPECT_THAT(Codes("C.043"), ElementsAre("u0001", "U0003", "U0004"));
    const qv::test::Records r = qv::test::ReadDatabase("C.043");
    EXPECT_EQ(NameOf(r[0]), "甲新名");
    EXPECT_DOUBLE_EQ(qv::GetFieldValue(codeFields + 1, fields, r[0]), 10) << "values kept";
    EXPECT_DOUBLE_EQ(qv::GetFieldValue(codeFields + 1, fields, r[2]), 0) << "an inserted unit starts empty";

    // A library that is not the database's code part is refused.
    qv::test::WriteRecordBytes(qv::Context().CodeFolder, "C.04C", 20, {std::vector<std::uint8_t>(20, 'A')});
    const qv::test::Records before = qv::test::ReadDatabase("C.043");
    Run([&](TDB_GL& f) {
        ChooseTab(f, TDB_GL::kCodesTab);
        Choose(f, "C.043");
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "OK");
    });
    EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), "代码库与参数不符");
    EXPECT_EQ(qv::test::ReadDatabase("C.043"), before);
}

// 代码替换 of three units from a library that renames them, each read failing in turn and each
// file of the data and code folders damaged: the database rewritten as a clean run does, or the
// database as it was and the file that did not read or is damaged named (the library as the
// library, never as the database).
TEST_F(TDB_GLTest, CodeReplacementSaysWhichFileDidNotReadOrReplacesAsWithoutFaults) {
    WriteUnits("C.043", {{"U0001", "甲"}, {"U0002", "乙"}, {"U0003", "丙"}});
    const std::size_t codeBytes = fields[static_cast<std::size_t>(codeFields) - 1].Last;
    std::vector<std::vector<std::uint8_t>> entries;
    for (const auto& [code, name] : {std::pair{"U0001", "甲新"}, {"U0002", "乙新"}, {"U0003", "丙新"}}) {
        entries.push_back(qv::test::MakeRecord(fields, {code, Gb(name)}, {}));
        entries.back().resize(codeBytes);
    }
    qv::test::WriteRecordBytes(qv::Context().CodeFolder, "C.04C", static_cast<int>(codeBytes), entries);
    const std::filesystem::path data = machine.Host(qv::Context().DataFolder);
    qv::test::ReadFaultSweep sweep;
    qv::test::SweepFolders(sweep, {data, machine.Host(qv::Context().CodeFolder)});
    sweep.run = [&] {
        qv::test::ScriptedDialogs run;
        run.AnswerEveryMessageByKey(Qt::Key_Return);  // Yes to 是否替换, OK to a notice
        run.OnFormIfShown("TDB_GL", [&](TForm& form) {
            auto& f = dynamic_cast<TDB_GL&>(form);
            ChooseTab(f, TDB_GL::kCodesTab);
            // A folder that did not list offers nothing to choose (and says so).
            if (Listed(f, "C.043")) {
                Choose(f, "C.043");
                Click(f, "OK");
            }
            f.Close();
        });
        qv::ui::NewForm<TDB_GL>()->ShowManager();
        qv::test::SweepOutcome outcome;
        outcome.failed = qv::test::ErrorShown(run.Messages());
        outcome.messages = qv::test::FaultWordingTexts(run.Messages());
        return outcome;  // what it wrote is compared as the written file
    };
    sweep.written = {data / "C.043"};
    qv::test::RunReadFaultSweep(sweep);
}

TEST_F(TDB_GLTest, ExportThenImportGivesTheDatabaseBack) {
    WriteUnits("T.043", {{"A,1", " 甲, \"厂\""}, {"B2", "乙"}});
    const qv::test::Records before = qv::test::ReadDatabase("T.043");
    Run([&](TDB_GL& f) {
        ChooseTab(f, TDB_GL::kExportTab);
        Choose(f, "T.043");
        Click(f, "OK");
        ChooseTab(f, TDB_GL::kImportTab);
        ASSERT_EQ(List(f).AvRow(), 1);
        EXPECT_EQ(f.RowName(1), "T.ASI");
        EXPECT_EQ(f.HelpContext(), 11250);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "OK");
        ChooseTab(f, TDB_GL::kMergeTab);
        EXPECT_EQ(f.RowName(1), "T.043") << "databases listed again";
    });
    EXPECT_THAT(Said(), ElementsAre("数据库(T.043)已存在,覆盖吗?"));
    EXPECT_EQ(qv::test::ReadDatabase("T.043"), before);
}


// 数据转入 over a database that does not open, answered Yes: it is named, not taken for an
// unprotected one and written over.
TEST_F(TDB_GLTest, ImportOverADatabaseThatDoesNotOpenIsRefused) {
    WriteUnits("T.043", {{"B2", "乙"}});
    const std::string target = qv::Context().DataFolder + "T.043";
    std::string damaged;
    Run([&](TDB_GL& f) {
        ChooseTab(f, TDB_GL::kExportTab);
        Choose(f, "T.043");
        Click(f, "OK");
        damaged = Damaged(target);
        ChooseTab(f, TDB_GL::kImportTab);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "OK");
    });
    EXPECT_THAT(Said(), ElementsAre("数据库(T.043)已存在,覆盖吗?", "(" + Utf8(target) + ")文件已损坏"));
    EXPECT_EQ(machine.ReadFile(target), damaged);
}

}  // namespace
}  // namespace orvenda
