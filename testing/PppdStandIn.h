#pragma once
// The pppd stand-in (FakePppd.cpp) set up for one test: QV_PPPD names it and QV_PPP_PEERS a
// peers folder under the machine root, both put back when the object goes. A test writes the
// stand-in's script, then reads what a call gave it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

class MachineRoot;

class PppdStandIn {
public:
    explicit PppdStandIn(const MachineRoot& machine);
    ~PppdStandIn();
    PppdStandIn(const PppdStandIn&) = delete;
    PppdStandIn& operator=(const PppdStandIn&) = delete;

    // The lines the stand-in runs (say, bytes, exit, wait, deaf, hold).
    void Script(const std::vector<std::string>& lines) const;
    const std::filesystem::path& PeersFolder() const { return peers_; }

    // What the last call got: its arguments, the peer file and the password read from its fd.
    std::vector<std::string> Arguments() const;
    std::string PeerFile() const;
    // The peer file when the call was hung up (SIGTERM in "wait").
    std::string PeerFileAtHangUp() const;
    std::optional<std::string> Password() const;

private:
    std::filesystem::path dir_;
    std::filesystem::path peers_;
    std::optional<std::string> oldPppd_;
    std::optional<std::string> oldPeers_;
    std::optional<std::string> oldDir_;
};

}  // namespace qv::test
