// The source copies as the aggregation program makes them: its tasks (its own from the context,
// the per-unit program's from a long CONFIG.QVF), the code tab without the print format, blocks
// of every kind read whole or refused, and single-table formula files.

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "core/blocks/BlockFile.h"
#include "core/blocks/FormulaSource.h"
#include "core/blocks/ItemKind.h"
#include "core/blocks/ParameterSource.h"
#include "core/blocks/SourceTasks.h"
#include "core/blocks/tests/SourceFixture.h"
#include "core/layout/CodeStructure.h"
#include "testing/SampleSize.h"

namespace qv {
namespace {

using Lines = std::vector<std::string>;

// Puts the shared fixture into the state of the aggregation program. The context holds only the
// aggregation task and its folders, so a per-unit folder seen in a test must have come from the
// per-unit task list.
class AggregationProfileTest : public test::SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        messages.AcceptNotices();
        TaskContext& context = Context();
        context.CurrentTask = hz;
        context.CurrentYearText = "2005";
        context.ParaFolder = test::kHzPara;
        context.SingFolder = test::kHzSing;
        // Blanked so that a per-unit folder wrongly taken from the context would show up as empty
        // in the expectations.
        context.JstjFolder.clear();
        context.AnalFolder.clear();
        // Has to come last: Current copies the context and reads the other list at this moment. A
        // test that changes either one later must call it again.
        tasks = SourceTasks::Current(kAggTaskList);
    }

    test::MessageScript messages;
    SourceTasks tasks;
};

TEST_F(AggregationProfileTest, ItsOwnTaskComesFromTheContextAndThePerUnitTaskFromItsWholeList) {
    EXPECT_EQ(tasks.Program, kAggTaskList);
    EXPECT_EQ(tasks.Agg.FolderId, "HZ1");
    EXPECT_EQ(tasks.AggPara, test::kHzPara);
    EXPECT_EQ(tasks.AggSing, test::kHzSing);
    EXPECT_EQ(tasks.Unit.FolderId, "ABC");
    EXPECT_EQ(tasks.UnitPara, test::kAbcPara);

    // 300 tasks, the current one far past any fixed room.
    std::vector<std::string> records;
    for (int i = 1; i <= 300; ++i) {
        records.push_back(test::Encoded(test::MakeTask("任务", 'C', "T" + std::to_string(i), kPeriodMonthly, "2001")));
    }
    // The 250 goes into the file's header as the current task number, which is why T250 is
    // expected below and not the first or last of the 300 records.
    test::WriteRecords("C:\\QV3\\", "CONFIG.QVF", kTaskRecordLength, records, 250, 1);
    tasks = SourceTasks::Current(kAggTaskList);
    EXPECT_EQ(tasks.Unit.FolderId, "T250");
    EXPECT_EQ(tasks.UnitPara, "C:\\T250.QF3\\PARA\\");
    EXPECT_EQ(tasks.AggPara, test::kHzPara);

    // No per-unit task list: that side lists nothing.
    std::filesystem::remove(machine.Drive('C') / "QV3" / "CONFIG.QVF");
    // The aggregation side still comes from the context; only the per-unit side loses its source,
    // and its empty folder makes TableListRows return before it opens anything.
    tasks = SourceTasks::Current(kAggTaskList);
    EXPECT_TRUE(tasks.UnitPara.empty());
    EXPECT_TRUE(TableListRows(tasks, kSourceBaseTables).empty());
}

TEST_F(AggregationProfileTest, TheCodeTabHasNoPrintFormatRowAndSimpleTablesNoVerticalHeader) {
    // The first field keeps its default values and gets no row. The second then shows that the
    // number reported is the field's place in the structure, 2, although it is the first meaning
    // listed.
    std::vector<CodeStructureRecord> fields(2);
    fields[1].Name = Gb("行业");
    fields[1].EnumerableDigits = 2;
    test::WriteItems(test::kAbcPara, "DMJG.QVF", kCodeStructureLength, fields);
    std::vector<int> numbers;
    EXPECT_EQ(CodeSourceRows(tasks, numbers), (Lines{Gb(" 分户表代码结构"), Gb(" 汇总表运行单位"), Gb(" 代码字段含义---行业")}));
    EXPECT_EQ(numbers, std::vector<int>{2});
    // Each case is a choice and the file it must name; a null name means that the choice must give
    // no file. Row 2 is the running units here because the print format row is absent, and the
    // third case takes its suffix 002 from the field number, not from row 3.
    const struct {
        int kind, header, row, field;
        const char* name;
        std::string_view folder;
    } cases[] = {
        {kSourceCode, 0, 1, 0, "DMJG.QVF", test::kAbcPara},
        {kSourceCode, 1, 2, 0, "YXDW.QVH", test::kHzPara},
        {kSourceCode, 0, 3, 2, "DMJG.002", test::kAbcPara},
        {kSourceSimpleTables, 0, 1, 0, "JBBHBT.001", test::kAbcJstj},
        {kSourceSimpleTables, 1, 1, 0, nullptr, {}},
    };
    for (const auto& c : cases) {
        const auto file = SourceFileOf(tasks, {c.kind, c.header, c.row, c.field, {}});
        if (c.name == nullptr) {
            EXPECT_FALSE(file) << c.kind << " " << c.row;
            continue;
        }
        ASSERT_TRUE(file) << c.name;
        EXPECT_EQ(file->Name, c.name);
        EXPECT_EQ(file->Folder, c.folder);
        EXPECT_EQ(file->Program, kAggTaskList);
    }
}

// Blocks of every kind, length and text position, with random bytes: each is read whole with
// its texts inside its records and the page's width, or refused with the one message.
TEST_F(AggregationProfileTest, BlocksOfEveryKindAreReadWholeOrRefused) {
    // A fixed seed repeats the same sequence of blocks on each run, so a failing combination comes
    // back.
    std::mt19937 random(48);
    const int samples = test::SampleSize({4000, 600, 150});
    const std::string temp(test::kTemp);
    for (int i = 0; i < samples; ++i) {
        const int kind = static_cast<int>(random() % 16);
        const int length = 1 + static_cast<int>(random() % 300);
        // Positions run from -20 to 319 and lengths from 1 to 300, so text positions fall before,
        // inside and past the record.
        const int position = static_cast<int>(random() % 340) - 20;
        const int count = 1 + static_cast<int>(random() % 4);
        std::vector<std::string> records;
        for (int r = 0; r < count; ++r) {
            std::string bytes(static_cast<std::size_t>(length), '\0');
            // About a quarter of the bytes are forced to zero, so texts often contain NULs beside
            // arbitrary bytes that need not form whole characters.
            for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? 0 : random() % 256);
            records.push_back(bytes);
        }
        // Kind and position travel in the header's user integers, from which ReadSourceItems must
        // recover them.
        test::WriteRecords(temp, "FUZZ.BLK", length, records, kind, position);
        for (const int program : {kUnitTaskList, kAggTaskList}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " length " + std::to_string(length) + " position " +
                         std::to_string(position) + " program " + std::to_string(program));
            // Cleared for each program, so that the message count below belongs to this one read.
            messages.Clear();
            ParameterSourceFile file{"FUZZ.BLK", temp, kItemNone, true};
            file.Program = program;
            const std::optional<SourceItems> items = ReadSourceItems(file);
            if (!items) {
                // A refusal must be said exactly once and name the whole path; a silent nullopt
                // would mean missing or empty, and this file is neither.
                ASSERT_EQ(messages.Shown().size(), 1u);
                EXPECT_EQ(messages.Shown()[0].Trimmed(), Gb("(C:\\QV3\\TEMP\\FUZZ.BLK)文件已损坏"));
                continue;
            }
            EXPECT_TRUE(messages.Shown().empty());
            ASSERT_EQ(items->Records.size(), static_cast<std::size_t>(count));
            // For a kind the aggregation program does not know, the header's text position must be
            // ignored and the text taken from byte 1, even when that position lies outside the
            // record.
            if (program == kAggTaskList && !AggregationBlockKind(kind)) {
                EXPECT_EQ(items->ItemKind, kItemNone);
                EXPECT_EQ(items->TextPosition, 1);
            }
            for (int target : {kItemColumns, kItemRows}) {
                for (int caller : {kSourceAggregationTables, kSourceSingleTables}) {
                    const CopyShape shape{caller, target, kSourceBlocks, 6};
                    for (std::size_t k = 0; k < items->Records.size(); ++k) {
                        const std::vector<std::string> cells = ItemCells(*items, k, shape);
                        ASSERT_FALSE(cells.empty());
                        // With All the number of cells depends on the item kind, so it is only
                        // required not to be zero. With One there must be a single text, at most
                        // 41 bytes for a column item and 61 for a row item.
                        if (!shape.All(*items)) {
                            ASSERT_EQ(cells.size(), 1u);
                            EXPECT_LE(cells[0].size(), target == kItemColumns ? 41u : 61u);
                        }
                    }
                }
            }
        }
    }
}

TEST_F(AggregationProfileTest, SingleTableFormulasArePlainFilesOfTheChosenTasksSing) {
    // At 102400 bytes the line is longer than the 16384-byte piece ReadTextLines uses, so it has
    // to be put together from several reads.
    const std::string huge(100 * 1024, 'X');
    // The file ends in an empty line, which has to be kept: three lines are expected, not two.
    machine.WriteFile("C:\\HZ1.QH3\\SING\\DBBRLT.002", "A1 > 0\nMESSAGE\n\n");
    // The explicit length 5 keeps the NUL and what follows it; built from the literal alone, the
    // string would stop after "C1".
    machine.WriteFile("C:\\HZ1.QH3\\SING\\DBBCMP.002", std::string("C1\0C2", 5) + huge + "\nC3\n");
    machine.WriteFile("C:\\HZ1.QH3\\SING\\DBBGET.002", "G1\n");
    const struct {
        int formula, kind;
        std::size_t lines;
    } cases[] = {
        {0, kFormulaSingleAudit, 3},
        {1, kFormulaSingleCompute, 2},
        {2, kFormulaSingleExtraction, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        const auto source = ReadFormulaSource(tasks, {kSourceSingleTables, c.formula, 2, {}});
        ASSERT_TRUE(source);
        EXPECT_EQ(source->Kind, c.kind);
        ASSERT_EQ(source->Lines.size(), c.lines);
        // Plain: every line reaches the page, a long one whole.
        EXPECT_EQ(EditorLines(*source, c.kind).size(), c.lines);
    }
    const auto compute = ReadFormulaSource(tasks, {kSourceSingleTables, 1, 2, {}});
    // The whole line is 5 + 102400 = 102405 bytes, which shows that neither the NUL nor the piece
    // size cut it.
    EXPECT_EQ(compute->Lines[0].size(), 5 + huge.size());
    EXPECT_EQ(compute->Lines[1], "C3");
    // No formula file was written for table 1, so the choice gives no source instead of an empty
    // one.
    EXPECT_FALSE(ReadFormulaSource(tasks, {kSourceSingleTables, 0, 1, {}}));
    EXPECT_EQ(TabKindOfFormula(kFormulaSingleCompute), kSourceSingleTables);
    // The aggregation audit page takes messages as the per-unit one does.
    const FormulaSourceText audit{kFormulaAggAudit, {"H1", "M", "T"}};
    // The three lines form one audit group: the formula, then two messages that the audit page
    // marks with 2: and 3:. A compute page given the same group takes only the formula.
    EXPECT_EQ(EditorLines(audit, kFormulaAggAudit), (Lines{"H1", "2:M", "3:T"}));
    EXPECT_EQ(EditorLines(audit, kFormulaAggCompute), Lines{"H1"});
}

}  // namespace
}  // namespace qv
