// The row/column command dialog: typed letters upper-cased, blanks kept, a blank command not
// accepted, Enter and Esc, the close box giving up the command, and the 199-byte limit.

#include "core/prompt/TGET_HLYSGS.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>

#include "platform/text/Gb2312.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

using test::Click;
using test::Text;

// Turns characters into Qt key codes: 'h' becomes Qt::Key_A + 7, which is Qt::Key_H, while digits,
// blanks, '=' and '+' already equal their key codes.
void Type(QWidget& edit, std::string_view chars) {
    for (char c : chars) test::SendKey(edit, c >= 'a' && c <= 'z' ? c - 'a' + Qt::Key_A : c);
}

// One dialog object serves all showings within a test, so a second Run also checks that nothing of
// the first is handed back. The member dialogs is declared before dialog and is therefore built
// before the form and destroyed after it.
class TGET_HLYSGSTest : public ::testing::Test {
protected:
    // Shows the dialog with `script`; the command it hands back.
    std::string Run(const std::function<void(ui::TForm&)>& script) {
        dialogs.OnForm("TGET_HLYSGS", script);
        dialog->ShowModal();
        return dialog->Command();
    }

    test::ScriptedDialogs dialogs;
    std::unique_ptr<TGET_HLYSGS> dialog = ui::NewForm<TGET_HLYSGS>();
};

TEST_F(TGET_HLYSGSTest, HasItsCaptionPromptAndButtons) {
    EXPECT_EQ(dialog->Caption(), Gb("行栏运算"));
    EXPECT_EQ(Text(*dialog, "Label1"), Gb("请输入行栏运算命令:"));
    EXPECT_EQ(Text(*dialog, "OK"), Gb("确定"));
    EXPECT_EQ(Text(*dialog, "Cancel"), Gb("取消"));
}

TEST_F(TGET_HLYSGSTest, TypedLowerCaseComesBackUpperCaseWithItsBlanks) {
    EXPECT_EQ(Run([](ui::TForm& f) {
                  auto& edit = test::Find<QLineEdit>(f, "HYLYML");
                  EXPECT_EQ(f.focusWidget(), &edit);
                  Type(edit, "h1 = h2+h3");
                  // The capitals are in the edit while the dialog is still open, not just in the
                  // command handed back.
                  EXPECT_EQ(Text(f, "HYLYML"), "H1 = H2+H3");
                  test::SendKey(edit, Qt::Key_Return);
              }),
              "H1 = H2+H3");
    // Second showing of the same form: the new text replaces the command accepted before, and the
    // button accepts it as Enter did.
    EXPECT_EQ(Run([](ui::TForm& f) {
                  test::SetText(f, "HYLYML", "L2=L1");
                  Click(f, "OK");
              }),
              "L2=L1");
}

TEST_F(TGET_HLYSGSTest, ABlankCommandKeepsTheDialogOpen) {
    EXPECT_EQ(Run([](ui::TForm& f) {
                  auto& edit = test::Find<QLineEdit>(f, "HYLYML");
                  // The edit is empty here and holds three blanks further down; in both cases
                  // OKClick counts a length of 0 and returns without closing.
                  test::SendKey(edit, Qt::Key_Return);
                  EXPECT_TRUE(f.isVisible());
                  test::SetText(f, "HYLYML", "   ");
                  Click(f, "OK");
                  EXPECT_TRUE(f.isVisible());
                  EXPECT_EQ(f.focusWidget(), &edit);
                  // Ends the dialog, which the refused attempts have left open, so that ShowModal
                  // can return.
                  Click(f, "Cancel");
              }),
              "");
}

TEST_F(TGET_HLYSGSTest, EscCancelAndTheCloseBoxGiveUpTheCommand) {
    // The three ways run different code: Esc goes through FormKeyPress, the button straight to
    // CancelClick, and the close box through FormClose.
    const std::function<void(ui::TForm&)> ways[] = {
        [](ui::TForm& f) { test::SendKey(test::FindControl(f, "HYLYML"), Qt::Key_Escape); },
        [](ui::TForm& f) { Click(f, "Cancel"); },
        [](ui::TForm& f) { f.close(); },
    };
    for (const auto& way : ways) {
        EXPECT_EQ(Run([&](ui::TForm& f) {
                      // A command that OK would accept is entered first, so the empty result comes
                      // from giving up and not from a blank edit.
                      test::SetText(f, "HYLYML", "H1=H2");
                      way(f);
                      EXPECT_FALSE(f.isVisible());
                  }),
                  "");
    }
}

TEST_F(TGET_HLYSGSTest, TypingStopsAt199Bytes) {
    EXPECT_EQ(Run([](ui::TForm& f) {
                  auto& edit = test::Find<QLineEdit>(f, "HYLYML");
                  // The input is 3 + 200 = 203 bytes long; the limit of 199 leaves room for "H1="
                  // and 196 digits, and the last four are dropped.
                  Type(edit, "h1=" + std::string(200, '1'));
                  Click(f, "OK");
              }),
              "H1=" + std::string(196, '1'));
}

}  // namespace
}  // namespace qv
