// Printing to a PDF file the person named: the file serves one print, and each later print asks
// for its own, proposing a free name beside the last; a file that exists is replaced only after
// the person agrees, and 否 writes nothing; the PDF choice itself is not asked again, and a run
// of prints asks once for its one document.

#include "platform/print/PrintTarget.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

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
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString());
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

TEST_F(PrintTargetTest, EveryPrintAfterTheFirstAsksForItsOwnFile) {
    AnswerSetUpWith("报表.pdf");
    ASSERT_TRUE(Print("FIRST"));
    EXPECT_EQ(Kinds(), (std::vector<DialogKind>{DialogKind::PrinterSetup}));

    dialogs.AnswerFile(Chosen("second.pdf"));
    ASSERT_TRUE(Print("SECOND"));
    ASSERT_EQ(Kinds(), (std::vector<DialogKind>{DialogKind::PrinterSetup, DialogKind::Save}))
        << "the PDF choice stands; only its file is asked";
    const test::ShownDialog& asked = dialogs.Dialogs().back();
    EXPECT_EQ(asked.folder, Gb("C:\\PDF"));
    EXPECT_EQ(asked.fileName, Gb("报表1.pdf")) << "a free name beside the last file";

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

TEST_F(PrintTargetTest, TheNameProposedIsFreeAndCountsOnTheLastOne) {
    struct Case {
        const char* first;
        std::vector<const char*> taken;
        const char* proposed;
    };
    const Case cases[] = {
        {"报表.pdf", {}, "报表1.pdf"},
        {"报表.pdf", {"报表1.pdf", "报表2.pdf"}, "报表3.pdf"},
        {"月报7.pdf", {}, "月报8.pdf"},
        {"月报7.pdf", {"月报8.pdf"}, "月报9.pdf"},
        {"out", {}, "out1.pdf"},
        {"1234567890123.pdf", {}, "12345678901231.pdf"},
    };
    const std::filesystem::path top = folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        // A folder of each case's own: the same name named again would be a file printed before.
        folder = top / std::to_string(++n);
        std::filesystem::create_directories(folder);
        for (const char* name : c.taken) std::ofstream(Host(name)) << "taken";
        printer.setOutputFileName(QString());
        AnswerSetUpWith(c.first);
        ASSERT_TRUE(Print("ONE"));
        dialogs.AnswerFile(std::nullopt);
        EXPECT_FALSE(Print("TWO"));
        EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb(c.proposed));
    }
}

TEST_F(PrintTargetTest, AnExistingFileIsReplacedOnlyWhenThePersonAgrees) {
    AnswerSetUpWith("first.pdf");
    ASSERT_TRUE(Print("FIRST"));
    const std::filesystem::path kept = Host("年报.pdf");
    std::ofstream(kept, std::ios::binary) << "an earlier document";

    // 否 goes back to choosing, proposing a free name beside the file refused.
    dialogs.AnswerFile(Chosen("年报.pdf"));
    dialogs.Answer(ui::mrNo);
    dialogs.AnswerFile(Chosen("other.pdf"));
    ASSERT_TRUE(Print("SECOND"));
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    const test::ShownMessage& question = dialogs.Messages()[0];
    EXPECT_EQ(question.Trimmed(), Gb("(C:\\PDF\\年报.pdf)已存在,覆盖吗?"));
    EXPECT_EQ(question.buttons, ui::MessageButtons::YesNo);
    EXPECT_EQ(dialogs.Dialogs().back().fileName, Gb("年报1.pdf"));
    EXPECT_EQ(Bytes(kept), "an earlier document");
    EXPECT_EQ(Printed("other.pdf"), "SECOND");

    // 否 and then no file: the print is left and writes nothing.
    dialogs.AnswerFile(Chosen("年报.pdf"));
    dialogs.Answer(ui::mrNo);
    dialogs.AnswerFile(std::nullopt);
    EXPECT_FALSE(Print("THIRD"));
    EXPECT_EQ(Bytes(kept), "an earlier document");
    EXPECT_EQ(Printed("other.pdf"), "SECOND");

    // 是 replaces it.
    dialogs.AnswerFile(Chosen("年报.pdf"));
    dialogs.Answer(ui::mrYes);
    ASSERT_TRUE(Print("FOURTH"));
    EXPECT_EQ(Printed("年报.pdf"), "FOURTH");
    EXPECT_EQ(Printed("first.pdf"), "FIRST");
}

TEST_F(PrintTargetTest, ARunAsksOnceForTheFileOfItsOneDocument) {
    AnswerSetUpWith("first.pdf");
    ASSERT_TRUE(Print("FIRST"));
    dialogs.AnswerFile(Chosen("run.pdf"));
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
    EXPECT_EQ(Kinds(), (std::vector<DialogKind>{DialogKind::PrinterSetup, DialogKind::Save}));
    EXPECT_EQ(Printed("run.pdf"), "AB");
    EXPECT_EQ(Printed("first.pdf"), "FIRST");
}

// The set-up of 打印属性: a file named there anew is the next print's; the file of the last print
// kept as it was is asked for again.
TEST_F(PrintTargetTest, AFileNamedAnewInTheSetUpServesTheNextPrint) {
    AnswerSetUpWith("first.pdf");
    ASSERT_TRUE(Print("FIRST"));

    dialogs.AnswerPrinterSetup(true);
    ASSERT_TRUE(ChoosePrinter(printer));
    dialogs.AnswerFile(Chosen("second.pdf"));
    ASSERT_TRUE(Print("SECOND"));
    EXPECT_EQ(dialogs.Dialogs().back().kind, DialogKind::Save);

    AnswerSetUpWith("third.pdf");
    ASSERT_TRUE(ChoosePrinter(printer));
    const std::size_t asked = dialogs.Dialogs().size();
    ASSERT_TRUE(Print("THIRD"));
    EXPECT_EQ(dialogs.Dialogs().size(), asked) << "printed where the set-up said";

    EXPECT_EQ(Printed("first.pdf"), "FIRST");
    EXPECT_EQ(Printed("second.pdf"), "SECOND");
    EXPECT_EQ(Printed("third.pdf"), "THIRD");
}

}  // namespace
}  // namespace qv::print
