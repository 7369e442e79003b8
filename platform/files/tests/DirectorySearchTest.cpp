/*
 * Checks wildcard matching on its own through a table of names and patterns, then searches that
 * apply it to real files under the fixture's machine root. The search tests create host files with
 * UTF-8 names, mostly in the QV3 folder of drive C, and search by a DOS path whose last part is
 * the pattern. Names come back in GB2312 or GBK bytes, so the expected Chinese names are converted
 * or spelled out as bytes. The expected lists are in order, so they check the sorting along with
 * the selection.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/DirectorySearch.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

struct MatchCase {
    std::string name;
    std::string pattern;
    bool matches;
};

TEST(DosPattern, MatchesAsTheSystemDid) {
    const std::string zhong = "\xD6\xD0";  // 中
    const std::string wen = "\xCE\xC4";    // 文
    // Folding case byte by byte would turn 0x61 into 0x41 and so take this character for another
    // one, 81 41. Two rows below rule that out: the pair 81 61 must not match 81 41, yet the plain
    // X after it still matches x.
    const std::string trailA = "\x81\x61";  // 乤: its trail byte is 'a'
    // The pattern must use up the whole name. "DATA.QVF.BAK" fails "*.QVF" because .BAK is left
    // over, while "A.QVF.QVF" passes because '*' can run over the first .QVF. For "ABCABD" against
    // "*ABD" the first try at ABC fails at C, and the star has to take ABC before the rest fits.
    for (const MatchCase& c : std::vector<MatchCase>{
             // "*.*" and "*" take every name, with or without a dot
             {"CONFIG.QVF", "*.*", true},
             {"README", "*.*", true},
             {"A.B.C", "*.*", true},
             {".HIDDEN", "*.*", true},
             {"README", "*", true},
             {"X.$$$", "*", true},
             // "X.*" also takes the bare name X
             {"TASK", "TASK.*", true},
             {"TASK.QVF", "TASK.*", true},
             {"TASKS", "TASK.*", false},
             {"ABC", "A*.*", true},
             // "*." takes only names without a dot
             {"README", "*.", true},
             {"README.TXT", "*.", false},
             {"ABC", "A?C.", true},
             {"ABC.D", "A?C.", false},
             // extensions
             {"DATA.QVF", "*.QVF", true},
             {"DATA.QVFX", "*.QVF", false},
             {"DATA.QV", "*.QVF", false},
             {"DATA.QVF.BAK", "*.QVF", false},
             {"A.QVF.QVF", "*.QVF", true},
             {"2024A.98D", "*.98D", true},
             {"DATA", "*.QVF", false},
             // case-insensitive for ASCII letters
             {"data.qvf", "*.QVF", true},
             {"Config.Qvf", "config.QVF", true},
             // '?' is exactly one character; a GB2312 character counts as one
             {"AB.TXT", "A?.TXT", true},
             {"A.TXT", "A?.TXT", false},
             {"ABC.TXT", "A?.TXT", false},
             {"A" + zhong + ".TXT", "A?.TXT", true},
             {zhong + wen + ".TXT", "??.TXT", true},
             {zhong + wen + ".TXT", "?.TXT", false},
             {zhong + wen + ".TXT", "???.TXT", false},
             {"DB24A.QVF", "DB??A.*", true},
             {"DB24B.QVF", "DB??A.*", false},
             // '*' runs, several of them, backtracking
             {"ABCABD", "*ABD", true},
             {"ABCABD", "A*B*D", true},
             {"ABCABC", "A*B*D", false},
             {"MFIL.001", "MFIL.*", true},
             {"MFIL.001", "*.0?1", true},
             // Chinese names compare byte for byte, never by case
             {zhong + ".TXT", zhong + ".*", true},
             {wen + ".TXT", zhong + ".*", false},
             {trailA + ".TXT", "\x81\x41.TXT", false},
             {trailA + "X", trailA + "x", true},
             // a plain name is an exact, case-insensitive match
             {"CONFIG.QVF", "CONFIG.QVF", true},
             {"CONFIG.QVF", "CONFIG.QV", false},
             // empty on either side matches nothing
             {"", "*", false},
             {"A", "", false},
         }) {
        EXPECT_EQ(MatchesDosPattern(c.name, c.pattern), c.matches)
            << '"' << c.name << "\" against \"" << c.pattern << '"';
    }
}

class DirectorySearchTest : public qv::test::MachineRootTest {
protected:
    // Creates a file under the host folder of C:\QV3 with a host (UTF-8) name.
    fs::path Put(const std::string& hostName, std::string_view bytes = "x") {
        const fs::path folder = machine.Drive('C') / "QV3";
        // Does nothing when the folder is already there, so a test can call Put many times.
        fs::create_directories(folder);
        // The temporary stream closes at the end of this statement, so the bytes are on the host
        // before a search looks at the size.
        std::ofstream(folder / hostName, std::ios::binary) << bytes;
        return folder / hostName;
    }

    // Keeps the order of the entries, so comparing the result with a list also checks the sorting.
    static std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
        std::vector<std::string> names;
        for (const DirEntry& e : entries) {
            names.push_back(e.name);
        }
        return names;
    }
};

TEST_F(DirectorySearchTest, ListsMatchingFilesSortedByNameIgnoringCase) {
    Put("b.txt");
    Put("A.TXT");
    Put("c.dat");
    Put("中文.TXT");
    Put("Ab.txt");
    // The folder's name fits the pattern, so its absence from the result shows that folders are
    // left out by kind and not by name.
    fs::create_directories(machine.Drive('C') / "QV3" / "SUB.TXT");

    // '.' is below 'b', so A.TXT comes before Ab.txt. The Chinese name starts with byte D6, above
    // all ASCII letters, and comes last only if bytes compare as unsigned.
    EXPECT_EQ(Names(SearchDirectory("C:\\QV3\\*.TXT")),
              (std::vector<std::string>{"A.TXT", "Ab.txt", "b.txt", Gb("中文.TXT")}));
    // The folder part is matched case-insensitively too.
    EXPECT_EQ(Names(SearchDirectory("c:\\qv3\\*.dat")), std::vector<std::string>{"c.dat"});
    // A pattern without wildcards finds the file in another case, and the entry carries the host's
    // spelling, not the one asked for.
    EXPECT_EQ(Names(SearchDirectory("C:\\QV3\\B.TXT")), std::vector<std::string>{"b.txt"});
}

TEST_F(DirectorySearchTest, FoldersOnlyWhenAskedAndNeverDotEntries) {
    Put("A.TXT");
    fs::create_directories(machine.Drive('C') / "QV3" / "SUB");

    EXPECT_EQ(Names(SearchDirectory("C:\\QV3\\*.*")), std::vector<std::string>{"A.TXT"});
    const auto all = SearchDirectory("C:\\QV3\\*", true);
    // An ASSERT, because the checks below index both entries and a shorter list would be read past
    // its end.
    ASSERT_EQ(Names(all), (std::vector<std::string>{"A.TXT", "SUB"}));
    EXPECT_FALSE(all[0].isDirectory);
    EXPECT_TRUE(all[1].isDirectory);
    // A folder reports size 0, whatever size the host gives for the directory itself.
    EXPECT_EQ(all[1].size, 0u);
    EXPECT_TRUE(SearchDirectory("C:\\QV3\\.", true).empty());
    EXPECT_TRUE(SearchDirectory("C:\\QV3\\..", true).empty());
}

TEST_F(DirectorySearchTest, ReportsSizeStampAndReadOnly) {
    const fs::path file = Put("DATA.QVF", "12345");
    const std::time_t stamp = 1709185531;
    const utimbuf times{stamp, stamp};
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    // Mode 0444 takes the write bit from owner, group and others. OTHER.QVF keeps its default mode
    // and serves as the writable counterpart.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    Put("OTHER.QVF");

    const auto entries = SearchDirectory("C:\\QV3\\*.QVF");
    ASSERT_EQ(entries.size(), 2u);
    // DATA.QVF sorts before OTHER.QVF, which fixes the indexes used from here on.
    EXPECT_EQ(entries[0].name, "DATA.QVF");
    EXPECT_EQ(entries[0].size, 5u);
    EXPECT_EQ(entries[0].dosDateTime, ToDosDateTime(stamp));
    EXPECT_TRUE(entries[0].readOnly);
    EXPECT_FALSE(entries[1].readOnly);
}

// A name that cannot be written in the program's character set is dropped by itself; the rest of
// the listing still comes back.
TEST_F(DirectorySearchTest, SkipsHostNamesWithoutGb2312Form) {
    Put("GOOD.TXT");
    Put("smile😀.TXT");
    Put("\xFF\xFE.TXT");  // not even UTF-8
    EXPECT_EQ(Names(SearchDirectory("C:\\QV3\\*.TXT")), std::vector<std::string>{"GOOD.TXT"});
}

// Each of these gives an empty list rather than an exception, so a caller of SearchDirectory
// cannot tell a missing drive from a folder without matches.
TEST_F(DirectorySearchTest, AbsentDriveOrMissingFolderGivesNothing) {
    Put("A.TXT");
    EXPECT_TRUE(SearchDirectory("C:\\NOWHERE\\*.*").empty());
    EXPECT_TRUE(SearchDirectory("Q:\\QV3\\*.*").empty());
    EXPECT_TRUE(SearchDirectory("C:\\QV3\\A.TXT\\*.*").empty());  // a file is no folder
    // Nothing follows the last backslash, so the pattern is empty, and an empty pattern takes no
    // name.
    EXPECT_TRUE(SearchDirectory("C:\\QV3\\").empty());
}

TEST_F(DirectorySearchTest, PatternWithoutFolderSearchesTheDriveRoot) {
    std::ofstream(machine.Drive('C') / "ROOT.TXT") << "x";
    std::ofstream(machine.Drive('D') / "OTHER.TXT") << "x";
    EXPECT_EQ(Names(SearchDirectory("*.TXT")), std::vector<std::string>{"ROOT.TXT"});
    // "D:" with no backslash after it also means the root of that drive.
    EXPECT_EQ(Names(SearchDirectory("D:*.TXT")), std::vector<std::string>{"OTHER.TXT"});
}

TEST_F(DirectorySearchTest, NamePatternMayEndInAGbkTrailByteOfBackslash) {
    // This character's trail byte is the byte of '\': the name part must not be cut after it.
    const std::string lead = "\x81\x5C";
    std::string leadUtf8;
    // Put needs the UTF-8 form of the name; without it the file made would not be the one searched
    // for.
    ASSERT_TRUE(text::TryToUtf8(lead, leadUtf8));
    Put(leadUtf8 + "A.TXT");
    Put("B.TXT");
    // Cutting at the 5C byte would leave the pattern "*" and a folder name ending in the lone byte
    // 81, which does not exist. B.TXT must stay out, which shows that the character is still part
    // of the pattern.
    EXPECT_EQ(Names(SearchDirectory("C:\\QV3\\" + lead + "*")), std::vector<std::string>{lead + "A.TXT"});
}

}  // namespace
}  // namespace qv::files
