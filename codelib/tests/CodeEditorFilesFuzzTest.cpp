// Damaged files of the code editor and the meanings page: FILEGRID.$$$ items, clip files pasted
// into a work copy and into a meaning list, a code structure. Seeded damaged copies of valid
// files; no crash (the sanitizer build sees any overrun) and what is taken obeys the limits.

#include <random>

#include <gtest/gtest.h>

#include "codelib/CodeLibraryLayout.h"
#include "codelib/CodeLibraryRows.h"
#include "codelib/CodeStructureFile.h"
#include "codelib/MeaningList.h"
#include "codelib/tests/CodeLibraryFixture.h"
#include "core/clipfiles/ParaClipFile.h"
#include "core/context/TaskContext.h"
#include "platform/text/Gb2312.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

// Feeds damaged copies of valid files to the readers behind the grid command, the two clip pastes
// and the structure load, this many rounds per test. A round writes one damaged file, runs the
// reader on it and checks the limits on what was taken. The fixture sets up the task and its
// three-field structure first, because the layout is worked out from them.
constexpr int kRounds = 300;

class CodeEditorFilesFuzzTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent();
        test::WriteCodeStructure({{"代码", 6, 0}, {"名称", 20, 0}, {"类型", 2, 2}});
        layout = CodeLibraryLayout::OfCurrentTask();
    }
    std::string Temp(const char* name) const { return Context().TempFolder + name; }
    CodeLibraryLayout layout;
    // A fixed seed makes a failing round repeatable; an added or moved draw changes the damage in
    // the rounds after it.
    std::mt19937 random{20041231};
};

TEST_F(CodeEditorFilesFuzzTest, DamagedGridCommandFiles) {
    // The last code has 13 characters, so even an undamaged copy tests the limit of 8.
    const std::string valid = "3\r\nInsert\r\nAll\r\n01," + Gb("工业") + "\r\n02,b\r\n0300000000000,c\r\n";
    for (int round = 0; round < kRounds; ++round) {
        machine.WriteFile(Temp("FILEGRID.$$$"), test::DamagedCopy(valid, 12, random));
        // Every third round starts one record below the maximum, where the three items cannot all
        // fit.
        std::vector<CodeMeaningRecord> list(round % 3 == 0 ? kMaxCodeMeanings - 1 : 2, CodeMeaningRecord{"01", "x"});
        bool replaced = false;
        // The third argument cycles through 1 to 4, so lists of two records are also given 3 and
        // 4.
        TakeGridCommandFile(Temp("FILEGRID.$$$"), list, 1 + round % 4, replaced);
        ASSERT_LE(list.size(), static_cast<std::size_t>(kMaxCodeMeanings));
        for (const CodeMeaningRecord& r : list) {
            ASSERT_LE(r.Code.size(), 8U);
            ASSERT_LE(r.Meaning.size(), 30U);
        }
    }
}

TEST_F(CodeEditorFilesFuzzTest, DamagedClipFilesPastedIntoAWorkCopyAndAMeaningList) {
    // The records cover a full row, an empty middle field, and one with more separators than the
    // three columns need.
    const std::string valid = EncodeParaClip(1, 1, {"K001|" + Gb("单位") + "|01", "K002||02", "|||||"});
    const std::vector<int> widths = {6, 20, 2};
    // A clip cut inside a record is said damaged.
    test::MessageScript messages;
    messages.AcceptNotices();
    for (int round = 0; round < kRounds; ++round) {
        machine.WriteFile(Temp("DMBJ.@@@"), test::DamagedCopy(valid, kParaClipHeaderSize, random));
        // The work copy is rewritten with three units each round; otherwise earlier pastes would
        // upset the count of 3 + k below.
        test::WriteCodeLibrary(Context().CodeFolder, "DAT.$$$", layout, test::NumberedUnits(3));
        r_open work("DAT.$$$", Context().CodeFolder, kAccessUpdate);
        const std::int32_t k = PasteClipRecords(work, 2, 3, layout.Positions, widths, Temp("DMBJ.@@@"));
        ASSERT_GE(k, 0);
        ASSERT_EQ(work.RecordCount(), 3 + k);
        std::vector<std::uint8_t> record(work.RecordLength());
        for (std::int32_t n = 1; n <= work.RecordCount(); ++n) {
            ASSERT_EQ(work.ReadRecord(n, record.data()), work.RecordLength());
            // The byte just after each field must stay zero, such as the one six past the start of
            // the first field; an overlong clip value would overwrite it.
            for (int c = 0; c < 3; ++c) ASSERT_EQ(record[static_cast<std::size_t>(layout.Positions[c] + widths[c])], 0);
        }
        std::vector<CodeMeaningRecord> list;
        PasteMeaningClip(Temp("DMBJ.@@@"), list, 1, 2);
        for (const CodeMeaningRecord& r : list) ASSERT_LE(r.Code.size(), 2U);
    }
}

TEST_F(CodeEditorFilesFuzzTest, DamagedCodeStructures) {
    const std::string path = Context().ParaFolder + "DMJG.QVF";
    // Read once before the loop, so each round damages the valid file and not the previous round's
    // result.
    const std::string valid = machine.ReadFile(path);
    for (int round = 0; round < kRounds; ++round) {
        machine.WriteFile(path, test::DamagedCopy(valid, 96, random));
        const CodeStructureLoad load = LoadCodeStructureForEditing();
        ASSERT_LE(load.Fields.size(), static_cast<std::size_t>(kMaxStructureFields));
        const StructureFault fault = CheckCodeStructure(load.Fields);
        const CodeLibraryLayout l = CodeLibraryLayout::Of(load.Fields);
        // Fields that pass the check must give a usable layout. For faulty or empty ones the
        // layout is still computed, but it only has to get through without a crash.
        if (fault.Row == 0 && !load.Fields.empty()) {
            ASSERT_TRUE(l.Usable());
        }
    }
}

}  // namespace
}  // namespace qv
