/*
 * Tracks the widest item of a list in widest_ and sets the horizontal scroll bar from it. The
 * model's signals drive the tracking, so the string calls only change items and need no width
 * code. Inserted can only raise the width, Removing and Recompute may lower it, and each change
 * ends in SetExtent, which refreshes the scroll bar.
 */
#include "controls/small/THSListBox.h"

#include <algorithm>

#include <QtGui/QFontMetrics>
#include <QtWidgets/QScrollBar>

#include "platform/ui/QtText.h"

namespace qv {

THSListBox::THSListBox(QWidget* parent) : QListWidget(parent) {
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QAbstractItemModel* items = model();
    connect(items, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { Inserted(first, last); });
    connect(items, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { Removing(first, last); });
    connect(items, &QAbstractItemModel::modelReset, this, [this] { SetExtent(0); });
    // A changed text may change the widest item either way.
    connect(items, &QAbstractItemModel::dataChanged, this, [this] { Recompute(); });
}

THSListBox::~THSListBox() = default;

int THSListBox::AddString(std::string_view gbText) {
    addItem(ui::ToQString(gbText));
    return count() - 1;
}

void THSListBox::InsertString(int index, std::string_view gbText) { insertItem(index, ui::ToQString(gbText)); }

// takeItem hands the item over to the caller, so it must be deleted here; an index without an item
// gives null, which delete ignores.
void THSListBox::DeleteString(int index) { delete takeItem(index); }

void THSListBox::ResetContent() { clear(); }

std::string THSListBox::String(int index) const {
    const QListWidgetItem* it = item(index);
    std::string gb;
    return it != nullptr && ui::TryFromQString(it->text(), gb) ? gb : std::string();
}

int THSListBox::GetStringWidth(std::string_view gbText) const { return TextWidth(ui::ToQString(gbText)); }

int THSListBox::TextWidth(const QString& text) const {
    const QFontMetrics metrics(font());
    return metrics.horizontalAdvance(text) + metrics.averageCharWidth();
}

int THSListBox::ItemWidth(int row) const { return TextWidth(item(row)->text()); }

void THSListBox::Inserted(int first, int last) {
    int widest = widest_;
    for (int row = first; row <= last; ++row) widest = std::max(widest, ItemWidth(row));
    if (widest > widest_) SetExtent(widest);
}

// Runs while the rows are still in the list, so their widths can be measured and Recompute must be
// told to skip them. The full pass is needed only when a leaving row is as wide as widest_.
void THSListBox::Removing(int first, int last) {
    for (int row = first; row <= last; ++row) {
        if (ItemWidth(row) == widest_) {
            Recompute(first, last);
            return;
        }
    }
}

// The defaults of -1 skip nothing, because every row is above -1.
void THSListBox::Recompute(int skipFirst, int skipLast) {
    int widest = 0;
    for (int row = 0; row < count(); ++row) {
        if (row < skipFirst || row > skipLast) widest = std::max(widest, ItemWidth(row));
    }
    SetExtent(widest);
}

void THSListBox::SetExtent(int width) {
    widest_ = width;
    updateGeometries();
}

void THSListBox::updateGeometries() {
    // The base class sets the scroll bar by its own measure, so it has to run first. A widest item
    // of 300 in a viewport of 200 then gives the range 0 to 100.
    QListWidget::updateGeometries();
    const int page = viewport()->width();
    horizontalScrollBar()->setPageStep(page);
    horizontalScrollBar()->setRange(0, std::max(0, widest_ - page));
}

}  // namespace qv
