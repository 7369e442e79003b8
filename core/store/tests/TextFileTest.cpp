/*
 * Exercises r_fopen, a text stream opened from a name, a folder and a C-style mode string, through
 * real files in a temporary machine tree. A typical case puts bytes on the drive with Put or reads
 * them back with Get, so stored bytes are checked apart from what ReadLine, Printf, Length and
 * Rewind report. Writers sit in inner scopes where their bytes are compared afterwards, since
 * leaving the scope closes the file. Other cases inject read failures, hold a file through r_open,
 * or inspect the process's own descriptors.
 */
#include <fcntl.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/r_fopen.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/EachReadFailing.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

constexpr std::string_view kFolder = "C:\\QV3\\TEMP\\";

class TextFileTest : public test::MachineRootTest {
protected:
    // Most cases open files under kFolder, and opening for writing does not make a missing folder,
    // so the folder has to exist before the test body runs.
    void SetUp() override { std::filesystem::create_directories(machine.Drive('C') / "QV3" / "TEMP"); }

    void Put(std::string_view name, const std::string& bytes) const {
        machine.WriteFile(std::string(kFolder) + std::string(name), bytes);
    }
    std::string Get(std::string_view name) const {
        return machine.ReadFile(std::string(kFolder) + std::string(name));
    }
};

// One expected ReadLine answer. The result counts the bytes of text plus one for a line end,
// whether LF or CR LF; a piece without a line end counts its text alone.
struct Line {
    int result;
    std::string text;
};

TEST_F(TextFileTest, ReadLineSplitsLinesOfEitherEnding) {
    const std::string x300(300, 'x');
    const std::string y254(254, 'y');
    // With size 256 a call delivers at most 255 characters and the terminator. 300 x's and LF
    // therefore come as 255 without a line end, then 45 + 1 = 46. 254 y's and CR LF give 254 + 1 =
    // 255 in one call, and the LF must not turn up as an empty line in the next. Each NUL comes
    // back as a blank, so the text can be compared as a C string.
    const struct {
        const char* name;
        std::string content;
        int size;
        std::vector<Line> lines;  // then -1
    } cases[] = {
        {"LF", "a\nbc\n", 256, {{2, "a"}, {3, "bc"}}},
        {"CR LF with an empty line", "a\r\n\r\nb\r\n", 256, {{2, "a"}, {1, ""}, {2, "b"}}},
        {"LF with an empty line", "a\n\nb\n", 256, {{2, "a"}, {1, ""}, {2, "b"}}},
        {"empty file", "", 256, {}},
        {"last line without a line end", "a\nlast", 256, {{2, "a"}, {4, "last"}}},
        {"only a line without a line end", "z", 256, {{1, "z"}}},
        {"long line in pieces", x300 + "\n", 256, {{255, std::string(255, 'x')}, {46, std::string(45, 'x')}}},
        {"CR LF split at the buffer's end", y254 + "\r\nnext\r\n", 256, {{255, y254}, {5, "next"}}},
        {"Chinese text", Gb("合计") + "\r\n", 256, {{5, Gb("合计")}}},
        // A NUL has no place in a text file; a damaged one keeps its lines whole around it.
        {"NUL inside a line", std::string("AB\0X\r\nnext\n", 11), 256, {{5, "AB X"}, {5, "next"}}},
        {"line beginning with NUL", std::string("\0\0A\n\nb\n", 7), 256, {{4, "  A"}, {1, ""}, {2, "b"}}},
        {"NUL in the last line without a line end", std::string("a\n\0", 3), 256, {{2, "a"}, {1, " "}}},
        {"NUL before a split CR LF", std::string(253, 'z') + std::string("\0\r\nn\n", 5), 256,
         {{255, std::string(253, 'z') + " "}, {2, "n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Put("LINES.TXT", c.content);
        r_fopen file("LINES.TXT", kFolder, "r");
        ASSERT_TRUE(file.IsOpen());
        std::vector<char> buffer(c.size);
        for (const Line& line : c.lines) {
            ASSERT_EQ(file.ReadLine(buffer.data(), c.size), line.result);
            EXPECT_EQ(std::string(buffer.data()), line.text);
        }
        EXPECT_EQ(file.ReadLine(buffer.data(), c.size), -1);
        // The end has to be repeatable: a second call past it gives -1 again, until Rewind.
        EXPECT_EQ(file.ReadLine(buffer.data(), c.size), -1);
        file.Rewind();
        if (!c.lines.empty()) {
            EXPECT_EQ(file.ReadLine(buffer.data(), c.size), c.lines.front().result) << "Rewind starts again";
        }
    }
}

// A read that fails mid-file is its own answer, never the end of a shorter file, for lines and
// bytes alike, whichever read it is (the file spans several of the reader's reads).
TEST_F(TextFileTest, FailedReadIsNotTheEndOfTheFile) {
    using files::FaultInjector;
    using files::FileOp;
    std::string content;
    // Lines of 8 to 11 bytes, 42,890 bytes in all. The size matters, because a file that fits one
    // read would leave no failure in the middle to test.
    for (int i = 0; i < 4000; ++i) content += "line " + std::to_string(i) + "\r\n";
    Put("BIG.TXT", content);
    const auto readLines = [&](r_fopen& file, int& last) {
        std::vector<std::string> lines;
        char buffer[64];
        while ((last = file.ReadLine(buffer, sizeof buffer)) >= 0) lines.emplace_back(buffer);
        return lines;
    };
    // The same for Read, where 0 is the end of the file; the loop stops on a failure as well, and
    // last tells which it was.
    const auto readBytes = [&](r_fopen& file, long& last) {
        std::string bytes;
        char buffer[1000];
        while ((last = file.Read(buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(last));
        return bytes;
    };
    int last = 0;
    // The first function expects a run without failures, the second a run in which read number nth
    // fails. The count returned is checked below, to be sure the failure has also hit reads after
    // the first.
    const int reads = test::FailEachReadInTurn(
        [&] {
            r_fopen file("BIG.TXT", kFolder, "rb");
            EXPECT_EQ(readLines(file, last).size(), 4000u);
            EXPECT_EQ(last, -1);
            EXPECT_FALSE(file.ReadFailed());
        },
        [&](int nth) {
            r_fopen file("BIG.TXT", kFolder, "rb");
            (void)readLines(file, last);  // the lines before the failure
            EXPECT_EQ(last, r_fopen::kReadFailed);
            EXPECT_TRUE(file.ReadFailed());
            char buffer[64];
            EXPECT_EQ(file.ReadLine(buffer, sizeof buffer), r_fopen::kReadFailed) << "the failure stays";
            // Rewind clears the failure as well as the position. All 4000 lines then arrive, which
            // also shows that the injected failure strikes once and does not stay armed.
            file.Rewind();
            EXPECT_FALSE(file.ReadFailed());
            EXPECT_EQ(readLines(file, last).size(), 4000u) << "a rewind reads again";

            file.Rewind();
            // The line pass has used up the failure, so the same one is armed anew for the byte
            // pass, after the Rewind that puts the stream back at the start.
            FaultInjector::Clear();
            FaultInjector::FailNth(FileOp::Read, nth);
            long got = 0;
            const std::string bytes = readBytes(file, got);
            EXPECT_EQ(got, r_fopen::kReadFailed);
            // Compares with the beginning of the content only. A failure on the first read leaves
            // bytes empty, which matches too.
            EXPECT_EQ(content.compare(0, bytes.size(), bytes), 0) << "what came before the failure is true";
        });
    EXPECT_GE(reads, 3) << "the fixture spans several reads";
}

// A file whose reads fail in the system itself (memory a symlink names) does not read as empty.
TEST_F(TextFileTest, UnreadableFileIsNotAnEmptyOne) {
    // Opening this link succeeds, but reading at offset 0 asks for address 0 of the process, which
    // is not mapped, so the system itself fails the read with no injector involved.
    std::filesystem::create_symlink("/proc/self/mem", machine.Host("C:\\QV3\\TEMP\\MEM.TXT"));
    r_fopen file("MEM.TXT", kFolder, "r");
    ASSERT_TRUE(file.IsOpen());
    char line[16];
    EXPECT_EQ(file.ReadLine(line, sizeof line), r_fopen::kReadFailed);
    EXPECT_TRUE(file.ReadFailed());
}

TEST_F(TextFileTest, PrintfFormatsAndEndsTextLinesWithCrLf) {
    {
        r_fopen file("OUT.TXT", kFolder, "w");
        ASSERT_TRUE(file.IsOpen());
        // Printf answers 1 for success, not the number of characters as the C function does.
        EXPECT_EQ(file.Printf("%-4s|%5.2f|%d\n", "AB", 3.14159, -7), 1);
        EXPECT_EQ(file.Printf("%s\n", Gb("单位").c_str()), 1);
        EXPECT_EQ(file.Close(), 0);
        EXPECT_FALSE(file.IsOpen());
        // Closing twice is harmless: the second call also answers 0.
        EXPECT_EQ(file.Close(), 0);
    }
    EXPECT_EQ(Get("OUT.TXT"), "AB  | 3.14|-7\r\n" + Gb("单位") + "\r\n");

    r_fopen file("OUT.TXT", kFolder, "r+b");
    ASSERT_TRUE(file.IsOpen());
    // Length counts bytes on disk, line ends included: 13 characters and CR LF make 15, two
    // Chinese characters of two bytes each and CR LF make 6.
    EXPECT_EQ(file.Length(), 15 + 6);
}

TEST_F(TextFileTest, LineEndsOnDiskFollowTheMode) {
    // In text mode LF gets a CR unless one was just written, and that is remembered between calls:
    // "x\r" then "\n" gives one CR LF, not CR CR LF. A CR followed by anything else stays as it
    // is. Modes with b store the pieces unchanged.
    const struct {
        const char* mode;
        std::vector<std::string> pieces;  // one Printf("%s") each
        std::string onDisk;
    } cases[] = {
        {"w", {"a\nb\n"}, "a\r\nb\r\n"},
        {"w", {"\n\n"}, "\r\n\r\n"},
        {"w", {"x\r\n"}, "x\r\n"},
        {"w", {"x\r", "\n"}, "x\r\n"},
        {"w", {"x\r", "y\n"}, "x\ry\r\n"},
        {"w", {"no line end"}, "no line end"},
        {"wb", {"a\nb\n"}, "a\nb\n"},
        {"wb", {"x\r\n"}, "x\r\n"},
        {"w+b", {"\n"}, "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << testing::PrintToString(c.onDisk));
        {
            r_fopen file("MODE.TXT", kFolder, c.mode);
            ASSERT_TRUE(file.IsOpen());
            for (const std::string& piece : c.pieces) EXPECT_EQ(file.Printf("%s", piece.c_str()), 1);
        }
        EXPECT_EQ(Get("MODE.TXT"), c.onDisk);
    }
}

TEST_F(TextFileTest, WrittenLinesReadBackWhole) {
    r_fopen file("BOTH.TXT", kFolder, "w+");
    ASSERT_TRUE(file.IsOpen());
    file.Printf("%s\n\n%s\n", "one", Gb("二").c_str());
    // Writing leaves the position at the end of the text; without this the first ReadLine would
    // have nothing to read.
    file.Rewind();
    char line[64];
    EXPECT_EQ(file.ReadLine(line, sizeof line), 4);
    EXPECT_STREQ(line, "one");
    EXPECT_EQ(file.ReadLine(line, sizeof line), 1);
    EXPECT_STREQ(line, "");
    // The character takes two bytes in GB2312, and the CR LF on disk counts as one: 2 + 1 = 3.
    EXPECT_EQ(file.ReadLine(line, sizeof line), 3);
    EXPECT_EQ(std::string(line), Gb("二"));
    EXPECT_EQ(file.ReadLine(line, sizeof line), -1);
}

TEST_F(TextFileTest, ModesOpenCreateAndUpdate) {
    Put("OLD.TXT", "first\nsecond\n");
    char line[64];
    {
        r_fopen file("OLD.TXT", kFolder, "r+");
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.Printf("FIRST"), 1);
    }
    // Only the five bytes written change. The LF endings already in the file stay LF, since the CR
    // is added to what Printf writes, not to what is there.
    EXPECT_EQ(Get("OLD.TXT"), "FIRST\nsecond\n") << "r+ updates in place";
    {
        r_fopen file("NEW.TXT", kFolder, "w+");
        ASSERT_TRUE(file.IsOpen());
        file.Printf("one\ntwo\n");
        file.Rewind();
        EXPECT_EQ(file.ReadLine(line, sizeof line), 4);
        EXPECT_STREQ(line, "one");
    }
    {
        r_fopen file("OLD.TXT", kFolder, "w");
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.Length(), 0) << "w empties the file";
    }
    {
        r_fopen file("MORE.TXT", kFolder, "a");
        file.Printf("x\n");
    }
    {
        r_fopen file("MORE.TXT", kFolder, "a");
        file.Printf("y\n");
    }
    EXPECT_EQ(Get("MORE.TXT"), "x\r\ny\r\n");
    // OLD.TXT exists at this point, so only the mode string can be the reason for refusing to
    // open.
    for (const char* mode : {"", "x", "rw", "r++q"}) {
        r_fopen file("OLD.TXT", kFolder, mode);
        EXPECT_FALSE(file.IsOpen()) << mode;
    }
}

TEST_F(TextFileTest, ClosedObjectDoesNothing) {
    r_fopen file("MISSING.TXT", kFolder, "r");
    EXPECT_FALSE(file.IsOpen());
    char line[16] = "unchanged";
    EXPECT_EQ(file.ReadLine(line, sizeof line), -1);
    EXPECT_EQ(file.Printf("text\n"), 0);
    EXPECT_EQ(file.Length(), 0);
    file.Rewind();
    EXPECT_EQ(file.Close(), 0);
    // Neither the failed open for reading nor the calls on the closed object may create the file.
    EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\QV3\\TEMP\\MISSING.TXT")));

    r_fopen noFolder("A.TXT", "C:\\NOWHERE\\", "w");
    EXPECT_FALSE(noFolder.IsOpen());
    r_fopen noDrive("A.TXT", "Q:\\", "w");
    EXPECT_FALSE(noDrive.IsOpen());
}

TEST_F(TextFileTest, PathIsFolderAndNameOfAtMost79Characters) {
    Put("P.TXT", "p\n");
    for (std::string_view folder : {"C:\\QV3\\TEMP\\", "C:\\QV3\\TEMP"}) {
        r_fopen file("P.TXT", folder, "r");
        EXPECT_TRUE(file.IsOpen()) << folder;
    }
    r_fopen whole("C:\\QV3\\TEMP\\P.TXT", "", "r");
    EXPECT_TRUE(whole.IsOpen()) << "an empty folder takes the name as the path";

    // kFolder has 12 characters, so the name gets 67 and the whole path is exactly 79. One more N
    // makes 80, which both the constructor and Open refuse without creating a file.
    const std::string name79(79 - kFolder.size(), 'N');
    r_fopen fits(name79, kFolder, "w");
    EXPECT_TRUE(fits.IsOpen());
    r_fopen tooLong(name79 + "N", kFolder, "w");
    EXPECT_FALSE(tooLong.IsOpen());
    EXPECT_FALSE(tooLong.Open(name79 + "N", kFolder, "w"));
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('C') / "QV3" / "TEMP" / (name79 + "N")));

    r_fopen chinese(Gb("说明.TXT"), kFolder, "w");
    ASSERT_TRUE(chinese.IsOpen());
    chinese.Close();
    // The name was given in GB2312 bytes, while the host file is looked up by its Unicode name, so
    // the open must have converted it.
    EXPECT_TRUE(std::filesystem::exists(machine.Drive('C') / "QV3" / "TEMP" / "说明.TXT"));
}

TEST_F(TextFileTest, ReopeningReplacesTheStream) {
    Put("ONE.TXT", "one\n");
    Put("TWO.TXT", "two\n");
    r_fopen file("ONE.TXT", kFolder, "r");
    ASSERT_TRUE(file.Open("TWO.TXT", kFolder, "r"));
    char line[16];
    EXPECT_EQ(file.ReadLine(line, sizeof line), 4);
    EXPECT_STREQ(line, "two");
    // ONE.TXT was replaced while still open; here a failed open gives up TWO.TXT too, instead of
    // keeping the earlier stream.
    EXPECT_FALSE(file.Open("NONE.TXT", kFolder, "r"));
    EXPECT_FALSE(file.IsOpen()) << "a failed open leaves the object closed";
}

TEST_F(TextFileTest, FileHeldWithDenyReadStaysClosed) {
    {
        // Creates the file and closes it at the end of the scope, so that the creating handle
        // cannot be what blocks the opens below.
        r_open create("HELD.DAT", kModeCreate, kRecordVersion, kTypePlain, 8, kFolder);
        ASSERT_TRUE(create.IsOpen());
    }
    {
        r_open held("HELD.DAT", kFolder, kAccessUpdate);
        ASSERT_TRUE(held.IsOpen());
        r_fopen file("HELD.DAT", kFolder, "r+b");
        EXPECT_FALSE(file.IsOpen());
    }
    // The update handle is gone by now. A handle open for reading only lets the same r+b open
    // succeed, so the refusal above came from the way the file was held.
    r_open shared("HELD.DAT", kFolder, kAccessRead);
    r_fopen file("HELD.DAT", kFolder, "r+b");
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Length(), 96);
}

// No descriptor of a file open to write goes to a program this one starts (a child would keep
// the file open, and its share marks, after this program closed it).
TEST_F(TextFileTest, NoDescriptorOfAnOpenFileGoesToAProgramStarted) {
    for (const char* mode : {"r", "w", "a+b", "r+"}) {
        SCOPED_TRACE(mode);
        Put("OPEN.TXT", "x\r\n");
        r_fopen file("OPEN.TXT", kFolder, mode);
        ASSERT_TRUE(file.IsOpen());
        // The links in /proc/self/fd name resolved paths, so the expected path must be resolved as
        // well or a symlink on the way would hide the match.
        const std::filesystem::path host = std::filesystem::canonical(machine.Host(std::string(kFolder) + "OPEN.TXT"));
        int found = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (std::filesystem::read_symlink(entry.path(), ec) != host || ec) continue;
            ++found;
            const int fd = std::stoi(entry.path().filename().string());
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "descriptor " << fd;
        }
        // Without a match the flag check would never run and the test would pass having checked
        // nothing.
        EXPECT_GE(found, 1);
    }
}

}  // namespace
}  // namespace qv
