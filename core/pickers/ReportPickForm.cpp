/*
 * Shows one column of names and returns the chosen positions counted from 1. SetEntries only
 * stores the list, so it has to come before the showing, when FormShow fills the grid from it;
 * OKClick then records the choice.
 */
#include "core/pickers/ReportPickForm.h"

#include "controls/lists/TMyStringGrid.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// 40 + 459 = 499, exactly the grid's width in a form of 515 less its margins of 16.
constexpr int kColumnWidths[] = {40, 459};
constexpr const char* kColumnTitles[] = {"标志", "报表名称"};

}  // namespace

ReportPickForm::ReportPickForm(QWidget* parent, std::string_view gbCaption)
    : PickListForm("XZBB", kColumnWidths, kColumnTitles, 515, parent) {
    SetCaption(gbCaption);
    SetHint(Gb("仅能选择一个报表"));
    SetMultiSelect(false);
}

void ReportPickForm::SetEntries(std::vector<std::string> entries, int initialRow) {
    entries_ = std::move(entries);
    initialRow_ = initialRow;
}

void ReportPickForm::FormCreate() {
    PickListForm::FormCreate();
    Grid().SetAlignCol(1, myLeft);
}

void ReportPickForm::FormShow() {
    PickListForm::FormShow();
    chosen_.clear();
    confirmed_ = false;
    std::vector<std::vector<std::string>> rows;
    rows.reserve(entries_.size());
    for (const std::string& entry : entries_) rows.push_back({entry});
    FillRows(rows, MultiSelect() ? 1 : initialRow_);
}

void ReportPickForm::OKClick() {
    if (DataRows() == 0) return;
    chosen_.clear();
    for (int row : ChosenRows()) chosen_.push_back(row + 1);
    confirmed_ = true;
    Close();
}

}  // namespace qv
