// Packing files into a parameter package and unpacking it: the format, left-out files, safe
// replacement, and members that are refused.

#include <cstdio>
#include <cstring>
#include <map>

#include "core/archive/tests/ArchiveFixture.h"
#include "platform/text/RecordBytes.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"

namespace qv {
namespace {

using test::kOut;
using test::kSource;
using test::kTarget;

// Where member entry i (from 0) lies in an archive.
std::size_t EntryAt(int i) { return kRecordHeaderSize + kArchiveRecordLength * (i + 1); }

// PackThree makes an archive of known layout, and RenameMember then damages it in place. The
// damage has to be done on the bytes, because PackFiles leaves out the very names these tests want
// to see refused on unpacking.
class PackedFileArchiveTest : public test::ArchiveFixture {
protected:
    // Packs members of 100, 0 and 50 bytes. Header and four records take 96 + 72 x 4 = 384 bytes,
    // so A starts at 384, B and C both at 484, and the archive ends at 534. Tests that damage a
    // member count on this order: 0 is A, 1 the empty B, 2 C.
    std::vector<std::string> PackThree() {
        Put(kSource, "A.FHB", Bytes(100, 1));
        Put(kSource, "B.FHB", "");
        Put(kSource, "C.FHB", Bytes(50, 3));
        const std::vector<std::string> names = {"A.FHB", "B.FHB", "C.FHB"};
        EXPECT_EQ(PackFiles(names, kSource, "P.FPR", kOut), 1);
        return names;
    }

    // The archive with member i's name field replaced.
    void RenameMember(int i, const std::string& name) {
        std::string bytes = Get(kOut, "P.FPR");
        // The whole field is zeroed first, so a shorter name leaves no rest of the old one.
        // Copying at most 39 of the 40 bytes keeps a terminator, and the offset and size behind
        // the field stay as packed.
        std::memset(bytes.data() + EntryAt(i), 0, ArchiveMember::kNameWidth);
        std::memcpy(bytes.data() + EntryAt(i), name.data(), std::min<std::size_t>(name.size(), 39));
        Put(kOut, "P.FPR", bytes);
    }
};

// B.FHB is asked for but not there, so C.FHB moves up to entry 1 and the record count is 3: the
// task record and two members. A starts at 96 + 72 x 3 = 312 and C at 312 + 100 = 412.
TEST_F(PackedFileArchiveTest, MissingFilesAreLeftOutAndOffsetsFollowTheSizes) {
    Put(kSource, "A.FHB", Bytes(100, 1));
    Put(kSource, "C.FHB", Bytes(40, 2));
    const std::vector<std::string> names = {"A.FHB", "B.FHB", "C.FHB"};
    ASSERT_EQ(PackFiles(names, kSource, "P.FPR", kOut), 1);

    const std::string bytes = Get(kOut, "P.FPR");
    const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const RecordFileHeader header = RecordFileHeader::Decode(raw);
    EXPECT_EQ(header.FileType, 1);
    EXPECT_EQ(std::string(header.Signature.data(), 10), "KVLDATALIB");
    EXPECT_EQ(header.RecordCount, 3);
    EXPECT_EQ(header.RecordLength, kArchiveRecordLength);
    EXPECT_EQ(header.DataOffset, kRecordHeaderSize);
    // The output folder is no task's DATA folder, so the archive is not keyed and its raw bytes
    // can be decoded directly below.
    EXPECT_EQ(header.Key, 0);
    EXPECT_EQ(std::string(header.Version.data()), "V1.0");
    EXPECT_EQ(TaskRecord::Decode(raw + kRecordHeaderSize), Context().CurrentTask);

    const ArchiveMember a = ArchiveMember::Decode(raw + EntryAt(0));
    const ArchiveMember c = ArchiveMember::Decode(raw + EntryAt(1));
    EXPECT_EQ(a.Name, "A.FHB");
    EXPECT_EQ(a.Offset, kRecordHeaderSize + kArchiveRecordLength * 3);
    EXPECT_EQ(a.Size, 100);
    EXPECT_EQ(c.Name, "C.FHB");
    EXPECT_EQ(c.Offset, a.Offset + a.Size);
    EXPECT_EQ(c.Size, 40);
    // The substring runs to the end of the file, so this also shows that nothing follows the last
    // member.
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(c.Offset)), Bytes(40, 2));
    for (std::size_t i = EntryAt(0) + 48; i < EntryAt(1); ++i) {
        EXPECT_EQ(raw[i], 0) << "the entry's tail is zero";
    }
}

TEST_F(PackedFileArchiveTest, AnEmptyMemberTakesNoBytesAndEverythingUnpacksWhole) {
    const auto names = PackThree();
    const std::string bytes = Get(kOut, "P.FPR");
    EXPECT_EQ(bytes.size(), kRecordHeaderSize + kArchiveRecordLength * 4 + 150U);
    const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
    EXPECT_EQ(ArchiveMember::Decode(raw + EntryAt(1)).Offset, ArchiveMember::Decode(raw + EntryAt(2)).Offset);

    // The older file differs from member B.FHB only in case. It has to be replaced, not joined by
    // a second file, which the count of four entries below confirms.
    Put(kTarget, "b.fhb", "an older file of that name");
    Put(kTarget, "KEEP.TXT", "kept");
    // Starts with an entry so that the comparison below fails if UnpackFiles appends to the list
    // instead of emptying it.
    std::vector<std::string> unpacked = {"stale"};
    ASSERT_EQ(UnpackFiles("P.FPR", kOut, unpacked, kTarget), 3);
    EXPECT_EQ(unpacked, names);
    EXPECT_EQ(Get(kTarget, "A.FHB"), Bytes(100, 1));
    EXPECT_EQ(Get(kTarget, "B.FHB"), "") << "replaces b.fhb";
    EXPECT_EQ(Get(kTarget, "C.FHB"), Bytes(50, 3));
    const auto picture = Picture(Host(kTarget));
    EXPECT_EQ(picture.size(), 4U) << "A, b, C and KEEP, and no work folder";
    EXPECT_EQ(picture.at("KEEP.TXT"), "kept");
}

TEST_F(PackedFileArchiveTest, AnArchiveOfTheTaskRecordAloneUnpacksToNothing) {
    {
        // Built through r_open because PackFiles makes no archive without members. The enclosing
        // block ends the writer's life before UnpackFiles opens the file.
        r_open archive("EMPTY.FPR", kModeCreate, kRecordVersion, kTypePlain, kArchiveRecordLength, kOut);
        std::uint8_t bytes[kArchiveRecordLength];
        Context().CurrentTask.Encode(bytes);
        archive.WriteRecord(1, bytes);
    }
    std::vector<std::string> names;
    EXPECT_EQ(UnpackFiles("EMPTY.FPR", kOut, names, kTarget), 0);
    EXPECT_EQ(UnpackFiles("MISSING.FPR", kOut, names, kTarget), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(Picture(Host(kTarget)).empty());
}

TEST_F(PackedFileArchiveTest, AMemberNamedToLeaveTheTargetIsRefusedAndNothingIsWritten) {
    const char* hostile[] = {"..\\X", "C:\\X", "A\\B", "/X", "..", ".", "SUB/X", "X:", "CON", "",
                             "VERY-LONG-NAME.TXT", "A.FHB" /* the same name twice */,
                             "~QVAB12C.$$$" /* a work file's name, which the next start removes */};
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        // Packed afresh for each name, since RenameMember changes the archive on disk. Entry 2 is
        // C.FHB, so renaming it to A.FHB clashes with entry 0.
        PackThree();
        RenameMember(2, name);
        // Taken after the damage and over the whole machine root, not just the target, so a file
        // that escaped through a path such as ..\X would show as well.
        const auto before = Picture(machine.Root());
        std::vector<std::string> names;
        EXPECT_EQ(UnpackFiles("P.FPR", kOut, names, kTarget), 0);
        EXPECT_TRUE(names.empty());
        EXPECT_EQ(Picture(machine.Root()), before) << "not a byte written anywhere";
    }
}

TEST_F(PackedFileArchiveTest, MembersOutsideTheArchiveAreRefused) {
    struct Damage {
        const char* what;
        int member;
        int field;  // 40 offset, 44 size
        std::int32_t value;
    };
    // The length is 534. C starts at 484, so a size of 51 ends at 535, one byte too far, where its
    // true size of 50 just fits. The two huge values would wrap if offset and size were added in
    // 32 bits and could then look small. The negative offset sits on the empty member, whose end
    // is not past the file, so only a lower bound catches it.
    const std::int32_t length = kRecordHeaderSize + kArchiveRecordLength * 4 + 150;
    const Damage damages[] = {
        {"negative size", 0, 44, -1},
        {"size beyond the end", 2, 44, 51},
        {"offset in the records", 0, 40, kRecordHeaderSize},
        {"negative offset", 1, 40, -5},
        {"offset beyond the end", 2, 40, length + 1},
        {"huge offset", 0, 40, 0x7FFFFFFF},
        {"huge size", 0, 44, 0x7FFFFFFF},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        PackThree();
        std::string bytes = Get(kOut, "P.FPR");
        le::PutInt32(reinterpret_cast<std::uint8_t*>(bytes.data()) + EntryAt(damage.member) + damage.field,
                     damage.value);
        Put(kOut, "P.FPR", bytes);
        std::vector<std::string> names;
        EXPECT_EQ(UnpackFiles("P.FPR", kOut, names, kTarget), 0);
        EXPECT_TRUE(Picture(Host(kTarget)).empty());
    }
}

TEST_F(PackedFileArchiveTest, PackingLeavesOutNamesThatCouldNotBeUnpacked) {
    Put(kSource, "GOOD.FHB", "1");
    Put(kSource, "LONGNAME.TEXT", "2");
    Put(kSource, "good.fhb", "3");
    // The last name leads back to a file that is there, so it is left out for not being a bare
    // name and not for being absent. LONGNAME.TEXT has a four-letter extension, and good.fhb
    // repeats the first name in another case.
    const std::vector<std::string> names = {"GOOD.FHB", "LONGNAME.TEXT", "good.fhb", "..\\SRC\\GOOD.FHB"};
    ASSERT_EQ(PackFiles(names, kSource, "P.FPR", kOut), 1);
    std::vector<std::string> unpacked;
    EXPECT_EQ(UnpackFiles("P.FPR", kOut, unpacked, kTarget), 1);
    EXPECT_EQ(unpacked, std::vector<std::string>{"GOOD.FHB"});

    const std::vector<std::string> none = {"NONE.FHB"};
    EXPECT_EQ(PackFiles(none, kSource, "Q.FPR", kOut), 0);
    EXPECT_EQ(Picture(Host(kOut)).count("Q.FPR"), 0U) << "no archive without members";
}

TEST_F(PackedFileArchiveTest, AFailedPackKeepsTheOldArchive) {
    PackThree();
    const std::string old = Get(kOut, "P.FPR");
    // A.FHB changes size and content after the first pack, so the old archive and a new one cannot
    // be mistaken for each other.
    Put(kSource, "A.FHB", Bytes(300, 9));
    const std::vector<std::string> names = {"A.FHB", "C.FHB"};
    for (files::FileOp op : {files::FileOp::Read, files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        bool completed = false;
        // Fails the first call of this kind, then the second, and so on, until a run ends without
        // reaching the chosen call. If a pack made 5 reads, rounds 1 to 5 would each fail one, and
        // round 6 would count 5 < 6 and end the loop. The bound of 100 only stops a sweep that
        // would not end.
        for (int nth = 1; !completed && nth < 100; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " nth " << nth);
            // Put back each round, as a pack that succeeds replaces it, and before the fault is
            // armed, so that the fault is left for PackFiles.
            Put(kOut, "P.FPR", old);
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const int result = PackFiles(names, kSource, "P.FPR", kOut);
            completed = files::FaultInjector::Count(op) < nth;
            files::FaultInjector::Clear();
            EXPECT_EQ(Picture(Host(kOut)).size(), 1U) << "no work file left";
            // A return of 0 is allowed only where the fault was reached, and then the old archive
            // must be intact. Any other return, even after a fault, must leave an archive that
            // unpacks whole.
            if (result == 0) {
                EXPECT_FALSE(completed);
                EXPECT_EQ(Get(kOut, "P.FPR"), old);
                continue;
            }
            std::vector<std::string> unpacked;
            EXPECT_EQ(UnpackFiles("P.FPR", kOut, unpacked, kTarget), 2);
            EXPECT_EQ(Get(kTarget, "A.FHB"), Bytes(300, 9));
        }
        // Without this, a sweep that ran out of rounds would pass although later calls were not
        // tried.
        EXPECT_TRUE(completed);
    }
}

// A member there whose open fails is no member to leave out: the pack stops, naming it, and the
// old archive stays.
TEST_F(PackedFileArchiveTest, AMemberThatDoesNotOpenStopsThePackNamingIt) {
    PackThree();
    const std::string old = Get(kOut, "P.FPR");
    const std::vector<std::string> names = {"A.FHB", "C.FHB"};
    // A.FHB, first in the list, still opens, so the pack is stopped with one member already good.
    // The fault is tied to the host path and does not depend on how many files are opened before
    // it.
    files::FaultInjector::FailAt(files::FileOp::Open, {Host(std::string(kSource) + "C.FHB")});
    std::string unread;
    EXPECT_EQ(PackFiles(names, kSource, "P.FPR", kOut, Context().CurrentTask, &unread), 0);
    files::FaultInjector::Clear();
    // The reported name carries the source folder, not just the name given in the list.
    EXPECT_EQ(unread, std::string(kSource) + "C.FHB");
    EXPECT_EQ(Get(kOut, "P.FPR"), old);
}

TEST_F(PackedFileArchiveTest, AFailedUnpackWritesNoMember) {
    PackThree();
    Put(kTarget, "A.FHB", "old A");
    for (files::FileOp op : {files::FileOp::Read, files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        bool completed = false;
        for (int nth = 1; !completed && nth < 100; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " nth " << nth);
            // The target is rebuilt each round to hold only an old A.FHB, so members from an
            // earlier successful round cannot pass for results of this one. That old file also
            // makes one of the moves a replacement.
            std::filesystem::remove_all(Host(kTarget));
            std::filesystem::create_directories(Host(kTarget));
            Put(kTarget, "A.FHB", "old A");
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            std::vector<std::string> names;
            const int result = UnpackFiles("P.FPR", kOut, names, kTarget);
            completed = files::FaultInjector::Count(op) < nth;
            files::FaultInjector::Clear();
            const auto picture = Picture(Host(kTarget));
            // As in the pack sweep, a failure needs a fault that was reached. A run that succeeds
            // must report all three members, with the old A.FHB replaced.
            if (result == 0) {
                EXPECT_FALSE(completed);
                EXPECT_TRUE(names.empty());
                // The members go in as one: a failure while moving them in moves none; never a
                // member cut short, never the work folder.
                EXPECT_EQ(picture, (std::map<std::string, std::string>{{"A.FHB", "old A"}}));
                continue;
            }
            EXPECT_EQ(result, 3);
            EXPECT_EQ(picture.at("A.FHB"), Bytes(100, 1));
            EXPECT_EQ(picture.at("C.FHB"), Bytes(50, 3));
        }
        EXPECT_TRUE(completed);
    }
}

// Unpacking ended by a power cut at any write, flush, second name or rename: the next start
// finds the target as before or with every member, never some of them, and no work folder.
TEST_F(PackedFileArchiveTest, ACutAnywhereLeavesTheTargetOldOrUnpacked) {
    PackThree();
    Put(kTarget, "A.FHB", "old A");
    Put(kTarget, "K.FHB", "kept");
    test::CrashSweep sweep;
    // Gives each run the same start: A.FHB is replaced by a member, while K.FHB belongs to no
    // member and has to survive both outcomes.
    sweep.reset = [&] {
        std::filesystem::remove_all(Host(kTarget));
        std::filesystem::create_directories(Host(kTarget));
        Put(kTarget, "A.FHB", "old A");
        Put(kTarget, "K.FHB", "kept");
    };
    sweep.run = [&] {
        std::vector<std::string> names;
        (void)UnpackFiles("P.FPR", kOut, names, kTarget);
    };
    sweep.files = [&] { return test::FolderBytes(machine, std::string(kTarget)); };
    sweep.folders = {std::string(kTarget)};
    const int cuts = test::RunCrashSweep(sweep);
    std::printf("unpack: %d cut points\n", cuts);
    // Guards the sweep itself: with few or no cut points it would pass while proving little.
    EXPECT_GT(cuts, 8);
}

TEST_F(PackedFileArchiveTest, APackageIsCheckedBeforeItIsLoaded) {
    PackThree();
    TaskRecord task;
    ASSERT_EQ(CheckPackage("P.FPR", kOut, task), 1);
    EXPECT_EQ(task, Context().CurrentTask);

    struct Case {
        const char* year;
        char drive;
        const char* folderId;
        int expected;
    };
    // The first case differs from the current task in year, drive and folder and still passes, so
    // the check is on the form of the fields and not on a match with the current task. Each later
    // case spoils one field: a year of two digits, a year with a letter, a digit as drive, and a
    // folder of dots.
    const Case cases[] = {
        {"2003", 'D', "ABC", 1},
        {"03", 'C', "T", 0},
        {"20X3", 'C', "T", 0},
        {"2003", '1', "T", 0},
        {"2003", 'C', "..", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        TaskRecord packed = Context().CurrentTask;
        packed.Year = c.year;
        packed.Drive = c.drive;
        packed.FolderId = c.folderId;
        std::string bytes = Get(kOut, "P.FPR");
        // Only record 1, directly after the header, is overwritten. The members stay valid, so a
        // refusal comes from the task record. The result goes to Q.FPR, which leaves P.FPR
        // unchanged for the next case.
        packed.Encode(reinterpret_cast<std::uint8_t*>(bytes.data()) + kRecordHeaderSize);
        Put(kOut, "Q.FPR", bytes);
        TaskRecord read;
        EXPECT_EQ(CheckPackage("Q.FPR", kOut, read), c.expected);
    }
    // Here it is the other way round: the task record is still good and only a member name is bad.
    RenameMember(0, "..\\X");
    EXPECT_EQ(CheckPackage("P.FPR", kOut, task), 0) << "a damaged package fails the check";
}

TEST_F(PackedFileArchiveTest, AnArchiveWrittenIntoTaskDataIsKeyedAndUnpacks) {
    const std::string data = "C:\\T.QF3\\DATA\\";
    std::filesystem::create_directories(Host(data));
    Put(kSource, "X.FHB", Bytes(70, 4));
    const std::vector<std::string> names = {"X.FHB"};
    ASSERT_EQ(PackFiles(names, kSource, "P.FPR", data), 1);
    // Opened only to see that the archive has a key, unlike one packed into the output folder, and
    // closed again before it is unpacked. The unpacked bytes must equal the source, so the key
    // must not show in the members.
    r_open archive("P.FPR", data, kAccessRead);
    EXPECT_NE(archive.Key(), 0);
    archive.Close();
    std::vector<std::string> unpacked;
    ASSERT_EQ(UnpackFiles("P.FPR", data, unpacked, kTarget), 1);
    EXPECT_EQ(Get(kTarget, "X.FHB"), Bytes(70, 4));
}

}  // namespace
}  // namespace qv
