// The definition print form: a base table's whole definition (打全部参数) printed into a PDF and
// read back in one column and in two, with a section continued under its caption and heads and
// a formula cut at 72 bytes without splitting a character; 双栏 cleared on a narrow page; the
// shifts, zoom and page spin; the code definition's entry; a page too small refused.

#include "printing/defprintform/TCSPreForm.h"

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QCheckBox>

#include "controls/small/TUpDown.h"
#include "platform/print/PageCanvas.h"
#include "platform/print/PagePreview.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;

// Counts occurrences that do not overlap: "aa" is found twice in "aaaa". The search moves on by
// the size of what, so what must not be empty.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Gives an empty string when n is 0 or less.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Prints into a PDF under the test's own root and checks the text read back from it. The record,
// items and formula lists are members, so they outlive every entry call that is given a view of
// them or their address.
class TCSPreFormTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MachineRootTest::SetUp();
        pdf = machine.Root() / "definition.pdf";
        // The printer is shared, and some tests turn it to landscape, resize its page or send it
        // to another file, so target, size, orientation and margins are set anew for each test. A
        // test may still change them after this, because the geometry is only worked out inside
        // the entry.
        QPrinter& printer = qv::print::SharedPrinter();
        qv::print::PrintIntoFile(printer, pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        form = qv::ui::NewForm<TCSPreForm>();

        record = qv::test::BaseTable("资产负债表", 60, 4, 'N');
        record.ReportNumber = Gb("企01表");
        record.CompilingUnit = Gb("统计局");
        record.MoneyUnit = Gb("千元");
        // 90 columns and 60 rows are enough to run over several pages, which the continuation and
        // page spin checks need.
        for (int i = 1; i <= 90; ++i) {
            columns.push_back(qv::test::ColumnItem("栏目" + std::to_string(i), 1, 'N', 10, 2));
        }
        for (int i = 1; i <= 60; ++i) rows.push_back(qv::test::RowItem("行" + std::to_string(i), std::to_string(i)));
        // One ASCII byte ahead of the characters puts a character across byte 72.
        audit = {"A" + Repeat(Gb("额"), 60), "B1>=0"};
        compute = {"C1=A1+B1"};
    }

    // 打全部参数 of the base-table definition: columns, rows, audit and compute formulas.
    void PrintAll(const std::function<void(TCSPreForm&)>& look) {
        // The script is registered before the entry is called, because the entry shows the form
        // modally and returns only after it is closed. An ASSERT that fails inside look leaves
        // look alone, so Close is still reached.
        dialogs.OnForm("TCSPreForm", [&](qv::ui::TForm& f) {
            // The cast to a reference throws when another kind of form turns up, so look never
            // gets a wrong one.
            auto& live = dynamic_cast<TCSPreForm&>(f);
            look(live);
            f.Close();
        });
        // The two inter-table lists are null, so their sections must be missing from the print.
        EXPECT_EQ(form->PrintTableDefinition(columns, record, rows, &audit, &compute, nullptr, nullptr), 1);
    }

    // Controls are found by the object names that BuildControls gives them, so renaming one there
    // breaks these lookups.
    QCheckBox& Dyfs() { return qv::test::Find<QCheckBox>(*form, "Dyfs"); }
    qv::TUpDown& Spin() { return qv::test::Find<qv::TUpDown>(*form, "C_Page"); }

    std::unique_ptr<TCSPreForm> form;
    std::filesystem::path pdf;
    qv::TableParamRecord record;
    std::vector<qv::HeaderColumnItem> columns;
    std::vector<qv::HeaderRowItem> rows;
    FormulaLines audit;
    FormulaLines compute;
};

TEST_F(TCSPreFormTest, WholeDefinitionPrintedInOneColumnOnAPortraitPage) {
    int pages = 0;
    int perLine = 0;
    PrintAll([&](TCSPreForm& f) {
        // Taken while the form is open, for the line width check on the PDF text further down.
        perLine = f.Pages().charsPerLine;
        EXPECT_FALSE(Dyfs().isChecked()) << "a portrait column cannot hold 78 characters twice";
        EXPECT_FALSE(f.Pages().twoColumns);
        pages = f.Canvas().PageCount();
        // ShowPageNumber has set the range from the page count, and enables the spin only for more
        // than one page.
        EXPECT_EQ(Spin().Max(), pages);
        EXPECT_TRUE(Spin().isEnabled());
        // Writes the PDF while the form is still open; the text is read after PrintAll has
        // returned.
        f.OKClick();
    });
    ASSERT_GT(pages, 1);
    const auto text = qv::test::PdfPages(pdf);
    // Guards the page indexes used below as well as comparing the PDF with the preview.
    ASSERT_EQ(static_cast<int>(text.size()), pages);
    // The column section runs over onto page 2 under its caption and heads again; every page
    // has the title block.
    EXPECT_EQ(Count(text[0], "横表头"), 1);
    EXPECT_EQ(Count(text[1], "横表头"), 1);
    EXPECT_EQ(Count(text[1], "栏宽"), 1);
    for (const auto& page : text) EXPECT_EQ(Count(page, "资产负债表"), 1);
    const std::string all = qv::test::PdfText(pdf);
    EXPECT_NE(all.find("编制单位: 统计局"), std::string::npos);
    EXPECT_NE(all.find("单位: 千元"), std::string::npos);
    EXPECT_NE(all.find("企01表"), std::string::npos);
    EXPECT_GE(Count(all, "纵表头"), 1);
    for (const char* caption : {"审核公式", "运算公式"}) EXPECT_EQ(Count(all, caption), 1) << caption;
    // Also what makes the counts of exactly 1 above possible: the caption 表间审核公式 contains 审核公式 and
    // would be counted with it.
    EXPECT_EQ(Count(all, "表间"), 0);
    // One column: the formula is cut at the line's width less 8 bytes, between two characters.
    const int fit = (perLine - 8 - 1) / 2;
    // The widths count GB2312 bytes, two to a character. With perLine at 90 the line holds 82
    // bytes: one for the A and 81 for characters, so fit is 40 and one byte stays unused. A fit of
    // 60 or more would mean that the formula is not cut at all and the checks below prove nothing.
    ASSERT_LT(fit, 60);
    EXPECT_NE(all.find("A" + Repeat("额", fit)), std::string::npos);
    EXPECT_EQ(all.find("A" + Repeat("额", fit + 1)), std::string::npos);
    EXPECT_NE(all.find(Repeat("额", 60 - fit)), std::string::npos);
    // These three bytes are U+FFFD in UTF-8, which a decoder commonly puts in place of half a
    // character.
    EXPECT_EQ(all.find("\xEF\xBF\xBD"), std::string::npos) << "no replacement character";
    EXPECT_NE(all.find("C1=A1+B1"), std::string::npos);
    // The last column item, so the continued section was carried through to its end.
    EXPECT_NE(all.find("栏目90"), std::string::npos);
}

TEST_F(TCSPreFormTest, WholeDefinitionPrintedInTwoColumnsOnALandscapePage) {
    // Turned before the entry runs, since Entry prepares the geometry from the printer as it then
    // stands.
    qv::print::SharedPrinter().setPageOrientation(QPageLayout::Landscape);
    int pages = 0;
    PrintAll([&](TCSPreForm& f) {
        // The box starts out checked, and the set-up leaves it so when both columns are wide
        // enough.
        EXPECT_TRUE(Dyfs().isChecked());
        EXPECT_TRUE(f.Pages().twoColumns);
        EXPECT_GE(f.Pages().charsPerColumn, 78);
        pages = f.Canvas().PageCount();
        f.OKClick();
    });
    const auto text = qv::test::PdfPages(pdf);
    ASSERT_EQ(static_cast<int>(text.size()), pages);
    // The columns fill the left column and go on in the right one under caption and heads.
    EXPECT_EQ(Count(text[0], "横表头"), 2);
    EXPECT_EQ(Count(text[0], "小数位"), 2);
    const std::string all = qv::test::PdfText(pdf);
    // 72 bytes a line: the ASCII letter and 35 characters, then the other 25; none is split.
    const std::string firstPiece = "A" + Repeat("额", 35);
    const std::size_t at = all.find(firstPiece);
    ASSERT_NE(at, std::string::npos);
    // The A and 35 characters take 1 + 70 = 71 bytes; a 36th character would end at byte 73, past
    // the limit of 72, so the line stops one byte short.
    EXPECT_EQ(all.find("A" + Repeat("额", 36)), std::string::npos);
    EXPECT_NE(all.find(Repeat("额", 25)), std::string::npos);
    EXPECT_EQ(all.find("\xEF\xBF\xBD"), std::string::npos) << "no replacement character";
    EXPECT_EQ(Count(all, "审核公式"), 1);
}

TEST_F(TCSPreFormTest, DoubleColumnsStayClearedOnANarrowPageAndComeBackOnAWideOne) {
    PrintAll([&](TCSPreForm& f) {
        EXPECT_FALSE(Dyfs().isChecked());
        // The click checks the box, DyfsClick prepares again, and PreparePrintJob finds the
        // columns too narrow and clears it.
        qv::test::Click(f, "Dyfs");
        EXPECT_FALSE(Dyfs().isChecked()) << "the set-up clears it again";
        EXPECT_FALSE(f.Pages().twoColumns);
        // Landscape through the printer set-up: two columns only once the box is checked again.
        dialogs.AnswerPrinterSetup(true, [](QPrinter& p) { p.setPageOrientation(QPageLayout::Landscape); });
        // The dialog's answer is queued before this click, because the click itself runs the
        // dialog.
        qv::test::Click(f, "PreSetup");
        // The page is now wide enough, but the set-up reads the box as it stands and does not
        // check it.
        EXPECT_FALSE(f.Pages().twoColumns);
        qv::test::Click(f, "Dyfs");
        EXPECT_TRUE(Dyfs().isChecked());
        EXPECT_TRUE(f.Pages().twoColumns);
        qv::test::Click(f, "Dyfs");
        EXPECT_FALSE(f.Pages().twoColumns);
        // A cancelled set-up changes nothing.
        dialogs.AnswerPrinterSetup(false);
        const int before = f.Canvas().PageCount();
        qv::test::Click(f, "PreSetup");
        // PreSetupClick returns on a cancelled dialog before it clears the canvas.
        EXPECT_EQ(f.Canvas().PageCount(), before);
    });
}

TEST_F(TCSPreFormTest, ShiftsZoomAndPageSpin) {
    PrintAll([&](TCSPreForm& f) {
        DefinitionPages& p = f.Pages();
        const int h = p.lineHeight;
        // The starting edges that the set-up gives: five characters from the left and four lines
        // from the top.
        EXPECT_EQ(p.leftEdge, 5 * p.charWidth);
        EXPECT_EQ(p.topEdge, 4 * h);
        // From 4h the clicks give 3h, 2h and h, and the fourth is held at h.
        for (int i = 0; i < 4; ++i) qv::test::Click(f, "PUp");
        EXPECT_EQ(p.topEdge, h) << "the top edge stops one line down";
        qv::test::Click(f, "PDn");
        EXPECT_EQ(p.topEdge, 2 * h);
        // Four clicks reach 0 as long as five characters are no wider than four lines are high:
        // with a width of 8 and a height of 16 the edge goes 40, 24, 8, 0 and stays at 0.
        for (int i = 0; i < 4; ++i) qv::test::Click(f, "PLeft");
        EXPECT_EQ(p.leftEdge, 0);
        qv::test::Click(f, "PRight");
        EXPECT_EQ(p.leftEdge, h);

        auto& preview = f.Preview();
        // The last value is repeated to check that the zoom stops at the end of its series; the
        // next loop does the same at the other end.
        for (int expected : {75, 50, 25, 25}) {
            qv::test::Click(f, "ZoomUp");
            EXPECT_EQ(preview.Zoom(), expected);
        }
        for (int expected : {50, 75, 100, 100}) {
            qv::test::Click(f, "ZoomDn");
            EXPECT_EQ(preview.Zoom(), expected);
        }
        preview.SetZoom(60);
        qv::test::Click(f, "ZoomUp");
        qv::test::Click(f, "ZoomDn");
        EXPECT_EQ(preview.Zoom(), 60) << "a zoom outside the series stays";

        const int pages = f.Canvas().PageCount();
        ASSERT_GT(pages, 2);
        Spin().SetPosition(pages);
        // The handler takes the page from the spin, so the position is set first.
        f.C_PageClick();
        EXPECT_EQ(preview.PageNumber(), pages);
        // Two columns on a landscape page need fewer pages than the one shown: back to page 1.
        dialogs.AnswerPrinterSetup(true, [](QPrinter& pr) { pr.setPageOrientation(QPageLayout::Landscape); });
        qv::test::Click(f, "PreSetup");
        qv::test::Click(f, "Dyfs");
        // ShowPageNumber goes back to page 1 only when the shown page is past the new count, so
        // without fewer pages the next two checks would not test that.
        ASSERT_LT(f.Canvas().PageCount(), pages);
        EXPECT_EQ(preview.PageNumber(), 1);
        EXPECT_EQ(Spin().Position(), 1);
    });
}

TEST_F(TCSPreFormTest, EscapeAndExitClose) {
    // The scripted loop fails the test when the form is still open after the script.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        dialogs.OnForm("TCSPreForm", [&](qv::ui::TForm& f) {
            if (escape) {
                // The key is sent to the preview control, not to the form, so Escape has to work
                // from there.
                qv::test::SendKey(qv::test::FindControl(f, "Pre"), Qt::Key_Escape);
            } else {
                qv::test::Click(f, "Exit");
            }
        });
        // With no rows and no formulas only the column section is left, which is enough to show
        // the form. The same form object serves both passes.
        EXPECT_EQ(form->PrintTableDefinition(columns, record, {}, nullptr, nullptr, nullptr, nullptr), 1);
    }
    // One showing for each pass.
    EXPECT_EQ(dialogs.Forms().size(), 2u);
}

TEST_F(TCSPreFormTest, CodeDefinitionPrintsItsSectionsInOrder) {
    std::vector<qv::CodeStructureRecord> structure(2);
    structure[0].Name = Gb("单位代码");
    structure[0].Width = 9;
    structure[1].Name = Gb("经济类型");
    structure[1].Width = 2;
    // The second field is the one with listed meanings; its two digits match the codes "10" and
    // "20" below.
    structure[1].EnumerableDigits = 2;
    std::vector<qv::CodeMeaningRecord> meanings = {{"10", Gb("国有经济")}, {"20", Gb("集体经济")}};
    std::vector<qv::PrintLayoutItem> format(1);
    format[0].Name = Gb("单位名称");
    format[0].Level = 1;
    format[0].Kind = 'C';
    format[0].Width = 20;
    format[0].Content = "Z2";
    std::vector<qv::PrintLayoutItem> unitFormat = format;
    // Level 1 with 5 tenths is expected on paper as "1.5".
    unitFormat[0].LevelTenths = 5;
    const FormulaLines codeAudit = {"LEN(Z1)=9"};
    qv::TableParamRecord title;
    title.MainTitle = Gb("分户代码参数");
    // The mark "$!" tells the meaning section which field to name in its caption; it must not be
    // printed itself, which is checked below.
    title.Subtitle = Gb("$!经济类型");
    dialogs.OnForm("TCSPreForm", [&](qv::ui::TForm& f) {
        dynamic_cast<TCSPreForm&>(f).OKClick();
        f.Close();
    });
    EXPECT_EQ(form->PrintCodeDefinition(structure, title, format, unitFormat, &codeAudit, meanings), 1);
    const std::string all = qv::test::PdfText(pdf);
    std::size_t last = 0;
    // Each caption's first occurrence must lie after the one before it. 代码打印格式 is also part of
    // 单户代码打印格式, so the unit format coming first would give both a wrong order. The title is
    // compared with 0, so some text has to stand ahead of it.
    for (const char* caption : {"分户代码参数", "代码结构", "代码含义(经济类型)", "代码打印格式", "单户代码打印格式",
                                "审核公式"}) {
        const std::size_t at = all.find(caption);
        ASSERT_NE(at, std::string::npos) << caption;
        EXPECT_GT(at, last) << caption;
        last = at;
    }
    EXPECT_EQ(Count(all, "$!"), 0);
    EXPECT_NE(all.find("1.5"), std::string::npos);
    EXPECT_NE(all.find("LEN(Z1)=9"), std::string::npos);
    EXPECT_NE(all.find("国有经济"), std::string::npos);
}

TEST_F(TCSPreFormTest, SimpleAndEstimationTablesPrintTheirOwnSections) {
    std::vector<qv::TotalRowItem> totals(1);
    totals[0].Text = Gb("全部企业");
    totals[0].Dec = "Z3='10'";
    const FormulaLines extraction = {"E1=A1"};
    const FormulaLines scope = {"Z3='20'"};
    // One entry call with the texts expected in this order and the texts that must not appear. The
    // calls capture locals by reference and run in the loop below, while those are still alive.
    struct Case {
        const char* what;
        std::function<int()> entry;
        std::vector<const char*> captions;
        std::vector<const char*> absent;
    };
    const std::vector<Case> cases = {
        {"simple", [&] { return form->PrintSimpleTableDefinition(columns, record, totals, &extraction); },
         {"横表头", "合计行", "全部企业", "提取公式", "E1=A1"}, {"纵表头", "运算公式", "统计口径"}},
        {"estimation",
         [&] { return form->PrintEstimationTableDefinition(columns, record, rows, &extraction, &compute, &scope); },
         {"横表头", "纵表头", "提取公式", "运算公式", "统计口径", "Z3='20'"}, {"合计行", "审核公式"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.OnForm("TCSPreForm", [&](qv::ui::TForm& f) {
            dynamic_cast<TCSPreForm&>(f).OKClick();
            f.Close();
        });
        EXPECT_EQ(c.entry(), 1);
        // Both cases print into the same file, so the text is read before the next case prints.
        const std::string all = qv::test::PdfText(pdf);
        std::size_t last = 0;
        for (const char* caption : c.captions) {
            // The search starts at the last text found, which checks the order; after a miss last
            // stays put, so one missing text does not fail those that follow.
            const std::size_t at = all.find(caption, last);
            EXPECT_NE(at, std::string::npos) << caption;
            if (at != std::string::npos) last = at;
        }
        for (const char* caption : c.absent) EXPECT_EQ(all.find(caption), std::string::npos) << caption;
    }
}

TEST_F(TCSPreFormTest, APdfThatCannotBeWrittenIsSaidWithItsName) {
    // Replaces the file chosen in SetUp with one in a folder that does not exist, so the print
    // cannot start.
    qv::print::PrintIntoFile(qv::print::SharedPrinter(), machine.Root() / "no-such-folder" / "x.pdf");
    PrintAll([&](TCSPreForm& f) {
        // The answer has to be waiting before the click, because OKClick shows the failure message
        // before it returns.
        dialogs.Answer(qv::ui::mrOk);
        qv::test::Click(f, "OK");
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_EQ(dialogs.Messages()[0].Trimmed(), "(" + (machine.Root() / "no-such-folder" / "x.pdf").string() + Gb(")打印文件写入失败,没有打印"));
        EXPECT_GT(f.Canvas().PageCount(), 0) << "the pages stay for another try";
    });
}

TEST_F(TCSPreFormTest, APageTooSmallForThreeLinesIsRefusedWithAMessage) {
    qv::print::SharedPrinter().setPageSize(QPageSize(QSizeF(210, 40), QPageSize::Millimeter));
    // Only the message needs an answer; no form script is registered, because a refused layout
    // never reaches ShowModal.
    dialogs.Answer(qv::ui::mrOk);
    EXPECT_EQ(form->PrintTableDefinition(columns, record, rows, &audit, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_NE(dialogs.Messages()[0].TextUtf8().find("每栏不足三行"), std::string::npos);
    EXPECT_TRUE(dialogs.Forms().empty()) << "the form is not shown";
    // The refused layout leaves no page on the canvas, the case for which ShowPageNumber holds the
    // range at 1.
    EXPECT_EQ(form->Canvas().PageCount(), 0);
}

TEST_F(TCSPreFormTest, MovingTheTopEdgeDownStopsWhereAColumnStillHoldsThreeLines) {
    // High enough for a first layout, but low enough that a few steps down use up the spare lines.
    qv::print::SharedPrinter().setPageSize(QPageSize(QSizeF(210, 90), QPageSize::Millimeter));
    PrintAll([&](TCSPreForm& f) {
        DefinitionPages& p = f.Pages();
        int refused = 0;
        // The limit of 40 clicks ends the loop even if no step is refused; the check after it then
        // fails.
        for (int i = 0; i < 40 && refused == 0; ++i) {
            // The title block's height is the same on every layout.
            const int titleBottom = p.itemTop - p.gap / 2;
            // Works out the lines a column would keep after the next click, so that an answer is
            // queued only when a message will come. With a page height of 300, line height 16 and
            // gap 4, a titleBottom of 70 gives 214 / 20 = 10, less 6 is 4 and the step passes; a
            // titleBottom of 130 gives 154 / 20 = 7, less 6 is 1 and it is refused.
            const int after = (p.pageHeight - (titleBottom + p.lineHeight)) / (p.lineHeight + p.gap) - 6;
            if (after < 3) dialogs.Answer(qv::ui::mrOk);
            const int before = p.topEdge;
            qv::test::Click(f, "PDn");
            // PDnClick takes a refused step back, so an unchanged edge is the sign of a refusal.
            if (p.topEdge == before) refused = i + 1;
        }
        ASSERT_GT(refused, 0);
        // Read after the refusal, so it belongs to the layout that was restored.
        EXPECT_GE(p.linesPerColumn, 3);
        EXPECT_GT(f.Canvas().PageCount(), 0) << "the last good layout is shown again";
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_NE(dialogs.Messages().back().TextUtf8().find("每栏不足三行"), std::string::npos);
    });
}

}  // namespace
}  // namespace orvenda
