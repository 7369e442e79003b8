// The query table as a new user printed it (testing/fixtures/new-user-root): 数据查询 on QY.263
// with one indicator, 打印 with the main codes. The preview's page, drawn as the screen shows it,
// carries the title 查询简表, and it prints to a PDF chosen in the printer set-up (no printer on
// the machine) with the title above the table.

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QAbstractScrollArea>

#include "platform/print/SharedPrinter.h"
#include "platform/ui/TForm.h"
#include "printing/preview/TPreForm.h"
#include "tables/query/TDB_CX.h"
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

using NewUserQueryPrintTest = qv::test::NewUserPrintTest;

TEST_F(NewUserQueryPrintTest, TheQueryTableShowsItsTitleAndPrintsItAboveTheTable) {
    const std::filesystem::path pdf = machine.Root() / "query.pdf";
    int titleInk = -1;
    dialogs.OnForm("TDB_CX", [&](TForm& f) {
        dialogs.OnForm("TPickZb", [](TForm& picker) {
            qv::test::SetText(picker, "Dqzb", "A(1,1)");
            qv::test::SetText(picker, "Dqzbm", "X");
            qv::test::SetText(picker, "Dqxsw", "2");
            Click(picker, "Dqadd");
            Click(picker, "OK");
        });
        Click(f, "XZcxzb");
        dialogs.Answer(qv::ui::mrYes);  // 打印企业主代码吗?
        dialogs.OnForm("TPreForm", [&](TForm& p) {
            titleInk = qv::test::TitleInk(qv::test::ShownPage(qv::test::Find<QAbstractScrollArea>(p, "Pre")));
            dialogs.AnswerPrinterSetup(true, [&](QPrinter& printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(QString::fromStdString(pdf.string()));
            });
            dialogs.AnswerFile(pdf.string());  // the file of the print, asked
            Click(p, "OK");
            p.Close();
        });
        Click(f, "PRN");
        f.Close();
    });
    auto form = qv::ui::NewForm<TDB_CX>();
    form->OpenDatabase("QY.263");

    EXPECT_GT(titleInk, 100);
    const std::vector<qv::test::PdfWord> words = qv::test::PdfWords(pdf);
    const double title = PdfWordTop(words, "查询简表");
    EXPECT_GE(title, 0);
    EXPECT_GT(PdfWordTop(words, "企业名称"), title) << "the title above the table";
    EXPECT_GE(PdfWordTop(words, "东风机械厂"), 0);
}

}  // namespace
}  // namespace orvenda
