/*
 * Turns a form into comparable text by walking its child widgets at every depth and reading each
 * according to its kind. Table-like controls become rows of tab-separated cells, others a single
 * string, and an empty result leaves the control out. Nothing is changed on the form, so it can be
 * read at any point.
 */
#include "testing/FormText.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include "controls/grid/TKvlCustomGrid.h"
#include "platform/ui/QtText.h"

namespace qv::test {

namespace {

std::string Gb(const QString& text) { return ui::FromQString(text); }

// Reads only the model's top-level rows, so children of a tree's nodes do not appear. Two rows of
// two cells give "a\tb\nc\td\n"; no rows give an empty string.
std::string ModelText(const QAbstractItemModel& model) {
    std::string text;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int col = 0; col < model.columnCount(); ++col) {
            text += (col == 0 ? "" : "\t") + Gb(model.data(model.index(row, col)).toString());
        }
        text += '\n';
    }
    return text;
}

// One control's line; empty for a control that holds nothing a person reads.
std::string ControlText(const QWidget& w) {
    if (const auto* grid = dynamic_cast<const TKvlCustomGrid*>(&w)) {
        std::string text;
        for (int row = 0; row < grid->RowCount(); ++row) {
            for (int col = 0; col < grid->ColCount(); ++col) text += (col == 0 ? "" : "\t") + grid->GetCells(col, row);
            text += '\n';
        }
        return text;
    }
    if (const auto* label = qobject_cast<const QLabel*>(&w)) return Gb(label->text());
    if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) return Gb(edit->text());
    if (const auto* edit = qobject_cast<const QTextEdit*>(&w)) return Gb(edit->toPlainText());
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(&w)) return Gb(edit->toPlainText());
    if (const auto* box = qobject_cast<const QComboBox*>(&w)) {
        // The brackets keep even an empty box listed, as "[]". With b chosen from a and b the text
        // is "[b]\ta\tb".
        std::string text = "[" + Gb(box->currentText()) + "]";
        for (int i = 0; i < box->count(); ++i) text += "\t" + Gb(box->itemText(i));
        return text;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&w)) {
        return Gb(button->text()) + (button->isCheckable() && button->isChecked() ? " (on)" : "") +
               (button->isEnabled() ? "" : " (off)");
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(&w)) {
        return view->model() != nullptr ? ModelText(*view->model()) : std::string();
    }
    return {};
}

}  // namespace

std::string FormText(const QWidget& form) {
    std::string text = Gb(form.windowTitle()) + "\n";
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        // Visibility is taken relative to the form, so a form not yet shown still lists its
        // controls, while those on a hidden page are skipped.
        if (!w->isVisibleTo(&form)) continue;
        const std::string line = ControlText(*w);
        if (!line.empty()) text += w->objectName().toStdString() + ": " + line + "\n";
    }
    return text;
}

}  // namespace qv::test
