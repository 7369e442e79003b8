/*
 * Lets a person change tabs only with the consent of OnChanging, and keeps each tab's image in
 * step with a shared image list. QTabBar reports a click after it has moved, so TabClicked puts
 * the old tab back, asks, and then moves on. Moves made by code block the bar's signals, so they
 * ask and report nothing. oldIndex_ has to follow the bar after each of them, as it is the tab a
 * click returns to.
 */
#include "controls/small/TCEOTabControl.h"

#include <algorithm>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QStyleOptionTabWidgetFrame>
#include <QtWidgets/QStylePainter>
#include <QtWidgets/QTabBar>

#include "platform/ui/FormControls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

namespace {
constexpr const char* kImageProperty = "qvImage";
}  // namespace

TCEOTabControl::TCEOTabControl(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    connect(bar_, &QTabBar::currentChanged, this, [this](int index) { TabClicked(index); });
}

// The list may outlive this control, so its callback, which captures `this`, must be taken back.
TCEOTabControl::~TCEOTabControl() { SetImages(nullptr); }

int TCEOTabControl::AddTab(std::string_view gbCaption) {
    // Adding the first tab makes it current, which would otherwise run TabClicked.
    QSignalBlocker block(bar_);
    const int tab = bar_->addTab(ui::ToQString(gbCaption));
    // The tab's data holds its image index, -1 until SetImage gives one.
    bar_->setTabData(tab, -1);
    FitBar();
    oldIndex_ = bar_->currentIndex();
    update();
    return tab;
}

int TCEOTabControl::TabCount() const { return bar_->count(); }

std::string TCEOTabControl::TabCaption(int tab) const {
    std::string gb;
    return ui::TryFromQString(bar_->tabText(tab), gb) ? gb : std::string();
}

int TCEOTabControl::TabIndex() const { return bar_->currentIndex(); }

void TCEOTabControl::SetTabIndex(int tab) {
    QSignalBlocker block(bar_);
    bar_->setCurrentIndex(tab);
    // Read back from the bar, since QTabBar ignores an index out of range.
    oldIndex_ = bar_->currentIndex();
}

void TCEOTabControl::SetImages(ui::TImageList* list) {
    if (images_ != nullptr) {
        images_->UnregisterChanges(imageLink_);
        disconnect(images_, nullptr, this, nullptr);
    }
    images_ = list;
    if (list != nullptr) {
        imageLink_ = list->RegisterChanges([this] { ShowImages(); });
        // images_ is a QPointer and already null when this signal comes, so ShowImages clears the
        // icons.
        connect(list, &QObject::destroyed, this, [this] { ShowImages(); });
        bar_->setIconSize(QSize(list->Width(), list->Height()));
    }
    ShowImages();
}

void TCEOTabControl::ShowImages() {
    for (int tab = 0; tab < bar_->count(); ++tab) {
        const int image = bar_->tabData(tab).toInt();
        bar_->setTabIcon(tab, images_ != nullptr ? images_->Icon(image) : QIcon());
    }
    // Icons change the width and height the bar asks for.
    FitBar();
}

void TCEOTabControl::SetImage(int tab, int image) {
    if (tab < 0 || tab >= bar_->count()) return;
    // Kept even while no list is set; ShowImages uses it once one is.
    bar_->setTabData(tab, image);
    ShowImages();
    update();
}

void TCEOTabControl::UseTabMarks() {
    auto* marks = new ui::TImageList(16, 16, this);
    // The order matters: MarkCurrentTab counts on 0 for the plain mark and 1 for the current one.
    marks->Add(ui::TabMarkImage(false));
    marks->Add(ui::TabMarkImage(true));
    SetImages(marks);
    tabMarks_ = true;
}

void TCEOTabControl::MarkCurrentTab() {
    for (int tab = 0; tab < TabCount(); ++tab) SetImage(tab, tab == TabIndex() ? 1 : 0);
}

int TCEOTabControl::GetImage(int tab) const {
    if (images_ == nullptr || tab < 0 || tab >= bar_->count()) return -1;
    return bar_->tabData(tab).toInt();
}

ui::TRect TCEOTabControl::DisplayRect() const {
    const int top = bar_->sizeHint().height();
    return {4, top + 4, width() - 4, height() - 4};
}

bool TCEOTabControl::CanChange() {
    bool allow = true;
    if (OnChanging) OnChanging(allow);
    return allow;
}

void TCEOTabControl::Change() {
    if (OnChange) OnChange();
}

// The bar has already moved to the tab clicked: move it back, ask, and move on only when allowed.
void TCEOTabControl::TabClicked(int newIndex) {
    // Set before asking, so WantedIndex is right inside OnChanging. With tab 0 current and tab 2
    // clicked, the handler sees TabIndex 0 and WantedIndex 2.
    newIndex_ = newIndex;
    {
        QSignalBlocker block(bar_);
        bar_->setCurrentIndex(oldIndex_);
    }
    ui::Guarded([this] {
        // On a refusal, or an exception from the handler, the bar and oldIndex_ both still hold
        // the old tab.
        if (!CanChange()) return;
        {
            QSignalBlocker block(bar_);
            bar_->setCurrentIndex(newIndex_);
        }
        // Updated before OnChange, so a SetTabIndex called there has the last word.
        oldIndex_ = newIndex_;
        if (tabMarks_) MarkCurrentTab();
        Change();
    });
}

void TCEOTabControl::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    const int top = bar_->sizeHint().height();
    // Starts one pixel up, so the tabs overlap the frame's top edge.
    frame.rect = QRect(0, top - 1, width(), height() - top + 1);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = bar_->sizeHint();
    p.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

void TCEOTabControl::resizeEvent(QResizeEvent*) {
    bar_->move(2, 0);
    FitBar();
}

void TCEOTabControl::FitBar() {
    // Tabs that do not all fit scroll within the control rather than run past its edge.
    const QSize hint = bar_->sizeHint();
    // Leaves two pixels at each side: a bar wanting 260 in a control 200 wide gets 196.
    bar_->resize(std::max(0, std::min(hint.width(), width() - 4)), hint.height());
}

}  // namespace qv
