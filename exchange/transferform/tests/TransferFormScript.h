#pragma once
// Driving the unload/load forms from a test's form script: their tabs, target boxes and grids.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QTabBar>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TForm.h"
#include "testing/FloppyDisks.h"
#include "testing/ScriptedDialogs.h"

namespace orvenda::transfer_test {

using qv::Gb;
using qv::test::Click;
using qv::test::Find;
using qv::test::Folder;
using qv::ui::TForm;

inline std::string Utf8(const std::string& gb) { return qv::ui::ToQString(gb).toStdString(); }

// The entries of a target box.
inline std::vector<std::string> Entries(QComboBox& box) {
    std::vector<std::string> entries;
    for (int i = 0; i < box.count(); ++i) entries.push_back(box.itemText(i).toStdString());
    return entries;
}

// A tab chosen as a person clicks it (the form may refuse).
inline void ChooseTab(qv::ui::TForm& f, int tab) {
    qv::test::Find<qv::TCEOTabControl>(f, "ZxCtrl").TabBar()->setCurrentIndex(tab);
}
inline int TabOf(qv::ui::TForm& f) { return qv::test::Find<qv::TCEOTabControl>(f, "ZxCtrl").TabIndex(); }

// The entry `text` of the target box `name` chosen from its list.
inline void ChooseTarget(qv::ui::TForm& f, const char* name, const std::string& text) {
    auto& box = qv::test::Find<QComboBox>(f, name);
    const int index = box.findText(QString::fromStdString(text));
    ASSERT_GE(index, 0) << text;
    box.setCurrentIndex(index);
    Q_EMIT box.activated(index);
}

// The texts of column `col` of a grid's data rows (UTF-8).
inline std::vector<std::string> Column(qv::ui::TForm& f, const char* grid, int col) {
    auto& g = qv::test::Find<qv::TMyStringGrid>(f, grid);
    std::vector<std::string> texts;
    for (int r = 0; r < g.AvRow(); ++r) texts.push_back(Utf8(g.GetCells(col, g.FixedRows() + r)));
    return texts;
}

}  // namespace orvenda::transfer_test
