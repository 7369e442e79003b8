// The C-type table print: 25 units on three pages of 9, 9 and 7, 页单位数 in the live preview,
// column numbers running on across unit pages, and result files and headers that are refused;
// a result that did not read (cut, failing, each read in turn) said and printed from nothing.

#include "printing/ctype/TCPreForm.h"

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>

#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "platform/print/PrintTarget.h"
#include "platform/text/RecordBytes.h"
#include "platform/print/PageCanvas.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "platform/files/FileIo.h"
#include "testing/PdfText.h"
#include "testing/PrintSweep.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::ColumnItem;
using qv::test::RowItem;

constexpr int kRows = 2;

class TCPreFormTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        MachineRootTest::SetUp();
        qv::test::MakeUnitTaskCurrent(3);
        anal = qv::Context().AnalFolder;
        pdf = machine.Root() / "ctype.pdf";
        qv::print::PrintIntoFile(qv::print::SharedPrinter(), pdf);
        qv::print::SharedPrinter().setPageOrientation(QPageLayout::Landscape);
        qv::test::WriteItemFile(anal, "CSBZBT.001", qv::kHeaderRowItemLength,
                                std::vector<qv::HeaderRowItem>{RowItem("产值", "1", 1), RowItem("利润", "2", 1)});
        // Labels of 40 with their gaps and a first data column of 12: 10 units fit a page.
        WriteColumns({ColumnItem("指标", 1, 'W', 28), ColumnItem("行次", 1, 'L', 8), ColumnItem("企业", 1, 'F', 12, 1)});
        record = qv::test::BaseTable("测算结果", kRows, 1, 'N');
        form = qv::ui::NewForm<TCPreForm>();
    }

    void WriteColumns(const std::vector<qv::HeaderColumnItem>& columns) {
        qv::test::WriteItemFile(anal, "CSBHBTC.001", qv::kHeaderColumnItemLength, columns);
    }
    // Unit u is "企业u" with row r holding u x 10 + r + 0.5.
    void WriteResults(int units, int length = 65 + 8 * kRows) {
        std::vector<std::vector<std::uint8_t>> records;
        for (int u = 1; u <= units; ++u) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length), 0);
            const std::string name = Gb("企业") + std::to_string(u);
            std::copy(name.begin(), name.end(), bytes.begin());
            for (int r = 0; r < kRows && 65 + 8 * r + 8 <= length; ++r) qv::le::PutDouble(bytes.data() + 65 + 8 * r, u * 10 + r + 0.5);
            records.push_back(std::move(bytes));
        }
        qv::test::WriteRecordBytes(anal, "CJG.001", length, records);
    }

    std::string anal;
    std::filesystem::path pdf;
    qv::TableParamRecord record;
    std::unique_ptr<TCPreForm> form;
};

// The unit names on a page, as whole words.
std::vector<std::string> UnitWords(const std::filesystem::path& pdf, int page) {
    std::vector<std::string> units;
    for (const qv::test::PdfWord& word : qv::test::PdfWords(pdf)) {
        if (word.page == page && word.text.rfind("企业", 0) == 0 && word.text.size() > 6) units.push_back(word.text);
    }
    return units;
}

TEST_F(TCPreFormTest, TwentyFiveUnitsPrintOnThreePagesOfNineNineAndSeven) {
    WriteResults(25);
    ASSERT_EQ(form->PrintCTypeTable(1, record, false, "CJG.001", ""), 1);
    EXPECT_EQ(form->TotalPages(), 3);
    ASSERT_EQ(qv::test::PdfPageCount(pdf), 3);
    const int firsts[] = {1, 10, 19};
    const int counts[] = {9, 9, 7};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const std::vector<std::string> units = UnitWords(pdf, p + 1);
        ASSERT_EQ(units.size(), static_cast<std::size_t>(counts[p]));
        EXPECT_EQ(units.front(), "企业" + std::to_string(firsts[p]));
        EXPECT_EQ(units.back(), "企业" + std::to_string(firsts[p] + counts[p] - 1));
    }
    const auto pages = qv::test::PdfPages(pdf);
    EXPECT_NE(pages[2].find("250.5"), std::string::npos) << pages[2];
    EXPECT_NE(pages[1].find("100.5"), std::string::npos);
    EXPECT_EQ(pages[0].find("100.5"), std::string::npos);
}

TEST_F(TCPreFormTest, UnitsPerPageInThePreviewGiveFourFullPagesForTwentyUnits) {
    WriteResults(20);
    int pages = 0;
    dialogs.OnForm("TCPreForm", [&](qv::ui::TForm& f) {
        auto& preview = dynamic_cast<TCPreForm&>(f);
        EXPECT_EQ(qv::test::Text(f, "PLNumLabel"), Gb("页单位数"));
        auto& spin = qv::test::Find<qv::TUpDown>(f, "PLNum_UD");
        EXPECT_EQ(spin.Max(), 20);
        EXPECT_EQ(spin.Position(), 10);
        spin.SetPosition(5);
        preview.PLNum_UDClick();
        pages = preview.TotalPages();
        EXPECT_EQ(qv::test::Find<qv::TUpDown>(f, "En_Page").Position(), 4);
        qv::test::Click(f, "OK");
        f.Close();
    });
    ASSERT_EQ(form->PrintCTypeTable(1, record, true, "CJG.001", ""), 1);
    EXPECT_EQ(pages, 4);
    ASSERT_EQ(qv::test::PdfPageCount(pdf), 4);
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(UnitWords(pdf, p).size(), 5U) << p;
    EXPECT_EQ(UnitWords(pdf, 4).back(), "企业20");
}

TEST_F(TCPreFormTest, ColumnNumbersRunOnAcrossUnitPages) {
    WriteResults(12);
    record.Structure = 'Y';
    ASSERT_EQ(form->PrintCTypeTable(1, record, false, "CJG.001", ""), 1);
    ASSERT_EQ(qv::test::PdfPageCount(pdf), 2);
    std::vector<std::string> second;
    for (const qv::test::PdfWord& word : qv::test::PdfWords(pdf)) {
        if (word.page == 2 && word.text.find_first_not_of("0123456789") == std::string::npos) second.push_back(word.text);
    }
    // Six units a page: the second page's columns are numbered 7 to 12.
    EXPECT_NE(std::find(second.begin(), second.end(), "7"), second.end());
    EXPECT_NE(std::find(second.begin(), second.end(), "12"), second.end());
    EXPECT_EQ(std::find(second.begin(), second.end(), "6"), second.end());
}

TEST_F(TCPreFormTest, ResultFilesAndHeadersThatCannotBePrintedAreRefusedWithAMessage) {
    struct Case {
        std::function<void()> prepare;
        const char* message;
    };
    const Case cases[] = {
        {[&] { WriteResults(0); }, "结果文件没有单位数据"},
        {[&] { WriteResults(3, 65 + 8 * kRows - 1); }, "结果文件与表不符"},
        {[&] {
             WriteResults(3);
             WriteColumns({ColumnItem("指标", 1, 'W', 28), ColumnItem("说明", 1, 'C', 12)});
         },
         "横表头没有数据栏"},
        {[&] {
             WriteResults(3);
             WriteColumns({ColumnItem("指标", 1, 'W', 190), ColumnItem("企业", 1, 'F', 12)});
         },
         "横表头太宽,放不下单位栏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        c.prepare();
        const std::size_t before = dialogs.Messages().size();
        dialogs.Answer(qv::ui::mrOk);
        EXPECT_EQ(form->PrintCTypeTable(1, record, true, "CJG.001", ""), 0);
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), Gb(c.message));
    }
    EXPECT_TRUE(dialogs.Forms().empty()) << "nothing is shown";
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// A result cut inside a record, or a unit group's read failing while the pages print: the
// result is named and nothing is printed (the units past the cut printed blank).
TEST_F(TCPreFormTest, AResultThatDidNotReadIsSaidAndNothingIsPrinted) {
    WriteResults(25);
    const std::string path = anal + "CJG.001";
    const std::string whole = machine.ReadFile(path);
    const int first = qv::files::FaultInjector::Count(qv::files::FileOp::Read);
    ASSERT_EQ(qv::ui::NewForm<TCPreForm>()->PrintCTypeTable(1, record, false, "CJG.001", ""), 1);
    // The pages read the last group's records; the PDF's check of its end is the one read after.
    const int reads = qv::files::FaultInjector::Count(qv::files::FileOp::Read) - first - 1;
    std::filesystem::remove(pdf);
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"cut inside the last record", [&] { machine.WriteFile(path, whole.substr(0, whole.size() - 9)); }},
        // The print reads the last group's records last.
        {"the last group's read failing", [&] { qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, reads); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine.WriteFile(path, whole);
        c.damage();
        dialogs.Answer(qv::ui::mrOk);
        const std::size_t before = dialogs.Messages().size();
        EXPECT_EQ(qv::ui::NewForm<TCPreForm>()->PrintCTypeTable(1, record, false, "CJG.001", ""), 0);
        qv::files::FaultInjector::Clear();
        ASSERT_EQ(dialogs.Messages().size(), before + 1);
        EXPECT_NE(dialogs.Messages().back().Trimmed().find(path), std::string::npos) << dialogs.Messages().back().Trimmed();
        EXPECT_FALSE(std::filesystem::exists(pdf));
    }
}

// The print of every page, with each read failing in turn and each file of ANAL damaged: it
// names what did not read and prints nothing, or prints what a clean run prints.
TEST_F(TCPreFormTest, EveryReadFailingInTurnIsSaidOrPrintsAsWithoutFaults) {
    WriteResults(25);
    qv::test::ReadFaultSweep sweep;
    qv::test::PrintSweepFolders(sweep, {machine.Host(anal)}, pdf);
    sweep.run = qv::test::PrintSweepRun(
        pdf, [](qv::test::ScriptedDialogs&) {},
        [&] { qv::ui::NewForm<TCPreForm>()->PrintCTypeTable(1, record, false, "CJG.001", ""); });
    qv::test::RunReadFaultSweep(sweep);
}

// The live preview over 25 units on three pages: each page turned, moved, scaled or titled anew
// draws its page again from the result, and 打印 prints every page. With each read failing in
// turn, and the result damaged, what did not read is said and the preview closes, nothing
// printed; else it prints what a clean run prints.
TEST_F(TCPreFormTest, ThePreviewsButtonsSayWhatDidNotReadOrPrintAsWithoutFaults) {
    WriteResults(25);
    qv::test::ReadFaultSweep sweep;
    qv::test::PrintSweepFolders(sweep, {machine.Host(anal)}, pdf);
    sweep.run = qv::test::PrintSweepRun(
        pdf,
        [](qv::test::ScriptedDialogs& d, std::string& shown) {
            d.OnFormIfShown("TXGBT", [](qv::ui::TForm& f) { qv::test::Click(f, "OK"); });
            d.OnFormIfShown("TCPreForm", [&d, &shown](qv::ui::TForm& f) {
                EXPECT_FALSE(qv::test::FindControl(f, "XG_hbt").isEnabled()) << "held as reading no file";
                qv::test::TurnPreviewPages(f, 0, &shown);
                qv::test::PressWhileShown(d, f, {"PLeft", "PRight", "PUp", "PDn", "PXmin", "PXmax", "PYmin", "PYmax", "PreSetup", "XG_bt", "OK"},
                                          &shown);
                f.Close();
            });
        },
        [&] { (void)qv::ui::NewForm<TCPreForm>()->PrintCTypeTable(1, record, true, "CJG.001", ""); });
    const qv::test::SweepSummary summary = qv::test::RunReadFaultSweep(sweep);
    EXPECT_GT(summary.saidFailed, 0);
}

}  // namespace
}  // namespace orvenda
