#include "exchange/sendform/SendRoutes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "exchange/modemform/TDialUpGet.h"
#include "exchange/netform/TDialUpNet.h"
#include "platform/text/Gb2312.h"

namespace qv::exchange {

bool NetRouteUp() { return DialUpNet != nullptr && DialUpNet->Connected(); }

bool ModemRouteUp(const TDialUpGet* modem) { return modem != nullptr && modem->Connected(); }

bool RouteUp(int tab, const TDialUpGet* modem) { return tab == kMailRoute ? NetRouteUp() : ModemRouteUp(modem); }

void DialOrHangUp(int tab, TDialUpGet* modem) {
    if (tab == kMailRoute) {
        if (NetRouteUp()) {
            DialUpNet->HangUp();
        } else if (DialUpNet != nullptr) {
            DialUpNet->ShowModal();
        }
    } else if (modem != nullptr) {
        if (modem->Connected()) {
            modem->ResetLine(true);
        } else {
            modem->ShowDialog();
        }
    }
}

void FollowModemRoute(TDialUpGet* modem, QObject* dialog, std::function<void()> changed) {
    if (modem != nullptr) modem->WatchCall(dialog, std::move(changed));
}

bool HangUpBeforeClose(TDialUpGet* modem, const std::function<bool(const std::string& gbQuestion)>& askYes) {
    if (!NetRouteUp() && !ModemRouteUp(modem)) return true;
    if (!askYes(Gb("挂断电话吗?"))) return false;
    if (DialUpNet != nullptr) DialUpNet->HangUp();
    if (modem != nullptr) modem->ResetLine(true);
    return true;
}

std::vector<char> ModemNameSlots(const std::vector<std::string>& names) {
    std::vector<char> bytes(std::max<std::size_t>(names.size(), 1) * kNameSlot, 0);
    for (std::size_t i = 0; i < names.size(); ++i)
        std::memcpy(bytes.data() + i * kNameSlot, names[i].data(), std::min(names[i].size(), kNameSlot - 1));
    return bytes;
}

}  // namespace qv::exchange
