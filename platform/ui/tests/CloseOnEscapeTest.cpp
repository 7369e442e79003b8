// Escape closes a form through its key-press handler; any other key is left to the form.

#include "platform/ui/CloseOnEscape.h"

#include <gtest/gtest.h>

#include "platform/ui/TForm.h"

namespace qv::ui {
namespace {

TEST(CloseOnEscapeTest, EscapeIsTakenAndClosesTheFormOtherKeysPassThrough) {
    struct Case {
        char key;
        char left;
        bool closes;
    } const cases[] = {{27, 0, true}, {13, 13, false}, {'a', 'a', false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        TForm form;
        form.show();
        char key = c.key;
        CloseOnEscape(form, key);
        EXPECT_EQ(key, c.left);
        EXPECT_EQ(form.isVisible(), !c.closes);
    }
}

}  // namespace
}  // namespace qv::ui
