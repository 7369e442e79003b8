#pragma once
// An icon in the desktop's notification area for a program that waits in the background (the
// receiving server). Clicks on the icon restore the program's window and pop up a menu as set;
// while the icon shows and Hide is set, minimising the window takes it off the taskbar, so the
// icon is the way back. A desktop without a notification area is said once (by the first attempt
// to show the icon); the program then keeps running with its window as usual.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QIcon>

#include "controls/tray/TrayShell.h"

class QMenu;
class QWidget;

namespace qv {

enum TTrayCompButtonClick {
    arLeftClick = 0,
    arLeftDblClick = 1,
    arLeftClickUp = 2,
    arRightClick = 3,
    arRightDblClick = 4,
    arRightClickUp = 5,
    arNone = 6,
};

class TTrayComp : public QObject {
public:
    // Longest tip, in GB2312 bytes.
    static constexpr std::size_t kMaxHintLength = 63;

    // `window` is the program's main window, which the icon minimises and restores.
    explicit TTrayComp(QWidget& window, std::unique_ptr<TrayShell> shell = MakeSystemTrayShell());
    ~TTrayComp() override;

    bool Visible() const { return visible_; }
    // Shows or removes the icon. Showing sets Hide; removing clears it.
    void SetVisible(bool visible);
    const std::string& Hint() const { return hint_; }  // GB2312
    // A hint longer than kMaxHintLength is ignored and the old one stays.
    void SetHint(std::string_view gbHint);
    const QIcon& Icon() const { return icon_; }
    void SetIcon(const QIcon& icon);
    // Take the window off the taskbar while it is minimised and the icon shows.
    bool Hide() const { return hide_; }
    void SetHide(bool hide) { hide_ = hide; }
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }  // not owned

    // Which mouse action restores the window, and which pops up the menu.
    TTrayCompButtonClick RestoreOn = arLeftDblClick;
    TTrayCompButtonClick PopupMenuOn = arNone;

    std::function<void()> OnMinimize;
    std::function<void()> OnRestore;
    std::function<void()> OnLButtonDblClick;
    std::function<void()> OnLButtonDown;
    std::function<void()> OnLButtonUp;
    std::function<void()> OnRButtonDblClick;
    std::function<void()> OnRButtonDown;
    std::function<void()> OnRButtonUp;

    // Brings the area's icon and tip up to date.
    void Update();
    void Minimize();
    void Restore();
    // Pops the menu up at the mouse cursor, when there is one.
    void ShowMenu();
    // The desktop session ends: the icon goes.
    void EndSession();

protected:
    // Minimising and restoring the window, however it is done, runs Minimize and Restore (once
    // the event loop is back).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A mouse action on the icon: restore, then the menu, then the action's event.
    void MouseMessage(TrayMouse action);
    QString Tip() const;

    QPointer<QWidget> window_;
    std::unique_ptr<TrayShell> shell_;
    std::string hint_;
    QIcon icon_;
    QPointer<QMenu> popupMenu_;
    bool visible_ = false;
    bool hide_ = true;
    // The window is off the taskbar because Minimize hid it.
    bool hiddenByTray_ = false;
    // Minimize or Restore is changing the window's state itself.
    bool changingState_ = false;
    bool saidNoTray_ = false;
};

}  // namespace qv
