// The single-table manager through Sumbrant's 单表管理 entry, as a person uses it: a new result
// named, typed in the editor, saved and reopened (also after the header changed); results
// merged (a fixed table summed row by row, floating rows in list order, an existing target
// overwritten only after Yes, the name stored upper case, and under the read-fault sweep); the
// definition form opened per page and on a task without single tables; an incomplete table
// refused.

#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>

#include "aggregation/shell/FormEntries.h"
#include "aggregation/single/SingleResultData.h"
#include "aggregation/single/editor/tests/SingleEditorFixture.h"
#include "aggregation/single/form/TDBDY.h"
#include "aggregation/single/manager/TDBGL.h"

#include "platform/files/FileIo.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "testing/ReadFaultSweep.h"
#include "testing/SaveWays.h"

namespace qv::sumbrant {
namespace {

using namespace test::form_names;
using test::kSingFolder;
using test::ResultCell;

class TDBGLTest : public test::SingleEditorFixture {
protected:
    void SetUp() override {
        SingleEditorFixture::SetUp();
        // Table 4: fixed, 3 rows of one number column.
        test::PutSingleTable(4, test::SingleRecord("三行表", 3, 1),
                             {test::SingleColumn("项目", 'W', 20), test::SingleColumn("金额", 'F', 12, 2)},
                             {test::SingleRow("甲", "1"), test::SingleRow("乙", "2"), test::SingleRow("丙", "3")});
        RegisterSingleTableManager();
    }
    void TearDown() override { Forms().SingleTableManager = nullptr; }

    void Manage(const std::function<void(TDBGL&)>& script) {
        Drive<TDBGL>("TDBGL", [&](TDBGL& f) { script(f); });
        Forms().SingleTableManager();
    }
    static void ChooseTab(TDBGL& f, int tab) { Find<TCEOTabControl>(f, "DbGlTab").TabBar()->setCurrentIndex(tab); }
    static void ChooseTable(TDBGL& f, int row) {
        f.Tables().SetRow(row);
        f.XZDBClick();
    }
    static std::vector<std::string> Rows(TMyStringGrid& grid, int col = 1) {
        std::vector<std::string> rows;
        for (int r = 1; r <= grid.AvRow(); ++r) rows.push_back(Utf8(grid.GetCells(col, r)));
        return rows;
    }
    void Name(const std::string& typed, std::string* proposed = nullptr) {
        dialogs.OnForm("TGET_FILE_NAME", [typed, proposed](ui::TForm& d) {
            if (proposed != nullptr) *proposed = Find<QLineEdit>(d, "Edit").text().toStdString();
            test::SetText(d, "Edit", typed);
            test::Click(d, "OK");
        });
    }
    static std::vector<std::string> Stored(int table, const std::string& name) {
        const TableParamRecord record = ReadSingleTables(kSingFolder).value()[static_cast<std::size_t>(table - 1)];
        const SingleResultLayout layout = ReadSingleResultLayout(kSingFolder, table, record, 200);
        SingleResultRecords records;
        EXPECT_TRUE(ReadSingleResultRecords(kSingFolder, name, layout, records)) << name;
        std::vector<std::string> cells;
        for (int r = 0; r < records.Count; ++r) {
            for (const FieldDescriptor& f : layout.Fields) {
                cells.push_back(Utf8(SingleFieldText(f, {records.Record(r), static_cast<std::size_t>(records.Length)}, 2)));
            }
        }
        return cells;
    }
};

TEST_F(TDBGLTest, ANewResultIsNamedTypedSavedAndReopenedAlsoAfterTheHeaderChanged) {
    std::string proposed;
    Manage([&](TDBGL& f) {
        EXPECT_EQ(f.CurrentTab(), TDBGL::kEditTab);
        EXPECT_EQ(Rows(f.Tables()), (std::vector<std::string>{" 001.收支单表", " 002.名单", " 003.未完", " 004.三行表"}));
        EXPECT_EQ(Rows(f.Results()), (std::vector<std::string>{"编辑新结果"}));
        Name("new 1", &proposed);
        dialogs.OnForm("TDB_BJ", [&](ui::TForm& form) {
            auto& e = dynamic_cast<TDB_BJ&>(form);
            EXPECT_EQ(e.ResultName(), "NEW1.001");
            Type(Fixed(e), 2, 3, "8.5");
            test::Click(e, "OK");
            e.Close();
        });
        test::Click(f, "Start");
        EXPECT_EQ(Rows(f.Results()).front(), "NEW1     001") << "the list is filled again";
        f.Results().SetRow(1);
        dialogs.OnForm("TDB_BJ", [&](ui::TForm& form) {
            EXPECT_EQ(CellsOne(dynamic_cast<TDB_BJ&>(form))[0], "8.500");
            form.Close();
        });
        test::Click(f, "Start");
    });
    EXPECT_EQ(proposed, "DBJG03");
    // A text column put in front of the numbers: the reopened result keeps its records, the text
    // is empty and the numbers are 0 as the field-pointer rule has it; a number column added at
    // the end leaves the numbers where they were.
    test::WriteItems(kSingFolder, "DBBHBT.004", kHeaderColumnItemLength,
                     std::vector<HeaderColumnItem>{test::SingleColumn("项目", 'W', 20), test::SingleColumn("名称", 'C', 6),
                                                   test::SingleColumn("金额", 'F', 12, 2)});
    test::WriteResult("OLD.004", {test::ResultField(kFieldDouble, 8, 1, 2)}, {{{"", 1}}, {{"", 2}}, {{"", 3}}}, 3, 1);
    TableParamRecord record = test::SingleRecord("三行表", 3, 2);
    ASSERT_TRUE(WriteSingleTable(kSingFolder, 4, record));
    Manage([&](TDBGL& f) {
        ChooseTable(f, 4);
        f.Results().SetRow(1);
        dialogs.OnForm("TDB_BJ", [&](ui::TForm& form) {
            auto& e = dynamic_cast<TDB_BJ&>(form);
            EXPECT_EQ(Fixed(e).GetCells(1, 1), "");
            EXPECT_EQ(Fixed(e).GetCells(2, 1), "0.00");
            form.Close();
        });
        test::Click(f, "Start");
    });
    EXPECT_EQ(Stored(4, "OLD.004"), (std::vector<std::string>{"", "0.00", "", "0.00", "", "0.00"}));
    test::WriteItems(kSingFolder, "DBBHBT.004", kHeaderColumnItemLength,
                     std::vector<HeaderColumnItem>{test::SingleColumn("项目", 'W', 20), test::SingleColumn("金额", 'F', 12, 2),
                                                   test::SingleColumn("新增", 'F', 12, 2)});
    test::WriteResult("OLD.004", {test::ResultField(kFieldDouble, 8, 1, 2)}, {{{"", 1}}, {{"", 2}}, {{"", 3}}}, 3, 1);
    Manage([&](TDBGL& f) {
        ChooseTable(f, 4);
        f.Results().SetRow(1);
        dialogs.OnForm("TDB_BJ", [&](ui::TForm& form) { form.Close(); });
        test::Click(f, "Start");
    });
    EXPECT_EQ(Stored(4, "OLD.004"), (std::vector<std::string>{"1.00", "0.00", "2.00", "0.00", "3.00", "0.00"}));
}

TEST_F(TDBGLTest, ANameThatIsNoResultNameAndAnIncompleteTableAreRefused) {
    Manage([&](TDBGL& f) {
        // Table 1's header must not become a result, nor a result pass for the program's files.
        for (const char* name : {"DBBHBT", "dbbzbtx", "QH3SING", "LSDATA", "BT", "A.B", "..\\X"}) {
            SCOPED_TRACE(name);
            Name(name);
            dialogs.Answer(ui::mrOk);
            test::Click(f, "Start");
            EXPECT_TRUE(Contains(MessageTexts().back(), "结果文件名错"));
        }
        ChooseTable(f, 3);
        Name("R");
        dialogs.Answer(ui::mrOk);
        test::Click(f, "Start");
        EXPECT_TRUE(Contains(MessageTexts().back(), "报表参数不全"));
    });
    EXPECT_FALSE(std::filesystem::exists(machine.Host(std::string(kSingFolder) + "R.003")));
}

// A new result of a table whose horizontal header is cut inside its last item: the header is
// named as not read, not taken for parameters missing, and nothing is made.
TEST_F(TDBGLTest, AHeaderThatDidNotReadIsNamedNotTakenForParametersMissing) {
    const std::string header = std::string(kSingFolder) + "DBBHBT.001";
    const std::filesystem::path host = machine.Host(header);
    std::filesystem::resize_file(host, std::filesystem::file_size(host) - 10);
    Manage([&](TDBGL& f) {
        ChooseTable(f, 1);
        Name("R");
        dialogs.Answer(ui::mrOk);
        test::Click(f, "Start");
        EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), Utf8(header) + "读文件错!");
    });
    EXPECT_FALSE(std::filesystem::exists(machine.Host(std::string(kSingFolder) + "R.001")));
}

TEST_F(TDBGLTest, MergedResultsAddFixedRowsAndAppendFloatingRowsInListOrder) {
    test::WriteResult("A.004", {test::ResultField(kFieldDouble, 8, 1, 2)}, {{{"", 1}}, {{"", 2}}, {{"", 3}}}, 3, 1);
    test::WriteResult("B.004", {test::ResultField(kFieldDouble, 8, 1, 2)}, {{{"", 10}}, {{"", 20}}}, 2, 1);
    const std::vector<FieldDescriptor> floating{test::ResultField(kFieldScaled32, 4, 1), test::ResultField(kFieldText, 10, 5),
                                                test::ResultField(kFieldDouble, 8, 16, 2)};
    test::WriteResult("X.002", floating, {{{"", 1}, {"X1", 0}, {"", 1.5}}}, 0, 3);
    test::WriteResult("Y.002", floating, {{{"", 2}, {"Y1", 0}, {"", 2.5}}, {{"", 3}, {"Y2", 0}, {"", 3.5}}}, 0, 3);
    Manage([&](TDBGL& f) {
        ChooseTab(f, TDBGL::kMergeTab);
        ChooseTable(f, 4);
        EXPECT_EQ(Rows(f.Results()), (std::vector<std::string>{"A        004", "B        004"}));
        f.Results().SetXzMark(0, 1);
        f.Results().SetXzMark(1, 2);
        Name("sum");
        test::Click(f, "Start");

        ChooseTable(f, 2);
        f.Results().SetXzMark(1, 1);  // Y first in the list order: X then Y whatever the ticking
        f.Results().SetXzMark(0, 2);
        Name("all");
        test::Click(f, "Start");

        EXPECT_EQ(Stored(2, "ALL.002"),
                  (std::vector<std::string>{"1", "X1", "1.50", "2", "Y1", "2.50", "3", "Y2", "3.50"}));

        // Merging again under an existing name asks: No keeps it, Yes replaces it.
        ChooseTable(f, 2);
        ASSERT_EQ(Rows(f.Results()), (std::vector<std::string>{"ALL      002", "X        002", "Y        002"}));
        for (int answer : {ui::mrNo, ui::mrYes}) {
            f.Results().SetXzMark(1, 1);
            Name("ALL");
            dialogs.Answer(answer);
            test::Click(f, "Start");
            EXPECT_TRUE(Contains(MessageTexts().back(), "(ALL.002)结果已存在,覆盖吗?"));
            EXPECT_EQ(Stored(2, "ALL.002").size(), answer == ui::mrNo ? 9u : 3u);
        }

        // The result asked about is held from the question to the merge's commit: another
        // program that saves it while the question stands (in place, or whole) is refused and
        // told it is in use, or its save is still there afterwards.
        const std::string path = Context().SingFolder + "ALL.002";
        for (const test::SaveWay way : {test::SaveWay::InPlace, test::SaveWay::Whole}) {
            SCOPED_TRACE(test::SaveWayName(way));
            ChooseTable(f, 2);
            f.Results().SetXzMark(1, 1);
            Name("ALL");
            test::WayEnd end = test::WayEnd::Failed;
            dialogs.AnswerAfter([&] { end = test::ChangeInAnotherProgram(way, path, machine.Host(path)); }, ui::mrYes);
            test::Click(f, "Start");
            if (test::OtherWasRefused(way, end, path, machine.Host(path))) {
                EXPECT_EQ(Stored(2, "ALL.002").size(), 3u);
            }
        }
    });
    EXPECT_EQ(Stored(4, "SUM.004"), (std::vector<std::string>{"11.00", "22.00", "3.00"}));
    EXPECT_EQ(Stored(2, "ALL.002"), (std::vector<std::string>{"1", "X1", "1.50"}));
}

// 结果合并 of table 4's two results into a new one, with each read failing in turn and each file
// of the tables' folder damaged: it names what did not read and writes no result, or writes what
// the clean run writes.
TEST_F(TDBGLTest, MergingSaysWhatDidNotReadOrWritesWhatACleanRunWrites) {
    test::WriteResult("A.004", {test::ResultField(kFieldDouble, 8, 1, 2)}, {{{"", 1}}, {{"", 2}}, {{"", 3}}}, 3, 1);
    test::WriteResult("B.004", {test::ResultField(kFieldDouble, 8, 1, 2)}, {{{"", 10}}, {{"", 20}}}, 2, 1);
    const std::filesystem::path folder = machine.Host(kSingFolder);
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {folder});
    sweep.run = [] {
        test::ScriptedDialogs run;
        run.CloseEveryUnansweredBox();
        test::SweepOutcome outcome{true, {}, ""};  // a manager that did not open merged nothing
        run.OnFormIfShown("TDBGL", [&](ui::TForm& form) {
            auto& f = dynamic_cast<TDBGL&>(form);
            ChooseTab(f, TDBGL::kMergeTab);
            ChooseTable(f, 4);
            for (int i = 0; i < f.Results().AvRow(); ++i) f.Results().SetXzMark(i, i + 1);
            // Told that the results did not list, a person merges nothing.
            if (run.Messages().empty()) {
                run.OnFormIfShown("TGET_FILE_NAME", [](ui::TForm& d) {
                    test::SetText(d, "Edit", "SUM");
                    test::Click(d, "OK");
                });
                outcome.failed = !f.MergeResults(4);
            }
            f.Close();
        });
        Forms().SingleTableManager();
        outcome.messages = test::MessageTexts(run.Messages());
        return outcome;
    };
    sweep.written = {folder / "SUM.004"};
    test::RunReadFaultSweep(sweep);
}

// A table keeps its one name in the list after a definition was saved, its report number aside.
TEST_F(TDBGLTest, ATableKeepsItsNameInTheListAfterItsDefinitionChanged) {
    Manage([&](TDBGL& f) {
        const std::vector<std::string> before = Rows(f.Tables());
        EXPECT_EQ(before[0], " 001.收支单表") << "table 1 has the report number D01";
        ChooseTab(f, TDBGL::kDefineTab);
        f.Tables().SetRow(1);
        dialogs.OnForm("TDBDY", [&](ui::TForm& form) {
            test::SetText(form, "BtBzdw", Gb("统计科"));
            dialogs.Answer(ui::mrYes);
            test::Click(form, "Save");
            form.Close();
        });
        f.Results().SetRow(1);
        test::Click(f, "Start");
        std::vector<std::string> after = Rows(f.Tables());
        ASSERT_EQ(after.size(), before.size() + 1) << "with the new-table row";
        EXPECT_EQ(after.back(), " 005.");
        after.pop_back();
        EXPECT_EQ(after, before);
    });
}

TEST_F(TDBGLTest, TheDefinitionTabOpensTheFormOnThePageAndATaskWithoutTablesStartsThere) {
    std::vector<std::pair<std::string, int>> opened;  // (caption, page shown)
    auto define = [&] {
        dialogs.OnForm("TDBDY", [&opened](ui::TForm& form) {
            opened.emplace_back(Utf8(form.Caption()), dynamic_cast<TDBDY&>(form).CurrentPage());
            form.Close();
        });
    };
    Manage([&](TDBGL& f) {
        ChooseTable(f, 4);
        ChooseTab(f, TDBGL::kDefineTab);
        EXPECT_EQ(Rows(f.Results()).size(), 7u);
        EXPECT_EQ(Rows(f.Tables()).back(), " 005.") << "the new-table row";
        EXPECT_EQ(f.Tables().Row(), 4);
        define();
        f.Results().SetRow(3);
        test::Click(f, "Start");
        ChooseTab(f, TDBGL::kEditTab);
        EXPECT_EQ(Rows(f.Tables()).size(), 4u) << "the new-table row goes with the tab";
        EXPECT_EQ(f.Tables().Row(), 4);
        EXPECT_EQ(Rows(f.Results()), (std::vector<std::string>{"编辑新结果"})) << "table 4's results";
    });
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(Contains(opened[0].first, "004.三行表")) << opened[0].first;
    EXPECT_EQ(opened[0].second, TDBDY::kRowsPage);

    for (const char* name : {"BT.DBB", "DBBHBT.001", "DBBZBT.001", "DBBHBT.002", "DBBHBT.003", "DBBHBT.004", "DBBZBT.004"}) {
        std::filesystem::remove(machine.Host(std::string(kSingFolder) + name));
    }
    Manage([&](TDBGL& f) {
        EXPECT_EQ(f.CurrentTab(), TDBGL::kDefineTab);
        EXPECT_EQ(Rows(f.Tables()), (std::vector<std::string>{" 001."}));
        define();
        test::Click(f, "Start");
    });
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(Contains(opened[1].first, "001.")) << opened[1].first;
    EXPECT_EQ(opened[1].second, TDBDY::kTitlesPage);
}

// BT.DBB that did not read: the manager names it and does not open on no tables; a read that
// fails as 参数定义 starts names it and opens no definition on a blank record, which its save
// would write over the table's.
TEST_F(TDBGLTest, ASingleTableDirectoryThatDidNotReadIsNamedAndTakenForNone) {
    const std::string directory = Utf8(std::string(kSingFolder)) + "BT.DBB读文件错!";
    files::FaultInjector::FailNth(files::FileOp::Read, 1, true);
    dialogs.Answer(ui::mrOk);
    Forms().SingleTableManager();
    files::FaultInjector::Clear();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(Utf8(dialogs.Messages()[0].Trimmed()), directory);
    EXPECT_TRUE(dialogs.Forms().empty());

    const std::string before = machine.ReadFile(std::string(kSingFolder) + "BT.DBB");
    Manage([&](TDBGL& f) {
        ChooseTable(f, 4);
        ChooseTab(f, TDBGL::kDefineTab);
        dialogs.Answer(ui::mrOk);
        files::FaultInjector::FailNth(files::FileOp::Read, 1, true);
        test::Click(f, "Start");
        files::FaultInjector::Clear();
        EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), directory);
    });
    EXPECT_EQ(dialogs.Forms(), std::vector<std::string>{"TDBGL"});
    EXPECT_EQ(machine.ReadFile(std::string(kSingFolder) + "BT.DBB"), before);
}

}  // namespace
}  // namespace qv::sumbrant
