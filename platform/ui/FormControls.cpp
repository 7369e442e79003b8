/*
 * Builds the buttons, shortcuts, panels and tab marks that forms share, and measures combo boxes
 * and the screen. The Add functions create a widget or action under the given parent, which then
 * owns it, and return it for further setup. Handlers are moved into the connected lambda and run
 * through Guarded. The object name given to each one lets it be found later with findChild.
 */
#include "platform/ui/FormControls.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QToolButton>

#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TFont.h"

namespace qv::ui {

int ScreenPixelsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The cast drops any fraction of the reported resolution.
    return screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : kPixelsPerInch;
}

int ComboFieldWidth(const QComboBox& combo, int width) {
    // The style is asked about a combo box of the wanted width, with the real one's state, height
    // and frame, so the widget itself is not resized.
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.rect = QRect(0, 0, width, combo.height());
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo).width();
}

int ComboWidthFor(const QComboBox& combo, const QString& text) {
    // What the style keeps of a sample width for the field tells the frame and arrow beside it.
    constexpr int kSample = 200;
    // If the style leaves 170 of the 200 sample pixels for the field, frame and arrow take 30, and
    // a text 90 pixels wide needs 90 + 200 - 170 = 120.
    return combo.fontMetrics().horizontalAdvance(text) + kSample - ComboFieldWidth(combo, kSample);
}

QPushButton* AddButton(QWidget* parent, const char* name, std::string_view gbCaption, const QRect& where,
                       std::function<void()> handler) {
    auto* button = new QPushButton(ToQString(gbCaption), parent);
    button->setObjectName(name);
    button->setGeometry(where);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then click
    // the focused one.
    button->setAutoDefault(false);
    // With the button as context, the connection and the stored handler go when the button is
    // destroyed.
    QObject::connect(button, &QPushButton::clicked, button, [handler = std::move(handler)] { Guarded(handler); });
    return button;
}

QToolButton* AddToolButton(QWidget* parent, const char* name, std::string_view gbCaption, std::string_view gbHint,
                           const QRect& where, std::function<void()> handler) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setText(ToQString(gbCaption));
    if (!gbHint.empty()) button->setToolTip(ToQString(gbHint));
    button->setGeometry(where);
    QObject::connect(button, &QToolButton::clicked, button, [handler = std::move(handler)] { Guarded(handler); });
    return button;
}

QAction* AddShortcutAction(QWidget* owner, const char* name, std::string_view gbText, const QKeySequence& keys,
                           std::function<void()> handler) {
    auto* action = new QAction(ToQString(gbText), owner);
    action->setObjectName(name);
    action->setShortcut(keys);
    // Limits the keys to focus in `owner` or its children, so two forms can use the same shortcut.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(action, &QAction::triggered, action, [handler = std::move(handler)] { Guarded(handler); });
    // Being the parent gives ownership alone; the shortcut works once the action is also added to
    // the widget.
    owner->addAction(action);
    return action;
}

QFrame* AddPanel(QWidget* parent, const char* name, const QRect& where) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setGeometry(where);
    return panel;
}

std::array<QLabel*, 3> AddStatusPanels(QWidget* bar, const std::array<int, 3>& widths, int gap) {
    std::array<QLabel*, 3> panels{};
    int x = 0;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // With widths 100, 80, 50 and a gap of 2, the panels start at 0, 102 and 184. The height
        // is the bar's at this moment, so the bar needs its size beforehand.
        panel->setGeometry(x, 0, widths[i], bar->height());
        panels[i] = panel;
        x += widths[i] + gap;
    }
    return panels;
}

QPixmap TabMarkImage(bool current) {
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content; clearing it keeps the area around the circle
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::darkGray);
    p.setBrush(current ? QColor(Qt::darkGreen) : QColor(Qt::lightGray));
    // The circle is 10 wide with 3 pixels on each side, which centres it in the 16 pixel image.
    p.drawEllipse(QRectF(3, 3, 10, 10));
    return pixmap;
}

}  // namespace qv::ui
