/*
 * Checks the dial-up settings and writes them as a pppd peer file. WritePppPeer gets its text from
 * PppPeerText, which first asks RefusedPppPeerField, so a refused setting never reaches the disk.
 * The text is completed in a work file that then replaces the old entry by a rename, so a failed
 * write leaves the previous entry in place.
 */
#include "platform/comm/PppPeer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/comm/HayesModem.h"
#include "platform/comm/IpAddress.h"

namespace qv::comm {

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as not set.
std::string FromEnvironment(const char* name, std::string_view fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : std::string(fallback);
}

}  // namespace

// The values stand in quotes or on a line of their own, where a quote, backslash or line break
// could end them early and start another option. Bytes above 0x7F pass.
bool IsPppOptionText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c < 0x20 || c == 0x7F || c == '"' || c == '\\' || c == '\'';
    });
}

fs::path PppPeersFolder() { return FromEnvironment("QV_PPP_PEERS", "/etc/ppp/peers"); }

std::string PppdProgram() { return FromEnvironment("QV_PPPD", "/usr/sbin/pppd"); }

// PppPeerText puts this command in double quotes, so it must not contain any itself.
std::string ChatCommand(std::string_view number) {
    // Inside single quotes the shell takes every byte of a dialable number as it is.
    return "/usr/sbin/chat -v ABORT BUSY ABORT 'NO CARRIER' ABORT 'NO DIALTONE' '' ATZ OK 'ATDT" + std::string(number) +
           "' CONNECT ''";
}

// Names the first refused field in the order tested. Number, user and address may be empty; the
// device may not.
PppPeerField RefusedPppPeerField(const PppPeer& peer) {
    if (!peer.number.empty() && !IsDialableNumber(peer.number)) return PppPeerField::Number;
    if (!IsPppOptionText(peer.user)) return PppPeerField::User;
    if (!IsPppOptionText(peer.device) || peer.device.empty()) return PppPeerField::Device;
    if (peer.speed <= 0) return PppPeerField::Speed;
    if (!peer.ipAddress.empty() && !ParseIpAddress(peer.ipAddress)) return PppPeerField::IpAddress;
    return PppPeerField::None;
}

// An empty result means a field was refused, and WritePppPeer relies on that.
std::string PppPeerText(const PppPeer& peer) {
    if (RefusedPppPeerField(peer) != PppPeerField::None) return {};
    std::string text = "# The dial-up networking entry of the network settings, dialled as \"pppd call qvnet\".\n";
    text += peer.device + "\n";
    text += std::to_string(peer.speed) + "\n";
    text += "modem\ncrtscts\nlock\n";
    // Without a number the entry runs no dial script: a unit that only sends mail keeps none, and
    // a number typed at logon brings its own.
    if (!peer.number.empty()) text += "connect \"" + ChatCommand(peer.number) + "\"\n";
    if (!peer.user.empty()) text += "user \"" + peer.user + "\"\n";
    text += peer.ipAddress.empty() ? std::string("noipdefault\n") : peer.ipAddress + ":\n";
    if (peer.peerDns) text += "usepeerdns\n";
    if (!peer.vjCompression) text += "novj\n";
    if (peer.defaultRoute) text += "defaultroute\n";
    return text;
}

bool WritePppPeer(const PppPeer& peer) {
    const std::string text = PppPeerText(peer);
    if (text.empty()) return false;
    const fs::path folder = PppPeersFolder();
    const fs::path target = folder / std::string(kPppPeerName);
    // The work file is in the target's own folder because a rename cannot cross file systems.
    const fs::path work = folder / (std::string(kPppPeerName) + ".$$$");
    const int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // The data is flushed before the rename, so the entry's name does not come to stand for
    // content not yet on disk.
    const bool written = done == text.size() && ::fsync(fd) == 0;
    // The close comes first in the condition, so the descriptor is released even when the write
    // failed.
    if (::close(fd) != 0 || !written || ::rename(work.c_str(), target.c_str()) != 0) {
        ::unlink(work.c_str());
        return false;
    }
    return true;
}

}  // namespace qv::comm
