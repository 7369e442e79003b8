#pragma once
// The dial-up networking entry as pppd knows it: the peer file "qvnet" in the peers folder
// (QV_PPP_PEERS, else /etc/ppp/peers), which a call runs as "pppd call qvnet". The network
// settings write it; the dial-up component dials through it.

#include <filesystem>
#include <string>
#include <string_view>

namespace qv::comm {

inline constexpr std::string_view kPppPeerName = "qvnet";

struct PppPeer {
    std::string device;        // host path of the modem's serial device
    int speed = 115200;
    std::string number;        // the telephone number the chat script dials
    std::string user;          // the dial-up account
    std::string ipAddress;     // a fixed local address; empty: the server assigns one
    bool peerDns = true;       // take the server's name servers
    bool vjCompression = true; // IP header compression
    bool defaultRoute = false; // route through the remote network
};

// The folder pppd reads peer files from, and the pppd program to run (QV_PPPD, else
// /usr/sbin/pppd); tests point both at their own.
std::filesystem::path PppPeersFolder();
std::string PppdProgram();

// The chat command that dials `number` (a dialable number) on the modem, as a pppd "connect"
// option's value: run by pppd through the shell, so the number is quoted for it.
std::string ChatCommand(std::string_view number);

// A text the peer file can hold between double quotes: no quote, backslash or control byte.
bool IsPppOptionText(std::string_view text);

// The field of `peer` that could change what the peer file says, None when every one is fit: a
// number that is neither empty nor dialable, a quote, backslash or control character in the user
// name or device (or no device), a speed not above 0, an address that is not dotted decimal.
enum class PppPeerField { None, Number, User, Device, Speed, IpAddress };
PppPeerField RefusedPppPeerField(const PppPeer& peer);

// The peer file's text; empty when a field is refused (RefusedPppPeerField).
std::string PppPeerText(const PppPeer& peer);

// Writes the peer file whole (a work file renamed over it). False when the text is refused or
// the folder cannot be written.
bool WritePppPeer(const PppPeer& peer);

}  // namespace qv::comm
