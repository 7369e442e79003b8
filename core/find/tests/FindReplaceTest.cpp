/*
 * Drives the find and replace dialogs through scripted handlers and checks their captions, flags
 * and remembered texts. A test registers a handler for a form class with OnForm and then calls
 * Execute; the handler acts as the person at the open form, and the expectations after Execute
 * look at the public fields. Several tests call Execute more than once on the same object, because
 * they check what carries over from one use to the next and what must not.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "controls/small/TEditN.h"
#include "core/find/TKvlFind.h"
#include "core/find/TKvlReplace.h"
#include "platform/text/Gb2312.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

using test::Click;
using test::Find;
using test::SendKey;
using test::SetText;
using test::Text;

bool Enabled(QWidget& form, std::string_view name) { return test::FindControl(form, name).isEnabled(); }

TEST(TKvlFindTest, HasItsCaptionAndControls) {
    auto find = ui::NewForm<TKvlFind>();
    EXPECT_EQ(find->Caption(), Gb("查找"));
    EXPECT_EQ(Text(*find, "Label1"), Gb("查找目标"));
    EXPECT_EQ(Text(*find, "Next"), Gb("查找下一个"));
    EXPECT_EQ(Text(*find, "Cancle"), Gb("取消"));
    // Disabled by the constructor, since no Execute has run yet.
    EXPECT_FALSE(test::Find<QPushButton>(*find, "Next").isEnabled());
    EXPECT_TRUE(test::Find<TEditN>(*find, "KvlFindText").UpperCase());
    EXPECT_TRUE(find->KeyPreview());
}

// Three uses of one dialog: the first types a12 and accepts, the second is offered A12 and
// cancels, the third opens empty with Next disabled because the cancel cleared FindText.
TEST(TKvlFindTest, TheTextFoundLastIsOfferedAgainUntilCancelled) {
    test::ScriptedDialogs dialogs;
    auto find = ui::NewForm<TKvlFind>();
    std::vector<std::string> seen;
    dialogs.OnForm("TKvlFind", [&](ui::TForm& f) {
        // Records the state before the handler changes it; an empty text gives " no next" with its
        // leading space.
        seen.push_back(Text(f, "KvlFindText") + (Enabled(f, "Next") ? " next" : " no next"));
        if (seen.size() == 1) {
            SetText(f, "KvlFindText", "a12");
            EXPECT_TRUE(Enabled(f, "Next"));  // typing enables it
            Click(f, "Next");
        } else {
            Click(f, "Cancle");
        }
    });
    find->Execute();
    EXPECT_EQ(find->FindText, "A12");
    EXPECT_TRUE(find->NextFlag);
    find->Execute();
    EXPECT_EQ(find->FindText, "");
    EXPECT_FALSE(find->NextFlag);
    find->Execute();
    EXPECT_EQ(seen, (std::vector<std::string>{" no next", "A12 next", " no next"}));
}

TEST(TKvlFindTest, TheCallersSelectionIsShown) {
    test::ScriptedDialogs dialogs;
    auto find = ui::NewForm<TKvlFind>();
    dialogs.OnForm("TKvlFind", [](ui::TForm& f) {
        EXPECT_EQ(Text(f, "KvlFindText"), "B3+B4");
        Click(f, "Next");
    });
    // Execute fills the edit from FindText, so a text left untouched and accepted comes back as it
    // went in.
    find->FindText = "B3+B4";
    find->Execute();
    EXPECT_EQ(find->FindText, "B3+B4");
}

TEST(TKvlFindTest, EnterAndEscAreTheButtons) {
    test::ScriptedDialogs dialogs;
    auto find = ui::NewForm<TKvlFind>();
    int key = Qt::Key_Return;
    // The handler holds key by reference, so changing key later makes the same handler send Esc.
    dialogs.OnForm("TKvlFind", [&](ui::TForm& f) { SendKey(Find<TEditN>(f, "KvlFindText"), key); });
    // Enter closes with the next flag even when there is nothing to find.
    find->Execute();
    EXPECT_TRUE(find->NextFlag);
    EXPECT_EQ(find->FindText, "");
    // A text is preset so that the empty FindText below proves the cancel cleared it.
    find->FindText = "X";
    key = Qt::Key_Escape;
    find->Execute();
    EXPECT_FALSE(find->NextFlag);
    EXPECT_EQ(find->FindText, "");
}

TEST(TKvlReplaceTest, HasItsCaptionAndControls) {
    auto replace = ui::NewForm<TKvlReplace>();
    EXPECT_EQ(replace->Caption(), Gb("替换"));
    EXPECT_EQ(Text(*replace, "Label1"), Gb("查找目标"));
    EXPECT_EQ(Text(*replace, "Label2"), Gb("替换成为"));
    EXPECT_EQ(Text(*replace, "Next"), Gb("查找下一个"));
    EXPECT_EQ(Text(*replace, "Replace"), Gb("替换"));
    EXPECT_EQ(Text(*replace, "ReplaceAll"), Gb("全部替换"));
    EXPECT_EQ(Text(*replace, "Prompt"), Gb("替换时提示"));
    EXPECT_EQ(Text(*replace, "Cancle"), Gb("取消"));
    EXPECT_TRUE(test::Find<QCheckBox>(*replace, "Prompt").isChecked());
    EXPECT_TRUE(test::Find<TEditN>(*replace, "KvlReplaceText").UpperCase());
}

TEST(TKvlReplaceTest, ButtonsSetTheFlagsAndTheTextsAreRemembered) {
    test::ScriptedDialogs dialogs;
    auto replace = ui::NewForm<TKvlReplace>();
    struct Case {
        const char* button;
        bool next;
        bool all;
    };
    // ReplaceAll comes last, after two uses that left NextFlag true, so its expected false also
    // shows that FormShow resets the flag.
    const Case cases[] = {{"Next", true, false}, {"Replace", true, false}, {"ReplaceAll", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        dialogs.OnForm("TKvlReplace", [&](ui::TForm& f) {
            SetText(f, "KvlFindText", "a1");
            SetText(f, "KvlReplaceText", "b2");
            test::Check(f, "Prompt", false);
            Click(f, c.button);
        });
        replace->Execute();
        EXPECT_EQ(replace->NextFlag, c.next);
        EXPECT_EQ(replace->ReplaceAllFlag, c.all);
        EXPECT_EQ(replace->FindText, "A1");
        EXPECT_EQ(replace->ReplaceText, "B2");
        // Nothing sets the box back between uses, so the person's choice lasts as long as the
        // dialog object.
        EXPECT_FALSE(test::Find<QCheckBox>(*replace, "Prompt").isChecked());
    }
}

TEST(TKvlReplaceTest, CancelForgetsTheFindTextButKeepsTheReplacement) {
    test::ScriptedDialogs dialogs;
    auto replace = ui::NewForm<TKvlReplace>();
    replace->FindText = "A1";
    replace->ReplaceText = "B2";
    dialogs.OnForm("TKvlReplace", [](ui::TForm& f) {
        // Typed but never taken over: the cancel skips TakeTexts, so ReplaceText stays B2.
        SetText(f, "KvlReplaceText", "C3");
        Click(f, "Cancle");
    });
    replace->Execute();
    EXPECT_EQ(replace->FindText, "");
    EXPECT_EQ(replace->ReplaceText, "B2");
    EXPECT_FALSE(replace->NextFlag);
    EXPECT_FALSE(replace->ReplaceAllFlag);
}

TEST(TKvlReplaceTest, OnlyNextFollowsAnEmptyFindText) {
    test::ScriptedDialogs dialogs;
    auto replace = ui::NewForm<TKvlReplace>();
    dialogs.OnForm("TKvlReplace", [](ui::TForm& f) {
        // FormShow ties only Next to FindText; the other two stay enabled with nothing to find.
        EXPECT_FALSE(Enabled(f, "Next"));
        EXPECT_TRUE(Enabled(f, "Replace"));
        EXPECT_TRUE(Enabled(f, "ReplaceAll"));
        // Enter calls NextClick itself instead of clicking the button, so NextFlag is set although
        // Next is disabled.
        SendKey(Find<TEditN>(f, "KvlFindText"), Qt::Key_Return);
    });
    replace->Execute();
    EXPECT_TRUE(replace->NextFlag);
    // The flags of one use do not survive into the next.
    dialogs.OnForm("TKvlReplace", [](ui::TForm& f) { SendKey(Find<TEditN>(f, "KvlFindText"), Qt::Key_Escape); });
    replace->Execute();
    EXPECT_FALSE(replace->NextFlag);
}

}  // namespace
}  // namespace qv
