// The base table as a new user defined it (testing/fixtures/new-user-root) printed from 基层表定义:
// 打空白表 (a blank form under the unit's box, wider than the table) and 打全部参数 (the
// definition). Each preview's page, drawn as the screen shows it, carries the titles; each prints
// to a PDF chosen in the printer set-up (no printer on the machine) with the titles above the
// table and the box on the paper.

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QAbstractScrollArea>

#include "core/context/TaskContext.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "platform/print/SharedPrinter.h"
#include "printing/defprintform/TCSPreForm.h"
#include "printing/preview/TPreForm.h"
#include "tables/basetableform/TFHBDY.h"
#include "testing/MachineRoot.h"
#include "testing/NewUserPrintTest.h"
#include "testing/PageInk.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"

namespace orvenda {
namespace {

using qv::test::Click;
using qv::test::PdfWordTop;
using qv::ui::TForm;

class NewUserDefinitionPrintTest : public qv::test::NewUserPrintTest {
protected:
    void SetUp() override {
        qv::test::NewUserPrintTest::SetUp();
        qv::print::SharedPrinter().setPageSize(QPageSize(QPageSize::A4));
    }

    // The printer set-up asked by the next print chooses `pdf`.
    void ChoosePdf(const std::filesystem::path& pdf) {
        dialogs.AnswerPrinterSetup(true, [pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
        });
        dialogs.AnswerFile(pdf.string());  // the file of the print, asked
    }

    // Table 1 in the definition form; `click` prints from it.
    void Run(const std::function<void(TFHBDY&)>& click) {
        dialogs.OnForm("TFHBDY", [&](TForm& f) {
            click(dynamic_cast<TFHBDY&>(f));
            if (f.isVisible()) f.Close();
        });
        qv::TableParamRecord record;
        {
            qv::r_open directory(qv::kBaseTableDirectory, qv::Context().ParaFolder, qv::kAccessRead);
            ASSERT_EQ(qv::ReadTableParams(directory, 1, record), 1);
        }
        auto form = qv::ui::NewForm<TFHBDY>();
        form->EditTable(1, record);
    }

};

TEST_F(NewUserDefinitionPrintTest, TheBlankTableShowsItsTitlesAndKeepsTheUnitBoxOnThePaper) {
    const std::filesystem::path pdf = machine.Root() / "blank.pdf";
    int titleInk = -1;
    Run([&](TFHBDY& f) {
        dialogs.OnForm("TPreForm", [&](TForm& p) {
            auto& preview = dynamic_cast<TPreForm&>(p);
            EXPECT_TRUE(preview.Pages().hasUnit) << "printed under the unit's box";
            titleInk = qv::test::TitleInk(qv::test::ShownPage(qv::test::Find<QAbstractScrollArea>(p, "Pre")));
            ChoosePdf(pdf);
            Click(p, "OK");
            p.Close();
        });
        Click(f, "DKBB");
    });
    EXPECT_GT(titleInk, 200);
    EXPECT_TRUE(dialogs.Messages().empty());
    const std::vector<qv::test::PdfWord> words = qv::test::PdfWords(pdf);
    ASSERT_FALSE(words.empty());
    const double title = PdfWordTop(words, "工业企业主要指标");
    const double subtitle = PdfWordTop(words, "主要指标表");
    EXPECT_GE(title, 0);
    EXPECT_GT(subtitle, title);
    EXPECT_GT(PdfWordTop(words, "本月"), subtitle);
    EXPECT_GE(PdfWordTop(words, "名"), 0) << "the box's labels are printed";
    for (const qv::test::PdfWord& word : words) EXPECT_GE(word.xMin, 0) << word.text << " starts on the paper";
}

TEST_F(NewUserDefinitionPrintTest, TheDefinitionPrintShowsItsTitles) {
    const std::filesystem::path pdf = machine.Root() / "definition.pdf";
    int titleInk = -1;
    Run([&](TFHBDY& f) {
        dialogs.OnForm("TCSPreForm", [&](TForm& p) {
            titleInk = qv::test::TitleInk(qv::test::ShownPage(qv::test::Find<QAbstractScrollArea>(p, "Pre")));
            ChoosePdf(pdf);
            Click(p, "OK");
            p.Close();
        });
        Click(f, "Printfile");
    });
    EXPECT_GT(titleInk, 200);
    EXPECT_TRUE(dialogs.Messages().empty());
    const std::vector<qv::test::PdfWord> words = qv::test::PdfWords(pdf);
    const double title = PdfWordTop(words, "工业企业主要指标");
    const double subtitle = PdfWordTop(words, "主要指标表");
    EXPECT_GE(title, 0);
    EXPECT_GT(subtitle, title);
    EXPECT_GT(PdfWordTop(words, "横表头"), subtitle) << "the titles above the first section";
}

}  // namespace
}  // namespace orvenda
