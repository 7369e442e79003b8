// From the running program: the main window's entries "任务集管理" and "任务管理" open the two
// managers, and with them a person makes a set, adds a task to it and makes that task current.

#include <QtWidgets/QMenu>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include "core/shell/TQVF.h"
#include "core/taskmgr/tests/TaskFormsFixture.h"
#include "core/tasks/CurrentTask.h"

namespace qv::orvenda {
namespace {

using namespace ui;

class MainWindowTaskCommandsTest : public test::TaskFormsTest {
protected:
    void TearDown() override {
        QVF = nullptr;
        window.reset();
        TaskFormsTest::TearDown();
    }
    std::unique_ptr<TQVF> window;
};

TEST_F(MainWindowTaskCommandsTest, ASetAndATaskAreMadeAndTheTaskBecomesCurrent) {
    window = NewForm<TQVF>();
    QVF = window.get();
    window->Show();
    EXPECT_TRUE(window->CommandAction(5, 1)->isEnabled());
    EXPECT_TRUE(window->CommandAction(5, 2)->isEnabled());

    dialogs.OnForm("TJGL", [](TForm& form) {
        test::Click(form, "ADD");
        test::Click(form, "OK");
    });
    dialogs.OnForm("TZSJI", [](TForm& form) {
        test::SetText(form, "Jimc", Gb("月报集"));
        test::SetText(form, "Jiid", "YB");
        test::Choose(form, "Jilb", Gb(" Y:月份任务集"));
        test::Click(form, "OK");
    });
    window->CommandAction(5, 1)->trigger();

    dialogs.OnForm("TRWGL", [](TForm& form) {
        ChooseEntry(form, 0);  // 月报集
        test::Click(form, "ADD");
        test::SendKey(test::FindControl(form, "XzRw"), Qt::Key_Return);
    });
    dialogs.OnForm("TZSXRW", [](TForm& form) {
        test::SetText(form, "Rwmc", Gb("月报"));
        test::SetText(form, "Rwid", "YUE04");
        test::Choose(form, "Rwlb", Gb("Y:月份任务"));
        test::Find<QSpinBox>(form, "Rwnd").setValue(2004);
        test::Click(form, "OK");
    });
    test::Find<QToolButton>(*window, "SpeedButton15").click();
    ProcessEvents();

    EXPECT_EQ(dialogs.Forms(), (std::vector<std::string>{"TJGL", "TZSJI", "TRWGL", "TZSXRW"}));
    EXPECT_TRUE(Said().empty());
    EXPECT_EQ(Context().CurrentTaskNumber, 1);
    EXPECT_EQ(Context().CurrentPeriod, 1);
    EXPECT_EQ(text::ToUtf8(window->Caption()), "zozurazo [月报集::月报(2004年1月)]");
    EXPECT_TRUE(window->findChild<QToolButton*>("Gbyf")->isEnabled());
    // The month menu comes up for the new monthly task.
    EXPECT_TRUE(window->findChild<QMenu*>("YF")->isVisible());
    window->findChild<QMenu*>("YF")->hide();
}

}  // namespace
}  // namespace qv::orvenda
