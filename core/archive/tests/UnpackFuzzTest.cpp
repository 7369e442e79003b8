// Damaged archives replayed through UnpackFiles: seeded mutations of a valid package,
// truncations, absurd counts, offsets and sizes, and hostile member names, and the files of
// tests/corpus/packed-archive. Whatever the
// damage: no crash (the sanitizer build sees any overrun), nothing written outside the target,
// nothing in the target but whole members under safe names, and a count only for members that
// were written.

#include <random>

#include "core/archive/tests/ArchiveFixture.h"
#include "platform/text/RecordBytes.h"
#include "core/store/RecordFileFormat.h"
#include "platform/files/OutsideName.h"
#include "platform/text/Gb2312.h"
#include "testing/DamagedFiles.h"
#include "testing/SampleSize.h"

namespace qv {
namespace {

using test::kOut;
using test::kSource;
using test::kTarget;

constexpr int kMembers = 4;

class UnpackFuzzTest : public test::ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        std::vector<std::string> names;
        for (int i = 0; i < kMembers; ++i) {
            names.push_back("M" + std::to_string(i) + ".FHB");
            Put(kSource, names.back(), Bytes(static_cast<std::size_t>(20 + 37 * i), i));
        }
        ASSERT_EQ(PackFiles(names, kSource, "V.FPR", kOut), 1);
        valid_ = Get(kOut, "V.FPR");
    }

    // One damaged copy of the valid archive.
    std::string Damage(std::mt19937& random) {
        std::string bytes = valid_;
        auto* raw = reinterpret_cast<std::uint8_t*>(bytes.data());
        const std::size_t directoryEnd = kRecordHeaderSize + kArchiveRecordLength * (kMembers + 1);
        const auto pick = [&](std::size_t bound) { return static_cast<std::size_t>(random() % bound); };
        const std::int32_t absurd[] = {0, 1, -1, 2, 1000, 1001, 0x7FFFFFFF, static_cast<std::int32_t>(0x80000000),
                                       static_cast<std::int32_t>(valid_.size()),
                                       static_cast<std::int32_t>(valid_.size()) + 1};
        const char* names[] = {"..\\X", "C:\\X", "..", "A\\B", "A/B", "\\\\SRV\\S\\X", "M0.FHB", "m1.fhb",
                               "CON", "X\xA1", "\xB0\xA1\xB0\xA1.TXT", "NUL.TXT", "A B.TXT", "."};
        switch (random() % 6) {
        case 0:  // flip a few bytes, mostly in the header and directory
            for (int n = 1 + static_cast<int>(pick(6)); n > 0; --n) {
                const std::size_t at = random() % 4 ? pick(directoryEnd) : pick(bytes.size());
                raw[at] ^= static_cast<std::uint8_t>(1 + pick(255));
            }
            break;
        case 1:  // truncated anywhere
            bytes.resize(pick(bytes.size()));
            break;
        case 2:  // an absurd record count, record length or data offset
        {
            const std::size_t fields[] = {13, 17, 21, 68, 0};
            const std::size_t at = fields[pick(5)];
            if (at == 17 || at == 0) {
                le::PutInt16(raw + at, static_cast<std::int16_t>(absurd[pick(10)]));
            } else {
                le::PutInt32(raw + at, absurd[pick(10)]);
            }
            break;
        }
        case 3:  // an absurd offset or size of a member
            le::PutInt32(raw + kRecordHeaderSize + kArchiveRecordLength * (1 + pick(kMembers)) + 40 + 4 * pick(2),
                         absurd[pick(10)]);
            break;
        case 4:  // a hostile member name
        {
            std::uint8_t* entry = raw + kRecordHeaderSize + kArchiveRecordLength * (1 + pick(kMembers));
            le::PutText(entry, ArchiveMember::kNameWidth, names[pick(std::size(names))]);
            break;
        }
        default:  // a name without its terminator
            std::memset(raw + kRecordHeaderSize + kArchiveRecordLength * (1 + pick(kMembers)), 'A',
                        ArchiveMember::kNameWidth);
            break;
        }
        return bytes;
    }

    // The path below the target of an entry of the machine root's picture; empty for an entry
    // outside it (and for the target folder itself).
    std::string InsideTarget(const std::string& underRoot) const {
        const std::string inside =
            std::filesystem::relative(machine.Root() / underRoot, Host(kTarget)).string();
        return inside.starts_with("..") || inside == "." ? std::string() : inside;
    }

    std::string valid_;
};

TEST_F(UnpackFuzzTest, DamagedArchivesNeverWriteOutsideTheTarget) {
    std::mt19937 random(20040101);
    // Each round pictures the whole machine root twice: the full count is a deep run's.
    const int rounds = test::SampleSize({.deep = 1500, .everyday = 500, .sanitized = 200});
    const auto targetHost = Host(kTarget);
    int unpacked = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(targetHost);
        std::filesystem::create_directories(targetHost);
        Put(kTarget, "KEEP.TXT", "kept");
        Put(kOut, "D.FPR", Damage(random));
        auto outside = Picture(machine.Root());
        std::vector<std::string> names = {"stale"};
        const int result = UnpackFiles("D.FPR", kOut, names, kTarget);

        auto after = Picture(machine.Root());
        std::map<std::string, std::string> inTarget;
        for (auto it = after.begin(); it != after.end();) {
            const std::string inside = InsideTarget(it->first);
            if (inside.empty()) {
                ++it;
            } else {
                inTarget[inside] = it->second;
                it = after.erase(it);
            }
        }
        for (auto it = outside.begin(); it != outside.end();) {
            it = InsideTarget(it->first).empty() ? std::next(it) : outside.erase(it);
        }
        ASSERT_EQ(after, outside) << "something was written outside the target";

        ASSERT_GE(result, 0);
        ASSERT_EQ(names.size(), static_cast<std::size_t>(result));
        ASSERT_EQ(inTarget.size(), 1U + static_cast<std::size_t>(result)) << "only KEEP.TXT and the members";
        if (result == 0) {
            ASSERT_EQ(inTarget.at("KEEP.TXT"), "kept");
            continue;
        }
        ++unpacked;
        for (const std::string& name : names) {
            ASSERT_TRUE(files::IsSafeOutsideName(name)) << name;
            ASSERT_EQ(inTarget.count(text::ToUtf8(name)), 1U) << text::ToUtf8(name);
        }
    }
    EXPECT_GT(unpacked, 0) << "some damage leaves an archive that still unpacks";
    EXPECT_LT(unpacked, rounds);
}

// opens-: checked and unpacked; unpacks-not-loaded-: unpacked, but CheckPackage refuses its
// task record; checked-not-unpacked-: a package of no member; refused-: neither, and the target
// is left as it was.
TEST_F(UnpackFuzzTest, DamagedArchivesOnDisk) {
    const auto targetHost = Host(kTarget);
    for (const test::DamagedFile& file : test::DamagedFiles("packed-archive")) {
        SCOPED_TRACE(file.name);
        std::filesystem::remove_all(targetHost);
        std::filesystem::create_directories(targetHost);
        Put(kTarget, "KEEP.TXT", "kept");
        Put(kOut, "D.FPR", file.bytes);
        const auto outside = Picture(machine.Root());
        const bool checked = file.name.starts_with("opens-") || file.name.starts_with("checked-");
        const bool unpacked = file.name.starts_with("opens-") || file.name.starts_with("unpacks-");

        TaskRecord task;
        task.Name = "BEFORE";
        EXPECT_EQ(CheckPackage("D.FPR", kOut, task), checked ? 1 : 0);
        EXPECT_EQ(task.Name, checked ? "TASK" : "BEFORE");

        std::vector<std::string> names = {"stale"};
        const int result = UnpackFiles("D.FPR", kOut, names, kTarget);
        ASSERT_EQ(names.size(), static_cast<std::size_t>(result));
        auto after = Picture(targetHost);
        EXPECT_EQ(after.at("KEEP.TXT"), "kept");
        if (!unpacked) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(Picture(machine.Root()), outside) << "a refused archive writes nothing";
            continue;
        }
        ASSERT_GT(result, 0);
        EXPECT_EQ(after.size(), 1U + names.size()) << "only KEEP.TXT and the members";
        for (const std::string& name : names) {
            EXPECT_TRUE(files::IsSafeOutsideName(name)) << name;
            EXPECT_EQ(after.count(text::ToUtf8(name)), 1U) << text::ToUtf8(name);
        }
        if (file.name == "opens-valid.FPR") {  // members of 40 and 25 bytes after three records
            const std::size_t data = kRecordHeaderSize + 3 * kArchiveRecordLength;
            EXPECT_EQ(after.at("M0.FHB"), file.bytes.substr(data, 40));
            EXPECT_EQ(after.at("M1.FHB"), file.bytes.substr(data + 40, 25));
        }
    }
}

}  // namespace
}  // namespace qv
