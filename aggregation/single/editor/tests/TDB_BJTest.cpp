// The single-table editor over fixture tables: a fixed result typed, saved and reopened with
// each cell's decimals; floating rows saved exactly up to the last one with anything in it; the
// save question on leaving a result and a failed write; audit, compute, extraction and the
// row/column command with the lines they could not run named, an extraction that changed no cell
// leaving the result unchanged; printing to PDF.

#include <cstdlib>

#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/single/SingleResultData.h"
#include "aggregation/single/editor/tests/SingleEditorFixture.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/ui/FormControls.h"
#include "testing/FolderBytes.h"
#include "testing/EditorSweep.h"
#include "testing/FormGeometry.h"
#include "testing/ReadFaultSweep.h"
#include "testing/Keyboard.h"
#include "testing/OtherProgram.h"
#include "testing/PdfText.h"
#include "testing/TypedCellCases.h"

namespace qv::sumbrant {
namespace {

using namespace test::form_names;
using test::kSingFolder;

class TDB_BJTest : public test::SingleEditorFixture {
protected:
    void TearDown() override { files::FaultInjector::Clear(); }

    // Result `name` of table n read back as its cells (numbers with 2 decimals).
    static std::vector<std::string> Stored(int table, const std::string& name) {
        TableParamRecord record = ReadSingleTables(kSingFolder).value()[static_cast<std::size_t>(table - 1)];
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
    void Command(const std::string& text) {
        dialogs.OnForm("TGET_HLYSGS", [text](ui::TForm& d) {
            test::SetText(d, "HYLYML", text);
            test::Click(d, "OK");
        });
    }
};

TEST_F(TDB_BJTest, AFixedResultIsLaidOutTypedSavedAndReopenedWithEachCellsDecimals) {
    Edit(1, "NEW.001", [&](TDB_BJ& f) {
        EXPECT_EQ(Find<QLabel>(f, "Zbt").text().toStdString(), "收支单表");
        EXPECT_EQ(Find<QComboBox>(f, "BBList").currentText().toStdString(), " 001.D01 收支单表");
        EXPECT_TRUE(Find<QWidget>(f, "SzTable").isVisible());
        EXPECT_FALSE(Find<QWidget>(f, "DbTable").isVisible());
        TKvlDataGrid& g = Fixed(f);
        EXPECT_EQ(g.FixedRows(), 2) << "structure Y numbers the data columns";
        EXPECT_EQ(g.GetCells(2, 1), "1");
        EXPECT_EQ(Utf8(g.GetCells(0, 3)), "主营");
        EXPECT_EQ(g.GetCells(1, 3), "1");
        EXPECT_EQ(CellsOne(f), (std::vector<std::string>{"0.000", "0.000", "", "0.00", "0", ""}));
        Type(g, 2, 3, "12.3456");
        Type(g, 3, 4, " 7 ");
        Type(g, 4, 3, Gb("一二三四五"));  // 10 bytes into a field of 8
        test::Click(f, "OK");
        EXPECT_FALSE(g.MyModify());
    });
    EXPECT_EQ(Stored(1, "NEW.001"), (std::vector<std::string>{"12.35", "0.00", "一二三四", "0.00", "7.00", ""}));
    Edit(1, "NEW.001", [&](TDB_BJ& f) {
        // 2 decimals in the column, 3 in the row: the larger shows.
        EXPECT_EQ(CellsOne(f), (std::vector<std::string>{"12.346", "0.000", "一二三四", "0.00", "7", ""}));
        EXPECT_EQ(Find<QComboBox>(f, "JGList").currentText().toStdString().substr(0, 14), " NEW.001      ");
    });
}

// What is typed shows, once the cell is left, as it will be saved: a number with its cell's
// decimals (in a floating table its column's), an integer as the whole number, a text as typed.
TEST_F(TDB_BJTest, ATypedCellShowsAsItWillBeSavedOnceLeft) {
    // Fixed table 1: 主营 has 3 decimals; column 2 has 2, column 3 none, column 4 is text.
    const test::TypedCellCase fixed[] = {
        {2, 3, "400", Qt::Key_Return, "400.000"},
        {3, 4, "2.5", Qt::Key_Up, "3"},
        {4, 3, "12", Qt::Key_Down, "12"},
        {2, 4, "1.006", Qt::Key_Return, "1.01"},
    };
    Edit(1, "NEW.001", [&](TDB_BJ& f) {
        test::TypeCellCases(f, Fixed(f), fixed);
        test::Click(f, "OK");
    });
    EXPECT_EQ(Stored(1, "NEW.001"), (std::vector<std::string>{"400.00", "0.00", "12", "1.01", "3.00", ""}));
    // Floating table 2: an integer, a text and a number column of 2 decimals.
    const test::TypedCellCase floating[] = {
        {0, 1, "007", Qt::Key_Return, "7"},
        {1, 1, "33", Qt::Key_Return, "33"},
        {2, 1, "5", Qt::Key_Return, "5.00"},
    };
    Edit(2, "LIST.002", [&](TDB_BJ& f) {
        test::TypeCellCases(f, Floating(f), floating);
        test::Click(f, "OK");
    });
    EXPECT_EQ(Stored(2, "LIST.002"), (std::vector<std::string>{"7", "33", "5.00"}));
}

TEST_F(TDB_BJTest, FloatingRowsAreSavedUpToTheLastOneWithAnythingInIt) {
    Edit(2, "LIST.002", [&](TDB_BJ& f) {
        ASSERT_TRUE(f.Floating());
        ParaEditGrid& g = Floating(f);
        g.SetRowCount(6);  // as typing past the last row grows it
        EXPECT_FALSE(Find<QWidget>(f, "RLT").isEnabled());
        Type(g, 1, 1, "A");
        Type(g, 2, 1, "1.5");
        Type(g, 1, 3, "C");
        Type(g, 0, 4, "4");
        test::Click(f, "OK");
    });
    // The empty second row is kept as a record of empty fields; nothing after row 4.
    EXPECT_EQ(Stored(2, "LIST.002"),
              (std::vector<std::string>{"0", "A", "1.50", "0", "", "0.00", "0", "C", "0.00", "4", "", "0.00"}));
    Edit(2, "LIST.002", [&](TDB_BJ& f) {
        ParaEditGrid& g = Floating(f);
        EXPECT_EQ(g.GetCells(1, 3), "C");
        // Rows 3 and 4 emptied: they are gone after the save, not brought back.
        for (int c = 0; c < 3; ++c) {
            Type(g, c, 3, "");
            Type(g, c, 4, "");
        }
        test::Click(f, "OK");
    });
    EXPECT_EQ(Stored(2, "LIST.002"), (std::vector<std::string>{"0", "A", "1.50", "0", "", "0.00"}));
}

TEST_F(TDB_BJTest, LeavingAModifiedResultAsksAndAFailedWriteKeepsTheEdits) {
    test::WriteResult("B.001", {}, {{{"", 1}, {"", 2}}, {{"", 3}, {"", 4}}}, 2, 3, 16);
    Edit(1, "A.001", [&](TDB_BJ& f) {
        auto& results = Find<QComboBox>(f, "JGList");
        ASSERT_EQ(results.count(), 2);
        Type(Fixed(f), 2, 3, "5");
        dialogs.Answer(ui::mrCancel);
        results.setCurrentIndex(1);
        EXPECT_EQ(f.ResultName(), "A.001") << "Cancel stays";
        EXPECT_EQ(results.currentIndex(), 0);
        EXPECT_TRUE(Contains(MessageTexts().back(), "(A.001)被修改,存盘吗?"));

        // A write that fails and a full disk alike name the file that was not written.
        for (const std::function<void()>& fault : std::vector<std::function<void()>>{
                 [] { files::FaultInjector::FailNth(files::FileOp::Write, 1, true); },
                 [] { files::FaultInjector::DiskFullAfter(0); }}) {
            fault();
            dialogs.Answer(ui::mrYes);
            dialogs.Answer(ui::mrOk);
            results.setCurrentIndex(1);
            files::FaultInjector::Clear();
            EXPECT_TRUE(Contains(MessageTexts().back(), std::string(kSingFolder) + "A.001写文件错!")) << MessageTexts().back();
            EXPECT_EQ(f.ResultName(), "A.001");
            EXPECT_TRUE(Fixed(f).MyModify()) << "still to be saved";
        }

        dialogs.Answer(ui::mrYes);
        results.setCurrentIndex(1);
        EXPECT_EQ(f.ResultName(), "B.001");
        // B has no descriptors: its doubles go to the number columns in order.
        EXPECT_EQ(CellsOne(f), (std::vector<std::string>{"1.000", "2.000", "", "3.00", "4", ""}));

        // Table 3 has no vertical header: refused, the list put back.
        auto& tables = Find<QComboBox>(f, "BBList");
        ASSERT_EQ(tables.count(), 3);
        dialogs.Answer(ui::mrOk);
        tables.setCurrentIndex(2);
        EXPECT_TRUE(Contains(MessageTexts().back(), "(003)表报表参数不全,不能编辑"));
        EXPECT_EQ(tables.currentIndex(), 0);

        // Table 2 has no result of stem B: it shows its default result.
        tables.setCurrentIndex(1);
        EXPECT_TRUE(f.Floating());
        EXPECT_EQ(f.ResultName(), "DBJG03.002");
    });
    EXPECT_EQ(Stored(1, "A.001")[0], "5.00");
}

// Escape leaves the editor at once, over a fixed or a floating table: straight away with nothing
// changed, through the save question after a value typed, whether entered (the next cell open for
// typing) or still in its cell.
TEST_F(TDB_BJTest, EscapeClosesAtOnceAskingFirstAboutATypedValue) {
    for (const auto& [table, result] : {std::pair{1, "A.001"}, std::pair{2, "LIST.002"}}) {
        const std::string name = result;
        std::string opened;  // the result as opening it made it
        for (const std::string typed : {"", "55\r", "55"}) {
            SCOPED_TRACE(name + " " + typed);
            Edit(table, name, [&](TDB_BJ& f) {
                const test::EscapeOutcome outcome =
                    test::EscapeAfterTyping(dialogs, f, typed, typed.empty() ? ui::mrNone : ui::mrNo);
                EXPECT_TRUE(outcome.closed) << "the first Escape";
                EXPECT_EQ(outcome.messages, typed.empty() ? std::vector<std::string>{}
                                                          : std::vector<std::string>{"(" + name + ")被修改,存盘吗?"});
            });
            if (typed.empty()) opened = machine.ReadFile(std::string(kSingFolder) + name);
        }
        EXPECT_EQ(machine.ReadFile(std::string(kSingFolder) + name), opened) << "answered No";
    }
}

TEST_F(TDB_BJTest, AuditShowsTheFirstFailureAloneAndNamesTheLinesItCouldNotRun) {
    test::WriteResult("R.001", {}, {{{"", 1}, {"", 2}}, {{"", 3}, {"", 9}}}, 2, 3, 16);
    // The failing rule is named as written: upper case, without blanks or its list.
    const struct {
        std::vector<std::string> rules;
        const char* said;
    } failing[] = {
        {{"// 注释", "L1>=[0]", "L2<[5]"}, "L2<[5] 第(2)行不满足"},
        {{"h2 = 1 + [2] {1~2}"}, "H2=1+[2] 第(2)栏不满足"},
        {{"D2.2 <> [9]", "L2<[5]"}, "D2.2<>[9] 不满足"},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.said);
        const std::size_t before = MessageTexts().size();
        WriteFormulas(SingleFile::Audit, 1, c.rules);
        Edit(1, "R.001", [&](TDB_BJ& f) {
            dialogs.Answer(ui::mrOk);
            test::Click(f, "RLT");
        });
        ASSERT_EQ(MessageTexts().size(), before + 1);
        EXPECT_EQ(text::Trim(MessageTexts().back()), c.said);
    }
    const std::size_t before = MessageTexts().size();
    WriteFormulas(SingleFile::Audit, 1, {"L1>=[0]", "L2>=[0]"});
    Edit(1, "R.001", [&](TDB_BJ& f) { test::Click(f, "RLT"); });
    EXPECT_EQ(MessageTexts().size(), before) << "all hold: nothing shown";
    WriteFormulas(SingleFile::Audit, 1, {"Q1=2", "L1>=[0]"});
    Edit(1, "R.001", [&](TDB_BJ& f) {
        dialogs.Answer(ui::mrOk);
        test::Click(f, "RLT");
    });
    ASSERT_EQ(MessageTexts().size(), before + 1);
    EXPECT_TRUE(Contains(MessageTexts().back(), "Q1=2")) << "a rule not run does not pass for one that held";
}

TEST_F(TDB_BJTest, ComputeExtractionAndTheRowColumnCommandRewriteTheNumberCells) {
    test::WriteResult("R.001", {}, {{{"", 1}, {"", 2}}, {{"", 3}, {"", 4}}}, 2, 3, 16);
    test::WriteResult("DBJG03.002", {}, {{{"", 70}, {"", 80}}}, 1, 2, 16);
    WriteFormulas(SingleFile::Compute, 1, {"L2=1*[2.5]"});
    WriteFormulas(SingleFile::Extraction, 1, {"T2.1=[0.5]+[1]", "T1.2", "T1.1=#2T1.1", "T2.2=#9T1.1"});
    Edit(1, "R.001", [&](TDB_BJ& f) {
        test::Click(f, "CMP");
        EXPECT_EQ(CellsOne(f), (std::vector<std::string>{"1.000", "2.500", "", "3.00", "8", ""}));
        EXPECT_TRUE(Fixed(f).MyModify());

        dialogs.Answer(ui::mrOk);
        test::Click(f, "GET");
        // #2 reads table 2's default result of period 3; a line whose source cannot be read is
        // named and leaves its cell as it was (the 8 stays), a line that does not compile is named.
        EXPECT_EQ(CellsOne(f), (std::vector<std::string>{"70.000", "2.500", "", "1.50", "8", ""}));
        const std::string named = MessageTexts().back();
        EXPECT_TRUE(Contains(named, "T1.2")) << named;
        EXPECT_TRUE(Contains(named, "#9T1.1")) << named;
        EXPECT_FALSE(Contains(named, "#2T1.1")) << named;

        Command("t1.1=[5]");
        test::Click(f, "HLYS");
        EXPECT_EQ(CellsOne(f)[0], "5.000");
        // Typed with a source that cannot be read: named, and the cell keeps its figure.
        dialogs.Answer(ui::mrOk);
        Command("t1.1=#9T1.1");
        test::Click(f, "HLYS");
        EXPECT_TRUE(Contains(MessageTexts().back(), "#9T1.1")) << MessageTexts().back();
        EXPECT_EQ(CellsOne(f)[0], "5.000");
        dialogs.Answer(ui::mrOk);
        Command("xyz");
        Fixed(f).HLYSClick();
        EXPECT_EQ(text::Trim(MessageTexts().back()), "命令错");
        EXPECT_EQ(CellsOne(f)[0], "5.000");
        Command("L2=1+[1]");
        Fixed(f).HLYSClick();
        EXPECT_EQ(CellsOne(f)[1], "6.000");
    });
}

// An extraction that ran no line (every source unreadable) left the cells as they were but marked
// the result changed, so closing asked to save a result nobody changed. Now only a changed cell
// marks it; an extraction that changes one still does.
TEST_F(TDB_BJTest, AnExtractionThatChangesNoCellLeavesTheResultUnchanged) {
    test::WriteResult("R.001", {}, {{{"", 1}, {"", 2}}, {{"", 3}, {"", 4}}}, 2, 3, 16);
    WriteFormulas(SingleFile::Extraction, 1, {"T1.1=#9T1.1", "T2.2=#8T1.1"});
    Edit(1, "R.001", [&](TDB_BJ& f) {
        const std::vector<std::string> cells = CellsOne(f);
        dialogs.Answer(ui::mrOk);  // the lines whose sources could not be read, named
        test::Click(f, "GET");
        EXPECT_TRUE(Contains(MessageTexts().back(), "#9T1.1")) << MessageTexts().back();
        EXPECT_EQ(CellsOne(f), cells);
        EXPECT_FALSE(Fixed(f).MyModify());
        const std::size_t said = dialogs.Messages().size();
        f.Close();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(dialogs.Messages().size(), said) << "closing asks nothing";
    });

    WriteFormulas(SingleFile::Extraction, 1, {"T1.1=[7]", "T2.2=#8T1.1"});
    Edit(1, "R.001", [&](TDB_BJ& f) {
        dialogs.Answer(ui::mrOk);
        test::Click(f, "GET");
        EXPECT_EQ(CellsOne(f)[0], "7.000");
        EXPECT_TRUE(Fixed(f).MyModify());
    });
}

TEST_F(TDB_BJTest, BlockPasteSkipsTheCaptionRowAndPrintingReadsTheGridBack) {
    machine.WriteFile(Context().TempFolder + kDataGridClipFileName, EncodeDataGridClip({2, 2, {1.5, 2.5, 3.5, 4.25}}));
    const std::filesystem::path pdf = machine.Root() / "single.pdf";
    qv::print::PrintIntoFile(print::SharedPrinter(), pdf);
    Edit(1, "P.001", [&](TDB_BJ& f) {
        Fixed(f).FocusCell(2, 3, true);
        Fixed(f).PasteClick();
        EXPECT_EQ(CellsOne(f), (std::vector<std::string>{"1.500", "2.500", "", "3.50", "4", ""}));
        Type(Fixed(f), 4, 4, Gb("备忘"));
        dialogs.OnForm("TPreForm", [](ui::TForm& p) {
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        test::Click(f, "PRN");
        EXPECT_TRUE(test::WorkFilesIn(machine, std::string(kSingFolder)).empty()) << "the print's copy goes";
        EXPECT_TRUE(Fixed(f).MyModify()) << "printing saves nothing";
    });
    const std::string text = test::PdfText(pdf);
    for (const char* part : {"收支单表", "主营", "其他", "1.50", "3.50", "备忘"}) {
        EXPECT_TRUE(Contains(text, part)) << part << "\n" << text;
    }
}

// 打印 reads the two headers again: one cut short by then is named, not said as a table
// without a header, and nothing prints.
TEST_F(TDB_BJTest, PrintingNamesAHeaderThatDidNotRead) {
    for (const char* header : {"DBBHBT.001", "DBBZBT.001"}) {
        SCOPED_TRACE(header);
        const std::string path = std::string(kSingFolder) + header;
        const std::string bytes = machine.ReadFile(path);
        Edit(1, "P.001", [&](TDB_BJ& f) {
            dialogs.OnFormIfShown("TPreForm", [](ui::TForm& p) {
                ADD_FAILURE() << "printed";
                p.Close();
            });
            machine.WriteFile(path, bytes.substr(0, bytes.size() - 10));
            dialogs.Answer(ui::mrOk);
            test::Click(f, "PRN");
            EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), Utf8(path) + "读文件错!");
        });
        machine.WriteFile(path, bytes);
    }
}

// The result list names each result with its size and date: every entry shows whole in the
// list's field, the date too, and the editor keeps its controls apart on both screens.
TEST_F(TDB_BJTest, TheResultListShowsEachEntryWithItsDateWhole) {
    machine.WriteFile(std::string(kSingFolder) + "DBJG0412.001", std::string(99999, '\0'));
    Edit(1, "NEW.001", [&](TDB_BJ& f) {
        const auto& list = Find<QComboBox>(f, "JGList");
        ASSERT_GE(list.count(), 1);
        const int field = ui::ComboFieldWidth(list, list.width());
        for (int i = 0; i < list.count(); ++i) {
            EXPECT_LE(list.fontMetrics().horizontalAdvance(list.itemText(i)), field) << list.itemText(i).toStdString();
        }
        if (const char* folder = std::getenv("QV_LOOK")) f.grab().save(QString(folder) + "/TDB_BJ.png");
        const std::vector<std::string> faults = test::FaultsOnUsersScreens(f);
        EXPECT_TRUE(faults.empty()) << test::FaultLines(faults);
    });
}

// A directory record without columns laid the grid out with no data columns and threw; a
// table past the directory was said as having no header. Both are refused as incomplete, and a
// folder that does not list is named before anything is fitted or saved.
TEST_F(TDB_BJTest, ATableItsRecordCannotLayOutOrAFolderThatDoesNotListOpensNoEditor) {
    TableParamRecord one = ReadSingleTables(kSingFolder).value()[0];
    one.Columns = 0;
    ASSERT_TRUE(WriteSingleTable(kSingFolder, 1, one));
    const struct {
        int table;
        std::function<void()> fault;
        const char* said;
    } cases[] = {
        {1, [] {}, "(001)表报表参数不全,不能编辑"},
        {4, [] {}, "(004)表报表参数不全,不能编辑"},
        {2, [] { files::FaultInjector::FailNth(files::FileOp::List, 1); }, "C:\\HZ1.QH3\\SING\\读文件错!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        dialogs.Answer(ui::mrOk);
        c.fault();
        ui::NewForm<TDB_BJ>()->ShowSingleTableEditor(c.table, "NEW.00" + std::to_string(c.table));
        files::FaultInjector::Clear();
        EXPECT_EQ(text::ToUtf8(dialogs.Messages().back().Trimmed()), c.said);
        EXPECT_TRUE(dialogs.Forms().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(machine.Host(std::string(kSingFolder) + "NEW.002"))) << "nothing fitted";
}

// A result cut inside its last record cannot be brought to the table's layout: it is named as
// damaged (not as one that may not be written), no editor opens and the file stays.
TEST_F(TDB_BJTest, AResultThatCannotBeFittedIsNamedAsDamaged) {
    Edit(1, "R.001", [](TDB_BJ&) {});
    const std::string path = std::string(kSingFolder) + "R.001";
    const std::string whole = machine.ReadFile(path);
    const std::string cut = whole.substr(0, whole.size() - 4);
    machine.WriteFile(path, cut);
    const std::size_t shown = dialogs.Forms().size();
    dialogs.Answer(ui::mrOk);
    ui::NewForm<TDB_BJ>()->ShowSingleTableEditor(1, "R.001");
    EXPECT_EQ(Utf8(dialogs.Messages().back().Trimmed()), "(" + Utf8(path) + ")文件已损坏");
    EXPECT_EQ(machine.ReadFile(path), cut);
    EXPECT_EQ(dialogs.Forms().size(), shown) << "no editor";
}

// A saved result opened, a value typed and saved, with each read failing in turn and with each
// file of the table damaged: the editor says what did not read and saves nothing from it, or
// shows and saves what a clean run does. No value of the saved result is zero.
TEST_F(TDB_BJTest, OpeningAndSavingAResultSaysWhatDidNotReadOrWorksAsWithoutFaults) {
    Edit(1, "NEW.001", [&](TDB_BJ& f) {
        for (int r = 3; r <= 4; ++r) {
            for (int c = 2; c <= 3; ++c) Type(Fixed(f), c, r, std::to_string(r * 10 + c));
        }
        Type(Fixed(f), 4, 3, "ab");
        test::Click(f, "OK");
    });
    const std::filesystem::path folder = machine.Host(kSingFolder);
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {folder});
    sweep.run = [&] {
        return test::EditAndSave<TDB_BJ>(
            "TDB_BJ", [] { ui::NewForm<TDB_BJ>()->ShowSingleTableEditor(1, "NEW.001"); },
            [](TDB_BJ& f) { Type(Fixed(f), 3, 4, "99"); });
    };
    sweep.written = {folder / "NEW.001"};
    test::RunReadFaultSweep(sweep);
}

// 审核, 运算 and 提取 on the values on screen, with each read failing in turn and each file of
// the table's folder damaged: a formula file that did not read is named and nothing runs (it is
// no table without formulas), or the command shows and says what the clean run does.
TEST_F(TDB_BJTest, EachCommandSaysWhatDidNotReadOrRunsAsWithoutFaults) {
    test::WriteResult("R.001", {}, {{{"", 1}, {"", 2}}, {{"", 3}, {"", 4}}}, 2, 3, 16);
    WriteFormulas(SingleFile::Audit, 1, {"L1>=[0]", "L2<[5]"});
    WriteFormulas(SingleFile::Compute, 1, {"L2=1*[2.5]"});
    WriteFormulas(SingleFile::Extraction, 1, {"T2.1=[0.5]+[1]"});
    // Opened once, the result takes the table's layout: the runs then write nothing.
    Edit(1, "R.001", [](TDB_BJ&) {});
    const std::filesystem::path folder = machine.Host(kSingFolder);
    const test::FolderImage image(folder);
    for (const char* button : {"RLT", "CMP", "GET"}) {
        SCOPED_TRACE(button);
        test::ReadFaultSweep sweep;
        sweep.reset = [&] { image.Restore(); };
        sweep.reset();
        sweep.inputs = test::InputsIn(folder);
        sweep.run = [&] {
            return test::RunEditor<TDB_BJ>(
                "TDB_BJ", [] { ui::NewForm<TDB_BJ>()->ShowSingleTableEditor(1, "R.001"); },
                [&](TDB_BJ& f, TKvlCustomGrid&, test::ScriptedDialogs&, test::SweepOutcome& outcome) {
                    test::Click(f, button);
                    outcome.failed = !f.CommandRan();
                    outcome.result = test::GridText(Fixed(f));
                    Fixed(f).SetMyModify(false);
                });
        };
        sweep.written = {folder / "R.001"};
        test::RunReadFaultSweep(sweep);
    }
}

// Another program that saves into the shown result (in place or whole) or removes it after the
// show keeps its change: the editor's save refuses, saying so, the typed figures still on screen;
// its own saves before went in.
TEST_F(TDB_BJTest, AChangeOfAnotherProgramSinceTheShowIsKeptAndTheSaveRefusedSayingSo) {
    const std::string path = std::string(kSingFolder) + "NEW.001";
    const std::filesystem::path host = machine.Host(path);
    dialogs.AnswerEveryMessage(ui::mrOk);
    for (const test::OtherChange way : test::kOtherChanges) {
        SCOPED_TRACE(test::OtherChangeName(way));
        (void)files::RemoveFile(path);  // made anew by the show
        std::string theirs;
        std::size_t said = 0;
        Edit(1, "NEW.001", [&](TDB_BJ& f) {
            TKvlDataGrid& g = Fixed(f);
            Type(g, 2, 3, "77");
            test::Click(f, "OK");
            ASSERT_FALSE(g.MyModify()) << "its own save went in";
            Type(g, 2, 4, "99");
            ASSERT_TRUE(test::ChangeAsAnotherProgram(way, host, "<saved by another program>"));
            theirs = way == test::OtherChange::Removed ? std::string() : machine.ReadFile(path);
            said = dialogs.Messages().size();
            test::Click(f, "OK");
            EXPECT_TRUE(g.MyModify()) << "the typed figures stay, still to be saved";
            g.SetMyModify(false);
        });
        test::ExpectOtherChangeKept(way, host, theirs, [&] { return machine.ReadFile(path); });
        ASSERT_EQ(dialogs.Messages().size(), said + 1);
        EXPECT_EQ(text::ToUtf8(dialogs.Messages().back().Trimmed()), test::RefusedOverChangeText(way, path));
    }
}

}  // namespace
}  // namespace qv::sumbrant
