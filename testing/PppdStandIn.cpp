#include "testing/PppdStandIn.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testing/MachineRoot.h"

namespace qv::test {

namespace {

std::optional<std::string> Swap(const char* name, const std::string& value) {
    std::optional<std::string> old;
    // Copied before setenv, which may invalidate the pointer getenv gave.
    if (const char* v = std::getenv(name)) old = v;
    ::setenv(name, value.c_str(), 1);
    return old;
}

void Restore(const char* name, const std::optional<std::string>& old) {
    // A variable that was not set before is removed, not left empty.
    if (old) {
        ::setenv(name, old->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

std::optional<std::string> Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // No file gives nullopt, an empty file an empty string; Password passes this difference on,
    // the peer file readers do not.
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

PppdStandIn::PppdStandIn(const MachineRoot& machine) : dir_(machine.Root() / "pppd"), peers_(machine.Root() / "peers") {
    std::filesystem::create_directories(dir_);
    std::filesystem::create_directories(peers_);
    oldPppd_ = Swap("QV_PPPD", QV_FAKE_PPPD);
    oldPeers_ = Swap("QV_PPP_PEERS", peers_.string());
    oldDir_ = Swap("QV_FAKE_PPPD_DIR", dir_.string());
}

PppdStandIn::~PppdStandIn() {
    Restore("QV_PPPD", oldPppd_);
    Restore("QV_PPP_PEERS", oldPeers_);
    Restore("QV_FAKE_PPPD_DIR", oldDir_);
}

void PppdStandIn::Script(const std::vector<std::string>& lines) const {
    // Opening truncates, so a second script replaces the first.
    std::ofstream out(dir_ / "script");
    for (const std::string& l : lines) out << l << "\n";
}

std::vector<std::string> PppdStandIn::Arguments() const {
    std::vector<std::string> args;
    // One argument a line; empty when no file was written.
    std::ifstream in(dir_ / "args");
    std::string line;
    while (std::getline(in, line)) args.push_back(line);
    return args;
}

std::string PppdStandIn::PeerFile() const { return Slurp(dir_ / "peer").value_or(""); }

std::string PppdStandIn::PeerFileAtHangUp() const { return Slurp(dir_ / "peer-at-hangup").value_or(""); }

std::optional<std::string> PppdStandIn::Password() const { return Slurp(dir_ / "password"); }

}  // namespace qv::test
