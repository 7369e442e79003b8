#include "controls/tray/TTrayComp.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QWidget>

#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

// What the icon asked of the notification area; outlives the area, which the icon owns.
struct ShellLog {
    int adds = 0;
    int removes = 0;
    bool shown = false;
    QString tip;
};

class FakeShell : public TrayShell {
public:
    explicit FakeShell(ShellLog& log) : log_(log) {}
    bool Add(const QIcon&, const QString& tip) override {
        ++log_.adds;
        log_.shown = true;
        log_.tip = tip;
        return true;
    }
    void Modify(const QIcon&, const QString& tip) override {
        // The component already calls Modify from its constructor, before any Add; such a tip is
        // dropped, as the interface asks.
        if (log_.shown) log_.tip = tip;
    }
    void Remove() override {
        ++log_.removes;
        log_.shown = false;
    }
    // OnMouse is set by the component's constructor, so this works only once the component exists.
    void Mouse(TrayMouse action) { OnMouse(action); }

private:
    ShellLog& log_;
};

struct TrayFixture : ::testing::Test {
    TrayFixture() {
        auto owned = std::make_unique<FakeShell>(log);
        // The raw pointer is taken before ownership moves to the component. It is good only while
        // tray lives and dangles after tray.reset().
        shell = owned.get();
        window.show();
        tray = std::make_unique<TTrayComp>(window, std::move(owned));
    }
    QWidget window;
    // Declared before tray and so destroyed after it: the component's destructor may call Remove,
    // which still writes here.
    ShellLog log;
    FakeShell* shell;
    std::unique_ptr<TTrayComp> tray;
};

using TTrayCompTest = TrayFixture;

TEST_F(TTrayCompTest, StartsHiddenWithTheDefaults) {
    EXPECT_FALSE(tray->Visible());
    EXPECT_TRUE(tray->Hide());
    EXPECT_EQ(tray->Hint(), "");
    EXPECT_EQ(tray->RestoreOn, arLeftDblClick);
    EXPECT_EQ(tray->PopupMenuOn, arNone);
    EXPECT_EQ(log.adds, 0);
}

TEST_F(TTrayCompTest, ShowingTwiceAddsTheIconOnce) {
    // Turned off first, so that the check below shows that making the icon visible turns it on
    // again.
    tray->SetHide(false);
    tray->SetVisible(true);
    tray->SetVisible(true);
    EXPECT_EQ(log.adds, 1);
    EXPECT_TRUE(tray->Hide());
    tray->SetVisible(false);
    tray->SetVisible(false);
    EXPECT_EQ(log.removes, 1);
    EXPECT_FALSE(tray->Hide());
}

TEST_F(TTrayCompTest, HintOfAtMost63BytesIsShown) {
    tray->SetVisible(true);
    const std::string longest(63, 'h');
    tray->SetHint(longest);
    EXPECT_EQ(log.tip, QString::fromStdString(longest));
    // One byte too many: the hint is ignored as a whole, not cut to 63.
    tray->SetHint(std::string(64, 'x'));
    EXPECT_EQ(tray->Hint(), longest);
    EXPECT_EQ(log.tip, QString::fromStdString(longest));
    tray->SetHint("");
    EXPECT_EQ(log.tip, "");
}

TEST_F(TTrayCompTest, DoubleClickRestoresASingleClickOnlyReports) {
    // Hides the fixture's log of the same name; here the order of the events matters, not what the
    // shell was asked.
    std::vector<std::string> log;
    tray->OnLButtonDown = [&] { log.push_back("down"); };
    tray->OnLButtonUp = [&] { log.push_back("up"); };
    tray->OnLButtonDblClick = [&] { log.push_back("double"); };
    tray->OnRestore = [&] { log.push_back("restore"); };
    tray->SetVisible(true);
    window.showMinimized();
    QCoreApplication::processEvents();
    ASSERT_FALSE(window.isVisible());  // off the taskbar while the icon shows
    // Drops what the steps above may have reported, so that only the clicks count.
    log.clear();
    shell->Mouse(TrayMouse::LButtonDown);
    shell->Mouse(TrayMouse::LButtonUp);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
    EXPECT_FALSE(window.isVisible());
    shell->Mouse(TrayMouse::LButtonDblClick);
    // The restore comes before the click's own event, so a double-click handler finds the window
    // already back.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "restore", "double"}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(TTrayCompTest, EachClickGivesWhatThePersonSees) {
    using M = TrayMouse;
    struct Case {
        const char* what;
        TTrayCompButtonClick restoreOn;
        TTrayCompButtonClick popupOn;
        std::vector<TrayMouse> clicks;  // as the notification area reports a person's click
        bool restored;
        bool menuShown;
    };
    const Case cases[] = {
        {"right click, menu on release", arLeftDblClick, arRightClickUp, {M::RButtonDown, M::RButtonUp}, false, true},
        {"left click where a double click restores", arLeftDblClick, arRightClickUp, {M::LButtonDown, M::LButtonUp}, false, false},
        {"left double click", arLeftDblClick, arRightClickUp,
         {M::LButtonDown, M::LButtonUp, M::LButtonDblClick, M::LButtonUp}, true, false},
        {"left click where a click restores", arLeftClick, arNone, {M::LButtonDown, M::LButtonUp}, true, false},
        {"left press, menu on press", arNone, arLeftClick, {M::LButtonDown}, false, true},
        {"right double click where nothing is set", arNone, arNone,
         {M::RButtonDown, M::RButtonUp, M::RButtonDblClick, M::RButtonUp}, false, false},
        {"right double click restores and shows the menu", arRightDblClick, arRightDblClick,
         {M::RButtonDown, M::RButtonUp, M::RButtonDblClick, M::RButtonUp}, true, true},
    };
    QMenu menu;
    menu.addAction("Quit");
    // The menu is destroyed before the component, which holds it only through a QPointer and then
    // sees null.
    tray->SetPopupMenu(&menu);
    tray->SetVisible(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from a normal window, so that minimising it is a real change of state;
        // only such a change makes the event filter hide it.
        window.showNormal();
        QCoreApplication::processEvents();
        window.showMinimized();
        QCoreApplication::processEvents();
        ASSERT_FALSE(window.isVisible());
        tray->RestoreOn = c.restoreOn;
        tray->PopupMenuOn = c.popupOn;
        for (const TrayMouse m : c.clicks) shell->Mouse(m);
        QCoreApplication::processEvents();
        // Visible alone would not do: a window minimised on the taskbar also counts as visible.
        EXPECT_EQ(window.isVisible() && !window.isMinimized(), c.restored);
        EXPECT_EQ(menu.isVisible(), c.menuShown);
        // A menu left open would count as shown in the next round.
        menu.hide();
    }
}

TEST_F(TTrayCompTest, NoMenuSetShowsNothing) {
    tray->PopupMenuOn = arRightClickUp;
    int ups = 0;
    tray->OnRButtonUp = [&] { ++ups; };
    // The event still runs when the menu is asked for but none is set.
    shell->Mouse(TrayMouse::RButtonUp);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(TTrayCompTest, MinimisingTakesTheWindowOffTheTaskbarOnlyWithTheIconAndHide) {
    int minimised = 0;
    tray->OnMinimize = [&] { ++minimised; };
    // No icon: the window stays on the taskbar, minimised.
    window.showMinimized();
    QCoreApplication::processEvents();
    // One report, although Minimize itself calls showMinimized again: changes made by the
    // component are not taken for new ones.
    EXPECT_EQ(minimised, 1);
    EXPECT_TRUE(window.isVisible());
    window.showNormal();
    // Lets the queued Restore run, so that the direct calls below start from a settled window.
    QCoreApplication::processEvents();
    tray->SetVisible(true);
    // Called directly, it hides the window before it returns, so no events need processing.
    tray->Minimize();
    EXPECT_EQ(minimised, 2);
    EXPECT_FALSE(window.isVisible());
    tray->Restore();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    // Has to come after SetVisible(true), which would turn it on again.
    tray->SetHide(false);
    tray->Minimize();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());
}

TEST_F(TTrayCompTest, RemovingTheIconGivesAHiddenWindowItsButtonBack) {
    tray->SetVisible(true);
    tray->Minimize();
    ASSERT_FALSE(window.isVisible());
    tray->SetVisible(false);
    EXPECT_TRUE(window.isVisible());
    // The window gets its taskbar button back but does not open by itself.
    EXPECT_TRUE(window.isMinimized());
}

TEST_F(TTrayCompTest, TheIconGoesWhenTheSessionEndsOrTheComponentDoes) {
    tray->SetVisible(true);
    tray->EndSession();
    EXPECT_FALSE(log.shown);
    // EndSession takes the icon away but leaves Visible() true; without this step the next
    // SetVisible(true) would return early and add nothing.
    tray->SetVisible(false);
    tray->SetVisible(true);
    ASSERT_TRUE(log.shown);
    // The icon is showing at this point, so the destructor has to remove it.
    tray.reset();
    EXPECT_FALSE(log.shown);
}

// The offscreen desktop has no notification area, as some desktops have none.
TEST(TTrayCompNoTrayTest, WithoutATrayTheProgramKeepsItsWindowAndSaysSoOnce) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    test::ScriptedDialogs dialogs;
    dialogs.Answer(ui::mrOk);
    QWidget window;
    window.show();
    // No shell is passed, so the component makes the system one, whose Add returns false here.
    TTrayComp tray(window);
    tray.SetVisible(true);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(text::ToUtf8(dialogs.Messages()[0].text), "桌面没有通知区域, 窗口留在桌面上");
    EXPECT_EQ(text::ToUtf8(dialogs.Messages()[0].title), "提示信息");
    EXPECT_FALSE(tray.Visible());
    EXPECT_FALSE(ui::Application->Terminated());
    // Minimising leaves the window on the taskbar: there is no icon to come back by.
    window.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    // The icon is tried for again, but the message is not repeated.
    tray.SetVisible(true);
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_FALSE(tray.Visible());
}

}  // namespace
}  // namespace qv
