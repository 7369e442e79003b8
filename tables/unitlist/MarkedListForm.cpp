/*
 * Builds a form round a scrolling grid of markable rows, with a read-only count box and a mark
 * panel beneath it. The grid reports back to the form: a new top row leads to ShowPage, which the
 * derived form supplies, and a changed number of marks rewrites the box. Pressing a mark button
 * returns the focus to the grid.
 */
#include "tables/unitlist/MarkedListForm.h"

#include <QtWidgets/QLineEdit>

#include "controls/lists/FileListGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/text/FormatText.h"
#include "platform/ui/CloseOnEscape.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

MarkedListForm::MarkedListForm(QWidget* parent, const QRect& gridPlace, std::initializer_list<int> widths)
    : ProgressForm(parent) {
    SzTable = MakeFileListGrid(this, gridPlace, widths, true);
    SzTable->OnTopLeftChanged = [this] { ui::Guarded([this] { SzTableTopLeftChanged(); }); };
    SzTable->OnChangeXzNum = [this](int marked) { ui::Guarded([&] { SzTableChangeXzNum(marked); }); };

    Edit = new QLineEdit(this);
    Edit->setObjectName("Edit");
    Edit->setReadOnly(true);
    Edit->setGeometry(4, 432, 80, 24);
    Marks = MakeMarkPanel(this, *SzTable, {QRect(92, 432, 56, 24), QRect(150, 430, 60, 28), QRect(214, 430, 60, 28)},
                          [this](bool) { SzTable->setFocus(); });
}

MarkedListForm::~MarkedListForm() = default;

void MarkedListForm::FormShow() {
    SzTable->SetAlignCol(2, myLeft);
    SzTable->setFocus();
}

void MarkedListForm::FormKeyPress(char& key) { ui::CloseOnEscape(*this, key); }

void MarkedListForm::ExitClick() { Close(); }

void MarkedListForm::SzTableTopLeftChanged() {
    // Nothing here writes listedTop_, so ShowPage must store the top row it filled; with 41
    // stored, an event that still finds row 41 on top loads nothing.
    if (SzTable->TopRow() != listedTop_) ShowPage();
}

void MarkedListForm::SzTableChangeXzNum(int marked) {
    Edit->setText(ui::ToQString(FormatText(" %ld", static_cast<long>(marked))));
}

}  // namespace qv
