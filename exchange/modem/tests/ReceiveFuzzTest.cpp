#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "exchange/modem/TWriteThread.h"
#include "platform/files/FileInfo.h"
#include "platform/files/OutsideName.h"
#include "testing/MachineRoot.h"
#include "testing/MemoryLine.h"
#include "testing/SampleSize.h"

namespace qv::modem {
namespace {

namespace fs = std::filesystem;
using test::MemoryLinePair;

// Builds a frame with a good check first and only then overwrites its length, so a false length
// gets past the check and has to be caught by the receiver's own tests. A length of -1 keeps the
// one BuildDataFrame wrote.
DataFrame Frame(std::uint8_t type, const std::string& data, std::uint32_t block, int length = -1) {
    DataFrame frame;
    BuildDataFrame(frame, reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), block, type);
    if (length >= 0) {  // the length is outside the check byte
        // Low byte first: 300 is 0x012C, so byte 6 becomes 0x2C and byte 7 becomes 0x01.
        frame[6] = static_cast<std::uint8_t>(length);
        frame[7] = static_cast<std::uint8_t>(length >> 8);
    }
    return frame;
}

DataFrame Header(const std::string& name, std::uint32_t size) { return BuildHeaderFrame(FileHeader{size, 0, 0, name}); }

class ReceiveFuzzTest : public test::MachineRootTest {
protected:
    void SetUp() override { EXPECT_TRUE(files::MakeFolder("C:\\RECV\\")); }

    // Every file under the machine root but drives.ini, relative to it.
    std::vector<std::string> AllFiles() {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(machine.Root())) {
            if (entry.is_regular_file()) found.push_back(fs::relative(entry.path(), machine.Root()).string());
        }
        // Directory iteration has no fixed order; without sorting, two equal listings could
        // compare as different.
        std::sort(found.begin(), found.end());
        return found;
    }

    MemoryLinePair pair;
};

TEST_F(ReceiveFuzzTest, HostileHeadersAreRefusedAndCreateNothing) {
    // The thread is never resumed here: HandleDataFrame runs on the test's own thread, and one
    // receiver takes all the cases in a row.
    TWriteThread receiver(pair.B());
    receiver.folder = "C:\\RECV\\";
    const std::vector<std::string> before = AllFiles();
    struct Case {
        const char* what;
        DataFrame frame;
    };
    // With the eight bytes before it this fills all 240 data bytes, so no zero byte ends the name.
    const std::string unterminated(232, 'A');
    // The last three cases carry a harmless name and lie only about the length: 8 ends just before
    // the name, 300 is more than a frame holds, and 0xFFFF is -1 when read as a signed 16-bit
    // number.
    const std::vector<Case> cases = {
        {"parent", Header("..", 1)},
        {"climbing", Header("..\\X.TXT", 1)},
        {"root", Header("\\ETC\\PASSWD", 1)},
        {"host path", Header("/etc/passwd", 1)},
        {"drive", Header("C:X.TXT", 1)},
        {"drive only", Header("C:", 1)},
        {"device", Header("CON", 1)},
        {"device with extension", Header("NUL.TXT", 1)},
        {"marked device", Header("COM1.04D", 1)},
        {"folder", Header("A/B", 1)},
        {"climbing with a mark's room", Header("..\\EVIL.DAT", 1)},
        {"drive-relative", Header("C:EVIL.DAT", 1)},
        {"host root", Header("/EVIL.DAT", 1)},
        {"into a folder", Header("A\\B.DAT", 1)},
        {"base of eleven", Header("BJ123456789.TXT", 1)},
        {"two dots", Header("BJDATA.04D.PART", 1)},
        {"unterminated", Frame(kHeaderFrame, std::string(8, '\0') + unterminated, 0)},
        {"length below the name", Frame(kHeaderFrame, std::string(8, '\0') + "ABC", 0, 8)},
        {"length over 240", Frame(kHeaderFrame, std::string(8, '\0') + "ABC", 0, 300)},
        {"negative length", Frame(kHeaderFrame, std::string(8, '\0') + "ABC", 0, 0xFFFF)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(receiver.HandleDataFrame(c.frame), -1) << c.what;
        EXPECT_FALSE(receiver.FileOpen()) << c.what;
    }
    // Compares the whole machine root, not just the receiving folder, so a file that a climbing or
    // rooted name put elsewhere would show up.
    EXPECT_EQ(AllFiles(), before);
}

TEST_F(ReceiveFuzzTest, GoodChecksWithWrongTypesOrLengthsChangeNothing) {
    TWriteThread receiver(pair.B());
    receiver.folder = "C:\\RECV\\";
    // Opens a real file of 500 bytes first, so the cases below meet a receiver in the middle of a
    // transfer, where a bad frame could do harm.
    ASSERT_EQ(receiver.HandleDataFrame(Header("BJX.04D", 500)), 1);
    ASSERT_TRUE(receiver.FileOpen());
    struct Case {
        const char* what;
        DataFrame frame;
    };
    const std::string full(240, 'x');
    // A block that says more follows must be full, and a last block must be shorter than 240
    // bytes; the cases break each rule once. 0xFFF0 is -16 as a signed 16-bit number, and a header
    // of 8 bytes has no room for a name.
    const std::vector<Case> cases = {
        {"unknown type", Frame(7, full, 0)},
        {"type 2", Frame(2, full, 1)},
        {"more-block with 89 bytes", Frame(kMoreFrame, full.substr(0, 89), 0)},
        {"last block with 240 bytes", Frame(kLastFrame, full, 0)},
        {"last block with a negative length", Frame(kLastFrame, "", 0, 0xFFF0)},
        {"header below 9", Frame(kHeaderFrame, std::string(8, '\0'), 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(receiver.HandleDataFrame(c.frame), -1) << c.what;
        EXPECT_TRUE(receiver.FileOpen()) << c.what;
    }
    // None of the announced 500 bytes was accepted, so the file must not have appeared under its
    // final name.
    EXPECT_FALSE(files::FileExists("C:\\RECV\\BJX.04D"));
}

// Random bytes, frames with good checks and hostile contents, and whole small files, written to
// a receiving thread: it never crashes, writes nothing outside its folder, leaves no work file,
// and what it keeps has a proper name.
TEST_F(ReceiveFuzzTest, RandomStreamsLeaveOnlyProperFilesInTheFolder) {
    // A fixed seed, so a failing run can be repeated with the same build.
    std::mt19937 random(20041);
    const int rounds = test::SampleSize({3000, 300, 100});
    TWriteThread receiver(pair.B());
    receiver.receiveMode = true;
    receiver.folder = "C:\\RECV\\";
    comm::ByteLine& line = pair.A();
    // The test takes its end of the line before the receiver starts, so the line's time does not
    // run on without it.
    line.Attach();
    receiver.Resume();
    // Gives 0 to n - 1; n must be above zero.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto send = [&](const std::uint8_t* data, std::size_t size) {
        std::size_t written = 0;
        line.Write(data, size, 1000, written);
    };
    // Three of the twenty characters are dots, so names like \"..\" come up often; the letters can
    // spell CON and NUL, and the rest are separators, a colon, control bytes and bytes above 0x7F.
    const std::string alphabet = "AB.\\/:.. CONUL$~\x02\x0B\xB0\xA1";
    for (int round = 0; round < rounds; ++round) {
        switch (pick(5)) {
        case 0: {  // noise
            std::vector<std::uint8_t> noise(1 + static_cast<std::size_t>(pick(300)));
            // About one byte in four is 0x02, against one in 256 if the draw were even.
            for (auto& b : noise) b = static_cast<std::uint8_t>(pick(4) == 0 ? 0x02 : pick(256));
            send(noise.data(), noise.size());
            break;
        }
        case 1: {  // a header with a hostile name
            std::string name;
            const int length = 1 + pick(16);
            for (int i = 0; i < length; ++i) name += alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
            const DataFrame frame = Header(name, static_cast<std::uint32_t>(pick(2000)));
            send(frame.data(), frame.size());
            break;
        }
        case 2: {  // a data frame with any type, length and block
            std::string data(240, '\0');
            for (char& c : data) c = static_cast<char>(pick(256));
            const std::uint8_t types[] = {kMoreFrame, kLastFrame, kHeaderFrame, 0, 0x02};
            // Two times in three the block number is 0 to 3, near what a receiver at the start of
            // a file expects; otherwise it is any 32-bit value. Half of the frames keep their true
            // length of 240.
            const DataFrame frame = Frame(types[pick(5)], data, pick(3) == 0 ? static_cast<std::uint32_t>(random()) : static_cast<std::uint32_t>(pick(4)),
                                          pick(2) == 0 ? pick(0x10000) : -1);
            send(frame.data(), frame.size());
            break;
        }
        case 3: {  // a proper small file, perhaps cut short
            const std::uint32_t size = static_cast<std::uint32_t>(pick(600));
            const DataFrame header = Header("OK" + std::to_string(pick(10)) + ".DAT", size);
            send(header.data(), header.size());
            // Zero, one time in four, stops after block 1. A file under 240 bytes is complete by
            // then, while a longer one is left hanging.
            const int stop = pick(4);
            // Blocks count from 1 and go out without waiting for replies. A size of 500 gives 240,
            // 240 and 20; a size of 240 gives a full block and then an empty last one, since only
            // a block under 240 bytes ends the file.
            for (std::uint32_t block = 1, left = size; stop != 0 || block < 2; ++block) {
                const std::uint32_t n = std::min<std::uint32_t>(left, 240);
                const DataFrame frame = Frame(n == 240 ? kMoreFrame : kLastFrame, std::string(n, 'd'), block);
                send(frame.data(), frame.size());
                left -= n;
                if (n < 240) break;
            }
            break;
        }
        default:  // quiet for a while: attempts end
            line.Pause(pick(30000));
            break;
        }
        line.Pause(pick(400));
    }
    line.Detach();
    // The files are looked at only after the thread has ended, so an attempt still open cannot be
    // mistaken for a leftover.
    receiver.WaitFor();
    for (const std::string& file : AllFiles()) {
        // Must be an ASSERT: the substr(7) below, which cuts off \"C/RECV/\", throws on a path
        // shorter than that.
        ASSERT_TRUE(file.rfind("C/RECV/", 0) == 0) << file;
        const std::string name = file.substr(7);
        EXPECT_TRUE(files::IsSafeOutsideName(name, files::kMaxMarkedNameBase)) << name;
    }
}

}  // namespace
}  // namespace qv::modem
