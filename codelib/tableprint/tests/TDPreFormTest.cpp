// The code table printed to PDF and read back: a 41-unit library on two pages of 21 and 20 rows,
// columns of code fields, their meanings and parts, centred narrow columns; the blank table of
// 15 rows; a task without a code structure or print format, or whose structure did not read.

#include "codelib/tableprint/TDPreForm.h"

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>

#include "codelib/CodeMeaningFile.h"
#include "core/layout/PrintLayoutItem.h"
#include "codelib/tests/CodeLibraryFixture.h"
#include "core/context/TaskContext.h"
#include "core/shell/FormEntries.h"
#include "core/text/FormatText.h"
#include "platform/files/FileIo.h"
#include "platform/print/PageCanvas.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/PdfText.h"
#include "testing/PrintSweep.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;


class TDPreFormTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteCodeStructure({{"代码", 6, 0}, {"名称", 20, 0}, {"类型", 2, 2}});
        layout = qv::CodeLibraryLayout::OfCurrentTask();
        ASSERT_EQ(qv::CodeMeaningFile::Write(3, {{"01", Gb("工业")}, {"02", Gb("商业")}}).Result,
                  qv::CodeMeaningSave::Saved);
        ASSERT_TRUE(qv::CodePrintFormatFile().Write({
            qv::test::LayoutItem("企业代码表", 0, 'T', 0),
            qv::test::LayoutItem("二〇〇四年", 0, 'F', 0),
            qv::test::LayoutItem("代码", 1, 'C', 6, "Z1"),
            qv::test::LayoutItem("企业", 1, 'Z', 0),
            qv::test::LayoutItem("名称", 2, 'C', 20, "Z2"),
            qv::test::LayoutItem("类型", 2, 'C', 10, "$Z3"),
            qv::test::LayoutItem("尾号", 1, 'C', 4, "R$(Z1,2)"),
            qv::test::LayoutItem("首字", 1, 'C', 10, "L$(Z1,1)"),
        }));
        std::vector<qv::test::CodeRow> rows;
        for (int i = 1; i <= 41; ++i) {
            char code[8];
            std::snprintf(code, sizeof code, "K%03d", i);
            rows.push_back({code, Gb("单位") + std::to_string(i), i % 2 != 0 ? "01" : "02"});
        }
        qv::test::WriteCodeLibrary(qv::Context().CodeFolder, "LIB.04C", layout, rows);
        pdf = machine.Root() / "codes.pdf";
        qv::print::PrintIntoFile(qv::print::SharedPrinter(), pdf);
        qv::print::SharedPrinter().setPageOrientation(QPageLayout::Portrait);
    }

    // Previews `library`, prints every page from the preview and closes it.
    int Print(const char* library) {
        auto form = qv::ui::NewForm<TDPreForm>();
        dialogs.OnForm("TDPreForm", [&](qv::ui::TForm& f) {
            EXPECT_EQ(dynamic_cast<TDPreForm&>(f).Canvas().Title(), Gb("分户系统打印模块"));
            qv::test::Click(f, "OK");
            f.Close();
        });
        return form->PrintCodeLibrary(library);
    }

    static int Count(const std::string& text, const std::regex& pattern) {
        return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
    }

    qv::CodeLibraryLayout layout;
    std::filesystem::path pdf;
};

TEST_F(TDPreFormTest, FortyOneUnitsPrintOnTwoPagesOfTwentyOneAndTwentyRows) {
    ASSERT_EQ(Print("LIB.04C"), 1);
    const std::vector<std::string> pages = qv::test::PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2U);
    const std::regex unit("K0[0-9][0-9]");
    EXPECT_EQ(Count(pages[0], unit), 21) << pages[0];
    EXPECT_EQ(Count(pages[1], unit), 20) << pages[1];
    for (const char* expected : {"企业代码表", "二〇〇四年", "代码", "企业", "名称", "类型", "单位1 ", "工业", "商业"}) {
        EXPECT_NE(pages[0].find(expected), std::string::npos) << expected << "\n" << pages[0];
    }
    // K001: the last two characters "01" and the first "K" on the row of 单位1.
    const std::size_t row = pages[0].find("K001");
    ASSERT_NE(row, std::string::npos);
    const std::string line = pages[0].substr(row, pages[0].find('\n', row) - row);
    EXPECT_NE(line.find("01"), std::string::npos) << line;
    EXPECT_NE(line.find(" K"), std::string::npos) << line;
}

TEST_F(TDPreFormTest, TheBlankTableShowsTheHeadingsAlone) {
    ASSERT_EQ(Print(""), 1);
    const std::vector<std::string> pages = qv::test::PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1U);
    EXPECT_NE(pages[0].find("企业代码表"), std::string::npos);
    EXPECT_NE(pages[0].find("名称"), std::string::npos);
    EXPECT_EQ(pages[0].find("K0"), std::string::npos);
}

TEST_F(TDPreFormTest, WithoutStructureOrFormatOrUnitsNothingIsShown) {
    qv::test::WriteCodeLibrary(qv::Context().CodeFolder, "NONE.04C", layout, {});
    auto form = qv::ui::NewForm<TDPreForm>();
    EXPECT_EQ(form->PrintCodeLibrary("NONE.04C"), 0);

    std::filesystem::remove(machine.Host(qv::Context().ParaFolder + "DMJG.PRN"));
    dialogs.Answer(qv::ui::mrOk);
    EXPECT_EQ(form->PrintCodeLibrary("LIB.04C"), 0);
    qv::test::WriteCodeStructure({});
    dialogs.Answer(qv::ui::mrOk);
    EXPECT_EQ(form->PrintCodeLibrary("LIB.04C"), 0);
    ASSERT_EQ(dialogs.Messages().size(), 2U);
    EXPECT_NE(dialogs.Messages()[0].TextUtf8().find("请先设置代码打印格式"), std::string::npos);
    EXPECT_NE(dialogs.Messages()[1].TextUtf8().find("没有代码库结构"), std::string::npos);
    EXPECT_TRUE(dialogs.Forms().empty());
}

// A code structure there but not read is named, not called missing, and nothing is printed.
TEST_F(TDPreFormTest, ACodeStructureThatDidNotReadIsNamedAndNothingIsPrinted) {
    const std::string path = qv::Context().ParaFolder + "DMJG.QVF";
    const std::string whole = machine.ReadFile(path);
    machine.WriteFile(path, whole.substr(0, whole.size() - 10));
    auto form = qv::ui::NewForm<TDPreForm>();
    dialogs.Answer(qv::ui::mrOk);
    EXPECT_EQ(form->PrintCodeLibrary("LIB.04C"), 0);
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), path + Gb("读文件错!"));
    EXPECT_TRUE(dialogs.Forms().empty());
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// A meaning list that is there but damaged or unread is said as what it is, naming it, and
// nothing is printed: a blank 类型 would pass for a code the list does not hold.
TEST_F(TDPreFormTest, AMeaningListThatDidNotReadIsSaidAsWhatItIsAndNothingIsPrinted) {
    const std::string path = qv::Context().ParaFolder + "DMJG.003";
    const std::string whole = machine.ReadFile(path);
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::string said;
    };
    const Case cases[] = {
        {"cut", [&] { machine.WriteFile(path, whole.substr(0, whole.size() - 10)); }, "(" + path + Gb(")文件已损坏")},
        {"does not open", [&] { qv::files::FaultInjector::FailAt(qv::files::FileOp::Open, {machine.Host(path)}); },
         path + Gb("读文件错!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        const std::size_t before = dialogs.Messages().size();
        dialogs.Answer(qv::ui::mrOk);
        EXPECT_EQ(qv::ui::NewForm<TDPreForm>()->PrintCodeLibrary("LIB.04C"), 0);
        EXPECT_TRUE(dialogs.Forms().empty()) << "no preview shown";
        qv::files::FaultInjector::Clear();
        machine.WriteFile(path, whole);
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), c.said);
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
}

// 代码表打印 of a small library from the main window's entry, with each read failing in turn and
// each file of the task's PARA and CODE damaged: what did not read is named and nothing is
// printed (never units missing, codes or meanings blank, nor "请先设置代码打印格式" for a format
// that is there), or the print is the clean run's.
TEST_F(TDPreFormTest, EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults) {
    // Twelve units: two pages of ten and two, turned in the preview.
    std::vector<std::vector<std::string>> units;
    for (int u = 1; u <= 12; ++u) units.push_back({qv::FormatText("K%03d", u), Gb("单位") + std::to_string(u), u % 2 == 0 ? "02" : "01"});
    qv::test::WriteCodeLibrary(qv::Context().CodeFolder, "S.04C", layout, units);
    std::filesystem::remove(machine.Host(qv::Context().CodeFolder + "LIB.04C"));
    RegisterCodeTablePrint();
    qv::test::ReadFaultSweep sweep;
    qv::test::PrintSweepFolders(
        sweep, {machine.Host(qv::Context().ParaFolder), machine.Host(qv::Context().CodeFolder)}, pdf);
    sweep.run = qv::test::PrintSweepRun(
        pdf,
        [](qv::test::ScriptedDialogs& d, std::string& shown) {
            d.OnFormIfShown("TDPreForm", [&shown](qv::ui::TForm& f) {
                qv::test::TurnPreviewPages(f, 10, &shown);
                if (f.isVisible()) qv::test::Click(f, "OK");
                f.Close();
            });
        },
        [] { qv::orvenda::Forms().PrintCodeLibrary("S.04C"); });
    qv::test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace orvenda
