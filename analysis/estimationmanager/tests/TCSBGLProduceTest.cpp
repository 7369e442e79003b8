// 产生结果 from the manager: the period's databases listed, and the marked table's result
// written through the result dialog.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWidgets/QTabBar>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimationmanager/TCSBGL.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FormTest.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;

// Produces a result through the manager's form, from the marked table and database to the file
// read back after the form closes.
class TCSBGLProduceTest : public qv::test::FormTest {};

TEST_F(TCSBGLProduceTest, AMarkedTableIsProducedFromTheMarkedDatabase) {
    const qv::test::EstimationTasks tasks = qv::test::MakeEstimationTasks(3);
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('X', 1, 1, 0));
    qv::test::WriteAnalLines("CSBGETJG.001", {"[AA(1,1)]|[#005]|:"});
    // Field 5 holds ten times the unit number and the other fields 0, so units 1 and 2 give 10 +
    // 20 = 30 for the table's one cell.
    const std::string database =
        qv::test::WritePeriodDatabase(tasks.Current, 3, "QY", {"A", "B"}, [](int unit, int field) { return field == 5 ? unit * 10.0 : 0.0; });
    Drive<TCSBGL>("TCSBGL", [&](TCSBGL& f) {
        Find<qv::TCEOTabControl>(f, "CsbGlTab").TabBar()->setCurrentIndex(TCSBGL::kProduceTab);
        // Lets the tab change be handled before the current tab is read.
        QCoreApplication::processEvents();
        ASSERT_EQ(f.CurrentTab(), TCSBGL::kProduceTab);
        EXPECT_EQ(Utf8(f.Results().GetCells(1, 0)), "数据库名");
        ASSERT_EQ(f.Results().AvRow(), 1);
        f.Tables().SetXzMark(0, 1);
        f.Results().SetXzMark(0, 1);
        // The name dialog opens inside the click on Start, so its script has to be in place first.
        dialogs.OnForm("TCSB_CS", [](TForm& p) {
            qv::test::SetText(p, "FileName", "CJG");
            Click(p, "OK");
        });
        Click(f, "Start");
        EXPECT_EQ(f.Results().XzNum(), 0) << "the database marks are cleared";
    });
    // Drive above only sets the script; it runs while the form opened here is shown, and the
    // result is read after that.
    qv::ui::NewForm<TCSBGL>()->ShowTableList();
    const std::optional<qv::FixedResult> result = qv::ReadFixedResult("CJG.001", qv::Context().AnalFolder);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Values, std::vector<double>{30});
}

}  // namespace
}  // namespace orvenda
