// The unit table as a new user printed it: the root made by hand through the program's forms
// (testing/fixtures/new-user-root), 数据收集 on QY.263, unit 1001 marked, 打印 with its one
// table. The preview's page, drawn as the screen shows it, carries the main title and the
// subtitle above the unit's box, and 打印 in the preview on a machine without a printer asks
// where to print through the printer set-up and writes the PDF, titles above the table.

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QTabBar>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "printing/preview/TPreForm.h"
#include "tables/collect/TDB_SJ.h"
#include "testing/MachineRoot.h"
#include "testing/NewUserPrintTest.h"
#include "testing/PageInk.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"

namespace orvenda {
namespace {

using qv::test::Click;
using qv::test::Find;
using qv::ui::TForm;

using NewUserPrintTest = qv::test::NewUserPrintTest;

TEST_F(NewUserPrintTest, TheUnitTablePreviewShowsItsTitlesAndPrintsThemToAPdfChosenInTheSetUp) {
    const std::filesystem::path pdf = machine.Root() / "unit.pdf";
    dialogs.OnForm("TPICK_BB", [](TForm& form) {
        auto& list = Find<qv::TMyStringGrid>(form, "XZBB");
        list.SetXzMark(0, 1);
        Click(form, "OK");
    });
    int titleInk = -1;
    dialogs.OnForm("TPreForm", [&](TForm& form) {
        auto& preview = dynamic_cast<TPreForm&>(form);
        ASSERT_TRUE(preview.Pages().hasUnit);
        titleInk = qv::test::TitleInk(qv::test::ShownPage(Find<QAbstractScrollArea>(form, "Pre")));
        // No printer: 打印 asks where to print, and the person chooses a PDF file.
        dialogs.AnswerPrinterSetup(true, [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
        });
        dialogs.AnswerFile(pdf.string());  // the file of the print, asked
        Click(form, "OK");
        form.Close();
    });
    dialogs.OnForm("TDB_SJ", [&](TForm& form) {
        auto& f = dynamic_cast<TDB_SJ&>(form);
        Find<qv::TCEOTabControl>(f, "DbglTab").TabBar()->setCurrentIndex(TDB_SJ::kPrintTab);
        auto& grid = Find<qv::TMyStringGrid>(f, "SzTable");
        grid.SetXzMark(0, 1);
        grid.MyChangeXzNum();
        Click(f, "OK");
        f.Close();
    });
    auto form = qv::ui::NewForm<TDB_SJ>();
    form->OpenDatabase("QY.263");

    EXPECT_GT(titleInk, 200) << "the titles drawn in the preview";
    EXPECT_TRUE(dialogs.Messages().empty());
    ASSERT_TRUE(std::filesystem::exists(pdf)) << "printed through the set-up's choice";
    const std::vector<qv::test::PdfWord> words = qv::test::PdfWords(pdf);
    const double title = qv::test::PdfWordTop(words, "工业企业主要指标");
    const double subtitle = qv::test::PdfWordTop(words, "主要指标表");
    const double header = qv::test::PdfWordTop(words, "本月");
    EXPECT_GE(title, 0);
    EXPECT_GT(subtitle, title);
    EXPECT_GT(header, subtitle) << "both titles above the table";
    EXPECT_GE(qv::test::PdfWordTop(words, "1001"), 0) << "the unit's code in its box";
}

}  // namespace
}  // namespace orvenda
