// The single-unit print form: a unit previewed and printed to a PDF that is read back, a direct
// print with applied settings, the layout without a unit, a missing format, and the preview's
// shift, size, gap, zoom, date and position handlers.

#include "printing/unitprint/TDHDM_DY.h"

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "platform/files/FileInfo.h"
#include "platform/clock/Clock.h"
#include "platform/print/PageCanvas.h"
#include "platform/print/PagePreview.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "printing/unitsheet/tests/SheetFixture.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/PdfText.h"
#include "testing/PrintSweep.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ScriptedDialogs.h"

namespace orvenda {
namespace {

using qv::Gb;
using test::Item;

// Each test gets a sample unit, a print format of its own and a new form, with the shared printer
// writing to sheet.pdf.
class TDHDM_DYTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MachineRootTest::SetUp();
        unit = test::MakeSampleUnit();
        pdf = machine.Root() / "sheet.pdf";
        qv::print::PrintIntoFile(qv::print::SharedPrinter(), pdf);
        qv::print::SharedPrinter().setPageOrientation(QPageLayout::Portrait);
        // Two heading lines, then four rows of a caption 12 characters wide and a content cell of
        // 28, together the 40 characters the centring checks reckon with. For the sample unit Z2
        // prints 华东机械厂, $Z1 the code's meaning 朝阳区 and A(1,1) the value 1,234,567.89, while RQ
        // prints the sheet's date.
        test::WriteUnitFormat({
            Item("企业单户情况表", 0, 'T', 0),
            Item("二〇〇四年三月", 0, 'F', 0),
            Item("单位名称", 1, 'C', 12),
            Item("", 1, 'C', 28, "Z2"),
            Item("隶属地区", 2, 'C', 12),
            Item("", 2, 'C', 28, "$Z1"),
            Item("营业收入", 3, 'C', 12),
            Item("", 3, 'S', 28, "A(1,1)"),
            Item("打印日期", 4, 'C', 12),
            Item("", 4, 'C', 28, "RQ"),
        });
        // Made last, when the printer is already upright, because FormCreate sets the orientation
        // buttons from the printer.
        form = qv::ui::NewForm<TDHDM_DY>();
    }

    // Runs `look` on the open preview and closes the form after it, which lets PrintUnitRecord
    // return. Without `look` no form is expected.
    int Print(bool preview, const std::function<void(TDHDM_DY&)>& look = {}) {
        if (look) {
            // Capturing `look` by reference holds because the handler runs inside the
            // PrintUnitRecord call below, before Print returns.
            dialogs.OnForm("TDHDM_DY", [&](qv::ui::TForm& f) {
                look(dynamic_cast<TDHDM_DY&>(f));
                f.Close();
            });
        }
        return form->PrintUnitRecord(unit.record, static_cast<int>(unit.fields.size()), unit.fields, preview);
    }

    std::string PrintedText() { return qv::test::PdfText(pdf); }

    test::SampleUnit unit;
    std::filesystem::path pdf;
    std::unique_ptr<TDHDM_DY> form;
};

TEST_F(TDHDM_DYTest, APreviewShowsTheUnitWithTodaysDateAndPrintsIt) {
    // Fixes today's date; the form writes it without leading zeros, as 2004-3-7.
    qv::FixedClock clock({2004, 3, 7});
    int shown = 0;
    EXPECT_EQ(Print(true, [&](TDHDM_DY& f) {
                  ++shown;
                  EXPECT_EQ(qv::test::Text(f, "DATE"), "2004-3-7");
                  EXPECT_EQ(f.Canvas().PageCount(), 1);
                  EXPECT_EQ(f.Canvas().Title(), Gb("分户系统打印模块"));
                  // Only this click writes the PDF, as a preview by itself prints nothing.
                  qv::test::Click(f, "OK");
              }),
              1);
    // Without this count a preview that never opened would skip the checks in the handler
    // unnoticed.
    EXPECT_EQ(shown, 1);
    const std::string text = PrintedText();
    for (const char* expected : {"企业单户情况表", "二〇〇四年三月", "单位名称", "华东机械厂", "朝阳区", "1,234,567.89",
                                 "2004-3-7"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // OKClick clears the canvas before it draws, so the page already drawn for the preview is not
    // printed a second time.
    EXPECT_EQ(qv::test::PdfPageCount(pdf), 1);
}

// The sheet's buttons in the live preview: each move, size and gap draws the sheet again from the
// unit's print format, and 打印 prints it. With each read failing in turn and the format damaged,
// what did not read is said and nothing printed; else it prints what a clean run prints.
TEST_F(TDHDM_DYTest, TheSheetsButtonsSayWhatDidNotReadOrPrintAsWithoutFaults) {
    qv::test::ReadFaultSweep sweep;
    qv::test::PrintSweepFolders(sweep, {machine.Host(qv::Context().ParaFolder)}, pdf);
    sweep.run = qv::test::PrintSweepRun(
        pdf,
        [](qv::test::ScriptedDialogs& d, std::string& shown) {
            // Some runs fail before the preview opens, so the form may stay away without that
            // being an error.
            d.OnFormIfShown("TDHDM_DY", [&d, &shown](qv::ui::TForm& f) {
                // OK comes last, so what is printed has gone through all the moves, sizes and gaps
                // before it.
                qv::test::PressWhileShown(d, f, {"Up", "Down", "PLeft", "PRight", "PUp", "PDn", "PXmin", "PXmax", "PYmin",
                                                 "PYmax", "PreSetup", "OK"},
                                          &shown);
                f.Close();
            });
        },
        [&] {
            (void)qv::ui::NewForm<TDHDM_DY>()->PrintUnitRecord(unit.record, static_cast<int>(unit.fields.size()),
                                                               unit.fields, true);
        });
    (void)qv::test::RunReadFaultSweep(sweep);
}

TEST_F(TDHDM_DYTest, ADirectPrintKeepsTheAppliedDateAndShowsNothing) {
    // The clock stands on another day than the applied date, so a date that was wrongly reset
    // would show in the text.
    qv::FixedClock clock({2004, 3, 7});
    PrintSettings settings;
    settings.date = "2004-1-31";
    settings.tablePosition = kTableCentred;
    settings.copies = 2;
    settings.leftBlankCharacters = 4;
    settings.topBlankRows = 5;
    form->ApplyPrintSettings(settings);
    EXPECT_EQ(Print(false), 1);
    EXPECT_TRUE(dialogs.Forms().empty());
    const std::string text = PrintedText();
    EXPECT_NE(text.find("2004-1-31"), std::string::npos);
    EXPECT_EQ(text.find("2004-3-7"), std::string::npos);
    // One page printed twice.
    EXPECT_EQ(qv::test::PdfPageCount(pdf), 2) << "two copies";
    // The count must be back at 1 after the print, or the next job on this canvas would come out
    // twice too.
    EXPECT_EQ(form->Canvas().Copies(), 1);
    const PageGeometry& g = form->Sheet().geometry;
    // Five blank rows of one line height each.
    EXPECT_EQ(g.topEdge, 5 * g.lineHeight);
    // A centred table ignores the 4 left blank characters: a page 1000 wide with characters of 10
    // leaves (1000 - 400) / 2 = 300 at the left.
    EXPECT_EQ(g.leftEdge, (g.pageWidth - 40 * g.charWidth) / 2) << "centred";
}

// A PDF that cannot be written is said with its name, for the direct print and for the
// preview's 打印 alike; the sheet is not reported as printed silently.
TEST_F(TDHDM_DYTest, APdfThatCannotBeWrittenIsSaidForTheDirectPrintAndThePreview) {
    // The folder does not exist, so the PDF cannot be opened for writing.
    const std::filesystem::path nowhere = machine.Root() / "no-such-folder" / "x.pdf";
    const std::string said = "(" + nowhere.string() + Gb(")打印文件写入失败,没有打印");
    qv::print::PrintIntoFile(qv::print::SharedPrinter(), nowhere);
    dialogs.Answer(qv::ui::mrOk);
    // The result is 1 all the same, since the sheet was made; only the message tells of the failed
    // print.
    EXPECT_EQ(Print(false), 1);
    ASSERT_EQ(dialogs.Messages().size(), 1u) << "direct print";
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), said);

    dialogs.Answer(qv::ui::mrOk);
    Print(true, [&](TDHDM_DY& f) { qv::test::Click(f, "OK"); });
    ASSERT_EQ(dialogs.Messages().size(), 2u) << "the preview's 打印";
    EXPECT_EQ(dialogs.Messages()[1].Trimmed(), said);
    // The failed print must not create the folder either.
    EXPECT_FALSE(std::filesystem::exists(machine.Root() / "no-such-folder"));
}

TEST_F(TDHDM_DYTest, WithoutAUnitTheLayoutShowsItsOwnTexts) {
    dialogs.OnForm("TDHDM_DY", [&](qv::ui::TForm& f) {
        qv::test::Click(f, "OK");
        f.Close();
    });
    // No record and 0 fields: the cells keep their own texts, so captions still print but no value
    // of the unit does.
    EXPECT_EQ(form->PrintUnitRecord({}, 0, {}, true), 1);
    const std::string text = PrintedText();
    EXPECT_EQ(text.find("华东机械厂"), std::string::npos);
    EXPECT_NE(text.find("单位名称"), std::string::npos);
}

TEST_F(TDHDM_DYTest, AMissingFormatPrintsAnEmptySheet) {
    // A missing format is not a fault: the sheet has no items, `unread` stays unset and one empty
    // page is printed.
    EXPECT_TRUE(qv::files::RemoveFile(qv::Context().ParaFolder + "DHDM.PRN"));
    EXPECT_EQ(Print(false), 1);
    EXPECT_EQ(qv::test::PdfPageCount(pdf), 1);
    EXPECT_TRUE(form->Sheet().items.empty());
}

// A format, or the meaning list a cell draws from, that is there but damaged is no missing one:
// said, naming it, and neither shown nor printed, in the preview and straight to the printer
// alike (a blank meaning would pass for a code the list does not hold).
TEST_F(TDHDM_DYTest, ADamagedFormatOrMeaningListIsSaidAndNothingIsShownOrPrinted) {
    // DMJG.001 is the meaning list behind the $Z1 cell, so damage to it shows up while the sheet
    // is being made.
    for (const char* name : {"DHDM.PRN", "DMJG.001"})
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(std::string(name) + (preview ? " preview" : " print"));
        const std::string path = qv::Context().ParaFolder + name;
        const std::string whole = machine.ReadFile(path);
        // Cutting 20 bytes leaves a file that exists but is no longer whole.
        machine.WriteFile(path, whole.substr(0, whole.size() - 20));
        dialogs.Answer(qv::ui::mrOk);
        // A new form for each run, so nothing from the run before can hide the fault.
        form = qv::ui::NewForm<TDHDM_DY>();
        EXPECT_EQ(Print(preview), 0);
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_EQ(qv::text::ToUtf8(dialogs.Messages().back().Trimmed()), "(" + qv::text::ToUtf8(path) + ")文件已损坏");
        // Checked for the preview too, which must stop before there is anything to press.
        EXPECT_FALSE(std::filesystem::exists(pdf));
        // Put back so that the next round has just one damaged file.
        machine.WriteFile(path, whole);
    }
    // Covers all four runs at once, two files in two modes.
    EXPECT_EQ(dialogs.Forms(), std::vector<std::string>{}) << "no preview shown";
}

TEST_F(TDHDM_DYTest, ShiftsSizesGapsAndPositionRedrawTheSheet) {
    Print(true, [&](TDHDM_DY& f) {
        // Refers to the sheet's own geometry, so it shows the new values after every click, while
        // `h`, `centred` and the others below are copies of earlier ones.
        PageGeometry& g = f.Sheet().geometry;
        const int h = g.lineHeight;
        qv::test::Choose(f, "BBWZ", Gb("居中"));
        const int centred = g.leftEdge;
        EXPECT_EQ(centred, std::max(0, (g.pageWidth - 40 * g.charWidth) / 2));
        qv::test::Click(f, "PRight");
        // Shifting sets the box to left without the box's own handler putting the edge back, as
        // the next check shows.
        EXPECT_EQ(qv::test::Find<QComboBox>(f, "BBWZ").currentIndex(), kTableLeft);
        EXPECT_EQ(g.leftEdge, centred + h) << "one line height to the right, no longer centred";
        qv::test::Click(f, "PLeft");
        qv::test::Click(f, "PLeft");
        // One step right and two left: centred + h - h - h.
        EXPECT_EQ(g.leftEdge, centred - h);
        // The shift has already set the box to 居左, and choosing the same entry again would send no
        // change, so the test goes by way of 居中.
        qv::test::Choose(f, "BBWZ", Gb("居中"));
        qv::test::Choose(f, "BBWZ", Gb("居左"));
        EXPECT_EQ(g.leftEdge, 0);
        qv::test::Click(f, "PLeft");
        // The edge stops at 0 and does not become negative.
        EXPECT_EQ(g.leftEdge, 0);

        const int top = g.topEdge;
        qv::test::Click(f, "PDn");
        EXPECT_EQ(g.topEdge, top + h);
        // The form starts with 2 blank rows: one step down makes 3 lines, two steps up bring the
        // edge to 1, and the other three must leave it there.
        for (int i = 0; i < 5; ++i) qv::test::Click(f, "PUp");
        EXPECT_EQ(g.topEdge, h) << "never above one line";

        const int cw = g.charWidth;
        qv::test::Click(f, "PXmax");
        EXPECT_GT(g.charWidth, cw);
        // The line height follows the character width at a fixed 2 to 1, also after a change of
        // size.
        EXPECT_EQ(g.lineHeight, 2 * g.charWidth);
        qv::test::Click(f, "PXmin");
        EXPECT_EQ(g.charWidth, cw);

        // The gap is computed from the top edge at every drawing: redraws keep it.
        const int gap = g.rowGap;
        // Called twice because a gap that was added to its own last value would grow with every
        // redraw.
        f.RQDYWZChange();
        f.RQDYWZChange();
        EXPECT_EQ(g.rowGap, gap);
        qv::test::Click(f, "PYmin");
        // The button changes the adjustment, and the gap itself follows at the drawing; one step
        // back returns both to exactly where they were.
        EXPECT_LT(g.gapAdjust, 0);
        EXPECT_LT(g.rowGap, gap);
        qv::test::Click(f, "PYmax");
        EXPECT_EQ(g.gapAdjust, 0);
        EXPECT_EQ(g.rowGap, gap);
        g.gapAdjust = 100000;  // far more than fits: the drawing drops it, the button keeps it
        qv::test::Click(f, "PYmax");
        EXPECT_EQ(g.gapAdjust, 100000);

        auto& preview = f.Preview();
        qv::test::Click(f, "ZoomUp");
        EXPECT_EQ(preview.Zoom(), 75);
        qv::test::Click(f, "ZoomDn");
        qv::test::Click(f, "ZoomDn");
        EXPECT_EQ(preview.Zoom(), 100);
        // After all these redraws there is still one page, since each of them clears the canvas
        // first.
        EXPECT_EQ(f.Canvas().PageCount(), 1);
    });
}

TEST_F(TDHDM_DYTest, TheDateTypedAndTheBodyFontChosenAreDrawn) {
    Print(true, [&](TDHDM_DY& f) {
        qv::test::SetText(f, "DATE", "2004-12-31");
        // Called directly, so the check does not depend on the field losing focus.
        f.RQDYWZChange();
        EXPECT_EQ(f.Sheet().options.date, "2004-12-31");
        // The item is not part of the sheet; RQ takes its text from the sheet's date, here the
        // typed one and not today's.
        EXPECT_EQ(f.ResolveContent(Item("", 1, 'C', 20, "RQ")), "2004-12-31");

        const int cw = f.Sheet().geometry.charWidth;
        qv::ui::TFont bigger = qv::ui::MakeFont("宋体", -20);
        dialogs.AnswerFont(bigger);
        f.BFontSetElipsisClick();
        EXPECT_GT(f.Sheet().geometry.charWidth, cw) << "a larger body font lays the sheet out again";
        // No font stands for a dialog left without a choice.
        dialogs.AnswerFont(std::nullopt);
        f.ZFontSetElipsisClick();
    });
}

// The sheet's own set-up follows the orientation buttons, and Enter is not taken for 打印.
TEST_F(TDHDM_DYTest, TheOrientationButtonsLayTheSheetOutAgainAndEnterDoesNotPrint) {
    Print(true, [&](TDHDM_DY& f) {
        const PageGeometry& g = f.Sheet().geometry;
        const int uprightWidth = g.pageWidth;
        qv::test::Check(f, "Hxdy", true);
        EXPECT_EQ(f.Canvas().Printer().pageLayout().orientation(), QPageLayout::Landscape);
        // The page gets wider only because the button runs the whole set-up again; a plain redraw
        // would keep the old geometry.
        EXPECT_GT(g.pageWidth, uprightWidth);
        EXPECT_EQ(f.Canvas().PageCount(), 1);
        qv::test::Check(f, "Zxdy", true);
        // Turning back must give exactly the first width, so nothing of the wide layout remains.
        EXPECT_EQ(g.pageWidth, uprightWidth);

        // Enter goes to the preview, where a default button would take it as a click on 打印; the
        // PDF missing at the end proves that it did not.
        qv::test::SendKey(qv::test::FindControl(f, "Pre"), Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(TDHDM_DYTest, EscapeClosesThePreview) {
    // The handler does not close the form itself, so the call below returns only if Escape does.
    dialogs.OnForm("TDHDM_DY", [&](qv::ui::TForm& f) { qv::test::SendKey(qv::test::FindControl(f, "Pre"), Qt::Key_Escape); });
    // Leaving the preview without printing still gives 1, since the sheet was shown.
    EXPECT_EQ(form->PrintUnitRecord(unit.record, static_cast<int>(unit.fields.size()), unit.fields, true), 1);
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace orvenda
