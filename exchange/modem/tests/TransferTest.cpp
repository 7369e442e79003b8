/*
 * Runs a sending and a receiving TWriteThread against each other over a memory line with its own
 * clock, and compares what arrives with what was sent. Run is the core: it sets up both threads,
 * records their notifications in sent and received, waits for both and keeps their fault details.
 * RunSizes puts it through a table of line faults for several file sizes, and other tests make
 * disk reads fail or stop a thread midway. The rule behind nearly all of them is that a file
 * arrives whole or leaves nothing, not even a work file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "core/messages/PageMessages.h"
#include "exchange/modem/TWriteThread.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "testing/MachineRoot.h"
#include "testing/MemoryLine.h"
#include "testing/ReadFaultSweep.h"

namespace qv::modem {
namespace {

namespace fs = std::filesystem;
using test::LineFault;
using test::MemoryLinePair;
using Kind = LineFault::Kind;

// The date is in the high word and the time in the low one: years count from 1980 (24 is 2004) and
// seconds in twos (21 is 42). That gives 0x3067 and 0x4BD5.
constexpr std::uint32_t kStamp = ((24u << 9 | 3u << 5 | 7u) << 16) | (9u << 11 | 30u << 5 | 21u);  // 2004-03-07 09:30:42

// The same size and seed give the same bytes, so a test can call this again to get the expected
// content instead of keeping it.
std::string Content(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// What one side saw: the notifications in order, with the results of the end notices.
struct Seen {
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<bool> ends;
    int blocks = 0;
    void Add(const std::string& e) {
        std::lock_guard lock(mutex);
        events.push_back(e);
    }
};

// The callbacks hold references, so both the thread and the Seen must outlive the transfer.
void Hook(TWriteThread& thread, Seen& seen) {
    thread.onStart = [&] { seen.Add("start"); };
    thread.onEnd = [&] {
        // Locks once, so the event and its result go in together. Calling Add here would lock the
        // same mutex twice and hang.
        std::lock_guard lock(seen.mutex);
        seen.events.push_back("end");
        seen.ends.push_back(thread.Result());
    };
    // Blocks are only counted, not listed, which keeps the event lists short enough to compare in
    // full.
    thread.onBlock = [&] {
        std::lock_guard lock(seen.mutex);
        ++seen.blocks;
    };
    thread.onFile = [&] { seen.Add("file " + thread.CurrentFileName() + " " + std::to_string(thread.FileSize())); };
}

class TransferTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        EXPECT_TRUE(files::MakeFolder("C:\\SEND\\"));
        EXPECT_TRUE(files::MakeFolder("C:\\RECV\\"));
    }

    // The fixed time stamp lets the tests check that the date travels with the file. A failed
    // ASSERT here leaves only this helper, not the test that called it.
    void Source(const std::string& name, const std::string& bytes) {
        machine.WriteFile("C:\\SEND\\" + name, bytes);
        ASSERT_TRUE(files::SetFileDosDateTime("C:\\SEND\\" + name, kStamp));
    }

    // Sends the names from C:\SEND\ with prefix "BJ" to a receiver into C:\RECV\; both threads
    // end (the receiver after the line stays quiet); returns the sender's result.
    bool Run(MemoryLinePair& pair, const std::vector<std::string>& names, const std::string& prefix = "BJ",
             const std::function<void(TWriteThread& sender)>& prepare = {}) {
        TWriteThread sender(pair.A());
        TWriteThread receiver(pair.B());
        sender.fileList = names;
        sender.prefix = prefix;
        sender.folder = "C:\\SEND\\";
        receiver.receiveMode = true;
        receiver.folder = "C:\\RECV\\";
        Hook(sender, sent);
        Hook(receiver, received);
        // Comes after Hook and before the threads start, so a test can replace one of the
        // recording callbacks.
        if (prepare) prepare(sender);
        // Time stands while this thread holds the line, until both threads are on it.
        pair.A().Attach();
        receiver.Resume();
        sender.Resume();
        pair.A().Detach();
        sender.WaitFor();
        receiver.WaitFor();
        // Both threads are local to this call, so what the tests need from them is copied out once
        // they have ended.
        sentUnread = sender.UnreadFile();
        sentFatal = sender.Fatal();
        receivedUnwritten = receiver.UnwrittenFile();
        return sender.Result();
    }
    std::string sentUnread;  // of the last Run
    std::string receivedUnwritten;
    bool sentFatal = false;

    // Lists whatever is in the folder without any filter, so an empty result also proves that no
    // work file was left.
    std::vector<std::string> Received() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(machine.Drive('C') / "RECV")) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every size through the fault cases (all, or those named).
    void RunSizes(const std::vector<std::size_t>& sizes, const std::vector<std::string>& only);

    // Run adds to these and does not clear them, so whole event lists can be compared only in a
    // test that calls Run once.
    Seen sent;
    Seen received;
};

struct FaultCase {
    const char* what;
    // The faults for a file of `frames` frames (header included), per direction.
    std::function<void(MemoryLinePair&, int frames)> apply;
    // Both the result the sender must report and whether the file must be there afterwards.
    bool arrives;
};

// The index of the first data block among the writes of one direction, where 0 is the header or
// its reply. RunSizes passes at least 2 frames, so there it is 1.
int DataWrite(int frames) { return std::min(1, frames - 1); }

// Write n - 1 is the last block going out or its reply coming back. Silence and hang-up strike at
// a byte position instead: with frames of 256 bytes, (n - 1) * 256 + 100 lets all earlier frames
// through and cuts the last one after 100 bytes. For 241 bytes n is 3, so the cut falls at byte
// 612, too late for a refusal at the header and too early for a complete file.
const std::vector<FaultCase>& FaultCases() {
    static const std::vector<FaultCase> cases = {
        {"clean line", [](MemoryLinePair&, int) {}, true},
        {"flipped data byte", [](MemoryLinePair& p, int n) { p.AddFault(MemoryLinePair::AtoB, {Kind::FlipBit, n - 1, 40, 1, 3}); }, true},
        {"flipped header byte", [](MemoryLinePair& p, int) { p.AddFault(MemoryLinePair::AtoB, {Kind::FlipBit, 0, 21, 1, 0}); }, true},
        {"lost header", [](MemoryLinePair& p, int) { p.AddFault(MemoryLinePair::AtoB, {Kind::DropWrite, 0}); }, true},
        {"lost header ACK", [](MemoryLinePair& p, int) { p.AddFault(MemoryLinePair::BtoA, {Kind::DropWrite, 0}); }, true},
        {"lost block ACK", [](MemoryLinePair& p, int n) { p.AddFault(MemoryLinePair::BtoA, {Kind::DropWrite, DataWrite(n)}); }, true},
        {"lost last ACK", [](MemoryLinePair& p, int n) { p.AddFault(MemoryLinePair::BtoA, {Kind::DropWrite, n - 1}); }, true},
        {"duplicated frame", [](MemoryLinePair& p, int n) { p.AddFault(MemoryLinePair::AtoB, {Kind::DuplicateWrite, DataWrite(n)}); }, true},
        {"late ACK", [](MemoryLinePair& p, int n) { p.AddFault(MemoryLinePair::BtoA, {Kind::Delay, DataWrite(n), 0, 0, 0, {}, 4000}); }, true},
        {"garbage and six 0x02 before a frame",
         [](MemoryLinePair& p, int n) {
             // The extra bytes go right in front of the first data block, so the receiver has to
             // find the true start of the frame behind them.
             p.AddFault(MemoryLinePair::AtoB, {Kind::InsertBefore, DataWrite(n), 0, 0, 0, std::string("\x41\x0B\x02\x02\x02\x02\x02\x02", 8)});
         },
         true},
        {"split start marker", [](MemoryLinePair& p, int n) { p.AddFault(MemoryLinePair::AtoB, {Kind::SplitAt, n - 1, 2, 0, 0, {}, 400}); }, true},
        {"dropped bytes", [](MemoryLinePair& p, int n) { p.AddFault(MemoryLinePair::AtoB, {Kind::DropBytes, n - 1, 100, 3}); }, true},
        {"silence mid-file",
         [](MemoryLinePair& p, int n) { p.AddFault(MemoryLinePair::AtoB, {Kind::SilenceFrom, 0, static_cast<std::size_t>(n - 1) * 256 + 100, 0}); },
         false},
        {"hang-up mid-file",
         [](MemoryLinePair& p, int n) { p.AddFault(MemoryLinePair::AtoB, {Kind::HangUpAt, 0, static_cast<std::size_t>(n - 1) * 256 + 100}); },
         false},
    };
    return cases;
}

// An empty `only` runs all cases. Names must match `what` exactly; one that matches none adds no
// run.
void TransferTest::RunSizes(const std::vector<std::size_t>& sizes, const std::vector<std::string>& only) {
    for (std::size_t size : sizes) {
        // One header, the full blocks, and a last block that is always sent even if empty: 0 and
        // 239 bytes give 2 frames, 240 gives 3 and 480 gives 4.
        const int frames = 1 + static_cast<int>(size / 240) + 1;
        const std::string bytes = Content(size, static_cast<std::uint32_t>(size));
        for (const FaultCase& c : FaultCases()) {
            if (!only.empty() && std::find(only.begin(), only.end(), c.what) == only.end()) continue;
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(size) + " bytes");
            // Starts from an empty folder, or a file from the case before could pass for an
            // arrival.
            fs::remove_all(machine.Drive('C') / "RECV");
            EXPECT_TRUE(files::MakeFolder("C:\\RECV\\"));
            Source("DATA.04D", bytes);
            // A new pair for each case, so no fault or clock time carries over.
            MemoryLinePair pair;
            c.apply(pair, frames);
            const bool result = Run(pair, {"DATA.04D"});
            EXPECT_EQ(result, c.arrives);
            if (c.arrives) {
                ASSERT_EQ(Received(), std::vector<std::string>{"BJDATA.04D"});
                // Compared inside EXPECT_TRUE, so a mismatch does not print up to a megabyte of
                // raw bytes.
                EXPECT_TRUE(machine.ReadFile("C:\\RECV\\BJDATA.04D") == bytes);
                EXPECT_EQ(files::GetFileInfo("C:\\RECV\\BJDATA.04D")->dosDateTime, kStamp);
            } else {
                EXPECT_EQ(Received(), std::vector<std::string>{});  // neither the file nor its work file
            }
        }
    }
}

// The sizes lie on and around the block edge of 240, where the last block changes between short,
// empty and nearly full.
TEST_F(TransferTest, EverySizeArrivesWholeThroughEveryFaultOrNotAtAll) { RunSizes({0, 1, 239, 240, 241, 480}, {}); }

TEST_F(TransferTest, AMegabyteArrivesWholeThroughTheFaultsAtItsEnds) {
    // 1,048,576 bytes make 4369 full blocks and a last one of 16, so block numbers run far past
    // one byte. Only a few cases are used, with their faults near either end of the file.
    RunSizes({1u << 20}, {"clean line", "flipped data byte", "lost last ACK", "late ACK", "silence mid-file"});
}

TEST_F(TransferTest, ThreeFilesInOneCallEachFromBlockOne) {
    Source("FIRST.04D", Content(500, 1));
    Source("SECOND.04D", Content(240, 2));
    Source("THIRD.04D", Content(7, 3));
    MemoryLinePair pair;
    EXPECT_TRUE(Run(pair, {"FIRST.04D", "SECOND.04D", "THIRD.04D"}, ""));
    EXPECT_EQ(Received(), (std::vector<std::string>{"FIRST.04D", "SECOND.04D", "THIRD.04D"}));
    EXPECT_TRUE(machine.ReadFile("C:\\RECV\\SECOND.04D") == Content(240, 2));
    EXPECT_EQ(sent.events, (std::vector<std::string>{"start", "file FIRST.04D 500", "file SECOND.04D 240", "file THIRD.04D 7", "end"}));
    EXPECT_EQ(sent.ends, std::vector<bool>{true});
    EXPECT_EQ(sent.blocks, 3 + 2 + 1);  // 500: 240, 240, 20; 240: 240 and an empty last block
    // One receive attempt per file, each a success.
    EXPECT_EQ(received.ends, (std::vector<bool>{true, true, true})) << ::testing::PrintToString(received.events);
    // Event 0 is the start notice, so the file notice of the first attempt comes second.
    EXPECT_EQ(received.events[1], "file FIRST.04D 500");
}

TEST_F(TransferTest, AMissingFileStopsTheSendAndTheNamesAfterIt) {
    Source("FIRST.04D", "one");
    Source("THIRD.04D", "three");
    MemoryLinePair pair;
    EXPECT_FALSE(Run(pair, {"FIRST.04D", "NONE.04D", "THIRD.04D"}, ""));
    EXPECT_EQ(Received(), std::vector<std::string>{"FIRST.04D"});
    // One end notice for the whole list: the send counts as failed although the first file
    // arrived, and the third is not tried.
    EXPECT_EQ(sent.ends, std::vector<bool>{false});
}

TEST_F(TransferTest, AFileThatDoesNotReadEndsTheSendAtOnceNamingItWithNoFrameOfIt) {
    // 100,000 bytes are read in two runs: the first at block 1, the second at block 274.
    const std::string bytes = Content(100000, 4);
    // The first run feeds 273 blocks, 65,520 bytes. If the second read fails, the header and those
    // blocks are out, 274 frames; if the first fails, only the header is.
    for (const int failing : {1, 2}) {
        SCOPED_TRACE("read " + std::to_string(failing) + " fails");
        Source("DATA.04D", bytes);
        MemoryLinePair pair(10000000);  // the frames take milliseconds, a give-up 20 s
        std::int64_t endedAt = -1;
        // Armed right before the run, after the source file is written, so that the count starts
        // with the transfer.
        files::FaultInjector::FailNth(files::FileOp::Read, failing);
        const bool result = Run(pair, {"DATA.04D"}, "", [&](TWriteThread& sender) {
            // Replaces the callback set by Hook, so sent.ends gets no entry in this test.
            sender.onEnd = [&] { endedAt = pair.NowMs(); };
        });
        // Cleared before anything else is read, so a fault left over cannot hit a later read.
        files::FaultInjector::Clear();
        EXPECT_FALSE(result);
        EXPECT_FALSE(sentFatal);
        EXPECT_EQ(sentUnread, "DATA.04D");
        // Ended when the read failed (after the start pause of 2 s), not after the line's time-outs.
        EXPECT_LT(endedAt, 4000);
        // Only the frames before the failed read went out: the header, and the first run's blocks.
        EXPECT_EQ(pair.BytesWritten(MemoryLinePair::AtoB), (failing == 1 ? 1u : 274u) * kDataFrameSize);
        EXPECT_EQ(Received(), std::vector<std::string>{});
    }
    // Whole again, it goes.
    MemoryLinePair pair;
    // The failed reads were only simulated, so the same source file goes through without being
    // written again.
    EXPECT_TRUE(Run(pair, {"DATA.04D"}, ""));
    EXPECT_TRUE(machine.ReadFile("C:\\RECV\\DATA.04D") == bytes);
}

// Each read of a send failing in turn: the send ends saying which file did not read, and the
// receiver keeps nothing of it; or the file arrives whole. (The sender does not look into what it
// sends: a file cut short on its disk is sent as it is, so no damage is made to it here.)
TEST_F(TransferTest, ReadFaultSweepOfASend) {
    Source("FIRST.04D", Content(70000, 6));  // read in two runs
    test::MessageScript messages;
    messages.AcceptNotices();
    test::ReadFaultSweep sweep;
    sweep.reset = [&] {
        fs::remove_all(machine.Drive('C') / "RECV");
        ASSERT_TRUE(files::MakeFolder("C:\\RECV\\"));
    };
    sweep.run = [&] {
        MemoryLinePair pair(10000000);
        // This local result hides the fixture's member of the same name, the record of
        // notifications.
        const bool sent = Run(pair, {"FIRST.04D"}, "");
        std::vector<std::string> said;
        if (!sentUnread.empty()) said.push_back(UnreadFileText(sentUnread));
        if (!receivedUnwritten.empty()) said.push_back(FileWriteFaultText("C:\\RECV\\" + receivedUnwritten));
        // Gives for example \"FIRST.04D=70000;\". A leftover work file would appear here too,
        // under its own name, and so change the outcome.
        std::string arrived;
        for (const std::string& name : Received()) arrived += name + "=" + std::to_string(fs::file_size(machine.Drive('C') / "RECV" / name)) + ";";
        return test::SweepOutcome{!sent, said, arrived};
    };
    sweep.written = {machine.Drive('C') / "RECV" / "FIRST.04D"};
    const test::SweepSummary summary = test::RunReadFaultSweep(sweep);
    // 65,520 of the 70,000 bytes come from the first read and the rest from the second, so the
    // sweep has two reads to fail.
    EXPECT_EQ(summary.cleanReads, 2);
}

TEST_F(TransferTest, SenderRefusesAnOverlongPrefixOrNameAsSent) {
    Source("DATA.04D", "x");
    MemoryLinePair pair;
    // The name as sent would be ABCDEFGHIJDATA.04D, 18 characters; the sender itself turns it
    // down.
    EXPECT_FALSE(Run(pair, {"DATA.04D"}, "ABCDEFGHIJ"));
    EXPECT_EQ(Received(), std::vector<std::string>{});
}

TEST_F(TransferTest, ANameTheReceiverRefusesIsRefusedUntilTheSenderGivesUp) {
    // A prefix that makes the base longer than the mark allows: the header gets NAK.
    Source("DATABASE.04D", "x");
    MemoryLinePair pair;
    const std::int64_t before = pair.NowMs();
    // The base as sent is BJXDATABASE, 11 characters. The sender accepts this name, so the refusal
    // has to come from the receiver, again for each repeated header.
    EXPECT_FALSE(Run(pair, {"DATABASE.04D"}, "BJX"));
    EXPECT_EQ(Received(), std::vector<std::string>{});
    EXPECT_GE(pair.NowMs() - before, 20000);  // given up after 20 s of refusals
}

TEST_F(TransferTest, NoiseOnlyIsASuccessfulAttemptAndTheReceiverListensOn) {
    MemoryLinePair pair;
    TWriteThread receiver(pair.B());
    receiver.receiveMode = true;
    receiver.folder = "C:\\RECV\\";
    Hook(receiver, received);
    pair.A().Attach();
    receiver.Resume();
    std::size_t written = 0;
    const std::string noise = "\x41\x0B\x01hello\x02\x02\x02\r\n";
    pair.A().Write(reinterpret_cast<const std::uint8_t*>(noise.data()), noise.size(), 1000, written);
    // A minute of quiet ends the first attempt, so the second burst of noise opens another one;
    // that is why two end notices are expected.
    pair.A().Pause(60000);
    pair.A().Write(reinterpret_cast<const std::uint8_t*>(noise.data()), noise.size(), 1000, written);
    pair.A().Detach();
    receiver.WaitFor();
    EXPECT_EQ(received.ends, (std::vector<bool>{true, true}));
    EXPECT_EQ(Received(), std::vector<std::string>{});
    EXPECT_GE(pair.NowMs(), 60000 + 180000);  // it went on listening until the line stayed quiet
}

TEST_F(TransferTest, TerminateStopsBothSidesAndLeavesNoHalfFile) {
    Source("DATA.04D", Content(100000, 5));
    MemoryLinePair pair;
    TWriteThread sender(pair.A());
    auto receiver = std::make_unique<TWriteThread>(pair.B());
    sender.fileList = {"DATA.04D"};
    sender.folder = "C:\\SEND\\";
    receiver->receiveMode = true;
    receiver->folder = "C:\\RECV\\";
    int blocks = 0;
    receiver->onBlock = [&] {
        // Called from within the receiver's own callback, at block 10 of 417, so the stop comes
        // while the file is surely incomplete.
        if (++blocks == 10) receiver->Terminate();
    };
    pair.A().Attach();
    receiver->Resume();
    sender.Resume();
    pair.A().Detach();
    // The receiver is waited for first; once it is gone the sender gets no replies and runs into
    // its own time limit.
    receiver->WaitFor();
    sender.WaitFor();  // gives up: no more replies
    EXPECT_FALSE(sender.Result());
    EXPECT_FALSE(receiver->Result());
    EXPECT_EQ(Received(), std::vector<std::string>{});
}

TEST_F(TransferTest, RandomFaultsInBothDirectionsNeverLeaveAWrongFile) {
    const std::string bytes = Content(5000, 9);
    Source("DATA.04D", bytes);
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        fs::remove_all(machine.Drive('C') / "RECV");
        EXPECT_TRUE(files::MakeFolder("C:\\RECV\\"));
        MemoryLinePair pair;
        test::RandomFaults faults{seed, 0.05, 0.03, 0.03, 0.03, 0.03, 0.05, 0.03, 3500};
        pair.SetRandomFaults(MemoryLinePair::AtoB, faults);
        // Another seed for the replies, so the two directions do not draw the same faults. Seeds 1
        // to 12 and 1001 to 1012 do not overlap.
        faults.seed += 1000;
        pair.SetRandomFaults(MemoryLinePair::BtoA, faults);
        const bool result = Run(pair, {"DATA.04D"}, "");
        const std::vector<std::string> names = Received();
        // A reported success demands the file, but a failure does not rule it out: if the last
        // replies are lost, the sender gives up on a file that is already complete.
        if (result) {
            ASSERT_EQ(names, std::vector<std::string>{"DATA.04D"});
        }
        // Checked whatever the sender reported: a file that is there must be whole and must stand
        // alone.
        if (!names.empty()) {
            ASSERT_EQ(names, std::vector<std::string>{"DATA.04D"});
            EXPECT_TRUE(machine.ReadFile("C:\\RECV\\DATA.04D") == bytes);
        }
    }
}

}  // namespace
}  // namespace qv::modem
