/*
 * Carries the tray shell interface over to one QSystemTrayIcon: Add, Modify and Remove act on it,
 * and its activations come back through OnMouse as presses and releases.
 */
#include "controls/tray/TrayShell.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QSystemTrayIcon>

namespace qv {

namespace {

class SystemTrayShell final : public TrayShell {
public:
    SystemTrayShell() {
        QObject::connect(&icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            // The desktop reports whole clicks; they stand for the button's press and release.
            switch (reason) {
            case QSystemTrayIcon::Trigger: Report({TrayMouse::LButtonDown, TrayMouse::LButtonUp}); break;
            // There is no LButtonDown here, so a handler for the press hears nothing from this
            // report.
            case QSystemTrayIcon::DoubleClick: Report({TrayMouse::LButtonDblClick, TrayMouse::LButtonUp}); break;
            case QSystemTrayIcon::Context: Report({TrayMouse::RButtonDown, TrayMouse::RButtonUp}); break;
            default: break;
            }
        });
    }

    bool Add(const QIcon& icon, const QString& tip) override {
        if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
        // Picture and tip are set before the icon is shown, so it does not appear without them.
        Modify(icon, tip);
        icon_.show();
        return icon_.isVisible();
    }

    void Modify(const QIcon& icon, const QString& tip) override {
        // The area shows nothing for an empty icon: the program's own stands in.
        QIcon shown = icon.isNull() ? QApplication::windowIcon() : icon;
        // A program without a window icon still gets a visible one, the style's computer picture.
        if (shown.isNull()) shown = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
        icon_.setIcon(shown);
        icon_.setToolTip(tip);
    }

    void Remove() override { icon_.hide(); }

private:
    void Report(std::initializer_list<TrayMouse> actions) {
        for (TrayMouse action : actions) {
            // OnMouse is empty until a tray component sets it, and calling an empty function would
            // throw.
            if (OnMouse) OnMouse(action);
        }
    }

    QSystemTrayIcon icon_;
};

}  // namespace

std::unique_ptr<TrayShell> MakeSystemTrayShell() { return std::make_unique<SystemTrayShell>(); }

}  // namespace qv
