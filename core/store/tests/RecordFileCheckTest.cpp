// A record file looked at before it is sent: whole only when a reader takes it whole, and the
// refusal names the first file that is not.

#include <string>
#include <vector>

#include "core/store/RecordFileCheck.h"
#include "core/store/tests/RecordFileFixture.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using test::kTempFolder;
using test::Le16;

// Builds record files in the temp folder, damages their bytes, and compares the state
// CheckRecordFile returns and the message RefuseUnwholeRecordFiles builds. Files are made through
// the fixture and rewritten raw, so each case differs from a valid file only in its chosen damage.
// Injected faults are static state shared between tests, so teardown clears them.
class RecordFileCheckTest : public test::RecordFileFixture {
protected:
    void TearDown() override {
        // Cleared before the base teardown, so a fault still armed cannot reach its file work.
        files::FaultInjector::Clear();
        RecordFileFixture::TearDown();
    }
};

TEST_F(RecordFileCheckTest, AFileIsWholeOnlyWhenAReaderTakesItWhole) {
    MakeFile(kTempFolder, "GOOD.DAT", 40, 20);
    const std::string good = Raw(kTempFolder, "GOOD.DAT");
    // Replaces bytes 2 to 11, the signature, in a copy; good itself must stay intact for the later
    // cases.
    const std::string overwritten = std::string(good).replace(2, 10, "XXXXXXXXXX");
    const struct {
        const char* what;
        std::string bytes;
        RecordFileState state;
    } cases[] = {
        {"whole", good, RecordFileState::Whole},
        {"longer than its count", good + std::string(40, 'x'), RecordFileState::Whole},
        {"cut to 560 bytes", good.substr(0, 560), RecordFileState::Damaged},
        {"one byte short", good.substr(0, good.size() - 1), RecordFileState::Damaged},
        {"signature overwritten", overwritten, RecordFileState::Damaged},
        {"record length 0", std::string(good).replace(17, 2, Le16(0)), RecordFileState::Damaged},
        {"cut inside the header", good.substr(0, 50), RecordFileState::Damaged},
        {"empty", "", RecordFileState::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutRaw(kTempFolder, "CASE.DAT", c.bytes);
        EXPECT_EQ(CheckRecordFile(PathOf(kTempFolder, "CASE.DAT")), c.state);
        EXPECT_EQ(Raw(kTempFolder, "CASE.DAT"), c.bytes) << "looked at, never written";
    }
    EXPECT_EQ(CheckRecordFile(PathOf(kTempFolder, "NONE.DAT")), RecordFileState::Missing);
    // Armed only after the table, since the next read fails: the same intact bytes now give
    // Unread, not Damaged.
    files::FaultInjector::FailNth(files::FileOp::Read, 1);
    EXPECT_EQ(CheckRecordFile(PathOf(kTempFolder, "GOOD.DAT")), RecordFileState::Unread);
}

TEST_F(RecordFileCheckTest, TheRefusalNamesTheFirstFileThatIsNotWhole) {
    MakeFile(kTempFolder, "A.DAT", 16, 3);
    MakeFile(kTempFolder, "B.DAT", 16, 3);
    // 100 bytes keep the 96-byte header but not the three records it counts.
    PutRaw(kTempFolder, "B.DAT", Raw(kTempFolder, "B.DAT").substr(0, 100));
    const std::string verb = Gb("传送");
    EXPECT_EQ(RefuseUnwholeRecordFiles(kTempFolder, {"A.DAT"}, verb), "");
    EXPECT_EQ(text::ToUtf8(RefuseUnwholeRecordFiles(kTempFolder, {"A.DAT", "B.DAT", "C.DAT"}, verb)), "(B.DAT)文件已损坏,没有传送");
    // List order decides, not the kind of fault: C.DAT was never made and comes first, so its
    // message wins over damaged B.DAT.
    EXPECT_EQ(text::ToUtf8(RefuseUnwholeRecordFiles(kTempFolder, {"C.DAT", "B.DAT"}, Gb("卸出"))), "(C.DAT)不能读,没有卸出");
}

}  // namespace
}  // namespace qv
