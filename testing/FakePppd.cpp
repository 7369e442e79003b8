// The pppd stand-in of the tests (QV_PPPD points at it). It records its arguments, the peer
// file it was called with and the password its passwordfd plugin option hands it into the folder
// QV_FAKE_PPPD_DIR names, then runs that folder's file "script" line by line:
//   say <text>       writes the line to its log (stdout)
//   bytes <n> <c>    writes n bytes c without a line end
//   exit <status>    ends with that status
//   wait             waits for SIGTERM, logs "Terminating on signal 15." and ends with 5, as pppd;
//                    the peer file as it is then is kept as "peer-at-hangup"
//   deaf             ignores SIGTERM from now on
//   hold             waits for a signal that ends it (with deaf, only SIGKILL)
// Without a script it ends with status 1.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const char* dirEnv = std::getenv("QV_FAKE_PPPD_DIR");
    if (dirEnv == nullptr) return 1;
    const std::string dir = dirEnv;
    // SIGTERM is taken only where the script waits for it, so one sent early is not lost.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    bool deaf = false;
    std::vector<std::string> args(argv + 1, argv + argc);
    {
        std::ofstream out(dir + "/args");
        for (const std::string& a : args) out << a << "\n";
    }
    std::string peerName;
    int passwordFd = -1;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "call") peerName = args[i + 1];
        if (args[i] == "passwordfd") passwordFd = std::atoi(args[i + 1].c_str());
    }
    const char* peers = std::getenv("QV_PPP_PEERS");
    auto keepPeer = [&](const std::string& as) {
        if (peers == nullptr || peerName.empty()) return;
        std::ifstream in(std::string(peers) + "/" + peerName);
        std::ofstream out(dir + "/" + as);
        if (in) out << in.rdbuf();
    };
    keepPeer("peer");
    if (passwordFd >= 0) {
        std::string password;
        char c;
        while (::read(passwordFd, &c, 1) == 1) password += c;
        std::ofstream(dir + "/password") << password;
    }

    std::ifstream script(dir + "/script");
    if (!script) return 1;
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "say") {
            std::string text = line.size() > 4 ? line.substr(4) : std::string();
            std::cout << text << "\n" << std::flush;
        } else if (word == "bytes") {
            long n = 0;
            char c = 'x';
            words >> n >> c;
            const std::string chunk(4096, c);
            for (long done = 0; done < n; done += 4096) std::cout.write(chunk.data(), std::min<long>(4096, n - done));
            std::cout << std::flush;
        } else if (word == "exit") {
            int status = 0;
            words >> status;
            return status;
        } else if (word == "wait") {
            int sig = 0;
            sigwait(&term, &sig);
            keepPeer("peer-at-hangup");
            std::cout << "Terminating on signal 15." << std::endl;
            return 5;
        } else if (word == "deaf") {
            deaf = true;
        } else if (word == "hold") {
            int sig = 0;
            do sigwait(&term, &sig);
            while (deaf);
            return 5;
        }
    }
    return 0;
}
