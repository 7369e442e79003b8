// The one-modified-page rule of the definition forms: what may be edited, what `Panel` says,
// and the questions of saving, closing and abandoning with what each answer leaves.

#include <gmock/gmock.h>

#include "core/defpages/PageEditState.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"
#include "testing/MessageScript.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Pages count from 0 in this order. The first name of a pair is the one `PanelText` puts in the
// lock message, as page 0 shows with 报表标题.
PageEditState ThreePages() {
    return PageEditState({{Gb("报表标题"), Gb("标题")}, {Gb("横表头"), Gb("横表头")}, {Gb("审核公式"), Gb("审核公式")}});
}

// Reads the questions without clearing them, so a test can still look at the buttons of the same
// messages afterwards.
std::vector<std::string> Asked(const test::MessageScript& messages) {
    std::vector<std::string> texts;
    for (const test::ShownMessage& m : messages.Shown()) texts.push_back(text::ToUtf8(m.Trimmed()));
    return texts;
}

// With nothing modified every page may be edited but there is nothing to cancel. Once a page is
// modified, cancelling is offered on that page and the others are locked.
TEST(PageEditStateTest, WhileOnePageIsModifiedEveryOtherPageIsLockedAndNamesIt) {
    struct Case {
        int modified;
        int current;
        bool allowed;
        bool cancel;
        const char* panel;
    } const cases[] = {
        {PageEditState::kNoPage, 0, true, false, "允许编辑"},
        {PageEditState::kNoPage, 2, true, false, "允许编辑"},
        {1, 1, true, true, "允许编辑"},
        {1, 2, false, false, "横表头正在修改,不能编辑!"},
        {0, 1, false, false, "报表标题正在修改,不能编辑!"},
        {2, 0, false, false, "审核公式正在修改,不能编辑!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modified << " " << c.current);
        PageEditState state = ThreePages();
        if (c.modified != PageEditState::kNoPage) {
            // `MarkModified` takes no page and marks the current one, so the page has to be made
            // current first. Moving on to a locked page afterwards is allowed; just editing it is
            // not.
            state.SetCurrent(c.modified);
            state.MarkModified();
        }
        state.SetCurrent(c.current);
        EXPECT_EQ(state.EditAllowed(), c.allowed);
        EXPECT_EQ(state.CancelEnabled(), c.cancel);
        EXPECT_EQ(text::ToUtf8(state.PanelText()), c.panel);
    }
}

TEST(PageEditStateTest, ChangeEventsCountOnlyOutsideFillingAndOnAnEditablePage) {
    PageEditState state = ThreePages();
    // While the flag is set, change events come from the program filling the controls, so
    // `NoteEdit` returns false and the page stays unmodified.
    state.SetFilling(true);
    EXPECT_FALSE(state.NoteEdit()) << "filling the controls";
    EXPECT_FALSE(state.AnyModified());
    state.SetFilling(false);
    state.SetCurrent(1);
    EXPECT_TRUE(state.NoteEdit());
    EXPECT_EQ(state.Modified(), 1);
    state.SetCurrent(2);
    EXPECT_FALSE(state.NoteEdit()) << "a locked page's change events mark nothing";
    EXPECT_EQ(state.Modified(), 1);
    // A page number out of range is ignored and the current page stays 2.
    state.SetCurrent(5);
    EXPECT_EQ(state.Current(), 2) << "no such page";
    state.SetCurrent(1);
    // Clearing the modified page releases the lock, so the same edit on page 2 that was refused
    // above now counts.
    state.ClearModified();
    state.SetCurrent(2);
    EXPECT_TRUE(state.NoteEdit());
    EXPECT_EQ(state.Modified(), 2);
}

// The result is the person's answer unless it is Yes; then it is what the save gives. The page
// stops being modified only when that is `kAnswerYes`, so a failed check or a save with nothing to
// write keeps the change pending.
TEST(PageEditStateTest, SavingAsksAndOnlyAWrittenPageStopsBeingModified) {
    struct Case {
        const char* what;
        // Chooses the question: true asks plainly whether to save, false names the changed page.
        bool asked;
        int answer;      // the person's
        int written;     // what the save gives
        int result;
        bool saveRan;
        bool stillModified;
        const char* question;
    } const cases[] = {
        {"closing question, Yes, written", false, ui::mrYes, kAnswerYes, kAnswerYes, true, false, "横表头被修改,存盘吗?"},
        {"Yes, the check failed", false, ui::mrYes, kAnswerCancel, kAnswerCancel, true, true, "横表头被修改,存盘吗?"},
        {"Yes, nothing it could save", false, ui::mrYes, kAnswerNo, kAnswerNo, true, true, "横表头被修改,存盘吗?"},
        {"No", false, ui::mrNo, kAnswerYes, kAnswerNo, false, true, "横表头被修改,存盘吗?"},
        {"Cancel", false, ui::mrCancel, kAnswerYes, kAnswerCancel, false, true, "横表头被修改,存盘吗?"},
        {"存盘 asks its own question", true, ui::mrYes, kAnswerYes, kAnswerYes, true, false, "确实要存盘吗?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MessageScript messages;
        PageEditState state = ThreePages();
        state.SetCurrent(1);
        state.MarkModified();
        // The answer is queued before the call, because `SavePage` asks and gets its reply within
        // the call.
        messages.Answer(c.answer);
        bool ran = false;
        // The No and Cancel cases hand in a save that would succeed, so their results show that
        // the answer decided and the save did not run.
        EXPECT_EQ(state.SavePage(1, c.asked, [&] { ran = true; return c.written; }), c.result);
        EXPECT_EQ(ran, c.saveRan);
        EXPECT_EQ(state.AnyModified(), c.stillModified);
        EXPECT_THAT(Asked(messages), ElementsAre(c.question));
        EXPECT_EQ(messages.Shown()[0].buttons, ui::MessageButtons::YesNoCancel);
    }
}

// The modified mark belongs to one page: a successful save of page 0 must not clear the mark of
// page 1, or its changes would go unasked at closing.
TEST(PageEditStateTest, SavingAnotherPageLeavesTheModifiedOneAsItWas) {
    test::MessageScript messages;
    PageEditState state = ThreePages();
    state.SetCurrent(1);
    state.MarkModified();
    messages.Answer(ui::mrYes);
    EXPECT_EQ(state.SavePage(0, true, [] { return kAnswerYes; }), kAnswerYes);
    EXPECT_EQ(state.Modified(), 1);
}

TEST(PageEditStateTest, ClosingAsksForTheModifiedPageOnly) {
    {
        test::MessageScript messages;
        PageEditState state = ThreePages();
        // The save given here would refuse, so the true result shows that it is not consulted when
        // no page is modified.
        EXPECT_TRUE(state.MayClose([](int) { return kAnswerCancel; })) << "nothing to ask";
        EXPECT_THAT(messages.Shown(), IsEmpty());
    }
    // No closes and drops the change, Cancel stays, and Yes closes just when the save reports that
    // it wrote.
    struct Case {
        int answer;
        int written;
        bool closes;
    } const cases[] = {
        {ui::mrYes, kAnswerYes, true},
        {ui::mrYes, kAnswerCancel, false},
        {ui::mrNo, kAnswerYes, true},
        {ui::mrCancel, kAnswerYes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        test::MessageScript messages;
        PageEditState state = ThreePages();
        state.SetCurrent(2);
        state.MarkModified();
        // The current page differs from the modified one, so the question and the save must go by
        // the modified page 2, not by the page in view.
        state.SetCurrent(0);
        // Replaces the name used in the question, so it can say which part of the page was
        // changed.
        state.SetChangedName(2, Gb("(Z3)的含义文字"));
        messages.Answer(c.answer);
        // Stays -1 when the save is not called, as after No and Cancel.
        int savedPage = -1;
        EXPECT_EQ(state.MayClose([&](int page) { savedPage = page; return c.written; }), c.closes);
        EXPECT_EQ(savedPage, c.answer == ui::mrYes ? 2 : -1);
        EXPECT_THAT(Asked(messages), ElementsAre("(Z3)的含义文字被修改,存盘吗?"));
    }
}

// The queued answers are used in order: the first call gets No and returns false, the second gets
// Yes and returns true. There is no Cancel button here.
TEST(PageEditStateTest, AbandoningAsksYesOrNo) {
    test::MessageScript messages;
    messages.Answer(ui::mrNo);
    messages.Answer(ui::mrYes);
    EXPECT_FALSE(PageEditState::ConfirmAbandon());
    EXPECT_TRUE(PageEditState::ConfirmAbandon());
    EXPECT_THAT(Asked(messages), ElementsAre("数据被修改,是否放弃?", "数据被修改,是否放弃?"));
    EXPECT_EQ(messages.Shown()[0].buttons, ui::MessageButtons::YesNo);
}

}  // namespace
}  // namespace qv
