#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/comm/PppLog.h"
#include "platform/comm/PppPeer.h"
#include "platform/comm/TDialUp.h"
#include "testing/MachineRoot.h"
#include "testing/PppdStandIn.h"

namespace qv::comm {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kSecret = "s3cr3t-pw";

// One callback as the tests compare it: the callback's name and its number joined in a single
// string, so "notconnected 8" checks both at once. "dialing" carries no number and no text.
struct Event {
    std::string kind;  // dialing, state <n>, notconnected <code>, error <code>
    std::string text;
};

class TDialUpTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        dial.HangUpWait = 2000ms;
        dial.OnDialing = [this](TDialUp*) { events.push_back({"dialing", ""}); };
        dial.OnAsyncEvent = [this](TDialUp*, int state, int, const std::string& text) {
            events.push_back({"state " + std::to_string(state), text});
        };
        dial.OnNotConnected = [this](TDialUp*, int code, const std::string& text) {
            events.push_back({"notconnected " + std::to_string(code), text});
        };
        dial.OnError = [this](TDialUp*, int code, const std::string& text) { events.push_back({"error " + std::to_string(code), text}); };
    }

    // Pumps the call's events until `done` holds or the call ended (bounded).
    template <class Done>
    void PumpUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done() && dial.EventHandle() >= 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd p{dial.EventHandle(), POLLIN, 0};
            if (::poll(&p, 1, 1000) > 0) dial.Pump();
        }
    }
    // The condition never holds, so this stops when EventHandle() turns negative or at the
    // deadline. Checking Active() afterwards tells the two apart.
    void PumpToEnd() {
        PumpUntil([] { return false; });
    }
    bool Has(const std::string& kind) const {
        return std::any_of(events.begin(), events.end(), [&](const Event& e) { return e.kind == kind; });
    }

    test::PppdStandIn pppd{machine};
    TDialUp dial;
    std::vector<Event> events;
};

TEST(PppPeerTest, TheLinesOfEachSetting) {
    PppPeer base;
    base.device = "/dev/ttyS0";
    base.number = "2633";
    base.user = "bjtj";
    // The whole dial script is one double-quoted option, with the chat program's own words in
    // single quotes inside it. That is why a quote of either kind in a setting could end a word
    // early.
    const std::string chat = "connect \"/usr/sbin/chat -v ABORT BUSY ABORT 'NO CARRIER' ABORT 'NO DIALTONE' '' ATZ OK 'ATDT2633' CONNECT ''\"\n";
    const std::string head = "/dev/ttyS0\n115200\nmodem\ncrtscts\nlock\n" + chat + "user \"bjtj\"\n";
    const struct {
        const char* name;
        std::function<void(PppPeer&)> change;
        std::string tail;
    } cases[] = {
        {"assigned address", [](PppPeer&) {}, "noipdefault\nusepeerdns\n"},
        {"fixed address", [](PppPeer& p) { p.ipAddress = "10.1.2.3"; }, "10.1.2.3:\nusepeerdns\n"},
        {"own name servers", [](PppPeer& p) { p.peerDns = false; }, "noipdefault\n"},
        {"no header compression", [](PppPeer& p) { p.vjCompression = false; }, "noipdefault\nusepeerdns\nnovj\n"},
        {"remote gateway", [](PppPeer& p) { p.defaultRoute = true; }, "noipdefault\nusepeerdns\ndefaultroute\n"},
    };
    for (const auto& c : cases) {
        PppPeer peer = base;
        c.change(peer);
        const std::string text = PppPeerText(peer);
        // An empty text has no line end: npos + 1 wraps to 0, substr(0) is empty, and the
        // comparison fails with the case's name instead of throwing.
        const std::size_t body = text.find('\n') + 1;  // past the comment line
        EXPECT_EQ(text.substr(body), head + c.tail) << c.name;
    }
    // Without a number no dial script runs; a number typed at logon brings its own.
    PppPeer bare = base;
    bare.number.clear();
    const std::string text = PppPeerText(bare);
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "/dev/ttyS0\n115200\nmodem\ncrtscts\nlock\nuser \"bjtj\"\nnoipdefault\nusepeerdns\n");
}

TEST(PppPeerTest, TextsThatWouldChangeWhatTheFileSaysAreRefused) {
    PppPeer base;
    base.device = "/dev/ttyS0";
    base.number = "2633";
    base.user = "bjtj";
    // The unchanged base must be accepted first. Otherwise a base refused for some other reason
    // would let every case below pass without testing its own change.
    ASSERT_FALSE(PppPeerText(base).empty());
    const struct {
        const char* name;
        std::function<void(PppPeer&)> change;
    } cases[] = {
        {"quote in the number", [](PppPeer& p) { p.number = "26'; rm -rf /; '"; }},
        {"quote in the user", [](PppPeer& p) { p.user = "a\"\nplugin evil.so"; }},
        {"line end in the user", [](PppPeer& p) { p.user = "a\nnoauth"; }},
        {"backslash in the device", [](PppPeer& p) { p.device = "/dev/tty\\S0"; }},
        {"no device", [](PppPeer& p) { p.device = ""; }},
        {"address with a fifth group", [](PppPeer& p) { p.ipAddress = "1.2.3.4.5"; }},
        {"address of 300", [](PppPeer& p) { p.ipAddress = "300.1.1.1"; }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so one bad setting can't hide that the next one is accepted.
        PppPeer peer = base;
        c.change(peer);
        EXPECT_EQ(PppPeerText(peer), "") << c.name;
    }
}

TEST_F(TDialUpTest, ThePeerFileIsWrittenIntoThePeersFolderOrRefused) {
    PppPeer peer;
    peer.device = "/dev/ttyS0";
    peer.number = "2633";
    ASSERT_TRUE(WritePppPeer(peer));
    std::ifstream in(pppd.PeersFolder() / "qvnet");
    // Stream buffer iterators skip no white space, so the comparison covers each byte, line ends
    // included.
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, PppPeerText(peer));
    EXPECT_EQ(std::distance(fs::directory_iterator(pppd.PeersFolder()), fs::directory_iterator()), 1);  // no work file left

    ::setenv("QV_PPP_PEERS", (machine.Root() / "no-such-folder").c_str(), 1);
    // QV_PPP_PEERS now names a folder that doesn't exist: the write reports false, though the same
    // peer was accepted above.
    EXPECT_FALSE(WritePppPeer(peer));
}

// The stored user and number differ from the dialed ones, so the arguments show which of the two a
// call uses. The peer file itself must stay as it was written.
TEST_F(TDialUpTest, ACallGetsTheUserAndNumberAsArgumentsAndThePasswordOnlyThroughItsPipe) {
    PppPeer peer;
    peer.device = "/dev/ttyS0";
    peer.number = "1111";
    peer.user = "stored";
    ASSERT_TRUE(WritePppPeer(peer));
    pppd.Script({"say Serial connection established.", "say local  IP address 10.0.0.5", "wait"});
    ASSERT_TRUE(dial.Dial("bjtj", kSecret, "2633"));
    PumpUntil([&] { return dial.Connected(); });
    ASSERT_TRUE(dial.Connected());
    // "passwordfd 3" names the descriptor on which pppd reads the password, so the argument list
    // holds a number and not the secret. The "connect" pair comes last and is there because a
    // number was given to Dial.
    const std::vector<std::string> want = {"call", "qvnet", "nodetach", "user", "bjtj", "plugin", "passwordfd.so", "passwordfd", "3",
                                           "connect", ChatCommand("2633")};
    EXPECT_EQ(pppd.Arguments(), want);
    EXPECT_EQ(pppd.Password(), std::string(kSecret));
    EXPECT_EQ(pppd.PeerFile(), PppPeerText(peer));
    for (const std::string& a : pppd.Arguments()) EXPECT_EQ(a.find(kSecret), std::string::npos);
    for (const Event& e : events) EXPECT_EQ(e.text.find(kSecret), std::string::npos);

    // Kept before hanging up, since the check below needs the id of the process that is then gone.
    const pid_t pid = dial.Pid();
    dial.HangUp();
    EXPECT_FALSE(dial.Active());
    EXPECT_FALSE(dial.Connected());
    // Signal 0 delivers nothing and only asks whether the process exists. A child that ended but
    // wasn't waited for would still be found and give 0.
    EXPECT_EQ(::kill(pid, 0), -1);  // reaped
    // Three in all: the dialing notice and one for each line the script says. Hanging up adds
    // none, not even a disconnect.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, "dialing");
    EXPECT_EQ(events[1].kind, "state 2");
    EXPECT_EQ(events[1].text, "Serial connection established.");
    EXPECT_EQ(events[2].kind, "state 8192");
    EXPECT_EQ(events[2].text, "local  IP address 10.0.0.5");
}

TEST_F(TDialUpTest, AnExitBeforeTheAddressIsACallNotMade) {
    pppd.Script({"say Connect script failed", "exit 8"});
    ASSERT_TRUE(dial.Dial("u", "p", ""));
    PumpToEnd();
    EXPECT_FALSE(dial.Active());
    ASSERT_FALSE(events.empty());
    // The number is pppd's exit status and the text is worded from it: the log line said "Connect
    // script failed", without the article.
    EXPECT_EQ(events.back().kind, "notconnected 8");
    EXPECT_EQ(events.back().text, "The connect script failed");
    // Without a number typed the peer file's own chat script dials.
    const std::vector<std::string> args = pppd.Arguments();
    EXPECT_EQ(std::find(args.begin(), args.end(), "connect"), args.end());
}

// The address line decides how an exit is reported: once it was seen, even a failing status such
// as 16 gives state 8193 and no "notconnected".
TEST_F(TDialUpTest, AConnectionThatEndsIsReportedDisconnected) {
    pppd.Script({"say local  IP address 10.0.0.5", "say Modem hangup", "exit 16"});
    ASSERT_TRUE(dial.Dial("u", "p", "2633"));
    PumpToEnd();
    EXPECT_FALSE(dial.Connected());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, "state 8193");
    EXPECT_FALSE(Has("notconnected 16"));
}

TEST_F(TDialUpTest, HangingUpAPppdThatIgnoresSigtermKillsIt) {
    dial.HangUpWait = 200ms;
    pppd.Script({"deaf", "say deaf now", "hold"});
    ASSERT_TRUE(dial.Dial("u", "p", "2633"));
    const pid_t pid = dial.Pid();
    PumpUntil([&] { return !events.empty() && events.back().text == "deaf now"; });
    ASSERT_EQ(events.back().text, "deaf now");
    dial.HangUp();
    EXPECT_FALSE(dial.Active());
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(events.size(), 2u);  // hanging up raises nothing
}

// Three causes with a code each: a number that would break the dial script's quoting, a user with
// a line end, and a pppd that isn't there. The events add up over the three tries, so the last
// check covers them all: no failed start may announce "dialing".
TEST_F(TDialUpTest, WhatCannotStartIsAnError) {
    EXPECT_FALSE(dial.Dial("u", "p", "26'33"));
    EXPECT_TRUE(Has("error 1"));
    EXPECT_FALSE(dial.Dial("u\nnoauth", "p", "2633"));
    EXPECT_TRUE(Has("error 2"));
    ::setenv("QV_PPPD", (machine.Root() / "no-pppd").c_str(), 1);
    EXPECT_FALSE(dial.Dial("u", "p", "2633"));
    EXPECT_TRUE(Has("error 3"));
    EXPECT_FALSE(dial.Active());
    EXPECT_FALSE(Has("dialing"));
}

// The installed pppd, where this user may run it: it must take the call's arguments and the
// peer file as they are written. Without kernel support (no /dev/ppp) it stops right after reading
// them; with it, "dryrun" at the end of the peer file stops it there.
class RealPppdTest : public TDialUpTest {
protected:
    void SetUp() override {
        TDialUpTest::SetUp();
        if (::access("/usr/sbin/pppd", X_OK) != 0 || ::geteuid() != 0) GTEST_SKIP() << "no pppd that this user may run";
        if (!fs::is_directory(peerFile.parent_path()) || fs::exists(peerFile))
            GTEST_SKIP() << "no peers folder, or a qvnet entry of this machine's own";
        ::unsetenv("QV_PPPD");
        ::unsetenv("QV_PPP_PEERS");
        // Set only after the checks, so a skipped test never removes an entry that belongs to the
        // machine. It is set before the file is written, so a test that fails halfway is still
        // cleaned up; removing a missing file does no harm.
        wrote = true;
    }
    void TearDown() override {
        if (wrote) fs::remove(peerFile);
    }
    const fs::path peerFile = "/etc/ppp/peers/qvnet";
    bool wrote = false;
};

TEST_F(RealPppdTest, TakesTheArgumentsAndThePeerFileOfACall) {
    PppPeer peer;
    peer.device = "/dev/null";  // a character device on every machine; never opened here
    peer.number = "1111";
    peer.user = "stored";
    peer.peerDns = true;
    ASSERT_TRUE(WritePppPeer(peer));
    // The temporary stream closes at the end of this statement, so the line is in the file before
    // pppd reads it.
    std::ofstream(peerFile, std::ios::app) << "dryrun\n";
    ASSERT_TRUE(dial.Dial("bjtj", kSecret, "2633"));
    PumpToEnd();
    EXPECT_FALSE(dial.Active());
    ASSERT_FALSE(events.empty());
    // 2 would be an error in the options, 1 a plugin that did not load.
    EXPECT_EQ(events.back().kind, fs::exists("/dev/ppp") ? "notconnected 0" : "notconnected 4");
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const Event& e) { return e.text == "Plugin passwordfd.so loaded."; }));
    for (const Event& e : events) EXPECT_EQ(e.text.find(kSecret), std::string::npos);
}

// Three million bytes arrive without a line end. One event with the first kMaxLine of them must
// come out, and the next event must be the address line: the surplus is dropped, not passed on as
// further lines.
TEST_F(TDialUpTest, AnEndlessLogLineIsCut) {
    pppd.Script({"bytes 3000000 x", "say ", "say local  IP address 10.0.0.5", "wait"});
    ASSERT_TRUE(dial.Dial("u", "p", "2633"));
    PumpUntil([&] { return dial.Connected(); });
    ASSERT_TRUE(dial.Connected());
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[1].text, std::string(PppLogReader::kMaxLine, 'x'));
    EXPECT_EQ(events[2].kind, "state 8192");
    dial.HangUp();
}

TEST(PppLogReaderTest, LinesWhateverTheChunks) {
    // A fixed seed gives the same streams on each run, so a failure can be repeated.
    std::mt19937 random(37);
    for (int round = 0; round < 300; ++round) {
        std::string stream;
        const int n = static_cast<int>(random() % 20);
        for (int i = 0; i < n; ++i) {
            const std::size_t length = random() % 600;
            // One byte in eight is drawn from all 256 values, so stray line ends, control bytes
            // and bytes above 0x7F turn up inside the lines; the others are small letters.
            for (std::size_t k = 0; k < length; ++k) stream += static_cast<char>(random() % 8 == 0 ? random() % 256 : 'a' + random() % 26);
            stream += random() % 2 ? "\r\n" : "\n";
        }
        PppLogReader reader;
        std::vector<std::string> lines;
        std::size_t pos = 0;
        while (pos < stream.size()) {
            // Chunks of 1 to 700 bytes against lines of up to 599 drawn bytes: some cuts fall
            // inside a line or between "\r" and "\n", and some chunks hold several lines. The last
            // chunk may reach past the end, where substr shortens it.
            const std::size_t chunk = 1 + random() % 700;
            reader.Feed(std::string_view(stream).substr(pos, chunk), lines);
            pos += chunk;
        }
        reader.Finish(lines);
        // The same as one read of the whole stream.
        PppLogReader whole;
        std::vector<std::string> once;
        whole.Feed(stream, once);
        whole.Finish(once);
        EXPECT_EQ(lines, once);
        for (const std::string& l : lines) {
            EXPECT_LE(l.size(), PppLogReader::kMaxLine);
            EXPECT_TRUE(std::none_of(l.begin(), l.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F; }));
        }
    }
    PppLogReader reader;
    std::vector<std::string> lines;
    // The second line has no end yet, so Feed holds it back and Finish hands it out.
    reader.Feed("Using interface ppp0\nlocal  IP addr", lines);
    EXPECT_EQ(lines, std::vector<std::string>{"Using interface ppp0"});
    reader.Finish(lines);
    EXPECT_EQ(lines.back(), "local  IP addr");
    // A cut line must not pass for an address, or a call would count as connected too early.
    EXPECT_FALSE(IsLocalAddressLine(lines.back()));
    EXPECT_TRUE(IsLocalAddressLine("local  IP address 10.0.0.5"));
    EXPECT_FALSE(IsLocalAddressLine("remote IP address 10.0.0.1"));
    EXPECT_FALSE(IsLocalAddressLine("localIP address 1.2.3.4"));
}

}  // namespace
}  // namespace qv::comm
