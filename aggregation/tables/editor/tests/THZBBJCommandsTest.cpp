// The fixed-table editor's commands offscreen: the audit on the values on screen (Yes, No, the
// previous period in period 1, in a later period and missing), its detail lines, compute with
// its rounding and chained formulas, printing to PDF read back, and the grid menu's block paste
// and row/column command.

#include "aggregation/tables/editor/THZBBJ.h"

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>

#include "aggregation/core/evaluator/BdsQz.h"
#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/tables/editor/tests/AggEditorFixture.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "platform/files/FileIo.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "testing/EditorSweep.h"
#include "testing/PdfText.h"
#include "testing/ReadFaultSweep.h"

namespace qv::sumbrant {
namespace {

using test::kEditPara;

class THZBBJCommandsTest : public test::AggEditorFixture {
protected:
    void Command(const std::string& text) {
        dialogs.OnForm("TGET_HLYSGS", [text](ui::TForm& d) {
            test::SetText(d, "HYLYML", text);
            test::Click(d, "OK");
        });
    }
};

TEST_F(THZBBJCommandsTest, TheAuditAsksAboutEachFailingFormulaWithItsValuesUntilANo) {
    WriteAudit(1, {{"A(3,1)=A(1,1)+A(2,1)", "合计不等", "A(1,1);A(2,1);A(3,1)"},
                   {"A(1,2)>0", "累计为正", "A(1,2)"},
                   {"A(3,2)=A(1,2)+A(2,2)", "累计合计不等", "A(3,2)"}});
    Edit(1, 1, [&](THZBBJ& f) {
        Type(f, 2, 3, "4");  // 11 + 4 = 15: the first formula holds on screen
        dialogs.Answer(ui::mrYes);
        test::Click(f, "RLT");
        ASSERT_EQ(MessageTexts().size(), 1u);
        EXPECT_TRUE(Contains(MessageTexts()[0], "累计合计不等")) << MessageTexts()[0];
        EXPECT_TRUE(Contains(MessageTexts()[0], " A(3,2)=16\n是否继续")) << MessageTexts()[0];

        Type(f, 2, 3, "13");
        dialogs.Answer(ui::mrNo);
        test::Click(f, "RLT");
        ASSERT_EQ(MessageTexts().size(), 2u) << "No ends the audit";
        EXPECT_TRUE(Contains(MessageTexts()[1], " A(1,1)=11 A(2,1)=13 A(3,1)=15")) << MessageTexts()[1];
        EXPECT_EQ(Grid(f).GetCells(2, 3), "13") << "the audit changes no value";
    });
}

TEST_F(THZBBJCommandsTest, PreviousPeriodFormulasRunOnlyWhereThePreviousRecordIsThere) {
    WriteAudit(1, {{"A(1,1)>=A0(1,1)", "低于上期", "A0(1,1)"}, {"A(1,2)<0", "累计为负", ""}});
    struct Said {
        const char* text;
        int answer;
    };
    struct Case {
        int period;
        bool previousFile;
        std::vector<Said> said;
    };
    const std::vector<Case> cases = {
        {1, false, {{"累计为负", ui::mrYes}}},                                      // no previous period: it reads 0
        {3, true, {{"低于上期", ui::mrYes}, {"累计为负", ui::mrYes}}},                // HZBDATA.02A: unit 1 holds 100
        {3, false, {{"累计为负", ui::mrYes}, {"(A)表有1条审核公式没有上期数据,未审核", ui::mrOk}}},  // passed over, said
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        SCOPED_TRACE(c.previousFile);
        std::filesystem::remove(machine.Host(std::string(test::kEditData) + "HZBDATA.02A"));
        if (c.previousFile) WriteValues("HZBDATA.02A", 3, 2, 3, [](int, int) { return 100.0; });
        Context().CurrentPeriod = c.period;
        WriteValues(c.period == 1 ? "HZBDATA.01A" : "HZBDATA.03A", 3, 2, 3, [](int n, int k) { return n * 10.0 + k; });
        const std::size_t before = dialogs.Messages().size();
        Edit(1, 1, [&](THZBBJ& f) {
            for (const Said& said : c.said) dialogs.Answer(said.answer);
            test::Click(f, "RLT");
        });
        const std::vector<std::string> texts = MessageTexts();
        ASSERT_EQ(texts.size() - before, c.said.size());
        for (std::size_t k = 0; k < c.said.size(); ++k) {
            EXPECT_TRUE(Contains(texts[before + k], c.said[k].text)) << texts[before + k];
        }
    }
}

TEST_F(THZBBJCommandsTest, TheAuditDetailPutsValuesSideBySideWithinALine) {
    Edit(1, 1, [&](THZBBJ& f) {
        AggFormulaCompiler compiler;
        ResetAggFormulaCompiler(compiler);
        LoadAggTableSizes(compiler, 1, true);
        BdsQz evaluator;
        const std::vector<double> values = {12.5, 0, 3.0000, 0, 0, 0};
        std::string out;
        f.BuildAuditDetail(compiler, evaluator, out, values, "A(1,1);A(2,1)");
        EXPECT_EQ(out, " A(1,1)=12.5 A(2,1)=3");
        f.BuildAuditDetail(compiler, evaluator, out, values, "A(1,1);A(1,1);A(1,1);A(1,1);A(2,1)");
        EXPECT_EQ(out, " A(1,1)=12.5 A(1,1)=12.5 A(1,1)=12.5\n A(1,1)=12.5 A(2,1)=3")
            << "an item that would pass 54 characters starts a line";
        f.BuildAuditDetail(compiler, evaluator, out, values, "A(1,1);A(9,9)");
        EXPECT_EQ(out, "") << "an item that does not compile empties the detail";
        f.BuildAuditDetail(compiler, evaluator, out, values, "");
        EXPECT_EQ(out, "");
    });
}

TEST_F(THZBBJCommandsTest, ComputeRoundsHalfUpChainsFormulasAndLeavesTheSaveToThePerson) {
    WriteCompute(1, {"A(1,1)=2.345", "A(1,2)=0-2.345", "A(3,2)=A(1,1)+A(1,2)"});
    Edit(1, 1, [&](THZBBJ& f) {
        dialogs.Answer(ui::mrNo);
        test::Click(f, "CMP");
        EXPECT_EQ(Grid(f).GetCells(2, 2), "11.00") << "No computes nothing";
        EXPECT_FALSE(Grid(f).MyModify());

        dialogs.Answer(ui::mrYes);
        test::Click(f, "CMP");
        EXPECT_EQ(CellsA(f), (std::vector<std::string>{"", "", "2.35", "-2.34", "13", "14.00", "15.0", "0.01"}));
        EXPECT_TRUE(Grid(f).MyModify());
    });
    EXPECT_EQ(ReadValues("HZBDATA.03A", 1)[0], 11) << "nothing written until saved";
    std::filesystem::remove(machine.Host(std::string(kEditPara) + "HZBCMPJG.04A"));
    Edit(1, 1, [&](THZBBJ& f) {
        dialogs.Answer(ui::mrYes);
        dialogs.Answer(ui::mrOk);
        test::Click(f, "CMP");
        EXPECT_TRUE(Contains(MessageTexts().back(), "没有运算公式"));
    });
}

// Compiled formulas that are there but do not read are named, and the audit passes nothing as
// right and the compute changes no cell: neither takes them for a table without formulas.
TEST_F(THZBBJCommandsTest, FormulasThatDoNotReadAreNamedAndNeitherAuditNorComputeRuns) {
    WriteAudit(1, {{"A(1,1)<0", "本期为正", "A(1,1)"}});
    WriteCompute(1, {"A(1,1)=2.345"});
    struct Case {
        const char* button;
        const char* file;
    };
    for (const Case& c : {Case{"RLT", "HZBRLTJG.04A读文件错!"}, Case{"CMP", "HZBCMPJG.04A读文件错!"}}) {
        SCOPED_TRACE(c.button);
        Edit(1, 1, [&](THZBBJ& f) {
            const std::size_t said = MessageTexts().size();
            if (std::string_view(c.button) == "CMP") dialogs.Answer(ui::mrYes);  // 是否运算?
            dialogs.Answer(ui::mrOk);
            files::FaultInjector::FailNth(files::FileOp::Read, 1, true);
            test::Click(f, c.button);
            files::FaultInjector::Clear();
            ASSERT_GT(MessageTexts().size(), said);
            EXPECT_TRUE(Contains(MessageTexts().back(), c.file)) << MessageTexts().back();
            EXPECT_EQ(Grid(f).GetCells(2, 2), "11.00");
            EXPECT_FALSE(Grid(f).MyModify());
        });
    }
}

// 运算 and 审核 with formulas that read the previous period, with each read failing in turn and
// each file of the task damaged: the editor names what did not read and runs nothing, or shows
// and asks what the clean run does; a previous period that did not read is never one without
// the unit's record (passed over, or "没有上期数据").
TEST_F(THZBBJCommandsTest, PreviousPeriodFormulasSayWhatDidNotReadOrRunAsWithoutFaults) {
    WriteCompute(1, {"A(1,1)=A0(1,1)+1", "A(3,2)=A(1,1)+A(2,2)"});
    WriteAudit(1, {{"A(1,2)>=A0(1,1)", "低于上期", "A0(1,1)"}, {"A(2,1)<0", "本期为正", "A(2,1)"}});
    WriteValues("HZBDATA.02A", 3, 2, 3, [](int n, int k) { return n * 100.0 + k; });
    const std::filesystem::path task = machine.Drive('D') / "T1.QH3";
    for (const char* button : {"CMP", "RLT"}) {
        SCOPED_TRACE(button);
        test::ReadFaultSweep sweep;
        test::SweepFolders(sweep, {task / "DATA", task / "PARA"});
        sweep.run = [&] {
            return test::RunEditor<THZBBJ>(
                "THZBBJ", [] { ui::NewForm<THZBBJ>()->ShowAggTableEditor(1, 1, ""); },
                [&](THZBBJ& f, TKvlCustomGrid& grid, test::ScriptedDialogs& run, test::SweepOutcome& outcome) {
                    run.AnswerEveryMessageGoingOn();  // 是否运算? and 是否继续 Yes
                    test::Click(f, button);
                    outcome.failed = !f.CommandRan();
                    outcome.result = test::GridText(grid);
                });
        };
        sweep.written = {task / "DATA" / "HZBDATA.03A"};
        test::RunReadFaultSweep(sweep);
    }
}

TEST_F(THZBBJCommandsTest, PrintingShowsTheValuesOnScreenUnderTheUnitsName) {
    const std::filesystem::path pdf = machine.Root() / "table.pdf";
    qv::print::PrintIntoFile(print::SharedPrinter(), pdf);
    for (int unit : {2, 3}) {
        SCOPED_TRACE(unit);
        std::filesystem::remove(pdf);
        Edit(1, unit, [&](THZBBJ& f) {
            Type(f, 3, 2, "4321.5");
            dialogs.OnForm("TPreForm", [](ui::TForm& p) {
                dynamic_cast<TPreForm&>(p).OKClick();
                p.Close();
            });
            test::Click(f, "PRN");
        });
        const std::string text = test::PdfText(pdf);
        EXPECT_TRUE(Contains(text, "4,321.50")) << text;
        EXPECT_TRUE(Contains(text, "主营"));
        EXPECT_TRUE(Contains(text, unit == 2 ? "第二分厂" : "三厂")) << "the bracket names the compiling unit";
        EXPECT_FALSE(Contains(text, "编制处"));
    }
}

// 打印 with each read failing in turn and each file of the task damaged: a header that did not
// read whole is named and nothing prints (not a table short of rows or columns, nor "没有横表头"),
// or the print is the clean run's.
TEST_F(THZBBJCommandsTest, PrintingSaysWhatDidNotReadOrPrintsAsWithoutFaults) {
    const std::filesystem::path pdf = machine.Root() / "table.pdf";
    qv::print::PrintIntoFile(print::SharedPrinter(), pdf);
    const std::filesystem::path task = machine.Drive('D') / "T1.QH3";
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {task / "DATA", task / "PARA"});
    sweep.run = [&] {
        std::filesystem::remove(pdf);
        test::SweepOutcome outcome = test::RunEditor<THZBBJ>(
            "THZBBJ", [] { ui::NewForm<THZBBJ>()->ShowAggTableEditor(1, 2, ""); },
            [&](THZBBJ& f, TKvlCustomGrid&, test::ScriptedDialogs& run, test::SweepOutcome&) {
                run.OnFormIfShown("TPreForm", [](ui::TForm& p) {
                    dynamic_cast<TPreForm&>(p).OKClick();
                    p.Close();
                });
                test::Click(f, "PRN");
            });
        outcome.failed = !std::filesystem::exists(pdf);
        outcome.result = outcome.failed ? "" : test::PdfText(pdf);
        return outcome;
    };
    sweep.written = {task / "DATA" / "HZBDATA.03A"};
    test::RunReadFaultSweep(sweep);
}

TEST_F(THZBBJCommandsTest, TheGridMenuPastesBlocksAndRunsRowColumnCommands) {
    machine.WriteFile(Context().TempFolder + kDataGridClipFileName, EncodeDataGridClip({2, 1, {1.5, 2.5}}));
    Edit(1, 1, [&](THZBBJ& f) {
        Grid(f).FocusCell(2, 3, true);
        Grid(f).PasteClick();
        EXPECT_EQ(Grid(f).GetCells(2, 3), "2") << "0 decimals in row 2";
        EXPECT_EQ(Grid(f).GetCells(2, 4), "2.5");
        EXPECT_TRUE(Grid(f).MyModify());

        Command("xyz");
        Grid(f).HLYSClick();
        Command("l1 = 2 {1~2}");
        Grid(f).HLYSClick();
        EXPECT_EQ(CellsA(f), (std::vector<std::string>{"", "", "12.00", "12.00", "14", "14.00", "2.5", "16.00"}));
    });
    EXPECT_EQ(dialogs.Messages().size(), 1u) << "only the save question: a refused command says nothing";
}

}  // namespace
}  // namespace qv::sumbrant
