/*
 * Checks how a tab control reports and refuses tab changes and how its tabs follow an image list.
 * The fixture builds three tabs and logs each event with the tab index current at that moment, so
 * the order and the timing of the events can be read from one list. Clicks go to the inner tab bar
 * as mouse events, while changes made by code use SetTabIndex.
 */
#include "controls/small/TCEOTabControl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabBar>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using ::testing::ElementsAre;

// A person's click on a tab.
void ClickTab(TCEOTabControl& tabs, int tab) {
    QTabBar& bar = *tabs.TabBar();
    const QPoint at = bar.tabRect(tab).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&bar, &release);
}

class TCEOTabControlTest : public ::testing::Test {
protected:
    // The handlers are set after the tabs are added, so nothing from the setup gets into the log.
    void SetUp() override {
        tabs.resize(300, 200);
        tabs.AddTab(Gb("参数"));
        tabs.AddTab(Gb("公式"));
        tabs.AddTab(Gb("表头"));
        tabs.show();
        tabs.OnChanging = [this](bool& allow) {
            events.push_back("changing " + std::to_string(tabs.TabIndex()));
            // The flag is handed back through the reference; false keeps the old tab.
            allow = allowChange;
        };
        tabs.OnChange = [this] { events.push_back("change " + std::to_string(tabs.TabIndex())); };
    }
    TCEOTabControl tabs;
    std::vector<std::string> events;
    bool allowChange = true;
};

TEST_F(TCEOTabControlTest, ChangeAsksWithTheOldTabCurrentThenMoves) {
    EXPECT_EQ(tabs.TabIndex(), 0);
    ClickTab(tabs, 2);
    EXPECT_EQ(tabs.TabIndex(), 2);
    EXPECT_THAT(events, ElementsAre("changing 0", "change 2"));
    EXPECT_EQ(tabs.TabCaption(2), Gb("表头"));
}

TEST_F(TCEOTabControlTest, RefusedChangeKeepsTheOldTabAndFiresNoChange) {
    allowChange = false;
    ClickTab(tabs, 1);
    EXPECT_EQ(tabs.TabIndex(), 0);
    // The inner bar must not run ahead of the control either when the change is refused.
    EXPECT_EQ(tabs.TabBar()->currentIndex(), 0);
    EXPECT_THAT(events, ElementsAre("changing 0"));
    // Allowed later, the next click asks again from the same old tab.
    allowChange = true;
    ClickTab(tabs, 1);
    EXPECT_THAT(events, ElementsAre("changing 0", "changing 0", "change 1"));
}

// The later click logs "changing 1", which shows that the silent change really took effect.
TEST_F(TCEOTabControlTest, TabChosenByCodeFiresNothing) {
    tabs.SetTabIndex(1);
    EXPECT_EQ(tabs.TabIndex(), 1);
    EXPECT_TRUE(events.empty());
    ClickTab(tabs, 0);
    EXPECT_THAT(events, ElementsAre("changing 1", "change 0"));
}

TEST_F(TCEOTabControlTest, ImagesFollowTheListAndItsLifetime) {
    EXPECT_EQ(tabs.GetImage(0), -1);  // no image list
    auto list = std::make_unique<ui::TImageList>(16, 16);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    list->Add(red);
    tabs.SetImages(list.get());
    // The list holds one image, so index 1 is still out of range. It is remembered all the same
    // and gives an icon once a second image is added.
    tabs.SetImage(0, 1);
    tabs.SetImage(1, 0);
    EXPECT_EQ(tabs.GetImage(0), 1);
    EXPECT_EQ(tabs.GetImage(1), 0);
    EXPECT_TRUE(tabs.TabBar()->tabIcon(0).isNull());   // image 1 not in the list yet
    EXPECT_FALSE(tabs.TabBar()->tabIcon(1).isNull());
    list->Add(red);  // the list changed: the tabs show it
    EXPECT_FALSE(tabs.TabBar()->tabIcon(0).isNull());
    // Destroys the list while the control still refers to it. The control must drop its pointer,
    // report -1 and clear the icons.
    list.reset();
    EXPECT_EQ(tabs.Images(), nullptr);
    EXPECT_EQ(tabs.GetImage(0), -1);
    EXPECT_TRUE(tabs.TabBar()->tabIcon(1).isNull());
}

}  // namespace
}  // namespace qv
