// The fixed estimation-table editor driven offscreen with scripted dialogs: opened from the
// manager's 报表编辑 with its default result made or a result reshaped, the grid laid out from
// headers with a row-number column, column numbers and a text row; the save question on a table
// change, a result change and closing; a failed save keeping the edits; compute, the
// row/column command and block paste; the workbook read back and the print read back.

#include "analysis/estimationedit/TCSBBJ.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimationmanager/EstimationEditors.h"
#include "analysis/estimationmanager/TCSBGL.h"
#include "controls/lists/TKvlDataGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/context/TaskContext.h"
#include "core/context/TaskRecord.h"
#include "core/layout/HeaderItems.h"
#include "platform/files/FileIo.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "printing/preview/TPreForm.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/EditorSweep.h"
#include "testing/FormTest.h"
#include "testing/ReadFaultSweep.h"
#include "testing/RefusedFiles.h"
#include "testing/Keyboard.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/OtherProgram.h"
#include "testing/PdfText.h"
#include "testing/TypedCellCases.h"
#include "testing/UnitTaskBuilder.h"
#include "testing/XlsxCells.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;

// Grid rows of the editor fixture: captions, column numbers, 一, the text row 分组, 二, 三.
constexpr int kRowOne = 2;
constexpr int kTextRow = 3;
constexpr int kRowTwo = 4;
constexpr int kRowThree = 5;
// Grid columns: title, 序号, 甲, 乙, 合计.
constexpr int kColumnJia = 2;
constexpr int kColumnYi = 3;
constexpr int kColumnTotal = 4;

class TCSBBJTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeEstimationTasks(3);
        anal = qv::Context().AnalFolder;
        table = qv::test::WriteEditorTable(1, 'X');
        qv::files::FaultInjector::Clear();
    }
    void TearDown() override {
        qv::files::FaultInjector::Clear();
        EstimationEditors() = {};
    }

    void Result(const std::string& name, int rows, int columns, std::vector<double> values) {
        qv::FixedResult r;
        r.Rows = rows;
        r.Columns = columns;
        r.Values = std::move(values);
        ASSERT_TRUE(qv::WriteFixedResult(name, anal, r));
    }
    std::vector<double> Stored(const std::string& name) const {
        const std::optional<qv::FixedResult> r = qv::ReadFixedResult(name, anal);
        EXPECT_TRUE(r) << name;
        return r ? r->Values : std::vector<double>{};
    }
    // Opens result `name` of table 1 in the editor; `script` runs while it is shown. A form left
    // modified is closed without saving.
    void Edit(const std::string& name, const std::function<void(TCSBBJ&)>& script) {
        Drive<TCSBBJ>("TCSBBJ", [&](TCSBBJ& f) {
            script(f);
            if (f.isVisible() && Grid(f).MyModify()) dialogs.Answer(qv::ui::mrNo);
        });
        qv::ui::NewForm<TCSBBJ>()->EditTable(30, 1, name);
    }
    static qv::TKvlDataGrid& Grid(TCSBBJ& f) { return Find<qv::TKvlDataGrid>(f, "SzTable"); }
    static void Type(TCSBBJ& f, int col, int row, const std::string& text) {
        Grid(f).SetCells(col, row, text);
        Grid(f).SetMyModify(true);
    }
    // The value cells of grid row r: 甲, 乙, 合计.
    static std::vector<std::string> Values(TCSBBJ& f, int r) {
        return {Grid(f).GetCells(kColumnJia, r), Grid(f).GetCells(kColumnYi, r), Grid(f).GetCells(kColumnTotal, r)};
    }
    static std::vector<std::string> Column(TCSBBJ& f, int c) {
        std::vector<std::string> texts;
        for (int r = 1; r < Grid(f).RowCount(); ++r) texts.push_back(Utf8(Grid(f).GetCells(c, r)));
        return texts;
    }
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const qv::test::ShownMessage& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }

    std::string anal;
    qv::TableParamRecord table;
};

// A result as the fixture's values: 一 {1.25, 2, 3}, 二 {4, 5, 6}, 三 {7, 8, 9}.
const std::vector<double> kSample{1.25, 2, 3, 4, 5, 6, 7, 8, 9};

TEST_F(TCSBBJTest, TheManagerOpensTheEditorWithTheDefaultResultMade) {
    struct Case {
        int period;
        char kind;
        const char* made;
    };
    for (const Case c : {Case{0, qv::kPeriodAnnual, "CSJG.001"}, Case{3, 'Y', "CSJG03.001"}}) {
        SCOPED_TRACE(c.made);
        qv::test::MachineRoot root;
        qv::test::MakeEstimationTasks(c.period, c.kind);
        qv::test::WriteEditorTable(1, 'X');
        const std::string folder = qv::Context().AnalFolder;
        RegisterFixedEstimationEditor();
        bool shown = false;
        Drive<TCSBBJ>("TCSBBJ", [&](TCSBBJ& f) {
            shown = true;
            EXPECT_EQ(Utf8(f.Caption()), "测算表编辑");
            EXPECT_EQ(f.HelpContext(), 13320);
            EXPECT_EQ(f.ResultName(), c.made);
            EXPECT_EQ(Utf8(qv::test::Text(f, "JGList")).rfind(std::string(" ") + c.made, 0), 0u);
            EXPECT_EQ(Utf8(qv::test::Text(f, "Zbt")), "企业测算表") << "cut at its '['";
            EXPECT_EQ(Utf8(qv::test::Text(f, "Je")), "金额单位: 万元 ");
            EXPECT_EQ(Grid(f).FixedRows(), 2) << "structure Y: the column numbers";
            EXPECT_EQ(Grid(f).FixedCols(), 2) << "the row-number column";
            EXPECT_EQ(Column(f, 0), (std::vector<std::string>{"", "一", "分组", "二", "三"})) << "marks taken off";
            EXPECT_EQ(Column(f, 1), (std::vector<std::string>{"", "1", "", "2", "3"}));
            EXPECT_EQ(Values(f, 1), (std::vector<std::string>{"1", "2", "3"}));
            EXPECT_EQ(Values(f, kRowOne), (std::vector<std::string>{"0.00", "0.0", "0.0"}));
            EXPECT_EQ(Values(f, kTextRow), (std::vector<std::string>{"", "", ""}));
            EXPECT_FALSE(Grid(f).GetEditRow(kTextRow));
            EXPECT_EQ(Values(f, kRowTwo), (std::vector<std::string>{"0.00", "0", "0.0"}));
            EXPECT_EQ(Values(f, kRowThree), (std::vector<std::string>{"0.00", "0.00", "0.00"}));
            EXPECT_EQ(Grid(f).Col(), kColumnJia);
            EXPECT_EQ(Grid(f).Row(), kRowOne);
        });
        Drive<TCSBGL>("TCSBGL", [&](TCSBGL& m) {
            Find<qv::TCEOTabControl>(m, "CsbGlTab").TabBar()->setCurrentIndex(TCSBGL::kEditTab);
            QCoreApplication::processEvents();
            Click(m, "Start");
        });
        qv::ui::NewForm<TCSBGL>()->ShowTableList();
        EXPECT_TRUE(shown);
        const std::optional<qv::FixedResult> made = qv::ReadFixedResult(c.made, folder);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->Values, std::vector<double>(9, 0.0));
    }
}

TEST_F(TCSBBJTest, AResultOfAnotherShapeIsReshapedKeepingWhatOverlaps) {
    Result("OLD.001", 2, 2, {1, 2, 3, 4});
    Edit("OLD.001", [&](TCSBBJ& f) {
        EXPECT_EQ(Values(f, kRowOne), (std::vector<std::string>{"1.00", "2.0", "0.0"}));
        EXPECT_EQ(Values(f, kRowTwo), (std::vector<std::string>{"3.00", "4", "0.0"}));
        EXPECT_EQ(Values(f, kRowThree), (std::vector<std::string>{"0.00", "0.00", "0.00"}));
        EXPECT_FALSE(Grid(f).MyModify());
    });
    EXPECT_EQ(Stored("OLD.001"), (std::vector<double>{1, 2, 0, 3, 4, 0, 0, 0, 0}));
    EXPECT_TRUE(dialogs.Messages().empty());
}

// Each way of leaving a result asks about the edits: Yes saves them and goes, No drops them and
// goes, Cancel stays with the edits in place.
// What is typed shows, once the cell is left, as it will be saved: with the larger of its row's
// and its column's decimals, extra digits rounded; the saved result holds what shows.
TEST_F(TCSBBJTest, ATypedNumberShowsAsItWillBeSavedOnceTheCellIsLeft) {
    // Decimals: 甲 2, 乙 0, 合计 1; rows 一 1, 二 0, 三 2.
    const qv::test::TypedCellCase cases[] = {
        {kColumnJia, kRowOne, "50", Qt::Key_Return, "50.00"},
        {kColumnYi, kRowOne, "7.456", Qt::Key_Down, "7.5"},
        {kColumnYi, kRowTwo, "3.5", Qt::Key_Return, "4"},
        {kColumnTotal, kRowThree, "-1.006", Qt::Key_Up, "-1.01"},
    };
    Result("A.001", 3, 3, kSample);
    Edit("A.001", [&](TCSBBJ& f) {
        qv::test::TypeCellCases(f, Grid(f), cases);
        Click(f, "OK");
    });
    EXPECT_EQ(Stored("A.001"), (std::vector<double>{50, 7.5, 3, 4, 4, 6, 7, 8, -1.01}));
}

TEST_F(TCSBBJTest, TheSaveQuestionOnTableResultAndClose) {
    qv::test::WriteEditorTable(2, 'H');
    enum class Leave { Result, Table, Close };
    struct Case {
        const char* what;
        Leave leave;
        int answer;
    };
    const Case cases[] = {
        {"result, Yes", Leave::Result, qv::ui::mrYes}, {"result, No", Leave::Result, qv::ui::mrNo},
        {"result, Cancel", Leave::Result, qv::ui::mrCancel}, {"table, Yes", Leave::Table, qv::ui::mrYes},
        {"table, No", Leave::Table, qv::ui::mrNo}, {"table, Cancel", Leave::Table, qv::ui::mrCancel},
        {"close, Yes", Leave::Close, qv::ui::mrYes}, {"close, No", Leave::Close, qv::ui::mrNo},
        {"close, Cancel", Leave::Close, qv::ui::mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result("A.001", 3, 3, kSample);
        Result("B.001", 3, 3, std::vector<double>(9, 0.0));
        const std::size_t said = dialogs.Messages().size();
        Edit("A.001", [&](TCSBBJ& f) {
            Type(f, kColumnJia, kRowOne, "55.5");
            dialogs.Answer(c.answer);
            switch (c.leave) {
            case Leave::Result: Find<QComboBox>(f, "JGList").setCurrentIndex(1); break;
            case Leave::Table: Find<QComboBox>(f, "BBList").setCurrentIndex(1); break;
            case Leave::Close: f.Close(); break;
            }
            ASSERT_EQ(dialogs.Messages().size(), said + 1);
            EXPECT_EQ(Said().back(), "(A.001)被修改,存盘吗?");
            const bool stays = c.answer == qv::ui::mrCancel;
            if (c.leave == Leave::Close) {
                EXPECT_EQ(f.isVisible(), stays);
            } else {
                EXPECT_EQ(f.ShownTable(), c.leave == Leave::Table && !stays ? 2 : 1);
                EXPECT_EQ(f.ResultName(), stays ? "A.001" : c.leave == Leave::Result ? "B.001" : "CSJG03.002");
                EXPECT_EQ(Find<QComboBox>(f, "BBList").currentIndex(), c.leave == Leave::Table && !stays ? 1 : 0);
            }
            if (stays) {
                EXPECT_EQ(Grid(f).GetCells(kColumnJia, kRowOne), "55.5") << "the edit is still there";
                EXPECT_TRUE(Grid(f).MyModify());
            }
        });
        std::vector<double> expected = kSample;
        if (c.answer == qv::ui::mrYes) expected[0] = 55.5;
        EXPECT_EQ(Stored("A.001"), expected);
        EXPECT_EQ(Stored("B.001"), std::vector<double>(9, 0.0));
    }
}

// Escape leaves the editor at once: straight away with nothing changed, through the save question
// after a value typed, whether entered (the next cell open for typing) or still in its cell.
TEST_F(TCSBBJTest, EscapeClosesAtOnceAskingFirstAboutATypedValue) {
    for (const std::string typed : {"", "55\r", "55"}) {
        SCOPED_TRACE(typed);
        Result("A.001", 3, 3, kSample);
        Edit("A.001", [&](TCSBBJ& f) {
            const qv::test::EscapeOutcome outcome =
                qv::test::EscapeAfterTyping(dialogs, f, typed, typed.empty() ? qv::ui::mrNone : qv::ui::mrNo);
            EXPECT_TRUE(outcome.closed) << "the first Escape";
            EXPECT_EQ(outcome.messages, typed.empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{"(A.001)被修改,存盘吗?"});
        });
        EXPECT_EQ(Stored("A.001"), kSample);
    }
}

// A table that cannot be laid out is said before anything is asked: the shown table, result and
// edits stay, and a table whose headers are incomplete, or whose record did not read (named, not
// taken for a table without parameters), is refused the same way.
TEST_F(TCSBBJTest, ATableThatCannotBeShownLeavesTheShownOneAsItWas) {
    qv::TableParamRecord heads = qv::test::EstimationTable('X', 3, 3, 0);
    qv::test::WriteEstimationTable(2, heads);
    qv::test::WriteItemFile(anal, "CSBHBT.002", qv::kHeaderColumnItemLength,
                            std::vector<qv::HeaderColumnItem>{qv::test::ColumnItem("甲", 1, 'Z', 0), qv::test::ColumnItem("乙", 1, 'Z', 0),
                                                              qv::test::ColumnItem("丙", 1, 'Z', 0)});
    qv::test::WriteEstimationTable(3, qv::test::EstimationTable('V', 3, 3, 0));
    std::filesystem::remove(machine.Host(anal + "CSBZBT.003"));
    (void)qv::test::WriteEditorTable(4, 'X');
    Result("A.001", 3, 3, kSample);
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    Edit("A.001", [&](TCSBBJ& f) {
        Type(f, kColumnJia, kRowOne, "55.5");
        for (int entry : {1, 2, 3}) {
            {
                const qv::test::ReadsFailing failing(entry == 3);
                Find<QComboBox>(f, "BBList").setCurrentIndex(entry);
            }
            EXPECT_EQ(Find<QComboBox>(f, "BBList").currentIndex(), 0);
            EXPECT_EQ(f.ShownTable(), 1);
            EXPECT_EQ(f.ResultName(), "A.001");
            EXPECT_EQ(Grid(f).GetCells(kColumnJia, kRowOne), "55.5");
            EXPECT_TRUE(Grid(f).MyModify());
        }
        dialogs.AnswerEveryMessage(qv::ui::mrNone);
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"横表头错", "(003)表报表参数不全,不能编辑", Utf8(anal) + "BT.CSB读文件错!",
                                                "(A.001)被修改,存盘吗?"}));
    EXPECT_EQ(Stored("A.001"), kSample);
}

// Every write of a save failed in turn: the message, the old result whole, the edits and the
// modified flag kept; the save that goes through stores the edit.
TEST_F(TCSBBJTest, AFailedSaveKeepsTheOldResultAndTheEdits) {
    Result("A.001", 3, 3, kSample);
    bool saved = false;
    for (int nth = 1; nth < 30 && !saved; ++nth) {
        SCOPED_TRACE(nth);
        const std::size_t said = dialogs.Messages().size();
        Edit("A.001", [&](TCSBBJ& f) {
            Type(f, kColumnYi, kRowThree, "77");
            qv::files::FaultInjector::FailNth(qv::files::FileOp::Any, nth);
            dialogs.AnswerEveryMessage(qv::ui::mrOk);
            Click(f, "OK");
            dialogs.AnswerEveryMessage(qv::ui::mrNone);
            qv::files::FaultInjector::Clear();
            saved = dialogs.Messages().size() == said;
            EXPECT_EQ(Grid(f).MyModify(), !saved);
            EXPECT_EQ(Grid(f).GetCells(kColumnYi, kRowThree), "77");
        });
        std::vector<double> expected = kSample;
        if (saved) {
            expected[7] = 77;
        } else if (nth <= 2) {
            // The look-up that finds the result still the one shown comes first: a read that
            // failed, naming it.
            EXPECT_EQ(Said()[said], Utf8(anal) + "A.001读文件错!");
        } else {
            EXPECT_EQ(Said()[said], "(A.001)写文件错,结果没有存盘");
        }
        EXPECT_EQ(Stored("A.001"), expected);
    }
    EXPECT_TRUE(saved);
}

// The result shown is held from its load to each save, and again after it: another program's
// save meanwhile is refused rather than lost under the editor's, and a result another program
// holds for writing is said to be in use, not shown, and kept.
TEST_F(TCSBBJTest, AResultIsHeldAgainstAnotherProgramFromItsLoadToEachSave) {
    const std::string kMarker = "<saved by another program>";
    Result("A.001", 3, 3, kSample);
    const std::filesystem::path host = machine.Host(anal + "A.001");
    qv::test::WriterSave before = qv::test::WriterSave::Failed;
    qv::test::WriterSave after = qv::test::WriterSave::Failed;
    Edit("A.001", [&](TCSBBJ& f) {
        before = qv::test::SaveAsAnotherProgram(host, kMarker);
        Type(f, kColumnYi, kRowThree, "77");
        Click(f, "OK");
        EXPECT_FALSE(Grid(f).MyModify());
        after = qv::test::SaveAsAnotherProgram(host, kMarker);
        Type(f, kColumnYi, kRowThree, "78");
        Click(f, "OK");
    });
    EXPECT_EQ(before, qv::test::WriterSave::Refused) << "the other program's save would go under the editor's";
    EXPECT_EQ(after, qv::test::WriterSave::Refused) << "the result saved is held for the next save";
    std::vector<double> expected = kSample;
    expected[7] = 78;
    EXPECT_EQ(Stored("A.001"), expected);
    EXPECT_TRUE(Said().empty()) << Said().front();

    const std::string stored = machine.ReadFile(anal + "A.001");
    qv::test::OtherProgram other([&] { (void)qv::test::OpenAsWriter(host); });  // kept open until released
    ASSERT_TRUE(other.WaitReady());
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    qv::ui::NewForm<TCSBBJ>()->EditTable(30, 1, "A.001");  // not shown: a form shown would be unscripted
    dialogs.AnswerEveryMessage(qv::ui::mrNone);
    other.Release();
    ASSERT_FALSE(Said().empty());
    EXPECT_EQ(Said().back(), qv::test::InUseAtOpenUtf8(anal + "A.001"));
    EXPECT_EQ(machine.ReadFile(anal + "A.001"), stored);
}

// Compute formulas that are there but do not read compute nothing, and say so naming the file:
// never taken for a table without formulas, nor the grid left looking computed.
TEST_F(TCSBBJTest, ComputeFormulasThatDoNotReadAreNamedAndComputeNothing) {
    Result("A.001", 3, 3, kSample);
    qv::test::SaveComputeFormulas(1, table, {"ST(1,3)=ST(1,1)+ST(1,2)"});
    Edit("A.001", [&](TCSBBJ& f) {
        const std::vector<std::string> before = Values(f, kRowOne);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrOk);
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, 1, true);
        Click(f, "CMP");
        qv::files::FaultInjector::Clear();
        EXPECT_EQ(Values(f, kRowOne), before);
        EXPECT_FALSE(Grid(f).MyModify());
    });
    ASSERT_EQ(Said().size(), 2u);
    EXPECT_EQ(Said()[0], "是否运算?");
    EXPECT_TRUE(Said()[1].ends_with("CSBCMPJG.001读文件错!")) << Said()[1];
    EXPECT_EQ(Stored("A.001"), kSample);
}

TEST_F(TCSBBJTest, ComputeAsksRunsEachLineOnTheLastOnesResultAndSavesNothing) {
    Result("A.001", 3, 3, kSample);
    Edit("A.001", [&](TCSBBJ& f) {
        const std::vector<std::string> before = Values(f, kRowOne);
        dialogs.Answer(qv::ui::mrNo);
        Click(f, "CMP");
        EXPECT_EQ(Values(f, kRowOne), before);
        EXPECT_FALSE(Grid(f).MyModify());

        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "CMP");
        EXPECT_EQ(Values(f, kRowOne), before);

        qv::test::SaveComputeFormulas(1, table, {"ST(1,3)=ST(1,1)+ST(1,2)", "ST(2,1)=ST(1,3)*2"});
        Type(f, kColumnJia, kRowOne, "1.26");  // counts although not saved
        Grid(f).SetMyModify(false);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "CMP");
        // 1.26 + 2 = 3.26, to max(1, 1) decimals: 3.3; the next line reads 3.3: 6.6 with 2 decimals.
        EXPECT_EQ(Values(f, kRowOne), (std::vector<std::string>{"1.26", "2.0", "3.3"}));
        EXPECT_EQ(Values(f, kRowTwo), (std::vector<std::string>{"6.60", "5", "6.0"}));
        EXPECT_TRUE(Grid(f).MyModify());
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"是否运算?", "是否运算?", "没有运算公式", "是否运算?", "(A.001)被修改,存盘吗?"}));
    EXPECT_EQ(Stored("A.001"), kSample) << "computed values wait for 存盘";
}

TEST_F(TCSBBJTest, RowColumnCommandsRunOverTheValueRowsOrSayCommandError) {
    Result("A.001", 3, 3, kSample);
    auto command = [&](const std::string& text) {
        dialogs.OnForm("TGET_HLYSGS", [text](TForm& d) {
            qv::test::SetText(d, "HYLYML", text);
            Click(d, "OK");
        });
    };
    Edit("A.001", [&](TCSBBJ& f) {
        command("H4=H1");  // three value rows
        dialogs.Answer(qv::ui::mrOk);
        Grid(f).HLYSClick();
        EXPECT_EQ(Values(f, kRowThree), (std::vector<std::string>{"7.00", "8.00", "9.00"}));

        command("l3 = 1 + 2");
        Grid(f).HLYSClick();
        EXPECT_EQ(Values(f, kRowOne), (std::vector<std::string>{"1.25", "2.0", "3.3"}));
        EXPECT_EQ(Values(f, kRowTwo), (std::vector<std::string>{"4.00", "5", "9.0"}));
        EXPECT_EQ(Values(f, kRowThree), (std::vector<std::string>{"7.00", "8.00", "15.00"}));
        EXPECT_EQ(Values(f, kTextRow), (std::vector<std::string>{"", "", ""}));
        EXPECT_TRUE(Grid(f).MyModify());
    });
    EXPECT_EQ(Said(), (std::vector<std::string>{"命令错", "(A.001)被修改,存盘吗?"}));
}

// A block wider than the columns right of the current cell: each block row's surplus is passed
// over, and the next block row goes to the next value row past the text row.
TEST_F(TCSBBJTest, APasteSkipsTheTextRowAndTheSurplusOfEachBlockRow) {
    Result("A.001", 3, 3, kSample);
    machine.WriteFile(qv::Context().TempFolder + qv::kDataGridClipFileName,
                      qv::EncodeDataGridClip({2, 3, {1.5, 2.5, 3.5, 4.25, 5.25, 6.25}}));
    Edit("A.001", [&](TCSBBJ& f) {
        Grid(f).FocusCell(kColumnYi, kRowOne, true);
        Grid(f).PasteClick();
        EXPECT_EQ(Values(f, kRowOne), (std::vector<std::string>{"1.25", "1.5", "2.5"}));
        EXPECT_EQ(Values(f, kTextRow), (std::vector<std::string>{"", "", ""}));
        EXPECT_EQ(Values(f, kRowTwo), (std::vector<std::string>{"4.00", "4", "5.3"}));
        EXPECT_EQ(Values(f, kRowThree), (std::vector<std::string>{"7.00", "8.00", "9.00"}));
        EXPECT_TRUE(Grid(f).MyModify());
        EXPECT_EQ(qv::test::Text(f, "DqDat"), "1.5");
    });
}

TEST_F(TCSBBJTest, TheWorkbookHoldsTheTableAsShownNumbersAsNumbers) {
    Result("A.001", 3, 3, kSample);
    const std::string book = qv::Context().TempFolder + "OUT.XLSX";
    Edit("A.001", [&](TCSBBJ& f) {
        dialogs.AnswerFile(std::nullopt);
        Click(f, "WriExcel");
        dialogs.AnswerFile(book);
        Click(f, "WriExcel");
        dialogs.AnswerFile(std::string("C:\\QV3\\NOFOLDER\\OUT.XLSX"));
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "WriExcel");
    });
    ASSERT_EQ(dialogs.Dialogs().size(), 3u);
    EXPECT_EQ(dialogs.Dialogs()[0].kind, qv::test::DialogKind::Save);
    EXPECT_EQ(Utf8(dialogs.Dialogs()[0].filter), "Excel 文件(*.xlsx)|*.xlsx|所有文件(*.*)|*.*");
    EXPECT_EQ(dialogs.Dialogs()[0].folder, qv::Context().TempFolder);
    EXPECT_EQ(Said(), (std::vector<std::string>{"(C:\\QV3\\NOFOLDER\\OUT.XLSX)写文件错!"}));

    const qv::test::XlsxBook read = qv::test::ReadXlsxCells(machine.Host(book));
    if (!read.available) GTEST_SKIP() << "python3-openpyxl is not installed";
    ASSERT_TRUE(read.opened) << read.error;
    ASSERT_EQ(read.sheets.size(), 1u);
    const qv::test::XlsxSheet& sheet = read.sheets[0];
    EXPECT_EQ(sheet.name, "企业测算表");
    struct Expected {
        int column, row;
        char kind;
        std::string text;
        double number;
    };
    // The title; the header at its levels (金额 over 甲 and 乙); the grid from its row 1 down two
    // rows (the header's depth).
    const Expected cells[] = {
        {1, 0, 's', "企业测算表", 0}, {0, 1, 's', "项目", 0},  {1, 1, 's', "序号", 0}, {2, 1, 's', "金额", 0},
        {2, 2, 's', "甲", 0},          {3, 2, 's', "乙", 0},    {4, 1, 's', "合计", 0},
        {2, 3, 'n', "", 1},            {4, 3, 'n', "", 3},      {0, 4, 's', "一", 0},   {1, 4, 'n', "", 1},
        {2, 4, 'n', "", 1.25},         {3, 4, 'n', "", 2},      {0, 5, 's', "分组", 0}, {2, 6, 'n', "", 4},
        {4, 7, 'n', "", 9},
    };
    for (const Expected& e : cells) {
        SCOPED_TRACE(testing::Message() << "column " << e.column << " row " << e.row);
        const qv::test::XlsxCell* cell = sheet.At(e.column, e.row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->kind, e.kind);
        if (e.kind == 's') {
            EXPECT_EQ(cell->text, e.text);
        } else {
            EXPECT_EQ(cell->number, e.number);
        }
        EXPECT_EQ(cell->fontName, "Arial");
    }
    EXPECT_EQ(sheet.At(2, 5), nullptr) << "the text row has no values";
    EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\QV3\\NOFOLDER")));
}

TEST_F(TCSBBJTest, ThePrintShowsTheValuesOnScreen) {
    const std::filesystem::path pdf = machine.Root() / "print.pdf";
    QPrinter& printer = qv::print::SharedPrinter();
    qv::print::PrintIntoFile(printer, pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    Result("A.001", 3, 3, kSample);
    Edit("A.001", [&](TCSBBJ& f) {
        Type(f, kColumnYi, kRowThree, "4321");
        dialogs.OnForm("TPreForm", [](TForm& p) {
            dynamic_cast<TPreForm&>(p).OKClick();
            p.Close();
        });
        Click(f, "PRN");
    });
    const std::string text = qv::test::PdfText(pdf);
    EXPECT_NE(text.find("4,321"), std::string::npos) << "the typed value, not the stored 8\n" << text;
    EXPECT_NE(text.find("合计"), std::string::npos);
    EXPECT_NE(text.find("分组"), std::string::npos);
    EXPECT_EQ(text.find('!'), std::string::npos) << "criteria marks are not printed";
    EXPECT_EQ(Stored("A.001"), kSample);
}

// A result opened, a value typed and saved, with each read failing in turn and with each file of
// the table damaged: the editor says what did not read and saves nothing from it, or shows and
// saves what a clean run does. No value of the result is zero.
TEST_F(TCSBBJTest, OpeningAndSavingAResultSaysWhatDidNotReadOrWorksAsWithoutFaults) {
    Result("A.001", 3, 3, kSample);
    const std::filesystem::path folder = machine.Host(anal);
    qv::test::ReadFaultSweep sweep;
    qv::test::SweepFolders(sweep, {folder});
    sweep.run = [&] {
        return qv::test::EditAndSave<TCSBBJ>(
            "TCSBBJ", [] { qv::ui::NewForm<TCSBBJ>()->EditTable(30, 1, "A.001"); },
            [](TCSBBJ& f) { Type(f, kColumnYi, kRowTwo, "77"); });
    };
    sweep.written = {folder / "A.001"};
    qv::test::RunReadFaultSweep(sweep);
}

// 写文件 after a result opened and a value typed, with each read failing in turn and each file of
// the table damaged: the editor says what did not read and writes no workbook, or writes what a
// clean run writes; the result is never written.
TEST_F(TCSBBJTest, TheWorkbookSaysWhatDidNotReadOrHoldsWhatACleanRunWrites) {
    Result("A.001", 3, 3, kSample);
    const std::filesystem::path folder = machine.Host(anal);
    const std::string book = qv::Context().TempFolder + "OUT.XLSX";
    const std::filesystem::path bookHost = machine.Host(book);
    if (!qv::test::ReadXlsxCells(bookHost).available) GTEST_SKIP() << "python3-openpyxl is not installed";
    qv::test::ReadFaultSweep sweep;
    qv::test::SweepFolders(sweep, {folder});
    sweep.reset = [restore = sweep.reset, bookHost] {
        restore();
        std::filesystem::remove(bookHost);
    };
    sweep.run = [&] {
        qv::test::SweepOutcome outcome = qv::test::EditAndWriteWorkbook<TCSBBJ>(
            "TCSBBJ", [] { qv::ui::NewForm<TCSBBJ>()->EditTable(30, 1, "A.001"); },
            [](TCSBBJ& f) { Type(f, kColumnYi, kRowTwo, "77"); }, book, bookHost);
        // A workbook's bytes carry the time it was made: one written is compared by its cells
        // (in the result) and taken away, so that the workbook counts among the files written
        // and a message naming it names its work file too.
        std::filesystem::remove(bookHost);
        return outcome;
    };
    sweep.written = {folder / "A.001", bookHost};
    qv::test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace orvenda
