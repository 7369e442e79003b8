/*
 * Sends Qt key, mouse, wheel, scroll bar, timer and paint work to a control and checks what
 * reaches the virtuals of TCustomControl. Recorder overrides those virtuals and appends a line of
 * text for a call, so a test can compare the list with the calls it expects, order included. Its
 * public flags steer how the overrides respond, so they have to be set before the event is sent.
 * The key table test needs no control: it calls KeyCode, KeyChars and ShiftState on events built
 * by hand.
 */
#include "platform/ui/TCustomControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "testing/ScriptedDialogs.h"

namespace qv::ui {
namespace {

using ::testing::ElementsAre;

// Records every virtual the layer calls, as "name args".
class Recorder : public TCustomControl {
public:
    explicit Recorder(QWidget* parent = nullptr) : TCustomControl(parent) {
        SetTabStop(true);
        resize(120, 80);
    }
    std::vector<std::string> calls;
    // Zero consumes nothing, since no key sent here has code 0.
    Word consumeKey = 0;
    bool wantTabs = false;
    // When false, Scroll records the request and leaves the bar alone, as a control that refuses
    // to scroll would.
    bool acceptScroll = false;
    bool throwInPaint = false;
    bool handleWheel = true;

protected:
    // The throw comes before any drawing. Otherwise a navy square starts at 10,10, which gives
    // PaintDrawsThroughTheCanvas a pixel to sample at 15,15.
    void Paint() override {
        if (throwInPaint) throw std::runtime_error(Gb("绘制出错"));
        Canvas().Brush.Color = clNavy;
        Canvas().FillRect(Rect(10, 10, 20, 20));
    }
    // The key is recorded before it is zeroed, so a consumed key still shows its code: with
    // consumeKey 'Q' the list gets "down 81 0" and the caller gets 0 back.
    void KeyDown(Word& key, TShiftState shift) override {
        calls.push_back("down " + std::to_string(key) + " " + std::to_string(shift.Bits()));
        if (key == consumeKey) key = 0;
    }
    void KeyPress(char& key) override { calls.push_back(std::string("press ") + key); }
    void KeyUp(Word& key, TShiftState) override { calls.push_back("up " + std::to_string(key)); }
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
        calls.push_back("mdown " + std::to_string(b) + " " + std::to_string(s.Bits()) + " " + std::to_string(x) + "," +
                        std::to_string(y));
    }
    void MouseMove(TShiftState s, int x, int y) override {
        calls.push_back("move " + std::to_string(s.Bits()) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    // The shift state is not recorded, so expectations on "mup" lines say nothing about it.
    void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
        calls.push_back("mup " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    // The return value is what decides whether the wheel event counts as handled.
    bool DoMouseWheelDown(TShiftState, TPoint) override {
        calls.push_back("wheeldown");
        return handleWheel;
    }
    void Scroll(TScrollBarKind bar, TScrollCode code, int pos) override {
        // End-of-scroll notices are dropped, so the list holds only requests that name a new
        // position.
        if (code == scEndScroll) return;
        calls.push_back("scroll " + std::to_string(bar) + " " + std::to_string(code) + " " + std::to_string(pos));
        if (acceptScroll) SetScrollPos(bar, pos);
    }
    void TimerTick(int id) override { calls.push_back("timer " + std::to_string(id)); }
    bool WantTabs() const override { return wantTabs; }
};

// Takes a position local to w and derives the global one from it. sendEvent delivers at once, so
// the calls are recorded when this returns. The buttons argument is the state after the event: a
// release of the only button passes NoButton.
void SendMouse(QWidget& w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint at,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, at, w.mapToGlobal(at), button, buttons, mods);
    QApplication::sendEvent(&w, &e);
}

// The keypad modifier separates keys that share a Qt code: a plain 7 is '7', while 5 on the keypad
// is VK_NUMPAD0 + 5. Backtab is Qt's own key for Shift+Tab and has to come back as plain VK_TAB.
TEST(KeysTest, QtKeysMapToVirtualKeyCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        Word expected;
    };
    const Case cases[] = {
        {Qt::Key_A, {}, 'A'},           {Qt::Key_Z, Qt::ShiftModifier, 'Z'}, {Qt::Key_7, {}, '7'},
        {Qt::Key_F1, {}, VK_F1},        {Qt::Key_F12, {}, VK_F12},           {Qt::Key_Return, {}, VK_RETURN},
        {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN}, {Qt::Key_Escape, {}, VK_ESCAPE},
        {Qt::Key_Left, {}, VK_LEFT},    {Qt::Key_PageDown, {}, VK_NEXT},     {Qt::Key_Delete, {}, VK_DELETE},
        {Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD0 + 5}, {Qt::Key_Period, Qt::KeypadModifier, VK_DECIMAL},
        {Qt::Key_Period, {}, VK_OEM_PERIOD}, {Qt::Key_Minus, {}, VK_OEM_MINUS}, {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB},
    };
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(KeyCode(e), c.expected) << c.key;
    }
    EXPECT_EQ(KeyChars(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, {})), "\r");
    EXPECT_EQ(KeyChars(QKeyEvent(QEvent::KeyPress, Qt::Key_A, {}, "a")), "a");
    // One Chinese character is two bytes in GB2312, so a single key press can give more than one
    // char.
    EXPECT_EQ(KeyChars(QKeyEvent(QEvent::KeyPress, 0, {}, QString::fromUtf8("张"))), Gb("张"));
    EXPECT_EQ(KeyChars(QKeyEvent(QEvent::KeyPress, Qt::Key_F2, {})), "");
    // Ctrl+letter types its control character whatever text the event carries; with Alt it does not.
    EXPECT_EQ(KeyChars(QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "c")), "\x03");
    // This event carries no text at all, so the code must come from the letter: V is the 22nd,
    // which is 0x16.
    EXPECT_EQ(KeyChars(QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier)), "\x16");
    EXPECT_EQ(KeyChars(QKeyEvent(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, "c")), "c");
    const TShiftState s = ShiftState(Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton);
    EXPECT_TRUE(s.Contains(ssShift));
    EXPECT_TRUE(s.Contains(ssCtrl));
    EXPECT_TRUE(s.Contains(ssLeft));
    EXPECT_FALSE(s.Contains(ssAlt));
}

// Consuming Q in KeyDown suppresses its "press" line but not its "up" line. Shift+Down has no
// "press" line either, because an arrow key types no character.
TEST(TCustomControlTest, KeysReachTheVirtualsAndAConsumedKeyTypesNothing) {
    Recorder c;
    c.show();
    c.consumeKey = 'Q';
    test::SendKey(c, Qt::Key_A);
    test::SendKey(c, Qt::Key_Q);
    test::SendKey(c, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_THAT(c.calls, ElementsAre("down 65 0", "press a", "up 65", "down 81 0", "up 81",
                                     "down 40 " + std::to_string(ssShift), "up 40"));
}

TEST(TCustomControlTest, TabIsAKeyOnlyForControlsThatWantIt) {
    for (bool want : {true, false}) {
        SCOPED_TRACE(want);
        QWidget window;
        auto* c = new Recorder(&window);
        // Gives Tab another widget to move the focus to when the control does not want the key.
        auto* other = new QPushButton("next", &window);
        other->move(0, 100);
        c->wantTabs = want;
        window.show();
        c->setFocus();
        test::SendKey(*c, Qt::Key_Tab);
        // The empty check must come first, because front() on an empty vector is undefined and a
        // Tab that only moves the focus may record nothing.
        const bool gotTab = !c->calls.empty() && c->calls.front() == "down 9 0";
        EXPECT_EQ(gotTab, want);
    }
}

// The control sees Esc as key 27 and leaves it unconsumed, and the form then clicks its cancel
// button, which ends ShowModal with mrCancel.
TEST(TCustomControlTest, EscNotConsumedGoesOnToTheFormsCancelButton) {
    test::ScriptedDialogs dialogs;
    TForm form;
    auto* control = new Recorder(&form);
    auto* cancel = new QPushButton("Cancel", &form);
    cancel->setObjectName("Cancel");
    cancel->move(0, 100);
    form.SetButtonResult(cancel, mrCancel);
    form.SetCancelButton(cancel);
    dialogs.OnForm("TForm", [control](TForm&) {
        control->setFocus();
        test::SendKey(*control, Qt::Key_Escape);
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_THAT(control->calls, ::testing::Contains("down 27 0"));
}

TEST(TCustomControlTest, MouseEventsCarryButtonShiftStateAndClientPosition) {
    Recorder c;
    c.show();
    // A scroll area gets its mouse events through the viewport, so they are sent there and not to
    // the control itself.
    QWidget& v = *c.viewport();
    SendMouse(v, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 6}, Qt::ShiftModifier);
    SendMouse(v, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {7, 8});
    SendMouse(v, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {9, 10});
    // A double click has no virtual of its own: it arrives as MouseDown with ssDouble added to the
    // shift state.
    SendMouse(v, QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, {1, 2});
    const auto left = std::to_string(ssLeft);
    EXPECT_THAT(c.calls, ElementsAre("mdown 0 " + std::to_string(ssShift | ssLeft) + " 5,6", "move " + left + " 7,8",
                                     "mup 0 9,10", "mdown 1 " + std::to_string(ssRight | ssDouble) + " 1,2"));
}

// Both runs record the same two requests, 11 for one line down from 10 and then 127 for the
// maximum. Only the final position differs: a control that never calls SetScrollPos finds its bar
// still at 10.
TEST(TCustomControlTest, ScrollBarsMoveOnlyWhereTheControlPutsThem) {
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        Recorder c;
        c.acceptScroll = accept;
        c.SetScrollBars(ssVertical);
        c.SetScrollRange(sbVertical, 0, 127);
        c.SetScrollPos(sbVertical, 10);
        c.show();
        c.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        c.verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        EXPECT_THAT(c.calls, ElementsAre("scroll 1 " + std::to_string(scLineDown) + " 11",
                                         "scroll 1 " + std::to_string(scBottom) + " 127"));
        EXPECT_EQ(c.ScrollPos(sbVertical), accept ? 127 : 10);
    }
}

TEST(TCustomControlTest, WheelGoesToTheVirtualsAndUnhandledGoesOn) {
    Recorder c;
    c.show();
    for (bool handled : {true, false}) {
        c.handleWheel = handled;
        // An angle delta of -120 is one wheel notch towards the user, hence DoMouseWheelDown. An
        // event left unaccepted is one that Qt may offer to the parent widget.
        QWheelEvent e(QPointF(5, 5), c.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(c.viewport(), &e);
        EXPECT_EQ(e.isAccepted(), handled);
    }
    EXPECT_THAT(c.calls, ElementsAre("wheeldown", "wheeldown"));
}

TEST(TCustomControlTest, TimersTickThroughTheLoopUntilStopped) {
    Recorder c;
    c.StartTimer(1, 5);
    QElapsedTimer clock;
    // The five second limit lets a timer that never ticks fail the assertion below instead of
    // hanging the test.
    clock.start();
    while (c.calls.size() < 2 && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    c.StopTimer(1);
    ASSERT_GE(c.calls.size(), 2u);
    EXPECT_EQ(c.calls.front(), "timer 1");
    // Ticks from before StopTimer are discarded here, so a single call recorded in the next 30 ms
    // means the timer is still running.
    c.calls.clear();
    clock.restart();
    while (clock.elapsed() < 30) QCoreApplication::processEvents();
    EXPECT_TRUE(c.calls.empty());
}

TEST(TCustomControlTest, PaintDrawsThroughTheCanvas) {
    Recorder c;
    c.SetColor(clWhite);
    // grab renders the control into a pixmap, so the test needs no visible window.
    const QImage image = c.grab().toImage();
    EXPECT_EQ(image.pixelColor(15, 15), QColor(0, 0, 128));
}

TEST(TCustomControlTest, ExceptionInPaintIsShownAfterThePaint) {
    test::ScriptedDialogs dialogs;
    // The answer is queued before the message box can open, since the box takes it while
    // processEvents runs.
    dialogs.Answer(mrOk);
    Recorder c;
    c.throwInPaint = true;
    c.grab();
    EXPECT_TRUE(dialogs.Messages().empty());  // not from inside the paint
    // Cleared before events are processed, so that a further paint cannot throw again and add a
    // second message.
    c.throwInPaint = false;
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, Gb("绘制出错"));
}

}  // namespace
}  // namespace qv::ui
