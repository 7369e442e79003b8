// A print to a PDF file writes a work file beside it and replaces the file only with a whole
// document: a full disk or a failing write leaves the earlier file as it was and no work file,
// and the failure is said with the file's name.

#include "platform/print/PrintFile.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>

#include "platform/files/FileIo.h"
#include "platform/print/PageCanvas.h"
#include "platform/print/PrintRun.h"
#include "platform/print/PrintTarget.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"

namespace qv::print {
namespace {

using files::FaultInjector;
using files::FileOp;

class PrintFileTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MachineRootTest::SetUp();
        folder = machine.Drive('C') / "PDF";
        std::filesystem::create_directories(folder);
        old = folder / std::filesystem::path(u8"报表.pdf");
        std::ofstream(old, std::ios::binary) << kEarlier;
        PrintIntoFile(printer, old);
    }
    void TearDown() override { FaultInjector::Clear(); }

    static std::string Bytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The names in the PDF folder: a work file left behind shows here.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static void Draw(PageCanvas& canvas, int pages) {
        canvas.BeginDoc();
        for (int page = 1; page <= pages; ++page) {
            if (page > 1) canvas.NewPage();
            canvas.SetFont({Gb("宋体"), -13});
            for (int line = 0; line < 40; ++line) canvas.TextOut(200, 200 + line * 150, "PAGE" + std::to_string(page));
        }
        canvas.EndDoc();
    }
    // What ShowPrintFailed says for the printer.
    std::string Said() {
        dialogs.Answer(ui::mrOk);
        ShowPrintFailed(&printer);
        return dialogs.Messages().empty() ? std::string() : dialogs.Messages().back().Trimmed();
    }

    static constexpr const char* kEarlier = "an earlier document";
    test::ScriptedDialogs dialogs;
    QPrinter printer{QPrinter::HighResolution};
    std::filesystem::path folder;
    std::filesystem::path old;
};

TEST_F(PrintFileTest, AWholePrintReplacesTheFileAndLeavesNoWorkFile) {
    PageCanvas canvas(&printer);
    Draw(canvas, 2);
    ASSERT_TRUE(canvas.Print());
    EXPECT_FALSE(canvas.PrinterFailed());
    EXPECT_NE(test::PdfText(old).find("PAGE2"), std::string::npos);
    EXPECT_EQ(Names(), std::vector<std::string>{old.filename().string()});
    EXPECT_EQ(printer.outputFileName().toStdString(), old.string()) << "the printer keeps its file";
    EXPECT_EQ(UnwrittenFile(printer), "");
}

// The disk fills, or the file system fails, as the work file is flushed or put in place: the
// earlier file stays, nothing else is left, and the message names the file. A file that was not
// there is not made.
TEST_F(PrintFileTest, AFailingDiskLeavesTheEarlierFileAndNamesIt) {
    struct Case {
        FileOp op;
        int error;
        bool existed;
    };
    const Case cases[] = {
        {FileOp::Sync, ENOSPC, true},
        {FileOp::Rename, EIO, true},
        {FileOp::Sync, ENOSPC, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        if (!c.existed) std::filesystem::remove(old);
        FaultInjector::FailNth(c.op, 1, false, c.error);
        PageCanvas canvas(&printer);
        EXPECT_FALSE(canvas.PrintDirect([&] {
            Draw(canvas, 2);
            return true;
        }));
        EXPECT_TRUE(canvas.PrinterFailed());
        FaultInjector::Clear();
        if (c.existed) {
            EXPECT_EQ(Bytes(old), kEarlier);
            EXPECT_EQ(Names(), std::vector<std::string>{old.filename().string()});
            EXPECT_EQ(Said(), Gb("(C:\\PDF\\报表.pdf)打印文件写入失败,原文件未动"));
        } else {
            EXPECT_TRUE(Names().empty());
            EXPECT_EQ(Said(), Gb("(C:\\PDF\\报表.pdf)打印文件写入失败,没有打印"));
        }
        EXPECT_EQ(UnwrittenFile(printer), Gb("C:\\PDF\\报表.pdf"));
    }
    // The next good print puts the file in place and forgets the failure.
    PageCanvas canvas(&printer);
    Draw(canvas, 1);
    ASSERT_TRUE(canvas.Print());
    EXPECT_EQ(UnwrittenFile(printer), "");
    EXPECT_NE(test::PdfText(old).find("PAGE1"), std::string::npos);
}

// The disk fills while the document is being written: the work file ends short of its
// end-of-file mark and is not put in place.
TEST_F(PrintFileTest, ADocumentCutShortIsNotPutInPlace) {
    PageCanvas canvas(&printer);
    Draw(canvas, 6);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Writing past the limit fails as a full disk does (EFBIG, the signal ignored).
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool printed = canvas.Print();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(printed);
    EXPECT_TRUE(canvas.PrinterFailed());
    EXPECT_EQ(Bytes(old), kEarlier);
    EXPECT_EQ(Names(), std::vector<std::string>{old.filename().string()});
    EXPECT_EQ(Said(), Gb("(C:\\PDF\\报表.pdf)打印文件写入失败,原文件未动"));
}

// A run's one document is written whole at its end, or the earlier file stays.
TEST_F(PrintFileTest, ARunPutsItsDocumentInPlaceOnlyWhole) {
    {
        PrintRun run(&printer);
        PageCanvas a(&printer);
        Draw(a, 1);
        ASSERT_TRUE(a.Print());
        EXPECT_EQ(Bytes(old), kEarlier) << "nothing in place before the run ends";
        FaultInjector::FailNth(FileOp::Sync, 1, false, ENOSPC);
        EXPECT_FALSE(run.Finish());
        FaultInjector::Clear();
        EXPECT_EQ(&run.Printer(), &printer);
    }
    EXPECT_EQ(Bytes(old), kEarlier);
    EXPECT_EQ(Names(), std::vector<std::string>{old.filename().string()});
    EXPECT_EQ(Said(), Gb("(C:\\PDF\\报表.pdf)打印文件写入失败,原文件未动"));

    {
        PrintRun run(&printer);
        PageCanvas a(&printer);
        PageCanvas b(&printer);
        Draw(a, 1);
        Draw(b, 2);
        ASSERT_TRUE(a.Print());
        ASSERT_TRUE(b.Print());
        EXPECT_TRUE(run.Finish());
    }
    EXPECT_EQ(test::PdfPageCount(old), 3);
    EXPECT_EQ(Names(), std::vector<std::string>{old.filename().string()});
}

TEST_F(PrintFileTest, AWholePdfEndsWithItsEndOfFileMark) {
    struct Case {
        std::string bytes;
        bool whole;
    };
    const Case cases[] = {
        {"%PDF-1.4\n1 0 obj\n%%EOF\n", true},
        {"%PDF-1.4\n%%EOF", true},
        {"%PDF-1.4\n%%EOF\r\n", true},
        {"%PDF-1.4\n1 0 obj\n<< /Type /Page", false},
        {"%%EOF\n1 0 obj", false},
        {"", false},
    };
    const std::filesystem::path file = folder / "t.pdf";
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(IsWholePdf(file.string()), c.whole) << c.bytes;
    }
    EXPECT_FALSE(IsWholePdf((folder / "missing.pdf").string()));
    EXPECT_FALSE(IsWholePdf(folder.string())) << "a folder";
}

}  // namespace
}  // namespace qv::print
