/*
 * Checks listing, deleting and renaming by DOS-style patterns in one folder, C:\W. Touch makes the
 * files straight on the host, under names in either case, and the functions under test reach them
 * through Windows paths. Deleting works in passes over a list of limited length, so those tests
 * use more files than one pass takes.
 */
#include "core/helpers/FileList.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/helpers/PathHelpers.h"
#include "platform/files/FileInfo.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class FileListTest : public test::MachineRootTest {
protected:
    fs::path Folder() const { return machine.Drive('C') / "W"; }
    void Touch(const std::string& hostName, std::string_view bytes = "") const {
        fs::create_directories(Folder());
        // Written through the host's own file system, which also takes names that a Windows path
        // cannot express, such as those with a colon.
        std::ofstream(Folder() / hostName, std::ios::binary) << bytes;
    }
    // The limit lies far above the 450 files of the largest test, so the count is not cut short.
    int Count(const std::string& pattern) const { return static_cast<int>(ListFiles("C:\\W\\" + pattern, 10000).size()); }
};

TEST_F(FileListTest, ListsUpperCasedNamesInNameOrder) {
    Touch("b.txt", "12345");
    Touch("A.TXT");
    Touch("c.dat");
    // The folder matches *.TXT as well: ListFiles leaves it out, ListFilesAndFolders sorts it in
    // among the files by name.
    fs::create_directories(Folder() / "a.dir.txt");
    const auto list = ListFiles("C:\\W\\*.TXT", 300);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "A.TXT");
    EXPECT_EQ(list[1].name, "B.TXT");
    EXPECT_EQ(list[1].size, 5u);
    EXPECT_EQ(list[1].attributes, kAttributeArchive);
    // The date goes in the upper 16 bits and the time in the lower: 0x5821 and 0x6000 give
    // 0x58216000. Widening to 32 unsigned bits first keeps the shift out of the sign bit.
    EXPECT_EQ((std::uint32_t{list[1].dosDate} << 16) | list[1].dosTime,
              files::GetFileInfo("C:\\W\\B.TXT")->dosDateTime);

    const auto withFolders = ListFilesAndFolders("C:\\W\\*.TXT", 300);
    ASSERT_EQ(withFolders.size(), 3u);
    EXPECT_EQ(withFolders[0].name, "A.DIR.TXT");
    EXPECT_TRUE(withFolders[0].IsFolder());
}

TEST_F(FileListTest, TakesAtMostTheMaximum) {
    for (int i = 0; i < 5; ++i) Touch("F" + std::to_string(i) + ".TXT");
    EXPECT_EQ(ListFiles("C:\\W\\*.TXT", 3).size(), 3u);
    EXPECT_EQ(ListFiles("C:\\W\\*.TXT", 0).size(), 1u);  // one entry is always taken
    EXPECT_TRUE(ListFiles("C:\\W\\*.DBF", 3).empty());
    EXPECT_TRUE(ListFiles("Q:\\W\\*.TXT", 3).empty());
}

TEST_F(FileListTest, DeletesAPlainName) {
    Touch("ONE.TXT");
    Touch("TWO.TXT");
    EXPECT_EQ(DeleteFiles("one.txt", "C:\\W"), 1);
    // A plain name returns 1 even when no such file exists, so the result does not tell whether
    // one was removed.
    EXPECT_EQ(DeleteFiles("GONE.TXT", "C:\\W"), 1);
    EXPECT_FALSE(fs::exists(Folder() / "ONE.TXT"));
    EXPECT_TRUE(fs::exists(Folder() / "TWO.TXT"));
}

TEST_F(FileListTest, DeletesEveryMatchInPasses) {
    for (int i = 0; i < 450; ++i) Touch("T" + std::to_string(i) + ".TMP");
    Touch("KEEP.TXT");
    fs::create_directories(Folder() / "DIR.TMP");
    // The result is the count of the last pass, not the total of 450.
    EXPECT_EQ(DeleteFiles("*.TMP", "C:\\W\\"), 50);  // 200, 200, then the last 50
    EXPECT_EQ(Count("*.TMP"), 0);
    EXPECT_TRUE(fs::exists(Folder() / "KEEP.TXT"));
    EXPECT_TRUE(fs::is_directory(Folder() / "DIR.TMP"));
    EXPECT_EQ(DeleteFiles("*.TMP", "C:\\W\\"), 0);
}

TEST_F(FileListTest, DeletingStopsWhenAPassRemovesNothing) {
    // Host names with ':' are listed but cannot be addressed, so they cannot be removed.
    for (int i = 0; i < 250; ++i) Touch("X:" + std::to_string(i) + ".TMP");
    for (int i = 0; i < 10; ++i) Touch("A" + std::to_string(i) + ".TMP");
    // Once the ten A files are gone, a pass finds only names it cannot remove. It must end there
    // with 0, or the same names would be listed again without end.
    EXPECT_EQ(DeleteFiles("*.TMP", "C:\\W"), 0);
    EXPECT_EQ(Count("A*.TMP"), 0);
    EXPECT_EQ(Count("X*.TMP"), 250);
}

TEST_F(FileListTest, RenamesByPattern) {
    Touch("ABC.98D", "abc");
    Touch("XY.98D", "xy");
    Touch("ABC.99D", "old");
    Touch("OLD.99D", "stale");
    Touch("ABC.97D", "other");
    // Files matching the new pattern go first, even OLD.99D, which no renamed file replaces. The
    // result is 1 although two files are renamed, so it is not a count.
    EXPECT_EQ(RenameFilesByPattern("C:\\W", "*.98D", "*.99D"), 1);
    std::ifstream abc(Folder() / "ABC.99D");
    std::string content;
    abc >> content;
    EXPECT_EQ(content, "abc");
    EXPECT_TRUE(fs::exists(Folder() / "XY.99D"));
    EXPECT_FALSE(fs::exists(Folder() / "OLD.99D"));
    EXPECT_EQ(Count("*.98D"), 0);
    EXPECT_TRUE(fs::exists(Folder() / "ABC.97D"));
}

TEST_F(FileListTest, RenamePatternTakesCharactersByPosition) {
    Touch("R1998.DAT");
    Touch("R1999.DAT");
    // Each ? takes the character at its own position in the old name: the fourth and fifth of
    // R1998 are 98, which gives S2098.OLD.
    RenameFilesByPattern("C:\\W", "R19??.DAT", "S20??.OLD");
    EXPECT_TRUE(fs::exists(Folder() / "S2098.OLD"));
    EXPECT_TRUE(fs::exists(Folder() / "S2099.OLD"));
    EXPECT_EQ(Count("R*.*"), 0);
}

}  // namespace
}  // namespace qv
