// Sumbrant's block prompt over the shared block writer: the examples of its pages' blocks, a text
// range with a first number only running to the end as a record range does, and LSWJ gone after
// every one.

#include "aggregation/core/unitforms/WriteAggTempBlockFile.h"

#include "aggregation/core/unitforms/tests/UnitFormsFixture.h"
#include "core/blocks/BlockFile.h"
#include "core/blocks/TextLines.h"
#include "core/store/r_open.h"

namespace qv::sumbrant {
namespace {

class WriteAggTempBlockFileTest : public test::UnitFormsTest {
protected:
    int Write(std::string_view typed, std::string_view extension) {
        dialogs.OnForm("TGET_FILE_NAME", [typed = std::string(typed)](ui::TForm& f) {
            EXPECT_EQ(f.Caption(), Gb("写临时文件"));
            test::SetText(f, "Edit", typed);
            test::Click(f, "OK");
        });
        return WriteAggTempBlockFile(extension);
    }
    void AuditBlock(int formulas) {
        std::string text = std::string(kAuditBlockMarker) + "\r\n";
        for (int f = 1; f <= formulas; ++f) text += "F" + std::to_string(f) + "\r\nM" + std::to_string(f) + "\r\n\r\n";
        machine.WriteFile(temp + "LSWJ", text);
    }
    std::string temp = Context().TempFolder;
};

TEST_F(WriteAggTempBlockFileTest, TheBlocksOfThePagesAreNamedAndCut) {
    const std::vector<std::string> marker = {std::string(kAuditBlockMarker)};
    const struct {
        const char* typed;
        int formulas;
        const char* file;
        std::vector<std::string> lines;
    } texts[] = {
        {"ABC,2,3", 4, "ABC.LST", {"//SHGS.$$$", "F2", "M2", "", "F3", "M3", ""}},
        {"ABC", 2, "ABC.LST", {"//SHGS.$$$", "F1", "M1", "", "F2", "M2", ""}},
        {"ABC,3", 4, "ABC.LST", {"//SHGS.$$$", "F3", "M3", "", "F4", "M4", ""}},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.typed);
        AuditBlock(t.formulas);
        ASSERT_EQ(Write(t.typed, kTextBlockExtension), 1);
        EXPECT_EQ(ReadTextLines(t.file, temp), t.lines);
        EXPECT_FALSE(std::filesystem::exists(Host(temp + "LSWJ")));
    }

    // Drive C: is refused; A: takes the records from the second on with the block's kind.
    AuditBlock(1);
    EXPECT_EQ(Write("C:ABC", kTextBlockExtension), 0);
    EXPECT_EQ(Said(), std::vector<std::string>{"指定错"});
    EXPECT_FALSE(std::filesystem::exists(Host(temp + "LSWJ")));
    machine.Drive('A');
    test::WriteRecords(temp, "LSWJ", 52, {"R1", "R2", "R3", "R4", "R5"}, 11, 1);
    ASSERT_EQ(Write("A:XYZ,2", kRecordBlockExtension), 1);
    r_open block("XYZ.BLK", "A:\\", kAccessRead);
    ASSERT_TRUE(block.IsOpen());
    EXPECT_EQ(block.RecordCount(), 4);
    EXPECT_EQ(block.GetUserInt(kBlockKindUserInt), 11);
    std::uint8_t first[52];
    ASSERT_EQ(block.ReadRecord(1, first), 52);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first)), "R2");
    EXPECT_FALSE(std::filesystem::exists(Host(temp + "LSWJ")));
}

}  // namespace
}  // namespace qv::sumbrant
