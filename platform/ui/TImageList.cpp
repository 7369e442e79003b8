/*
 * Keeps pixmaps of one size and tells registered controls about each Add and Clear by running
 * their callbacks synchronously, after the list has changed.
 */
#include "platform/ui/TImageList.h"

namespace qv::ui {

TImageList::TImageList(int width, int height, QObject* parent) : QObject(parent), width_(width), height_(height) {}

int TImageList::Add(const QPixmap& image) {
    images_.push_back(image.size() == QSize(width_, height_) ? image : image.scaled(width_, height_));
    Changed();
    return Count() - 1;
}

void TImageList::Clear() {
    images_.clear();
    Changed();
}

QIcon TImageList::Icon(int index) const {
    if (index < 0 || index >= Count()) return QIcon();
    return QIcon(images_[static_cast<std::size_t>(index)]);
}

int TImageList::RegisterChanges(std::function<void()> onChange) {
    links_[nextLink_] = std::move(onChange);
    // Link numbers only go up, so an old link cannot remove a later registration.
    return nextLink_++;
}

void TImageList::UnregisterChanges(int link) { links_.erase(link); }

void TImageList::Changed() {
    const auto links = links_;  // a handler may unregister itself
    for (const auto& [link, onChange] : links) onChange();
}

}  // namespace qv::ui
