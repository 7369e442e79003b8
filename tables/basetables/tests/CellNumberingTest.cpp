// Running cell numbers over the tables of BT.FHB, and the compiled formulas of later tables
// shifted so that they read the same cells after a table is resized.

#include "tables/basetables/CellNumbering.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/defpages/FH_ZBT.h"
#include "core/defpages/MemoryCells.h"
#include "core/formula/cffx.h"
#include "core/helpers/WorkCopies.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"
#include "tables/basetables/tests/BaseTableFixture.h"
#include "testing/Unprivileged.h"
#include "testing/CrashSweep.h"
#include "testing/DamagedFiles.h"
#include "testing/FolderBytes.h"
#include "testing/MessageScript.h"
#include "testing/OtherProgram.h"
#include "testing/ReadFaultSweep.h"

namespace qv {
namespace {

using test::BaseTableFixture;
using test::kUndefined;
using test::Table;

struct ShiftCase {
    const char* line;
    int shift;
    const char* expected;
    bool whole;
};

TEST(ShiftCellNumbersTest, OperandsMoveAndKeepTheirWidth) {
    const ShiftCase cases[] = {
        {"[#027]|[0]|>", 4, "[#031]|[0]|>", true},
        {"[#998]|[#027]|+", 4, "[#1002]|[#031]|+", true},
        {"[#1001]", -2, "[#999]", true},
        {"[#1001.2004.03]|[#027.MM]", -2, "[#999.2004.03]|[#025.MM]", true},
        {"[#001,#002,#1000]", 1, "[#002,#003,#1001]", true},
        {"[\"A#001\"]|[#001]", 1, "[\"A#001\"]|[#002]", true},
        {"", 5, "", true},
        {"[#027]", 0, "[#027]", true},
        // Damaged lines: nothing readable as a cell number is changed, nothing is lost.
        {"[#", 3, "[#", true},
        {"[#027", 3, "[#030", true},
        {"[#12345]|[#027]", 3, "[#12345]|[#030]", false},
        {"[#27]", 3, "[#27]", false},
        {"[#002]", -5, "[#002]", false},
        {"[#9999]", 1, "[#9999]", false},
        {"#027[#]", 1, "#027[#]", true},
    };
    for (const ShiftCase& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(ShiftCellNumbers(line, c.shift), c.whole) << c.line;
        EXPECT_EQ(line, c.expected) << c.line << " by " << c.shift;
    }
}

TEST(ShiftCellNumbersTest, ALineOfAnyLengthIsRewrittenWhole) {
    std::string line;
    std::string expected;
    for (int i = 0; i < 600; ++i) {
        line += "[#998]|";
        expected += "[#1002]|";
    }
    ASSERT_GT(line.size(), 4000u);
    EXPECT_TRUE(ShiftCellNumbers(line, 4));
    EXPECT_EQ(line, expected);
}

struct NumberingCase {
    const char* what;
    std::vector<test::TableSpec> tables;
    std::vector<int> storedFirst;  // numbers before
    int n;                         // the resized table
    std::vector<int> first;        // numbers after (0 for undefined slots)
    std::vector<int> shifts;
};

TEST_F(BaseTableFixture, TablesAreNumberedOneAfterAnother) {
    const NumberingCase cases[] = {
        {"first numbering", {Table(2, 3), Table(4, 5), Table(1, 1)}, {}, 1, {1, 7, 27}, {1, 7, 27}},
        {"B grows", {Table(2, 3), Table(4, 6), Table(1, 1)}, {1, 7, 27}, 2, {1, 7, 31}, {0, 0, 4}},
        {"A shrinks", {Table(1, 3), Table(4, 5), Table(1, 1)}, {1, 7, 27}, 1, {1, 4, 24}, {0, -3, -3}},
        {"last table grows", {Table(2, 3), Table(4, 5), Table(9, 9)}, {1, 7, 27}, 3, {1, 7, 27}, {0, 0, 0}},
        {"undefined slot after the resized table", {Table(2, 4), kUndefined, Table(1, 1)}, {1, 0, 27}, 1,
         {1, 0, 9}, {0, 0, -18}},
        {"each later table by its own shift", {Table(2, 3), kUndefined, Table(1, 1), Table(2, 2)}, {1, 0, 7, 99}, 1,
         {1, 0, 7, 8}, {0, 0, 0, -91}},
    };
    for (const NumberingCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteDirectory(c.tables, 3, c.storedFirst);
        TableParamRecord working;
        const CellRenumbering result = RenumberTableCells(c.n, &working);
        EXPECT_EQ(result.RecordCount, static_cast<int>(c.tables.size()));
        EXPECT_TRUE(result.Complete);
        EXPECT_EQ(FirstCells(), c.first);
        EXPECT_EQ(result.Shifts, c.shifts);
        EXPECT_EQ(working.ValueA, c.first[static_cast<std::size_t>(c.n - 1)]);
        const std::vector<TableParamRecord> records = Records();
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].ValueB, c.tables[i].defined ? c.first[i] + 3 : 0) << "field number of " << i + 1;
            EXPECT_EQ(records[i].IsDefined(), c.tables[i].defined);
        }
    }
}

// A renumbered record is written over its bytes as read: only its two numbers change, what lies
// after its texts' ends stays.
TEST_F(BaseTableFixture, ARenumberedRecordKeepsTheBytesOtherThanItsNumbers) {
    WriteDirectory({Table(2, 4), Table(4, 5)}, 3, {1, 7});
    std::array<std::uint8_t, kTableParamLength> stored{};
    {
        r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessUpdate);
        ASSERT_EQ(directory.ReadRecord(2, stored.data()), kTableParamLength);
        std::memcpy(stored.data() + 51 + 1, "<after the subtitle>", 20);
        ASSERT_EQ(directory.WriteRecord(2, stored.data()), kTableParamLength);
    }
    ASSERT_TRUE(RenumberTableCells(1, nullptr).Complete);
    ASSERT_EQ(FirstCells(), (std::vector<int>{1, 9}));
    r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessRead);
    std::array<std::uint8_t, kTableParamLength> now{};
    ASSERT_EQ(directory.ReadRecord(2, now.data()), kTableParamLength);
    constexpr int kNumbersAt = 181;  // value A and value B, two bytes each
    EXPECT_EQ(std::memcmp(now.data(), stored.data(), kNumbersAt), 0);
}

TEST_F(BaseTableFixture, NoDirectoryRenumbersNothing) {
    const CellRenumbering result = RenumberTableCells(1, nullptr);
    EXPECT_EQ(result.RecordCount, 0);
    EXPECT_TRUE(result.Shifts.empty());
}

TEST_F(BaseTableFixture, NumbersThatWouldNotFitLeaveTheDirectoryAsItWas) {
    WriteDirectory({Table(2, 3), Table(100, 100), Table(1, 1)}, 3, {1, 7, 27});
    test::MessageScript messages;
    messages.AcceptNotices();
    const CellRenumbering result = RenumberTableCells(2, nullptr);
    EXPECT_EQ(result.RecordCount, 0);
    EXPECT_EQ(FirstCells(), (std::vector<int>{1, 7, 27}));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), Gb("(B)表报表参数不全"));
}

// A task of tables A 2x3, B 4x5, C 1x1 and D 2x2 with compiled own formulas in C and D.
class ResizeTest : public BaseTableFixture {
protected:
    const std::vector<std::string> cAudit{"C(1,1)>0"};
    const std::vector<std::string> dAudit{"D(2,2)>=D(1,1)"};
    const std::vector<std::string> dCompute{"D(2,2)=D(1,1)+D(1,2)+D(2,1)", "D(1,1)=1"};

    void SetUp() override {
        BaseTableFixture::SetUp();
        WriteDirectory({Table(2, 3), Table(4, 5), Table(1, 1), Table(2, 2)});
        RenumberTableCells(1, nullptr);
        ASSERT_EQ(FirstCells(), (std::vector<int>{1, 7, 27, 28}));
        WriteAudit("FHBRLTJG.04C", Compile({cAudit[0]}, kConditionFormula));
        WriteAudit("FHBRLTJG.04D", Compile(dAudit, kConditionFormula));
        WriteLines("FHBCMPJG.04D", Compile(dCompute, kComputeFormula));
    }

    void WriteAudit(std::string_view name, const std::vector<std::string>& compiled) { WritePara(name, AuditBytes(compiled)); }
    void WriteLines(std::string_view name, const std::vector<std::string>& compiled) { WritePara(name, LineBytes(compiled)); }
    // The message and extra lines stay as they are, cell-like text included.
    static std::string AuditBytes(const std::vector<std::string>& compiled) {
        std::string bytes;
        for (const std::string& line : compiled) {
            bytes += line + "\r\n" + Gb("审核不平") + " [#027]\r\n\r\n";
        }
        return bytes;
    }
    static std::string LineBytes(const std::vector<std::string>& compiled) {
        std::string bytes;
        for (const std::string& line : compiled) {
            bytes += line + "\r\n";
        }
        return bytes;
    }
};

TEST_F(ResizeTest, LaterFormulasReadTheSameCellsAfterAResize) {
    Resize(2, 4, 6);
    const CellRenumbering result = RenumberTableCells(2, nullptr);
    EXPECT_EQ(result.Shifts, (std::vector<int>{0, 0, 4, 4}));
    AdjustFormulasAfterResize(result, 2);
    // Compiled again against the new numbers, each formula reads what the shifted one reads.
    EXPECT_EQ(ReadPara("FHBRLTJG.04C"), AuditBytes(Compile({cAudit[0]}, kConditionFormula)));
    EXPECT_EQ(ReadPara("FHBRLTJG.04D"), AuditBytes(Compile(dAudit, kConditionFormula)));
    EXPECT_EQ(ReadPara("FHBCMPJG.04D"), LineBytes(Compile(dCompute, kComputeFormula)));
    EXPECT_NE(ReadPara("FHBRLTJG.04C").find("[#031]"), std::string::npos);
}

TEST_F(ResizeTest, ShrinkingWithAnUndefinedSlotShiftsEachTableByItsOwnShift) {
    // B deleted earlier without renumbering: C and D still carry their old numbers.
    {
        r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessUpdate);
        ASSERT_EQ(WriteTableParams(directory, 2, TableParamRecord{}), 1);
    }
    Resize(1, 1, 3);
    const CellRenumbering result = RenumberTableCells(1, nullptr);
    EXPECT_EQ(FirstCells(), (std::vector<int>{1, 0, 4, 5}));
    AdjustFormulasAfterResize(result, 1);
    EXPECT_EQ(ReadPara("FHBRLTJG.04D"), AuditBytes(Compile(dAudit, kConditionFormula)));
    EXPECT_EQ(ReadPara("FHBCMPJG.04D"), LineBytes(Compile(dCompute, kComputeFormula)));
}

// The header page's resize: the directory's numbers and the later tables' compiled formulas go
// in place as one, whatever step a power cut falls before.
TEST_F(ResizeTest, AResizeCutAtAnyStepLeavesTheNumbersAndTheFormulasTogether) {
    Resize(2, 4, 6);
    const std::string para = Context().ParaFolder;
    const test::FolderImage image(machine.Host(para));
    test::CrashSweep sweep;
    sweep.reset = [&] { image.Restore(); };
    sweep.run = [&] {
        test::MessageScript messages;
        messages.AcceptNotices();
        TableParamRecord working;
        (void)ResizeTableCells(2, working);
    };
    sweep.files = [&] { return test::FolderBytes(machine, para); };
    sweep.folders = {para};
    const int cuts = test::RunCrashSweep(sweep);
    EXPECT_GT(cuts, 6);
    EXPECT_EQ(ReadPara("FHBCMPJG.04D"), LineBytes(Compile(dCompute, kComputeFormula)));
    std::printf("base table resize: %d cut points\n", cuts);
}

// The row header page's save that adds two rows to table B: the header file, B's record, every
// later table's numbers and their compiled formulas go in place as one commit, whatever step a
// power cut falls before.
TEST_F(ResizeTest, AHeaderSaveThatResizesIsOneCommit) {
    const std::string para = Context().ParaFolder;
    const test::FolderImage image(machine.Host(para));
    const TableParamRecord b = Records()[1];
    const auto save = [&] {
        test::MessageScript messages;
        messages.AcceptNotices();
        FH_ZBT page(10);
        page.Load(2, b);
        MemoryCells cells;
        page.ShowInGrid(96, cells);
        cells.ClearCells();
        cells.SetRowCount(7);
        for (int r = 1; r <= 6; ++r) {
            cells.SetCell(1, r, Gb("行") + std::to_string(r));
            cells.SetCell(2, r, std::to_string(r));
        }
        page.SetSaveAlong([&](WorkCopies& work, const TableParamRecord& saved) {
            TableParamRecord working = saved;
            std::string said;
            return ResizeTableCells(2, working, work, said);
        });
        return page.Save(false);
    };
    ASSERT_EQ(save(), 0);
    EXPECT_EQ(Records()[1].Rows, 6);
    EXPECT_EQ(FirstCells(), (std::vector<int>{1, 7, 37, 38}));
    test::CrashSweep sweep;
    sweep.reset = [&] { image.Restore(); };
    sweep.run = [&] { (void)save(); };
    sweep.files = [&] { return test::FolderBytes(machine, para); };
    sweep.folders = {para};
    const int cuts = test::RunCrashSweep(sweep);
    EXPECT_GT(cuts, 8);
    std::printf("base table header save with its resize: %d cut points\n", cuts);
}

// A write that fails leaves the directory and every compiled file as they were, together.
TEST_F(ResizeTest, AFailedResizeKeepsTheNumbersAndTheFormulasTogether) {
    Resize(2, 4, 6);
    const std::string para = Context().ParaFolder;
    const std::map<std::string, std::string> before = test::FolderBytes(machine, para);
    const test::FolderImage image(machine.Host(para));
    int failures = 0;
    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " #" << nth);
            image.Restore();
            test::MessageScript messages;
            messages.AcceptNotices();
            TableParamRecord working;
            working.ValueA = 99;
            files::FaultInjector::FailNth(op, nth);
            const CellRenumbering result = ResizeTableCells(2, working);
            const bool hit = files::FaultInjector::Count(op) >= nth;
            files::FaultInjector::Clear();
            if (!hit) break;
            if (result.Complete) continue;  // a failure nobody needs to hear of (a folder's flush)
            ++failures;
            EXPECT_EQ(working.ValueA, 99);
            EXPECT_EQ(test::FolderBytes(machine, para), before);
            ASSERT_FALSE(messages.Shown().empty());
            EXPECT_TRUE(messages.Shown().back().Trimmed().ends_with(Gb("写文件错!")));
        }
    }
    EXPECT_GT(failures, 4);
}

TEST_F(ResizeTest, ResizingTheLastTableRewritesNoOtherFile) {
    const std::string before = ReadPara("FHBRLTJG.04C");
    Resize(4, 3, 3);
    AdjustFormulasAfterResize(RenumberTableCells(4, nullptr), 4);
    EXPECT_EQ(ReadPara("FHBRLTJG.04C"), before);
}

struct MessageCase {
    std::vector<const char*> sources;
    int n;
    const char* expected;  // UTF-8; "" for no message
};

TEST_F(ResizeTest, TheTableAndTheInterTableFormulasAreNamedInOrder) {
    const MessageCase cases[] = {
        {{"FHBRLT.04B", "FHBCMP.04B", "FHBCMP.04@", "FHBRLT.04@"}, 2, "增减项目,请调整(B)表审核,运算,及表间公式"},
        {{"FHBCMP.04@", "FHBRLT.04@"}, 3, "增减项目,请调整(C)表表间公式"},
        {{"FHBRLT.04@"}, 3, "增减项目,请调整(C)表表间公式"},
        {{"FHBCMP.04B"}, 2, "增减项目,请调整(B)表运算公式"},
        {{"FHBRLT.04B", "FHBRLT.04@"}, 2, "增减项目,请调整(B)表审核,及表间公式"},
        {{"FHBCMP.04B", "FHBCMP.04@"}, 2, "增减项目,请调整(B)表运算,及表间公式"},
        {{"FHBRLT.04D", "FHBCMP.04D"}, 4, "增减项目,请调整(D)表审核,运算公式"},
        {{}, 2, ""},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.expected);
        for (const char* name : {"FHBRLT.04B", "FHBCMP.04B", "FHBCMP.04@", "FHBRLT.04@", "FHBRLT.04D", "FHBCMP.04D"}) {
            std::filesystem::remove(machine.Host(Para(name)));
        }
        std::vector<std::string> compiled;
        for (const char* source : c.sources) {
            WritePara(source, "A(1,1)>0\r\n\r\n\r\n");
            std::string name = source;
            compiled.push_back(name.insert(6, "JG"));
            WritePara(compiled.back(), "[#001]\r\n");
        }
        test::MessageScript messages;
        messages.AcceptNotices();
        AdjustFormulasAfterResize(RenumberTableCells(c.n, nullptr), c.n);
        if (*c.expected == 0) {
            EXPECT_TRUE(messages.Shown().empty());
        } else {
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].Trimmed(), Gb(c.expected));
            EXPECT_EQ(messages.Shown()[0].icon, ui::MessageIcon::Information);
        }
        for (const std::string& name : compiled) {
            EXPECT_FALSE(ParaExists(name)) << name << " is compiled again when its page is saved";
        }
        for (const char* source : c.sources) {
            EXPECT_TRUE(ParaExists(source));
        }
    }
}

// Every write, flush and rename of a resize fails once in turn: each compiled file is either as
// it was or wholly shifted, one left as it was while its table moved is reported, and a table
// whose record kept its old numbers keeps its old formulas.
// A later table's compiled formulas there but not readable (their reading refused) stop the
// renumbering before anything is written: the file is named, and the directory and every
// compiled file stay as they were (shifting the others alone would leave it reading other
// tables' cells).
TEST_F(ResizeTest, ACompiledFileThatDoesNotReadIsNamedAndNothingMoves) {
    const std::vector<std::string> names{"BT.FHB", "FHBRLTJG.04C", "FHBRLTJG.04D", "FHBCMPJG.04D"};
    Resize(2, 4, 6);
    std::vector<std::string> before;
    for (const std::string& name : names) before.push_back(ReadPara(name));
    std::filesystem::permissions(machine.Host(Context().ParaFolder + "FHBCMPJG.04D"), std::filesystem::perms::none);
    test::RunUnprivileged(machine, [&] {
        test::MessageScript messages;
        messages.AcceptNotices();
        const CellRenumbering result = RenumberTableCells(2, nullptr);
        EXPECT_TRUE(result.Unread);
        AdjustFormulasAfterResize(result, 2);
        ASSERT_EQ(messages.Shown().size(), 1U);
        EXPECT_EQ(messages.Shown()[0].Trimmed(), Context().ParaFolder + "FHBCMPJG.04D" + Gb("读文件错!"));
    });
    std::filesystem::permissions(machine.Host(Context().ParaFolder + "FHBCMPJG.04D"), std::filesystem::perms::owner_read);
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ReadPara(names[i]), before[i]) << names[i];
}

TEST_F(ResizeTest, AFailedWriteKeepsTheOldFileAndIsReported) {
    const std::vector<std::string> names{"FHBRLTJG.04C", "FHBRLTJG.04D", "FHBCMPJG.04D"};
    const std::string directoryBytes = ReadPara("BT.FHB");
    std::vector<std::string> before;
    for (const std::string& name : names) {
        before.push_back(ReadPara(name));
    }
    Resize(2, 4, 6);
    AdjustFormulasAfterResize(RenumberTableCells(2, nullptr), 2);
    std::vector<std::string> after;
    for (const std::string& name : names) {
        after.push_back(ReadPara(name));
        ASSERT_NE(after.back(), before[after.size() - 1]);
    }
    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " #" << nth);
            WritePara("BT.FHB", directoryBytes);
            for (std::size_t i = 0; i < names.size(); ++i) {
                WritePara(names[i], before[i]);
            }
            Resize(2, 4, 6);
            test::MessageScript messages;
            messages.AcceptNotices();
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const CellRenumbering result = RenumberTableCells(2, nullptr);
            AdjustFormulasAfterResize(result, 2);
            const bool hit = files::FaultInjector::Count(op) >= nth;
            files::FaultInjector::Clear();
            bool reported = false;
            for (const test::ShownMessage& shown : messages.Shown()) {
                reported = reported || shown.Trimmed().ends_with(Gb("写文件错!"));
            }
            const std::vector<int> first = FirstCells();
            for (std::size_t i = 0; i < names.size(); ++i) {
                const std::string now = ReadPara(names[i]);
                const bool moved = first[i == 0 ? 2 : 3] != (i == 0 ? 27 : 28);
                if (now == before[i]) {
                    EXPECT_TRUE(!moved || reported) << names[i] << " kept while its table moved, silently";
                } else {
                    EXPECT_EQ(now, after[i]) << names[i];
                    EXPECT_TRUE(moved) << names[i] << " shifted while its table kept its numbers";
                }
            }
            if (!hit) {
                EXPECT_FALSE(reported);
                break;
            }
        }
    }
}

TEST_F(BaseTableFixture, DamagedDirectoriesAndCompiledFilesNeitherCrashNorWritePastARecord) {
    WriteDirectory({Table(2, 3), Table(4, 5), Table(1, 1)}, 3, {1, 7, 27});
    const std::string valid = ReadPara("BT.FHB");
    std::mt19937 random(113);
    for (int round = 0; round < 400; ++round) {
        WritePara("BT.FHB", test::DamagedCopy(valid, 128, random));
        std::string compiled = "[#027]|[#";
        compiled += std::string(static_cast<std::size_t>(round % 7), '9') + "\r\n[#1";
        WritePara("FHBRLTJG.04C", compiled);
        WritePara("FHBCMPJG.04C", "#\r\n[#027\r\n,#12345678901234567890]\r\n");
        test::MessageScript messages;
        messages.AcceptNotices();
        const int n = 1 + round % 3;
        const CellRenumbering result = RenumberTableCells(n, nullptr);
        ASSERT_EQ(result.Shifts.size(), static_cast<std::size_t>(result.RecordCount));
        AdjustFormulasAfterResize(result, n);
        if (result.RecordCount > 0) {
            r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessRead);
            ASSERT_TRUE(directory.IsOpen());
            EXPECT_EQ(directory.RecordCount(), result.RecordCount);
        }
    }
}

// Another program holding the directory for update (its table editor): the resize reads nothing
// it would put back over that program's save; it is refused naming the directory as in use, and
// every file stays as it was.
TEST_F(ResizeTest, ADirectoryAnotherProgramHoldsRefusesTheResizeNamingIt) {
    const std::vector<std::string> names{"BT.FHB", "FHBRLTJG.04C", "FHBRLTJG.04D", "FHBCMPJG.04D"};
    Resize(2, 4, 6);
    TableParamRecord working = Records()[1];
    const TableParamRecord before = working;
    std::vector<std::string> bytes;
    for (const std::string& name : names) bytes.push_back(ReadPara(name));
    const std::filesystem::path directory = machine.Host(Para("BT.FHB"));
    test::OtherProgram editor(test::HoldingOpen(directory));
    ASSERT_TRUE(editor.WaitReady());
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_FALSE(ResizeTableCells(2, working).Complete);
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), Para("BT.FHB") + Gb("正被其它程序使用,没有写入!"));
    EXPECT_EQ(working, before);
    editor.Release();
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ReadPara(names[i]), bytes[i]) << names[i];
}

// Another program saving a compiled formula file while a resize of this one has read it and not
// yet put its shifted copy in place: the save is refused (the file is held from the read), or it
// is on disk afterwards; never put under by the shifted old lines.
TEST_F(ResizeTest, ASaveIntoACompiledFileTheResizeReadIsNeverLostUnderIt) {
    Resize(2, 4, 6);
    test::OtherProgram resize([] {
        test::MessageScript messages;
        messages.AcceptNotices();
        // Its first flush: every file it shifts is read and shifted in its work copy.
        files::FaultInjector::StopNth(files::FileOp::Sync, 1);
        TableParamRecord working = Records()[1];
        (void)ResizeTableCells(2, working);
    });
    ASSERT_TRUE(resize.WaitStopped());
    const bool saved = files::WriteFileReplacing(Para("FHBCMPJG.04D"), "saved");
    const bool refused = !saved && files::RefusedAsHeld(Para("FHBCMPJG.04D"));
    resize.Continue();
    ASSERT_TRUE(resize.WaitReady());
    resize.Release();
    EXPECT_TRUE(saved || refused);
    if (saved) EXPECT_EQ(ReadPara("FHBCMPJG.04D"), "saved") << "a save told written is lost";
    EXPECT_EQ(FirstCells(), (std::vector<int>{1, 7, 31, 32})) << "the resize itself went through";
}

}  // namespace
}  // namespace qv
