// A print run: the prints of several canvases, recorded and straight, with their copies, in one
// document in order; prints after the run start jobs of their own again; a printer that cannot
// start fails every print of the run; a finished run takes no more pages.

#include "platform/print/PrintRun.h"

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>

#include "platform/print/PageCanvas.h"
#include "platform/print/PrintTarget.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"

namespace qv::print {
namespace {

class PrintRunTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MachineRootTest::SetUp();
        pdf = machine.Root() / "run.pdf";
        qv::print::PrintIntoFile(printer, pdf);
    }

    static void DrawPages(PageCanvas& canvas, const std::string& label, int count) {
        canvas.BeginDoc();
        for (int page = 1; page <= count; ++page) {
            if (page > 1) canvas.NewPage();
            canvas.SetFont({Gb("宋体"), -13});
            canvas.TextOut(200, 200, label + "-" + std::to_string(page));
        }
        canvas.EndDoc();
    }
    std::vector<std::string> PageLabels() const {
        std::vector<std::string> labels;
        for (const std::string& page : test::PdfPages(pdf)) {
            const std::size_t start = page.find_first_not_of(" \n");
            const std::size_t end = page.find_first_of(" \n", start);
            labels.push_back(start == std::string::npos ? std::string() : page.substr(start, end - start));
        }
        return labels;
    }

    QPrinter printer{QPrinter::HighResolution};
    std::filesystem::path pdf;
};

TEST_F(PrintRunTest, EveryPrintOfTheRunLandsInOneDocumentInOrder) {
    {
        PrintRun run(&printer);
        EXPECT_EQ(PrintRun::For(printer), &run);
        PageCanvas first(&printer);
        DrawPages(first, "A", 2);
        ASSERT_TRUE(first.Print());
        PageCanvas second(&printer);
        second.SetCopies(2);
        ASSERT_TRUE(second.PrintDirect([&] { DrawPages(second, "B", 1); }));
        first.Clear();
        DrawPages(first, "C", 1);
        ASSERT_TRUE(first.Print());
        EXPECT_EQ(run.Pages(), 5);
        EXPECT_TRUE(run.Succeeded());
    }
    EXPECT_EQ(PrintRun::For(printer), nullptr);
    EXPECT_EQ(PageLabels(), (std::vector<std::string>{"A-1", "A-2", "B-1", "B-1", "C-1"}));

    // After the run a print is a job of its own again, and replaces the file.
    PageCanvas alone(&printer);
    DrawPages(alone, "D", 1);
    ASSERT_TRUE(alone.Print());
    EXPECT_EQ(PageLabels(), (std::vector<std::string>{"D-1"}));
}

TEST_F(PrintRunTest, ARunOnAnotherPrinterLeavesThisOneAlone) {
    QPrinter other{QPrinter::HighResolution};
    qv::print::PrintIntoFile(other, machine.Root() / "other.pdf");
    PrintRun run(&other);
    PageCanvas canvas(&printer);
    DrawPages(canvas, "A", 1);
    ASSERT_TRUE(canvas.Print());
    EXPECT_EQ(PageLabels(), (std::vector<std::string>{"A-1"}));
    EXPECT_EQ(run.Pages(), 0);
}

TEST_F(PrintRunTest, APrinterThatCannotStartFailsEveryPrintOfTheRun) {
    qv::print::PrintIntoFile(printer, machine.Root() / "no-such-folder" / "x.pdf");
    PrintRun run(&printer);
    PageCanvas canvas(&printer);
    DrawPages(canvas, "A", 1);
    EXPECT_FALSE(canvas.Print());
    EXPECT_FALSE(canvas.PrintDirect([&] { DrawPages(canvas, "B", 1); }));
    EXPECT_FALSE(run.Succeeded());
    EXPECT_FALSE(run.Finish());
}

// No printer and no file: the run asks once where to print (the printer set-up, through the
// dialog seam) and every print of the run goes there; left without a choice, the run prints
// nothing and counts as left, not as a printer that failed.
TEST_F(PrintRunTest, ARunWithNowhereToPrintAsksOnceWhere) {
    test::ScriptedDialogs dialogs;
    PrintIntoFile(printer, {});
    {
        dialogs.AnswerPrinterSetup(true, [&](QPrinter& p) { p.setOutputFileName(QString::fromStdString(pdf.string())); });
        dialogs.AnswerFile(pdf.string());
        PrintRun run(&printer);
        PageCanvas a(&printer);
        PageCanvas b(&printer);
        DrawPages(a, "A", 1);
        DrawPages(b, "B", 1);
        EXPECT_TRUE(a.Print());
        EXPECT_TRUE(b.Print());
        EXPECT_TRUE(run.Finish());
        EXPECT_FALSE(run.Left());
    }
    EXPECT_EQ(PageLabels(), (std::vector<std::string>{"A-1", "B-1"}));
    EXPECT_EQ(dialogs.Dialogs().size(), 2U) << "asked once for the run: the set-up and its file";

    std::filesystem::remove(pdf);
    PrintIntoFile(printer, {});
    dialogs.AnswerPrinterSetup(false);
    PrintRun run(&printer);
    PageCanvas canvas(&printer);
    DrawPages(canvas, "A", 1);
    EXPECT_FALSE(canvas.Print());
    EXPECT_FALSE(canvas.PrinterFailed()) << "the run's owner speaks for the run";
    EXPECT_FALSE(run.Finish());
    EXPECT_TRUE(run.Left());
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrintRunTest, AFinishedRunTakesNoMorePages) {
    PrintRun run(&printer);
    PageCanvas canvas(&printer);
    DrawPages(canvas, "A", 1);
    ASSERT_TRUE(canvas.Print());
    EXPECT_TRUE(run.Finish());
    EXPECT_EQ(PageLabels(), (std::vector<std::string>{"A-1"})) << "the document is complete";
    DrawPages(canvas, "B", 1);
    EXPECT_FALSE(canvas.Print());
    EXPECT_EQ(PageLabels(), (std::vector<std::string>{"A-1"}));
}

}  // namespace
}  // namespace qv::print
