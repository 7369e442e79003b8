#pragma once
// The task dialogs' tests: a task machine root with the scripted dialog seam, and ways to look
// at a list grid and choose its rows as a person would.

#include <string>
#include <vector>

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

#include "controls/lists/TMyStringGrid.h"
#include "core/taskops/tests/TaskManagerFixture.h"
#include "platform/ui/QtText.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {

class TaskFormsTest : public TaskManagerTest {
protected:
    // The messages shown so far, in UTF-8, without their padding.
    std::vector<std::string> Said() const {
        std::vector<std::string> said;
        for (const ShownMessage& shown : dialogs.Messages()) said.push_back(text::ToUtf8(shown.Trimmed()));
        return said;
    }

    // Column `col` of every data row (UTF-8).
    static std::vector<std::string> Column(QWidget& form, std::string_view grid, int col) {
        auto& list = Find<TMyStringGrid>(form, grid);
        std::vector<std::string> texts;
        for (int r = 0; r < list.AvRow(); ++r) texts.push_back(text::ToUtf8(list.GetCells(col, list.FixedRows() + r)));
        return texts;
    }
    // Makes the data row whose column `col` reads `utf8` current, as a click on it does.
    static void ChooseRow(QWidget& form, std::string_view grid, int col, std::string_view utf8) {
        auto& list = Find<TMyStringGrid>(form, grid);
        for (int r = 0; r < list.AvRow(); ++r) {
            if (text::ToUtf8(list.GetCells(col, list.FixedRows() + r)) == utf8) {
                list.SetRow(list.FixedRows() + r);
                return;
            }
        }
        ADD_FAILURE() << "no row " << utf8 << " in " << grid;
        throw ScriptError("no such row");
    }
    static int CurrentRow(QWidget& form, std::string_view grid) {
        auto& list = Find<TMyStringGrid>(form, grid);
        return list.Row() - list.FixedRows() + 1;
    }
    static void ChooseEntry(QWidget& form, int index) { Find<QComboBox>(form, "JList").setCurrentIndex(index); }
    static std::string EntryText(QWidget& form) {
        return text::ToUtf8(text::TrimRight(ui::FromQString(Find<QComboBox>(form, "JList").currentText())));
    }

    static void ProcessEvents() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    ScriptedDialogs dialogs;
};

}  // namespace qv::test
