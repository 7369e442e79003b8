// Results produced through "产生测算结果" for a fixed and a floating table in one run, and a
// generated C result printed through the C-type print to a PDF and read back.

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimationform/TCSB_CS.h"
#include "core/context/TaskContext.h"
#include "core/layout/TableParamRecord.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "printing/ctype/TCPreForm.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FormTest.h"
#include "testing/PdfText.h"
#include "testing/RecordingProgress.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;
using qv::test::ColumnItem;
using qv::test::RowItem;

// The fixture holds one small data set whose totals can be worked out by hand: three enterprises
// in period 3, summed into table 1 and split by group in table 2.
class GeneratedResultPrintTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        tasks = qv::test::MakeEstimationTasks(3);
        anal = qv::Context().AnalFolder;
        // Table 1: X of one cell; table 2: C with groups 甲 (value over 0) and 乙 (the rest).
        qv::test::WriteEstimationTable(1, qv::test::EstimationTable('X', 1, 1, 0));
        qv::test::WriteAnalLines("CSBGETJG.001", {"[AA(1,1)]|[#005]|:"});
        // Kept as a member because the print is later given this same record, so the layout
        // printed is the one the result was produced for.
        c = qv::test::EstimationTable('C', 2, 1, 0);
        qv::test::WriteEstimationTable(2, c);
        qv::test::WriteItemFile(anal, "CSBHBTC.002", qv::kHeaderColumnItemLength,
                                std::vector<qv::HeaderColumnItem>{ColumnItem("指标", 1, 'W', 28), ColumnItem("行次", 1, 'L', 8),
                                                                  ColumnItem("甲", 1, 'F', 12), ColumnItem("乙", 1, 'F', 12)});
        qv::test::WriteItemFile(anal, "CSBZBT.002", qv::kHeaderRowItemLength,
                                std::vector<qv::HeaderRowItem>{RowItem("产值", "1", 1), RowItem("利润", "2", 1)});
        qv::test::WriteAnalLines("CSBGETJG.002", {"[AA(1,1)]|[#005]|:", "[AA(2,1)]|[#004]|:"});
        // One condition per group, both testing field 5: 12.5 and 7 put 单位1 and 单位3 in 甲, and -1
        // leaves 单位2 to 乙.
        qv::test::WriteAnalLines("CSBSTTJG.002", {"[#005]|[0]|>", "[#005]|[0]|\x06"});
        // Units count from 1, hence the shift into the arrays. Fields other than 4 and 5 are 0, so
        // a formula reading the wrong field gives a visibly wrong total.
        qv::test::WritePeriodDatabase(tasks.Current, 3, "QY", {"A", "B", "C"}, [](int unit, int field) {
            const double five[] = {12.5, -1, 7};
            const double four[] = {3, 4, 5};
            return field == 5 ? five[unit - 1] : field == 4 ? four[unit - 1] : 0.0;
        });
    }

    qv::test::EstimationTasks tasks;
    std::string anal;
    qv::TableParamRecord c;
    qv::test::RecordingProgress progress;
};

TEST_F(GeneratedResultPrintTest, ACResultIsProducedAndPrinted) {
    // Scripted before ProduceResults, because the dialog is opened and answered inside that call.
    dialogs.OnForm("TCSB_CS", [](qv::ui::TForm& f) {
        qv::test::SetText(f, "FileName", "CJG");
        Click(f, "OK");
    });
    auto dialog = qv::ui::NewForm<TCSB_CS>();
    dialog->SetProgress(&progress);
    dialog->ProduceResults({1, 2}, {"QY.043"});
    const auto fixed = qv::ReadFixedResult("CJG.001", anal);
    ASSERT_TRUE(fixed);
    // Table 1 has no groups, so all three enterprises count: 12.5 - 1 + 7 = 18.5.
    EXPECT_EQ(fixed->Values, std::vector<double>{18.5});
    const auto floating = qv::ReadFloatingResult("CJG.002", anal);
    ASSERT_TRUE(floating);
    // Two group records and three enterprise records.
    ASSERT_EQ(floating->Records.size(), 5u);
    // The first record is 甲's total over 单位1 and 单位3: row 1 is 12.5 + 7 = 19.5 from field 5, row 2
    // is 3 + 5 = 8 from field 4.
    EXPECT_EQ(floating->Records[0].Values, (std::vector<double>{19.5, 8}));

    const std::filesystem::path pdf = machine.Root() / "c.pdf";
    // File output and orientation are set on the shared printer, so both must be in place before
    // the form prints.
    qv::print::PrintIntoFile(qv::print::SharedPrinter(), pdf);
    qv::print::SharedPrinter().setPageOrientation(QPageLayout::Landscape);
    auto print = qv::ui::NewForm<TCPreForm>();
    ASSERT_EQ(print->PrintCTypeTable(2, c, false, "CJG.002", ""), 1);
    const std::string text = qv::test::PdfText(pdf);
    for (const char* word : {"甲", "单位1", "单位3", "乙", "单位2", "19.5", "12.5", "产值", "利润"}) {
        EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    }
    // A word not found gives npos, the largest position, so the order checks mean something only
    // together with the presence checks above.
    EXPECT_LT(text.find("单位1"), text.find("单位3"));
    EXPECT_LT(text.find("单位3"), text.find("单位2")) << "甲's enterprises before 乙's";
}

}  // namespace
}  // namespace orvenda
