// Damaged floppy sets: the sets of tests/corpus/sets (one folder per case, a sub-folder per
// disk) loaded whole, and seeded damage of a valid control file read. Whatever the damage: no
// crash, nothing written outside the target, the task's files as they were, and a control
// file accepted only with safe names and a task's header.

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "exchange/floppy/FloppyControlFile.h"
#include "exchange/floppy/LoadFromFloppies.h"
#include "testing/FloppyDisks.h"
#include "platform/files/OutsideName.h"
#include "testing/RecordingProgress.h"
#include "testing/SampleSize.h"

namespace qv {
namespace {

using test::Folder;
using test::kTaskData;

// The fixture supplies the swappable A: drive to the first test, which runs whole loads from the
// corpus. The seeded test only hands bytes to the parser and touches no disk.
class FloppyFuzzTest : public test::FloppyFixture {};

TEST_F(FloppyFuzzTest, DamagedSetsChangeNothing) {
    const std::filesystem::path corpus = std::filesystem::path(QV_TEST_CORPUS) / "sets";
    int cases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++cases;
        disks.clear();
        for (const auto& disk : std::filesystem::directory_iterator(entry.path())) {
            // The sub-folder's name becomes the disk's number, so it must start with digits:
            // std::stoi throws on any other name.
            disks[std::stoi(disk.path().filename().string())] = test::ReadFolder(disk.path());
        }
        // Each case starts from the same single old file, so nothing an earlier case left can hide
        // or cause a difference.
        std::filesystem::remove_all(Data());
        std::filesystem::create_directories(Data());
        Put("A.04D", "old a");
        // The snapshot takes in all of C:, not just the task's folder, so a leftover work file or
        // a stray write elsewhere on the drive also shows.
        const Folder machineBefore = test::ReadFolder(machine.Drive('C'));

        LoadRequest request;
        request.Prompt.Set = {1, std::string(kDataSetPrefix)};
        request.TargetFolder = std::string(kTaskData);
        request.Overwrite = true;
        int asked = 0;
        request.Prompt.Say = [&](int kind, const std::string&) {
            if (kind != kMessageYesNo) return 1;
            ++asked;
            // `asked` counts questions, not disk numbers: a question repeated after a refused disk
            // gets the next disk. The No for a missing disk, or from the sixth question on, keeps
            // a load that goes on asking from looping forever.
            if (!disks.contains(asked) || asked > 5) return static_cast<int>('N');
            Insert(asked);
            return static_cast<int>('Y');
        };
        test::RecordingProgress progress;
        const LoadResult result = LoadFromFloppies(request, progress);
        // Every corpus case has to be one the load cannot finish; a set that loads fails here.
        EXPECT_NE(result.Outcome, FloppyOutcome::Done);
        EXPECT_EQ(test::ReadFolder(machine.Drive('C')), machineBefore);
        // The comparison above sees only C:, so a name that climbs out of the drive's folder is
        // looked for separately.
        EXPECT_FALSE(std::filesystem::exists(machine.Root() / "EVIL.TXT"));
    }
    // An almost empty corpus folder would otherwise pass without testing much.
    EXPECT_GT(cases, 15);
}

TEST_F(FloppyFuzzTest, SeededDamageOfAControlFile) {
    const std::string valid = "TASK\r\nT\r\nY/XY\r\n2004\r\nA.04D\r\nBT.FHB\r\nFHBHBT.04A\r\n2\r\n";
    // If the undamaged text were refused, the rounds below could pass with next to nothing
    // accepted and checked.
    ASSERT_TRUE(FloppyControlFile::Parse(valid, true));
    // The NUL is built by count, because a literal would end at it and give an empty string.
    const std::string pieces[] = {"\r\n", "\n", "..", "\\", "C:", "CON", "0", "1", "2", "/", std::string(40, 'X'),
                                  std::string(1, '\0'), "\xB0\xA1", "\xB0"};
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(38);
    const int rounds = test::SampleSize({.deep = 30000, .everyday = 3000, .sanitized = 600});
    for (int round = 0; round < rounds; ++round) {
        std::string bytes = valid;
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) {
            // `at` may equal the size, so an insert can append. The + 1 also avoids a modulus by
            // zero once a cut to length 0 has emptied the text.
            const std::size_t at = random() % (bytes.size() + 1);
            switch (random() % 4) {
                case 0: if (at < bytes.size()) bytes[at] = static_cast<char>(random()); break;
                case 1: bytes.insert(at, pieces[random() % std::size(pieces)]); break;
                case 2: bytes.erase(at, random() % 6); break;
                case 3: bytes.resize(at); break;
            }
        }
        // The same bytes are read as disk 1's file, with a header, and as a later disk's, without
        // one.
        for (const bool first : {true, false}) {
            const auto parsed = FloppyControlFile::Parse(bytes, first);
            // Refusing damaged text is a right answer; only what was accepted is held to the rules
            // below.
            if (!parsed) continue;
            for (const std::string& name : parsed->Files) EXPECT_TRUE(files::IsSafeOutsideName(name)) << name;
            if (first) {
                ASSERT_TRUE(parsed->Header);
                EXPECT_LE(parsed->Header->Name.size(), 30u);
                EXPECT_EQ(parsed->Header->Year.size(), 4u);
                EXPECT_TRUE(parsed->Header->FolderId.size() >= 1 && parsed->Header->FolderId.size() <= 8);
            }
            EXPECT_TRUE(parsed->Status == kDiskLast || parsed->Status == kDiskContinues || parsed->Status == kDiskCut);
        }
    }
}

TEST(FloppyControlFileText, WrittenFileReadsBack) {
    FloppyControlFile file;
    TaskRecord header;
    header.Name = "TASK";
    header.FolderId = "T1";
    header.PeriodKind = kPeriodQuarterly;
    header.Year = "2003";
    header.TransferMark = "AB";
    file.Header = header;
    file.Files = {"BT.FHB", "FHBHBT.03A"};
    file.Status = kDiskCut;
    // `Text(mark)` decides whether the transfer mark is written: the header holds AB both times,
    // yet without the mark it reads back empty.
    for (const bool mark : {true, false}) {
        const auto back = FloppyControlFile::Parse(file.Text(mark), true);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Files, file.Files);
        EXPECT_EQ(back->Status, kDiskCut);
        EXPECT_EQ(back->Header->TransferMark, mark ? "AB" : "");
        EXPECT_EQ(back->Header->Year, "2003");
    }
    // Lines of 39 characters are whole; 40 is a line cut in two by a reader.
    EXPECT_FALSE(FloppyControlFile::Parse(std::string(40, 'A') + "\r\n0\r\n", false));
    // Parsed as a later disk's file, so the lack of a header is not what refuses it.
    EXPECT_FALSE(FloppyControlFile::Parse("A.04D\r\n", false)) << "no status line";
    EXPECT_TRUE(FloppyControlFile::Parse("A.04D\n1\n", false)) << "a lone LF ends a line too";
}

}  // namespace
}  // namespace qv
