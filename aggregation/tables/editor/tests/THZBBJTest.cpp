// The fixed-table editor opened, typed and saved offscreen: the grid laid out from the headers
// (heading rows, row numbers, structure Y's number row, mixed decimals), the captions, the lists,
// the value file fitted to the units and the table, saving with its failures looped over the
// fault seam, and changing the unit and the table with their questions and refusals.

#include "aggregation/tables/editor/THZBBJ.h"

#include <filesystem>

#include <QtGui/QFontMetrics>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include "aggregation/tables/editor/tests/AggEditorFixture.h"
#include "platform/files/FileIo.h"
#include "platform/ui/QtText.h"
#include "testing/EditorSweep.h"
#include "testing/Keyboard.h"
#include "testing/ReadFaultSweep.h"

namespace qv::sumbrant {
namespace {

using test::EditColumn;
using test::EditRow;
using test::kEditData;
using test::kEditPara;

class THZBBJTest : public test::AggEditorFixture {
protected:
    void TearDown() override { files::FaultInjector::Clear(); }

    static std::vector<std::string> Items(QComboBox& list) {
        std::vector<std::string> items;
        for (int i = 0; i < list.count(); ++i) items.push_back(ui::FromQString(list.itemText(i)));
        return items;
    }
    static QComboBox& List(THZBBJ& f, const char* name) { return test::Find<QComboBox>(f, name); }
    std::string Utf8(THZBBJ& f, const char* name) { return text::ToUtf8(test::Text(f, name)); }
};

TEST_F(THZBBJTest, OpeningLaysTheTableOutFromItsHeadersAndShowsTheUnitsValues) {
    Edit(1, 1, [&](THZBBJ& f) {
        EXPECT_EQ(f.Caption(), Gb("汇总表编辑--03月份报表"));
        EXPECT_EQ(Items(List(f, "BBList")), (std::vector<std::string>{Gb(" A.R01 收支"), Gb(" B.R02 人员表")}))
            << "floating tables are not listed";
        const std::vector<std::string> units = Items(List(f, "DWList"));
        ASSERT_EQ(units.size(), 3u);
        EXPECT_EQ(units[1], Gb(" 002.二厂") + std::string(36, ' ')) << "the remark is cut, the name padded to 40";
        EXPECT_EQ(List(f, "DWList").currentIndex(), 0);
        EXPECT_EQ(Utf8(f, "Zbt"), "收支表");
        EXPECT_EQ(Utf8(f, "Je"), "金额单位: 元 ");

        TKvlDataGrid& g = Grid(f);
        EXPECT_EQ(g.ColCount(), 4);
        EXPECT_EQ(g.FixedCols(), 2) << "the L column adds the row numbers";
        EXPECT_EQ(g.RowCount(), 5);
        EXPECT_EQ(g.FixedRows(), 1);
        EXPECT_EQ(g.GetCells(0, 1), Gb("一、收入"));
        EXPECT_EQ(g.GetCells(0, 2), Gb("主营")) << "the leading mark is dropped";
        EXPECT_EQ(g.GetCells(1, 1), "");
        EXPECT_EQ(g.GetCells(1, 4), "3");
        EXPECT_FALSE(g.GetEditRow(1)) << "a \"0\" row takes no input";
        EXPECT_TRUE(g.GetEditRow(2));
        // Row decimals 2, 0, 1 against column decimals 0, 2: the larger counts.
        EXPECT_EQ(CellsA(f), (std::vector<std::string>{"", "", "11.00", "12.00", "13", "14.00", "15.0", "16.00"}));
        EXPECT_EQ(g.Col(), 2);
        EXPECT_EQ(g.Row(), 2) << "the cursor starts on the first value";
        EXPECT_EQ(Utf8(f, "DqMc"), " 主营");
        EXPECT_EQ(Utf8(f, "DqDat"), "11.00 ");
        EXPECT_FALSE(g.MyModify());
    });
}

TEST_F(THZBBJTest, TheCaptionAndTheValueFileFollowTheResultAndThePeriodKind) {
    WriteValues("01-03.HZA", 3, 2, 3, [](int n, int k) { return n * 100.0 + k; });
    Edit(1, 2, [&](THZBBJ& f) {
        EXPECT_EQ(f.Caption(), Gb("汇总表编辑--01-03月份统计结果"));
        EXPECT_EQ(Grid(f).GetCells(2, 2), "201.00");
    }, "01-03");
    Context().CurrentTask.PeriodKind = kPeriodQuarterly;
    Context().CurrentPeriod = 2;
    Edit(1, 3, [&](THZBBJ& f) {
        EXPECT_EQ(f.Caption(), Gb("汇总表编辑--02季度报表"));
        EXPECT_EQ(Grid(f).GetCells(2, 2), "0.00") << "HZBDATA.02A is made with zeros";
    });
    EXPECT_TRUE(std::filesystem::exists(machine.Host(std::string(kEditData) + "HZBDATA.02A")));
    Context().CurrentTask.PeriodKind = kPeriodAnnual;
    Context().CurrentPeriod = 0;
    Edit(1, 1, [&](THZBBJ& f) { EXPECT_EQ(f.Caption(), Gb("汇总表编辑")); });
    EXPECT_TRUE(std::filesystem::exists(machine.Host(std::string(kEditData) + "HZBDATA.A")));
}

TEST_F(THZBBJTest, TheMoneyUnitShowsAsTypedWhenItHasAnyNonBlankCharacter) {
    struct Case {
        const char* money;
        const char* shown;
    };
    for (const Case& c : {Case{"万 元", "金额单位: 万 元 "}, Case{"   ", ""}, Case{"", ""}}) {
        tables[0].MoneyUnit = Gb(c.money);
        WriteTables();
        Edit(1, 1, [&](THZBBJ& f) { EXPECT_EQ(Utf8(f, "Je"), c.shown) << "money unit \"" << c.money << '"'; });
    }
}

TEST_F(THZBBJTest, StructureYAddsANumberRowAndATableWithoutAnLColumnHasNoRowNumbers) {
    Edit(2, 1, [&](THZBBJ& f) {
        TKvlDataGrid& g = Grid(f);
        EXPECT_EQ(g.FixedRows(), 2);
        EXPECT_EQ(g.FixedCols(), 1);
        EXPECT_EQ(g.GetCells(1, 1), "1");
        EXPECT_EQ(g.GetCells(2, 1), "2");
        EXPECT_EQ(g.GetCells(0, 2), Gb("干部"));
        EXPECT_EQ(g.GetCells(1, 2), "0");
        EXPECT_EQ(g.Row(), 2);
    });
}

TEST_F(THZBBJTest, ATableThatCannotBeLaidOutOrFittedShowsNoForm) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no column header", [&] { std::filesystem::remove(machine.Host(std::string(kEditPara) + "HZBHBT.04A")); }, "没有横表头"},
        {"no row header", [&] { std::filesystem::remove(machine.Host(std::string(kEditPara) + "HZBZBT.04A")); }, "没有纵表头"},
        {"no running units", [&] { std::filesystem::remove(machine.Host(std::string(kEditPara) + "YXDW.QVH")); }, "没有运行单位"},
        // Laid out, a record of no columns made a grid of fixed columns only, and the grid threw.
        {"a record of no columns",
         [&] {
             tables[0].Columns = 0;
             WriteTables();
         },
         "(A)表报表参数不全,不能编辑"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.damage();
        const std::size_t said = dialogs.Messages().size();
        dialogs.Answer(ui::mrOk);
        ui::NewForm<THZBBJ>()->ShowAggTableEditor(1, 1, "");
        ASSERT_EQ(dialogs.Messages().size(), said + 1);
        EXPECT_TRUE(Contains(MessageTexts().back(), c.message)) << MessageTexts().back();
    }
    // A value file that cannot be fitted: the fit says why.
    SetUp();
    std::filesystem::remove(machine.Host(std::string(kEditData) + "HZBDATA.03A"));
    std::filesystem::create_directories(machine.Host(std::string(kEditData) + "HZBDATA.03A"));
    dialogs.AnswerEveryMessage(ui::mrOk);
    ui::NewForm<THZBBJ>()->ShowAggTableEditor(1, 1, "");
    EXPECT_TRUE(dialogs.Forms().empty()) << "the form was never shown";
}

TEST_F(THZBBJTest, TheValueFileIsFittedToMoreUnitsRowsAndColumnsKeepingItsCells) {
    // Two units of a 2 x 1 table, before a unit, a row and a column were added.
    WriteValues("HZBDATA.03A", 2, 1, 2, [](int n, int k) { return n * 10.0 + k; });
    Edit(1, 2, [&](THZBBJ& f) {
        EXPECT_EQ(CellsA(f), (std::vector<std::string>{"", "", "21.00", "0.00", "22", "0.00", "0.0", "0.00"}));
    });
    AggValueFile file;
    ASSERT_EQ(file.Open("HZBDATA.03A", kEditData, false), AggValueFile::State::Open);
    EXPECT_EQ(file.Units(), 3);
    EXPECT_EQ(file.Rows(), 3);
    EXPECT_EQ(file.Columns(), 2);
}

// The fit on opening writes the fitted file beside the old one and puts it in place only when
// whole: a write, flush or rename that fails part way leaves the value file byte for byte as it
// was, names it and shows no form; once nothing fails the fitted file is in place.
TEST_F(THZBBJTest, AFitOnOpenThatFailsPartWayLeavesTheValueFileAsItWas) {
    WriteValues("HZBDATA.03A", 2, 1, 2, [](int n, int k) { return n * 10.0 + k; });
    const std::string path = std::string(kEditData) + "HZBDATA.03A";
    const std::string old = machine.ReadFile(path);
    int failures = 0;
    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " #" << nth);
            ASSERT_LT(nth, 40);
            machine.WriteFile(path, old);
            const std::size_t said = dialogs.Messages().size();
            const std::size_t shown = dialogs.Forms().size();
            dialogs.OnFormIfShown("THZBBJ", [](ui::TForm& f) { f.Close(); });
            files::FaultInjector::FailNth(op, nth);
            dialogs.AnswerEveryMessage(ui::mrOk);
            ui::NewForm<THZBBJ>()->ShowAggTableEditor(1, 1, "");
            const bool failed = files::FaultInjector::Count(op) >= nth;
            files::FaultInjector::Clear();
            dialogs.AnswerEveryMessage(ui::mrNone);
            if (!failed) {
                ASSERT_EQ(dialogs.Forms().size(), shown + 1);
                AggValueFile file;
                ASSERT_EQ(file.Open("HZBDATA.03A", kEditData, false), AggValueFile::State::Open);
                EXPECT_EQ(file.Units(), 3);
                EXPECT_EQ(file.Rows(), 3);
                break;
            }
            ++failures;
            EXPECT_EQ(dialogs.Forms().size(), shown) << "no form over a file that was not fitted";
            ASSERT_EQ(dialogs.Messages().size(), said + 1);
            EXPECT_TRUE(Contains(MessageTexts().back(), "HZBDATA.03A写文件错!")) << MessageTexts().back();
            EXPECT_TRUE(machine.ReadFile(path) == old) << "the value file is as it was";
        }
    }
    EXPECT_GT(failures, 0);
}

TEST_F(THZBBJTest, SavingWritesTheShownUnitsRecordAsTheGridShowsIt) {
    Edit(1, 2, [&](THZBBJ& f) {
        Type(f, 2, 2, "1.234");  // the cell's text is what is saved
        Type(f, 3, 4, "-7");
        Type(f, 2, 3, "abc");    // no number: 0
        test::Click(f, "OK");
        EXPECT_FALSE(Grid(f).MyModify());
    });
    EXPECT_EQ(ReadValues("HZBDATA.03A", 2), (std::vector<double>{1.234, 22, 0, 24, 25, -7}));
    EXPECT_EQ(ReadValues("HZBDATA.03A", 1), (std::vector<double>{11, 12, 13, 14, 15, 16})) << "other units untouched";
}

// A number typed into a cell shows, once the cell is left, as it will be saved: rounded to the
// cell's decimals as the loaded values beside it (7.456 kept its digits, and the next 运算 or 三维表编辑
// save made it 7.46), and saved as it shows.
TEST_F(THZBBJTest, ATypedNumberShowsAsItWillBeSavedOnceTheCellIsLeft) {
    struct Case {
        int row;
        const char* typed;
        const char* shown;
    };
    // Column 2 has no decimals of its own; rows 2, 3 and 4 have 2, 0 and 1.
    const Case cases[] = {{2, "7.456", "7.46"}, {3, "1.5", "2"}, {4, "-3.06", "-3.1"}};
    Edit(1, 1, [&](THZBBJ& f) {
        TKvlDataGrid& g = Grid(f);
        ASSERT_EQ(g.Col(), 2);
        ASSERT_EQ(g.Row(), 2);
        for (const Case& c : cases) {
            ASSERT_EQ(g.Row(), c.row);
            test::TypeOnForm(f, c.typed);
            EXPECT_EQ(g.GetCells(2, c.row), c.typed) << "as typed while the cell is edited";
            test::PressOnForm(f, Qt::Key_Return);
            EXPECT_EQ(g.GetCells(2, c.row), c.shown) << c.typed;
        }
        test::Click(f, "OK");
    });
    EXPECT_EQ(ReadValues("HZBDATA.03A", 1), (std::vector<double>{7.46, 12, 2, 14, -3.1, 16})) << "saved as shown";
}

// Escape leaves the editor at once: straight away with nothing changed, through the save question
// after a value typed, whether entered (the next cell open for typing) or still in its cell.
TEST_F(THZBBJTest, EscapeClosesAtOnceAskingFirstAboutATypedValue) {
    for (const std::string typed : {"", "55\r", "55"}) {
        SCOPED_TRACE(typed);
        Edit(1, 1, [&](THZBBJ& f) {
            const test::EscapeOutcome outcome =
                test::EscapeAfterTyping(dialogs, f, typed, typed.empty() ? ui::mrNone : ui::mrNo);
            EXPECT_TRUE(outcome.closed) << "the first Escape";
            if (typed.empty()) {
                EXPECT_TRUE(outcome.messages.empty());
            } else {
                ASSERT_EQ(outcome.messages.size(), 1U);
                EXPECT_NE(outcome.messages[0].find("(A)表数据被修改,存盘吗?"), std::string::npos) << outcome.messages[0];
            }
        });
    }
    EXPECT_EQ(ReadValues("HZBDATA.03A", 1), (std::vector<double>{11, 12, 13, 14, 15, 16}));
}

TEST_F(THZBBJTest, AFailedSaveSaysSoKeepsTheGridModifiedAndTheFileReadable) {
    // Every file operation of the save fails in turn; then the save goes through.
    int failures = 0;
    Edit(1, 1, [&](THZBBJ& f) {
        for (int nth = 1; nth < 50; ++nth) {
            SCOPED_TRACE(nth);
            Type(f, 2, 2, "99");
            const std::size_t said = dialogs.Messages().size();
            files::FaultInjector::FailNth(files::FileOp::Any, nth);
            dialogs.AnswerEveryMessage(ui::mrOk);
            const int saved = f.SaveUnitRecord(false);
            EXPECT_EQ(saved, Grid(f).MyModify() ? 'C' : 0);
            files::FaultInjector::Clear();
            dialogs.AnswerEveryMessage(ui::mrNone);
            const std::vector<double> stored = ReadValues("HZBDATA.03A", 1);
            ASSERT_EQ(stored.size(), 6u) << "the file still reads whole";
            if (!Grid(f).MyModify()) {
                EXPECT_EQ(stored[0], 99);
                break;
            }
            ++failures;
            ASSERT_GT(dialogs.Messages().size(), said);
            // The value file is named: as one that did not open, or as not written.
            const std::string last = MessageTexts().back();
            EXPECT_TRUE(Contains(last, "HZBDATA.03A写文件错!") || Contains(last, "HZBDATA.03A读文件错!")) << last;
            EXPECT_TRUE(stored[0] == 11 || stored[0] == 99);
            EXPECT_EQ(stored[5], 16);
        }
        // A failing save keeps the form open when it closes.
        Type(f, 2, 2, "98");
        files::FaultInjector::FailNth(files::FileOp::Any, 1, true);
        dialogs.Answer(ui::mrYes);
        dialogs.Answer(ui::mrOk);
        f.Close();
        EXPECT_TRUE(f.isVisible());
        files::FaultInjector::Clear();
    });
    EXPECT_GT(failures, 0);
}

TEST_F(THZBBJTest, ChangingTheUnitAsksAboutUnsavedValues) {
    Edit(1, 1, [&](THZBBJ& f) {
        QComboBox& units = List(f, "DWList");
        Type(f, 2, 2, "5");
        dialogs.Answer(ui::mrCancel);
        units.setCurrentIndex(1);
        EXPECT_EQ(units.currentIndex(), 0) << "Cancel stays on the unit";
        EXPECT_EQ(Grid(f).GetCells(2, 2), "5");
        EXPECT_TRUE(Grid(f).MyModify());
        ASSERT_FALSE(MessageTexts().empty());
        EXPECT_TRUE(Contains(MessageTexts().back(), "001.一厂")) << MessageTexts().back();
        EXPECT_TRUE(Contains(MessageTexts().back(), "(A)表数据被修改,存盘吗?"));

        dialogs.Answer(ui::mrNo);
        units.setCurrentIndex(1);
        EXPECT_EQ(f.ShownUnit(), 2);
        EXPECT_EQ(Grid(f).GetCells(2, 2), "21.00");
        EXPECT_FALSE(Grid(f).MyModify());

        Type(f, 2, 2, "6");
        dialogs.Answer(ui::mrYes);
        units.setCurrentIndex(2);
        EXPECT_EQ(f.ShownUnit(), 3);
        EXPECT_EQ(Grid(f).GetCells(2, 2), "31.00");
    });
    EXPECT_EQ(ReadValues("HZBDATA.03A", 1)[0], 11) << "No dropped the changes";
    EXPECT_EQ(ReadValues("HZBDATA.03A", 2)[0], 6) << "Yes saved them to the unit shown";
}

TEST_F(THZBBJTest, AUnitWhoseFileCannotBeFittedLeavesTheShownUnitInPlace) {
    Edit(1, 1, [&](THZBBJ& f) {
        Type(f, 2, 2, "5");
        dialogs.Answer(ui::mrNo);
        // The file goes away and a folder takes its name: no fit is possible.
        std::filesystem::remove(machine.Host(std::string(kEditData) + "HZBDATA.03A"));
        std::filesystem::create_directories(machine.Host(std::string(kEditData) + "HZBDATA.03A"));
        dialogs.AnswerEveryMessage(ui::mrOk);
        List(f, "DWList").setCurrentIndex(2);
        dialogs.AnswerEveryMessage(ui::mrNone);
        EXPECT_EQ(List(f, "DWList").currentIndex(), 0);
        EXPECT_EQ(f.ShownUnit(), 1);
        EXPECT_EQ(Grid(f).GetCells(2, 2), "5") << "the grid keeps what it showed";
        std::filesystem::remove(machine.Host(std::string(kEditData) + "HZBDATA.03A"));
        Grid(f).SetMyModify(false);
    });
}

// A value file cut inside its last unit (a copy broken off) is refused and left whole; it was
// said to be a write error although it was only being opened.
TEST_F(THZBBJTest, ACutValueFileIsSaidToBeDamagedAndLeftAsItIs) {
    const std::string path = std::string(kEditData) + "HZBDATA.03A";
    std::string bytes = machine.ReadFile(path);
    ASSERT_EQ(bytes.size(), 96u + 3 * 48);
    bytes.resize(bytes.size() - 22);
    machine.WriteFile(path, bytes);
    dialogs.Answer(ui::mrOk);
    ui::NewForm<THZBBJ>()->ShowAggTableEditor(1, 1, "");
    EXPECT_TRUE(dialogs.Forms().empty()) << "the form was never shown";
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_EQ(text::TrimRight(MessageTexts()[0]), "(" + text::ToUtf8(path) + ")文件已损坏");
    EXPECT_EQ(machine.ReadFile(path), bytes);
}

// The same cut met at 存盘 (the file cut while the unit was shown) is a change since the show:
// said so, nothing saved, and the file is left as it is.
TEST_F(THZBBJTest, AValueFileCutBeforeTheSaveIsSaidToHaveChangedSinceTheShow) {
    const std::string path = std::string(kEditData) + "HZBDATA.03A";
    std::string bytes = machine.ReadFile(path);
    bytes.resize(bytes.size() - 70);  // inside unit 2's record
    Edit(1, 1, [&](THZBBJ& f) {
        Type(f, 2, 2, "9");
        machine.WriteFile(path, bytes);
        dialogs.Answer(ui::mrOk);
        test::Click(f, "OK");
        EXPECT_TRUE(Grid(f).MyModify()) << "nothing saved";
        Grid(f).SetMyModify(false);
    });
    ASSERT_FALSE(MessageTexts().empty());
    EXPECT_EQ(text::TrimRight(MessageTexts().back()), "(" + text::ToUtf8(path) + ")显示后已被其它程序改变,没有存盘");
    EXPECT_EQ(machine.ReadFile(path), bytes);
}

// A unit whose record does not read was shown as zeros, which a save then wrote over its cells.
// Now the unit is not shown: the message names the file and the shown unit stays.
TEST_F(THZBBJTest, AUnitWhoseRecordDoesNotReadIsNotShown) {
    const std::string path = std::string(kEditData) + "HZBDATA.03A";
    const std::string before = machine.ReadFile(path);
    Edit(1, 1, [&](THZBBJ& f) {
        // The reads a change of unit makes; its last is the unit's record.
        files::FaultInjector::Clear();
        List(f, "DWList").setCurrentIndex(1);
        const int reads = files::FaultInjector::Count(files::FileOp::Read);
        List(f, "DWList").setCurrentIndex(0);
        ASSERT_EQ(Grid(f).GetCells(2, 2), "11.00");

        files::FaultInjector::FailNth(files::FileOp::Read, reads);
        dialogs.Answer(ui::mrOk);
        List(f, "DWList").setCurrentIndex(2);
        files::FaultInjector::Clear();
        EXPECT_EQ(List(f, "DWList").currentIndex(), 0);
        EXPECT_EQ(f.ShownUnit(), 1);
        EXPECT_EQ(Grid(f).GetCells(2, 2), "11.00");
        ASSERT_FALSE(MessageTexts().empty());
        EXPECT_EQ(text::TrimRight(MessageTexts().back()), text::ToUtf8(path) + "读文件错!");
    });
    EXPECT_EQ(machine.ReadFile(path), before);
}

TEST_F(THZBBJTest, ChangingTheTableLaysTheOtherOutOrRefusesAnIncompleteOne) {
    Edit(1, 1, [&](THZBBJ& f) {
        QComboBox& list = List(f, "BBList");
        std::filesystem::remove(machine.Host(std::string(kEditPara) + "HZBZBT.04B"));
        dialogs.Answer(ui::mrOk);
        list.setCurrentIndex(1);
        ASSERT_FALSE(MessageTexts().empty());
        EXPECT_EQ(MessageTexts().back().find("(B)表报表参数不全,不能编辑"), 0u) << MessageTexts().back();
        EXPECT_EQ(list.currentIndex(), 0);
        EXPECT_EQ(f.ShownTable(), 1);
        EXPECT_EQ(Grid(f).GetCells(2, 2), "11.00");

        test::WriteItems(kEditPara, "HZBZBT.04B", kHeaderRowItemLength,
                   std::vector<HeaderRowItem>{EditRow("干部", "1", 0), EditRow("工人", "2", 0)});
        Type(f, 2, 2, "8");
        dialogs.Answer(ui::mrYes);
        list.setCurrentIndex(1);
        EXPECT_EQ(f.ShownTable(), 2);
        EXPECT_EQ(Grid(f).FixedRows(), 2);
        EXPECT_EQ(Utf8(f, "Zbt"), "人员表");
        EXPECT_EQ(Utf8(f, "Je"), "");
    });
    EXPECT_EQ(ReadValues("HZBDATA.03A", 1)[0], 8);
    EXPECT_EQ(ReadValues("HZBDATA.03B", 1), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(THZBBJTest, ATableOf8191CellsIsShownAndSavedWhole) {
    tables[0].Rows = 8191;
    tables[0].Columns = 1;
    WriteTables();
    test::WriteItems(kEditPara, "HZBHBT.04A", kHeaderColumnItemLength,
               std::vector<HeaderColumnItem>{EditColumn("项目", 'W', 0, 20), EditColumn("本月", 'F', 0, 10)});
    std::vector<HeaderRowItem> rows;
    for (int r = 1; r <= 8191; ++r) rows.push_back(EditRow("行", std::to_string(r).c_str(), 0));
    test::WriteItems(kEditPara, "HZBZBT.04A", kHeaderRowItemLength, rows);
    dialogs.Answer(ui::mrYes);  // the old shape's other columns hold figures: dropped when asked
    Edit(1, 1, [&](THZBBJ& f) {
        EXPECT_EQ(Grid(f).RowCount(), 8192);
        EXPECT_EQ(Grid(f).GetCells(1, 1), "11") << "the first cell of the refitted file is kept";
        Type(f, 1, 8191, "8191");
        test::Click(f, "OK");
    });
    const std::vector<double> stored = ReadValues("HZBDATA.03A", 1);
    ASSERT_EQ(stored.size(), 8191u);
    EXPECT_EQ(stored[0], 11);
    EXPECT_EQ(stored[8190], 8191);
}

// A table too long for the grid shows a vertical bar; its columns fit beside it, whether the table
// was laid out before the form showed or chosen while a shorter one was shown, and a short table
// chosen after it takes the whole width again.
// The label column is as wide as its titles and its heading need, the value columns sharing the
// rest of the grid, as in the unit editor.
TEST_F(THZBBJTest, TheLabelColumnFitsItsTitlesAndTheValueColumnsShareTheRest) {
    Edit(1, 1, [&](THZBBJ& f) {
        TKvlDataGrid& g = Grid(f);
        const QFontMetrics metrics(g.font());
        int texts = metrics.horizontalAdvance(ui::ToQString(Gb("项目")));
        for (int r = 1; r < g.RowCount(); ++r) texts = std::max(texts, metrics.horizontalAdvance(ui::ToQString(g.GetCells(0, r))));
        EXPECT_EQ(g.GetColWidths(0), texts + 7);
        int right = 0;
        for (int c = 0; c < g.ColCount(); ++c) right += g.GetColWidths(c) + g.GridLineWidth();
        EXPECT_EQ(right, g.viewport()->width() - 1) << "the columns fill the grid";
        EXPECT_LE(std::abs(g.GetColWidths(2) - g.GetColWidths(3)), 1) << "the value columns share alike";
    });
}

TEST_F(THZBBJTest, TheColumnsOfALongTableFitBesideItsVerticalScrollBar) {
    tables[0].Rows = 45;
    WriteTables();
    std::vector<HeaderRowItem> rows;
    for (int r = 1; r <= 45; ++r) rows.push_back(EditRow("行", std::to_string(r).c_str(), 0));
    test::WriteItems(kEditPara, "HZBZBT.04A", kHeaderRowItemLength, rows);
    const auto expectFitted = [](TKvlDataGrid& g, bool tall) {
        EXPECT_EQ(g.verticalScrollBar()->isVisible(), tall);
        EXPECT_FALSE(g.horizontalScrollBar()->isVisible());
        int right = 0;
        for (int c = 0; c < g.ColCount(); ++c) right += g.GetColWidths(c) + g.GridLineWidth();
        EXPECT_EQ(right, g.viewport()->width() - 1) << "the last column ends one pixel inside the grid";
    };
    Edit(1, 1, [&](THZBBJ& f) {
        SCOPED_TRACE("opened long");
        expectFitted(Grid(f), true);
    });
    Edit(2, 1, [&](THZBBJ& f) {
        {
            SCOPED_TRACE("opened short");
            expectFitted(Grid(f), false);
        }
        List(f, "BBList").setCurrentIndex(0);
        ASSERT_EQ(f.ShownTable(), 1);
        {
            SCOPED_TRACE("long chosen");
            expectFitted(Grid(f), true);
        }
        List(f, "BBList").setCurrentIndex(1);
        ASSERT_EQ(f.ShownTable(), 2);
        SCOPED_TRACE("short chosen again");
        expectFitted(Grid(f), false);
    });
}

// Opening unit 2 on table A, typing a value and saving it, with each read failing in turn and
// with each file of the task damaged: the editor says what did not read and saves nothing from
// it, or shows and saves what a clean run does. No value of the fixture is zero.
TEST_F(THZBBJTest, OpeningAndSavingAUnitSaysWhatDidNotReadOrWorksAsWithoutFaults) {
    const std::filesystem::path task = machine.Drive('D') / "T1.QH3";
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {task / "DATA", task / "PARA"});
    sweep.run = [&] {
        return test::EditAndSave<THZBBJ>(
            "THZBBJ", [] { ui::NewForm<THZBBJ>()->ShowAggTableEditor(1, 2, ""); },
            [](THZBBJ& f) { Type(f, 3, 3, "31"); });
    };
    sweep.written = {task / "DATA" / "HZBDATA.03A"};
    test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace qv::sumbrant
