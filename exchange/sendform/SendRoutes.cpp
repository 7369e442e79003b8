#include "exchange/sendform/SendRoutes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/store/RecordFileCheck.h"
#include "exchange/modem/ModemFrames.h"
#include "exchange/modemform/TDialUpGet.h"
#include "exchange/netform/TDialUpNet.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/OutsideName.h"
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

BrowsedFile SplitBrowsedPath(const std::string& gbPath) {
    const bool hostPath = !gbPath.empty() && gbPath.front() == '/';
    // GB2312 trail bytes are never a separator.
    const std::size_t cut = gbPath.find_last_of(hostPath ? "/" : "\\");
    BrowsedFile file;
    file.folder = cut == std::string::npos ? std::string() : gbPath.substr(0, cut + 1);
    file.name = text::UpperCase(cut == std::string::npos ? gbPath : gbPath.substr(cut + 1));
    if (!hostPath) file.folder = text::UpperCase(file.folder);
    return file;
}

std::string BrowsedFileProblem(const BrowsedFile& file) {
    const std::string named = "(" + file.name + ")";
    // The receiving side takes a plain 8.3 name only (a sender's mark may stand in front).
    if (!files::IsSafeOutsideName(file.name, files::kMaxMarkedNameBase)) {
        return named + Gb("不是8.3格式的文件名,对方不能接收,请改名后再传输");
    }
    // The line reads from a folder of at most 79 characters with its backslash.
    const std::size_t folderLength = file.folder.size() + (file.folder.empty() || file.folder.back() != '\\' ? 1 : 0);
    if (folderLength > modem::kMaxFileName) {
        return "(" + file.folder + ")" + Gb("文件夹路径太长,不能传输,请把文件复制到路径短的文件夹后再传输");
    }
    const files::DirListing found = files::ListDirectory(file.folder + file.name);
    // A folder that did not list may well hold the file: it is not called missing.
    if (found.Failed()) return named + Gb("不能读,不能传输");
    if (found.entries.empty() || found.entries.front().isDirectory) return named + Gb("文件不存在或不能读");
    if (found.entries.front().size == 0) return named + Gb("文件是空的,不能传输");
    // A record file goes only whole: the other side's readers would refuse a damaged one.
    return RefuseUnwholeRecordFiles(file.folder, RecordFilesAmong(file.folder, {file.name}), Gb("传送"));
}

}  // namespace qv::exchange
