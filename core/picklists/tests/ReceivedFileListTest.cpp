// The received-file list: what is listed and in which order, the column texts from the file's
// local time, the 500-file limit, and deleting by the name on disk.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "core/picklists/ReceivedFileList.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/OtherProgram.h"

namespace qv::dialserver {
namespace {

// Checks the received-file list from listing to deletion on a scratch drive. Each entry carries an
// upper-case name to show and the exact name on disk, and the tests keep the two apart because
// deletion must go by the latter. A list is also a picture of the folder at one moment:
// DeleteReceivedFiles compares it with the disk and gives an empty text on success or a message
// naming the file that stopped it. The remaining tests cover column texts, the size limit and
// folders that give nothing.
constexpr const char* kListFolder = "C:\\RECV\\";

// Takes the shown names only. Twins that differ in case look the same here, so tests about them
// compare diskName instead.
std::vector<std::string> Shown(const std::vector<ReceivedFile>& files) {
    std::vector<std::string> names;
    for (const ReceivedFile& f : files) names.push_back(f.shownName);
    return names;
}

class ReceivedFileListTest : public test::MachineRootTest {
protected:
    // The folder must exist before WriteExact runs, because fopen creates files but no folders.
    void SetUp() override { ASSERT_TRUE(files::MakeFolder(kListFolder)); }
    // Written by its exact host name: two names differing only in case are two files.
    void WriteExact(const char* name, const std::string& bytes) {
        // Opens the host path directly, so the case of the name is kept as given. Mode "wb"
        // empties an existing file and writes into it, which the "written in place" case below
        // relies on.
        std::FILE* f = std::fopen((machine.Drive('C') / "RECV" / name).c_str(), "wb");
        // A fatal assertion in a helper leaves only the helper; the calling test goes on with the
        // failure recorded.
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

TEST_F(ReceivedFileListTest, NormalFilesOnlySortedWithoutRegardToCase) {
    machine.WriteFile("C:\\RECV\\b.txt", "bb");
    machine.WriteFile("C:\\RECV\\A.DAT", "a");
    machine.WriteFile("C:\\RECV\\c.Blk", "ccc");
    machine.WriteFile("C:\\RECV\\.hidden", "h");
    ASSERT_TRUE(files::MakeFolder("C:\\RECV\\SUB\\"));
    const std::vector<ReceivedFile> list = ListReceivedFiles(kListFolder).value();
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"A.DAT", "B.TXT", "C.BLK"}));
    ASSERT_EQ(list.size(), 3u);
    // The entry shown as B.TXT keeps "b.txt" as its disk name.
    EXPECT_EQ(list[1].diskName, "b.txt");
    EXPECT_EQ(list[2].size, 3);
    // Names equal but for case keep the order the folder gave them.
    WriteExact("x.dat", "lower");
    // X.DAT is written second but expected first below, so the order of twins does not follow the
    // order of writing.
    WriteExact("X.DAT", "upper");
    const std::vector<ReceivedFile> twins = ListReceivedFiles(kListFolder).value();
    ASSERT_EQ(twins.size(), 5u);
    EXPECT_EQ(twins[3].diskName, "X.DAT");
    EXPECT_EQ(twins[4].diskName, "x.dat");
}

// Both entries show as X.DAT. Deleting by the shown name would hit the upper-case file, so the
// test marks the lower-case one and then checks that the other still holds its bytes.
TEST_F(ReceivedFileListTest, DeletingTakesTheFileOnDiskNotItsUpperCaseTwin) {
    WriteExact("x.dat", "lower");
    WriteExact("X.DAT", "upper");
    const std::vector<ReceivedFile> list = ListReceivedFiles(kListFolder).value();
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[1].diskName, "x.dat");
    EXPECT_EQ(DeleteReceivedFiles(kListFolder, {list[1]}), "");
    EXPECT_FALSE(std::filesystem::exists(machine.Drive('C') / "RECV" / "x.dat"));
    EXPECT_EQ(machine.ReadFile("C:\\RECV\\X.DAT"), "upper");
}

// A marked file another program replaced, wrote or removed after the list showed it: nothing of
// the marked files goes, and the one changed is named.
TEST_F(ReceivedFileListTest, AFileChangedSinceItWasListedIsNotRemovedNorAnyOther) {
    const std::filesystem::path folder = machine.Drive('C') / "RECV";
    const struct {
        const char* how;
        std::function<void()> change;
        bool stays;
        const char* said;
        bool held = false;  // the second program keeps it open for writing until the delete ends
    } cases[] = {
        {"saved whole", [&] {
             // Written under another name and then renamed over b.dat: the path still exists, but
             // it leads to a different file from the one listed.
             WriteExact("new.tmp", "another program's");
             std::filesystem::rename(folder / "new.tmp", folder / "b.dat");
         }, true, "改变"},
        {"written in place", [&] { WriteExact("b.dat", "another program's figures"); }, true, "改变"},
        {"removed", [&] { std::filesystem::remove(folder / "b.dat"); }, false, "删除"},
        {"held", [] {}, true, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        WriteExact("a.dat", "listed");
        WriteExact("b.dat", "listed");
        // The list is taken before the other program acts, so it describes the old b.dat when the
        // delete is asked for.
        const std::vector<ReceivedFile> list = ListReceivedFiles(kListFolder).value();
        ASSERT_EQ(list.size(), 2u);
        test::OtherProgram other(c.held ? test::HoldingOpen(folder / "b.dat", files::Share::DenyNone) : c.change);
        ASSERT_TRUE(other.WaitReady());
        // A finished change is released before the delete. The holding program is released only
        // after it, since the file must still be open while the delete runs.
        if (!c.held) other.Release();
        // The message names the file as shown, B.DAT, although the disk name is b.dat.
        EXPECT_EQ(DeleteReceivedFiles(kListFolder, list),
                  "(B.DAT)" + Gb(c.held ? std::string("正被其它程序使用,不能删除,所选文件都没有删除")
                                        : std::string("显示后已被其它程序") + c.said + ",所选文件都没有删除"));
        if (c.held) other.Release();
        // a.dat comes before b.dat in the list and is unchanged itself. That it survives shows
        // that no marked file is removed until all of them have passed the check.
        EXPECT_EQ(machine.ReadFile("C:\\RECV\\a.dat"), "listed");
        EXPECT_EQ(std::filesystem::exists(folder / "b.dat"), c.stays);
        // Clears b.dat for the next round; remove() on a file already gone only returns false.
        std::filesystem::remove(folder / "b.dat");
    }
}

TEST_F(ReceivedFileListTest, ColumnTextsFromTheLocalModificationTime) {
    machine.WriteFile("C:\\RECV\\R.DAT", std::string(1234, 'r'));
    // 5 March 2001, 09:07:10 local time.
    const std::uint32_t dos = ((2001u - 1980u) << 25) | (3u << 21) | (5u << 16) | (9u << 11) | (7u << 5) | 5u;
    // A DOS stamp has the date in its upper 16 bits and the time in its lower 16. The year counts
    // from 1980, so 2001 is stored as 21, and seconds are kept in steps of two, so 10 seconds are
    // stored as 5.
    ASSERT_TRUE(files::SetFileDosDateTime("C:\\RECV\\R.DAT", dos));
    const std::vector<ReceivedFile> list = ListReceivedFiles(kListFolder).value();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(SizeText(list[0].size), "     1234");
    EXPECT_EQ(DateText(list[0].dosDate), "03-05-01");
    EXPECT_EQ(TimeText(list[0].dosTime), " 9:07");
    struct Case {
        std::uint16_t date;
        std::uint16_t time;
        const char* dateText;
        const char* timeText;
    };
    // Year field 20 is 2000 and must show as "00" with its zero; field 46 is 2026. Time 0 is
    // midnight and shows as " 0:00".
    for (const Case& c : {Case{static_cast<std::uint16_t>((20u << 9) | (12u << 5) | 31u), static_cast<std::uint16_t>((23u << 11) | (59u << 5)), "12-31-00", "23:59"},
                          Case{static_cast<std::uint16_t>((46u << 9) | (1u << 5) | 2u), 0, "01-02-26", " 0:00"}}) {
        EXPECT_EQ(DateText(c.date), c.dateText);
        EXPECT_EQ(TimeText(c.time), c.timeText);
    }
    EXPECT_EQ(SizeText(0), "        0");
    // Nine is a least width, not a limit: this ten-digit size is shown whole.
    EXPECT_EQ(SizeText(2147483647), "2147483647");
}

// Files are written from F599 down to F000, so a list left in the order of writing would fail the
// check for sorting. The test pins the count and the order, not which 500 names are kept.
TEST_F(ReceivedFileListTest, SixHundredFilesListFiveHundredSorted) {
    for (int i = 0; i < 600; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.DAT", 599 - i);
        WriteExact(name, "");
    }
    const std::vector<ReceivedFile> list = ListReceivedFiles(kListFolder).value();
    ASSERT_EQ(list.size(), 500u);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const ReceivedFile& a, const ReceivedFile& b) { return a.shownName < b.shownName; }));
}

// A missing folder, drive or name gives a list that is empty but present. A nullopt, which means a
// folder that did not list, would make value() throw.
TEST_F(ReceivedFileListTest, MissingOrOverlongFoldersListNothing) {
    EXPECT_TRUE(ListReceivedFiles("C:\\NONE\\").value().empty());
    EXPECT_TRUE(ListReceivedFiles("Q:\\").value().empty());
    EXPECT_TRUE(ListReceivedFiles("").value().empty());
    machine.WriteFile("C:\\RECV\\A.DAT", "a");
    EXPECT_TRUE(ListReceivedFiles("C:\\RECV\\" + std::string(200, 'A') + "\\").value().empty());
}

}  // namespace
}  // namespace qv::dialserver
