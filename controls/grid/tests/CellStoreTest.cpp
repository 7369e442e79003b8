/*
 * Exercises a sparse store of cell texts and objects, addressed by column and then row. A cell
 * lasts while it holds a text or an object, and the row span and row count show when the last one
 * has gone. A read at a negative index gives an empty text, while a write there raises EListError.
 */
#include "controls/grid/CellStore.h"

#include <gtest/gtest.h>

#include "controls/grid/GridTypes.h"

namespace qv {
namespace {

TEST(CellStoreTest, OnlyCellsWithTextOrAnObjectAreKept) {
    CellStore store;
    store.SetText(3, 100, "");
    EXPECT_EQ(store.RowSpan(), 0) << "an empty text where nothing was stores nothing";
    store.SetText(3, 100, "a");
    EXPECT_EQ(store.Text(3, 100), "a");
    EXPECT_EQ(store.StoredRows(), 1);
    int tag = 0;
    store.SetObject(3, 100, &tag);
    store.SetText(3, 100, "");
    EXPECT_EQ(store.Object(3, 100), &tag) << "the object keeps the cell";
    store.SetObject(3, 100, nullptr);
    EXPECT_EQ(store.RowSpan(), 0);
    EXPECT_EQ(store.Text(-1, 2), "");
}

TEST(CellStoreTest, NegativeIndexesOnWritesRaiseTheListError) {
    CellStore store;
    try {
        store.SetText(0, -49, "x");
        ADD_FAILURE();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-49)");
    }
    EXPECT_THROW(store.SetObject(-1, 0, nullptr), EListError);
}

TEST(CellStoreTest, MovesShiftTheCellsBetweenAndReachPastTheStoredEnd) {
    CellStore store;
    for (int c = 0; c < 4; ++c) store.SetText(c, 0, std::string(1, char('a' + c)));
    store.SetText(1, 2, "x");
    store.MoveColumn(0, 2);  // b c a d
    EXPECT_EQ(store.Text(0, 0) + store.Text(1, 0) + store.Text(2, 0) + store.Text(3, 0), "bcad");
    EXPECT_EQ(store.Text(0, 2), "x");
    store.MoveColumn(6, 1);  // an empty column from past the end opens a gap
    EXPECT_EQ(store.Text(1, 0) + "|" + store.Text(2, 0) + store.Text(3, 0) + store.Text(4, 0), "|cad");
    // Row 2 moves to the top, so x lands in row 0 and b is pushed down to row 1; moving row 0 to 7
    // then brings b back up.
    store.MoveRow(2, 0);
    EXPECT_EQ(store.Text(0, 0), "x");
    EXPECT_EQ(store.Text(0, 1), "b");
    store.MoveRow(0, 7);
    EXPECT_EQ(store.Text(0, 7), "x");
    EXPECT_EQ(store.Text(0, 0), "b");
}

}  // namespace
}  // namespace qv
