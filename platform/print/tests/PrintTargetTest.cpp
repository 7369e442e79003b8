// Printing to a PDF file: every print asks for its own file, the first one proposing the file
// named under 打印属性 and later ones a free name beside the person's last; a file that exists is
// replaced only after the person agrees, and 否 writes nothing; the PDF choice itself is not
// asked again in the run, a PDF setting from before the run is, and a run of prints asks once
// for its one document.

#include "platform/print/PrintTarget.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtPrintSupport/QPrinter>

#include "platform/print/PageCanvas.h"
#include "platform/print/PrintRun.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/MachineRoot.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"

namespace qv::print {
namespace {

using test::DialogKind;

class PrintTargetTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MachineRootTest::SetUp();
        folder = machine.Drive('C') / "PDF";
        std::filesystem::create_directories(folder);
        // A desktop without a printer: the first print asks where to print.
        PrintIntoFile(printer, {});
    }

    // The Windows path a dialog gives for a file of the PDF folder.
    static std::string Chosen(std::string_view utf8Name) { return Gb("C:\\PDF\\") + Gb(utf8Name); }
    std::filesystem::path Host(std::string_view utf8Name) const {
        return folder / std::filesystem::path(std::u8string(utf8Name.begin(), utf8Name.end()));
    }

    // The set-up asked at the first print names `utf8Name` in the PDF folder.
    void AnswerSetUpWith(std::string_view utf8Name) {
        const QString file = QString::fromStdString(Host(utf8Name).string());
        dialogs.AnswerPrinterSetup(true, [file](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(file);
        });
    }

    // One page saying `label`, printed as a job of its own.
    bool Print(const std::string& label) {
        PageCanvas canvas(&printer);
        Draw(canvas, label);
        const bool printed = canvas.Print();
        EXPECT_FALSE(canvas.PrinterFailed()) << label;
        return printed;
    }
    static void Draw(PageCanvas& canvas, const std::string& label) {
        canvas.BeginDoc();
        canvas.SetFont({Gb("宋体"), -13});
        canvas.TextOut(200, 200, label);
        canvas.EndDoc();
    }
    // The words printed into a PDF of the folder.
    std::string Printed(std::string_view utf8Name) const {
        std::string text = test::PdfText(Host(utf8Name));
        std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
        return text;
    }
    // The next print's file dialog chooses `utf8Name` in the PDF folder.
    void AnswerFile(std::string_view utf8Name) { dialogs.AnswerFile(Chosen(utf8Name)); }
    std::vector<DialogKind> Kinds() const {
        std::vector<DialogKind> kinds;
        for (const test::ShownDialog& d : dialogs.Dialogs()) kinds.push_back(d.kind);
        return kinds;
    }
    static std::string Bytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::ScriptedDialogs dialogs;
    QPrinter printer{QPrinter::HighResolution};
    std::filesystem::path folder;
};

TEST_F(PrintTargetTest, EveryPrintAsksForItsOwnFile) {
    AnswerSetUpWith("报表.pdf");
    AnswerFile("报表.pdf");
    ASSERT_TRUE(Print("FIRST"));
    ASSERT_EQ(Kinds(), (std::vector<DialogKind>{DialogKind::PrinterSetup, DialogKind::Save}));
    EXPECT_EQ(dialogs.Dialogs()[1].title, Gb("打印到文件"));
    EXPECT_EQ(dialogs.Dialogs()[1].folder, Gb("C:\\PDF"));
    EXPECT_EQ(dialogs.Dialogs()[1].fileName, Gb("报表.pdf")) << "the file named in the set-up";

    AnswerFile("second.pdf");
    ASSERT_TRUE(Print("SECOND"));
    ASSERT_EQ(Kinds(), (std::vector<DialogKind>{DialogKind::PrinterSetup, DialogKind::Save, DialogKind::Save}))
        << "the PDF choice stands; only its file is asked";
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("报表1.pdf")) << "a free name beside the last file";

    EXPECT_EQ(Printed("报表.pdf"), "FIRST") << "the first document is kept";
    EXPECT_EQ(Printed("second.pdf"), "SECOND");

    // Left without a file: nothing is printed, and that is no printer failure.
    dialogs.AnswerFile(std::nullopt);
    EXPECT_FALSE(Print("THIRD"));
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("second1.pdf"));
    EXPECT_EQ(Printed("报表.pdf"), "FIRST");
    EXPECT_EQ(Printed("second.pdf"), "SECOND");
    EXPECT_FALSE(std::filesystem::exists(Host("second1.pdf")));
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The program started again (a printer of its own, nothing chosen in this run): the first print's
// file is proposed in the folder of the last PDF, which the machine's settings keep, not in the
// home folder, both by 打印属性 and by 打印到文件.
TEST_F(PrintTargetTest, TheFirstPrintAfterARestartProposesTheFolderOfTheLastPdf) {
    AnswerSetUpWith("报表.pdf");
    AnswerFile("报表.pdf");
    ASSERT_TRUE(Print("FIRST"));

    QPrinter restarted{QPrinter::HighResolution};
    PrintIntoFile(restarted, {});
    // The set-up as the window system's dialog does it: a PDF named nowhere is "print.pdf" in
    // the home folder, and OK keeps what it proposes.
    QString proposedBySetUp;
    dialogs.AnswerPrinterSetup(true, [&proposedBySetUp](QPrinter& p) {
        proposedBySetUp = p.outputFileName();
        const QString file = proposedBySetUp.isEmpty() ? QDir::homePath() + "/print.pdf" : proposedBySetUp;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(file);
    });
    dialogs.AnswerFile(std::nullopt);
    PageCanvas canvas(&restarted);
    Draw(canvas, "AGAIN");
    EXPECT_FALSE(canvas.Print());
    ASSERT_EQ(dialogs.Dialogs().back().kind, DialogKind::Save);
    EXPECT_EQ(dialogs.Dialogs().back().folder, Gb("C:\\PDF"));
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("打印.pdf"));
    EXPECT_EQ(proposedBySetUp.toStdString(), Host("打印.pdf").string());

    // A set-up left without OK names no file on the printer's behalf.
    QPrinter cancelled{QPrinter::HighResolution};
    PrintIntoFile(cancelled, {});
    dialogs.AnswerPrinterSetup(false);
    PageCanvas nowhere(&cancelled);
    Draw(nowhere, "NOT");
    EXPECT_FALSE(nowhere.Print());
    EXPECT_TRUE(cancelled.outputFileName().isEmpty());
}

// The name offered beside a file the person named: a number of the program's own, the first
// free one; a number that ends the person's name is theirs and is kept as typed.
TEST_F(PrintTargetTest, TheNameProposedAddsANumberOfItsOwn) {
    struct Case {
        const char* own;
        std::vector<const char*> taken;
        const char* proposed;
    };
    const Case cases[] = {
        {"报表.pdf", {}, "报表1.pdf"},
        {"报表.pdf", {"报表1.pdf", "报表2.pdf"}, "报表3.pdf"},
        {"unit1002.pdf", {}, "unit1002-1.pdf"},
        {"unit1002.pdf", {"unit1002-1.pdf", "unit1003.pdf"}, "unit1002-2.pdf"},
        {"月报07.pdf", {}, "月报07-1.pdf"},
        {"月报07.pdf", {"月报08.pdf"}, "月报07-1.pdf"},
        {"out", {}, "out1.pdf"},
        {"年报.PDF", {}, "年报1.PDF"},
        {"1234567890123.pdf", {}, "1234567890123-1.pdf"},
    };
    const std::filesystem::path top = folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        folder = top / std::to_string(++n);
        std::filesystem::create_directories(folder);
        for (const char* name : c.taken) std::ofstream(Host(name)) << "taken";
        EXPECT_EQ(FreePdfNameBeside(Host(c.own)), Host(c.proposed));
    }
}

// A name the program offered and the person took is counted on; a name the person typed is
// their own and gets a number of the program's.
TEST_F(PrintTargetTest, TheProgramsNumberIsCountedOnAndThePersonsIsKept) {
    AnswerSetUpWith("报表.pdf");
    AnswerFile("报表.pdf");
    ASSERT_TRUE(Print("1"));
    AnswerFile("报表1.pdf");
    ASSERT_TRUE(Print("2"));
    AnswerFile("unit1002.pdf");
    ASSERT_TRUE(Print("3"));
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("报表2.pdf")) << "the program's 1 counted on";
    AnswerFile("unit1002-1.pdf");
    ASSERT_TRUE(Print("4"));
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("unit1002-1.pdf")) << "not unit1003.pdf";
    dialogs.AnswerFile(std::nullopt);
    EXPECT_FALSE(Print("5"));
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("unit1002-2.pdf"));
    EXPECT_EQ(Printed("unit1002-1.pdf"), "4");
}

TEST_F(PrintTargetTest, AnExistingFileIsReplacedOnlyWhenThePersonAgrees) {
    AnswerSetUpWith("first.pdf");
    AnswerFile("first.pdf");
    ASSERT_TRUE(Print("FIRST"));
    const std::filesystem::path kept = Host("年报.pdf");
    std::ofstream(kept, std::ios::binary) << "an earlier document";

    // 否 goes back to choosing, proposing a free name beside the file refused.
    AnswerFile("年报.pdf");
    dialogs.Answer(ui::mrNo);
    AnswerFile("other.pdf");
    ASSERT_TRUE(Print("SECOND"));
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    const test::ShownMessage& question = dialogs.Messages()[0];
    EXPECT_EQ(question.Trimmed(), Gb("(C:\\PDF\\年报.pdf)已存在,覆盖吗?"));
    EXPECT_EQ(question.buttons, ui::MessageButtons::YesNo);
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("年报1.pdf"));
    EXPECT_EQ(Bytes(kept), "an earlier document");
    EXPECT_EQ(Printed("other.pdf"), "SECOND");

    // 否 and then no file: the print is left and writes nothing.
    AnswerFile("年报.pdf");
    dialogs.Answer(ui::mrNo);
    dialogs.AnswerFile(std::nullopt);
    EXPECT_FALSE(Print("THIRD"));
    EXPECT_EQ(Bytes(kept), "an earlier document");
    EXPECT_EQ(Printed("other.pdf"), "SECOND");

    // 是 replaces it.
    AnswerFile("年报.pdf");
    dialogs.Answer(ui::mrYes);
    ASSERT_TRUE(Print("FOURTH"));
    EXPECT_EQ(Printed("年报.pdf"), "FOURTH");
    EXPECT_EQ(Printed("first.pdf"), "FIRST");
}

TEST_F(PrintTargetTest, ARunAsksOnceForTheFileOfItsOneDocument) {
    AnswerSetUpWith("first.pdf");
    AnswerFile("first.pdf");
    ASSERT_TRUE(Print("FIRST"));
    AnswerFile("run.pdf");
    {
        PrintRun run(&printer);
        PageCanvas a(&printer);
        PageCanvas b(&printer);
        Draw(a, "A");
        Draw(b, "B");
        EXPECT_TRUE(a.Print());
        EXPECT_TRUE(b.Print());
        EXPECT_TRUE(run.Finish());
    }
    EXPECT_EQ(Kinds(), (std::vector<DialogKind>{DialogKind::PrinterSetup, DialogKind::Save, DialogKind::Save}));
    EXPECT_EQ(Printed("run.pdf"), "AB");
    EXPECT_EQ(Printed("first.pdf"), "FIRST");
}

// The set-up of 打印属性: a file named there anew is proposed for the next print; the file of
// the last print kept as it was is not offered again.
TEST_F(PrintTargetTest, AFileNamedAnewInTheSetUpIsProposedForTheNextPrint) {
    AnswerSetUpWith("first.pdf");
    AnswerFile("first.pdf");
    ASSERT_TRUE(Print("FIRST"));

    dialogs.AnswerPrinterSetup(true);
    ASSERT_TRUE(ChoosePrinter(printer));
    AnswerFile("second.pdf");
    ASSERT_TRUE(Print("SECOND"));
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("first1.pdf"));

    AnswerSetUpWith("third.pdf");
    ASSERT_TRUE(ChoosePrinter(printer));
    AnswerFile("third.pdf");
    ASSERT_TRUE(Print("THIRD"));
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("third.pdf"));

    EXPECT_EQ(Printed("first.pdf"), "FIRST");
    EXPECT_EQ(Printed("second.pdf"), "SECOND");
    EXPECT_EQ(Printed("third.pdf"), "THIRD");
}

// A new run of the program whose printer comes with the PDF setting of an earlier run's print:
// the first print asks 打印属性 and then its file, as on a desktop without a printer, and the
// earlier file is neither written over nor offered as it is.
TEST_F(PrintTargetTest, APdfSettingFromAnEarlierRunIsAskedForAgain) {
    AnswerSetUpWith("报表.pdf");
    AnswerFile("报表.pdf");
    ASSERT_TRUE(Print("EARLIER"));

    QPrinter again{QPrinter::HighResolution};
    again.setOutputFormat(QPrinter::PdfFormat);
    again.setOutputFileName(QString::fromStdString(Host("报表.pdf").string()));
    dialogs.AnswerPrinterSetup(true);  // kept as it was
    dialogs.AnswerFile(std::nullopt);
    PageCanvas canvas(&again);
    Draw(canvas, "LATER");
    EXPECT_FALSE(canvas.Print());
    ASSERT_EQ(Kinds(), (std::vector<DialogKind>{DialogKind::PrinterSetup, DialogKind::Save, DialogKind::PrinterSetup,
                                                DialogKind::Save}));
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("报表1.pdf"));
    EXPECT_EQ(Printed("报表.pdf"), "EARLIER");

    // Taken: the next print of the run asks only for its file.
    dialogs.AnswerFile(Chosen("报表1.pdf"));
    ASSERT_TRUE(canvas.Print());
    dialogs.AnswerFile(std::nullopt);
    EXPECT_FALSE(canvas.Print());
    EXPECT_EQ(dialogs.Dialogs().back().kind, DialogKind::Save);
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("报表2.pdf"));
    EXPECT_EQ(Printed("报表1.pdf"), "LATER");
}

// The set-up's PDF field may name a folder only (its dialog fills in the folder it starts in):
// a name is proposed in that folder.
TEST_F(PrintTargetTest, ASetUpThatNamesAFolderHasANameProposedInIt) {
    const QString only = QString::fromStdString((folder / "").string());
    dialogs.AnswerPrinterSetup(true, [only](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(only);
    });
    AnswerFile("打印.pdf");
    ASSERT_TRUE(Print("ONE"));
    EXPECT_EQ(dialogs.Dialogs().back().folder, Gb("C:\\PDF"));
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("打印.pdf"));
    dialogs.AnswerFile(std::nullopt);
    EXPECT_FALSE(Print("TWO"));
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("打印1.pdf"));
}

}  // namespace
}  // namespace qv::print
