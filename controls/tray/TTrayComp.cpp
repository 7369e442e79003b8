/*
 * Ties a window to an icon in the notification area. Mouse actions come in through the shell's
 * OnMouse, and MouseMessage turns them into a restore, a menu and an event. State changes made to
 * the window from elsewhere are noticed by eventFilter, which queues Minimize or Restore; those
 * two raise changingState_ so that their own changes are not queued again. hiddenByTray_ records
 * that the window was hidden, so that removing the icon can bring it back.
 */
#include "controls/tray/TTrayComp.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QSessionManager>
#include <QtGui/QWindowStateChangeEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include "platform/messagebox/MessageBox.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

TTrayComp::TTrayComp(QWidget& window, std::unique_ptr<TrayShell> shell) : window_(&window), shell_(std::move(shell)) {
    shell_->OnMouse = [this](TrayMouse action) { ui::Guarded([&] { MouseMessage(action); }); };
    window.installEventFilter(this);
    // Under a plain QCoreApplication the cast gives null, and no session end is reported.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { EndSession(); });
    }
    Update();
}

TTrayComp::~TTrayComp() {
    if (visible_) shell_->Remove();
}

QString TTrayComp::Tip() const { return ui::ToQString(hint_); }

void TTrayComp::SetVisible(bool visible) {
    if (visible == visible_) return;
    if (visible) {
        if (!shell_->Add(icon_, Tip())) {
            // No notification area: said once; the window stays as it is.
            if (!saidNoTray_) {
                // Set before the box opens, so an attempt made while it is up stays silent.
                // visible_ is still false, so a later call tries Add again.
                saidNoTray_ = true;
                ui::MessageBox(Gb("桌面没有通知区域, 窗口留在桌面上"), Gb("提示信息"), ui::MessageButtons::Ok,
                               ui::MessageIcon::Information);
            }
            return;
        }
        visible_ = true;
        hide_ = true;
        return;
    }
    shell_->Remove();
    visible_ = false;
    hide_ = false;
    // A window the icon had taken off the taskbar gets its button back.
    if (hiddenByTray_ && window_ != nullptr) {
        hiddenByTray_ = false;
        changingState_ = true;
        // The window comes back minimised, not restored; the flag around it keeps eventFilter from
        // taking this for a new minimise.
        window_->showMinimized();
        changingState_ = false;
    }
}

void TTrayComp::SetHint(std::string_view gbHint) {
    // The limit counts bytes, not characters: 31 two-byte characters make 62 bytes and fit, 32
    // make 64 and are ignored.
    if (gbHint == hint_ || gbHint.size() > kMaxHintLength) return;
    hint_ = gbHint;
    Update();
}

void TTrayComp::SetIcon(const QIcon& icon) {
    icon_ = icon;
    Update();
}

void TTrayComp::Update() { shell_->Modify(icon_, Tip()); }

void TTrayComp::Minimize() {
    if (window_ == nullptr) return;
    changingState_ = true;
    window_->showMinimized();
    if (hide_ && visible_) {
        // Has to follow showMinimized, which would make a hidden window visible again.
        window_->hide();
        hiddenByTray_ = true;
    }
    changingState_ = false;
    // Called with changingState_ already cleared, so a state change made by the handler is noticed
    // like one from elsewhere.
    if (OnMinimize) OnMinimize();
}

void TTrayComp::Restore() {
    if (window_ == nullptr) return;
    changingState_ = true;
    window_->showNormal();
    hiddenByTray_ = false;
    if (hide_ && visible_) {
        window_->raise();
        window_->activateWindow();
    }
    changingState_ = false;
    if (OnRestore) OnRestore();
}

void TTrayComp::ShowMenu() {
    // popup returns at once, so the click's own event runs while the menu is still open.
    if (popupMenu_ != nullptr) popupMenu_->popup(QCursor::pos());
}

void TTrayComp::EndSession() {
    // visible_ stays true, so a later SetVisible(false) or the destructor calls Remove again; a
    // shell has to accept that.
    if (visible_) shell_->Remove();
}

void TTrayComp::MouseMessage(TrayMouse action) {
    struct Row {
        TrayMouse mouse;
        TTrayCompButtonClick click;
        std::function<void()> TTrayComp::*event;
    };
    static const Row kRows[] = {
        {TrayMouse::LButtonDown, arLeftClick, &TTrayComp::OnLButtonDown},
        {TrayMouse::LButtonUp, arLeftClickUp, &TTrayComp::OnLButtonUp},
        {TrayMouse::LButtonDblClick, arLeftDblClick, &TTrayComp::OnLButtonDblClick},
        {TrayMouse::RButtonDown, arRightClick, &TTrayComp::OnRButtonDown},
        {TrayMouse::RButtonUp, arRightClickUp, &TTrayComp::OnRButtonUp},
        {TrayMouse::RButtonDblClick, arRightDblClick, &TTrayComp::OnRButtonDblClick},
    };
    for (const Row& row : kRows) {
        if (row.mouse != action) continue;
        // arNone is in no row, so that setting switches the restore or the menu off.
        if (RestoreOn == row.click) Restore();
        if (PopupMenuOn == row.click) ShowMenu();
        if (const auto& event = this->*row.event) event();
        return;
    }
}

bool TTrayComp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowStateChange && !changingState_) {
        const bool wasMinimized = (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) != 0;
        // Only going into or out of the minimised state counts: from normal to maximised both
        // values are false and nothing is queued.
        const bool minimized = window_->isMinimized();
        // Run once the window has finished changing state: showing a minimised window makes it
        // visible again after this notification.
        if (minimized != wasMinimized) {
            QMetaObject::invokeMethod(
                this,
                [this, minimized] {
                    if (window_ == nullptr || window_->isMinimized() != minimized) return;  // changed back since
                    ui::Guarded([&] { minimized ? Minimize() : Restore(); });
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qv
