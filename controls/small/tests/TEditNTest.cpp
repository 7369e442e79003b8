/*
 * Checks a typed edit field that filters keys as they come in and reformats its text when left.
 * Small tables run the formatting and the key filter over integer, float and text fields; there
 * DOExit is called directly, without a window. The later tests use real windows to show that
 * moving the focus triggers the same enter and exit work, and that Enter, Esc and a chosen tab
 * character reach the rest of the form. The decimal separator comes from the default locale, which
 * one test changes and puts back.
 */
#include "controls/small/TEditN.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>
#include <QtGui/QInputMethodEvent>
#include <QtWidgets/QApplication>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

// Types `chars` into `edit` one key at a time, as a person at the keyboard.
void Type(QWidget& edit, std::string_view chars) {
    for (char c : chars) {
        const bool upper = c >= 'A' && c <= 'Z';
        const int key = c >= 'a' && c <= 'z' ? c - 'a' + Qt::Key_A : c;
        test::SendKey(edit, key, upper ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

// A value still at 99 after leaving means that the field did not touch it; 0 means that it was
// set, for example after a text that could not be read.
struct ExitCase {
    const char* name;
    TEditTypes type;
    TEditAlign align;
    int length;
    int precision;
    std::string text;
    std::string shown;
    std::int32_t valueInteger;  // both values start at 99
    long double valueFloat;
};

// A minus sign counts towards the length and goes to the front: "12-" with length 5 gives "-0012".
// For a float the decimals come first: -1.5 with precision 2 is "-1.50", then zeros fill it to 7
// characters as "-001.50". Centring "abc" in 10 leaves a gap of 7, with 4 blanks in front and 3
// behind. Text that cannot be read as a number stays as it is and sets both values to 0.
TEST(TEditNTest, LeavingReformatsTheTextAndTakesItsValue) {
    const ExitCase cases[] = {
        {"zero fill", etInteger, etAlignValue, 5, 0, "12", "00012", 12, 99},
        {"negative zero fill", etInteger, etAlignValue, 5, 0, "-12", "-0012", -12, 99},
        {"trailing minus", etInteger, etAlignValue, 5, 0, "12-", "-0012", -12, 99},
        {"minus inside", etInteger, etAlignNone, 0, 0, "00-12", "-0012", -12, 99},
        {"empty zero fill", etInteger, etAlignValue, 3, 0, "", "000", 0, 99},
        {"long text kept", etInteger, etAlignValue, 3, 0, "12345", "12345", 12345, 99},
        {"not a number", etInteger, etAlignNone, 0, 0, "1#", "1#", 0, 0},
        {"beyond 32 bits", etInteger, etAlignNone, 0, 0, "2147483648", "2147483648", 0, 0},
        {"lowest 32 bits", etInteger, etAlignNone, 0, 0, "-2147483648", "-2147483648", INT32_MIN, 99},
        {"empty keeps values", etInteger, etAlignNone, 0, 0, "", "", 99, 99},
        {"decimals added", etFloat, etAlignNone, 0, 2, "3", "3.00", 99, 3},
        {"decimals cut", etFloat, etAlignNone, 0, 2, "3.14159", "3.14", 99, 3.14L},
        {"decimals padded", etFloat, etAlignNone, 0, 3, "3.1", "3.100", 99, 3.1L},
        {"empty float", etFloat, etAlignNone, 0, 2, "", "0.00", 99, 0},
        {"float zero fill", etFloat, etAlignValue, 7, 2, "-1.5", "-001.50", 99, -1.5L},
        {"float without precision", etFloat, etAlignNone, 0, 0, "2.5", "2.5", 99, 2.5L},
        {"bad float", etFloat, etAlignNone, 0, 0, "1.2.3", "1.2.3", 0, 0},
        {"centre, odd gap", etString, etAlignCenter, 10, 0, "abc", "    abc   ", 99, 99},
        {"centre, even gap", etString, etAlignCenter, 10, 0, "abcd", "   abcd   ", 99, 99},
        {"centre, gap of 3", etString, etAlignCenter, 6, 0, "abc", "  abc ", 99, 99},  // 1.5 -> 2
        {"centre counts bytes", etString, etAlignCenter, 6, 0, Gb("中"), "  " + Gb("中") + "  ", 99, 99},
        {"left trims in front", etString, etAlignLeft, 6, 0, "  ab", "ab    ", 99, 99},
        {"right pads in front", etString, etAlignRight, 6, 0, "ab ", "   ab ", 99, 99},
        {"never cut", etString, etAlignLeft, 3, 0, "abcdef", "abcdef", 99, 99},
        {"value alignment leaves text", etString, etAlignValue, 6, 0, "ab", "ab", 99, 99},
        {"empty text not padded", etString, etAlignRight, 6, 0, "", "", 99, 99},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TEditN edit;
        edit.EditType = c.type;
        edit.EditAlign = c.align;
        edit.EditLengthAlign = c.length;
        edit.EditPrecision = c.precision;
        // Starting values that no case produces by itself, so a value left alone can be told from
        // one that was set.
        edit.ValueInteger = 99;
        edit.ValueFloat = 99;
        edit.SetText(c.text);
        edit.DOExit();
        EXPECT_EQ(edit.Text(), c.shown);
        EXPECT_EQ(edit.ValueInteger, c.valueInteger);
        // Decimal fractions such as 3.14 have no exact binary form, hence the small tolerance.
        EXPECT_NEAR(static_cast<double>(edit.ValueFloat), static_cast<double>(c.valueFloat), 1e-12);
    }
}

struct TypingCase {
    const char* name;
    TEditTypes type;
    bool firstCharUpper;
    std::string keys;
    std::string shown;
};

// Refused characters vanish without disturbing the others. In "3.1,4" the comma would be a second
// separator and is dropped, giving "3.14", while in "3,5" it is the first and becomes the full
// stop. These cases count on a default locale whose separator is the full stop.
TEST(TEditNTest, KeystrokesAreFilteredByKind) {
    const TypingCase cases[] = {
        {"digits only", etInteger, false, "1x2", "12"},
        {"no # $ % or '", etInteger, false, "1#$%'2", "12"},
        {"one minus", etInteger, false, "-1-2", "-12"},
        {"no blanks", etInteger, false, "1 2", "12"},
        {"one separator", etFloat, false, "3.1,4", "3.14"},
        {"comma becomes the separator", etFloat, false, "3,5", "3.5"},
        {"float refuses letters and #", etFloat, false, "1a#2", "12"},
        {"text takes anything", etString, false, "a #1", "a #1"},
        {"first character upper-cased", etString, true, "ab", "Ab"},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TEditN edit;
        edit.EditType = c.type;
        edit.FirstCharUpper = c.firstCharUpper;
        Type(edit, c.keys);
        EXPECT_EQ(edit.Text(), c.shown);
    }
}

// Text from an input method arrives as one commit string and not as key presses, so the filter has
// to work there too: of "1中2#" an integer field keeps "12".
TEST(TEditNTest, InputMethodTextIsFilteredInNumberFields) {
    TEditN number;
    number.EditType = etInteger;
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8("1中2#"));
    QApplication::sendEvent(&number, &composed);
    EXPECT_EQ(number.Text(), "12");
    // Its EditType is left at the default, which takes the whole string. The same event object can
    // be sent again because sendEvent does not take ownership.
    TEditN text;
    QApplication::sendEvent(&text, &composed);
    EXPECT_EQ(text.Text(), Gb("1中2#"));
}

TEST(TEditNTest, BackspaceAndEscEditTheText) {
    TEditN edit;
    edit.EditType = etInteger;
    Type(edit, "123");
    test::SendKey(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.Text(), "12");
    // Esc empties the whole field, not just the last character.
    test::SendKey(edit, Qt::Key_Escape);
    EXPECT_EQ(edit.Text(), "");
}

TEST(TEditNTest, UpperCaseEditUpperCasesTypedAndLoadedText) {
    TEditN edit;
    edit.SetUpperCase(true);
    Type(edit, "ab");
    EXPECT_EQ(edit.Text(), "AB");
    // The Latin letter is raised, while the bytes of the Chinese character must come through
    // unchanged.
    edit.SetText("x" + Gb("中"));
    EXPECT_EQ(edit.Text(), "X" + Gb("中"));
}

// Calls the enter and exit methods directly, so the colours and the order of the events are
// checked without a window.
TEST(TEditNTest, ColourFollowsTheFocusAndEventsFire) {
    TEditN edit;
    EXPECT_EQ(edit.Color(), ui::clSilver);
    std::vector<std::string> events;
    edit.OnEnter = [&] { events.push_back("enter"); };
    edit.OnExit = [&] { events.push_back("exit " + edit.Text()); };
    edit.EditType = etInteger;
    edit.EditAlign = etAlignValue;
    edit.EditLengthAlign = 3;
    edit.DOEnter();
    EXPECT_EQ(edit.Color(), ui::clWhite);
    edit.SetText("7");
    edit.DOExit();
    EXPECT_EQ(edit.Color(), ui::clSilver);
    // OnExit sees the text as reformatted.
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit 007"}));
}

// A window with two typed edits, active, the focus in the first.
struct TwoEdits {
    QWidget window;
    // Made without a parent; the layout on the window takes them in, and the window then deletes
    // them.
    TEditN* first = new TEditN;
    TEditN* second = new TEditN;
    TwoEdits() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        // Only in an active window does setFocus give the focus at once, and the tests rely on the
        // first edit having entered already.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus();
    }
};

// No DOExit call here: the change of focus alone must turn "2" into "2.0", take the value and swap
// the colours.
TEST(TEditNTest, MovingTheFocusRunsEnterAndExit) {
    TwoEdits w;
    w.first->EditType = etFloat;
    w.first->EditPrecision = 1;
    EXPECT_EQ(w.first->Color(), ui::clWhite);
    Type(*w.first, "2");
    w.second->setFocus();
    EXPECT_EQ(w.first->Text(), "2.0");
    // 2.0 is exact in binary, so no tolerance is needed.
    EXPECT_EQ(w.first->ValueFloat, 2.0L);
    EXPECT_EQ(w.first->Color(), ui::clSilver);
    EXPECT_EQ(w.second->Color(), ui::clWhite);
}

TEST(TEditNTest, TheTabCharacterMovesToTheNextControl) {
    TwoEdits w;
    // Return now acts as the tab character: it moves the focus on and leaves no trace in the text.
    w.first->EditKeyByTab = '\r';
    Type(*w.first, "5");
    test::SendKey(*w.first, Qt::Key_Return);
    EXPECT_TRUE(w.second->hasFocus());
    EXPECT_EQ(w.first->Text(), "5");
    // With the default, Enter stays in the field.
    test::SendKey(*w.second, Qt::Key_Return);
    EXPECT_TRUE(w.second->hasFocus());
}

// The filter of a number field must not swallow Enter and Esc, or the default and cancel buttons
// would never see them.
TEST(TEditNTest, EnterAndEscReachTheFormsButtonsFromANumberField) {
    ui::TForm form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new TEditN;
    edit->EditType = etInteger;
    layout->addWidget(edit);
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    layout->addWidget(ok);
    auto* cancel = new QPushButton("Cancel");
    layout->addWidget(cancel);
    form.SetCancelButton(cancel);
    int oks = 0;
    int cancels = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    Type(*edit, "42");
    test::SendKey(*edit, Qt::Key_Return);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(edit->Text(), "42");
    // Esc does two things here: it clicks the cancel button and empties the field.
    test::SendKey(*edit, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(edit->Text(), "");
}

TEST(TEditNTest, DecimalSeparatorFollowsTheNumberFormat) {
    // A default-constructed QLocale holds the current default. That default is shared by the whole
    // process, so it is put back at the end for the tests that follow.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        TEditN edit;
        edit.EditType = etFloat;
        edit.EditPrecision = 2;
        EXPECT_EQ(edit.DecimalSeparator(), ',');
        // A typed full stop is turned into the comma. The same text loaded through SetText below
        // is not converted, cannot be read as a number and gives 0.
        Type(edit, "1.5");
        EXPECT_EQ(edit.Text(), "1,5");
        edit.DOExit();
        EXPECT_EQ(edit.Text(), "1,50");
        EXPECT_EQ(edit.ValueFloat, 1.5L);
        // A full stop is no separator in this format.
        edit.SetText("1.5");
        edit.DOExit();
        EXPECT_EQ(edit.ValueFloat, 0.0L);
    }
    QLocale::setDefault(previous);
}

}  // namespace
}  // namespace qv
