// The unit table editor's commands driven offscreen: the audit on the values on screen (Yes, No,
// silent, rules that cannot be evaluated, a previous-period rule), compute with rounding and
// chained formulas, printing with and without the unit's code box, the code query on the sheet
// and in the code editor, block paste across a text row, damaged block files, and the
// row/column command with its refusals.

#include "tables/unitedit/TFHBBJ.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "core/layout/FieldValue.h"
#include "core/layout/PrintLayoutItem.h"
#include "core/messages/PageMessages.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/context/TaskContext.h"
#include "core/formula/RuleFile.h"
#include "core/headerlayout/PageKinds.h"
#include "core/store/r_open.h"
#include "platform/print/PagePreview.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "printing/preview/TPreForm.h"
#include "printing/unitprint/TDHDM_DY.h"
#include "printing/unitsheet/tests/SheetFixture.h"
#include "tables/unitdb/tests/UnitDbFixture.h"
#include "testing/DamagedFiles.h"
#include "testing/FormTest.h"
#include "testing/Keyboard.h"
#include "testing/MachineRoot.h"
#include "testing/PdfText.h"
#include "testing/PrintSweep.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ReadFaultWording.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::RowItem;

// Value field k of unit u holds u * 100 + k.
double Sample(int unit, int field) { return unit * 100 + field; }

class TFHBBJCommandsTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MachineRootTest::SetUp();
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        database = qv::test::WriteUnitDatabase("DB", 3, Sample);
        form = qv::ui::NewForm<TFHBBJ>();
    }

    void Edit(int unit, bool editable, const std::function<void(TFHBBJ&)>& script) {
        dialogs.OnForm("TFHBBJ", [&](qv::ui::TForm& f) {
            script(dynamic_cast<TFHBBJ&>(f));
            if (editable && Grid(dynamic_cast<TFHBBJ&>(f)).MyModify()) dialogs.Answer(qv::ui::mrNo);  // the save question
            f.Close();
        });
        form->EditUnitTables(table, editable, database, unit);
    }

    static qv::TKvlDataGrid& Grid(TFHBBJ& f) { return qv::test::Find<qv::TKvlDataGrid>(f, "SzTable"); }
    static void Type(TFHBBJ& f, int col, int row, const std::string& text) {
        Grid(f).SetCells(col, row, text);
        Grid(f).SetMyModify(true);
    }
    // Every data cell of the grid, row by row.
    static std::vector<std::string> Cells(TFHBBJ& f) {
        std::vector<std::string> cells;
        for (int r = 1; r < Grid(f).RowCount(); ++r) {
            for (int c = 2; c < Grid(f).ColCount(); ++c) cells.push_back(Grid(f).GetCells(c, r));
        }
        return cells;
    }

    static void WriteAudit(const std::vector<qv::test::AuditSource>& rules) {
        std::vector<qv::FormulaParts> parts;
        for (const auto& rule : rules) {
            parts.push_back({qv::test::CompileForTask(rule.condition, qv::kConditionFormula), Gb(rule.message), rule.values});
        }
        ASSERT_TRUE(qv::WriteRuleFile(qv::FormulaCompiledFileName(qv::FormulaBlockKind::BaseAudit, 1),
                                      qv::Context().ParaFolder, parts));
    }
    void WriteCompute(const std::vector<std::string>& sources) { WriteComputeFor(1, sources); }
    void WriteComputeFor(int n, const std::vector<std::string>& sources) {
        std::string bytes;
        for (const std::string& source : sources) bytes += qv::test::CompileForTask(source, qv::kComputeFormula) + "\r\n";
        machine.WriteFile(qv::Context().ParaFolder + qv::FormulaCompiledFileName(qv::FormulaBlockKind::BaseCompute, n),
                          bytes);
    }

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.Messages()) texts.push_back(qv::text::ToUtf8(m.text));
        return texts;
    }

    std::unique_ptr<TFHBBJ> form;
    std::string database;
    int table = 1;  // the table Edit opens
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(TFHBBJCommandsTest, TheAuditAsksAboutFailingRulesOnTheScreenValuesUntilANo) {
    WriteAudit({{"A(1,1)<=100", "主营超限", "A(1,1);A(1,2)"},
                {"A(1,2)>=0", "不会错", ""},
                {"A(2,1)<=100", "其他超限", ""},
                {"A(3,1)<=100", "成本超限", ""}});
    Edit(1, true, [&](TFHBBJ& f) {
        Type(f, 3, 2, "12.5");  // A(1,2), not saved
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrNo);
        qv::test::Click(f, "RLT");
        ASSERT_EQ(dialogs.Messages().size(), 2U) << "the No on 其他超限 ends the audit before 成本超限";
        const std::vector<std::string> texts = MessageTexts();
        EXPECT_TRUE(Contains(texts[0], "主营超限")) << texts[0];
        EXPECT_TRUE(Contains(texts[0], "\n A(1,1)=101 A(1,2)=12.5\n是否继续")) << texts[0];
        EXPECT_TRUE(Contains(texts[1], "其他超限"));

        for (int r : {2, 3, 5}) Type(f, 2, r, "1");
        qv::test::Click(f, "RLT");
        EXPECT_EQ(dialogs.Messages().size(), 2U) << "every rule holds: nothing is shown";
    });
}

TEST_F(TFHBBJCommandsTest, RulesThatCannotBeEvaluatedAreSaidOnceAtTheEnd) {
    ASSERT_TRUE(qv::WriteRuleFile(qv::FormulaCompiledFileName(qv::FormulaBlockKind::BaseAudit, 1), qv::Context().ParaFolder,
                                  {{"[#999]|[0]|{BAD}", Gb("坏"), ""}, {"", Gb("空"), ""}}));
    Edit(1, true, [&](TFHBBJ& f) {
        dialogs.Answer(qv::ui::mrOk);
        f.RLTClick();
    });
    ASSERT_EQ(MessageTexts().size(), 1U);
    EXPECT_TRUE(Contains(MessageTexts()[0], "(A)表有2条审核公式不能计算"));
}

TEST_F(TFHBBJCommandsTest, APreviousPeriodRuleIsSkippedForAUnitMissingThere) {
    qv::test::MakeUnitTaskCurrent(2);
    qv::test::WriteUnitDatabase("DB", 2, Sample);  // February: units 1 and 2
    qv::test::MakeUnitTaskCurrent(3);
    WriteAudit({{"A-1(1,1)<=0", "上期有数", "A-1(1,1)"}});
    Edit(2, true, [&](TFHBBJ& f) {
        dialogs.Answer(qv::ui::mrYes);
        f.RLTClick();
        ASSERT_EQ(MessageTexts().size(), 1U);
        EXPECT_TRUE(Contains(MessageTexts()[0], " A-1(1,1)=201"));
        f.DNClick();
        f.RLTClick();
    });
    EXPECT_EQ(MessageTexts().size(), 1U) << "unit 3 is not in February";
}

// 审核 and 运算 of unit 2 with a rule and a formula over February, each read failing in turn and
// each file of both periods damaged (February's database cut among them): the editor asks and
// computes what a clean run does, or it says which file did not read and passes no rule, and
// computes no figure, that needed it.
TEST_F(TFHBBJCommandsTest, AuditAndComputeSayWhichFileDidNotReadOrRunAsWithoutFaults) {
    qv::test::MakeUnitTaskCurrent(2);
    qv::test::WriteUnitDatabase("DB", 3, Sample);
    qv::test::MakeUnitTaskCurrent(3);
    WriteAudit({{"A-1(1,1)<=0", "上期有数", "A-1(1,1)"}});
    // A(1,2) = A-1(1,1) + 10, compiled as the definition pages store it.
    machine.WriteFile(qv::Context().ParaFolder + qv::FormulaCompiledFileName(qv::FormulaBlockKind::BaseCompute, 1),
                      "[#002]|[#001.-1]|[10]|+|:\r\n");
    qv::test::ReadFaultSweep sweep;
    qv::test::SweepFolders(sweep, {machine.Host(qv::Context().DataFolder), machine.Host(qv::Context().ParaFolder)});
    sweep.run = [&] {
        qv::test::ScriptedDialogs run;
        run.AnswerEveryMessageByKey(Qt::Key_Escape);
        qv::test::SweepOutcome outcome{false, {}, "no form"};
        run.OnFormIfShown("TFHBBJ", [&](qv::ui::TForm& shown) {
            auto& f = dynamic_cast<TFHBBJ&>(shown);
            f.RLTClick();
            f.CMPClick();
            outcome.result = Grid(f).GetCells(3, 2);
            Grid(f).SetMyModify(false);
            f.Close();
        });
        qv::ui::NewForm<TFHBBJ>()->EditUnitTables(1, true, database, 2);
        // A command says it failed in an error box; questions and notices are its answers.
        outcome.failed = qv::test::ErrorShown(run.Messages());
        outcome.messages = qv::test::FaultWordingTexts(run.Messages());
        return outcome;
    };
    sweep.written = {machine.Host(qv::Context().DataFolder + database)};
    qv::test::RunReadFaultSweep(sweep);
}

TEST_F(TFHBBJCommandsTest, ComputeRoundsToTheFieldChainsFormulasAndMarksTheTableModified) {
    WriteCompute({"A(1,1)=1.005", "A(1,2)=A(1,1)*2", "A(2,1)=A(3,3)+0.0004"});
    Edit(1, true, [&](TFHBBJ& f) {
        Type(f, 4, 5, "7.25");  // A(3,3) on screen
        Grid(f).SetMyModify(false);
        qv::test::Click(f, "CMP");
        EXPECT_EQ(Grid(f).GetCells(2, 2), "1.01");
        EXPECT_EQ(Grid(f).GetCells(3, 2), "2.02") << "the second formula reads the first one's result";
        EXPECT_EQ(Grid(f).GetCells(2, 3), "7.250") << "the typed value, rounded to three decimals";
        EXPECT_EQ(Grid(f).GetCells(4, 5), "7.3") << "shown with the cell's decimals, rounded as stored";
        EXPECT_TRUE(Grid(f).MyModify());
        EXPECT_TRUE(dialogs.Messages().empty());
    });
    Edit(1, false, [&](TFHBBJ& f) {
        EXPECT_FALSE(qv::test::Find<QToolButton>(f, "CMP").isEnabled());
        f.CMPClick();
        EXPECT_EQ(Grid(f).GetCells(2, 2), "101.00") << "view mode computes nothing";
    });
}

// After a command the keys stay with the grid: a value typed and entered, then Escape, asks about
// saving at once, whatever the command was.
TEST_F(TFHBBJCommandsTest, EscapeAfterACommandAndATypedValueAsksAtOnce) {
    WriteCompute({"A(1,1)=1.005"});
    struct Case {
        const char* command;
        std::function<void(TFHBBJ&)> run;
    };
    const std::vector<Case> cases = {
        {"存盘", [](TFHBBJ& f) {
             qv::test::TypeOnForm(f, "5\r");
             qv::test::Click(f, "OK");
         }},
        {"运算", [](TFHBBJ& f) { qv::test::Click(f, "CMP"); }},
        {"行栏运算", [&](TFHBBJ& f) {
             dialogs.OnForm("TGET_HLYSGS", [](qv::ui::TForm& d) {
                 qv::test::SetText(d, "HYLYML", "l3 = 1 + 2");
                 qv::test::Click(d, "OK");
             });
             Grid(f).HLYSClick();
         }},
        {"打印", [&](TFHBBJ& f) {
             dialogs.OnForm("TPreForm", [](qv::ui::TForm& p) {
                 qv::test::SendKey(p, Qt::Key_Escape);  // the preview's keys go to the window itself
                 EXPECT_FALSE(p.isVisible()) << "Escape closes the preview";
             });
             qv::test::Click(f, "PRN");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        dialogs.OnForm("TFHBBJ", [&](qv::ui::TForm& form) {
            auto& f = dynamic_cast<TFHBBJ&>(form);
            c.run(f);
            const qv::test::EscapeOutcome outcome = qv::test::EscapeAfterTyping(dialogs, f, "7\r", qv::ui::mrNo);
            EXPECT_TRUE(outcome.closed) << "the first Escape";
            ASSERT_EQ(outcome.messages.size(), 1U);
            EXPECT_TRUE(Contains(outcome.messages[0], "(A)表被修改,存盘吗?"));
        });
        form->EditUnitTables(1, true, database, 1);
    }
}

TEST_F(TFHBBJCommandsTest, PrintingShowsTheUnitsCodeBoxUnlessTheSmallHeaderFlagIsN) {
    const std::filesystem::path pdf = machine.Root() / "table.pdf";
    qv::print::PrintIntoFile(qv::print::SharedPrinter(), pdf);
    std::vector<qv::TableParamRecord> tables(2);
    {
        qv::r_open directory(qv::kBaseTableDirectory, qv::Context().ParaFolder, qv::kAccessRead);
        EXPECT_EQ(qv::ReadTableParams(directory, 1, tables[0]), 1);
        EXPECT_EQ(qv::ReadTableParams(directory, 2, tables[1]), 1);
    }
    for (const char flag : {'Y', 'N'}) {
        SCOPED_TRACE(flag);
        tables[0].Type = flag;
        qv::test::WriteBaseTables(tables);
        std::filesystem::remove(pdf);
        Edit(2, true, [&](TFHBBJ& f) {
            Type(f, 3, 2, "4321.5");
            int shown = 0;
            dialogs.OnForm("TPreForm", [&](qv::ui::TForm& p) {
                ++shown;
                dynamic_cast<TPreForm&>(p).OKClick();
                p.Close();
            });
            qv::test::Click(f, "PRN");
            EXPECT_EQ(shown, 1);
        });
        const std::string text = qv::test::PdfText(pdf);
        EXPECT_TRUE(Contains(text, "4,321.50")) << "the value on screen is printed";
        EXPECT_TRUE(Contains(text, "主营"));
        EXPECT_EQ(Contains(text, "单位2"), flag == 'Y') << text;
        EXPECT_EQ(Contains(text, "U0002"), flag == 'Y');
    }
}

TEST_F(TFHBBJCommandsTest, PrintingWithoutHeadersSaysSoAndPrintsNothing) {
    Edit(1, true, [&](TFHBBJ& f) {
        std::filesystem::remove(machine.Host(qv::Context().ParaFolder + qv::BaseRowHeaderName("04", 'A')));
        dialogs.Answer(qv::ui::mrOk);
        f.PRNClick();
    });
    // The print reads the headers again.
    ASSERT_FALSE(MessageTexts().empty());
    EXPECT_TRUE(Contains(MessageTexts().back(), "没有纵表头"));
}

// 打印 of unit 2's table A as a person starts it, the editor opened from its entry, with each read
// failing in turn and each file of the task damaged: what did not read is named (never "没有横表
// 头" for a header that is there) and nothing is printed, or the print is the clean run's.
TEST_F(TFHBBJCommandsTest, PrintingSaysWhatDidNotReadOrPrintsAsWithoutFaults) {
    const std::filesystem::path pdf = machine.Root() / "table.pdf";
    qv::print::PrintIntoFile(qv::print::SharedPrinter(), pdf);
    qv::test::ReadFaultSweep sweep;
    qv::test::PrintSweepFolders(sweep, {machine.Host(qv::test::kUnitTaskData), machine.Host(qv::test::kUnitTaskPara)},
                                pdf);
    sweep.run = qv::test::PrintSweepRun(
        pdf,
        [](qv::test::ScriptedDialogs& d) {
            d.OnFormIfShown("TFHBBJ", [](qv::ui::TForm& f) {
                qv::test::Click(f, "PRN");
                f.Close();
            });
            d.OnFormIfShown("TPreForm", [](qv::ui::TForm& p) {
                dynamic_cast<TPreForm&>(p).OKClick();
                p.Close();
            });
        },
        [&] { qv::ui::NewForm<TFHBBJ>()->EditUnitTables(1, false, database, 2); });
    qv::test::RunReadFaultSweep(sweep);
}

TEST_F(TFHBBJCommandsTest, TheCodeQueryUsesTheUnitSheetOrTheCodeEditor) {
    ASSERT_TRUE(qv::UnitPrintFormatFile().Write(
        {test::Item("企业单户情况表", 0, 'T', 0), test::Item("单位名称", 1, 'C', 12), test::Item("", 1, 'C', 28, "Z2")}));
    Edit(2, true, [&](TFHBBJ& f) {
        dialogs.OnForm("TDHDM_DY", [&](qv::ui::TForm& s) {
            auto& sheet = dynamic_cast<TDHDM_DY&>(s);
            EXPECT_EQ(sheet.Preview().Zoom(), 100);
            EXPECT_NE(sheet.ResolveContent(test::Item("", 1, 'C', 28, "Z2")).find(Gb("单位2")), std::string::npos);
            s.Close();
        });
        qv::test::Click(f, "DHCX");
    });
    ASSERT_TRUE(qv::UnitPrintFormatFile().Write({}));
    Edit(2, true, [&](TFHBBJ& f) {
        dialogs.OnForm("TDHDM", [&](qv::ui::TForm& e) {
            EXPECT_EQ(e.Caption(), Gb("单户代码查询"));
            EXPECT_EQ(qv::test::Text(e, "Label1"), Gb("当前数据库"));
            EXPECT_EQ(qv::test::Text(e, "KnamEd"), database);
            EXPECT_FALSE(qv::test::Find<QPushButton>(e, "OK").isEnabled());
            EXPECT_NE(qv::test::Text(e, "Ed2").find(Gb("单位2")), std::string::npos);
            e.Close();
        });
        qv::test::Click(f, "DHCX");
    });
    EXPECT_EQ(dialogs.Forms(), (std::vector<std::string>{"TFHBBJ", "TDHDM_DY", "TFHBBJ", "TDHDM"}));
}

// A code structure there but not read is named and the code editor stays closed: read as
// none, the unit would be shown without its codes.
TEST_F(TFHBBJCommandsTest, TheCodeQueryNamesACodeStructureThatDidNotRead) {
    ASSERT_TRUE(qv::UnitPrintFormatFile().Write({}));
    const std::string path = qv::Context().ParaFolder + "DMJG.QVF";
    const std::string whole = machine.ReadFile(path);
    Edit(2, true, [&](TFHBBJ& f) {
        machine.WriteFile(path, whole.substr(0, whole.size() - 10));
        dialogs.Answer(qv::ui::mrOk);
        qv::test::Click(f, "DHCX");
        machine.WriteFile(path, whole);
    });
    ASSERT_EQ(MessageTexts().size(), 1U);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), path + Gb("读文件错!"));
    EXPECT_EQ(dialogs.Forms(), (std::vector<std::string>{"TFHBBJ"}));
}

TEST_F(TFHBBJCommandsTest, ABlockPastedAcrossATextRowFillsTheNextValuedRows) {
    // Table A: a text row between the first and the last two valued rows.
    qv::test::WriteRowHeader('A', {RowItem("一、收入", "0"), RowItem("主营", "1", 0), RowItem("二、支出", "0"),
                                   RowItem("成本", "2", 3), RowItem("费用", "3", 1)});
    database = qv::test::WriteUnitDatabase("DB", 1, Sample);
    const std::string clip = qv::Context().TempFolder + qv::kDataGridClipFileName;
    qv::DataGridClip block;
    block.rows = 3;
    block.cols = 3;
    block.values = {1.5, 2.5, 3.5, 4.25, 5.25, 6.25, 7.125, 8.125, 9.125};
    machine.WriteFile(clip, qv::EncodeDataGridClip(block));
    Edit(1, true, [&](TFHBBJ& f) {
        qv::TKvlDataGrid& grid = Grid(f);
        grid.FocusCell(3, 2, true);  // A(1,2): the third block column falls past the last column
        grid.SetMyModify(false);
        grid.PasteClick();
        EXPECT_EQ(Cells(f), (std::vector<std::string>{"", "", "", "101.00", "1.50", "3", "", "", "", "104.000",
                                                      "4.250", "5.250", "107.00", "7.13", "8.1"}))
            << "each value shown rounded as it will be stored";
        EXPECT_TRUE(grid.MyModify());
        EXPECT_EQ(qv::test::Text(f, "DqDat"), "1.50 ");
    });
}

TEST_F(TFHBBJCommandsTest, InViewModeThePasteChangesTheScreenOnly) {
    machine.WriteFile(qv::Context().TempFolder + qv::kDataGridClipFileName, qv::EncodeDataGridClip({1, 1, {5}}));
    Edit(1, false, [&](TFHBBJ& f) {
        Grid(f).FocusCell(2, 2, true);
        Grid(f).PasteClick();
        EXPECT_EQ(Grid(f).GetCells(2, 2), "5.00");
        f.DNClick();
        EXPECT_EQ(Grid(f).GetCells(2, 2), "201.00");
    });
    EXPECT_TRUE(dialogs.Messages().empty()) << "nothing is asked, nothing written";
}

// A damaged block file pastes nothing and is named as damaged.
TEST_F(TFHBBJCommandsTest, DamagedBlockFilesPasteNothing) {
    const std::string clip = qv::Context().TempFolder + qv::kDataGridClipFileName;
    int refused = 0;
    const std::filesystem::path corpus = std::filesystem::path(QV_TEST_CORPUS).parent_path().parent_path().parent_path()
                                             .parent_path() / "core/clipfiles/tests/corpus/datagrid";
    Edit(1, true, [&](TFHBBJ& f) {
        const std::vector<std::string> before = Cells(f);
        for (const qv::test::DamagedFile& file : qv::test::ReadDamagedFiles(corpus)) {
            if (file.name.rfind("refused", 0) != 0) continue;
            SCOPED_TRACE(file.name);
            ++refused;
            machine.WriteFile(clip, file.bytes);
            Grid(f).FocusCell(2, 2, true);
            const std::size_t said = dialogs.Messages().size();
            dialogs.Answer(qv::ui::mrOk);
            Grid(f).PasteClick();
            EXPECT_EQ(Cells(f), before);
            ASSERT_EQ(dialogs.Messages().size(), said + 1);
            EXPECT_EQ(dialogs.Messages().back().Trimmed(), qv::FileDamagedText(clip));
        }
        EXPECT_GT(refused, 0);
        machine.WriteFile(clip, qv::EncodeDataGridClip({1, 2, {std::nan(""), 9}}));
        Grid(f).PasteClick();
        EXPECT_EQ(Grid(f).GetCells(2, 2), "101.00") << "a value that is no number is passed over";
        EXPECT_EQ(Grid(f).GetCells(3, 2), "9.00");
    });
}

TEST_F(TFHBBJCommandsTest, RowColumnCommandsRunOnTheScreenValuesOrSayCommandError) {
    auto command = [&](const std::string& text) {
        dialogs.OnForm("TGET_HLYSGS", [text](qv::ui::TForm& d) {
            qv::test::SetText(d, "HYLYML", text);
            qv::test::Click(d, "OK");
        });
    };
    Edit(1, true, [&](TFHBBJ& f) {
        const std::vector<std::string> before = Cells(f);
        for (const std::string& bad : {std::string("XYZ"), std::string("H9=H1"), "H1=" + std::string(98, '1') + std::string(98, '+')}) {
            SCOPED_TRACE(bad);
            command(bad);
            dialogs.Answer(qv::ui::mrOk);
            Grid(f).HLYSClick();
            ASSERT_FALSE(MessageTexts().empty());
            EXPECT_TRUE(Contains(MessageTexts().back(), "命令错"));
            EXPECT_EQ(Cells(f), before);
        }
        const std::size_t said = dialogs.Messages().size();
        dialogs.OnForm("TGET_HLYSGS", [](qv::ui::TForm& d) { qv::test::Click(d, "Cancel"); });
        Grid(f).HLYSClick();
        EXPECT_EQ(Cells(f), before);
        EXPECT_EQ(dialogs.Messages().size(), said) << "a cancelled command does nothing";

        Type(f, 3, 3, "0.5");  // A(2,2) on screen
        command("l3 = 1 + 2");
        Grid(f).HLYSClick();
        EXPECT_EQ(Grid(f).GetCells(4, 2), "203");
        EXPECT_EQ(Grid(f).GetCells(4, 3), "104.500") << "the typed value counts";
        EXPECT_EQ(Grid(f).GetCells(4, 5), "215.0");
        EXPECT_EQ(dialogs.Messages().size(), said);
    });
}

// 行栏运算 writes every value back with its cell's decimals, those it did not compute too: a value
// with more digits than its cell keeps ("7.456" in a cell of 2 decimals) shows as it will be saved.
TEST_F(TFHBBJCommandsTest, ARowColumnCommandShowsEveryValueAsItWillBeSaved) {
    Edit(1, true, [&](TFHBBJ& f) {
        Type(f, 2, 2, "7.456");
        Type(f, 4, 2, "0.6");
        dialogs.OnForm("TGET_HLYSGS", [](qv::ui::TForm& d) {
            qv::test::SetText(d, "HYLYML", "l3 = 1 + 2");
            qv::test::Click(d, "OK");
        });
        qv::test::PressOnForm(f, Qt::Key_F12);
        EXPECT_EQ(Grid(f).GetCells(2, 2), "7.46") << "left by the command, rewritten with 2 decimals";
        EXPECT_EQ(Grid(f).GetCells(3, 2), "102.00");
        EXPECT_EQ(Grid(f).GetCells(4, 2), "109") << "7.456 + 102 in a cell of no decimals";
        EXPECT_EQ(Grid(f).GetCells(2, 3), "104.000");
    });
}

// Table B's fields are scaled 32-bit integers: 人数 (column 1) without decimals, 工资 (column 2)
// with one, at most 214748364.7. A computed, pasted or commanded figure beyond its field was
// shown and printed while the save kept the old bytes: now none of the run is shown, the cell is
// named, and a figure on screen that the field cannot hold is never saved as another.
TEST_F(TFHBBJCommandsTest, AFigureItsFieldCannotHoldIsSaidAndNeitherShownNorSaved) {
    table = 2;
    WriteComputeFor(2, {"B(1,1)=B(1,1)+1", "B(1,2)=B(1,2)*10000000"});
    const std::string clip = qv::Context().TempFolder + qv::kDataGridClipFileName;
    machine.WriteFile(clip, qv::EncodeDataGridClip({1, 2, {5, 1e12}}));
    struct Case {
        const char* command;
        std::function<void(TFHBBJ&)> run;
        const char* said;
        std::vector<std::string> typed;  // typed into the first row before the command, if any
    };
    const std::vector<Case> cases = {
        {"运算", [](TFHBBJ& f) { qv::test::Click(f, "CMP"); }, "(B)表第1行第2栏的结果1110000000.0", {}},
        {"块粘贴", [](TFHBBJ& f) {
             Grid(f).FocusCell(1, 1, true);
             Grid(f).PasteClick();
         }, "(B)表第1行第2栏的结果1000000000000.0", {}},
        {"行栏运算", [&](TFHBBJ& f) {
             dialogs.OnForm("TGET_HLYSGS", [](qv::ui::TForm& d) {
                 qv::test::SetText(d, "HYLYML", "l2 = 1 + 2");
                 qv::test::Click(d, "OK");
             });
             Grid(f).HLYSClick();
         }, "(B)表第1行第2栏的结果2214748364.7", {"2000000000", "214748364.7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::size_t from = MessageTexts().size();
        Edit(1, true, [&](TFHBBJ& f) {
            for (std::size_t k = 0; k < c.typed.size(); ++k) Type(f, static_cast<int>(k) + 1, 1, c.typed[k]);
            const std::vector<std::string> before = Cells(f);
            dialogs.Answer(qv::ui::mrOk);
            c.run(f);
            ASSERT_EQ(MessageTexts().size(), from + 1);
            const std::string said = MessageTexts().back();
            EXPECT_TRUE(Contains(said, c.said)) << said;
            EXPECT_TRUE(Contains(said, "数值太大,该栏最大为214748364.7")) << said;
            EXPECT_EQ(Cells(f), before) << "no figure of the run is shown, the fitting ones neither";
        });
    }

    // A figure that reached the screen past the editor's checks is named by the save, which
    // writes nothing.
    const std::size_t from = MessageTexts().size();
    Edit(1, true, [&](TFHBBJ& f) {
        Type(f, 1, 1, "5");
        Type(f, 2, 1, "99999999999");
        dialogs.Answer(qv::ui::mrOk);
        qv::test::Click(f, "OK");
        ASSERT_EQ(MessageTexts().size(), from + 1);
        EXPECT_TRUE(Contains(MessageTexts().back(), "(B)表第1行第2栏的数值99999999999存不下")) << MessageTexts().back();
        EXPECT_TRUE(Contains(MessageTexts().back(), "本表数据没有存盘"));
        EXPECT_TRUE(Grid(f).MyModify()) << "the screen keeps what is not saved";
    });
    qv::r_open db(database, qv::Context().DataFolder, qv::kAccessRead);
    std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(db.FieldCount()));
    ASSERT_EQ(db.ReadFields(fields.data()), db.FieldCount());
    std::vector<std::uint8_t> record(db.RecordLength());
    ASSERT_EQ(db.ReadRecord(1, record.data()), db.RecordLength());
    EXPECT_DOUBLE_EQ(qv::GetFieldValue(2 + 10, fields, record), 110) << "not even the figure that fits";
    EXPECT_DOUBLE_EQ(qv::GetFieldValue(2 + 11, fields, record), 111);
}

}  // namespace
}  // namespace orvenda
