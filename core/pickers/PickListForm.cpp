/*
 * Builds the window that the pickers derive from and gives them row numbers, not texts. The
 * constructor makes the controls, FormCreate sets up the columns, and a derived form calls
 * FormShow here before it fills the rows, then reads the choice with ChosenRows. The confirm
 * button and a double click both end in OKClick, which the derived forms override.
 */
#include "core/pickers/PickListForm.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/lists/MarkPanel.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/taskmgr/TaskListGrids.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

using namespace ui;

namespace {

constexpr int kGridHeight = 250;

QPushButton* MakeButton(QWidget* parent, const char* name, const char* utf8Caption, const QRect& where) {
    auto* button = new QPushButton(ToQString(Gb(utf8Caption)), parent);
    button->setObjectName(name);
    button->setGeometry(where);
    // Qt makes push buttons in a dialog auto-default, so that Enter presses the focused one; this
    // turns that off.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The widths and titles are kept as spans, not copied, and FormCreate reads them later, so the
// arrays behind them must outlive the form.
PickListForm::PickListForm(const char* gridName, std::span<const int> widths, std::span<const char* const> titles,
                           int clientWidth, QWidget* parent)
    : ChoiceForm(parent, true), widths_(widths), titles_(titles) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    // The height is 330: the grid runs from 38 to 288, the hint from 296 to 322, and 8 remain
    // below.
    SetClientSize(clientWidth, kGridHeight + 80);

    ok_ = MakeButton(this, "OK", "确定", QRect(8, 6, 64, 26));
    connect(ok_, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    exit_ = MakeButton(this, "Exit", "退出 ", QRect(76, 6, 64, 26));
    connect(exit_, &QPushButton::clicked, this, [this] { ExitClick(); });

    grid_ = new TMyStringGrid(this);
    grid_->setObjectName(gridName);
    grid_->setGeometry(8, 38, clientWidth - 16, kGridHeight);
    marks_ = MakeMarkPanel(this, *grid_,
                           {QRect(clientWidth - 200, 8, 60, 22), QRect(clientWidth - 136, 6, 60, 26),
                            QRect(clientWidth - 72, 6, 60, 26)});
    // Tab goes along the button row before the list, as the row reads.
    setTabOrder(exit_, marks_.CtMark);
    setTabOrder(marks_.CtMark, marks_.AllChiose);
    setTabOrder(marks_.AllChiose, marks_.AllClear);
    setTabOrder(marks_.AllClear, grid_);

    hint_ = new QLabel(this);
    hint_->setObjectName("HintPanel");
    hint_->setFrameShape(QFrame::Panel);
    hint_->setFrameShadow(QFrame::Sunken);
    hint_->setGeometry(8, kGridHeight + 46, clientWidth - 16, 26);
}

void PickListForm::FormCreate() {
    orvenda::SetUpListGrid(*grid_, {widths_, titles_, {}});
    grid_->SetAvRow(0);
    grid_->OnDblClick = [this] { OKClick(); };
}

void PickListForm::FormShow() {
    marks_.Enable(*grid_);
    grid_->setFocus();
}

void PickListForm::SetMultiSelect(bool on) { grid_->MultiSelect = on; }
bool PickListForm::MultiSelect() const { return grid_->MultiSelect; }

void PickListForm::SetHint(std::string_view gbHint) { hint_->setText(ToQString(std::string(gbHint))); }

void PickListForm::FillRows(const std::vector<std::vector<std::string>>& rows, int select) {
    orvenda::FillListGrid(*grid_, rows, 1, select);
}

std::vector<int> PickListForm::ChosenRows() const {
    std::vector<int> rows;
    if (!grid_->MultiSelect) {
        // Single selection goes by the current row and ignores marks; a negative number means that
        // there is no data row, and the result stays empty.
        const int row = orvenda::CurrentDataRow(*grid_);
        if (row >= 0) rows.push_back(row);
        return rows;
    }
    // Marks on the first and third rows give 0 and 2. With no mark the result is empty and does
    // not fall back to the current row.
    for (int i = 0; i < grid_->AvRow(); ++i) {
        if (grid_->GetXzMark(i) != 0) rows.push_back(i);
    }
    return rows;
}

int PickListForm::DataRows() const { return grid_->AvRow(); }

}  // namespace qv
