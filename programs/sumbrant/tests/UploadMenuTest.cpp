// Sumbrant's menu opens 上报文件管理, 数据格式转换 and 汇总数据传输 from the program's own
// registration, each on the current task.

#include <QtGui/QAction>

#include "aggregation/shell/tests/SumbrantFixture.h"
#include "programs/sumbrant/SumbrantForms.h"

namespace qv::sumbrant {
namespace upload_menu_test {

class UploadMenuTest : public test::SumbrantTest {
protected:
    void SetUp() override {
        SumbrantTest::SetUp();
        WriteAggTasks({test::MakeTask("汇总甲", 'C', "HZA", 'Y', "2004")}, 1, 3);
        // The task list has to be on disk before it is loaded, and the task loaded before the
        // window is made, so that the menu finds a current task.
        LoadAggregationTask();
        ::sumbrant::RegisterSumbrantForms();
        MakeWindow();
    }
};

TEST_F(UploadMenuTest, TheEntriesOpenTheirForms) {
    const struct {
        int menu, entry;
        const char* form;
        const char* caption;
    } cases[] = {
        {2, 2, "TDBSB", "上报文件管理"},
        {2, 3, "TDBZH", "数据格式转换"},
        {5, 5, "TSendData", "汇总数据传输"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        dialogs.OnForm(c.form, [&](ui::TForm& f) {
            EXPECT_EQ(Utf8(f.Caption()), c.caption);
            // Closing the form from its own handler lets trigger() return; otherwise the loop
            // would stay in the first form.
            f.Close();
        });
        QAction* action = window->CommandAction(c.menu, c.entry);
        // Qt ignores trigger() on a disabled action, so without this check a disabled entry would
        // only show up as a missing form.
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    // The exact list shows that each entry opened its own form once, in order, and nothing else.
    EXPECT_EQ(dialogs.Forms(), (std::vector<std::string>{"TDBSB", "TDBZH", "TSendData"}));
}

}  // namespace upload_menu_test
}  // namespace qv::sumbrant
