#pragma once
// A tab strip over a framed page area that shows an image from an image list on each tab and
// changes tabs only after asking OnChanging, with the old tab still current. Forms place their
// page controls inside DisplayRect().

#include <functional>
#include <string>
#include <string_view>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "platform/ui/Geometry.h"
#include "platform/ui/TImageList.h"

class QTabBar;

namespace qv {

class TCEOTabControl : public QWidget {
public:
    explicit TCEOTabControl(QWidget* parent = nullptr);
    ~TCEOTabControl() override;

    // Tabs, by GB2312 caption.
    int AddTab(std::string_view gbCaption);
    int TabCount() const;
    std::string TabCaption(int tab) const;
    int TabIndex() const;
    // Chooses a tab from code: no OnChanging, no OnChange.
    void SetTabIndex(int tab);

    ui::TImageList* Images() const { return images_; }
    // Follows `list` (not owned; nullptr for none) and shows its images on the tabs.
    void SetImages(ui::TImageList* list);
    void SetImage(int tab, int image);
    // Images that mark the current tab, in a list of this control's own: 1 on the current tab,
    // 0 on the others. MarkCurrentTab puts them on the tabs; from then on a person's change of
    // tab moves them before OnChange, so one tab alone looks current.
    void UseTabMarks();
    void MarkCurrentTab();
    // The image index of `tab`; -1 when no image list is set.
    int GetImage(int tab) const;

    // Where the page's controls go, in this control's coordinates.
    ui::TRect DisplayRect() const;
    QTabBar* TabBar() const { return bar_; }

    // Asked before the person's choice of tab takes effect, with the old tab still current;
    // clearing `allowChange` keeps it.
    std::function<void(bool& allowChange)> OnChanging;
    // The tab the person chose, while OnChanging runs.
    int WantedIndex() const { return newIndex_; }
    std::function<void()> OnChange;

protected:
    virtual bool CanChange();
    virtual void Change();
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void TabClicked(int newIndex);
    void ShowImages();
    void FitBar();

    QTabBar* bar_;
    QPointer<ui::TImageList> images_;
    int imageLink_ = 0;
    int oldIndex_ = -1;   // the tab current before the change
    int newIndex_ = -1;   // the tab the person chose
    bool tabMarks_ = false;
};

}  // namespace qv
