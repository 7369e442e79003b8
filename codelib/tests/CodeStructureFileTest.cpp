// The code structure as its page saves it: the checks naming the first faulty row, DMJG.QVF of
// 56-byte records, BT.FHB renumbered only when the number of fields changes, a failed write
// leaving both files, more fields than the page holds reported.

#include "codelib/CodeStructureFile.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/context/TaskContext.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/MachineRoot.h"
#include "testing/ReadFaultSweep.h"
#include "testing/MessageScript.h"
#include "testing/RefusedFiles.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

// Checks how a code structure is validated, saved and loaded, and how its save carries over to the
// table directory BT.FHB. Field builds the rows; the fixture lays down a directory of two tables
// with an undefined slot between them, numbered for three code fields. Saving a structure with
// another field count has to change both files, and the failure tests rely on this by going from
// three fields to one. They compare raw file contents afterwards, so a half-done save shows up.
CodeStructureRecord Field(const char* utf8Name, int width, int enumerable) {
    CodeStructureRecord field;
    field.Name = Gb(utf8Name);
    field.Width = static_cast<std::int16_t>(width);
    field.EnumerableDigits = static_cast<std::int16_t>(enumerable);
    return field;
}

class CodeStructureFileTest : public test::MachineRootTest {
protected:
    // ValueB follows ValueA by the number of code fields: 1 + 3 = 4 for the first table and 7 + 3
    // = 10 for the third.
    void SetUp() override {
        test::MakeUnitTaskCurrent();
        TableParamRecord a = test::BaseTable("甲表", 3, 2);
        a.ValueA = 1;
        a.ValueB = 4;
        TableParamRecord b = test::BaseTable("乙表", 2, 2);
        b.ValueA = 7;
        b.ValueB = 10;
        test::WriteBaseTables({a, TableParamRecord{}, b});
        // The directory must exist before it can be opened for update, so this follows
        // WriteBaseTables. User integer 2 records the field count it is numbered for, which a
        // later save compares with the new count.
        r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessUpdate);
        directory.SetUserInt(2, 3);
    }
    // Runs even when an assertion ends a test early, so an armed failure does not reach the next
    // test.
    void TearDown() override { files::FaultInjector::Clear(); }

    // Reads the directory afresh from disk and returns the field count through the parameter, so
    // callers must look at that variable after the call.
    static std::vector<TableParamRecord> Directory(std::int32_t& userInt2) {
        r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessRead);
        userInt2 = directory.GetUserInt(2);
        std::vector<TableParamRecord> tables;
        std::vector<std::uint8_t> bytes(kTableParamLength);
        for (std::int32_t n = 1; n <= directory.RecordCount(); ++n) {
            EXPECT_EQ(directory.ReadRecord(n, bytes.data()), kTableParamLength);
            tables.push_back(TableParamRecord::Decode(bytes.data()));
        }
        return tables;
    }
};

TEST_F(CodeStructureFileTest, ChecksNameTheFirstFaultyRow) {
    struct Case {
        std::vector<CodeStructureRecord> fields;
        // Counted from 1, with 0 and an empty message when the structure is sound.
        int row;
        const char* message;
    };
    // Widths of 0 and 41 are refused. The enumerable part may not exceed the field's own width (3
    // of 2), nor 8 even in a field 12 wide, nor be negative.
    const Case cases[] = {
        {{Field("代码", 6, 2), Field("名称", 20, 0), Field("类型", 2, 2)}, 0, ""},
        {{Field("代码", 6, 2), Field("名称", 0, 0)}, 2, "第(2)行位数错"},
        {{Field("代码", 41, 0)}, 1, "第(1)行位数错"},
        {{Field("代码", 6, 2), Field("名称", 20, 0), Field("类型", 2, 3)}, 3, "第(3)行可枚举部分错"},
        {{Field("代码", 12, 9)}, 1, "第(1)行可枚举部分错"},  // a meaning's code holds 8
        {{Field("代码", 12, -1)}, 1, "第(1)行可枚举部分错"},
    };
    for (const Case& c : cases) {
        const StructureFault fault = CheckCodeStructure(c.fields);
        EXPECT_EQ(fault.Row, c.row) << c.message;
        EXPECT_EQ(text::ToUtf8(fault.Message), c.message);
    }
}

TEST_F(CodeStructureFileTest, ThreeFieldsSavedAndTheDirectoryRenumberedOnlyWhenTheCountChanges) {
    const std::vector<CodeStructureRecord> fields = {Field("代码", 6, 2), Field("名称", 20, 0), Field("类型", 2, 2)};
    ASSERT_TRUE(SaveCodeStructure(fields));
    {
        r_open file(kCodeStructureFile, Context().ParaFolder, kAccessRead);
        EXPECT_EQ(file.RecordLength(), 56);
        EXPECT_EQ(file.RecordCount(), 3);
        EXPECT_EQ(file.FieldCount(), 0);
    }
    const std::vector<CodeStructureRecord> read = ReadCodeStructure(kAccessRead, 50);
    ASSERT_EQ(read.size(), 3U);
    EXPECT_EQ(read[1].Name, Gb("名称"));
    EXPECT_EQ(read[2].EnumerableDigits, 2);
    // Positions count from 1. The second field has 0 enumerable digits and is left out, which
    // gives 1 and 3.
    EXPECT_EQ(EnumerableFields(read), (std::vector<int>{1, 3}));
    std::int32_t codeFields = 0;
    EXPECT_EQ(Directory(codeFields)[2].ValueB, 10);  // laid out for 3 fields already: untouched
    EXPECT_EQ(codeFields, 3);

    // A fourth field moves each table's ValueB up by one, from 4 to 5 and from 10 to 11, and the
    // stored count goes to 4 with it.
    std::vector<CodeStructureRecord> four = fields;
    four.push_back(Field("地区", 6, 0));
    ASSERT_TRUE(SaveCodeStructure(four));
    const std::vector<TableParamRecord> tables = Directory(codeFields);
    EXPECT_EQ(codeFields, 4);
    ASSERT_EQ(tables.size(), 3U);
    EXPECT_EQ(tables[0].ValueB, 5);
    EXPECT_EQ(tables[1].ValueB, 4);  // the undefined slot too
    EXPECT_EQ(tables[2].ValueB, 11);
    EXPECT_EQ(tables[2].MainTitle, Gb("乙表"));
}

TEST_F(CodeStructureFileTest, AFailedWriteLeavesBothFiles) {
    ASSERT_TRUE(SaveCodeStructure({Field("代码", 6, 0), Field("名称", 20, 0), Field("类型", 2, 2)}));
    const std::string structure = machine.ReadFile("C:\\T.QF3\\PARA\\DMJG.QVF");
    const std::string directory = machine.ReadFile("C:\\T.QF3\\PARA\\BT.FHB");
    // Fails the first write, then the second, and so on, to break the save at successive points.
    // Once nth exceeds the number of writes the save needs, it succeeds and the loop ends, since
    // the files have then rightly changed.
    for (int nth = 1; nth <= 6; ++nth) {
        files::FaultInjector::FailNth(files::FileOp::Write, nth);
        const bool saved = SaveCodeStructure({Field("代码", 8, 0)});
        files::FaultInjector::Clear();
        if (saved) break;
        EXPECT_EQ(machine.ReadFile("C:\\T.QF3\\PARA\\DMJG.QVF"), structure) << nth;
        EXPECT_EQ(machine.ReadFile("C:\\T.QF3\\PARA\\BT.FHB"), directory) << nth;
    }
}

// A table directory that is there but refused is no task without tables: saving a structure of
// another field count over it would leave its tables numbered for the old one. It is named, and
// neither file changes.
// The structure and the directory's renumbered first fields go in place as one: a power cut at
// any step leaves both old or both new.
TEST_F(CodeStructureFileTest, ASaveCutAtAnyStepLeavesBothFilesOldOrNew) {
    ASSERT_TRUE(SaveCodeStructure({Field("代码", 6, 0), Field("名称", 20, 0), Field("类型", 2, 2)}));
    const std::string para = Context().ParaFolder;
    // Taken after the three-field save, so each cut starts from the same old pair of files.
    const test::FolderImage image(machine.Host(para));
    test::CrashSweep sweep;
    sweep.reset = [&] { image.Restore(); };
    // The result is dropped because a cut save is judged by the files it leaves. Going from three
    // fields to one makes both files change, without which old and new could not be mixed.
    sweep.run = [] { (void)SaveCodeStructure({Field("代码", 8, 0)}); };
    sweep.files = [&] { return test::FolderBytes(machine, para); };
    sweep.folders = {para};
    const int cuts = test::RunCrashSweep(sweep);
    // Guards against a sweep that passes because it found hardly any steps to cut.
    EXPECT_GT(cuts, 4);
    std::printf("code structure save: %d cut points\n", cuts);
}

TEST_F(CodeStructureFileTest, ARefusedTableDirectoryIsNamedAndNothingIsSaved) {
    ASSERT_TRUE(SaveCodeStructure({Field("代码", 6, 0), Field("名称", 20, 0), Field("类型", 2, 2)}));
    const std::string structure = machine.ReadFile("C:\\T.QF3\\PARA\\DMJG.QVF");
    const std::string whole = machine.ReadFile("C:\\T.QF3\\PARA\\BT.FHB");
    // Each case puts its own bytes in place of the directory, derived from the sound one, or makes
    // the reads fail.
    for (const test::RefusedFileCase& c : test::RefusedFileCases(whole, kTableParamLength)) {
        SCOPED_TRACE(c.what);
        machine.WriteFile("C:\\T.QF3\\PARA\\BT.FHB", c.bytes);
        test::MessageScript messages;
        messages.AcceptNotices();
        // Both flags start opposite to what is expected, so a save that never sets them cannot
        // pass.
        bool refused = false;
        bool saved = true;
        {
            // Lives only for the save; the checks below have to read the files again.
            const test::ReadsFailing failing(c.failReads);
            saved = SaveCodeStructure({Field("代码", 8, 0)}, &refused);
        }
        EXPECT_FALSE(saved);
        EXPECT_TRUE(refused);
        // Exactly one notice is expected, and its wording depends on whether the file is damaged
        // or merely could not be read.
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{test::RefusedFileMessage("C:\\T.QF3\\PARA\\BT.FHB", c.damaged)});
        EXPECT_EQ(machine.ReadFile("C:\\T.QF3\\PARA\\DMJG.QVF"), structure);
        // Compared with the case's own bytes, not the sound ones: the refused file is neither
        // repaired nor replaced.
        EXPECT_EQ(machine.ReadFile("C:\\T.QF3\\PARA\\BT.FHB"), c.bytes);
    }
}

TEST_F(CodeStructureFileTest, MoreFieldsThanThePageHoldsAreReported) {
    std::vector<CodeStructureRecord> many;
    // Saving takes 45 fields; the limit of 40 applies when loading for the page, which cuts the
    // list and sets TooMany so that the loss is not silent.
    for (int i = 0; i < 45; ++i) many.push_back(Field("字段", 2, 0));
    ASSERT_TRUE(SaveCodeStructure(many));
    const CodeStructureLoad load = LoadCodeStructureForEditing();
    EXPECT_TRUE(load.TooMany);
    EXPECT_EQ(load.Fields.size(), 40U);
}

}  // namespace
}  // namespace qv
