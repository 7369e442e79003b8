#pragma once
// The desktop's notification area as the tray icon uses it: add, change and remove one icon,
// and hear the mouse on it. The programs use the desktop's own tray (SystemTrayShell); tests
// put a recording one in its place.

#include <functional>
#include <memory>

#include <QtCore/QString>
#include <QtGui/QIcon>

namespace qv {

// The mouse actions on the icon, as the desktop reports them.
enum class TrayMouse { LButtonDown, LButtonUp, LButtonDblClick, RButtonDown, RButtonUp, RButtonDblClick };

class TrayShell {
public:
    virtual ~TrayShell() = default;
    // Puts the icon into the notification area; false when the desktop has none.
    virtual bool Add(const QIcon& icon, const QString& tip) = 0;
    // Changes the icon and its tip; ignored while the icon is not in the area.
    virtual void Modify(const QIcon& icon, const QString& tip) = 0;
    virtual void Remove() = 0;

    // Set by the tray icon: called for every mouse action on the icon.
    std::function<void(TrayMouse)> OnMouse;
};

// The desktop's own notification area.
std::unique_ptr<TrayShell> MakeSystemTrayShell();

}  // namespace qv
