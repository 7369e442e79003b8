// Sumbrant's parameter print: an aggregation table's 300 column items in two columns and in one
// with the job's name, a single table's formula sections in Sumbrant's order, the "$!" subtitle
// left out, the running-unit list of three units and of none, and Enter and Esc.

#include "aggregation/core/print/SumbrantParameterPrint.h"

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>

#include "platform/print/PageCanvas.h"
#include "aggregation/core/print/tests/SumbrantPrintFixture.h"

namespace qv::sumbrant {
namespace {

// Counts matches that do not overlap, as the search goes on behind each match: "aa" is found once
// in "aaa". `what` must not be empty, or the search would never move on.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class SumbrantParameterPrintTest : public test::SumbrantPrintTest {
protected:
    void SetUp() override {
        SumbrantPrintTest::SetUp();
        // A fixed paper size without margins keeps the page breaks the same whatever the printer
        // was set to; each test may still choose the orientation.
        print::SharedPrinter().setPageSize(QPageSize(QPageSize::A4));
        print::SharedPrinter().setPageMargins(QMarginsF(0, 0, 0, 0));
        form = ui::NewForm<TCSPreForm>();
        // The 3 and 300 agree with the row items and column items filled in below.
        record = test::BaseTable("汇总资产表", 3, 300, 'N');
        for (int i = 1; i <= 300; ++i) columns.push_back(test::ColumnItem("栏目" + std::to_string(i), 1, 'N', 10, 2));
        rows = {test::RowItem("资产", "1"), test::RowItem("负债", "2"), test::RowItem("权益", "3")};
    }

    // Runs `entry`; `look` sees the live form, which is closed after it.
    int Shown(const std::function<int()>& entry, const std::function<void(TCSPreForm&)>& look) {
        // Set up before `entry` runs, because the entry itself shows the form that `look` works
        // on. What `look` stores in the test's variables can be read once Shown returns.
        Drive<TCSPreForm>("TCSPreForm", look);
        return entry();
    }

    std::unique_ptr<TCSPreForm> form;
    TableParamRecord record;
    std::vector<HeaderColumnItem> columns;
    std::vector<HeaderRowItem> rows;
};

// Prints the same table in both orientations and checks that the two-column box follows the
// orientation and that no item is lost or doubled where the list breaks.
TEST_F(SumbrantParameterPrintTest, ThreeHundredColumnItemsInTwoColumnsAndInOne) {
    const FormulaLines audit = {"A1>=0"};
    const FormulaLines interCompute = {"A1=B1"};
    for (QPageLayout::Orientation orientation : {QPageLayout::Landscape, QPageLayout::Portrait}) {
        SCOPED_TRACE(orientation);
        print::SharedPrinter().setPageOrientation(orientation);
        // Removes the first orientation's output, so the second round cannot pass by reading it.
        std::filesystem::remove(pdf);
        bool twoColumns = false;
        std::string title;
        ASSERT_EQ(Shown([&] {
                      // Compute and inter-table audit are null, so only the audit and inter-table
                      // compute sections are expected below.
                      return form->PreviewAggTableParameters(columns, record, rows, &audit, nullptr, nullptr,
                                                             &interCompute);
                  },
                        [&](TCSPreForm& f) {
                            twoColumns = test::Find<QCheckBox>(f, "Dyfs").isChecked();
                            title = f.Canvas().Title();
                            f.OKClick();
                        }),
                  1);
        EXPECT_EQ(twoColumns, orientation == QPageLayout::Landscape);
        EXPECT_EQ(title, Gb("汇总系统参数打印模块"));
        const std::vector<std::string> pages = test::PdfPages(pdf);
        ASSERT_GT(pages.size(), 1U);
        const std::string all = test::PdfText(pdf);
        // Every part of the column list has its caption and heads; every item is there once.
        int parts = 0;
        for (const std::string& page : pages) {
            // The table's title stands once on each page, while the caption counted next may come
            // several times on a page, once for each part of the list.
            EXPECT_EQ(Count(page, "汇总资产表"), 1);
            parts += Count(page, "横表头");
        }
        EXPECT_EQ(Count(all, "栏宽"), parts);
        // In landscape a single page can hold two parts side by side, so more than two are needed
        // to show that the list went on to a further page.
        EXPECT_GT(parts, twoColumns ? 2 : 1);
        // The space behind the number keeps item 1 from matching items 10 to 19 and 100 to 199 as
        // well.
        for (int i : {1, 150, 299, 300}) EXPECT_EQ(Count(all, "栏目" + std::to_string(i) + " "), 1) << i;
        for (const char* caption : {"纵表头", "审核公式", "表间运算公式"}) EXPECT_EQ(Count(all, caption), 1) << caption;
        // The inter-table caption contains this text, so the one match is that caption; a compute
        // section of its own would make it two.
        EXPECT_EQ(Count(all, "运算公式"), 1) << "only the inter-table ones";
    }
}

TEST_F(SumbrantParameterPrintTest, ASingleTablesFormulasComeComputeBeforeExtractionAndTheDollarSubtitleIsLeftOut) {
    record.Subtitle = Gb("$!不打印的副标题");
    record.CompilingUnit = Gb("单位:统计局");
    // Three columns are enough here, as this test looks at the order of the sections and at the
    // titles.
    columns.resize(3);
    const FormulaLines audit = {"A1>=0"};
    const FormulaLines compute = {"C1=A1+B1"};
    const FormulaLines extraction = {"A1=Z1"};
    ASSERT_EQ(Shown([&] {
                  return form->PreviewSingleTableParameters(columns, record, rows, &audit, &compute, &extraction);
              },
                    [&](TCSPreForm& f) { f.OKClick(); }),
              1);
    const std::string all = test::PdfText(pdf);
    // No inter-table formulas are passed, so these searches cannot hit the longer inter-table
    // captions and each finds its own section.
    const std::size_t a = all.find("审核公式");
    const std::size_t c = all.find("运算公式");
    const std::size_t e = all.find("提取公式");
    // Checking the last caption is enough: a missing earlier one gives npos, the largest value,
    // and fails one of the comparisons below.
    ASSERT_NE(e, std::string::npos);
    EXPECT_LT(all.find("纵表头"), a);
    EXPECT_LT(a, c);
    EXPECT_LT(c, e);
    EXPECT_EQ(all.find("不打印的副标题"), std::string::npos);
    EXPECT_NE(all.find("单位:统计局"), std::string::npos);
    EXPECT_EQ(all.find("编制单位"), std::string::npos) << "a unit with a colon stands alone";
}

TEST_F(SumbrantParameterPrintTest, TheRunningUnitListOfThreeUnitsAndOfNone) {
    TableParamRecord title;
    title.MainTitle = Gb("汇总运行单位");
    std::vector<RunningUnitRecord> units(3);
    const char* names[] = {"第一机械厂", "第二纺织厂", "东风化工厂"};
    for (int i = 0; i < 3; ++i) {
        units[static_cast<std::size_t>(i)].Name = Gb(names[i]);
        units[static_cast<std::size_t>(i)].Code = "00" + std::to_string(i + 1);
    }
    ASSERT_EQ(Shown([&] { return form->PreviewRunningUnitList(units, title); }, [&](TCSPreForm& f) { f.OKClick(); }),
              1);
    std::vector<test::PdfWord> words = test::PdfWords(pdf);
    const double nameHead = test::PdfWordTop(words, "名");
    ASSERT_GE(nameHead, 0);
    // Starting from the column head, each name must lie lower than the one before, which checks
    // both the place below the head and the order of the units.
    double previous = nameHead;
    for (int i = 0; i < 3; ++i) {
        const double top = test::PdfWordTop(words, names[i]);
        EXPECT_GT(top, previous) << names[i];
        previous = top;
        // The code stands on the name's line, right of it.
        for (const test::PdfWord& w : words) {
            // Tops are compared with a tolerance of 2, as the two words need not have exactly the
            // same height.
            if (w.text == "00" + std::to_string(i + 1)) EXPECT_NEAR(w.yMin, top, 2.0) << w.text;
        }
    }
    std::string all = test::PdfText(pdf);
    // The title contains the caption's text, so it gives one match and the section's caption the
    // other.
    EXPECT_EQ(Count(all, "运行单位"), 2) << "the title and the section's caption";
    EXPECT_NE(all.find("编"), std::string::npos);

    // The list of three units must be gone before the empty list is printed and read.
    std::filesystem::remove(pdf);
    ASSERT_EQ(Shown([&] { return form->PreviewRunningUnitList({}, title); }, [&](TCSPreForm& f) { f.OKClick(); }), 1);
    all = test::PdfText(pdf);
    EXPECT_EQ(Count(all, "汇总运行单位"), 1);
    // The title does not contain this character, so a match could only come from the list's column
    // head.
    EXPECT_EQ(all.find("名"), std::string::npos) << "no section without units";
}

TEST_F(SumbrantParameterPrintTest, EnterPrintsAndEscapeCloses) {
    bool open = false;
    ASSERT_EQ(Shown([&] { return form->PreviewAggTableParameters(columns, record, rows, nullptr, nullptr, nullptr, nullptr); },
                    [&](TCSPreForm& f) {
                        test::SendKey(test::FindControl(f, "Pre"), Qt::Key_Return);
                        // Stored before Esc is sent, as the form is hidden afterwards; it shows
                        // that printing with Enter leaves the form open.
                        open = f.isVisible();
                        test::SendKey(test::FindControl(f, "Pre"), Qt::Key_Escape);
                        EXPECT_FALSE(f.isVisible());
                    }),
              1);
    EXPECT_TRUE(open);
    // OK is not clicked in this test, so the pages in the file come from the Enter key.
    EXPECT_GT(test::PdfPageCount(pdf), 0);
}

}  // namespace
}  // namespace qv::sumbrant
