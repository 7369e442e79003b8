#include "platform/files/HostPath.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/files/DirectorySearch.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

// GBK characters whose trail byte is a letter or a backslash: a byte-wise upper-casing or
// splitting would take them apart.
const std::string kTrailSmallA = "\x81\x61";   // 乤
const std::string kTrailBigA = "\x81\x41";     // 丄
const std::string kTrailBackslash = "\x81\x5C";

class HostPathTest : public test::MachineRootTest {
protected:
    fs::path C() const { return machine.Root() / "C"; }
    void MakeFile(const fs::path& p) const {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
};

TEST_F(HostPathTest, MapsDrivePathsMatchingExistingNamesWhateverTheirCase) {
    MakeFile(C() / "qv3" / "Temp" / "x.qvf");
    MakeFile(C() / "报表" / "a.txt");
    const std::string report = Gb("报表");
    struct Case {
        std::string win;
        fs::path host;
    } cases[] = {
        {"C:\\QV3\\TEMP\\X.QVF", C() / "qv3" / "Temp" / "x.qvf"},
        {"c:\\qv3\\temp\\x.qvf", C() / "qv3" / "Temp" / "x.qvf"},
        {"C:/QV3/TEMP/X.QVF", C() / "qv3" / "Temp" / "x.qvf"},
        {"C:\\QV3\\TEMP\\", C() / "qv3" / "Temp"},
        {"C:\\QV3\\\\TEMP", C() / "qv3" / "Temp"},
        {"C:\\QV3\\NEW\\File.Txt", C() / "qv3" / "NEW" / "File.Txt"},  // missing parts as given
        {"C:\\QV3\\TEMP\\X.QVF\\Y", C() / "qv3" / "Temp" / "x.qvf" / "Y"},
        {"C:\\" + report + "\\A.TXT", C() / "报表" / "a.txt"},
        {"C:\\" + report + "\\" + Gb("新"), C() / "报表" / "新"},
        {"C:", C()},
        {"C:\\", C()},
        {"C:QV3", C() / "qv3"},
        {"\\QV3\\TEMP", C() / "qv3" / "Temp"},  // no drive: the program's drive
        {"QV3", C() / "qv3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.win);
        const HostPath host = ToHostPath(c.win);
        ASSERT_TRUE(host);
        EXPECT_EQ(host.path, c.host);
    }
}

TEST_F(HostPathTest, ExactNameWinsOverOneOfAnotherCase) {
    fs::create_directories(C() / "DATA");
    fs::create_directories(C() / "Data");
    EXPECT_EQ(ToHostPath("C:\\Data").path, C() / "Data");
    EXPECT_EQ(ToHostPath("C:\\DATA").path, C() / "DATA");
    // Without an exact match the choice is still the same every time.
    EXPECT_EQ(ToHostPath("C:\\data").path, C() / "DATA");
}

TEST_F(HostPathTest, DoubleByteCharactersAreNeverSplitOrCaseFolded) {
    fs::create_directories(C() / text::ToUtf8(kTrailBigA));
    fs::create_directories(C() / text::ToUtf8("A" + kTrailBackslash + "B"));
    // 乤 is not 丄 although their trail bytes differ only in case.
    EXPECT_EQ(ToHostPath("C:\\" + kTrailSmallA).path, C() / text::ToUtf8(kTrailSmallA));
    EXPECT_EQ(ToHostPath("C:\\" + kTrailBigA).path, C() / text::ToUtf8(kTrailBigA));
    // A trail byte 0x5C is no separator, and "a" matches "A" around it.
    EXPECT_EQ(ToHostPath("C:\\a" + kTrailBackslash + "b\\F").path,
              C() / text::ToUtf8("A" + kTrailBackslash + "B") / "F");
}

TEST_F(HostPathTest, ProgramDriveComesFromDrivesIni) {
    const fs::path d = machine.Drive('D');
    fs::create_directories(d / "QV3");
    machine.WriteDrivesIni("program=D\n");
    EXPECT_EQ(ToHostPath("\\qv3\\x").path, d / "QV3" / "x");
}

TEST_F(HostPathTest, SharesMapOnlyWhereDrivesIniSaysSo) {
    const fs::path share = machine.Root() / "share";
    fs::create_directories(share / "Reports");
    machine.WriteDrivesIni("\\\\SRV\\PUB=" + share.string() + "\n\\\\SRV\\GONE=" +
                           (machine.Root() / "gone").string() + "\n");
    EXPECT_EQ(ToHostPath("\\\\srv\\pub\\REPORTS\\R1.TXT").path, share / "Reports" / "R1.TXT");
    EXPECT_EQ(ToHostPath("\\\\SRV\\PUB").path, share);
    EXPECT_EQ(ToHostPath("\\\\SRV\\PUB\\").path, share);
    EXPECT_EQ(ToHostPath("\\\\SRV\\OTHER\\X").error, PathError::Absent);
    EXPECT_EQ(ToHostPath("\\\\SRV\\GONE\\X").error, PathError::Absent);  // folder missing
    EXPECT_EQ(ToHostPath("\\\\SRV").error, PathError::BadName);
}

TEST_F(HostPathTest, HostPathsStayWhereTheyAre) {
    const fs::path data = machine.Root() / "Host" / "Data";
    fs::create_directories(data);
    EXPECT_EQ(ToHostPath(data.string()).path, data);
    // Names the system appends with a backslash are matched like any other.
    EXPECT_EQ(ToHostPath(data.string() + "\\new.txt").path, data / "new.txt");
    EXPECT_EQ(ToHostPath((machine.Root() / "host" / "DATA").string()).path, data);
}

TEST_F(HostPathTest, RefusesMalformedPathsAndAbsentDrives) {
    struct Case {
        std::string win;
        PathError error;
    } cases[] = {
        {"", PathError::BadName},
        {"C:\\QV3\\..\\X", PathError::BadName},
        {"C:\\..", PathError::BadName},
        {"C:\\QV3\\.\\X", PathError::BadName},
        {"..\\X", PathError::BadName},
        {"/tmp/../etc/passwd", PathError::BadName},
        {"C:\\A:B", PathError::BadName},
        {"1:\\X", PathError::BadName},
        {"C:\\A\tB", PathError::BadName},
        {std::string("C:\\A\0B", 6), PathError::BadName},
        {"C:\\AB\x81", PathError::BadName},  // cut double-byte character
        {"C:\\\xFF", PathError::BadName},    // no CP936 byte
        {"Q:\\X", PathError::Absent},
        {"a:\\X", PathError::Absent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.win);
        const HostPath host = ToHostPath(c.win);
        EXPECT_FALSE(host);
        EXPECT_EQ(host.error, c.error);
    }
}

TEST_F(HostPathTest, DriveOfTheProgramAbsentMakesRelativePathsAbsent) {
    machine.WriteDrivesIni("program=M\n");
    EXPECT_EQ(ToHostPath("\\QV3").error, PathError::Absent);
}

TEST_F(HostPathTest, HostPathsTurnBackIntoWindowsPaths) {
    const fs::path share = machine.Root() / "share";
    const fs::path data = machine.Root() / "C" / "mnt";  // a drive inside another drive's folder
    fs::create_directories(share);
    fs::create_directories(data);
    machine.WriteDrivesIni("D=fixed:" + data.string() + "\n\\\\Srv\\Pub=" + share.string() + "\n");
    struct Case {
        fs::path host;
        std::optional<std::string> win;
    } cases[] = {
        {C() / "qv3" / "x.qvf", "C:\\qv3\\x.qvf"},
        {C() / "qv3" / "", "C:\\qv3\\"},
        {C(), "C:\\"},
        {C() / "qv3" / ".." / "b", "C:\\b"},
        {C() / "报表", "C:\\" + Gb("报表")},
        {machine.Root() / "A" / "x", "A:\\x"},
        {data / "x", "D:\\x"},
        {share / "r.txt", "\\\\SRV\\PUB\\r.txt"},
        {machine.Root() / "drives.ini", std::nullopt},
        {C() / ".." / ".." / "x", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {C() / "😀", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.string());
        EXPECT_EQ(ToWindowsPath(c.host), c.win);
    }
    // And the Windows form leads back to the same host path.
    fs::create_directories(C() / "Qv3");
    EXPECT_EQ(ToHostPath(*ToWindowsPath(C() / "Qv3" / "x")).path, C() / "Qv3" / "x");
}

// A look-up or listing on the way that fails is no name that is not there: the resolution fails,
// and with it the call that resolved the path, naming that path; each is counted as the calls of
// its kind are, so a sweep fails each in turn.
TEST_F(HostPathTest, ALookUpOnTheWayThatFailsFailsTheCallNeverTakenForNone) {
    MakeFile(C() / "qv3" / "Temp" / "x.qvf");
    const struct {
        const char* what;
        const char* win;
        FileOp op;
        int nth;
    } cases[] = {
        {"the whole path, as written", "C:\\qv3\\Temp\\x.qvf", FileOp::Info, 1},
        {"its folder, the name in another case", "C:\\qv3\\Temp\\X.QVF", FileOp::Info, 2},
        {"the exact name below the folder", "C:\\qv3\\Temp\\X.QVF", FileOp::Info, 3},
        {"the folder's listing", "C:\\qv3\\Temp\\X.QVF", FileOp::List, 1},
        {"a name below a folder of another case", "C:\\QV3\\TEMP\\X.QVF", FileOp::Info, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultInjector::Clear();
        const HostPath clean = ToHostPath(c.win);
        ASSERT_TRUE(clean);
        EXPECT_EQ(clean.path, C() / "qv3" / "Temp" / "x.qvf");
        ASSERT_GE(FaultInjector::Count(c.op), c.nth) << "the clean resolution made fewer such calls";
        FaultInjector::Clear();
        FaultInjector::FailNth(c.op, c.nth);
        EXPECT_EQ(ToHostPath(c.win).error, PathError::LookUpFailed);
        const std::string win = c.win;
        EXPECT_EQ(FaultInjector::FailedFile().filename().string(), win.substr(win.rfind('\\') + 1)) << "names the path";
        FaultInjector::Clear();
        FaultInjector::FailNth(c.op, c.nth);
        const PathLookup look = LookUpPath(c.win);
        EXPECT_TRUE(look.Failed()) << "taken for " << (look.Missing() ? "no file" : "a file");
        FaultInjector::Clear();
        FaultInjector::FailNth(c.op, c.nth);
        EXPECT_TRUE(FileExists(c.win)) << "a file that could not be looked up may be there";
        FaultInjector::Clear();
    }
    // A folder to list whose own path does not resolve: the listing fails, no empty folder.
    FaultInjector::FailNth(FileOp::Info, 1);
    EXPECT_TRUE(ListDirectory("C:\\qv3\\Temp\\*.*").Failed());
    FaultInjector::Clear();
    EXPECT_EQ(ListDirectory("C:\\qv3\\Temp\\*.*").entries.size(), 1U);
}

// A fixture of random names in random cases, and Windows paths into it of every shape ToHostPath
// takes: entries in other cases, names not there, names below a missing folder or through a
// file, repeated paths, absent drives, bad names.
class RandomPaths {
public:
    RandomPaths(const fs::path& drive, std::mt19937& random, int trial) : random_(random) {
        top_ = "T" + std::to_string(trial);
        const std::vector<std::string> folders = {"DATA", "Data", "qv3", Gb("报表"), "A" + kTrailBackslash + "B"};
        const std::vector<std::string> files = {"a.txt", "A.TXT", "B.Dbf", Gb("报表") + ".Qvh", "x", "X", kTrailSmallA,
                                                kTrailBigA + ".dat", "LSWJ"};
        fs::create_directories(drive / top_);
        for (const std::string& folder : folders) {
            if (Pick(3) == 0) continue;
            const std::string win = top_ + "\\" + folder;
            fs::create_directories(drive / top_ / text::ToUtf8(folder));
            folders_.push_back(win);
            for (const std::string& file : files) {
                if (Pick(2) == 0) continue;
                std::ofstream(drive / top_ / text::ToUtf8(folder) / text::ToUtf8(file)) << "x";
                files_.push_back(win + "\\" + file);
            }
        }
        folders_.push_back(top_);
    }

    // A path of a random shape; repeats and recasings of earlier ones among them.
    std::string Next() {
        std::string path;
        switch (Pick(9)) {
            case 0:
            case 1:
                if (!files_.empty()) {
                    path = "C:\\" + Recased(files_[Pick(files_.size())]);
                    break;
                }
                [[fallthrough]];
            case 2: path = "c:\\" + Recased(folders_[Pick(folders_.size())]) + "\\" + Recased("New.Txt"); break;
            case 3: path = "C:\\" + Recased(top_ + "\\Gone\\a.txt"); break;
            case 4:
                if (!files_.empty()) {
                    path = "C:\\" + Recased(files_[Pick(files_.size())]) + "\\Y";
                    break;
                }
                [[fallthrough]];
            case 5:
                if (!made_.empty()) {
                    path = made_[Pick(made_.size())];
                    if (Pick(2) == 0) path = "C:" + Recased(path.substr(2));
                    break;
                }
                [[fallthrough]];
            case 6: path = "C:\\" + Recased(folders_[Pick(folders_.size())]) + "\\"; break;
            case 7: path = Pick(2) == 0 ? "Q:\\" + top_ + "\\X" : "C:\\" + top_ + "\\..\\X"; break;
            default: path = "\\" + Recased(folders_[Pick(folders_.size())]) + "\\" + Gb("新"); break;
        }
        made_.push_back(path);
        return path;
    }

    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

private:
    // Each ASCII letter in either case; a double-byte character is left whole.
    std::string Recased(const std::string& gb) {
        std::string out;
        for (std::size_t i = 0; i < gb.size(); i += text::CharLength(gb, i)) {
            const std::size_t length = text::CharLength(gb, i);
            const unsigned char c = static_cast<unsigned char>(gb[i]);
            if (length == 1 && std::isalpha(c)) {
                out += static_cast<char>(Pick(2) == 0 ? std::toupper(c) : std::tolower(c));
            } else {
                out += gb.substr(i, length);
            }
        }
        return out;
    }

    std::mt19937& random_;
    std::string top_;
    std::vector<std::string> folders_;  // below the drive's root, GB2312
    std::vector<std::string> files_;
    std::vector<std::string> made_;
};

// What each path resolved to, and the look-ups and listings counted for them.
struct Resolved {
    std::vector<std::string> results;
    int infos = 0;
    int lists = 0;
    std::vector<fs::path> failedFiles;
};

template <typename Resolve>
Resolved ResolveAll(const std::vector<std::string>& paths, Resolve resolve) {
    Resolved r;
    for (const std::string& path : paths) {
        const HostPath host = resolve(path);
        r.results.push_back(std::to_string(static_cast<int>(host.error)) + " " + std::to_string(host.lookUpError) + " " +
                            host.path.string());
    }
    r.infos = FaultInjector::Count(FileOp::Info);
    r.lists = FaultInjector::Count(FileOp::List);
    r.failedFiles = FaultInjector::FailedFiles();
    return r;
}

// The look-ups and listings of a commit's targets, one listing kept a folder, give what each
// path gives alone, call for call: the same entries of other cases, the same names not there,
// the same failures, also where a listing stands for one already taken.
TEST_F(HostPathTest, FolderListingsResolveAsEachPathAlone) {
    for (int trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::mt19937 random(static_cast<unsigned>(trial));
        RandomPaths fixture(C(), random, trial);
        std::vector<std::string> paths;
        for (int i = 0; i < 14; ++i) paths.push_back(fixture.Next());

        FaultInjector::Clear();
        FaultInjector::RecordPlaces();
        const Resolved clean = ResolveAll(paths, [](const std::string& p) { return ToHostPath(p); });
        // A fault of each kind: the nth call once or from then on, or every call at one place.
        const FileOp op = fixture.Pick(2) == 0 ? FileOp::Info : FileOp::List;
        const std::vector<FilePlace> places = FaultInjector::Places(op);
        const std::size_t plan = places.empty() ? 0 : fixture.Pick(4);
        const std::size_t at = places.empty() ? 0 : fixture.Pick(places.size());
        const auto arm = [&] {
            FaultInjector::Clear();
            if (plan == 1) FaultInjector::FailNth(op, static_cast<int>(at) + 1);
            if (plan == 2) FaultInjector::FailNth(op, static_cast<int>(at) + 1, true);
            if (plan == 3) FaultInjector::FailAt(op, places[at]);
        };
        SCOPED_TRACE("plan " + std::to_string(plan) + " at " + std::to_string(at));
        arm();
        const Resolved alone = ResolveAll(paths, [](const std::string& p) { return ToHostPath(p); });
        arm();
        FolderListings listings;
        const Resolved together = ResolveAll(paths, [&](const std::string& p) { return listings.ToHostPath(p); });
        FaultInjector::Clear();
        if (plan == 0) EXPECT_EQ(alone.results, clean.results);
        EXPECT_EQ(together.results, alone.results);
        EXPECT_EQ(together.infos, alone.infos);
        EXPECT_EQ(together.lists, alone.lists);
        EXPECT_EQ(together.failedFiles, alone.failedFiles);
    }
}

// A work file's name is ours: its folders are matched as ever, the name kept as written with no
// listing of its folder; a look-up on the way that fails fails it.
TEST_F(HostPathTest, AnOwnNameIsKeptAsWrittenInItsMatchedFolder) {
    MakeFile(C() / "qv3" / "Temp" / "x.qvf");
    MakeFile(C() / "qv3" / "Temp" / "~qvab12c.$$$");
    const struct {
        const char* win;
        fs::path host;
        int lists;  // of the folders above it, never of its own
    } cases[] = {
        {"C:\\QV3\\TEMP\\~QVZZ99Z.$$$", C() / "qv3" / "Temp" / "~QVZZ99Z.$$$", 2},
        {"C:\\qv3\\Temp\\~QVZZ99Z.$$$", C() / "qv3" / "Temp" / "~QVZZ99Z.$$$", 0},
        {"C:\\QV3\\TEMP\\~QVAB12C.$$$", C() / "qv3" / "Temp" / "~QVAB12C.$$$", 2},  // another case there: not it
        {"C:\\QV3\\NEW\\~QVZZ99Z.$$$", C() / "qv3" / "NEW" / "~QVZZ99Z.$$$", 2},
        {"C:~QVZZ99Z.$$$", C() / "~QVZZ99Z.$$$", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.win);
        FaultInjector::Clear();
        const HostPath host = ToHostPathOfOwnName(c.win);
        ASSERT_TRUE(host);
        EXPECT_EQ(host.path, c.host);
        EXPECT_EQ(FaultInjector::Count(FileOp::List), c.lists);
        for (int nth = 1; nth <= FaultInjector::Count(FileOp::Info); ++nth) {
            FaultInjector::Clear();
            FaultInjector::FailNth(FileOp::Info, nth);
            EXPECT_EQ(ToHostPathOfOwnName(c.win).error, PathError::LookUpFailed) << "look-up " << nth;
        }
    }
    FaultInjector::Clear();
    EXPECT_EQ(ToHostPathOfOwnName("Q:\\~QVZZ99Z.$$$").error, PathError::Absent);
}

TEST(JoinWindowsPath, PutsOneBackslashBetween) {
    struct Case {
        std::string folder, name, joined;
    } cases[] = {
        {"C:\\QV3", "X.QVF", "C:\\QV3\\X.QVF"},
        {"C:\\QV3\\", "X.QVF", "C:\\QV3\\X.QVF"},
        {"/srv/data/", "X", "/srv/data/X"},
        {"", "X.QVF", "X.QVF"},
        {"C:\\" + kTrailBackslash, "X", "C:\\" + kTrailBackslash + "\\X"},
        {"C:\\QV3", "", "C:\\QV3\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JoinWindowsPath(c.folder, c.name), c.joined);
    }
}

}  // namespace
}  // namespace qv::files
