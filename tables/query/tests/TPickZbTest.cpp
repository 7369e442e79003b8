// The query's indicator picker driven offscreen: indicators taken from a table's rows for the
// chosen data column, typed, replaced, moved and removed; 取消 keeping the list; the limit; the
// messages for bad decimals, bad formulas, incomplete tables and a table directory that did not
// read.

#include "tables/query/TPickZb.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>

#include "controls/grid/TKvlStringGrid.h"
#include "controls/lists/TKvlAutoStringGrid.h"
#include "core/context/TaskContext.h"
#include "platform/text/Gb2312.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::Click;
using qv::test::Find;
using qv::test::SetText;

// Runs the TPickZb picker on a caller's list of indicators and checks both what it shows while
// open and what it hands back. A script takes rows of the sample tables or types formulas, then
// confirms or leaves, and Run returns the count that Execute gives. While the picker is open its
// list is read by Chosen, counted from 1; afterwards the same indicators stand in the caller's
// vector, counted from 0. Messages need an answer queued before the step that raises them.
std::string Utf8(std::string_view gb) { return qv::text::ToUtf8(gb); }

class TPickZbTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        // Stores the tables' first value fields, which the compiler resolves references with.
        qv::test::WriteUnitDatabase("QY", 2);
    }

    // Runs the picker on `columns`; `script` drives it while it is shown.
    int Run(std::vector<QueryColumn>& columns, int maximum, const std::function<void(TPickZb&)>& script) {
        dialogs.OnForm("TPickZb", [&](qv::ui::TForm& f) {
            script(dynamic_cast<TPickZb&>(f));
            if (f.isVisible()) f.Close();
        });
        auto picker = qv::ui::NewForm<TPickZb>();
        return picker->Execute(columns, static_cast<int>(columns.size()), maximum);
    }

    // The double click handler gets no row and works on the current one, so the row is set first.
    static void TakeRow(TPickZb& f, int row) {
        Find<qv::TKvlAutoStringGrid>(f, "ZbtGrid").SetRow(row);
        f.ZbtGridDblClick();
    }
    // Fills the three edits and nothing more; a click on Dqadd or Dqth must follow to add or
    // replace.
    static void Type(TPickZb& f, const std::string& formula, const std::string& name, const std::string& decimals) {
        SetText(f, "Dqzb", formula);
        SetText(f, "Dqzbm", name);
        SetText(f, "Dqxsw", decimals);
    }
    static std::vector<std::string> Formulas(TPickZb& f) {
        std::vector<std::string> out;
        for (int r = 1; r <= f.Count(); ++r) out.push_back(f.Chosen(r).Formula);
        return out;
    }

};

// The list of chosen indicators names every column and shows a taken indicator's formula,
// name and decimals whole.
TEST_F(TPickZbTest, TheChosenListHeadsEveryColumnAndShowsTheNamesWhole) {
    std::vector<QueryColumn> columns;
    Run(columns, 12, [&](TPickZb& f) {
        // Index 2 is the third data column, so row 2 is taken as A(2,3) and gets a name made of
        // row and column.
        Find<QComboBox>(f, "HbtList").setCurrentIndex(2);
        TakeRow(f, 2);
        auto& chosen = Find<qv::TKvlStringGrid>(f, "JGGrid");
        ASSERT_EQ(chosen.ColCount(), 5);
        int used = 0;
        for (int c = 0; c < chosen.ColCount(); ++c) {
            EXPECT_FALSE(chosen.GetCells(c, 0).empty()) << "column " << c << " has no heading";
            // The grid line after each column takes room too and counts towards the width.
            used += chosen.GetColWidths(c) + chosen.GridLineWidth();
        }
        EXPECT_LE(used, chosen.ClientWidth()) << "every column within the list";
        for (const int c : {1, 2, 4}) {
            // Measured with the grid's own canvas, so the width belongs to the font in use; the 6
            // leaves a margin around the text.
            const int needed = chosen.Canvas().TextWidth(chosen.GetCells(c, 1)) + 6;
            EXPECT_LE(needed, chosen.GetColWidths(c)) << "column " << c << ": " << Utf8(chosen.GetCells(c, 1));
        }
        EXPECT_EQ(Utf8(chosen.GetCells(2, 1)), "其他:户数");
    });
}

TEST_F(TPickZbTest, RowsOfATableAreTakenForTheChosenColumnOnce) {
    std::vector<QueryColumn> columns;
    const int count = Run(columns, 12, [&](TPickZb& f) {
        auto& tables = Find<QComboBox>(f, "BBList");
        ASSERT_EQ(tables.count(), 2);
        EXPECT_EQ(tables.itemText(0).toStdString(), " A.经营情况");
        EXPECT_EQ(tables.itemText(1).toStdString(), " B.人员");
        auto& heads = Find<QComboBox>(f, "HbtList");
        ASSERT_EQ(heads.count(), 3);
        EXPECT_EQ(heads.itemText(2).toStdString(), "户数");
        auto& rows = Find<qv::TKvlAutoStringGrid>(f, "ZbtGrid");
        // One heading row and three rows with values.
        ASSERT_EQ(rows.RowCount(), 4) << "the valued rows only";
        EXPECT_EQ(Utf8(rows.GetCells(1, 2)), "  其他");
        EXPECT_EQ(rows.GetCells(2, 2), "A(2,1)");
        // Choosing another data column rewrites the references of the rows already listed, from
        // A(2,1) to A(2,3).
        heads.setCurrentIndex(2);
        EXPECT_EQ(rows.GetCells(2, 2), "A(2,3)");

        // Taken twice on purpose: the second attempt must be dropped without a message, as no
        // answer is queued.
        TakeRow(f, 2);
        TakeRow(f, 2);
        ASSERT_EQ(f.Count(), 1) << "the same reference is taken once";
        const QueryColumn taken = f.Chosen(1);
        EXPECT_EQ(taken.Formula, "A(2,3)");
        EXPECT_EQ(Utf8(taken.Name), "其他:户数");
        EXPECT_EQ(taken.Decimals, 3) << "the row's decimals above the column's";
        EXPECT_FALSE(taken.Compiled.empty());
        EXPECT_EQ(qv::test::Text(f, "Dqzb"), "A(2,3)") << "the only indicator is shown in the edits";

        heads.setCurrentIndex(0);
        TakeRow(f, 1);
        EXPECT_EQ(f.Chosen(2).Decimals, 2);
        // Changing the table refills the rows but leaves the indicators chosen from table A in
        // place.
        tables.setCurrentIndex(1);
        EXPECT_EQ(rows.GetCells(2, 1), "B(1,1)");
        Click(f, "OK");
    });
    // The returned count and the size of the vector must agree, as the caller may use either.
    ASSERT_EQ(count, 2);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].Formula, "A(2,3)");
    EXPECT_EQ(columns[1].Formula, "A(1,1)");
}

TEST_F(TPickZbTest, ATableWithOneDataColumnIsReferencedByRowAlone) {
    // Two rows and one data column replace the sample tables, so the column number can be left out
    // of a reference.
    qv::test::WriteBaseTables({qv::test::BaseTable("甲", 2, 1, 'N')});
    qv::test::WriteColumnHeader('A', {qv::test::ColumnItem("项目", 1, 'W', 20), qv::test::ColumnItem("# 本 期", 1, 'N', 12, 1)});
    qv::test::WriteRowHeader('A', {qv::test::RowItem("@收入", "1"), qv::test::RowItem("支出", "2")});
    // Written again because the table layout has changed since SetUp and the references are
    // resolved through what this call stores.
    qv::test::WriteUnitDatabase("QY", 2);
    std::vector<QueryColumn> columns;
    EXPECT_EQ(Run(columns, 12, [&](TPickZb& f) {
                  auto& rows = Find<qv::TKvlAutoStringGrid>(f, "ZbtGrid");
                  EXPECT_EQ(rows.GetCells(2, 1), "A(1)");
                  EXPECT_EQ(rows.GetCells(2, 2), "A(2)");
                  // The leading mark of the row item is not shown, and the column heading below
                  // loses its mark and its blanks.
                  EXPECT_EQ(Utf8(rows.GetCells(1, 1)), "收入");
                  EXPECT_EQ(Find<QComboBox>(f, "HbtList").itemText(0).toStdString(), "本期");
                  TakeRow(f, 1);
                  // With a single data column the name is the row's alone, where other tables give
                  // row:column.
                  EXPECT_EQ(Utf8(f.Chosen(1).Name), "收入");
                  Click(f, "OK");
              }),
              1);
}

TEST_F(TPickZbTest, TypedIndicatorsAreCheckedReplacedMovedAndRemoved) {
    std::vector<QueryColumn> columns;
    const int count = Run(columns, 12, [&](TPickZb& f) {
        struct Refused {
            const char* formula;
            const char* decimals;
            const char* message;
        };
        // Decimals 5 and -1 lie just outside the range, while 4 and 0 are accepted further down.
        // Q(1,1) is well formed but names a table the task does not have.
        for (const Refused& r : {Refused{"A(1,1)", "5", "小数位错!"}, Refused{"A(1,1)", "-1", "小数位错!"},
                                 Refused{"A(1,1", "2", "公式错!"}, Refused{"Q(1,1)", "2", "公式错!"}}) {
            SCOPED_TRACE(r.formula);
            dialogs.Answer(qv::ui::mrOk);
            Type(f, r.formula, "X", r.decimals);
            Click(f, "Dqadd");
            EXPECT_EQ(f.Count(), 0);
            EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), r.message);
        }
        Type(f, "a(1,1)+b(2,2)", Gb("合 计"), "1");
        EXPECT_EQ(qv::test::Text(f, "Dqzb"), "A(1,1)+B(2,2)") << "typed in upper case";
        Click(f, "Dqadd");
        // Decimals left empty count as 0.
        Type(f, "A(3,1)", Gb("成本"), "");
        Click(f, "Dqadd");
        // The same formula under another name is still a repeat, so the list stays at two.
        Type(f, "A(3,1)", "again", "0");
        Click(f, "Dqadd");
        ASSERT_EQ(Formulas(f), (std::vector<std::string>{"A(1,1)+B(2,2)", "A(3,1)"}));
        EXPECT_EQ(Utf8(f.Chosen(1).Name), "合计") << "blanks removed";
        EXPECT_EQ(f.Chosen(2).Decimals, 0);

        // Replacing the current row, then moving it up and down.
        auto& list = Find<qv::TKvlStringGrid>(f, "JGGrid");
        list.SetRow(2);
        // The click loads the current row into the edits; the replacement below then acts on that
        // row.
        f.JGGridClick();
        EXPECT_EQ(qv::test::Text(f, "Dqzb"), "A(3,1)");
        Type(f, "A(2,2)", "b", "4");
        Click(f, "Dqth");
        EXPECT_EQ(f.Chosen(2).Formula, "A(2,2)");
        EXPECT_EQ(f.Chosen(2).Decimals, 4);
        // The current row moves along with its indicator, from 2 to 1, so a further click acts on
        // the same one.
        Click(f, "Up");
        EXPECT_EQ(Formulas(f), (std::vector<std::string>{"A(2,2)", "A(1,1)+B(2,2)"}));
        EXPECT_EQ(list.Row(), 1);
        EXPECT_EQ(list.GetCells(0, 1), "1") << "the numbers stay";
        // The indicator is already at the top, so Up must change nothing; Down then restores the
        // first order.
        Click(f, "Up");
        Click(f, "Down");
        EXPECT_EQ(Formulas(f), (std::vector<std::string>{"A(1,1)+B(2,2)", "A(2,2)"}));
        // A double click removes the current row.
        list.SetRow(1);
        f.JGGridDblClick();
        EXPECT_EQ(Formulas(f), (std::vector<std::string>{"A(2,2)"}));
        EXPECT_EQ(list.GetCells(0, 1), "1");
        // After the removal the edits follow to the indicator that took the row.
        EXPECT_EQ(qv::test::Text(f, "Dqzb"), "A(2,2)");
        Click(f, "OK");
    });
    ASSERT_EQ(count, 1);
    EXPECT_EQ(columns[0].Name, "b");
}

TEST_F(TPickZbTest, CancelKeepsTheListAndTheLimitHolds) {
    std::vector<QueryColumn> columns(2);
    // The compiled texts are mere markers: finding them unchanged afterwards shows that leaving
    // did not compile the formulas again.
    columns[0] = {Gb("一"), "A(1,1)", "x", 1};
    columns[1] = {Gb("二"), "A(2,1)", "y", 2};
    const std::vector<QueryColumn> before = columns;
    EXPECT_EQ(Run(columns, 12, [&](TPickZb& f) {
                  EXPECT_EQ(f.Count(), 2);
                  EXPECT_EQ(qv::test::Text(f, "Dqzbm"), Gb("一")) << "the first indicator shown";
                  // One indicator is removed and one added, so the count is 2 either way; the
                  // formulas compared below tell whether the list was really kept.
                  f.JGGridDblClick();
                  TakeRow(f, 3);
                  Click(f, "Exit");
              }),
              2);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].Formula, before[0].Formula);
    EXPECT_EQ(columns[1].Compiled, "y");

    std::vector<QueryColumn> full;
    EXPECT_EQ(Run(full, 12, [&](TPickZb& f) {
                  for (int k = 1; k <= 13; ++k) {
                      // The number added makes 13 different formulas, since a repeated one would
                      // be dropped before the limit is met.
                      Type(f, "A(1,1)+" + std::to_string(k), "K", "0");
                      Click(f, "Dqadd");
                  }
                  EXPECT_EQ(f.Count(), 12);
                  // The limit holds for a row taken from a table as well as for a typed formula.
                  TakeRow(f, 1);
                  EXPECT_EQ(f.Count(), 12);
                  Click(f, "OK");
              }),
              12);
}

// A table directory there but not read is named, not called a wrong formula, and nothing is
// taken, from a table's rows or typed.
TEST_F(TPickZbTest, ATableDirectoryThatDidNotReadIsNamedAndNothingIsTaken) {
    const std::string path = qv::Context().ParaFolder + "BT.FHB";
    const std::string whole = machine.ReadFile(path);
    std::vector<QueryColumn> columns;
    Run(columns, 12, [&](TPickZb& f) {
        // The file is spoilt while the picker is already open, so the fault meets the taking of an
        // indicator and not the opening. Its length stays the same.
        machine.WriteFile(path, std::string(whole.size(), 'x'));
        dialogs.Answer(qv::ui::mrOk);
        TakeRow(f, 2);
        dialogs.Answer(qv::ui::mrOk);
        Type(f, "A(1,1)", "X", "2");
        Click(f, "Dqadd");
        EXPECT_EQ(f.Count(), 0);
        // Made whole again before leaving, so the two messages expected below come from the two
        // attempts alone.
        machine.WriteFile(path, whole);
        Click(f, "Exit");
    });
    EXPECT_TRUE(columns.empty());
    ASSERT_EQ(dialogs.Messages().size(), 2U);
    for (const qv::test::ShownMessage& message : dialogs.Messages()) {
        EXPECT_EQ(message.Trimmed(), path + Gb("读文件错!"));
    }
}

TEST_F(TPickZbTest, AnIncompleteTaskDoesNotOpenThePicker) {
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string message;
    };
    const std::string path = qv::Context().ParaFolder + "BT.FHB";
    const std::string whole = machine.ReadFile(path);
    // The order of the cases does not matter to the last one: it writes the directory from the
    // saved copy, which undoes the empty one before it.
    const std::vector<Case> cases = {
        {"a table without columns", [] { qv::test::WriteBaseTables({qv::test::BaseTable("甲", 2, 2), qv::test::BaseTable("乙", 2, 0)}); },
         "(B)表报表参数不全"},
        {"no tables", [] { qv::test::WriteBaseTables({}); }, "当前任务没有报表参数,不能挑选指标"},
        // There but refused: no task without tables.
        {"a directory whose signature is overwritten",
         [&] { machine.WriteFile(path, std::string(whole).replace(2, 10, "XXXXXXXXXX")); }, "(" + path + ")文件已损坏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Done before Execute, which must refuse to open the picker instead of showing it half
        // filled.
        c.damage();
        dialogs.Answer(qv::ui::mrOk);
        std::vector<QueryColumn> columns(1);
        columns[0].Formula = "A(1,1)";
        auto picker = qv::ui::NewForm<TPickZb>();
        // A refusal returns 0 although one indicator was passed in, unlike leaving the picker,
        // which returns the old count. The caller's vector is untouched.
        EXPECT_EQ(picker->Execute(columns, 1, 12), 0);
        EXPECT_FALSE(picker->Confirmed());
        EXPECT_EQ(columns[0].Formula, "A(1,1)");
        EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), c.message);
    }
}

}  // namespace
}  // namespace orvenda
