/*
 * Runs the dial component against simulated modems on pseudo-terminals, covering refusals, whole
 * calls, dropped calls and damaged transfers. The fixture provides three modems with their own
 * numbers and send and receive folders on a test machine root. Each test lists the modems it
 * needs, opens the ends, dials, and waits in the Qt event loop, which the component needs to
 * deliver modem results and thread notices. Events records what the components raise, so tests can
 * check texts and their order, while the receive folder shows which files arrived.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <QtTest/QTest>

#include "exchange/modemline/TTapiDial.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/ModemSimulator.h"

namespace qv::exchange {
namespace {

namespace fs = std::filesystem;
using test::ModemSimulator;

// Milliseconds, and only an upper bound: a wait ends as soon as its condition holds.
constexpr int kLong = 20000;  // waits that are not about giving up

// The same size and seed give the same bytes, since the generator's sequence is fixed by the C++
// standard. A test can therefore build the expected content again instead of keeping it. The bytes
// cover the full range, zeros and control characters included.
std::string Content(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// What a component raised, in order: "<event> <text>".
struct Events {
    std::vector<std::string> seen;
    // One entry for each finished transfer attempt, true when it succeeded.
    std::vector<bool> stops;
    int blocks = 0;
    // The handlers keep a pointer to this object, so it must stay in place and outlive the
    // component. Assigning a fresh Events to it is fine, because the address stays the same.
    void Hook(TTapiDial& d) {
        auto text = [this](const char* name) {
            return [this, name](TTapiDial*, const std::string& v) { seen.push_back(std::string(name) + " " + text::ToUtf8(v)); };
        };
        d.OnCalling = text("calling");
        d.OnConnected = text("connected");
        d.OnDisconnect = text("disconnect");
        d.OnBusy = text("busy");
        d.OnUnexpectedClose = text("closed");
        d.OnStartComm = text("start");
        d.OnSendByteNum = [this](TTapiDial*, std::int32_t n) {
            // The component reports the full block size even for a short last block.
            EXPECT_EQ(n, 240);
            ++blocks;
        };
        d.OnTotalByteNum = [this](TTapiDial*, const std::string& name, std::int32_t size) {
            seen.push_back("file " + text::ToUtf8(name) + " " + std::to_string(size));
        };
        d.OnStopComm = [this](TTapiDial*, bool ok) {
            seen.push_back(ok ? "stop ok" : "stop failed");
            stops.push_back(ok);
        };
    }
    // Compares the whole entry, event name and text together.
    bool Has(const std::string& e) const { return std::find(seen.begin(), seen.end(), e) != seen.end(); }
};

class TTapiDialTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        // The modems must be added before the simulator starts. The strings are the numbers the
        // tests dial.
        sending = sim.AddModem("1001");
        receiving = sim.AddModem("2002");
        third = sim.AddModem("3003");
        sim.Start();
        ASSERT_TRUE(files::MakeFolder("C:\\SEND\\"));
        ASSERT_TRUE(files::MakeFolder("C:\\RECV\\"));
    }

    void ListModems(const std::vector<std::string>& devices) {
        // Opening the stream empties the file, so each call replaces the whole list. The order
        // matters, because the component falls back to the first modem listed; with no devices,
        // only the comment line remains.
        std::ofstream ini(machine.Root() / "modems.ini");
        ini << "# modems of this machine\n";
        for (const std::string& d : devices) ini << d << "\n";
    }

    static void Shorten(TTapiDial& d) {
        d.Timings.hangUp = comm::HangUpTimes{50, 50, 500};  // closing the device ends a call anyway
        d.Timings.transfer.senderStartPauseMs = 20;
    }

    // The receiving side as the receiving program sets it up, its line open.
    std::unique_ptr<TTapiDial> Receiver() {
        // The test opens the line itself, after any further changes to the timings.
        auto d = std::make_unique<TTapiDial>();
        Shorten(*d);
        d->ReadMark = true;
        d->SetRingNum(5);
        // Given without a final backslash, which StartThread adds; the sender's path below already
        // has one.
        d->SetFilePath("C:\\RECV");
        d->SetModemName(sim.Device(receiving));
        received.Hook(*d);
        return d;
    }

    std::unique_ptr<TTapiDial> Sender() {
        auto d = std::make_unique<TTapiDial>();
        Shorten(*d);
        d->SetModemName(sim.Device(sending));
        d->SetFilePath("C:\\SEND\\");
        sent.Hook(*d);
        return d;
    }

    // Lists every entry in the folder, so a work file left behind shows up too. Sorted because
    // directory iteration has no fixed order.
    std::vector<std::string> Received() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(machine.Drive('C') / "RECV")) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ModemSimulator sim;
    int sending = 0;
    int receiving = 0;
    int third = 0;
    // Held by the fixture so that they outlive the components, which the tests keep in local
    // variables and whose handlers point here.
    Events sent;
    Events received;
};

TEST_F(TTapiDialTest, ErrorTextsOfTelephonyCodesAndHostErrors) {
    std::string text;
    TTapiDial::ProcessTelError(0x80000001, text);
    EXPECT_EQ(text::ToUtf8(text), "线路已被其他程序占用!");
    TTapiDial::ProcessTelError(0x8000000A, text);
    EXPECT_EQ(text::ToUtf8(text), "拨号地址中含有服务方无法处理的控制字符!");
    TTapiDial::ProcessTelError(0x8000004A, text);
    EXPECT_EQ(text::ToUtf8(text), "传输速率过高，线路带宽不足!");
    // This code is not in the table, so it gets the general text. ENOSPC below ends there too,
    // since TelErrorFromErrno turns it into 0.
    TTapiDial::ProcessTelError(0x80000004, text);
    EXPECT_EQ(text::ToUtf8(text), "其他系统错误!");
    TTapiDial::ProcessTelError(TelErrorFromErrno(ENOENT), text);
    EXPECT_EQ(text::ToUtf8(text), "DEVICEID指定的设备已从系统中拆除!");
    TTapiDial::ProcessTelError(TelErrorFromErrno(EBUSY), text);
    EXPECT_EQ(text::ToUtf8(text), "线路已被其他程序占用!");
    TTapiDial::ProcessTelError(TelErrorFromErrno(ENOSPC), text);
    EXPECT_EQ(text::ToUtf8(text), "其他系统错误!");
}

TEST_F(TTapiDialTest, ModemListAndTheChoiceOfTheLine) {
    TTapiDial dial;
    std::vector<std::string> list;
    // The file exists and can be read but names no device, which gives the no-modem text.
    ListModems({});
    EXPECT_FALSE(dial.GetModemName(list));
    EXPECT_EQ(text::ToUtf8(dial.LastError()), "端口被占用或没有调制解调");
    EXPECT_FALSE(dial.Open());
    EXPECT_EQ(text::ToUtf8(dial.LastError()), "端口被占用或没有调制解调");
    EXPECT_FALSE(dial.LineOpen());

    // A list that does not read is said with its name, not as a machine without modems.
    const std::filesystem::path ini = machine.Root() / "modems.ini";
    std::filesystem::remove(ini);
    // This link opens, but reading from its start fails because nothing is mapped at address 0.
    // That makes a read error that does not depend on file permissions.
    std::filesystem::create_symlink("/proc/self/mem", ini);
    const std::string unread = ini.string() + Gb("读文件错!");
    EXPECT_FALSE(dial.GetModemName(list));
    EXPECT_EQ(dial.LastError(), unread);
    // The list passed in is emptied on this failure as well.
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(dial.TestAvailLine(3));
    EXPECT_EQ(dial.LastError(), unread);
    EXPECT_FALSE(dial.Open());
    EXPECT_EQ(dial.LastError(), unread);
    std::filesystem::remove(ini);

    ListModems({sim.Device(sending), sim.Device(receiving)});
    ASSERT_TRUE(dial.GetModemName(list));
    EXPECT_EQ(list, (std::vector<std::string>{sim.Device(sending), sim.Device(receiving)}));
    struct Case {
        std::string name;
        std::string device;
    };
    // An empty name takes the first modem, a name in capitals matches regardless of case, and an
    // unknown name falls back to the first. Device gives the name as listed, not as it was set.
    for (const Case& c : {Case{"", sim.Device(sending)}, Case{text::UpperCase(sim.Device(receiving)), sim.Device(receiving)},
                          Case{"/dev/none", sim.Device(sending)}}) {
        dial.SetModemName(c.name);
        ASSERT_TRUE(dial.Open()) << c.name << " " << text::ToUtf8(dial.LastError());
        EXPECT_EQ(dial.Device(), c.device) << c.name;
        EXPECT_TRUE(dial.Close());
        EXPECT_FALSE(dial.LineOpen());
    }
    // A device another holds: the line cannot be opened, and stays closed.
    comm::SerialPort other;
    // The dial component closed this device at the end of the loop, so the second port can take
    // it.
    ASSERT_EQ(other.Open(sim.Device(sending)), 0);
    dial.SetModemName(sim.Device(sending));
    EXPECT_FALSE(dial.Open());
    EXPECT_EQ(text::ToUtf8(dial.LastError()), "端口被占用或调制解调未应答");
    EXPECT_FALSE(dial.LineOpen());
}

TEST_F(TTapiDialTest, DialRefusalsLeaveTheLineAlone) {
    ListModems({sim.Device(sending)});
    TTapiDial dial;
    dial.ReadMark = true;
    dial.SetPhoneNumber("2002");
    // Receive mode is tested before the port, so this refusal comes even though the line was never
    // opened.
    EXPECT_EQ(dial.Dial(), 0);
    EXPECT_EQ(text::ToUtf8(dial.LastError()), "正在接收,请关闭接收后在再拨电话");
    EXPECT_FALSE(dial.LineOpen());
    dial.ReadMark = false;
    ASSERT_TRUE(dial.Open());
    // The carriage return would end the dial command and make the rest a command of its own; the
    // number is refused before anything is sent.
    dial.SetPhoneNumber("2002\rATH");
    EXPECT_EQ(dial.Dial(), 0);
    EXPECT_EQ(text::ToUtf8(dial.LastError()), "电话拨不出去");
    EXPECT_TRUE(sim.Commands(sending) == std::vector<std::string>{""});  // only the modem test
    // Files handed over without a call stay for later.
    EXPECT_FALSE(dial.SandFile({"A.DAT"}));
    EXPECT_EQ(dial.FileList(), std::vector<std::string>{"A.DAT"});
    // The port is open but no call is held, which is what the send check asks for.
    EXPECT_EQ(dial.StartSandFile(), 0);
    EXPECT_EQ(text::ToUtf8(dial.LastError()), "请先拨电话");
    // Ten characters are over the prefix limit, and this is tested before the file names are
    // looked at.
    dial.SetFileNamePrefix("ABCDEFGHIJ");
    EXPECT_FALSE(dial.SandFile({"A.DAT"}));
    EXPECT_EQ(text::ToUtf8(dial.LastError()), "文件名前缀太长");
}

// The sizes cover a short last block (1000 = 4 x 240 + 40), an exact multiple (480 = 2 x 240) and
// a file smaller than one block.
TEST_F(TTapiDialTest, ThreeFilesInOneCallArriveWholeAndTheReceiverListensAgain) {
    ListModems({sim.Device(sending), sim.Device(receiving)});
    machine.WriteFile("C:\\SEND\\FIRST.04D", Content(1000, 1));
    machine.WriteFile("C:\\SEND\\SECOND.04D", Content(480, 2));
    machine.WriteFile("C:\\SEND\\THIRD.04D", Content(3, 3));
    auto receiver = Receiver();
    ASSERT_TRUE(receiver->Open()) << text::ToUtf8(receiver->LastError());
    auto sender = Sender();
    sender->SetPhoneNumber("2002");
    sender->SetFileNamePrefix("BJ");
    ASSERT_TRUE(sender->Open());
    ASSERT_EQ(sender->Dial(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(sender->Connected(), kLong);
    EXPECT_TRUE(sent.Has("calling 正在连接 ..."));
    EXPECT_TRUE(sent.Has("connected 电话已接通"));
    QTRY_VERIFY_WITH_TIMEOUT(received.Has("connected 电话已接通"), kLong);  // its own CONNECT, maybe later
    ASSERT_TRUE(sender->SandFile({"FIRST.04D", "SECOND.04D", "THIRD.04D"}));
    QTRY_VERIFY_WITH_TIMEOUT(!sent.stops.empty(), kLong);
    // The three files make one attempt, so there is a single stop notice.
    EXPECT_EQ(sent.stops, std::vector<bool>{true});
    EXPECT_TRUE(sender->Connected());  // the call stays after sending
    EXPECT_EQ(Received(), (std::vector<std::string>{"BJFIRST.04D", "BJSECOND.04D", "BJTHIRD.04D"}));
    EXPECT_TRUE(machine.ReadFile("C:\\RECV\\BJFIRST.04D") == Content(1000, 1));
    EXPECT_TRUE(machine.ReadFile("C:\\RECV\\BJSECOND.04D") == Content(480, 2));
    EXPECT_TRUE(machine.ReadFile("C:\\RECV\\BJTHIRD.04D") == Content(3, 3));
    EXPECT_TRUE(sent.Has("start 开始发送数据 ..."));
    // The sender reports the name without the prefix, while the receiver sees it as sent, with BJ
    // in front.
    EXPECT_TRUE(sent.Has("file FIRST.04D 1000"));
    // 1000 bytes take five blocks and 3 bytes take one. 480 bytes fill two blocks exactly and
    // still count three.
    EXPECT_EQ(sent.blocks, 5 + 3 + 1);
    EXPECT_TRUE(received.Has("start 开始接收数据 ..."));
    EXPECT_TRUE(received.Has("file BJSECOND.04D 480"));

    // The sender hangs up (once its thread has ended, when it still runs): the receiver's line
    // is open again for the next call.
    sender->Close();
    QTRY_VERIFY_WITH_TIMEOUT(!sender->LineOpen(), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(!receiver->Transferring() && !receiver->Connected() && receiver->LineOpen(), kLong);
    // Close is final: the line stays closed.
    receiver->Close();
    EXPECT_FALSE(receiver->LineOpen());
    // Lets the event loop run for a while, so that a late event that opened the line again would
    // be noticed.
    QTest::qWait(50);
    EXPECT_FALSE(receiver->LineOpen());
}

TEST_F(TTapiDialTest, BusyAndNoAnswerEndTheCallWithTheirTexts) {
    ListModems({sim.Device(sending), sim.Device(receiving), sim.Device(third)});
    // The number called is in a call already.
    auto receiver = Receiver();
    ASSERT_TRUE(receiver->Open());
    // The third modem holds 2002 in a call, so the sender's call finds the number busy.
    TTapiDial other;
    Shorten(other);
    other.SetModemName(sim.Device(third));
    other.SetPhoneNumber("2002");
    ASSERT_TRUE(other.Open());
    ASSERT_EQ(other.Dial(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(other.Connected(), kLong);

    auto sender = Sender();
    sender->SetPhoneNumber("2002");
    ASSERT_TRUE(sender->Open());
    ASSERT_EQ(sender->Dial(), 1);
    // In send mode the component hangs up before it raises the event and does not open the line
    // again, so once the text is recorded the line is already closed.
    QTRY_VERIFY_WITH_TIMEOUT(sent.Has("busy 电话占线"), kLong);
    EXPECT_FALSE(sender->LineOpen());  // the component closed the line itself
    EXPECT_FALSE(sender->Connected());

    // Nobody holds the modem at 2002's device after the receiver is closed: it rings out.
    other.Close();
    receiver->Close();
    // The second call is judged by a fresh record, without the texts of the busy one.
    sent.seen.clear();
    ASSERT_TRUE(sender->Open());
    ASSERT_EQ(sender->Dial(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(sent.Has("disconnect 电话挂断"), kLong);
    EXPECT_FALSE(sender->LineOpen());
}

TEST_F(TTapiDialTest, AHangUpMidFileLeavesNoHalfFileAndTheLineOpenAgain) {
    ListModems({sim.Device(sending), sim.Device(receiving)});
    machine.WriteFile("C:\\SEND\\BIG.04D", Content(20000, 7));
    test::RelayFaults faults;
    // That is byte 5220, well inside a file of 20000 bytes, so the call drops while blocks are
    // still on their way.
    faults.hangUpAtByte = 256 * 20 + 100;
    sim.SetFaults(sending, faults);
    auto receiver = Receiver();
    ASSERT_TRUE(receiver->Open());
    auto sender = Sender();
    sender->SetPhoneNumber("2002");
    ASSERT_TRUE(sender->Open());
    ASSERT_EQ(sender->Dial(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(sender->Connected(), kLong);
    ASSERT_TRUE(sender->SandFile({"BIG.04D"}));
    QTRY_VERIFY_WITH_TIMEOUT(received.Has("disconnect 电话挂断"), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(!receiver->Transferring() && receiver->LineOpen() && !receiver->Connected(), kLong);
    // The dropped call is told after the file's failed end: the owner shows the line waiting last.
    ASSERT_FALSE(received.stops.empty());
    // EndEvent reports the failed stop first and the lost carrier after it, so the disconnect must
    // be the last entry.
    EXPECT_EQ(received.stops.back(), false);
    EXPECT_EQ(received.seen.back(), "disconnect 电话挂断");
    // The folder must be wholly empty, with no partial file under any name.
    EXPECT_EQ(Received(), std::vector<std::string>{});
    // The sender may notice the drop through a failed attempt or a closed line, and either ends
    // the wait. If a stop was recorded, it must be the only one and a failure.
    QTRY_VERIFY_WITH_TIMEOUT(!sent.stops.empty() || !sender->LineOpen(), kLong);
    if (!sent.stops.empty()) EXPECT_EQ(sent.stops, std::vector<bool>{false});
}

// Frames lost, doubled or held back between the two ends over the pseudo-terminals, one call
// per case: the file arrives whole under its name, or (the sender giving up) neither the file
// nor a work file is left; the sender's result says which, and the receiver listens again.
class FrameFaultsTest : public TTapiDialTest {
protected:
    struct Case {
        const char* what;
        bool fromSender;  // the faults fall on the sender's frames, else on the replies
        test::RelayFaults faults;
        // Most cases recover, so only the exception has to say false.
        bool arrives = true;
    };
    // Frames are numbered from 0. On the sender's side that is the header, followed by the file's
    // blocks.
    static test::RelayFaults Drop(std::set<int> frames) {
        test::RelayFaults f;
        f.dropFrames = std::move(frames);
        return f;
    }
    static test::RelayFaults Twice(std::set<int> frames) {
        test::RelayFaults f;
        f.duplicateFrames = std::move(frames);
        return f;
    }
    // The cases hold a frame for 900 ms. That is longer than the 400 ms after which it is sent
    // again, so the copy overtakes it, but shorter than the 1.5 s that would end the attempt.
    static test::RelayFaults Late(int frame, int ms) {
        test::RelayFaults f;
        f.holdFrames[frame] = ms;
        return f;
    }
    // A reply comes within 400 ms or the frame goes again; either side gives up after 1.5 s
    // without progress.
    static void Quicken(TTapiDial& d) {
        d.Timings.transfer.senderReplyMs = 400;
        d.Timings.transfer.senderReadWaitMs = 400;
        d.Timings.transfer.senderProgressMs = 1500;
        d.Timings.transfer.receiverProgressMs = 1500;
        d.Timings.transfer.receiverReadWaitMs = 400;
    }

    // One receiver stays in use over all cases, so each case also relies on its line having opened
    // again after the one before. The sender opens and dials anew each time.
    void Run(const std::vector<Case>& cases) {
        ListModems({sim.Device(sending), sim.Device(receiving)});
        // 1000 bytes: the header frame (0), then blocks 1 to 5, the last of 40 bytes.
        const std::string content = Content(1000, 11);
        machine.WriteFile("C:\\SEND\\FILE.04D", content);
        auto receiver = Receiver();
        Quicken(*receiver);
        ASSERT_TRUE(receiver->Open());
        auto sender = Sender();
        Quicken(*sender);
        sender->SetPhoneNumber("2002");
        sender->SetFileNamePrefix("BJ");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Both directions are set for every case, so no fault from the previous one stays in
            // force.
            sim.SetFaults(sending, c.fromSender ? c.faults : test::RelayFaults{});
            sim.SetFaults(receiving, c.fromSender ? test::RelayFaults{} : c.faults);
            // Clears the record in place; the sender's handlers still point to this object.
            sent = Events{};
            received.stops.clear();
            ASSERT_TRUE(sender->Open());
            ASSERT_EQ(sender->Dial(), 1);
            QTRY_VERIFY_WITH_TIMEOUT(sender->Connected(), kLong);
            ASSERT_TRUE(sender->SandFile({"FILE.04D"}));
            QTRY_VERIFY_WITH_TIMEOUT(!sent.stops.empty(), kLong);
            // A single stop is expected, and its result must agree with whether the file arrived.
            EXPECT_EQ(sent.stops, std::vector<bool>{c.arrives});
            // The receiver's attempt ends too (its file whole, or given up and removed).
            QTRY_VERIFY_WITH_TIMEOUT(!received.stops.empty(), kLong);
            if (c.arrives) {
                EXPECT_EQ(Received(), std::vector<std::string>{"BJFILE.04D"});
                EXPECT_TRUE(machine.ReadFile("C:\\RECV\\BJFILE.04D") == content);
            } else {
                EXPECT_EQ(Received(), std::vector<std::string>{});
            }
            sender->Close();
            // The next call needs a receiver that is listening again; dialling sooner could find
            // it still in the old call.
            QTRY_VERIFY_WITH_TIMEOUT(!receiver->Transferring() && !receiver->Connected() && receiver->LineOpen(), kLong);
            // Leaves the folder empty, so the next case cannot mistake this file for its own.
            for (const std::string& name : Received()) fs::remove(machine.Drive('C') / "RECV" / name);
        }
        receiver->Close();
    }
};

TEST_F(FrameFaultsTest, SendersFramesLostDoubledOrLate) {
    // The header, a middle block and the last block are each hit, as frames 0, 2 or 3, and 5. In
    // every case the file must still arrive whole.
    Run({
        {"header lost", true, Drop({0})},
        {"a block lost", true, Drop({3})},
        {"a block twice", true, Twice({2})},
        {"the last block twice", true, Twice({5})},
        {"a block late, behind its resend", true, Late(2, 900)},
    });
}

TEST_F(FrameFaultsTest, RepliesLostDoubledOrLate) {
    // Here the receiver's replies are disturbed, so the sender repeats frames that may already
    // have arrived, and the repeats must not spoil the file. When the last reply is lost, the
    // sender must still end with success.
    Run({
        {"the header's reply lost", false, Drop({0})},
        {"a block's reply lost", false, Drop({3})},
        {"the last block's reply lost", false, Drop({5})},
        {"a reply twice", false, Twice({1})},
        {"a reply late, behind the resend", false, Late(2, 900)},
        {"every reply lost", false, Drop([] {
             std::set<int> all;
             // A hundred is more than enough: with a resend after 400 ms and giving up after 1.5
             // s, only a few replies can be made before the attempt ends.
             for (int i = 0; i < 100; ++i) all.insert(i);
             return all;
         }()),
         false},
    });
}

TEST_F(TTapiDialTest, DestroyingTheComponentMidTransferStopsTheThread) {
    ListModems({sim.Device(sending), sim.Device(receiving)});
    machine.WriteFile("C:\\SEND\\BIG.04D", Content(200000, 8));
    auto receiver = Receiver();
    ASSERT_TRUE(receiver->Open());
    auto sender = Sender();
    sender->SetPhoneNumber("2002");
    ASSERT_TRUE(sender->Open());
    ASSERT_EQ(sender->Dial(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(sender->Connected(), kLong);
    ASSERT_TRUE(sender->SandFile({"BIG.04D"}));
    // At six blocks about 1440 of the 200000 bytes have arrived, so the transfer is surely under
    // way and far from done.
    QTRY_VERIFY_WITH_TIMEOUT(received.blocks > 5, kLong);
    // No event loop runs during the destructor, so a thread waiting for a notice to be handled
    // must be released by the destructor itself, or this line would never return. The receiver
    // goes the same way next.
    sender.reset();  // mid-transfer, with notices on their way
    receiver.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!sim.InCall(sending), kLong);  // the simulator sees the line drop on its own thread
    // A transfer broken off by destruction must leave neither the file nor a partial one.
    EXPECT_EQ(Received(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qv::exchange
