#pragma once
// Driving the source dialogs from a test script: the tab a person clicks, the list row they
// choose, the texts the list shows.

#include <string>
#include <vector>

#include <QtWidgets/QTabBar>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {

inline void ClickTab(ui::TForm& form, int tab) { Find<TCEOTabControl>(form, "BlockRead").TabBar()->setCurrentIndex(tab); }

inline void ChooseListRow(ui::TForm& form, int row) { Find<TMyStringGrid>(form, "XZBB").SetRow(row); }

// Column `col` of the list's data rows.
inline std::vector<std::string> ListColumn(ui::TForm& form, int col = 1) {
    TMyStringGrid& list = Find<TMyStringGrid>(form, "XZBB");
    std::vector<std::string> texts;
    for (int row = 1; row <= list.AvRow(); ++row) texts.push_back(list.GetCells(col, row));
    return texts;
}

}  // namespace qv::test
