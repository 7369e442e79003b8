// The received-file list: what is listed and in which order, the column texts from the file's
// local time, the 500-file limit, and deleting by the name on disk.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/picklists/ReceivedFileList.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/OtherProgram.h"

namespace qv::dialserver {
namespace {

constexpr const char* kListFolder = "C:\\RECV\\";

std::vector<std::string> Shown(const std::vector<ReceivedFile>& files) {
    std::vector<std::string> names;
    for (const ReceivedFile& f : files) names.push_back(f.shownName);
    return names;
}

class ReceivedFileListTest : public test::MachineRootTest {
protected:
    void SetUp() override { ASSERT_TRUE(files::MakeFolder(kListFolder)); }
    // Written by its exact host name: two names differing only in case are two files.
    void WriteExact(const char* name, const std::string& bytes) {
        std::FILE* f = std::fopen((machine.Drive('C') / "RECV" / name).c_str(), "wb");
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
    EXPECT_EQ(list[1].diskName, "b.txt");
    EXPECT_EQ(list[2].size, 3);
    // Names equal but for case keep the order the folder gave them.
    WriteExact("x.dat", "lower");
    WriteExact("X.DAT", "upper");
    const std::vector<ReceivedFile> twins = ListReceivedFiles(kListFolder).value();
    ASSERT_EQ(twins.size(), 5u);
    EXPECT_EQ(twins[3].diskName, "X.DAT");
    EXPECT_EQ(twins[4].diskName, "x.dat");
}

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

// Between the listing and the delete another program saves into a listed file in place or whole
// (a call landing it again), removes it, or holds it: nothing goes, the file that stopped it is
// named with why, and what the other program left stays.
TEST_F(ReceivedFileListTest, AFileChangedRemovedOrHeldSinceTheListingStopsTheDelete) {
    struct Case {
        const char* what;
        std::function<bool(const std::filesystem::path&)> change;
        const char* said;
    };
    std::unique_ptr<test::OtherProgram> holder;
    const std::vector<Case> cases = {
        {"in place", [](const auto& host) { return test::ChangeAsAnotherProgram(test::OtherChange::InPlace, host, "+"); },
         "(C:\\RECV\\B.DAT)显示后已被其它程序改变,所选文件都没有删除"},
        {"whole", [](const auto& host) { return test::ChangeAsAnotherProgram(test::OtherChange::Whole, host, "+"); },
         "(C:\\RECV\\B.DAT)显示后已被其它程序改变,所选文件都没有删除"},
        {"removed", [](const auto& host) { return test::ChangeAsAnotherProgram(test::OtherChange::Removed, host, ""); },
         "(C:\\RECV\\B.DAT)显示后已被其它程序删除,所选文件都没有删除"},
        {"held", [&](const auto& host) {
             holder = std::make_unique<test::OtherProgram>(test::HoldingOpen(host));
             return holder->WaitReady();
         },
         "C:\\RECV\\B.DAT正被其它程序使用,所选文件都没有删除"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine.WriteFile("C:\\RECV\\A.DAT", "a");
        machine.WriteFile("C:\\RECV\\B.DAT", "b");
        const std::vector<ReceivedFile> list = ListReceivedFiles(kListFolder).value();
        ASSERT_EQ(list.size(), 2u);
        const std::filesystem::path b = machine.Drive('C') / "RECV" / "B.DAT";
        ASSERT_TRUE(c.change(b));
        const std::string theirs = std::filesystem::exists(b) ? machine.ReadFile("C:\\RECV\\B.DAT") : "(none)";
        EXPECT_EQ(text::ToUtf8(DeleteReceivedFiles(kListFolder, list)), c.said);
        holder.reset();
        EXPECT_EQ(machine.ReadFile("C:\\RECV\\A.DAT"), "a");
        EXPECT_EQ(std::filesystem::exists(b) ? machine.ReadFile("C:\\RECV\\B.DAT") : "(none)", theirs);
    }
}

TEST_F(ReceivedFileListTest, ColumnTextsFromTheLocalModificationTime) {
    machine.WriteFile("C:\\RECV\\R.DAT", std::string(1234, 'r'));
    // 5 March 2001, 09:07:10 local time.
    const std::uint32_t dos = ((2001u - 1980u) << 25) | (3u << 21) | (5u << 16) | (9u << 11) | (7u << 5) | 5u;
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
    for (const Case& c : {Case{static_cast<std::uint16_t>((20u << 9) | (12u << 5) | 31u), static_cast<std::uint16_t>((23u << 11) | (59u << 5)), "12-31-00", "23:59"},
                          Case{static_cast<std::uint16_t>((46u << 9) | (1u << 5) | 2u), 0, "01-02-26", " 0:00"}}) {
        EXPECT_EQ(DateText(c.date), c.dateText);
        EXPECT_EQ(TimeText(c.time), c.timeText);
    }
    EXPECT_EQ(SizeText(0), "        0");
    EXPECT_EQ(SizeText(2147483647), "2147483647");
}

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

TEST_F(ReceivedFileListTest, MissingOrOverlongFoldersListNothing) {
    EXPECT_TRUE(ListReceivedFiles("C:\\NONE\\").value().empty());
    EXPECT_TRUE(ListReceivedFiles("Q:\\").value().empty());
    EXPECT_TRUE(ListReceivedFiles("").value().empty());
    machine.WriteFile("C:\\RECV\\A.DAT", "a");
    EXPECT_TRUE(ListReceivedFiles("C:\\RECV\\" + std::string(200, 'A') + "\\").value().empty());
}

}  // namespace
}  // namespace qv::dialserver
