// The error-list window: the report as a list (bounded lines and length), Esc, and printing.

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QListWidget>

#include "core/context/TaskContext.h"
#include "core/database/AuditReportFile.h"
#include "core/errout/TErrOut.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/EachReadFailing.h"
#include "testing/MachineRoot.h"
#include "testing/OtherProgram.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

using namespace ui;

class TErrOutTest : public test::MachineRootTest {
protected:
    // The report in this program's own place, as its audit leaves it.
    void WriteReport(const std::string& bytes) {
        ASSERT_TRUE(AuditReportFile::MakeFolder());
        machine.WriteFile(AuditReportFile::Path(), bytes);
    }

    // Shows the window modally and returns the list's lines (UTF-8) as it showed them.
    std::vector<std::string> ShownLines() {
        std::vector<std::string> lines;
        int current = -2;
        dialogs.OnForm("TErrOut", [&](TForm& form) {
            auto& list = test::Find<QListWidget>(form, "EdBox");
            for (int i = 0; i < list.count(); ++i) lines.push_back(list.item(i)->text().toStdString());
            current = list.currentRow();
            test::SendKey(list, Qt::Key_Escape);
        });
        form->ShowModal();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(current, lines.empty() ? -1 : 0);
        return lines;
    }

    static std::string Lines(int count) {
        std::string text;
        for (int n = 1; n <= count; ++n) text += "line " + std::to_string(n) + "\r\n";
        return text;
    }

    test::ScriptedDialogs dialogs;
    std::unique_ptr<TErrOut> form = NewForm<TErrOut>();
};

TEST_F(TErrOutTest, ShowsTheReportReadAgainAtEachShowing) {
    EXPECT_TRUE(ShownLines().empty());  // no report yet
    WriteReport(Gb("表A第3行: 审核不平\r\n\r\n") + "last line without end");
    EXPECT_EQ(ShownLines(), (std::vector<std::string>{"表A第3行: 审核不平", "", "last line without end"}));
    WriteReport("other\n");
    EXPECT_EQ(ShownLines(), std::vector<std::string>{"other"});
    EXPECT_EQ(form->Caption(), Gb("出错信息"));
}

TEST_F(TErrOutTest, ShowsAtMostTenThousandLinesThenTheOmissionLine) {
    WriteReport(Lines(TErrOut::kMaxLines));
    auto lines = ShownLines();
    ASSERT_EQ(lines.size(), 10000u);
    EXPECT_EQ(lines.back(), "line 10000");

    WriteReport(Lines(TErrOut::kMaxLines + 1));
    lines = ShownLines();
    ASSERT_EQ(lines.size(), 10001u);
    EXPECT_EQ(lines[9999], "line 10000");
    EXPECT_EQ(lines.back(), "......以下省略......");
}

TEST_F(TErrOutTest, LongLineContinuesAsTheNextLine) {
    WriteReport(std::string(1500, 'x') + "\r\nend\r\n");
    EXPECT_EQ(ShownLines(), (std::vector<std::string>{std::string(1023, 'x'), std::string(477, 'x'), "end"}));
}

// The window is made at every start; the print system's plugin and its libraries are loaded
// only when its printer is first asked for.
class TErrOutStartTest : public test::MachineRootTest {};

TEST_F(TErrOutStartTest, ThePrintSystemIsLoadedAtTheFirstPrintNotWithTheWindow) {
    const auto loaded = [] { return ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD) != nullptr; };
    if (loaded()) GTEST_SKIP() << "the print system was loaded by an earlier test of this process";
    const std::unique_ptr<TErrOut> form = NewForm<TErrOut>();
    EXPECT_FALSE(loaded());
    form->Printer().setOutputFormat(QPrinter::NativeFormat);
    if (!loaded()) GTEST_SKIP() << "no print system plugin here";
}

class TErrOutPrintTest : public TErrOutTest {
protected:
    // Shows the window and clicks its print command, `whileShown` done first.
    void PrintWhileShown(const std::function<void()>& whileShown = {}) {
        dialogs.OnForm("TErrOut", [&](TForm& f) {
            if (whileShown) whileShown();
            test::Click(f, "PrnErr");
            f.Close();
        });
        form->ShowModal();
    }

    // Prints the shown report into a PDF and returns its text and page count.
    std::pair<std::string, int> PrintToPdf(int copies) {
        const std::filesystem::path pdf = machine.Root() / "report.pdf";
        form->Printer().setOutputFormat(QPrinter::PdfFormat);
        form->Printer().setOutputFileName(QString::fromStdString(pdf.string()));
        PrintRange range;
        range.copies = copies;
        dialogs.AnswerPrint(range);
        PrintWhileShown();
        EXPECT_EQ(dialogs.Dialogs().back().kind, test::DialogKind::Print);
        return {test::PdfText(pdf), test::PdfPageCount(pdf)};
    }

    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(TErrOutPrintTest, EachCopyStartsOnANewPage) {
    WriteReport(Gb("第一行\r\n第二行\r\n"));
    const auto [text, pages] = PrintToPdf(2);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(Count(text, "第一行"), 2);
    EXPECT_EQ(Count(text, "第二行"), 2);
}

TEST_F(TErrOutPrintTest, PrintsTheWholeReportOverAsManyPagesAsItNeeds) {
    WriteReport(Lines(TErrOut::kMaxLines + 5));
    const auto [text, pages] = PrintToPdf(1);
    EXPECT_GT(pages, 50);
    EXPECT_EQ(Count(text, "line 10005\n"), 1);
    EXPECT_EQ(Count(text, "line 1\n"), 1);
}

// A report cut or changed while the list shows it is said changed (it is no damaged file),
// naming it, and nothing is printed: the print never differs from the list.
TEST_F(TErrOutPrintTest, AReportThatNoLongerReadsAsListedIsSaidAndNotPrinted) {
    const std::string report = Gb("\r\n====\r\n  企业代码审核\r\n----------\r\n表A第3行: 审核不平\r\n");
    const std::filesystem::path pdf = machine.Root() / "report.pdf";
    form->Printer().setOutputFormat(QPrinter::PdfFormat);
    form->Printer().setOutputFileName(QString::fromStdString(pdf.string()));
    const std::string since[] = {
        report.substr(0, report.find("----------") + 4),  // cut inside the dashes
        report + "x\r\n",                                   // a line more
        std::string(),                                      // emptied
        Gb("\r\n====\r\n  企业代码审核\r\n----------\r\n表B第3行: 审核不平\r\n"),
    };
    for (const std::string& now : since) {
        SCOPED_TRACE(text::ToUtf8(now));
        WriteReport(report);
        const std::size_t before = dialogs.Messages().size();
        dialogs.Answer(mrOk);
        PrintWhileShown([&] {
            EXPECT_EQ(test::Find<QListWidget>(*form, "EdBox").count(), 5);
            WriteReport(now);
        });
        EXPECT_FALSE(std::filesystem::exists(pdf));
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), "(" + AuditReportFile::Path() + Gb(")显示后已改变,没有打印"));
    }
    EXPECT_TRUE(dialogs.Dialogs().empty()) << "no print dialog came";
    // Left as the list shows it, it prints.
    WriteReport(report);
    const auto [text, pages] = PrintToPdf(1);
    EXPECT_EQ(pages, 1);
    EXPECT_NE(text.find("表A第3行"), std::string::npos);
}

// Another program's audit (a second Orvenda, a Sumbrant) while this one shows its report writes
// a report of its own: the one shown here is not replaced under it, its 打印 prints it, and its
// removal after the showing leaves the other program's report.
TEST_F(TErrOutPrintTest, AnotherProgramsAuditWhileTheReportIsShownLeavesItToPrint) {
    WriteReport(Gb("表A第3行: 审核不平\r\n"));
    const std::filesystem::path pdf = machine.Root() / "report.pdf";
    form->Printer().setOutputFormat(QPrinter::PdfFormat);
    form->Printer().setOutputFileName(QString::fromStdString(pdf.string()));
    dialogs.AnswerPrint(PrintRange{});
    // Every report in TEMP, by its folder: this program's and the other's.
    const auto reports = [&] {
        std::map<std::string, std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(machine.Host(Context().TempFolder))) {
            if (entry.path().filename() != std::string(kAuditReportName)) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            found[entry.path().parent_path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return found;
    };
    std::unique_ptr<test::OtherProgram> other;
    PrintWhileShown([&] {
        other = std::make_unique<test::OtherProgram>([] {
            AuditReportFile report;
            if (!report.Open(true)) ::_exit(1);
            report.BeginCodeLibrary("OTHER", 1);
            report.AllCorrect();
            report.EndDatabase();
            if (!report.Close()) ::_exit(1);
        });
        ASSERT_TRUE(other->WaitReady());
        EXPECT_EQ(reports().size(), 2U) << "the other program's audit wrote a report of its own";
    });
    EXPECT_TRUE(dialogs.Messages().empty());
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string printed = test::PdfText(pdf);
    EXPECT_NE(printed.find("表A第3行"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("OTHER"), std::string::npos) << printed;

    // Shown, this program's report goes; the other's stays for it to show.
    EXPECT_TRUE(AuditReportFile::Remove());
    const std::map<std::string, std::string> left = reports();
    ASSERT_EQ(left.size(), 1U);
    EXPECT_NE(left.begin()->second.find("OTHER"), std::string::npos);
    other->Release();
}

TEST_F(TErrOutPrintTest, CancelledDialogPrintsNothing) {
    WriteReport("x\r\n");
    const std::filesystem::path pdf = machine.Root() / "report.pdf";
    form->Printer().setOutputFormat(QPrinter::PdfFormat);
    form->Printer().setOutputFileName(QString::fromStdString(pdf.string()));
    dialogs.AnswerPrint(std::nullopt);
    PrintWhileShown();
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(TErrOutPrintTest, APdfThatCannotBeMadeIsReportedWithItsName) {
    WriteReport("x\r\n");
    // A PDF file that cannot be made is said with its name.
    const std::filesystem::path pdf = machine.Root() / "missing" / "report.pdf";
    form->Printer().setOutputFormat(QPrinter::PdfFormat);
    form->Printer().setOutputFileName(QString::fromStdString(pdf.string()));
    dialogs.AnswerPrint(PrintRange{});
    dialogs.Answer(mrOk);
    PrintWhileShown();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), "(" + pdf.string() + Gb(")打印文件写入失败,没有打印"));
    EXPECT_EQ(dialogs.Messages()[0].icon, MessageIcon::Stop);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// A report whose read fails, whichever read it is, is said with its name: the window lists
// nothing (not "no errors", not a shorter list) and the print command prints nothing.
TEST_F(TErrOutPrintTest, AReportThatDoesNotReadIsSaidAndNeitherListedNorPrinted) {
    WriteReport(Gb("表A第3行: 审核不平\r\n第二行\r\n"));
    const std::filesystem::path pdf = machine.Root() / "report.pdf";
    form->Printer().setOutputFormat(QPrinter::PdfFormat);
    form->Printer().setOutputFileName(QString::fromStdString(pdf.string()));
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print);
        const int reads = test::FailEachReadInTurn(
            // The report's own reads, which printing makes the same way (the print file's
            // reads after them are the print's concern).
            [&] { EXPECT_EQ(ShownLines().size(), 2u); },
            [&](int) {
                const std::size_t before = dialogs.Messages().size();
                dialogs.Answer(mrOk);
                if (print) {
                    form->PrnErrClick();  // no print dialog comes
                    EXPECT_FALSE(std::filesystem::exists(pdf));
                } else {
                    EXPECT_TRUE(ShownLines().empty());
                }
                ASSERT_EQ(dialogs.Messages().size(), before + 1);
                EXPECT_EQ(dialogs.Messages().back().Trimmed(), AuditReportFile::Path() + Gb("读文件错!"));
            });
        EXPECT_GT(reads, 0);
        // Nor is a report there that did not open an empty one.
        const std::size_t before = dialogs.Messages().size();
        dialogs.Answer(mrOk);
        files::FaultInjector::FailNth(files::FileOp::Open, 1);
        if (print) {
            form->PrnErrClick();
            EXPECT_FALSE(std::filesystem::exists(pdf));
        } else {
            EXPECT_TRUE(ShownLines().empty());
        }
        files::FaultInjector::Clear();
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), AuditReportFile::Path() + Gb("读文件错!"));
    }
}

// A report that is there but fails as it is read (a read error, not its end: the file stands on
// /proc/self/mem, whose first page is not mapped) is named, and neither shown as a list nor
// printed: an empty or partial list would pass for the audit's errors.
TEST_F(TErrOutPrintTest, AReportThatDoesNotReadIsNamedAndNeitherListedNorPrinted) {
    ASSERT_TRUE(AuditReportFile::MakeFolder());
    const std::filesystem::path report = machine.Host(AuditReportFile::Path());
    std::filesystem::create_symlink("/proc/self/mem", report);
    const std::string said = AuditReportFile::Path() + Gb("读文件错!");

    dialogs.Answer(mrOk);
    // The window closes itself once shown: the seam fails a form still open after its script.
    int listed = -1;
    dialogs.OnForm("TErrOut", [&](TForm& f) { listed = test::Find<QListWidget>(f, "EdBox").count(); });
    form->ShowModal();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(listed, 0) << "lines listed from a report that did not read";
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), said);

    const std::filesystem::path pdf = machine.Root() / "report.pdf";
    form->Printer().setOutputFormat(QPrinter::PdfFormat);
    form->Printer().setOutputFileName(QString::fromStdString(pdf.string()));
    dialogs.Answer(mrOk);
    form->PrnErrClick();  // the report is read before the print dialog: none comes
    ASSERT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(dialogs.Messages()[1].Trimmed(), said);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace qv
