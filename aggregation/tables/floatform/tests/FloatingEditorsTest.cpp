// The floating-table editors driven offscreen: a new unit's heads saved as -1, -2, ...; a typed
// cell and an erased one (stored as 0); edits kept across a scroll of the column window; a file
// that does not fit refused; No to the save question keeping the file; the F editor's print with
// the unit's compiling unit, its multi-level heading and number row; the audit question's detail;
// the grid menu in the table's direction; figures typed with real keys after 增加; and the
// manager's edit tab opening the editor of the table's type.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolButton>

#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/print/SumbrantCTablePrint.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/floatform/THZCBJ.h"
#include "aggregation/tables/floatform/THZFBJ.h"
#include "aggregation/tables/manager/THZBGL.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/HeaderCaptions.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "platform/files/FileIo.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/files/FileInfo.h"
#include "testing/FolderBytes.h"
#include "testing/FormTest.h"
#include "testing/Keyboard.h"
#include "testing/OtherProgram.h"
#include "testing/PdfText.h"
#include "testing/EditorSweep.h"
#include "testing/GridText.h"
#include "testing/PrintSweep.h"
#include "testing/ReadFaultSweep.h"
#include "testing/TaskListBuilder.h"
#include "testing/TypedCellCases.h"

namespace qv::sumbrant {
namespace {

using namespace qv::test::form_names;

constexpr std::string_view kEditorPara = "D:\\T1.QH3\\PARA\\";
constexpr std::string_view kEditorData = "D:\\T1.QH3\\DATA\\";

using Records = std::vector<std::tuple<int, std::string, std::vector<double>>>;

class FloatingEditorsTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        machine.Drive('D');
        std::filesystem::create_directories(machine.Host(kEditorPara));
        std::filesystem::create_directories(machine.Host(kEditorData));
        TaskContext& c = Context();
        c.ParaFolder = kEditorPara;
        c.DataFolder = kEditorData;
        c.CurrentYearText = "2004";
        c.CurrentTask.PeriodKind = kPeriodMonthly;
        c.CurrentPeriod = 3;
        std::filesystem::create_directories(machine.Host(c.TempFolder));
        pdf = machine.Root() / "print.pdf";
        QPrinter& printer = print::SharedPrinter();
        qv::print::PrintIntoFile(printer, pdf);
        std::vector<RunningUnitRecord> units{{Gb("甲厂[编制甲]"), "U1", 0}, {Gb("乙厂"), "U2", 0}};
        EXPECT_TRUE(WriteRunningUnitFile(kEditorPara, units));
    }

    // Table A: C with `rows` rows and `groups` data items; table B: F with `fValues` columns
    // (its header is written for two) and structure `fStructure`.
    void WriteTables(int rows, int groups, int fValues = 2, char fStructure = 'N') {
        TableParamRecord c;
        c.MainTitle = Gb("C表");
        c.Structure = 'N';
        c.Type = 'C';
        c.Rows = static_cast<std::int16_t>(rows);
        c.Columns = 1;
        TableParamRecord f = c;
        f.MainTitle = Gb("F表");
        f.Type = 'F';
        f.Rows = 1;
        f.Columns = static_cast<std::int16_t>(fValues);
        f.Structure = fStructure;
        test::WriteItems(kEditorPara, kAggregationTableDirectory, kTableParamLength, std::vector<TableParamRecord>{c, f});
        std::vector<HeaderRowItem> cRows;
        for (int r = 1; r <= rows; ++r) cRows.push_back({Gb("行") + std::to_string(r), std::to_string(r), 1, 0});
        test::WriteItems(kEditorPara, "HZBZBT.04A", kHeaderRowItemLength, cRows);
        std::vector<HeaderColumnItem> cColumns{{Gb("项目"), 1, 0, 'W', 20}, {Gb("行次"), 1, 0, 'L', 4}};
        for (int g = 1; g <= groups; ++g) cColumns.push_back({Gb("组") + std::to_string(g), 1, 0, 'F', 10});
        test::WriteItems(kEditorPara, "HZBHBTC.04A", kHeaderColumnItemLength, cColumns);
        std::vector<HeaderColumnItem> fColumns{{Gb("企业"), 1, 0, 'W', 20}, {Gb("序号"), 1, 0, 'L', 4},
                                               {Gb("收入"), 1, 2, 'F', 12}, {Gb("支出"), 1, 2, 'F', 12}};
        test::WriteItems(kEditorPara, "HZBHBT.04B", kHeaderColumnItemLength, fColumns);
        std::vector<HeaderRowItem> fRows{{Gb("合计"), "1", 1, 0}, {Gb("工业"), "2", 0, 0}};
        test::WriteItems(kEditorPara, "HZBZBTF.04B", kHeaderRowItemLength, fRows);
    }
    static void WriteFloating(const std::string& name, char type, const Records& records) {
        const int values = static_cast<int>(std::get<2>(records.front()).size());
        FloatingTableFile file(type, values);
        for (const auto& [field, text, v] : records) {
            const int i = file.AppendSubtotal(1, Gb(text));
            file.SetGroupField(i, field);
            for (int k = 0; k < values; ++k) file.SetValue(i, k, v[static_cast<std::size_t>(k)]);
        }
        ASSERT_TRUE(file.Write(name, kEditorData));
    }
    static FloatingTableFile ReadFloating(const std::string& name, char type) {
        FloatingTableFile file;
        EXPECT_EQ(file.Read(name, kEditorData, type), FloatingTableFile::State::Open) << name;
        return file;
    }
    // Opens the editor of table type `type` (C: table 1, F: table 2) on running unit `unit`,
    // driven by `script`.
    void OpenEditor(char type, int unit, const std::function<void(THZCBJ&)>& script) {
        if (type == 'C') {
            Drive<THZCBJ>("THZCBJ", script);
            ui::NewForm<THZCBJ>()->ShowFloatingTableEditor(1, unit);
        } else {
            Drive<THZFBJ>("THZFBJ", script);
            ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, unit);
        }
    }
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }

    std::filesystem::path pdf;
};

TEST_F(FloatingEditorsTest, ANewUnitsHeadsAreSavedWithATypedAndAnErasedCell) {
    WriteTables(3, 2);
    Drive<THZCBJ>("THZCBJ", [&](THZCBJ& f) {
        TKvlDataGrid& grid = f.Grid();
        EXPECT_EQ(grid.ColCount(), 4) << "two fixed columns and one head per data item";
        EXPECT_EQ(grid.GetCells(2, 1), "0.0") << "one decimal, the row's";
        grid.SetCells(2, 1, "12.5");
        grid.SetCells(3, 2, "7");
        grid.SetMyModify(true);
        Click(f, "Save");
        grid.SetCells(3, 2, "");  // erased
        grid.SetMyModify(true);
        Click(f, "Save");
    });
    ui::NewForm<THZCBJ>()->ShowFloatingTableEditor(1, 1);
    const FloatingTableFile file = ReadFloating("HZBC001.03A", 'C');
    ASSERT_EQ(file.Count(), 2);
    EXPECT_EQ(file.GroupField(0), -1);
    EXPECT_EQ(file.GroupField(1), -2);
    EXPECT_EQ(file.Text(1), Gb("组2"));
    EXPECT_EQ(file.Value(0, 0), 12.5);
    EXPECT_EQ(file.Value(1, 1), 0) << "an erased cell is stored as 0";
    EXPECT_FALSE(std::filesystem::exists(machine.Host(std::string(kEditorData) + "LSDAT.$$$"))) << "work files removed";
}

// Another program that saves into the unit's file the editor shows (in place or whole) or
// removes it after the show keeps its change: the editor's save refuses, saying so, the typed
// figures still on screen; its own saves before went in, the first making the file.
TEST_F(FloatingEditorsTest, AChangeOfAnotherProgramSinceTheShowIsKeptAndTheSaveRefusedSayingSo) {
    WriteTables(3, 2);
    const std::string path = std::string(kEditorData) + "HZBC001.03A";
    const std::filesystem::path host = machine.Host(path);
    dialogs.AnswerEveryMessage(ui::mrOk);
    for (const test::OtherChange way : test::kOtherChanges) {
        SCOPED_TRACE(test::OtherChangeName(way));
        (void)files::RemoveFile(path);  // none yet: the first save makes it
        std::string theirs;
        std::size_t said = 0;
        OpenEditor('C', 1, [&](THZCBJ& f) {
            TKvlDataGrid& grid = f.Grid();
            grid.SetCells(2, 1, "77");
            grid.SetMyModify(true);
            Click(f, "Save");
            ASSERT_FALSE(grid.MyModify()) << "its own save went in";
            grid.SetCells(3, 1, "99");
            grid.SetMyModify(true);
            ASSERT_TRUE(test::ChangeAsAnotherProgram(way, host, "<saved by another program>"));
            theirs = way == test::OtherChange::Removed ? std::string() : machine.ReadFile(path);
            said = dialogs.Messages().size();
            Click(f, "Save");
            EXPECT_TRUE(grid.MyModify()) << "the typed figures stay, still to be saved";
            grid.SetMyModify(false);
        });
        test::ExpectOtherChangeKept(way, host, theirs, [&] { return machine.ReadFile(path); });
        ASSERT_EQ(dialogs.Messages().size(), said + 1);
        EXPECT_EQ(Said().back(), test::RefusedOverChangeText(way, path));
    }
}

TEST_F(FloatingEditorsTest, EditsAreKeptWhenTheColumnWindowScrolls) {
    WriteTables(1, 1);
    Records records{{-1, "组1", {0}}};
    for (int e = 1; e <= 14; ++e) records.push_back({e, "E" + std::to_string(e), {static_cast<double>(e)}});
    WriteFloating("HZBC002.03A", 'C', records);
    Drive<THZCBJ>("THZCBJ", [&](THZCBJ& f) {
        TKvlDataGrid& grid = f.Grid();
        ASSERT_EQ(grid.ColCount(), 17);
        grid.SetCells(3, 1, "100");  // E1, in the first window
        grid.SetMyModify(true);
        grid.SetLeftCol(12);  // past the tenth column
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.GetCells(15, 1), "13.0");
        grid.SetCells(15, 1, "1300");
        Click(f, "Save");
    });
    ui::NewForm<THZCBJ>()->ShowFloatingTableEditor(1, 2);
    const FloatingTableFile file = ReadFloating("HZBC002.03A", 'C');
    EXPECT_EQ(file.Value(1, 0), 100);
    EXPECT_EQ(file.Value(13, 0), 1300);
    EXPECT_EQ(file.Value(14, 0), 14);
}

// A unit's file whose signature is overwritten or which is cut short of its records is named
// as damaged, not taken for a file of another table, and the editor holds nothing to save.
TEST_F(FloatingEditorsTest, ADamagedUnitFileIsNamedAndNotOpened) {
    WriteTables(1, 1);
    WriteFloating("HZBF001.03B", 'F', {{-1, "合计", {1, 2}}, {1, "厂", {3, 4}}});
    const std::string path = std::string(kEditorData) + "HZBF001.03B";
    const std::string whole = machine.ReadFile(path);
    std::size_t said = 0;
    for (const std::string& bytes : {std::string(whole).replace(2, 10, "XXXXXXXXXX"), whole.substr(0, whole.size() - 20)}) {
        machine.WriteFile(path, bytes);
        dialogs.AnswerEveryMessage(ui::mrOk);
        dialogs.OnFormIfShown("THZFBJ", [](ui::TForm& f) {
            ADD_FAILURE() << "the editor opened on a damaged file";
            f.Close();
        });
        ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 1);
        ASSERT_EQ(Said().size(), ++said);
        EXPECT_EQ(Said().back(), "(" + path + ")文件已损坏");
        EXPECT_EQ(machine.ReadFile(path), bytes);
    }
}

// A unit's file that did not load (damaged) leaves no editor open to type into: nothing there
// could be saved, so the file is named once and stays byte for byte.
TEST_F(FloatingEditorsTest, SaveAfterAFailedLoadSaysWhyNothingIsSaved) {
    WriteTables(1, 1);
    WriteFloating("HZBC001.03A", 'C', {{-1, "组1", {3}}, {1, "E1", {3}}});
    WriteFloating("HZBF001.03B", 'F', {{-1, "合计", {1, 2}}, {1, "厂", {3, 4}}});
    dialogs.AnswerEveryMessage(ui::mrOk);
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(std::string(1, type));
        const std::string path = std::string(kEditorData) + (type == 'F' ? "HZBF001.03B" : "HZBC001.03A");
        const std::string whole = machine.ReadFile(path);
        const std::string bytes = type == 'F' ? std::string(whole).replace(2, 10, "XXXXXXXXXX") : whole.substr(0, whole.size() - 10);
        machine.WriteFile(path, bytes);
        const std::size_t said = Said().size();
        if (type == 'F') {
            ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 1);
        } else {
            ui::NewForm<THZCBJ>()->ShowFloatingTableEditor(1, 1);
        }
        EXPECT_TRUE(dialogs.Forms().empty()) << "no editor opens on a file that did not load";
        ASSERT_EQ(Said().size(), said + 1);
        EXPECT_EQ(Said().back(), "(" + path + ")文件已损坏");
        EXPECT_EQ(machine.ReadFile(path), bytes);
    }
}

// Turning from a unit shown whole to one whose file is damaged names the file and shows none of
// the first unit's rows under the second unit's name: the first unit stays chosen, as itself.
TEST_F(FloatingEditorsTest, AUnitWhoseFileIsDamagedShowsNoneOfTheUnitBefore) {
    WriteTables(1, 1);
    WriteFloating("HZBF001.03B", 'F', {{-1, "合计", {1, 2}}, {-2, "工业", {1, 2}}, {1, "厂", {7, 8}}});
    WriteFloating("HZBF002.03B", 'F', {{-1, "合计", {1, 2}}});
    const std::string path = std::string(kEditorData) + "HZBF002.03B";
    std::string bytes = machine.ReadFile(path);
    bytes.replace(2, 10, "XXXXXXXXXX");
    machine.WriteFile(path, bytes);
    dialogs.AnswerEveryMessage(ui::mrOk);
    Drive<THZFBJ>("THZFBJ", [&](THZFBJ& f) {
        ASSERT_EQ(f.Grid().GetCells(0, 3), Gb("厂"));
        auto& units = Find<QComboBox>(f, "DWList");
        units.setCurrentIndex(1);
        Q_EMIT units.activated(1);
        EXPECT_EQ(units.currentIndex(), 0) << "the unit before stays chosen";
        EXPECT_EQ(f.Grid().GetCells(0, 3), Gb("厂"));
        f.Close();
    });
    ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 1);
    EXPECT_EQ(Said(), std::vector<std::string>{"(" + path + ")文件已损坏"});
    EXPECT_EQ(machine.ReadFile(path), bytes);
}

TEST_F(FloatingEditorsTest, AColumnTableUnitWhoseFileIsDamagedShowsNoneOfTheUnitBefore) {
    WriteTables(1, 1);
    WriteFloating("HZBC001.03A", 'C', {{-1, "组1", {3}}, {1, "E1", {3}}});
    WriteFloating("HZBC002.03A", 'C', {{-1, "组1", {0}}});
    const std::string path = std::string(kEditorData) + "HZBC002.03A";
    std::string bytes = machine.ReadFile(path);
    machine.WriteFile(path, bytes.substr(0, bytes.size() - 10));
    dialogs.AnswerEveryMessage(ui::mrOk);
    Drive<THZCBJ>("THZCBJ", [&](THZCBJ& f) {
        ASSERT_EQ(f.Grid().GetCells(3, 1), "3.0");
        auto& units = Find<QComboBox>(f, "DWList");
        units.setCurrentIndex(1);
        Q_EMIT units.activated(1);
        EXPECT_EQ(units.currentIndex(), 0) << "the unit before stays chosen";
        EXPECT_EQ(f.Grid().GetCells(3, 1), "3.0");
        f.Close();
    });
    ui::NewForm<THZCBJ>()->ShowFloatingTableEditor(1, 1);
    EXPECT_EQ(Said(), std::vector<std::string>{"(" + path + ")文件已损坏"});
}

TEST_F(FloatingEditorsTest, AFileThatDoesNotFitIsRefusedAndNoKeepsTheFile) {
    WriteTables(1, 1);
    WriteFloating("HZBF001.03B", 'F', {{-1, "合计", {1, 2, 3}}});  // three values, the table has two
    dialogs.AnswerEveryMessage(ui::mrOk);
    ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 1);
    EXPECT_EQ(Said(), std::vector<std::string>{"(" + std::string(kEditorData) + "HZBF001.03B)参数与文件不匹配"});
    EXPECT_TRUE(dialogs.Forms().empty()) << "no editor opens on a file it refused";

    dialogs.AnswerEveryMessage(ui::mrNone);
    WriteFloating("HZBF002.03B", 'F', {{-1, "合计", {1, 2}}, {-2, "工业", {1, 2}}, {1, "厂", {1, 2}}});
    const std::string before = machine.ReadFile(std::string(kEditorData) + "HZBF002.03B");
    Drive<THZFBJ>("THZFBJ", [&](THZFBJ& f) {
        EXPECT_EQ(f.Grid().GetCells(0, 3), Gb("厂"));
        EXPECT_EQ(f.Grid().GetCells(1, 3), "1");
        EXPECT_EQ(f.Grid().GetCells(1, 1), "") << "a head shows no number";
        f.Grid().SetCells(2, 3, "9");
        f.Grid().SetMyModify(true);
        dialogs.Answer(ui::mrNo);
        f.Close();
    });
    ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 2);
    EXPECT_EQ(machine.ReadFile(std::string(kEditorData) + "HZBF002.03B"), before);

    // Choosing the unit whose file does not fit says so and brings the unit shown back, its
    // figures and all: the editor never stands on an empty table.
    Drive<THZFBJ>("THZFBJ", [&](THZFBJ& f) {
        auto& units = test::Find<QComboBox>(f, "DWList");
        EXPECT_FALSE(f.Grid().MyModify());
        dialogs.Answer(ui::mrOk);
        units.setCurrentIndex(0);
        Q_EMIT units.activated(0);
        EXPECT_THAT(Utf8(dialogs.Messages().back().text),
                    ::testing::StartsWith("(" + std::string(kEditorData) + "HZBF001.03B)参数与文件不匹配"));
        EXPECT_EQ(units.currentIndex(), 1);
        EXPECT_TRUE(f.Work().IsOpen());
        EXPECT_EQ(f.Grid().GetCells(0, 3), Gb("厂"));
    });
    ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 2);
}

// What is typed into the row editor shows, once the cell is left, with its column's decimals, as
// it will be saved.
TEST_F(FloatingEditorsTest, ATypedNumberShowsAsItWillBeSavedOnceTheCellIsLeft) {
    WriteTables(1, 1);
    WriteFloating("HZBF001.03B", 'F', {{-1, "合计", {0, 0}}, {-2, "工业", {0, 0}}, {1, "一厂", {3, 4}}, {2, "二厂", {5, 6}}});
    const test::TypedCellCase cases[] = {{2, 3, "33", Qt::Key_Return, "33.00"}, {3, 3, "5.555", Qt::Key_Up, "5.56"}};
    Drive<THZFBJ>("THZFBJ", [&](THZFBJ& f) {
        test::TypeCellCases(f, f.Grid(), cases);
        Click(f, "Save");
    });
    ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 1);
    EXPECT_EQ(ReadFloating("HZBF001.03B", 'F').Value(2, 0), 33);
    EXPECT_EQ(ReadFloating("HZBF001.03B", 'F').Value(2, 1), 5.56);
}

// Escape leaves either editor at once: straight away with nothing changed, through the save
// question after a value typed, whether entered (the next cell open for typing) or still in its
// cell.
TEST_F(FloatingEditorsTest, EscapeClosesAtOnceAskingFirstAboutATypedValue) {
    WriteTables(3, 2);
    WriteFloating("HZBF002.03B", 'F', {{-1, "合计", {1, 2}}, {-2, "工业", {1, 2}}, {1, "厂", {1, 2}}});
    const std::string before = machine.ReadFile(std::string(kEditorData) + "HZBF002.03B");
    for (const char type : {'C', 'F'}) {
        for (const std::string typed : {"", "55\r", "55"}) {
            SCOPED_TRACE(std::string(1, type) + " " + typed);
            auto script = [&](TForm& f) {
                const test::EscapeOutcome outcome =
                    test::EscapeAfterTyping(dialogs, f, typed, typed.empty() ? ui::mrNone : ui::mrNo);
                EXPECT_TRUE(outcome.closed) << "the first Escape";
                if (typed.empty()) {
                    EXPECT_TRUE(outcome.messages.empty());
                } else {
                    ASSERT_EQ(outcome.messages.size(), 1U);
                    EXPECT_NE(outcome.messages[0].find(type == 'C' ? "(A)表数据被修改,存盘吗?" : "(B)表数据被修改,存盘吗?"),
                              std::string::npos)
                        << outcome.messages[0];
                }
            };
            if (type == 'C') {
                Drive<THZCBJ>("THZCBJ", script);
                ui::NewForm<THZCBJ>()->ShowFloatingTableEditor(1, 1);
            } else {
                Drive<THZFBJ>("THZFBJ", script);
                ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 2);
            }
        }
    }
    EXPECT_FALSE(std::filesystem::exists(machine.Host(std::string(kEditorData) + "HZBC001.03A"))) << "nothing saved";
    EXPECT_EQ(machine.ReadFile(std::string(kEditorData) + "HZBF002.03B"), before);
}

TEST_F(FloatingEditorsTest, ComputeRollsTheRowsUpAndPrintNamesTheCompilingUnit) {
    WriteTables(1, 1);
    WriteFloating("HZBF001.03B", 'F', {{-1, "合计", {0, 0}}, {-2, "工业", {0, 0}}, {1, "一厂", {3, 4}}, {2, "二厂", {5, 6}}});
    Drive<THZFBJ>("THZFBJ", [&](THZFBJ& f) {
        Click(f, "CMP");
        EXPECT_EQ(f.Grid().GetCells(2, 1), "8.00");
        EXPECT_EQ(f.Grid().GetCells(3, 2), "10.00");
        dialogs.OnForm("TPreForm", [](TForm& p) {
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "PRN");
        Click(f, "Save");
    });
    ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 1);
    EXPECT_EQ(ReadFloating("HZBF001.03B", 'F').Value(0, 1), 10);
    const std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("编制甲"), std::string::npos) << text;
    EXPECT_NE(text.find("二厂"), std::string::npos);
    EXPECT_TRUE(test::WorkFilesIn(machine, std::string(kEditorData)).empty()) << "the print's copy goes";
}

// 运算 while the work files do not read: said, naming the work file; nothing is computed from
// zeros, nothing becomes modified, and the unit's file stays as it was.
TEST_F(FloatingEditorsTest, AComputeWhoseReadFailsChangesNothing) {
    WriteTables(1, 1);
    WriteFloating("HZBF001.03B", 'F', {{-1, "合计", {1, 2}}, {-2, "工业", {3, 4}}, {1, "一厂", {3, 4}}, {2, "二厂", {5, 6}}});
    const std::string before = machine.ReadFile(std::string(kEditorData) + "HZBF001.03B");
    dialogs.AnswerEveryMessage(ui::mrOk);
    Drive<THZFBJ>("THZFBJ", [&](THZFBJ& f) {
        files::FaultInjector::FailNth(files::FileOp::Read, 1, true);
        Click(f, "CMP");
        files::FaultInjector::Clear();
        EXPECT_FALSE(f.Modified());
        Click(f, "Save");
    });
    ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 1);
    EXPECT_EQ(machine.ReadFile(std::string(kEditorData) + "HZBF001.03B"), before);
    const std::vector<std::string> said = Said();
    EXPECT_NE(std::find(said.begin(), said.end(), std::string(kEditorData) + "LSDAT.$$$读文件错!"), said.end())
        << ::testing::PrintToString(said);
}

// Opening a unit's file, an edit and 存盘 under the read-fault sweep (each read failing in turn,
// the unit's file cut inside a record or its signature overwritten): the editor names what did
// not read and keeps the file, or saves what a run with no fault saves.
TEST_F(FloatingEditorsTest, OpenAndSaveUnderTheReadFaultSweep) {
    const std::string unitFile = std::string(kEditorData) + "HZBF001.03B";
    test::ReadFaultSweep sweep;
    WriteTables(1, 1);
    // Every input put back, the unit list and headers among them.
    const test::FolderImage para(machine.Host(kEditorPara));
    sweep.reset = [&] {
        para.Restore();
        WriteFloating("HZBF001.03B", 'F', {{-1, "合计", {8, 10}}, {-2, "工业", {8, 10}}, {1, "一厂", {3, 4}}, {2, "二厂", {5, 6}}});
    };
    sweep.run = [&] {
        const std::size_t first = dialogs.Messages().size();
        dialogs.AnswerEveryMessage(ui::mrOk);
        // A file or header that did not read or load stops the editor before it shows: one
        // that shows has something to type into and save.
        bool failed = true;
        int units = 0;
        dialogs.OnFormIfShown("THZFBJ", [&](ui::TForm& shown) {
            QCoreApplication::processEvents();
            auto& f = dynamic_cast<THZFBJ&>(shown);
            units = test::Find<QComboBox>(f, "DWList").count();
            f.Grid().SetCells(2, 3, "77");  // 一厂's 收入
            f.Grid().SetMyModify(true);
            Click(f, "Save");
            failed = f.Grid().MyModify();
            f.Grid().SetMyModify(false);  // a save refused is not asked about again
            if (shown.isVisible()) shown.Close();
        });
        ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 1);
        dialogs.AnswerEveryMessage(ui::mrNone);
        std::vector<std::string> said = test::MessageTexts(dialogs.Messages(), first);
        return test::SweepOutcome{failed, std::move(said), std::to_string(units) + " units\n" + machine.ReadFile(unitFile)};
    };
    sweep.written = {machine.Host(unitFile)};
    sweep.reset();
    sweep.inputs = test::InputsIn(machine.Host(kEditorPara));
    sweep.inputs.push_back(test::RecordFileInput(machine.Host(unitFile)));
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.saidFailed, 0);
}

// 审核, 运算 and 打印 of the C editor and 打印 of the F editor over one unit, with each read
// failing in turn and each file of PARA and DATA damaged: the command names what did not read
// and changes nothing, or asks, computes and prints what a clean run does. A print goes through
// its preview as a person's does: the C print's pages (a unit a page) turned, moved, scaled and
// titled anew, the F print's 12 rows turned on two pages of 10.
class FloatingEditorCommandsTest : public FloatingEditorsTest {
protected:
    void SweepCommand(char type, std::string_view button) {
        WriteTables(2, 1);
        AggFormulaCompiler compiler;
        ResetAggFormulaCompiler(compiler);
        LoadAggTableSizes(compiler, 0, true);
        const auto compiled = [&](const char* formula, int kind) {
            std::string text = formula;
            std::string out;
            EXPECT_EQ(CompileAggFormula(compiler, text, out, kind), 1) << formula;
            return out;
        };
        // A rule every record breaks and a compute that changes every enterprise; only the files
        // the command may read, each damaged in turn.
        // The C table is A, the F table B.
        const std::string t(1, type == 'C' ? 'A' : 'B');
        if (button == "RLT") {
            machine.WriteFile(std::string(kEditorPara) + "HZBRLTJG.04" + t,
                              compiled((t + "(1)>" + t + "(2)").c_str(), 1) + "\r\n" + Gb("一不超二") + "\r\n" + t + "(1);" + t +
                                  "(2)\r\n");
        } else if (button == "CMP") {
            machine.WriteFile(std::string(kEditorPara) + "HZBCMPJG.04" + t, compiled((t + "(2)=" + t + "(1)*3").c_str(), 2) + "\r\n");
        }
        const std::string unitFile = type == 'C' ? "HZBC001.03A" : "HZBF001.03B";
        if (type == 'C') {
            WriteFloating(unitFile, 'C', {{-1, "组1", {8, 10}}, {1, "一厂", {3, 4}}, {2, "二厂", {5, 6}}});
        } else {
            Records records{{-1, "合计", {8, 10}}, {-2, "工业", {8, 10}}, {1, "一厂", {3, 4}}, {2, "二厂", {5, 6}}};
            // The print's rows run to two pages of 10, turned in the preview.
            if (button == "PRN") {
                for (int k = 3; k <= 10; ++k) records.emplace_back(k, "厂" + std::to_string(k), std::vector<double>{k + 0.5, k * 10.0});
            }
            WriteFloating(unitFile, 'F', records);
        }
        const std::filesystem::path data = machine.Host(kEditorData);
        test::ReadFaultSweep sweep;
        test::PrintSweepFolders(sweep, {data, machine.Host(kEditorPara)}, pdf);
        sweep.run = [&] {
            std::string shown;  // each page the preview showed
            test::SweepOutcome outcome = test::RunEditor<THZCBJ>(
                type == 'C' ? "THZCBJ" : "THZFBJ",
                [&] {
                    if (type == 'C') {
                        ui::NewForm<THZCBJ>()->ShowFloatingTableEditor(1, 1);
                    } else {
                        ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 1);
                    }
                },
                [&](THZCBJ& f, TKvlCustomGrid& grid, test::ScriptedDialogs& run, test::SweepOutcome& o) {
                    run.AnswerEveryMessageGoingOn();  // every question of the audit goes on
                    // Each page turned, moved, scaled or titled anew draws its page again from
                    // the print's copy: the C print one unit a page, the F print 10 rows a page.
                    run.OnFormIfShown(type == 'C' ? "TCPreForm" : "TPreForm", [&run, &shown, type](ui::TForm& p) {
                        test::TurnPreviewPages(p, type == 'C' ? 1 : 10, &shown);
                        if (type == 'C') {
                            EXPECT_FALSE(test::FindControl(p, "XG_hbt").isEnabled()) << "held as reading no file";
                            test::PressWhileShown(run, p, {"PLeft", "PRight", "PUp", "PDn", "PXmin", "PXmax", "PYmin", "PYmax",
                                                           "PreSetup", "XG_bt"},
                                                  &shown);
                        }
                        test::PressWhileShown(run, p, {"OK"});
                        if (p.isVisible()) p.Close();
                    });
                    test::Click(f, std::string(button));
                    o.failed = !f.CommandRan();
                    o.result = test::GridText(grid);
                });
            if (button == "PRN") {
                const bool printed = std::filesystem::exists(pdf);
                outcome.failed = !printed || !outcome.messages.empty();
                outcome.result = shown + (printed ? test::PdfText(pdf) : "");
            }
            return outcome;
        };
        sweep.written = {data / unitFile};
        test::RunReadFaultSweep(sweep);
    }
};

TEST_F(FloatingEditorCommandsTest, TheColumnTablesAuditSaysWhatDidNotReadOrAsksAsWithoutFaults) { SweepCommand('C', "RLT"); }

TEST_F(FloatingEditorCommandsTest, TheColumnTablesComputeSaysWhatDidNotReadOrComputesAsWithoutFaults) {
    SweepCommand('C', "CMP");
}

TEST_F(FloatingEditorCommandsTest, TheColumnTablesPrintSaysWhatDidNotReadOrPrintsAsWithoutFaults) { SweepCommand('C', "PRN"); }

TEST_F(FloatingEditorCommandsTest, TheRowTablesPrintSaysWhatDidNotReadOrPrintsAsWithoutFaults) { SweepCommand('F', "PRN"); }

TEST_F(FloatingEditorCommandsTest, TheRowTablesAuditSaysWhatDidNotReadOrAsksAsWithoutFaults) { SweepCommand('F', "RLT"); }

TEST_F(FloatingEditorCommandsTest, TheRowTablesComputeSaysWhatDidNotReadOrComputesAsWithoutFaults) { SweepCommand('F', "CMP"); }

// 增加 on the F editor: the typed figures go to the new enterprise's first value cell (the grid
// has the keys once the name is given), and the name stands indented under its head as the
// estimation results passed in have theirs.
TEST_F(FloatingEditorsTest, FiguresTypedAfterAddReachTheNewEnterprise) {
    WriteTables(1, 1);
    WriteFloating("HZBF001.03B", 'F', {{-1, "合计", {0, 0}}, {-2, "工业", {0, 0}}, {1, "  一厂", {3, 4}}});
    Drive<THZFBJ>("THZFBJ", [&](THZFBJ& f) {
        TKvlDataGrid& grid = f.Grid();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        grid.setFocus();
        grid.FocusCell(2, 3, true);  // 一厂
        QTest::keyClicks(QApplication::focusWidget(), "8");  // an edit left open
        dialogs.OnForm("TGET_FILE_NAME", [](TForm& prompt) {
            test::SetText(prompt, "Edit", Gb("新厂"));
            Click(prompt, "OK");
        });
        QTest::mouseClick(&Find<QToolButton>(f, "Add"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        EXPECT_TRUE(keys == &grid || grid.isAncestorOf(keys)) << keys->objectName().toStdString();
        for (const char* key : {"5", "0", "0"}) QTest::keyClicks(QApplication::focusWidget(), key);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        Click(f, "Save");
    });
    ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 1);
    const FloatingTableFile file = ReadFloating("HZBF001.03B", 'F');
    ASSERT_EQ(file.Count(), 4);
    EXPECT_EQ(file.Value(2, 0), 8) << "the edit left open";
    EXPECT_EQ(file.Text(3), Gb("  新厂"));
    EXPECT_EQ(file.GroupField(3), 2);
    EXPECT_EQ(file.Value(3, 0), 500);
}

TEST_F(FloatingEditorsTest, TheManagersEditTabOpensTheEditorOfTheTablesType) {
    WriteTables(2, 1);
    RegisterFloatingEditors();
    std::vector<std::string> shown;
    Drive<THZCBJ>("THZCBJ", [&](THZCBJ& f) { shown.push_back("C" + std::to_string(f.ShownUnit())); });
    TableEditors().FloatingColumns(1, 2);
    Drive<THZFBJ>("THZFBJ", [&](THZFBJ& f) { shown.push_back("F" + std::to_string(f.ShownUnit())); });
    TableEditors().FloatingRows(2, 1);
    TableEditors() = {};
    EXPECT_EQ(shown, (std::vector<std::string>{"C2", "F1"}));
}

TEST_F(FloatingEditorsTest, TheRowEditorsHeadingHasTheHeadersLevelsAndNumbers) {
    WriteTables(1, 1, 3, 'Y');
    test::WriteItems(kEditorPara, "HZBHBT.04B", kHeaderColumnItemLength,
                     std::vector<HeaderColumnItem>{{Gb("企业"), 1, 0, 'W', 20}, {Gb("序号"), 1, 0, 'L', 4},
                                                   {Gb("收支"), 1, 0, 'Z', 0}, {Gb("收入"), 2, 2, 'F', 12},
                                                   {Gb("支出"), 2, 0, 'N', 12}, {Gb("人数"), 1, 0, 'N', 8}});
    Drive<THZFBJ>("THZFBJ", [&](THZFBJ& form) {
        TKvlDataGrid& grid = form.Grid();
        ASSERT_EQ(grid.ColCount(), 5);
        EXPECT_EQ(grid.FixedRows(), 2) << "structure Y numbers the columns";
        EXPECT_EQ(grid.GetCells(2, 1), "1");
        EXPECT_EQ(grid.GetCells(4, 1), "3");
        EXPECT_EQ(grid.GetRowHeights(0), (grid.DefaultRowHeight() + grid.GridLineWidth()) * 2 - 1) << "two caption lines";
        const std::string both = HeaderSpanMarker(2, 3);
        EXPECT_EQ(grid.GetCells(2, 0), both + Gb("收支") + "\f" + Gb("收入"));
        EXPECT_EQ(grid.GetCells(3, 0), both + "\f" + Gb("支出"));
        EXPECT_EQ(grid.GetCells(4, 0), Gb("人数") + "\r");
        EXPECT_EQ(grid.GetCells(2, 2), "0.00") << "each column with its own decimals";
        EXPECT_EQ(grid.GetCells(3, 2), "0");
    });
    ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 1);
}

TEST_F(FloatingEditorsTest, AFailingRulesQuestionShowsItsValuesAsTheFixedEditorDoes) {
    WriteTables(1, 1);
    AggFormulaCompiler compiler;
    ResetAggFormulaCompiler(compiler);
    LoadAggTableSizes(compiler, 2, true);
    std::string source = "B(1)<=B(2)";
    std::string compiled;
    ASSERT_EQ(CompileAggFormula(compiler, source, compiled, 1), 1);
    machine.WriteFile(std::string(kEditorPara) + "HZBRLTJG.04B", compiled + "\r\n" + Gb("收入超支出") + "\r\nB(1);B(2)\r\n");
    WriteFloating("HZBF001.03B", 'F', {{-1, "合计", {9, 2}}, {-2, "工业", {0, 0}}});
    Drive<THZFBJ>("THZFBJ", [&](THZFBJ& f) {
        dialogs.Answer(ui::mrNo);
        Click(f, "RLT");
    });
    ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 1);
    ASSERT_FALSE(dialogs.Messages().empty());
    const std::string asked = Utf8(dialogs.Messages().front().text);
    EXPECT_NE(asked.find("收入超支出"), std::string::npos) << asked;
    EXPECT_NE(asked.find("\n B(1)=9 B(2)=2\n是否继续"), std::string::npos) << asked;
}

// A disk too full for the work files: the editor names the work file it could not write (not
// "内存空间不够"), does not open, and leaves neither work file in DATA nor the unit's file
// changed.
TEST_F(FloatingEditorsTest, AWorkFileTheFullDiskRefusesIsNamed) {
    WriteTables(1, 1);
    WriteFloating("HZBC001.03A", 'C', {{-1, "组1", {5}}, {1, "一厂", {7}}});
    WriteFloating("HZBF001.03B", 'F', {{-1, "合计", {1, 2}}, {-2, "工业", {3, 4}}});
    dialogs.AnswerEveryMessage(ui::mrOk);
    for (const char type : {'C', 'F'}) {
        SCOPED_TRACE(std::string(1, type));
        const std::string unitFile = type == 'C' ? "HZBC001.03A" : "HZBF001.03B";
        const std::string before = machine.ReadFile(std::string(kEditorData) + unitFile);
        const std::size_t said = dialogs.Messages().size();
        files::FaultInjector::DiskFullAfter(0);
        if (type == 'C') {
            ui::NewForm<THZCBJ>()->ShowFloatingTableEditor(1, 1);
        } else {
            ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(2, 1);
        }
        files::FaultInjector::Clear();
        EXPECT_TRUE(dialogs.Forms().empty()) << "no editor opens without its work files";
        const std::vector<std::string> all = Said();
        // Said as the editor would open; it does not, so nothing else is said.
        const std::string notWritten = Utf8(std::string(kEditorData)) + "LSDAT.$$$写文件错!";
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(said, all.size())), all.end()),
                  (std::vector<std::string>{notWritten}));
        EXPECT_EQ(machine.ReadFile(std::string(kEditorData) + unitFile), before);
        for (const char* work : {"LSDAT.$$$", "LSHBT.$$$", "LSZBT.$$$"}) {
            EXPECT_FALSE(std::filesystem::exists(machine.Host(std::string(kEditorData) + work))) << work;
        }
    }
}

// Every write of a save that fails, and a full disk, is said naming the file that could not be
// written (the window's work file or the unit's file), never by "硬盘错误/硬盘没有空间" alone;
// the unit's file stays as it was and the figures stay on screen, still to be saved.
TEST_F(FloatingEditorsTest, ASaveTheDiskRefusesNamesTheFileNotWritten) {
    WriteTables(1, 1);
    WriteFloating("HZBC001.03A", 'C', {{-1, "组1", {5}}, {1, "一厂", {7}}});
    WriteFloating("HZBF001.03B", 'F', {{-1, "合计", {1, 2}}, {-2, "工业", {3, 4}}});
    for (const char type : {'C', 'F'}) {
        SCOPED_TRACE(std::string(1, type));
        const std::string unitFile = type == 'C' ? "HZBC001.03A" : "HZBF001.03B";
        const std::string data = Utf8(std::string(kEditorData));
        std::vector<std::string> named;
        const auto script = [&](THZCBJ& f) {
            ASSERT_TRUE(f.Work().IsOpen());
            auto change = [&](int k) {
                f.Grid().SetCells(2, 1, std::to_string(90 + k));
                f.Grid().SetMyModify(true);
            };
            // A save that succeeds, counting its writes.
            change(0);
            files::FaultInjector::Clear();
            Click(f, "Save");
            const int writes = files::FaultInjector::Count(files::FileOp::Write);
            ASSERT_GT(writes, 0);
            const std::string before = machine.ReadFile(std::string(kEditorData) + unitFile);
            std::vector<std::function<void()>> faults{[] { files::FaultInjector::DiskFullAfter(0); }};
            for (int n = 1; n <= writes; ++n) {
                faults.push_back([n] { files::FaultInjector::FailNth(files::FileOp::Write, n, true); });
            }
            for (std::size_t k = 0; k < faults.size(); ++k) {
                SCOPED_TRACE(k);
                change(static_cast<int>(k) + 1);
                const std::size_t said = dialogs.Messages().size();
                dialogs.Answer(ui::mrOk);
                faults[k]();
                Click(f, "Save");
                files::FaultInjector::Clear();
                ASSERT_EQ(dialogs.Messages().size(), said + 1);
                const std::string message = Said().back();
                EXPECT_TRUE(message.rfind(data, 0) == 0 && message.ends_with("写文件错!")) << message;
                named.push_back(message);
                EXPECT_TRUE(f.Grid().MyModify()) << "still to be saved";
                EXPECT_EQ(machine.ReadFile(std::string(kEditorData) + unitFile), before);
            }
            dialogs.Answer(ui::mrNo);  // the question on closing
        };
        OpenEditor(type, 1, script);
        EXPECT_NE(std::find(named.begin(), named.end(), data + unitFile + "写文件错!"), named.end())
            << "the unit's file itself is named when its own write fails";
    }
}

// The grid menu works on records and value places in the table's direction: a value place
// deleted at the current cell, then a block copied from one enterprise onto the other. C shows
// an enterprise per column (values down the rows), F one per row (values across the columns).
TEST_F(FloatingEditorsTest, TheGridMenuWorksInTheTablesDirection) {
    struct Case {
        char type;
        int table;
        const char* file;
        TGridRect block;      // the first enterprise's two values
        int toCol, toRow;     // the second enterprise's first value
        int deleteCode;       // 删除一栏 (C) or 删除一行 (F): a value place, not an enterprise
        int deleteCol, deleteRow;
    };
    const Case cases[] = {
        {'C', 1, "HZBC001.03A", {3, 1, 3, 2}, 4, 1, mvDelLine, 3, 2},
        {'F', 2, "HZBF001.03B", {2, 3, 3, 3}, 2, 4, mvDelCol, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type));
        WriteTables(2, 1);
        if (c.type == 'C') {
            WriteFloating(c.file, 'C', {{-1, "组1", {0, 0}}, {1, "一厂", {1, 2}}, {2, "二厂", {3, 4}}});
        } else {
            WriteFloating(c.file, 'F', {{-1, "合计", {0, 0}}, {-2, "工业", {0, 0}}, {1, "一厂", {1, 2}}, {2, "二厂", {3, 4}}});
        }
        auto menu = [](THZCBJ& f, int code) {
            bool canClip = true;
            f.SzTableMenuClick(code, f.Grid().Row(), f.Grid().Col(), canClip);
            EXPECT_FALSE(canClip);
        };
        auto drive = [&](THZCBJ& f) {
            TKvlDataGrid& grid = f.Grid();
            grid.FocusCell(c.deleteCol, c.deleteRow, true);
            menu(f, c.deleteCode);
            grid.SetSelection(c.block);
            menu(f, mvCopy);
            grid.FocusCell(c.toCol, c.toRow, true);
            menu(f, mvPaste);
            Click(f, "Save");
        };
        if (c.type == 'C') {
            Drive<THZCBJ>("THZCBJ", [&](THZCBJ& f) { drive(f); });
            ui::NewForm<THZCBJ>()->ShowFloatingTableEditor(c.table, 1);
        } else {
            Drive<THZFBJ>("THZFBJ", [&](THZFBJ& f) { drive(f); });
            ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(c.table, 1);
        }
        const FloatingTableFile file = ReadFloating(c.file, c.type);
        const int first = c.type == 'C' ? 1 : 2;
        ASSERT_EQ(file.Count(), first + 2);
        std::vector<double> seen;
        for (int i = first; i < first + 2; ++i) {
            for (int k = 0; k < 2; ++k) seen.push_back(file.Value(i, k));
        }
        EXPECT_EQ(seen, (std::vector<double>{1, 0, 1, 0})) << "the second value place deleted, then 一厂 copied onto 二厂";
    }
}

}  // namespace
}  // namespace qv::sumbrant
