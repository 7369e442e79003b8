/*
 * Runs modal forms from scripts and checks their results, closing, key preview, error messages,
 * help requests and the application's main loop. ShowModal blocks, so a test first registers a
 * script with ScriptedDialogs; the script then runs inside the modal loop, finds controls by
 * object name and has to get the form closed. TNameForm records its handlers and the keys it
 * previews, and its flags let a test refuse a close or swallow a key. CaptureFailures collects
 * test failures as strings, which lets misuse of the scripts be tested as well.
 */
#include "platform/ui/TForm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"

namespace qv::ui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A small form: a name, OK and Cancel, and a record of the handlers that ran.
class TNameForm : public TForm {
public:
    // Scripts look controls up by object name, so those names are part of what the tests rely on.
    // Without withCancelButton the Cancel button still exists and still gives mrCancel when
    // clicked; only its tie to Esc is missing.
    explicit TNameForm(bool withCancelButton = true) {
        SetCaption(Gb("输入名称"));
        SetClientSize(300, 100);
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName("Edit1");
        OK = new QPushButton("OK", this);
        OK->setObjectName("OK");
        OK->setDefault(true);
        SetButtonResult(OK, mrOk);
        Cancel = new QPushButton("Cancel", this);
        Cancel->setObjectName("Cancel");
        SetButtonResult(Cancel, mrCancel);
        if (withCancelButton) SetCancelButton(Cancel);
        Boom = new QPushButton("Boom", this);
        Boom->setObjectName("Boom");
        // Lets an exception leave a click handler, for the test that expects it to be shown while
        // the form stays open.
        connect(Boom, &QPushButton::clicked, this, [] { throw std::runtime_error(Gb("处理出错")); });
    }

    std::string Name() const { return FromQString(Edit1->text()); }

    // The form is the Qt parent of these widgets and deletes them, so the pointers are good only
    // as long as the form lives.
    QLineEdit* Edit1;
    QPushButton* OK;
    QPushButton* Cancel;
    QPushButton* Boom;
    std::vector<std::string> calls;
    bool allowClose = true;
    std::vector<Word> keysDown;
    // Collected before consumeChar is applied, so a swallowed character is listed here though the
    // edit never receives it.
    std::string charsPressed;
    Word consumeKey = 0;
    char consumeChar = 0;

protected:
    void FormCreate() override { calls.push_back("create"); }
    void FormShow() override { calls.push_back("show"); }
    // Runs before FormClose. A false canClose keeps the form on screen with its modal result still
    // mrNone.
    void FormCloseQuery(bool& canClose) override {
        calls.push_back("closequery");
        canClose = allowClose;
    }
    void FormClose(TCloseAction& action) override { calls.push_back("close"); }
    void FormKeyDown(Word& key, TShiftState shift) override {
        keysDown.push_back(key);
        if (key == consumeKey) key = 0;
    }
    void FormKeyPress(char& key) override {
        charsPressed += key;
        if (key == consumeChar) key = 0;
    }
};

QV_REGISTER_FORM(TNameForm)

TEST(TFormTest, ScriptDrivesModalFormAndCallerReadsResult) {
    test::ScriptedDialogs dialogs;
    // The body runs later, from inside ShowModal, which is why it can expect the form to be
    // visible and in its modal loop.
    dialogs.OnForm("TNameForm", [](TForm& form) {
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.InModalLoop());
        test::SetText(form, "Edit1", Gb("张三"));
        test::Click(form, "OK");
    });
    auto form = NewForm<TNameForm>();
    // NewForm has run FormCreate by the time it returns, so "create" is recorded before the form
    // is ever shown.
    EXPECT_THAT(form->calls, ElementsAre("create"));

    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->ModalResult(), mrOk);
    // Closing hides the form and does not destroy it, so the caller can still read what was typed.
    EXPECT_EQ(form->Name(), Gb("张三"));
    EXPECT_FALSE(form->isVisible());
    // A button with a modal result goes through the close query too, not just a call to Close.
    EXPECT_THAT(form->calls, ElementsAre("create", "show", "closequery", "close"));
    EXPECT_THAT(dialogs.Forms(), ElementsAre("TNameForm"));
    EXPECT_EQ(form->Caption(), Gb("输入名称"));

    // Shown again: FormCreate does not run twice, the result starts afresh.
    dialogs.OnForm("TNameForm", [](TForm& form) { test::Click(form, "Cancel"); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_EQ(std::count(form->calls.begin(), form->calls.end(), "create"), 1);
}

// With a cancel button, Esc closes the form, the visibility check skips OK and the result is
// mrCancel. Without one, the form is still open after Esc, so the script clicks OK and the result
// is mrOk.
TEST(TFormTest, EscClicksTheCancelButtonOnlyWhenTheFormHasOne) {
    struct Case {
        bool cancelButton;
        int expected;
    };
    for (const Case c : {Case{true, mrCancel}, Case{false, mrOk}}) {
        SCOPED_TRACE(c.cancelButton);
        test::ScriptedDialogs dialogs;
        dialogs.OnForm("TNameForm", [](TForm& form) {
            test::SendKey(test::Find<QLineEdit>(form, "Edit1"), Qt::Key_Escape);
            // Without a cancel button Esc leaves the form open and the script goes on.
            if (form.isVisible()) test::Click(form, "OK");
        });
        TNameForm form(c.cancelButton);
        EXPECT_EQ(form.ShowModal(), c.expected);
    }
}

// One script makes both attempts. The refused Close must leave no result behind, or the modal loop
// would end there; the second Close then gives mrCancel.
TEST(TFormTest, CloseGivesCancelUnlessCloseQueryRefuses) {
    test::ScriptedDialogs dialogs;
    dialogs.OnForm("TNameForm", [](TForm& form) {
        auto& f = static_cast<TNameForm&>(form);
        f.allowClose = false;
        f.Close();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.ModalResult(), mrNone);
        f.allowClose = true;
        f.Close();
    });
    TNameForm form;
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

// F5 is the telling key for "once": the line edit passes it up to its parents, so the form meets
// it a second time on the way and must not preview it again.
TEST(TFormTest, KeyPreviewShowsEachKeyToTheFormOnceBeforeTheControl) {
    for (bool preview : {true, false}) {
        SCOPED_TRACE(preview);
        test::ScriptedDialogs dialogs;
        TNameForm form;
        form.SetKeyPreview(preview);
        form.consumeChar = 'x';
        dialogs.OnForm("TNameForm", [](TForm& f) {
            auto& edit = test::Find<QLineEdit>(f, "Edit1");
            edit.setFocus();
            test::SendKey(edit, Qt::Key_X);
            test::SendKey(edit, Qt::Key_Y);
            test::SendKey(edit, Qt::Key_F5);  // the line edit leaves it to its parents
            test::Click(f, "OK");
        });
        ASSERT_EQ(form.ShowModal(), mrOk);
        if (preview) {
            EXPECT_EQ(FromQString(form.Edit1->text()), "y");  // 'x' consumed by the form
            // Key codes are those of the keys, so a typed x is 'X' here and 'x' in charsPressed.
            // VK_F1 + 4 is F5. Consuming a character does not remove its key from this list.
            EXPECT_THAT(form.keysDown, ElementsAre(Word('X'), Word('Y'), VK_F1 + 4));
            EXPECT_EQ(form.charsPressed, "xy");
        } else {
            // consumeChar is 'x' in this run too, yet the x arrives, because without preview the
            // form is not asked.
            EXPECT_EQ(FromQString(form.Edit1->text()), "xy");
            EXPECT_TRUE(form.keysDown.empty());
        }
    }
}

// The window system hands each key press over in the same memory. A key that a control left to its
// parents and the next key, pressed on one of those parents, are two keys: the form previews both.
TEST(TFormTest, KeyPreviewTellsANewKeyFromTheLastOneGoingUpToTheParents) {
    test::ScriptedDialogs dialogs;
    // Built without a cancel button, so Esc is an ordinary key here and the form stays open for
    // the click on OK.
    TNameForm form(false);
    form.SetKeyPreview(true);
    // Sits between the form and the edit, so that it is a parent of the edit and can also take
    // keys itself.
    auto* panel = new QWidget(&form);
    panel->setFocusPolicy(Qt::StrongFocus);
    form.Edit1->setParent(panel);
    dialogs.OnForm("TNameForm", [&](TForm& f) {
        // emplace destroys the old event and builds the next in the same storage, so each press
        // has the same address. A preview that told keys apart by address alone would take F6 for
        // the Y before it and skip it.
        std::optional<QKeyEvent> press;
        auto key = [&](QWidget& to, int qtKey, const QString& text) {
            press.emplace(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
            QApplication::sendEvent(&to, &*press);
            QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
            QApplication::sendEvent(&to, &release);
        };
        form.Edit1->setFocus();
        key(*form.Edit1, Qt::Key_Y, QStringLiteral("y"));  // taken by the line edit
        panel->setFocus();
        key(*panel, Qt::Key_F6, {});  // left to the form
        key(*panel, Qt::Key_Escape, QStringLiteral("\x1b"));
        test::Click(f, "OK");
    });
    ASSERT_EQ(form.ShowModal(), mrOk);
    // VK_F1 + 5 is F6, which types nothing, so it appears here but not in charsPressed.
    EXPECT_THAT(form.keysDown, ElementsAre(Word('Y'), VK_F1 + 5, VK_ESCAPE));
    EXPECT_EQ(form.charsPressed, "y\x1b");
}

// ShowModal must return by itself with mrCancel, since nobody is there to close the form. The
// failure is captured, which keeps it from failing this test.
TEST(TFormTest, UnscriptedFormFailsTheTestAtOnceWithCancel) {
    test::ScriptedDialogs dialogs;
    TNameForm form;
    int result = mrNone;
    const auto failures = test::CaptureFailures([&] { result = form.ShowModal(); });
    EXPECT_EQ(result, mrCancel);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], HasSubstr("TNameForm"));
    EXPECT_FALSE(form.isVisible());
}

// A script for a form that never opened is a test that cannot have seen its form: it fails, as an
// answer left unused does, whether the script was still registered at the end or replaced unused.
TEST(TFormTest, ScriptForAFormThatNeverOpenedFailsTheTest) {
    // The ScriptedDialogs object lives inside the lambda because a script left unused is reported
    // when that object goes away, and that has to happen while failures are being captured.
    const auto neverShown = test::CaptureFailures([] {
        test::ScriptedDialogs dialogs;
        dialogs.OnForm("TNameForm", [](TForm& f) { test::Click(f, "OK"); });
    });
    ASSERT_EQ(neverShown.size(), 1u);
    EXPECT_THAT(neverShown[0], HasSubstr("TNameForm"));
    EXPECT_THAT(neverShown[0], HasSubstr("never shown"));

    // The single failure belongs to the first script, replaced before any form used it. The second
    // one runs and closes the form with mrOk.
    const auto replacedUnused = test::CaptureFailures([] {
        test::ScriptedDialogs dialogs;
        dialogs.OnForm("TNameForm", [](TForm& f) { test::Click(f, "Cancel"); });
        dialogs.OnForm("TNameForm", [](TForm& f) { test::Click(f, "OK"); });
        TNameForm form;
        EXPECT_EQ(form.ShowModal(), mrOk);
    });
    ASSERT_EQ(replacedUnused.size(), 1u);
    EXPECT_THAT(replacedUnused[0], HasSubstr("TNameForm"));

    // A script stays registered after its first use: one registration serves both forms, and no
    // failure is raised.
    const auto shownTwice = test::CaptureFailures([] {
        test::ScriptedDialogs dialogs;
        dialogs.OnForm("TNameForm", [](TForm& f) { test::Click(f, "OK"); });
        TNameForm first, second;
        first.ShowModal();
        second.ShowModal();
    });
    EXPECT_THAT(shownTwice, ::testing::IsEmpty());
}

// The script returns without closing the form, so ShowModal has to report that and close the form
// itself.
TEST(TFormTest, ScriptThatLeavesTheFormOpenFailsInsteadOfHanging) {
    test::ScriptedDialogs dialogs;
    dialogs.OnForm("TNameForm", [](TForm&) {});
    TNameForm form;
    const auto failures = test::CaptureFailures([&] { form.ShowModal(); });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], HasSubstr("still open"));
    EXPECT_FALSE(form.isVisible());
}

TEST(TFormTest, ScriptUsingAMissingOrDisabledControlFails) {
    test::ScriptedDialogs dialogs;
    TNameForm form;
    form.OK->setEnabled(false);
    dialogs.OnForm("TNameForm", [](TForm& f) {
        test::Click(f, "OK");  // disabled: a person could not click it
    });
    const auto failures = test::CaptureFailures([&] { form.ShowModal(); });
    // Contains is used because the failed click also leaves the form open, which can add a failure
    // of its own.
    EXPECT_THAT(failures, ::testing::Contains(HasSubstr("disabled")));
    // The first script has already run, so replacing it here does not count as dropping an unused
    // one.
    dialogs.OnForm("TNameForm", [](TForm& f) { test::Click(f, "NoSuchButton"); });
    const auto more = test::CaptureFailures([&] { form.ShowModal(); });
    EXPECT_THAT(more, ::testing::Contains(HasSubstr("no control named NoSuchButton")));
}

TEST(TFormTest, ExceptionInAHandlerIsShownAndTheLoopGoesOn) {
    test::ScriptedDialogs dialogs;
    Application->SetTitle(Gb("测试程序"));
    // This answers the error box, which opens while the script is still running, so it must be
    // queued before ShowModal.
    dialogs.Answer(mrOk);
    dialogs.OnForm("TNameForm", [](TForm& f) {
        test::SendClick(test::Find<QPushButton>(f, "Boom"));
        EXPECT_TRUE(f.isVisible());
        test::Click(f, "OK");
    });
    TNameForm form;
    EXPECT_EQ(form.ShowModal(), mrOk);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    const test::ShownMessage& m = dialogs.Messages()[0];
    EXPECT_EQ(m.text, Gb("处理出错"));
    // The title of the box is the application's, not the caption of the form whose handler threw.
    EXPECT_EQ(m.title, Gb("测试程序"));
    EXPECT_EQ(m.icon, MessageIcon::Stop);
    EXPECT_EQ(m.buttons, MessageButtons::Ok);
}

TEST(TFormTest, ExceptionEscapingStartUpIsShownAndEndsTheProgram) {
    test::ScriptedDialogs dialogs;
    dialogs.Answer(mrOk);
    // The exception must not pass out of RunGuarded: it becomes a message box and a nonzero exit
    // code.
    const int code = Application->RunGuarded([] { throw std::runtime_error(Gb("启动失败")); });
    EXPECT_NE(code, 0);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, Gb("启动失败"));
    EXPECT_EQ(dialogs.Messages()[0].icon, MessageIcon::Stop);
}

// A type of its own, so that dynamic_cast can tell this test's main form from any other form that
// became the main one.
class TMainForm : public TNameForm {};

TEST(TFormTest, RunShowsTheFirstFormCreatedAndEndsWhenItCloses) {
    test::ScriptedDialogs dialogs;
    // The application keeps its first form as the main form for good (a repeated run of this
    // test in the same process finds it made).
    TMainForm* main = dynamic_cast<TMainForm*>(Application->MainForm());
    if (main == nullptr) {
        ASSERT_EQ(Application->MainForm(), nullptr);
        Application->CreateForm(main);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(Application->MainForm(), main);
        EXPECT_THAT(main->calls, ElementsAre("create"));
        // A later form must not displace the first one as the main form.
        TNameForm* second = nullptr;
        Application->CreateForm(second);
        EXPECT_EQ(Application->MainForm(), main);
    }
    // Drops "create", or whatever an earlier run in this process recorded, so the final list
    // covers this Run only.
    main->calls.clear();
    // Run blocks until the main form closes, so the close is queued beforehand and fires once the
    // event loop is turning.
    QTimer::singleShot(0, main, [main] {
        EXPECT_TRUE(main->isVisible());
        main->Close();
    });
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_THAT(main->calls, ElementsAre("show", "closequery", "close"));
}

// Three steps give two requests: the direct call asks for 10010, F1 on the first form asks for
// 11000, and F1 on the form without a help context adds nothing. The help file is set first
// because both requests carry it.
TEST(TFormTest, HelpAsksForTheTopicOfTheApplicationOrTheForm) {
    test::MachineRoot machine;
    test::ScriptedDialogs dialogs;
    const std::string help = "C:\\SOUR\\qvhelp\\Duv.hlp";
    Application->SetHelpFile(help);
    EXPECT_TRUE(Application->HelpContext(10010));
    // F1 on a form with a help context asks for its topic; on one without, for none.
    dialogs.OnForm("TNameForm", [](TForm& f) {
        test::SendKey(test::Find<QLineEdit>(f, "Edit1"), Qt::Key_F1);
        test::Click(f, "OK");
    });
    TNameForm withHelp;
    withHelp.SetHelpContext(11000);
    withHelp.ShowModal();
    TNameForm withoutHelp;
    withoutHelp.ShowModal();
    EXPECT_THAT(dialogs.HelpRequests(), ElementsAre(HelpRequest{help, 10010}, HelpRequest{help, 11000}));
    EXPECT_TRUE(dialogs.Messages().empty());
}

// The class sits in an unnamed namespace inside qv::ui, and none of that may appear in the name,
// since scripts are registered under the bare one.
TEST(TFormTest, ClassNameIsTheUnqualifiedClassName) {
    TNameForm form;
    EXPECT_EQ(form.ClassName(), "TNameForm");
}

}  // namespace
}  // namespace qv::ui
