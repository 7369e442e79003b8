/*
 * Lets the person mark rows in a list of numbered periods and turns the marks into a range counted
 * from 1. PickRange resets the state and blocks in ShowModal; the OK and exit handlers run inside
 * that call and leave their outcome in picked_, first_ and last_, which PickRange reads once the
 * form has closed. Enter and Escape go through the same two handlers as the buttons.
 */
#include "aggregation/tables/runform/RangePickers.h"

#include <algorithm>

#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/TFont.h"

namespace qv::sumbrant {

namespace {

constexpr char kRangeEnter = 13;
constexpr char kRangeEscape = 27;
constexpr int kRangeWidths[] = {40, 78};
constexpr int kRangeRowHeight = 22;

}  // namespace

TRangePick::TRangePick(QWidget* parent, const char* caption, int rows, const char* unit)
    : TForm(parent), rows_(rows), unit_(Gb(unit)) {
    SetCaption(Gb(caption));
    SetBorderStyle(ui::bsToolWindow);
    SetKeyPreview(true);
    SetPosition(ui::poScreenCenter);
    SetFont(ui::MakeFont("宋体", -12));
    // Twelve rows give 12 * 23 + 4 = 280, so a form 332 high; four rows give 96 and 148.
    const int gridHeight = rows * (kRangeRowHeight + 1) + 4;
    // Wide enough for the caption: a window as narrow as its list showed "选…份" in its title.
    const int width = std::max(142, ui::ClientWidthForCaption(windowTitle(), ui::kPixelsPerInch));
    const int left = (width - 126) / 2;
    SetClientSize(width, gridHeight + 52);

    XZYF = new TMyStringGrid(this);
    XZYF->setObjectName("XZYF");
    XZYF->setGeometry(left, 8, 126, gridHeight);
    XZYF->SetColCount(2);
    XZYF->SetFixedRows(0);
    XZYF->SetFixedCols(1);
    XZYF->SetRowCount(rows);
    XZYF->SetAvRow(rows);
    XZYF->SetDefaultRowHeight(kRangeRowHeight);
    for (int c = 0; c < 2; ++c) XZYF->SetColWidths(c, kRangeWidths[c]);
    XZYF->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect});
    OK = ui::AddButton(this, "OK", Gb("确定"), QRect(left, gridHeight + 16, 60, 28), this, &TRangePick::OKClick);
    Exit = ui::AddButton(this, "Exit", Gb("退出 "), QRect(left + 66, gridHeight + 16, 60, 28), this, &TRangePick::ExitClick);
}

void TRangePick::FormShow() {
    for (int i = 0; i < rows_; ++i) XZYF->SetCells(1, i, FormatText("%02d", i + 1) + unit_);
    XZYF->setFocus();
}

bool TRangePick::PickRange(int& first, int& last) {
    // Reset first, so a form closed without an accepted range returns false and leaves the
    // caller's first and last untouched.
    picked_ = false;
    // Without a fixed row the first row is a data row, which clearing would mark.
    XZYF->ShowMark = false;
    XZYF->ClearMark();
    XZYF->ShowMark = true;
    XZYF->DisplayMark();
    ShowModal();
    if (!picked_) return false;
    first = first_;
    last = last_;
    return true;
}

void TRangePick::OKClick() {
    int first = 0;
    int last = 0;
    // Marks on rows 2 and 6 give 3 and 7; a single mark on row 4 gives 5 and 5.
    for (int i = 0; i < rows_; ++i) {
        if (XZYF->GetXzMark(i) == 0) continue;
        if (first == 0) first = i + 1;
        last = i + 1;
    }
    // Numbers start at 1, so 0 still means no mark was found. Returning before Close keeps the
    // form open.
    if (first == 0) return;
    first_ = first;
    last_ = last;
    picked_ = true;
    Close();
}

void TRangePick::ExitClick() {
    picked_ = false;
    Close();
}

void TRangePick::FormKeyPress(char& key) {
    if (key == kRangeEnter) {
        key = 0;
        OKClick();
    } else if (key == kRangeEscape) {
        key = 0;
        ExitClick();
    }
}

TTJYF::TTJYF(QWidget* parent) : TRangePick(parent, "选择月份", 12, "月") {}

TTJJD::TTJJD(QWidget* parent) : TRangePick(parent, "选择季度", 4, "季度") {}

QV_REGISTER_FORM(TTJYF)
QV_REGISTER_FORM(TTJJD)

}  // namespace qv::sumbrant
