/*
 * Checks that a list box keeps its horizontal scroll range equal to the width of its widest item.
 * Items are added, removed and changed both through the box's own string methods and through the
 * calls it inherits from the Qt list, and the extent must be right after each step.
 */
#include "controls/small/THSListBox.h"

#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtWidgets/QScrollBar>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {

// The extra average character leaves some room behind the text; an empty list has an extent of 0.
TEST(THSListBoxTest, ItemWidthIsTheTextAndOneAverageCharacter) {
    THSListBox list;
    const QFontMetrics metrics(list.font());
    EXPECT_EQ(list.GetStringWidth("abc"), metrics.horizontalAdvance("abc") + metrics.averageCharWidth());
    EXPECT_EQ(list.HorizontalExtent(), 0);
}

TEST(THSListBoxTest, ScrollRangeFollowsTheWidestItem) {
    THSListBox list;
    const std::string wide = Gb("很长很长的一行出错信息,比列表框宽得多很多很多");
    list.AddString("a");
    EXPECT_EQ(list.HorizontalExtent(), list.GetStringWidth("a"));
    list.AddString(wide);
    EXPECT_EQ(list.HorizontalExtent(), list.GetStringWidth(wide));
    // Deleting an item narrower than the widest changes nothing.
    list.InsertString(0, "bb");
    list.DeleteString(0);
    EXPECT_EQ(list.HorizontalExtent(), list.GetStringWidth(wide));
    // Deleting the widest shrinks the range back to what is left.
    list.DeleteString(1);
    // The width must be found again among the remaining items, here just "a".
    EXPECT_EQ(list.HorizontalExtent(), list.GetStringWidth("a"));
    list.ResetContent();
    EXPECT_EQ(list.HorizontalExtent(), 0);
}

TEST(THSListBoxTest, ChangesMadeThroughTheListItselfCountToo) {
    THSListBox list;
    list.addItem("abcdef");
    list.addItem("abcdef");
    const int width = list.GetStringWidth("abcdef");
    EXPECT_EQ(list.HorizontalExtent(), width);
    // takeItem hands the item to the caller, who has to delete it.
    delete list.takeItem(0);  // the other is as wide
    EXPECT_EQ(list.HorizontalExtent(), width);
    list.item(0)->setText("ab");
    EXPECT_EQ(list.HorizontalExtent(), list.GetStringWidth("ab"));
    list.clear();
    EXPECT_EQ(list.HorizontalExtent(), 0);
}

TEST(THSListBoxTest, TheScrollBarCoversTheWidestItem) {
    THSListBox list;
    list.resize(120, 100);
    list.show();
    const std::string wide(60, 'W');
    list.AddString(wide);
    // The scroll bar's maximum is what does not fit: the item width less the visible width.
    const int page = list.viewport()->width();
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), list.GetStringWidth(wide) - page);
    list.DeleteString(0);
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
}

}  // namespace
}  // namespace qv
