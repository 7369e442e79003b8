#pragma once
// A list box whose horizontal scroll range always fits its widest item, however the items
// change: added, inserted, deleted or cleared, through these calls or through the list's model.

#include <string>
#include <string_view>

#include <QtWidgets/QListWidget>

namespace qv {

class THSListBox : public QListWidget {
public:
    explicit THSListBox(QWidget* parent = nullptr);
    ~THSListBox() override;

    // Items as GB2312 text. AddString returns the new item's index.
    int AddString(std::string_view gbText);
    void InsertString(int index, std::string_view gbText);
    void DeleteString(int index);
    void ResetContent();
    std::string String(int index) const;

    // Pixels an item needs: the text's extent in the list's font plus one average character.
    int GetStringWidth(std::string_view gbText) const;
    // The widest item so far (0 when empty), which is also the horizontal scroll range.
    int HorizontalExtent() const { return widest_; }

protected:
    void updateGeometries() override;

private:
    int ItemWidth(int row) const;
    int TextWidth(const QString& text) const;
    void Inserted(int first, int last);
    void Removing(int first, int last);
    // The widest over every item but rows first..last.
    void Recompute(int skipFirst = -1, int skipLast = -1);
    void SetExtent(int width);

    int widest_ = 0;
};

}  // namespace qv
