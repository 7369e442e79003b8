// The editor's caret by line and column, its reports, case conversion and Ctrl+Y.

#include "controls/richedit/KvlRichEdit.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextBlock>

#include "core/formula/FormulaLines.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using Report = std::pair<int, int>;

// Each test starts with a fresh editor whose caret reports are gathered in order. The helpers
// drive it with Qt events rather than calls to its handlers, so key and mouse input takes the same
// route as a person's.
class KvlRichEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        edit.OnLinePosChange = [this](KvlRichEdit& sender, int line, int pos) {
            EXPECT_EQ(&sender, &edit);
            reports.emplace_back(line, pos);
        };
    }

    // Press and release are sent synchronously, so their effects and reports are in place when
    // this returns. Typed characters need `text`; keys such as the arrows leave it empty.
    void Key(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(&edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(&edit, &release);
    }

    // `charIndex` counts characters, not GB2312 bytes, and `line` must exist. The point is the
    // middle of the caret's rectangle at that place, so a click there lands on that column.
    // `button` is the one that changed and `buttons` those held down, so a drag passes NoButton
    // with LeftButton held.
    void Mouse(QEvent::Type type, int line, int charIndex, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QTextCursor cursor(edit.document()->findBlockByNumber(line));
        cursor.setPosition(cursor.position() + charIndex);
        const QPointF at = edit.cursorRect(cursor).center();
        QMouseEvent event(type, at, edit.viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(edit.viewport(), &event);
    }

    // No break follows the last line, so a `count` above zero gives exactly that many lines,
    // numbered from 0.
    void Lines(int count) {
        QStringList lines;
        for (int i = 0; i < count; ++i) {
            lines << QString("LINE%1").arg(i);
        }
        edit.setPlainText(lines.join('\n'));
    }

    KvlRichEdit edit;
    // Line and column of each report, the column in GB2312 bytes.
    std::vector<Report> reports;
};

TEST_F(KvlRichEditTest, TypedLettersFollowTheCharCase) {
    edit.SetCharCase(ecUpperCase);
    Key(Qt::Key_A, "a");
    Key(Qt::Key_1, "1");
    // Committed input method text arrives in its own event, not as a key press, so it tests a
    // second way into the text.
    QInputMethodEvent chinese;
    chinese.setCommitString(QString::fromUtf8("中"));
    QCoreApplication::sendEvent(&edit, &chinese);
    edit.SetCharCase(ecLowerCase);
    Key(Qt::Key_B, "B");
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("A1中b"));
    // A and 1 take one byte each, 中 two and b one, which makes column 5 after four characters.
    EXPECT_EQ(reports.back(), Report(0, 5)) << "the Chinese character counts two bytes";

    // The handler looks for 'X' although 'x' is typed, so this also proves that the case is
    // converted before OnKeyPress is asked.
    edit.OnKeyPress = [](char& key) {
        if (key == 'X') key = 0;
    };
    edit.SetCharCase(ecUpperCase);
    Key(Qt::Key_X, "x");
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf8("A1中b")) << "a swallowed key types nothing";
}

TEST_F(KvlRichEditTest, CtrlYDeletesTheCaretLine) {
    Lines(5);
    edit.SetCurrentLine(2);
    edit.SetCurrentPosition(3);
    // Drops the reports made by placing the caret, so that the check below sees just what Ctrl+Y
    // caused.
    reports.clear();
    // Ctrl+Y arrives with control character 25 as its text, Y being the 25th letter.
    Key(Qt::Key_Y, QString(QChar(25)), Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText(), "LINE0\nLINE1\nLINE3\nLINE4");
    EXPECT_EQ(edit.GetCurrentLine(), 2);
    EXPECT_EQ(edit.GetCurrentPosition(), 0);
    // The line number stays 2 because LINE3 moves up into the gap; the column falls from 3 to 0,
    // and that makes a single report.
    EXPECT_EQ(reports, (std::vector<Report>{{2, 0}}));

    edit.SetCurrentLine(3);
    Key(Qt::Key_Y, QString(QChar(25)), Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText(), "LINE0\nLINE1\nLINE3") << "the last line goes with the break before it";
    EXPECT_EQ(edit.GetCurrentLine(), 2);

    edit.setReadOnly(true);
    Key(Qt::Key_Y, QString(QChar(25)), Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText(), "LINE0\nLINE1\nLINE3") << "read only: nothing deleted";
}

TEST_F(KvlRichEditTest, CaretIsKeptWithinTheText) {
    Lines(10);
    edit.SetCurrentLine(100);
    EXPECT_EQ(edit.GetCurrentLine(), 9);
    EXPECT_EQ(edit.GetCurrentPosition(), 0);
    edit.SetCurrentLine(-4);
    EXPECT_EQ(edit.GetCurrentLine(), 0);

    // The second line is six bytes wide: 中 covers columns 0 and 1, 文 2 and 3, A 4 and B 5. Column
    // 3 therefore falls inside 文 and goes back to 2, while column 5 lies after three characters.
    edit.setPlainText("ABCDEFGHIJKL\n" + QString::fromUtf8("中文AB"));
    edit.SetCurrentLine(0);
    edit.SetCurrentPosition(50);
    EXPECT_EQ(edit.GetCurrentPosition(), 12);
    EXPECT_EQ(edit.textCursor().positionInBlock(), 12);
    edit.SetCurrentLine(1);
    edit.SetCurrentPosition(3);
    EXPECT_EQ(edit.GetCurrentPosition(), 2) << "a column inside a character goes to its start";
    edit.SetCurrentPosition(5);
    EXPECT_EQ(edit.textCursor().positionInBlock(), 3);
    EXPECT_EQ(reports.back(), Report(1, 5));
}

TEST_F(KvlRichEditTest, ReportsOnlyChangedPositions) {
    Lines(3);
    edit.SetCurrentLine(1);
    EXPECT_EQ(reports, (std::vector<Report>{{1, 0}}));
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    // Shift moves no caret and must leave no entry between {1, 2} and {2, 2}.
    Key(Qt::Key_Shift);
    Key(Qt::Key_Down);
    EXPECT_EQ(reports, (std::vector<Report>{{1, 0}, {1, 1}, {1, 2}, {2, 2}}));
    edit.SetCurrentLine(2);
    EXPECT_EQ(reports.back(), Report(2, 0));
}

TEST_F(KvlRichEditTest, LeftButtonReportsAndRightButtonDoesNot) {
    Lines(4);
    // The editor needs a real size and layout before caret rectangles can serve as mouse
    // positions.
    edit.resize(300, 200);
    edit.show();
    Mouse(QEvent::MouseButtonPress, 2, 0, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(reports.empty());
    Mouse(QEvent::MouseButtonPress, 1, 1, Qt::LeftButton, Qt::LeftButton);
    // ASSERT stops the test here, as reading reports[0] from an empty vector would be undefined.
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0], Report(1, 1));
    Mouse(QEvent::MouseMove, 1, 3, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, 2, 2, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(reports, (std::vector<Report>{{1, 1}, {1, 3}, {2, 2}})) << "dragging reports as it goes";
    Mouse(QEvent::MouseButtonRelease, 2, 2, Qt::LeftButton, Qt::NoButton);
    Mouse(QEvent::MouseMove, 0, 1, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(reports.size(), 3U) << "moving without the button reports nothing";
}

TEST_F(KvlRichEditTest, TopLineScrollsAsFarAsTheTextAllows) {
    Lines(100);
    edit.resize(300, 120);
    edit.show();
    EXPECT_EQ(edit.GetTopLine(), 0);
    edit.SetTopLine(20);
    EXPECT_EQ(edit.GetTopLine(), 20);
    edit.SetTopLine(5);
    EXPECT_EQ(edit.GetTopLine(), 5);
    edit.SetTopLine(1000);
    // How many lines fit in the view depends on the font, so the furthest top line is checked by
    // range and not by an exact number.
    EXPECT_GT(edit.GetTopLine(), 80);
    EXPECT_LT(edit.GetTopLine(), 100);
}

TEST_F(KvlRichEditTest, TopLineOfALongTextLaidOutOnlyInPart) {
    // A long text is laid out a piece at a time; scrolling far down must not stop at the part
    // laid out so far.
    Lines(5000);
    edit.resize(300, 120);
    edit.show();
    edit.SetTopLine(4000);
    EXPECT_EQ(edit.GetTopLine(), 4000);
    edit.SetTopLine(0);
    EXPECT_EQ(edit.GetTopLine(), 0);
}

TEST_F(KvlRichEditTest, FormulaLinesGoInAndOut) {
    const std::vector<std::string> shown = {"A(1,1)>0", "2:" + Gb("数据不平"), "B(1,1)>0"};
    edit.SetGbLines(shown);
    std::vector<std::string> lines;
    ASSERT_TRUE(edit.GetGbLines(lines));
    EXPECT_EQ(lines, shown);
    FormulaParts parts;
    EXPECT_EQ(ReadFormulaFromEditor(0, lines, parts), 2);
    EXPECT_EQ(parts, (FormulaParts{"A(1,1)>0", Gb("数据不平"), ""}));

    edit.setPlainText(QString::fromUtf8("A>0\n\xF0\x9F\x98\x80"));
    // The old content shows that a failed read leaves the caller's lines untouched.
    lines = {"kept"};
    EXPECT_FALSE(edit.GetGbLines(lines)) << "a character GB2312 lacks";
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace qv
