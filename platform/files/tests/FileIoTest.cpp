/*
 * Tests the low-level file operations, which return a count or zero on success and a negative
 * errno on failure, together with the fault injector that can make them fail. Early tests work on
 * one open scratch file through its descriptor; later ones cover removal, whole files, listings
 * and look-ups by path. The injector keeps its armed faults, counts and last failed path in shared
 * static state, so the fixture clears it before and after each test, and tests clear it again
 * between rounds.
 */
#include "platform/files/FileIo.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/files/DirectorySearch.h"
#include "platform/files/DiskState.h"
#include "platform/files/FileInfo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/files/WholeFile.h"
#include "testing/MachineRoot.h"

namespace qv::files {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        FaultInjector::Clear();
        path = machine.Host("C:\\IO.DAT");
        // Opened with the plain system call and not through the tested layer, so the fixture's own
        // open is neither counted nor hit by a fault.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override {
        ::close(fd);
        FaultInjector::Clear();
    }
    ssize_t Write(std::string_view s, off_t at = 0) { return WriteAt(fd, s.data(), s.size(), at); }
    // The buffer is cut to what was read, so a short read gives a short string. An error gives an
    // empty string just like the end of the file; tests that care about the error call ReadAt
    // directly.
    std::string Read(std::size_t n, off_t at = 0) {
        std::string s(n, '\0');
        const ssize_t got = ReadAt(fd, s.data(), n, at);
        s.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        return s;
    }
    fs::path path;
    int fd = -1;
};

TEST_F(FileIoTest, PositionedTransfersMoveEverythingAndStopAtTheEnd) {
    EXPECT_EQ(Write("hello world"), 11);
    EXPECT_EQ(Write("W", 6), 1);
    EXPECT_EQ(Read(100), "hello World");  // short at the end of the file
    EXPECT_EQ(Read(5, 6), "World");
    EXPECT_EQ(Read(5, 50), "");
    EXPECT_EQ(TruncateTo(fd, 5), 0);
    EXPECT_EQ(Read(100), "hello");
    EXPECT_EQ(SyncFile(fd), 0);
    char c;
    // The error comes back as the result itself, -EBADF, and not as -1 with errno to look up.
    EXPECT_EQ(ReadAt(-1, &c, 1, 0), -EBADF);
    EXPECT_EQ(WriteAt(-1, &c, 1, 0), -EBADF);
    EXPECT_EQ(RenameFile(path, path.parent_path() / "MOVED.DAT"), 0);
    EXPECT_TRUE(fs::exists(path.parent_path() / "MOVED.DAT"));
    // The first rename took the name away, so the source is now missing. The descriptor stays
    // valid, and TearDown can still close it.
    EXPECT_EQ(RenameFile(path, path.parent_path() / "AGAIN.DAT"), -ENOENT);
}

TEST_F(FileIoTest, NthOperationOfAKindFailsOnceOrFromThenOn) {
    FaultInjector::FailNth(FileOp::Write, 2);
    EXPECT_EQ(Write("a"), 1);
    EXPECT_EQ(Write("b", 1), -EIO);
    EXPECT_EQ(Write("c", 2), 1);
    // The failed write left a gap at offset 1, which reads as a zero byte. The length 3 is spelled
    // out because a literal with a zero in it would otherwise end after "a".
    EXPECT_EQ(Read(10), std::string("a\0c", 3));
    // Failed operations count as well: two writes went through and one was refused.
    EXPECT_EQ(FaultInjector::Count(FileOp::Write), 3);
    EXPECT_EQ(FaultInjector::Count(FileOp::Read), 1);

    FaultInjector::Clear();
    FaultInjector::FailNth(FileOp::Read, 1, /*persistent=*/true, ENXIO);
    EXPECT_EQ(Write("z"), 1);
    char c;
    EXPECT_EQ(ReadAt(fd, &c, 1, 0), -ENXIO);
    EXPECT_EQ(ReadAt(fd, &c, 1, 0), -ENXIO);
    // The write above had put "z" in the file, so an empty result can only come from the fault.
    EXPECT_EQ(Read(1), "");
    EXPECT_EQ(TruncateTo(fd, 0), 0);  // other kinds unaffected
}

TEST_F(FileIoTest, AFaultKeepsTheFileItFellOn) {
    EXPECT_EQ(FaultInjector::FailedFile(), fs::path());
    FaultInjector::FailNth(FileOp::Read, 2);
    EXPECT_EQ(Read(1), "");
    EXPECT_EQ(FaultInjector::FailedFile(), fs::path()) << "the first read did not fail";
    char c;
    EXPECT_EQ(ReadAt(fd, &c, 1, 0), -EIO);
    // ReadAt is given just a descriptor, so the name is found from that and compared in canonical
    // form, with links resolved.
    EXPECT_EQ(FaultInjector::FailedFile(), fs::canonical(path));
    FaultInjector::Clear();
    EXPECT_EQ(FaultInjector::FailedFile(), fs::path());
}

TEST_F(FileIoTest, AnyCountsEveryKind) {
    struct Step {
        FileOp op;
        std::function<int()> run;
    };
    char c = 'x';
    // One step for each of six kinds, harmless enough to run in every round: renaming a file to
    // itself changes nothing, and the removal aims at a name that does not exist. Its usual
    // -ENOENT still differs from the injected -EIO.
    const Step steps[] = {
        {FileOp::Write, [&] { return static_cast<int>(WriteAt(fd, &c, 1, 0)); }},
        {FileOp::Read, [&] { return static_cast<int>(ReadAt(fd, &c, 1, 0)); }},
        {FileOp::Truncate, [&] { return TruncateTo(fd, 1); }},
        {FileOp::Sync, [&] { return SyncFile(fd); }},
        {FileOp::Rename, [&] { return RenameFile(path, path); }},
        {FileOp::Remove, [&] { return RemovePath(path.parent_path() / "NONE"); }},
    };
    for (std::size_t failing = 0; failing < std::size(steps); ++failing) {
        FaultInjector::Clear();
        // Any counts across kinds, so with failing = 2 the third operation fails, which is the
        // truncation, though it is the first of its own kind.
        FaultInjector::FailNth(FileOp::Any, static_cast<int>(failing) + 1);
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE(testing::Message() << "failing " << failing << ", step " << i);
            const int rc = steps[i].run();
            if (i == failing) {
                EXPECT_EQ(rc, -EIO);
            } else {
                EXPECT_TRUE(rc >= 0 || (steps[i].op == FileOp::Remove && rc == -ENOENT)) << rc;
            }
        }
        EXPECT_EQ(FaultInjector::Count(FileOp::Any), static_cast<int>(std::size(steps)));
    }
}

TEST_F(FileIoTest, RemovePathTakesFilesAndEmptyFolders) {
    const fs::path folder = path.parent_path() / "SUB";
    fs::create_directories(folder / "INNER");
    EXPECT_EQ(RemovePath(folder), -ENOTEMPTY);
    EXPECT_EQ(RemovePath(folder / "INNER"), 0);
    EXPECT_EQ(RemovePath(folder), 0);
    EXPECT_EQ(RemovePath(folder), -ENOENT);
    EXPECT_EQ(RemovePath(path), 0);
    EXPECT_FALSE(fs::exists(path));
    // Five attempts, the two refused ones included.
    EXPECT_EQ(FaultInjector::Count(FileOp::Remove), 5);
}

TEST_F(FileIoTest, RemoveTreeRemovesWhatItCanAndSaysWhatFailed) {
    const fs::path top = path.parent_path() / "TREE";
    fs::create_directories(top / "A" / "B");
    for (const char* file : {"TREE/X", "TREE/A/Y", "TREE/A/B/Z"}) std::ofstream(path.parent_path() / file) << "x";
    fs::create_symlink(path, top / "LINK");  // the link goes, never what it points at

    FaultInjector::FailNth(FileOp::Remove, 1);
    // Contents go before their folder, so the first removal is that of a file or the link. It
    // fails, the other three still go, and the folders above the one left cannot be emptied; the
    // result is the first error, not the -ENOTEMPTY that follows from it.
    EXPECT_EQ(RemoveTree(top), -EIO);
    EXPECT_TRUE(fs::exists(top));
    int left = 0;
    for (const auto& entry : fs::recursive_directory_iterator(top)) left += entry.is_directory() ? 0 : 1;
    EXPECT_EQ(left, 1) << "only the entry that failed stays, with its folders";

    EXPECT_EQ(RemoveTree(top), 0);
    EXPECT_FALSE(fs::exists(top));
    EXPECT_TRUE(fs::exists(path));
    // Unlike RemovePath, which gives -ENOENT for a missing name.
    EXPECT_EQ(RemoveTree(top), 0) << "nothing there is nothing left";

    FaultInjector::Clear();
    FaultInjector::FailNth(FileOp::Remove, 1, /*persistent=*/true, EACCES);
    fs::create_directories(top / "A");
    EXPECT_EQ(RemoveTree(top), -EACCES);
    EXPECT_TRUE(fs::is_directory(top / "A"));
}

TEST_F(FileIoTest, AShortWriteReportsWhatItWasGiven) {
    // The second write stores 2 of its 4 bytes but still returns 4. "ef" lands at 4 and 5, the
    // next write starts at 8, and the gap at 6 and 7 reads as zeros.
    FaultInjector::ShortWriteNth(2, 2);
    EXPECT_EQ(Write("abcd"), 4);
    EXPECT_EQ(Write("efgh", 4), 4);
    EXPECT_EQ(Write("ijkl", 8), 4);
    EXPECT_EQ(Read(100), std::string("abcdef\0\0ijkl", 12));
}

TEST_F(FileIoTest, FailNthCountsFromNow) {
    EXPECT_EQ(Write("abc"), 3);
    EXPECT_EQ(Write("abc"), 3);
    // Two writes have already gone through, yet 1 means the next one: arming starts its own count.
    FaultInjector::FailNth(FileOp::Write, 1);
    EXPECT_EQ(Write("abc"), -EIO);
    EXPECT_EQ(Write("abc"), 3);
}

TEST_F(FileIoTest, FullDiskRefusesTheWriteThatDoesNotFit) {
    // Room for 10 bytes: 6 are used, 5 more would make 11 and are refused whole, without using up
    // any room, and 4 then fit exactly. A write of nothing succeeds even on the full disk.
    FaultInjector::DiskFullAfter(10);
    EXPECT_EQ(Write("123456"), 6);
    EXPECT_EQ(Write("abcde", 6), -ENOSPC);  // straddles the limit: nothing written
    EXPECT_EQ(Read(100), "123456");
    EXPECT_EQ(Write("7890", 6), 4);         // exactly fills it
    EXPECT_EQ(Write("x", 10), -ENOSPC);
    EXPECT_EQ(Write("", 10), 0);
    EXPECT_EQ(Read(100), "1234567890");
    FaultInjector::Clear();
    EXPECT_EQ(Write("x", 10), 1);
}

// Each open, listing and look-up of this layer can be made to fail with each error a disk or a
// full descriptor table gives; the fault names the path, and its caller can tell it from a
// missing file or an empty folder.
TEST_F(FileIoTest, OpensListingsAndLookUpsFailNamingThePathAndAreToldFromNothingThere) {
    std::ofstream(machine.Host("C:\\KEEP.DAT")) << "kept";
    const fs::path keep = machine.Host("C:\\KEEP.DAT");
    const fs::path drive = machine.Host("C:\\").parent_path() / "C";
    struct Case {
        const char* what;
        FileOp op;
        // The path the fault must report, or empty where it cannot be known beforehand, as for a
        // work file; then just its folder is checked.
        fs::path named;
        std::function<int()> call;  // 0 when the call went through, else the error it gave
    };
    // What is reported depends on the search: a pattern such as KEEP.* is charged to the folder of
    // C:, a search for one plain name to that file.
    const Case cases[] = {
        {"a shared open", FileOp::Open, keep,
         [&] {
             const int fd = OpenShared(keep, Access::ReadWrite, Disposition::CreateAlways, Share::DenyNone);
             return fd < 0 ? fd : CloseShared(fd);
         }},
        {"the open of a replace's work file", FileOp::Open, {},
         [&] { return WriteFileReplacing("C:\\KEEP.DAT", "new") ? 0 : -1; }},
        {"a whole-file read", FileOp::Open, keep,
         [&] {
             std::string bytes;
             return ReadWholeFile("C:\\KEEP.DAT", bytes) ? 0 : -1;
         }},
        {"a listing", FileOp::List, drive,
         [&] { return ListDirectory("C:\\*.DAT").error; }},
        {"a listing's look-up of an entry", FileOp::Info, drive,
         [&] { return ListDirectory("C:\\KEEP.*").error; }},
        {"a search for one file", FileOp::List, keep, [&] { return ListDirectory("C:\\KEEP.DAT").error; }},
        {"a look-up", FileOp::Info, keep,
         [&] { return LookUpPath("C:\\KEEP.DAT").error; }},
    };
    for (const Case& c : cases) {
        for (const int error : {EACCES, EIO, EMFILE}) {
            SCOPED_TRACE(std::string(c.what) + " failing with " + std::to_string(error));
            FaultInjector::Clear();
            FaultInjector::FailNth(c.op, 1, false, error);
            const int rc = c.call();
            EXPECT_NE(rc, 0);
            // The calls that return just true or false are mapped to -1 and carry no error code to
            // compare.
            if (rc != -1) EXPECT_EQ(rc, -error);
            const fs::path failed = FaultInjector::FailedFile();
            if (c.named.empty()) {
                EXPECT_EQ(failed.parent_path(), keep.parent_path()) << failed;
            } else {
                EXPECT_EQ(failed, c.named);
            }
            std::ifstream in(keep);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept") << "a failed open changed the file";
            FaultInjector::Clear();
            // Run again without a fault, the same call must succeed. This can change the file,
            // since CreateAlways empties it and the replace writes "new", so the next line
            // restores the contents for the following round.
            EXPECT_EQ(c.call(), 0) << "only the nth failed";
            std::ofstream(keep, std::ios::trunc) << "kept";
        }
    }
    FaultInjector::Clear();
    FaultInjector::FailNth(FileOp::Info, 1);
    EXPECT_TRUE(FileExists("C:\\KEEP.DAT")) << "a file that could not be looked up is not taken for none";
    FaultInjector::FailNth(FileOp::Info, 1);
    const PathLookup failed = LookUpPath("C:\\KEEP.DAT");
    EXPECT_TRUE(failed.Failed());
    EXPECT_FALSE(failed.Missing());
    EXPECT_TRUE(LookUpPath("C:\\GONE.DAT").Missing());
    EXPECT_TRUE(LookUpPath("Q:\\GONE.DAT").Missing()) << "an absent drive holds nothing";
    EXPECT_TRUE(LookUpPath("C:\\KEEP.DAT\\X").Missing()) << "a path through a file names nothing";
    // Arming does not reset the totals that Count gives; they run from the last Clear, so the
    // listings made by the look-ups above are part of the six below.
    FaultInjector::FailNth(FileOp::List, 1);
    EXPECT_TRUE(ListDirectory("C:\\*.DAT").Failed());
    EXPECT_FALSE(ListDirectory("C:\\*.NONE").Failed()) << "no match is an empty listing";
    EXPECT_FALSE(ListDirectory("C:\\NOFOLDER\\*.*").Failed()) << "a missing folder is an empty one";
    // The three asked for, and a listing each of C: for a name not there as written (GONE.DAT,
    // NOFOLDER) and of KEEP.DAT for X below it.
    EXPECT_EQ(FaultInjector::Count(FileOp::List), 6);
    // A drive whose open fails is reported as unreadable, so this query passes through the same
    // fault seam.
    FaultInjector::FailNth(FileOp::Open, 1);
    EXPECT_EQ(FloppyDiskState('C'), DiskState::Unreadable);
}

}  // namespace
}  // namespace qv::files
