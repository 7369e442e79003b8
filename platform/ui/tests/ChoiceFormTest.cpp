// Enter and Escape on the confirm-or-leave dialogs: which handler each key runs, and that a key
// the dialog does not answer reaches its controls.

#include "platform/ui/ChoiceForm.h"

#include <gtest/gtest.h>

namespace qv::ui {
namespace {

// Makes the protected key handler callable and replaces OKClick with a counter, so a confirming
// Enter leaves the dialog open here.
class Dialog : public ChoiceForm {
public:
    explicit Dialog(bool enterConfirms) : ChoiceForm(nullptr, enterConfirms) {}
    void OKClick() override { ++confirmed; }
    void Press(char& key) { FormKeyPress(key); }
    int confirmed = 0;
};

TEST(ChoiceFormTest, EnterConfirmsOnlyWhereTheDialogSaysSoAndEscapeAlwaysLeaves) {
    // `left` is the key's value after the handler: 0 when the dialog consumed it, unchanged when
    // the controls should still get it.
    struct Case {
        bool enterConfirms;
        char key;
        char left;
        int confirmed;
        bool closes;
    } const cases[] = {
        {true, 13, 0, 1, false},   {true, 27, 0, 0, true},     {true, 'a', 'a', 0, false},
        {false, 13, 13, 0, false}, {false, 27, 0, 0, true},    {false, ' ', ' ', 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enterConfirms << " key " << static_cast<int>(c.key));
        Dialog form(c.enterConfirms);
        // The form has to be visible first, or the check that Escape closes it would prove
        // nothing.
        form.show();
        char key = c.key;
        form.Press(key);
        EXPECT_EQ(key, c.left);
        EXPECT_EQ(form.confirmed, c.confirmed);
        EXPECT_EQ(form.isVisible(), !c.closes);
    }
}

TEST(ChoiceFormTest, AnswerDialogKeyWithoutConfirmLeavesEnterToTheControls) {
    int confirmed = 0;
    int left = 0;
    char key = 13;
    // A null confirm handler leaves Enter as 13 and runs neither counter.
    AnswerDialogKey(key, nullptr, [&] { ++left; });
    EXPECT_EQ(key, 13);
    key = 13;
    AnswerDialogKey(key, [&] { ++confirmed; }, [&] { ++left; });
    EXPECT_EQ(key, 0);
    key = 27;
    AnswerDialogKey(key, [&] { ++confirmed; }, [&] { ++left; });
    EXPECT_EQ(key, 0);
    // Only the second call confirms and only the Escape call leaves, so each counter ends at 1.
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(left, 1);
}

}  // namespace
}  // namespace qv::ui
