#include "testing/FormGeometry.h"

#include <algorithm>
#include <memory>

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QWidget>

#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/ScreenFit.h"

namespace qv::test {
namespace {

std::string Describe(const QWidget& w) {
    std::string name = w.objectName().toStdString();
    if (name.empty()) name = "(unnamed)";
    const QRect g = w.geometry();
    return name + " " + w.metaObject()->className() + " [" + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " +
           std::to_string(g.width()) + "x" + std::to_string(g.height()) + "]";
}

std::string Path(const QWidget& w, const QWidget& form) {
    std::string path;
    for (const QWidget* p = &w; p != nullptr && p != &form; p = p->parentWidget()) {
        const std::string name = p->objectName().isEmpty() ? std::string(p->metaObject()->className()) : p->objectName().toStdString();
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

int PixelsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : 96;
}

QMargins UsualFrameOfScreen() { return ui::UsualFrame(PixelsPerInch()); }

bool QtPart(const QWidget& w) { return w.objectName().startsWith(QLatin1String("qt_")); }

// Controls whose children are Qt's own and placed by Qt.
bool Compound(const QWidget& w) {
    return qobject_cast<const QComboBox*>(&w) != nullptr || qobject_cast<const QAbstractSpinBox*>(&w) != nullptr ||
           qobject_cast<const QTabBar*>(&w) != nullptr || qobject_cast<const QAbstractButton*>(&w) != nullptr ||
           qobject_cast<const QLineEdit*>(&w) != nullptr || qobject_cast<const QScrollBar*>(&w) != nullptr;
}

bool Allowed(const OverlapAllowance& allowed, const QWidget& a, const QWidget& b) {
    const std::string na = a.objectName().toStdString();
    const std::string nb = b.objectName().toStdString();
    auto matches = [](const std::string& pattern, const std::string& name) { return pattern == "*" || pattern == name; };
    return std::any_of(allowed.begin(), allowed.end(), [&](const auto& pair) {
        return (matches(pair.first, na) && matches(pair.second, nb)) || (matches(pair.first, nb) && matches(pair.second, na));
    });
}

void Walk(const QWidget& parent, const QWidget& form, const OverlapAllowance& allowed, std::vector<std::string>& faults) {
    if (Compound(parent)) return;
    // A control on a page not shown now (a panel hidden until its tab is chosen) shows with that
    // page, so every control must lie within its parent and show its caption whole. Overlaps count
    // only between controls that show together: a control hidden itself stands in for another.
    std::vector<const QWidget*> placed;
    for (const QObject* child : parent.children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (w == nullptr || w->isWindow() || QtPart(*w)) continue;
        if (w->width() <= 0 || w->height() <= 0) continue;
        placed.push_back(w);
    }
    // A scroll area's content moves under its viewport: being partly out of it is its purpose.
    const bool scrolled = parent.objectName() == QLatin1String("qt_scrollarea_viewport");
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const QWidget& a = *placed[i];
        if (!scrolled && !parent.rect().contains(a.geometry())) {
            faults.push_back(Path(a, form) + ": reaches out of its parent " + Describe(parent) + " as " + Describe(a));
        }
        if (!a.isVisibleTo(&parent)) continue;
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const QWidget& b = *placed[j];
            if (b.isVisibleTo(&parent) && a.geometry().intersects(b.geometry()) && !Allowed(allowed, a, b)) {
                const std::string where = Path(parent, form);
                faults.push_back((where.empty() ? "" : where + ": ") + Describe(a) + " overlaps " + Describe(b));
            }
        }
    }
    for (const QWidget* w : placed) {
        // A button's caption wider than the button shows cut.
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        const auto* tool = qobject_cast<const QToolButton*>(w);
        const bool textOnly = qobject_cast<const QPushButton*>(w) != nullptr ||
                              (tool != nullptr && (tool->icon().isNull() || tool->toolButtonStyle() == Qt::ToolButtonTextOnly));
        if (button != nullptr && textOnly) {
            QString caption = button->text();
            caption.remove(QLatin1Char('&'));
            const int needed = button->fontMetrics().horizontalAdvance(caption) + 4;
            if (!caption.isEmpty() && needed > button->width()) {
                faults.push_back(Path(*w, form) + ": the caption \"" + caption.toStdString() + "\" needs " + std::to_string(needed) +
                                 " pixels in " + Describe(*w));
            }
        }
        // A label writes its text on one line within its box: wider, the text shows cut.
        if (const auto* label = qobject_cast<const QLabel*>(w);
            label != nullptr && !label->wordWrap() && !label->text().isEmpty() && !Qt::mightBeRichText(label->text()) &&
            !label->property("clipsText").toBool()) {
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            const int room = label->contentsRect().width() - 2 * label->margin() - label->indent() * (label->indent() > 0 ? 1 : 0);
            if (needed > room) {
                faults.push_back(Path(*w, form) + ": the text \"" + label->text().toStdString() + "\" needs " +
                                 std::to_string(needed) + " pixels in " + Describe(*w));
            }
        }
        // A tab bar narrower than its tabs scrolls them behind arrows, and the last shows cut.
        if (const auto* tabs = qobject_cast<const QTabBar*>(w); tabs != nullptr && tabs->count() > 0) {
            const int needed = tabs->sizeHint().width();  // every tab beside the others
            if (needed > tabs->width()) {
                faults.push_back(Path(*w, form) + ": the tabs need " + std::to_string(needed) + " pixels in " + Describe(*w));
            }
        }
        // A drop-down list shows its chosen entry in its field: wider, it shows cut.
        if (const auto* combo = qobject_cast<const QComboBox*>(w); combo != nullptr && !combo->currentText().isEmpty()) {
            const int field = ui::ComboFieldWidth(*combo, combo->width());
            const int needed = combo->fontMetrics().horizontalAdvance(combo->currentText());
            if (needed > field) {
                faults.push_back(Path(*w, form) + ": the entry \"" + combo->currentText().toStdString() + "\" needs " +
                                 std::to_string(needed) + " pixels in a field of " + std::to_string(field) + " in " +
                                 Describe(*w));
            }
        }
        Walk(*w, form, allowed, faults);
    }
    // Qt's named parts of a plain container (a scroll area's viewport) hold the form's controls too.
    for (const QObject* child : parent.children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (w != nullptr && QtPart(*w) && w->objectName() == QLatin1String("qt_scrollarea_viewport")) Walk(*w, form, allowed, faults);
    }
}

}  // namespace

void LayOutUnshown(QWidget& form) {
    QList<QWidget*> widgets = form.findChildren<QWidget*>();
    widgets.prepend(&form);
    for (QWidget* w : widgets) {
        if (!w->testAttribute(Qt::WA_PendingResizeEvent)) continue;
        w->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent resized(w->size(), QSize());
        QCoreApplication::sendEvent(w, &resized);
    }
}

std::string FaultLines(const std::vector<std::string>& faults) {
    std::string lines;
    for (const std::string& fault : faults) lines += fault + "\n";
    return lines;
}

QRect ScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

std::vector<std::string> LayoutFaults(const QWidget& form, const QRect& area, const OverlapAllowance& allowed) {
    std::vector<std::string> faults;
    const std::string size = std::to_string(area.width()) + "x" + std::to_string(area.height());
    if (form.isVisible()) {
        // Without a window manager the platform gives no frame: one will stand at the form's
        // place, around it.
        QRect f = form.frameGeometry();
        if (f == form.geometry()) {
            const QMargins frame = UsualFrameOfScreen();
            f = QRect(form.pos(), QSize(form.width() + frame.left() + frame.right(), form.height() + frame.top() + frame.bottom()));
        }
        if (!area.contains(f)) {
            faults.push_back("the form's frame [" + std::to_string(f.x()) + "," + std::to_string(f.y()) + " " +
                             std::to_string(f.width()) + "x" + std::to_string(f.height()) + "] is not within the screen's " + size);
        }
    } else {
        // Not shown yet: its window frame will take at least a usual title bar and border.
        const QMargins frame = UsualFrameOfScreen();
        if (form.width() + frame.left() + frame.right() > area.width() ||
            form.height() + frame.top() + frame.bottom() > area.height()) {
            faults.push_back("the form of " + std::to_string(form.width()) + "x" + std::to_string(form.height()) +
                             " and its window frame are larger than the screen's " + size);
        }
    }
    // The title bar writes the caption whole, beside the window's icon and buttons.
    const QString caption = form.windowTitle();
    if (!caption.isEmpty() && form.isWindow() && !(form.windowFlags() & Qt::FramelessWindowHint)) {
        const QMargins frame = UsualFrameOfScreen();
        const int room = ui::CaptionRoom(form.width() + frame.left() + frame.right(), PixelsPerInch());
        if (ui::CaptionWidth(caption) > room) {
            faults.push_back("the caption \"" + caption.toStdString() + "\" needs " + std::to_string(ui::CaptionWidth(caption)) +
                             " pixels in a title bar that leaves " + std::to_string(room));
        }
    }
    Walk(form, form, allowed, faults);
    return faults;
}

std::vector<std::string> FaultsOnUsersScreens(const QWidget& form, const OverlapAllowance& allowed) {
    std::vector<std::string> faults;
    // A form that fills the test's screen fills each user's screen alike: its frame is judged by
    // the layout walks, which run on each size.
    const QMargins frame = UsualFrameOfScreen();
    const bool fillsScreen = form.isVisible() && QSize(form.width() + frame.left() + frame.right(),
                                                       form.height() + frame.top() + frame.bottom()) == ScreenArea().size();
    for (const QSize size : {QSize(1024, 768), QSize(1280, 1024)}) {
        const std::string name = std::to_string(size.width()) + "x" + std::to_string(size.height()) + ": ";
        // A shown form stands where the test's screen put it: judged at that place on the area.
        const QRect area(QPoint(0, 0), size);
        for (const std::string& fault : LayoutFaults(form, area, allowed)) {
            if (fillsScreen && fault.rfind("the form's frame", 0) == 0) continue;
            faults.push_back(name + fault);
        }
    }
    return faults;
}

namespace {

std::string RectText(const QRect& r) {
    return "[" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + "]";
}

}  // namespace

std::vector<std::string> ScreenFillingFaults(QWidget& form) {
    std::vector<std::string> faults;
    const QRect area = ScreenArea();
    const QMargins usual = UsualFrameOfScreen();
    auto check = [&](const std::string& when, bool filled) {
        const QRect frame = form.frameGeometry();
        if (!area.contains(frame)) {
            faults.push_back(when + ": the frame " + RectText(frame) + " is not within the screen's work area " + RectText(area));
        }
        if (filled && (form.width() < area.width() - usual.left() - usual.right() ||
                       form.height() < area.height() - usual.top() - usual.bottom())) {
            faults.push_back(when + ": the form " + RectText(form.geometry()) + " does not fill the work area " + RectText(area));
        }
    };
    form.show();
    QCoreApplication::processEvents();
    check("shown", true);
    // A window manager that keeps a panel of its own at the top puts the window below it.
    form.move(form.pos() + QPoint(0, 40));
    QCoreApplication::processEvents();
    check("placed 40 pixels lower", false);
    form.hide();
    return faults;
}

std::vector<std::string> RegisteredFormFaults() {
    std::vector<std::string> faults;
    for (const auto& [name, make] : ui::RegisteredForms()) {
        std::unique_ptr<ui::TForm> form = make();
        form->EnsureCreated();
        LayOutUnshown(*form);
        for (const std::string& fault : LayoutFaults(*form, ScreenArea())) faults.push_back(name + ": " + fault);
    }
    return faults;
}

}  // namespace qv::test
