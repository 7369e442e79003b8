// A print run: the prints of several canvases, recorded and straight, with their copies, in one
// document in order; prints after the run start jobs of their own again; a printer that cannot
// start fails every print of the run; a finished run takes no more pages; a print that did not
// read its values is thrown away, alone or with its run.

#include "platform/print/PrintRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
        ASSERT_TRUE(second.PrintDirect([&] {
            DrawPages(second, "B", 1);
            return true;
        }));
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
    EXPECT_FALSE(canvas.PrintDirect([&] {
        DrawPages(canvas, "B", 1);
        return true;
    }));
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

namespace qv::print {
namespace {

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A print whose render says that what it was to print did not read is thrown away, alone or in
// a run: the PDF there before stays byte for byte, no work file is left, no printer failure is
// noted, and the rest of the run prints nothing.
TEST_F(PrintRunTest, ARenderThatDidNotReadThrowsThePrintAway) {
    {
        PageCanvas earlier(&printer);
        DrawPages(earlier, "OLD", 1);
        ASSERT_TRUE(earlier.Print());
    }
    const std::string before = FileBytes(pdf);
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(pdf.parent_path())) {
            if (entry.path().extension() == ".pdf") found.push_back(entry.path().filename().string());
        }
        return found;
    };
    const std::vector<std::string> alone = names();

    PageCanvas canvas(&printer);
    EXPECT_FALSE(canvas.PrintDirect([&] {
        DrawPages(canvas, "NEW", 2);
        return false;
    }));
    EXPECT_FALSE(canvas.PrinterFailed());
    EXPECT_EQ(FileBytes(pdf), before);
    EXPECT_EQ(names(), alone) << "the work file is gone";

    {
        PrintRun run(&printer);
        PageCanvas first(&printer);
        DrawPages(first, "A", 2);
        ASSERT_TRUE(first.Print());
        PageCanvas second(&printer);
        EXPECT_FALSE(second.PrintDirect([&] {
            DrawPages(second, "B", 1);
            return false;
        }));
        EXPECT_FALSE(second.PrinterFailed());
        EXPECT_TRUE(run.Abandoned());
        PageCanvas third(&printer);
        DrawPages(third, "C", 1);
        EXPECT_FALSE(third.Print()) << "nothing more of the run is printed";
        EXPECT_TRUE(run.Finish()) << "no failure of the printer to tell";
    }
    EXPECT_EQ(FileBytes(pdf), before);
    EXPECT_EQ(names(), alone);
    EXPECT_EQ(PageLabels(), std::vector<std::string>{"OLD-1"});
}

}  // namespace
}  // namespace qv::print
