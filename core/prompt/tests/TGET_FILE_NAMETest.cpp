/*
 * Checks the prompt on forms made with NewForm, so the shared GET_FILE_NAME is not involved and
 * what one test leaves in its edit does not reach the next. Where a showing matters, a script
 * registered with OnForm acts as the person during ShowModal, and AcceptedLength and Text are read
 * once it has returned. The tests of the form's looks and of the byte limit work on a form that is
 * not shown.
 */
#include "core/prompt/TGET_FILE_NAME.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "platform/text/Gb2312.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

using test::Click;
using test::SetText;
using test::Text;

// Sends the characters as key presses. Qt numbers the letter keys by their capitals, so 'c'
// becomes Qt::Key_A + 2, which is Qt::Key_C; digits and ASCII signs have the same value as their
// key code and pass unchanged.
void Type(QWidget& edit, std::string_view chars) {
    for (char c : chars) test::SendKey(edit, c >= 'a' && c <= 'z' ? c - 'a' + Qt::Key_A : c);
}

TEST(TGET_FILE_NAMETest, HasItsPromptAndButtons) {
    auto prompt = ui::NewForm<TGET_FILE_NAME>();
    EXPECT_EQ(Text(*prompt, "Label1"), Gb("请输入文件名"));
    EXPECT_TRUE(test::Find<QLabel>(*prompt, "Label1").alignment() & Qt::AlignRight);
    EXPECT_TRUE(test::Find<QLabel>(*prompt, "Label1").font().bold());
    EXPECT_EQ(Text(*prompt, "OK"), Gb("确定"));
    EXPECT_EQ(Text(*prompt, "Cancel"), Gb("取消"));
    EXPECT_TRUE(test::Find<QPushButton>(*prompt, "OK").isDefault());
    // The limit that holds until a caller sets its own.
    EXPECT_EQ(prompt->MaxLength(), 20);
}

TEST(TGET_FILE_NAMETest, OkAcceptsTheTextUpperCasedAndCountsItWithoutBlanks) {
    test::ScriptedDialogs dialogs;
    auto prompt = ui::NewForm<TGET_FILE_NAME>();
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) {
        EXPECT_EQ(f.focusWidget(), &test::FindControl(f, "Edit"));
        SetText(f, "Edit", "ab c");
        Click(f, "OK");
    });
    EXPECT_EQ(prompt->ShowModal(), ui::mrOk);
    // Three letters are counted; the blank between them is not, yet it stays in Text.
    EXPECT_EQ(prompt->AcceptedLength, 3);
    EXPECT_EQ(prompt->Text(), "AB C");
}

TEST(TGET_FILE_NAMETest, ABlankTextIsNotAccepted) {
    test::ScriptedDialogs dialogs;
    auto prompt = ui::NewForm<TGET_FILE_NAME>();
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) {
        SetText(f, "Edit", "   ");
        Click(f, "OK");
        // A refused OK sets no modal result, so the form is still up and the same can be tried
        // with Enter.
        EXPECT_TRUE(f.isVisible());
        test::SendKey(test::FindControl(f, "Edit"), Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.focusWidget(), &test::FindControl(f, "Edit"));
        // Something has to end the dialog, or ShowModal would not return.
        Click(f, "Cancel");
    });
    prompt->ShowModal();
    EXPECT_EQ(prompt->AcceptedLength, 0);
}

TEST(TGET_FILE_NAMETest, EnterIsOkEscIsCancelAndCancelEmptiesTheEdit) {
    test::ScriptedDialogs dialogs;
    auto prompt = ui::NewForm<TGET_FILE_NAME>();
    int key = Qt::Key_Return;
    dialogs.OnForm("TGET_FILE_NAME", [&](ui::TForm& f) {
        if (key == Qt::Key_Return) SetText(f, "Edit", "q1");
        test::SendKey(test::FindControl(f, "Edit"), key);
    });
    prompt->ShowModal();
    // Both characters of "Q1" count, which shows that Enter took the same way as the OK button.
    EXPECT_EQ(prompt->AcceptedLength, 2);
    // The next use starts from the accepted text.
    dialogs.OnForm("TGET_FILE_NAME", [&](ui::TForm& f) {
        EXPECT_EQ(Text(f, "Edit"), "Q1");
        test::SendKey(test::FindControl(f, "Edit"), Qt::Key_Escape);
    });
    prompt->ShowModal();
    EXPECT_EQ(prompt->AcceptedLength, 0);
    // Esc goes through CancelClick, which empties the edit that still held "Q1".
    EXPECT_EQ(prompt->Text(), "");
}

TEST(TGET_FILE_NAMETest, TheCloseBoxIsNoAcceptance) {
    test::ScriptedDialogs dialogs;
    auto prompt = ui::NewForm<TGET_FILE_NAME>();
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) {
        // The first showing is accepted to leave a length of 2 behind; only then does the 0 after
        // the close box prove that FormShow resets it.
        SetText(f, "Edit", "q1");
        Click(f, "OK");
    });
    prompt->ShowModal();
    ASSERT_EQ(prompt->AcceptedLength, 2);
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) { f.close(); });
    prompt->ShowModal();
    EXPECT_EQ(prompt->AcceptedLength, 0);
}

TEST(TGET_FILE_NAMETest, TheLimitCountsGb2312Bytes) {
    auto prompt = ui::NewForm<TGET_FILE_NAME>();
    prompt->SetMaxLength(8);
    // Nine letters against a limit of 8 bytes: the ninth is dropped.
    Type(test::Find<QLineEdit>(*prompt, "Edit"), "abcdefghi");
    EXPECT_EQ(prompt->Text(), "ABCDEFGH");
    prompt->SetText("");
    // Four Chinese characters of two bytes each fill the 8 bytes exactly.
    test::Find<QLineEdit>(*prompt, "Edit").insert(QString::fromUtf8("统计条件"));
    EXPECT_EQ(prompt->Text(), Gb("统计条件"));
    // A fifth character would need 10 bytes, so the edit stays as it was.
    test::Find<QLineEdit>(*prompt, "Edit").insert(QString::fromUtf8("表"));
    EXPECT_EQ(prompt->Text(), Gb("统计条件"));
    // A character the system's text cannot hold never enters.
    prompt->SetText("");
    test::Find<QLineEdit>(*prompt, "Edit").insert(QString::fromUtf8("😀"));
    EXPECT_EQ(prompt->Text(), "");
}

}  // namespace
}  // namespace qv
