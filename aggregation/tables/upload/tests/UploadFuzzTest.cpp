// Damaged upload files and damaged text from elsewhere: the input and the text reader never read
// beyond what a file holds and store nothing of what they refuse (the sanitizer tree watches).

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "aggregation/tables/data/UploadFile.h"
#include "aggregation/tables/upload/ValueText.h"
#include "aggregation/tables/upload/tests/UploadFixture.h"
#include "core/progress/Progress.h"
#include "platform/text/RecordBytes.h"
#include "core/store/RecordFileFormat.h"
#include "testing/DamagedFiles.h"
#include "testing/TextMutation.h"

namespace qv {
namespace {

using test::kRunData;
using test::kUploadOut;

// Damages valid upload files and valid text, then hands them to the readers under test. The file
// test patches chosen fields and then random bytes, writes the results over unit 1's two uploads
// and leaves the verdict to InputAndCheck. The text test needs no files: it compares the value
// array before and after each parse.
class UploadFuzzTest : public test::UploadFixture {
protected:
    // Overwrites four bytes in place with no range check, so at + 4 must not pass the end of the
    // string.
    static void PutInt32At(std::string& file, std::size_t at, std::int32_t value) {
        le::PutInt32(reinterpret_cast<std::uint8_t*>(file.data() + at), value);
    }
    // Counts back from the end of the header: n = 2 starts 8 bytes before it, n = 3 starts 12
    // bytes before it.
    static void PutUserInt(std::string& file, int n, std::int32_t value) { PutInt32At(file, kRecordHeaderSize - 4 * n, value); }
    static void PutRecordCount(std::string& file, std::int32_t value) { PutInt32At(file, 13, value); }
    static void PutDoubleAt(std::string& file, std::size_t at, double value) {
        le::PutDouble(reinterpret_cast<std::uint8_t*>(file.data() + at), value);
    }
    std::string OutPath(std::string_view name) const { return std::string(kUploadOut) + std::string(name); }
    // Reads unit 1's A and B uploads; true when each refused file left the unit's data as it was.
    void InputAndCheck(const std::string& valuesBefore, const std::string& floatingBefore) {
        NoProgress quiet;
        const UploadInput input = ReadUploadSet(kUploadOut, Units({1}), {1, 2}, {}, 3, quiet);
        for (const std::string& refused : input.Refused) {
            // Only tables 1 and 2 of unit 1 are asked for, so a refused name other than U1.03A is
            // taken as the B upload.
            if (refused == "U1.03A") {
                ASSERT_EQ(Bytes("HZBDATA.03A"), valuesBefore);
            } else {
                ASSERT_EQ(Bytes("HZBF001.03B"), floatingBefore);
            }
        }
        if (input.Refused.empty()) {
            ASSERT_TRUE(messages.Shown().empty());
        } else {
            // One notice covers the whole input, even when both uploads are refused.
            ASSERT_EQ(messages.Shown().size(), 1u);
        }
        // Without this the next call would count this call's notice as well.
        messages.Clear();
    }
};

TEST_F(UploadFuzzTest, DamagedUploadsAreRefusedWholeOrReadWithinTheirShape) {
    messages.AcceptNotices();
    ASSERT_TRUE(UploadFile::WriteFixed("U1.03A", kUploadOut, 2, 3, UnitCells(5)));
    machine.WriteFile(OutPath("U1.03B"), Bytes("HZBF001.03B"));
    const std::string validFixed = Out("U1.03A");
    const std::string validFloating = Out("U1.03B");

    // The header fields a reader relies on, set to what a damaged or hostile file holds.
    const std::int32_t extremes[] = {0, -1, -8, 1, 7, 0x10000, 0x7fffffff, std::numeric_limits<std::int32_t>::min()};
    for (std::int32_t value : extremes) {
        for (int field : {2, 3}) {
            SCOPED_TRACE(value);
            // Each pass starts again from the valid bytes, so a file carries one damaged field at
            // a time.
            std::string fixed = validFixed;
            PutUserInt(fixed, field, value);
            machine.WriteFile(OutPath("U1.03A"), fixed);
            std::string floating = validFloating;
            PutUserInt(floating, field, value);
            machine.WriteFile(OutPath("U1.03B"), floating);
            // Both snapshots are read afresh for each call, because a damaged file that was
            // accepted earlier may already have changed the unit's data.
            InputAndCheck(Bytes("HZBDATA.03A"), Bytes("HZBF001.03B"));
        }
        std::string fixed = validFixed;
        PutRecordCount(fixed, value);
        machine.WriteFile(OutPath("U1.03A"), fixed);
        std::string floating = validFloating;
        PutInt32At(floating, 96 + 61, value);  // the group field of the first record
        machine.WriteFile(OutPath("U1.03B"), floating);
        InputAndCheck(Bytes("HZBDATA.03A"), Bytes("HZBF001.03B"));
    }
    std::string notNumber = validFixed;
    PutDoubleAt(notNumber, 96 + 8, std::numeric_limits<double>::quiet_NaN());
    machine.WriteFile(OutPath("U1.03A"), notNumber);
    // Three bytes short, so the file ends in the middle of its last data.
    machine.WriteFile(OutPath("U1.03B"), validFloating.substr(0, validFloating.size() - 3));
    InputAndCheck(Bytes("HZBDATA.03A"), Bytes("HZBF001.03B"));

    // A fixed seed repeats the same damage on every run. The generator's state carries over from
    // round to round, so reproducing round 250 means running the ones before it too.
    std::mt19937 random(54143);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        machine.WriteFile(OutPath("U1.03A"), test::DamagedCopy(validFixed, 96, random));
        machine.WriteFile(OutPath("U1.03B"), test::DamagedCopy(validFloating, 96, random));
        InputAndCheck(Bytes("HZBDATA.03A"), Bytes("HZBF001.03B"));
    }
}

TEST_F(UploadFuzzTest, DamagedTextIsReadWholeOrNotAtAll) {
    std::string valid;
    ASSERT_FALSE(FormatValueText(3, 4, std::vector<double>{1, 2.5, -3, 4e6, 5, 6, 7, 8, 9, 10, 11, 12.75}, {}, 10, valid).Stopped());
    const std::string commas = "1,2.5,-3,4e6\n5,6,7,8\n9,10,11,12.75\n";
    std::mt19937 random(54144);
    for (int round = 0; round < 3000; ++round) {
        // The explicit length 11 is needed because the alphabet begins with a NUL, at which a
        // plain C string would end and leave it empty. Even rounds damage the formatted text, odd
        // rounds the comma text.
        std::string text = test::MutatedText(round % 2 == 0 ? valid : commas, std::string("\0,.-+e 1\n\xb5\xa1", 11), random);
        // Six rounds get a 1 MiB run in the middle: spaces at 0, 1000 and 2000, nines at 500, 1500
        // and 2500.
        if (round % 500 == 0) text.insert(text.size() / 2, std::string(1 << 20, round % 1000 == 0 ? ' ' : '9'));
        // 1e400 is beyond the largest double, about 1.8e308, so converting it overflows.
        if (round % 7 == 0) text += "1e400";
        SCOPED_TRACE(round);
        // No number in the source texts is -7, so a cell stored before a refusal shows up in the
        // comparison.
        const std::vector<double> before(12, -7.0);
        std::vector<double> values = before;
        const ValueTextStop stop = ParseValueText(text, 3, 4, 10, values);
        if (stop.Stopped()) {
            ASSERT_EQ(values, before);
            // Rows are reported from 1. The column has only an upper bound here, so a 0 would
            // pass.
            ASSERT_GE(stop.Row, 1);
            ASSERT_LE(stop.Row, 3);
            ASSERT_LE(stop.Column, 4);
        }
        // Runs after refusals too, where the cells still hold -7; after an accepted text it
        // catches an infinity or NaN that was stored.
        for (double v : values) ASSERT_TRUE(std::isfinite(v));
    }
}

}  // namespace
}  // namespace qv
