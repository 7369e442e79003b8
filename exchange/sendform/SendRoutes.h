#pragma once
// The two routes of both programs' transfer dialogs: point to point over a call of the program's
// modem dialog (tab 0), or by mail over the dial-up networking connection (tab 1). What the
// dialogs do with them alike: the state of a route, 电话拨号 / 挂断电话 kept with the call, the
// hang-up question on closing, and the names handed to the modem dialog.

#include <functional>
#include <string>
#include <vector>

class QObject;

namespace qv::exchange {

class TDialUpGet;

inline constexpr int kModemRoute = 0;
inline constexpr int kMailRoute = 1;

bool NetRouteUp();
bool ModemRouteUp(const TDialUpGet* modem);
// Whether the route of `tab` is connected.
bool RouteUp(int tab, const TDialUpGet* modem);
// Hangs the route of `tab` up when it is connected, else dials it (the logon window or the
// modem dialog, modally).
void DialOrHangUp(int tab, TDialUpGet* modem);
// Runs `changed` (the dialog's 电话拨号 / 挂断电话) whenever the modem's call comes up or ends,
// a call the line dropped too, for as long as `dialog` lives.
void FollowModemRoute(TDialUpGet* modem, QObject* dialog, std::function<void()> changed);
// Closing while a route is up asks "挂断电话吗?" through `askYes` and on Yes hangs both up;
// false (stay open) on No.
bool HangUpBeforeClose(TDialUpGet* modem, const std::function<bool(const std::string& gbQuestion)>& askYes);
// The names in the modem dialog's slots.
std::vector<char> ModemNameSlots(const std::vector<std::string>& names);

// A file chosen by 浏览文件: its folder (with its separator at the end) and its name, which the
// receiving side keeps. A Windows path is upper-cased whole; a host path under no drive keeps
// its folder as it is (the host tells case apart) and upper-cases its name only.
struct BrowsedFile {
    std::string folder;
    std::string name;
};
BrowsedFile SplitBrowsedPath(const std::string& gbPath);
// Why the modem send cannot take `file` (GB2312, for the person); empty when it can: a name the
// receiving side refuses, a folder longer than the line's limit, a file missing or empty, a
// record file damaged or unread.
std::string BrowsedFileProblem(const BrowsedFile& file);

}  // namespace qv::exchange
