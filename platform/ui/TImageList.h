#pragma once
// A list of equally sized images that controls show by index. Controls that show images from a
// list follow its changes through a change link and forget it when it is destroyed.

#include <functional>
#include <map>
#include <vector>

#include <QtCore/QObject>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace qv::ui {

class TImageList : public QObject {
public:
    TImageList(int width = 16, int height = 16, QObject* parent = nullptr);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }
    // Adds an image (scaled to the list's size); returns its index.
    int Add(const QPixmap& image);
    void Clear();
    // The image at `index`; a null icon for an index outside the list.
    QIcon Icon(int index) const;

    // Calls `onChange` after every change; returns the link to pass to UnregisterChanges.
    int RegisterChanges(std::function<void()> onChange);
    void UnregisterChanges(int link);

private:
    void Changed();

    int width_;
    int height_;
    std::vector<QPixmap> images_;
    std::map<int, std::function<void()>> links_;
    int nextLink_ = 1;
};

}  // namespace qv::ui
