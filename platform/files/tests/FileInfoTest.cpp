/*
 * Checks how files and folders named by DOS paths are described, stamped, made, renamed and
 * removed on a host file system, and how UTC seconds convert to packed DOS stamps and back. The
 * conversion tests touch no files and need just a time zone held for their scope. The others write
 * their files through the test machine, call the path functions with DOS names, and often look at
 * the host again through std::filesystem, which the injected faults do not reach. Faults live in
 * state shared through static calls, so a test arms one right before the call it is meant for and
 * clears it before it can hit another.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/DirectorySearch.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

// Runs a test in a fixed time zone (a POSIX rule, so no zone database is needed).
class TimeZone {
public:
    // The old value is copied into a string because setenv may invalidate the pointer getenv gave.
    // tzset makes the C library take up the new rule at once; localtime_r, for one, need not read
    // TZ again by itself.
    explicit TimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
            hadOld_ = true;
        }
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // Puts TZ back as it was found, so zones must be nested like scopes. Setting and unsetting
    // change the environment of the whole process, so no other thread may be reading it meanwhile.
    ~TimeZone() {
        if (hadOld_) {
            ::setenv("TZ", old_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::string old_;
    // Tells a TZ that was unset from one that was set but empty; old_ is an empty string in both
    // cases.
    bool hadOld_ = false;
};

// Packs from the top: 7 bits of years since 1980, 4 of month, 5 of day, 5 of hour, 6 of minute, 5
// of seconds halved. For 2024-02-29 13:45:30 the fields are 44, 2, 29, 13, 45 and 15. Nothing is
// range-checked, so a value too big for its field would spill into the one above.
constexpr std::uint32_t Dos(int year, int month, int day, int hour, int minute, int second) {
    return (static_cast<std::uint32_t>(year - 1980) << 25) | (static_cast<std::uint32_t>(month) << 21) |
           (static_cast<std::uint32_t>(day) << 16) | (static_cast<std::uint32_t>(hour) << 11) |
           (static_cast<std::uint32_t>(minute) << 5) | static_cast<std::uint32_t>(second / 2);
}

// One moment, as UTC seconds and as the stamp it has in the zone tz. POSIX rules count the offset
// westward, so CST-8 is eight hours ahead of UTC and EST5EDT five behind, or four in summer.
struct StampCase {
    const char* tz;
    std::time_t utc;
    std::uint32_t dos;
};

TEST(DosDateTime, IsLocalTimeBothWays) {
    for (const StampCase& c : std::vector<StampCase>{
             {"CST-8", 1709185531, Dos(2024, 2, 29, 13, 45, 30)},  // 05:45:31 UTC, odd second
             {"UTC0", 1709185531, Dos(2024, 2, 29, 5, 45, 30)},
             {"EST5EDT,M3.2.0,M11.1.0", 1705338000, Dos(2024, 1, 15, 12, 0, 0)},  // winter
             {"EST5EDT,M3.2.0,M11.1.0", 1719849600, Dos(2024, 7, 1, 12, 0, 0)},   // summer
         }) {
        SCOPED_TRACE(c.tz);
        // Built anew in each round, so the former zone is back before the next one is set.
        TimeZone zone(c.tz);
        EXPECT_EQ(ToDosDateTime(c.utc), c.dos);
        // A stamp counts in steps of two seconds, so the way back loses an odd one: 1709185531
        // returns as 1709185530, while the even times return unchanged.
        EXPECT_EQ(FromDosDateTime(c.dos), c.utc - c.utc % 2);
    }
}

// Seven bits of year reach from 1980 to 1980 + 127 = 2107, and the seconds field ends at 29 * 2 =
// 58. Times outside take the nearest end instead of wrapping: the first second of 2108 would need
// year 128, which does not fit.
TEST(DosDateTime, ClampsToTheRangeAStampHolds) {
    TimeZone zone("UTC0");
    EXPECT_EQ(ToDosDateTime(0), Dos(1980, 1, 1, 0, 0, 0));  // 1970
    EXPECT_EQ(ToDosDateTime(315532800), Dos(1980, 1, 1, 0, 0, 0));
    EXPECT_EQ(ToDosDateTime(4354819200), Dos(2107, 12, 31, 23, 59, 58));  // 2108-01-01
    // An empty stamp reads as the first day the format knows.
    EXPECT_EQ(FromDosDateTime(0), 315532800);
}

class FileInfoTest : public qv::test::MachineRootTest {
protected:
    // Runs even when an ASSERT left the test early, so a persistent fault cannot leak into the
    // next test.
    void TearDown() override { FaultInjector::Clear(); }
};

TEST_F(FileInfoTest, DescribesFilesAndFolders) {
    machine.WriteFile("C:\\QV3\\DATA.QVF", "12345");
    const fs::path host = machine.Host("C:\\QV3\\DATA.QVF");
    const std::time_t stamp = 1709185531;
    // utimbuf holds access time first and modification time second; both get the same value, so it
    // does not matter here which one is read.
    const utimbuf times{stamp, stamp};
    ASSERT_EQ(::utime(host.c_str(), &times), 0);

    auto info = GetFileInfo("c:\\qv3\\data.qvf");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, 5u);
    // Compared with the converted value and not with a literal, so the test holds in whatever zone
    // it runs.
    EXPECT_EQ(info->dosDateTime, ToDosDateTime(stamp));
    EXPECT_FALSE(info->isDirectory);
    EXPECT_FALSE(info->readOnly);

    // 0444 takes away the write bits and leaves the rest alone, so the mode by itself must turn
    // readOnly on.
    ASSERT_EQ(::chmod(host.c_str(), 0444), 0);
    EXPECT_TRUE(GetFileInfo("C:\\QV3\\DATA.QVF")->readOnly);

    info = GetFileInfo("C:\\QV3\\");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isDirectory);
    // A folder reports no size, though the host may well give its directory entry one.
    EXPECT_EQ(info->size, 0u);

    EXPECT_FALSE(GetFileInfo("C:\\QV3\\NONE.QVF"));
    EXPECT_FALSE(GetFileInfo("Q:\\QV3\\DATA.QVF"));
}

TEST_F(FileInfoTest, ExistenceTellsFilesFromFolders) {
    machine.WriteFile("C:\\QV3\\A.TXT", "a");
    machine.WriteFile(Gb("C:\\任务\\说明.TXT"), "b");
    struct Case {
        std::string path;
        bool file, folder;
    };
    // Each path gets both questions, so a folder must also be denied as a file and the other way
    // round. The paths vary in letter case, trailing backslash and GB2312 names; a bare root is a
    // folder, while an absent drive and an empty path are neither.
    for (const Case& c : std::vector<Case>{
             {"C:\\QV3\\A.TXT", true, false},
             {"c:\\Qv3\\a.txt", true, false},
             {Gb("C:\\任务\\说明.TXT"), true, false},
             {"C:\\QV3", false, true},
             {"C:\\QV3\\", false, true},
             {"C:\\", false, true},
             {Gb("C:\\任务"), false, true},
             {"C:\\QV3\\B.TXT", false, false},
             {"C:\\NONE\\A.TXT", false, false},
             {"Q:\\", false, false},
             {"", false, false},
         }) {
        EXPECT_EQ(FileExists(c.path), c.file) << c.path;
        EXPECT_EQ(FolderExists(c.path), c.folder) << c.path;
    }
}

// The look-ups and listings of host paths: a link looked at itself, and each through the fault
// seam, a failure never taken for nothing there.
TEST_F(FileInfoTest, HostLookUpsAndListingsTellLinksAndGoThroughTheFaultSeam) {
    machine.WriteFile("C:\\QV3\\A.TXT", "abc");
    const fs::path folder = machine.Host("C:\\QV3\\");
    fs::create_directory(folder / "SUB");
    fs::create_symlink(folder / "A.TXT", folder / "L.TXT");
    EXPECT_TRUE(LookUpHostPath(folder / "A.TXT").IsFile());
    EXPECT_EQ(LookUpHostPath(folder / "A.TXT").info.size, 3u);
    EXPECT_TRUE(LookUpHostPath(folder / "L.TXT").IsFile());
    // With false the link itself is looked at, not its target: it is found, yet is neither file
    // nor folder. The call before follows it to A.TXT and so sees a file.
    const PathLookup link = LookUpHostPath(folder / "L.TXT", false);
    EXPECT_TRUE(link.Found() && !link.IsFile() && !link.IsFolder());
    EXPECT_TRUE(LookUpHostPath(folder / "NONE.TXT").Missing());

    const auto listed = ListHostFolder(folder);
    ASSERT_TRUE(listed);
    std::vector<std::string> kinds;
    for (const HostEntry& e : *listed) {
        // Adds "/" for a folder, nothing for a file and "@" for the rest. L.TXT comes out with
        // "@", which shows that a listing does not follow links.
        kinds.push_back(e.path.filename().string() + (e.lookup.IsFolder() ? "/" : e.lookup.IsFile() ? "" : "@"));
    }
    // A host directory gives its entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"A.TXT", "L.TXT@", "SUB/"}));
    EXPECT_FALSE(ListHostFolder(folder / "NONE"));

    FaultInjector::FailNth(FileOp::Info, 1);
    EXPECT_TRUE(LookUpHostPath(folder / "A.TXT").Failed());
    // A listing that failed names what did not read: the folder, or the entry whose look-up failed.
    fs::path unread;
    FaultInjector::FailNth(FileOp::List, 1);
    EXPECT_FALSE(ListHostFolder(folder, &unread));
    EXPECT_EQ(unread, folder);
    FaultInjector::FailNth(FileOp::Info, 2);  // the second entry's look-up
    EXPECT_FALSE(ListHostFolder(folder, &unread));
    // Which entry comes second depends on the host's order, so the test can just ask that the path
    // lies directly in the folder and is not the folder itself.
    EXPECT_EQ(unread.parent_path(), folder);
    EXPECT_NE(unread, folder);
    FaultInjector::Clear();

    const fs::path copy = folder / "SUB" / "B.TXT";
    std::ofstream(copy) << "b";
    const std::time_t stamp = 1709185531;
    const utimbuf times{stamp, stamp};
    ASSERT_EQ(::utime((folder / "A.TXT").c_str(), &times), 0);
    EXPECT_TRUE(CopyHostFileTime(folder / "A.TXT", copy));
    EXPECT_EQ(LookUpHostPath(copy).info.dosDateTime, ToDosDateTime(stamp));
    // The stamp cannot be read without a look-up, so a failed one must make the copy report
    // failure.
    FaultInjector::FailNth(FileOp::Info, 1);
    EXPECT_FALSE(CopyHostFileTime(folder / "A.TXT", copy));
}

// A look-up that failed may hide a file or a folder: neither question is answered "none".
TEST_F(FileInfoTest, ALookUpThatFailedIsNeverNothingThere) {
    machine.WriteFile("C:\\QV3\\A.TXT", "a");
    for (const char* path : {"C:\\QV3\\A.TXT", "C:\\QV3", "C:\\NONE"}) {
        // A fault fires once and is used up by the first question, so it is armed again for the
        // second. Even C:\NONE, which does not exist, gets "yes" to both: a caller told "no" might
        // go on to create or overwrite.
        FaultInjector::FailNth(FileOp::Info, 1);
        EXPECT_TRUE(FileExists(path)) << path;
        FaultInjector::FailNth(FileOp::Info, 1);
        EXPECT_TRUE(FolderExists(path)) << path;
        FaultInjector::Clear();
    }
}

// A file this process made is stamped and removed by the path it made it at when looking for it
// again keeps failing (a folder whose look-ups fail from then on); one it did not make is not,
// and a look-up that failed is never taken for a file gone.
TEST_F(FileInfoTest, AFileMadeHereIsStampedAndRemovedBehindALookUpThatKeepsFailing) {
    machine.WriteFile("C:\\QV3\\OLD.TXT", "old");
    // The host path is worked out while look-ups still succeed, and serves later to check the disk
    // directly.
    const HostPath made = ToHostPath("C:\\QV3\\NEW");
    ASSERT_TRUE(made);
    const int fd = OpenShared(made.path, Access::Write, Disposition::CreateAlways, Share::DenyWrite);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(CloseShared(fd), 0);
    {
        // ... and one put in place from a work file.
        ReplaceFile placed("C:\\QV3\\PLACED.TXT");
        ASSERT_TRUE(placed.WriteWork("placed"));
        ASSERT_TRUE(placed.Commit());
    }
    const std::uint32_t stamp = (24u << 25) | (3u << 21) | (7u << 16) | (9u << 11) | (5u << 5);
    // Persistent faults on both kinds: neither a look-up nor a listing, by which a name in another
    // case could be found, works from here on.
    FaultInjector::FailNth(FileOp::Info, 1, true);
    FaultInjector::FailNth(FileOp::List, 1, true);
    EXPECT_TRUE(SetFileDosDateTime("C:\\QV3\\NEW", stamp));
    EXPECT_FALSE(SetFileDosDateTime("C:\\QV3\\OLD.TXT", stamp)) << "not made here: not found without a look-up";
    // Made as NEW and removed as new: the path remembered for a file made here is matched without
    // regard to case.
    EXPECT_TRUE(RemoveFile("c:\\qv3\\new"));
    EXPECT_TRUE(RemoveFile("C:\\QV3\\PLACED.TXT"));
    EXPECT_FALSE(RemoveFile("C:\\QV3\\OLD.TXT"));
    // The removal also dropped the remembered path, so the second try depends on the look-up
    // again. That fails, and a file not known to be gone gives false, unlike one seen to be
    // missing.
    EXPECT_FALSE(RemoveFile("C:\\QV3\\NEW")) << "gone: no longer one made here, and the look-up still fails";
    FaultInjector::Clear();
    EXPECT_FALSE(fs::exists(made.path));
    EXPECT_FALSE(fs::exists(machine.Drive('C') / "QV3" / "PLACED.TXT"));
    EXPECT_TRUE(fs::exists(machine.Drive('C') / "QV3" / "OLD.TXT"));
}

// A folder removed with what is in it; one this process made is still taken away when looking it
// up keeps failing, one it only found is not (and is not said gone).
TEST_F(FileInfoTest, AFolderTreeMadeHereIsRemovedBehindALookUpThatKeepsFailing) {
    machine.WriteFile("C:\\QV3\\FOUND\\A.TXT", "a");
    ASSERT_TRUE(MakeFolder("C:\\QV3\\STAGE\\"));
    machine.WriteFile("C:\\QV3\\STAGE\\B.TXT", "b");
    machine.WriteFile("C:\\QV3\\STAGE\\SUB\\C.TXT", "c");
    // Many files written since do not crowd the folder out.
    for (int n = 0; n < 100; ++n) {
        ReplaceFile placed("C:\\QV3\\STAGE\\F" + std::to_string(n));
        ASSERT_TRUE(placed.WriteWork("f"));
        ASSERT_TRUE(placed.Commit());
    }
    FaultInjector::FailNth(FileOp::Info, 1, true);
    FaultInjector::FailNth(FileOp::List, 1, true);
    // B.TXT and SUB were put there by the test machine and not by MakeFolder; they go because the
    // folder above them was made here.
    EXPECT_TRUE(RemoveFolderTree("c:\\qv3\\stage"));
    EXPECT_FALSE(RemoveFolderTree("C:\\QV3\\FOUND\\")) << "not made here";
    FaultInjector::Clear();
    EXPECT_FALSE(fs::exists(machine.Drive('C') / "QV3" / "STAGE"));
    EXPECT_TRUE(fs::exists(machine.Drive('C') / "QV3" / "FOUND" / "A.TXT"));
    EXPECT_TRUE(RemoveFolderTree("C:\\QV3\\FOUND\\"));
    EXPECT_FALSE(fs::exists(machine.Drive('C') / "QV3" / "FOUND"));
    EXPECT_TRUE(RemoveFolderTree("C:\\QV3\\NEVER\\")) << "never there: gone";
    // An absent drive is an error, whereas a missing folder on a drive that exists counts as
    // removed.
    EXPECT_FALSE(RemoveFolderTree("Q:\\QV3\\"));
}

TEST_F(FileInfoTest, MakeFolderCreatesMissingParents) {
    EXPECT_TRUE(MakeFolder("C:\\QV3\\TASK1\\DATA\\"));
    EXPECT_TRUE(fs::is_directory(machine.Drive('C') / "QV3" / "TASK1" / "DATA"));
    EXPECT_TRUE(MakeFolder("c:\\qv3\\task1"));  // already there, in another case
    // On a case-sensitive host a second folder qv3 could stand beside QV3, so success alone would
    // not show that the existing one was matched.
    EXPECT_FALSE(fs::exists(machine.Drive('C') / "qv3"));

    machine.WriteFile("C:\\QV3\\FILE", "x");
    // A file in the way stops the call both as the last part of the path and as a parent of it.
    EXPECT_FALSE(MakeFolder("C:\\QV3\\FILE"));
    EXPECT_FALSE(MakeFolder("C:\\QV3\\FILE\\SUB"));
    EXPECT_FALSE(MakeFolder("Q:\\QV3"));
}

TEST_F(FileInfoTest, RemoveFileIsTrueWhenTheFileIsGone) {
    machine.WriteFile("C:\\QV3\\A.TXT", "a");
    EXPECT_TRUE(RemoveFile("c:\\qv3\\a.txt"));
    EXPECT_FALSE(FileExists("C:\\QV3\\A.TXT"));
    EXPECT_TRUE(RemoveFile("C:\\QV3\\A.TXT"));  // already gone

    EXPECT_FALSE(RemoveFile("C:\\QV3"));  // a folder is left alone
    EXPECT_TRUE(FolderExists("C:\\QV3"));
    EXPECT_FALSE(RemoveFile("Q:\\A.TXT"));
}

TEST_F(FileInfoTest, RenameMovesFilesAndFolders) {
    machine.WriteFile("C:\\QV3\\OLD.98D", "data");
    EXPECT_TRUE(RenamePath("C:\\QV3\\OLD.98D", "C:\\QV3\\NEW.99D"));
    EXPECT_FALSE(FileExists("C:\\QV3\\OLD.98D"));
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\NEW.99D"), "data");

    EXPECT_TRUE(RenamePath("C:\\QV3", Gb("C:\\任务一")));
    EXPECT_EQ(machine.ReadFile(Gb("C:\\任务一\\NEW.99D")), "data");
    // The host name is the plain literal without Gb, so the GB2312 bytes of the DOS path were
    // translated on the way.
    EXPECT_TRUE(fs::exists(machine.Drive('C') / "任务一" / "NEW.99D"));

    // Three ways to fail: no source, a target folder that does not exist and is not created, and a
    // drive that is absent.
    EXPECT_FALSE(RenamePath("C:\\NONE.TXT", "C:\\OTHER.TXT"));
    EXPECT_FALSE(RenamePath(Gb("C:\\任务一\\NEW.99D"), "C:\\NOFOLDER\\NEW.99D"));
    EXPECT_FALSE(RenamePath(Gb("C:\\任务一\\NEW.99D"), "Q:\\NEW.99D"));
}

// POSIX rename replaces an existing target silently, and on a case-sensitive host it would not
// even see that b.txt and B.TXT clash. The check therefore has to come before the rename and
// ignore case.
TEST_F(FileInfoTest, RenameNeverReplacesAnExistingTarget) {
    machine.WriteFile("C:\\QV3\\A.TXT", "a");
    machine.WriteFile("C:\\QV3\\B.TXT", "b");
    EXPECT_FALSE(RenamePath("C:\\QV3\\A.TXT", "C:\\QV3\\b.txt"));
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\A.TXT"), "a");
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\B.TXT"), "b");
}

// The exception to the rule above: ignoring case, the target exists already, but it is the source
// itself and so must not block the rename.
TEST_F(FileInfoTest, RenameMayChangeOnlyTheCase) {
    machine.WriteFile("C:\\QV3\\a.txt", "a");
    EXPECT_TRUE(RenamePath("C:\\QV3\\a.txt", "C:\\QV3\\A.TXT"));
    EXPECT_TRUE(fs::exists(machine.Drive('C') / "QV3" / "A.TXT"));
    EXPECT_FALSE(fs::exists(machine.Drive('C') / "QV3" / "a.txt"));
    EXPECT_TRUE(RenamePath("C:\\QV3\\A.TXT", "C:\\QV3\\A.TXT"));  // to itself: nothing to do
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\A.TXT"), "a");
}

TEST_F(FileInfoTest, RenameGoesThroughTheFaultSeam) {
    machine.WriteFile("C:\\QV3\\A.TXT", "a");
    FaultInjector::Clear();
    FaultInjector::FailNth(FileOp::Rename, 1);
    EXPECT_FALSE(RenamePath("C:\\QV3\\A.TXT", "C:\\QV3\\B.TXT"));
    // The refused attempt is counted too, and the count of one shows that it was not retried.
    EXPECT_EQ(FaultInjector::Count(FileOp::Rename), 1);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\A.TXT"), "a");
    EXPECT_FALSE(FileExists("C:\\QV3\\B.TXT"));

    EXPECT_TRUE(RenamePath("C:\\QV3\\A.TXT", "C:\\QV3\\B.TXT"));  // the fault fired once only
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\B.TXT"), "a");
}

TEST_F(FileInfoTest, SetsADosStampAndRefusesImpossibleOnes) {
    machine.WriteFile("C:\\QV3\\A.TXT", "a");
    // 24 is the year since 1980 and 7 is half the seconds. 2004 is a leap year, so 29 February is
    // a real day and must be accepted.
    const std::uint32_t stamp = ((24u << 9 | 2u << 5 | 29u) << 16) | (13u << 11 | 45u << 5 | 7u);  // 2004-02-29 13:45:14
    ASSERT_TRUE(SetFileDosDateTime("C:\\QV3\\A.TXT", stamp));
    EXPECT_EQ(GetFileInfo("C:\\QV3\\A.TXT")->dosDateTime, stamp);

    struct Case {
        const char* what;
        std::uint32_t stamp;
    };
    // Every value here fits its bit field, so just a check of the meaning can refuse it: 4 bits of
    // month hold 13, 5 bits of hour hold 24, and 30 in the seconds field means 60. 30 February
    // passes a plain 1 to 31 check and needs the length of the month; mktime would quietly turn it
    // into 1 March.
    for (const Case& c : {Case{"month 0", (24u << 9 | 0u << 5 | 1u) << 16},
                          Case{"month 13", (24u << 9 | 13u << 5 | 1u) << 16},
                          Case{"day 0", (24u << 9 | 1u << 5 | 0u) << 16},
                          Case{"30 February", ((24u << 9 | 2u << 5 | 30u) << 16)},
                          Case{"hour 24", ((24u << 9 | 1u << 5 | 1u) << 16) | (24u << 11)},
                          Case{"minute 60", ((24u << 9 | 1u << 5 | 1u) << 16) | (60u << 5)},
                          Case{"second 60", ((24u << 9 | 1u << 5 | 1u) << 16) | 30u}}) {
        EXPECT_FALSE(SetFileDosDateTime("C:\\QV3\\A.TXT", c.stamp)) << c.what;
        // A refused stamp must leave the earlier one in place.
        EXPECT_EQ(GetFileInfo("C:\\QV3\\A.TXT")->dosDateTime, stamp) << c.what;
    }
    EXPECT_FALSE(SetFileDosDateTime("C:\\QV3\\NONE.TXT", stamp));
}

}  // namespace
}  // namespace qv::files
