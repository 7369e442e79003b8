// A floating result edited through its work files: what is refused on opening (the file left as
// it was), adding and deleting enterprises with their ordinals, the grid-menu shifts of both
// orientations, block copy and paste, the row/column command, compute over the three subtotal
// flags, and saving whole or not at all.

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include <cstdio>

#include "analysis/estimation/ComputeFormulas.h"
#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimation/FloatingResultModel.h"
#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/rowcol/THLYS.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Gb2312.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"

namespace qv {
namespace {

using Load = FloatingResultModel::Load;
using Values = std::vector<double>;

class FloatingResultModelTest : public test::MachineRootTest {
protected:
    void SetUp() override { test::MakeEstimationTasks(0); }

    // Table 1 of `type` with the fixture's result CSJG.001 (or `result` in its place) opened.
    Load OpenFixture(FloatingResultModel& model, const FloatingResult* result = nullptr) {
        test::WriteFloatingEstimationTable(1, model.Type());
        if (result) {
            EXPECT_TRUE(WriteFloatingResult("CSJG.001", Context().AnalFolder, *result));
        } else {
            test::WriteFloatingFixtureResult(1, model.Type());
        }
        return model.Open("CSJG.001", 3, ReadFloatingGroups(1, model.Type()));
    }
    static std::string Bytes(const std::string& name) {
        std::string bytes;
        EXPECT_TRUE(files::ReadWholeFile(Context().AnalFolder + name, bytes));
        return bytes;
    }
    static std::vector<std::int32_t> Groups(FloatingResultModel& model) {
        std::vector<std::int32_t> out;
        for (int k = 0; k < model.Count(); ++k) out.push_back(model.Group(k));
        return out;
    }
    static std::vector<Values> AllValues(FloatingResultModel& model) {
        std::vector<Values> out;
        for (int k = 0; k < model.Count(); ++k) out.push_back(model.Values(k));
        return out;
    }
    static bool WorkFilesExist(char type) {
        const std::string& anal = Context().AnalFolder;
        return files::FileExists(anal + FloatingResultModel::kValuesName) ||
               files::FileExists(anal + (type == 'F' ? FloatingResultModel::kRowsName : FloatingResultModel::kColumnsName));
    }
};

// A result is opened only when it fits the table and its groups; a refused one is not changed.
TEST_F(FloatingResultModelTest, ResultsThatDoNotFitAreRefusedAndLeftAsTheyAre) {
    struct Case {
        const char* what;
        std::function<void(FloatingResult&)> damage;
        Load expected;
    };
    const std::vector<Case> cases{
        {"an enterprise before the first head", [](FloatingResult& r) { std::swap(r.Records[0], r.Records[3]); },
         Load::Mismatch},
        {"heads out of order", [](FloatingResult& r) { std::swap(r.Records[1].Group, r.Records[2].Group); },
         Load::Mismatch},
        {"a head missing", [](FloatingResult& r) { r.Records.erase(r.Records.begin() + 7, r.Records.end()); },
         Load::Mismatch},
        {"a head beyond the groups", [](FloatingResult& r) { r.Records.push_back({"X", -6, {0, 0, 0}}); },
         Load::Mismatch},
        {"a group number 0", [](FloatingResult& r) { r.Records[4].Group = 0; }, Load::Mismatch},
        {"the other type", [](FloatingResult& r) { r.Type = r.Type == 'F' ? 'C' : 'F'; }, Load::Mismatch},
        {"another number of values", [](FloatingResult& r) {
             r.ValueCount = 4;
             for (auto& rec : r.Records) rec.Values.push_back(0);
         }, Load::Mismatch},
        {"no records", [](FloatingResult& r) { r.Records.clear(); }, Load::Empty},
    };
    for (const char type : {'F', 'C'}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(1, type) + ": " + c.what);
            FloatingResult result = test::FloatingFixtureResult(type);
            c.damage(result);
            FloatingResultModel model(type);
            EXPECT_EQ(OpenFixture(model, &result), c.expected);
            EXPECT_FALSE(model.IsLoaded());
            EXPECT_FALSE(WorkFilesExist(type));
            FloatingResult again = *ReadFloatingResult("CSJG.001", Context().AnalFolder);
            EXPECT_EQ(again.Records.size(), result.Records.size());
        }
    }
    FloatingResultModel model('F');
    test::WriteFloatingEstimationTable(1, 'F');
    EXPECT_EQ(model.Open("NONE.001", 3, ReadFloatingGroups(1, 'F')), Load::Missing);
    EXPECT_EQ(model.Open("CSJG.001", 3, {}), Load::NoHeads);
}

// Damaged bytes: records shorter than 8 x n + 65, a count past the end, a lying value count.
TEST_F(FloatingResultModelTest, DamagedFilesAreRefusedUnchanged) {
    test::WriteFloatingEstimationTable(1, 'F');
    const std::string& anal = Context().AnalFolder;
    struct Case {
        const char* what;
        std::function<void()> write;
    };
    const auto writeRaw = [&](int length, int count, int userN) {
        r_open file("CSJG.001", kModeCreate, kRecordVersion, kTypePlain, length, anal);
        file.SetUserInt(3, userN);
        file.SetUserInt(4, 1);
        std::vector<std::uint8_t> record(static_cast<std::size_t>(length), 0);
        le::PutInt32(record.data() + std::min(61, length - 4), -1);
        for (int k = 1; k <= count; ++k) file.WriteRecord(k, record.data());
    };
    const std::vector<Case> cases{
        {"records of 8 x n + 60 bytes", [&] { writeRaw(8 * 3 + 60, 2, 3); }},
        {"user integer saying 9 values", [&] { writeRaw(8 * 3 + 65, 2, 9); }},
        {"user integer saying -3 values", [&] { writeRaw(8 * 3 + 65, 2, -3); }},
        {"a count past the end", [&] {
             writeRaw(8 * 3 + 65, 5, 3);
             std::string bytes = Bytes("CSJG.001");
             bytes.resize(bytes.size() - 3 * (8 * 3 + 65));
             ASSERT_TRUE(files::WriteFileReplacing(anal + "CSJG.001", bytes));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        const std::string before = Bytes("CSJG.001");
        FloatingResultModel model('F');
        EXPECT_EQ(model.Open("CSJG.001", 3, ReadFloatingGroups(1, 'F')), Load::Damaged) << "said damaged, not of another table";
        EXPECT_EQ(Bytes("CSJG.001"), before);
    }
}

// Opening copies every record into the work files; closing removes them.
TEST_F(FloatingResultModelTest, OpenFillsWorkFilesAndCloseRemovesThem) {
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(type);
        FloatingResultModel model(type);
        ASSERT_EQ(OpenFixture(model), Load::Loaded);
        EXPECT_EQ(Groups(model), (std::vector<std::int32_t>{-1, -2, -3, 1, 2, -4, 1, -5, 1}));
        EXPECT_EQ(text::ToUtf8(model.Name(6)), "丙厂");
        EXPECT_EQ(model.Values(4), (Values{2, 20, 200}));
        EXPECT_TRUE(WorkFilesExist(type));
        model.Close();
        EXPECT_FALSE(WorkFilesExist(type));
    }
}

// A full or failing disk at any write of the opening: the work file that was refused is named,
// neither work file stays behind (not even an empty one), and the result is as it was.
TEST_F(FloatingResultModelTest, AWorkFileTheDiskRefusesIsNamedAndNoneIsLeft) {
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(type);
        FloatingResultModel model(type);
        test::WriteFloatingEstimationTable(1, type);
        test::WriteFloatingFixtureResult(1, type);
        const std::string before = Bytes("CSJG.001");
        const auto open = [&] { return model.Open("CSJG.001", 3, ReadFloatingGroups(1, type)); };
        files::FaultInjector::Clear();
        ASSERT_EQ(open(), Load::Loaded);
        const int writes = files::FaultInjector::Count(files::FileOp::Write);
        model.Close();
        std::set<std::string> named;
        for (int nth = 1; nth <= writes; ++nth) {
            SCOPED_TRACE(nth);
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(files::FileOp::Write, nth, true, ENOSPC);
            EXPECT_EQ(open(), Load::NotWritten);
            files::FaultInjector::Clear();
            named.insert(model.NotWrittenFile());
            EXPECT_FALSE(model.IsLoaded());
            EXPECT_FALSE(WorkFilesExist(type));
            EXPECT_EQ(Bytes("CSJG.001"), before);
        }
        const std::set<std::string> both{FloatingResultModel::kValuesName,
                                         type == 'F' ? FloatingResultModel::kRowsName : FloatingResultModel::kColumnsName};
        EXPECT_EQ(named, both);
        // A disk full from the start refuses DAT.$$$ first.
        files::FaultInjector::DiskFullAfter(0);
        EXPECT_EQ(open(), Load::NotWritten);
        files::FaultInjector::Clear();
        EXPECT_EQ(model.NotWrittenFile(), FloatingResultModel::kValuesName);
        EXPECT_FALSE(WorkFilesExist(type));
        ASSERT_EQ(open(), Load::Loaded);
    }
}

// Adding after a head puts the enterprise first in that group with ordinal 1 and renumbers the
// group; other groups keep theirs. Heads are not deleted; the last enterprise of a group is.
TEST_F(FloatingResultModelTest, AddAndDeleteKeepTheOrdinals) {
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(type);
        FloatingResultModel model(type);
        ASSERT_EQ(OpenFixture(model), Load::Loaded);
        ASSERT_TRUE(model.InsertEnterprise(3, Gb("新厂")));  // after 轻工
        EXPECT_EQ(Groups(model), (std::vector<std::int32_t>{-1, -2, -3, 1, 2, 3, -4, 1, -5, 1}));
        const std::string added = type == 'F' ? "  新厂" : "新厂";  // an F name indented under its head
        EXPECT_EQ(text::ToUtf8(model.Name(3)), added);
        EXPECT_EQ(model.Values(3), (Values{0, 0, 0}));
        EXPECT_EQ(model.Values(4), (Values{1, 10, 100}));
        EXPECT_FALSE(model.InsertEnterprise(0, "X"));  // nothing before the first head
        EXPECT_FALSE(model.DeleteEnterprise(2));       // a head
        ASSERT_TRUE(model.DeleteEnterprise(4));        // 甲厂
        EXPECT_EQ(Groups(model), (std::vector<std::int32_t>{-1, -2, -3, 1, 2, -4, 1, -5, 1}));
        ASSERT_TRUE(model.DeleteEnterprise(6));  // 丙厂, the last of 重工
        EXPECT_EQ(Groups(model), (std::vector<std::int32_t>{-1, -2, -3, 1, 2, -4, -5, 1}));
        ASSERT_TRUE(model.Save("CSJG.001"));
        FloatingResultModel again(type);
        ASSERT_EQ(again.Open("CSJG.001", 3, ReadFloatingGroups(1, type)), Load::Loaded);
        EXPECT_EQ(text::ToUtf8(again.Name(3)), added);
        EXPECT_EQ(again.Values(4), (Values{2, 20, 200}));
    }
}

// The shifts of the grid menu, each code as the type places it; the current record is 甲厂.
TEST_F(FloatingResultModelTest, GridMenuShiftsByTypeAndCode) {
    struct Case {
        char type;
        int code;
        int value;
        Values jia, yi, ding;  // records 3, 4 and 8 afterwards
    };
    const std::vector<Case> cases{
        {'F', 3, 0, {10, 100, 0}, {20, 200, 0}, {40, 400, 0}},  // 删除一栏: every record
        {'C', 1, 0, {10, 100, 0}, {20, 200, 0}, {40, 400, 0}},  // 删除一行
        {'F', 4, 1, {1, 0, 10}, {2, 0, 20}, {4, 0, 40}},        // 插入一栏
        {'C', 2, 1, {1, 0, 10}, {2, 0, 20}, {4, 0, 40}},        // 插入一行
        {'F', 5, 2, {1, 10, 200}, {2, 20, 5}, {4, 40, 0}},      // 单栏上移: the records after move up
        {'C', 7, 2, {1, 10, 200}, {2, 20, 5}, {4, 40, 0}},      // 单行左移
        {'F', 6, 0, {0, 10, 100}, {1, 20, 200}, {0, 40, 400}},  // 单栏下移: from the current one down
        {'C', 8, 0, {0, 10, 100}, {1, 20, 200}, {0, 40, 400}},  // 单行右移
        {'F', 7, 1, {1, 100, 0}, {2, 20, 200}, {4, 40, 400}},   // 单行左移: within the record
        {'C', 5, 1, {1, 100, 0}, {2, 20, 200}, {4, 40, 400}},   // 单栏上移
        {'F', 8, 0, {0, 1, 10}, {2, 20, 200}, {4, 40, 400}},    // 单行右移
        {'C', 6, 0, {0, 1, 10}, {2, 20, 200}, {4, 40, 400}},    // 单栏下移
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.type) + " code " + std::to_string(c.code));
        FloatingResultModel model(c.type);
        ASSERT_EQ(OpenFixture(model), Load::Loaded);
        EXPECT_EQ(FloatingMenuStepOf(c.type, c.code), FloatingMenuStep::Shift);
        ASSERT_TRUE(model.Shift(c.code, 3, c.value));
        EXPECT_EQ(model.Values(3), c.jia);
        EXPECT_EQ(model.Values(4), c.yi);
        EXPECT_EQ(model.Values(8), c.ding);
        EXPECT_EQ(model.Count(), 9);
    }
    using Step = FloatingMenuStep;
    EXPECT_EQ(FloatingMenuStepOf('F', 1), Step::DeleteEnterprise);
    EXPECT_EQ(FloatingMenuStepOf('F', 2), Step::AddEnterprise);
    EXPECT_EQ(FloatingMenuStepOf('C', 3), Step::DeleteEnterprise);
    EXPECT_EQ(FloatingMenuStepOf('C', 4), Step::AddEnterprise);
    FloatingResultModel model('F');
    ASSERT_EQ(OpenFixture(model), Load::Loaded);
    EXPECT_FALSE(model.Shift(1, 3, 0));  // F's code 1 deletes an enterprise, not a shift
    ASSERT_TRUE(model.ClearValues());
    for (const Values& v : AllValues(model)) EXPECT_EQ(v, (Values{0, 0, 0}));
}

// A block copied from the work files and pasted: a block wider than the columns left continues
// with the next clip row on the next line; rows stop at the end; non-finite values are skipped.
TEST_F(FloatingResultModelTest, BlockCopyAndPasteByOrientation) {
    {
        FloatingResultModel model('F');
        ASSERT_EQ(OpenFixture(model), Load::Loaded);
        const std::vector<int> records{3, 4};
        const std::vector<int> values{1, 2};
        const DataGridClip clip = model.CopyBlock(records, values).value();
        EXPECT_EQ(clip.rows, 2);
        EXPECT_EQ(clip.cols, 2);
        EXPECT_EQ(clip.values, (Values{10, 100, 20, 200}));
        ASSERT_TRUE(model.PasteBlock(clip, 7, 2));  // 商业, 利润: one column left
        EXPECT_EQ(model.Values(7), (Values{0, 0, 10}));
        EXPECT_EQ(model.Values(8), (Values{4, 40, 20}));
        DataGridClip odd{3, 1, {7, std::numeric_limits<double>::infinity(), 9}};
        ASSERT_TRUE(model.PasteBlock(odd, 7, 0));
        EXPECT_EQ(model.Values(7), (Values{7, 0, 10}));
        EXPECT_EQ(model.Values(8), (Values{4, 40, 20}));  // infinity not stored; the third row beyond the end
    }
    {
        FloatingResultModel model('C');
        ASSERT_EQ(OpenFixture(model), Load::Loaded);
        const std::vector<int> values{0, 1};
        const std::vector<int> records{3, 4};
        const DataGridClip clip = model.CopyBlock(values, records).value();
        EXPECT_EQ(clip.values, (Values{1, 2, 10, 20}));  // rows are values, columns records
        ASSERT_TRUE(model.PasteBlock(clip, 8, 1));        // 丁厂, the last record
        EXPECT_EQ(model.Values(8), (Values{4, 1, 10}));
    }
}

// The row/column command runs over the records in the grid's orientation: F's columns and C's
// rows are the values.
TEST_F(FloatingResultModelTest, RowColumnCommandFollowsTheOrientation) {
    for (const auto& [type, typed] : {std::pair{'F', "L3=1+2"}, std::pair{'C', "H3=1+2"}}) {
        SCOPED_TRACE(type);
        FloatingResultModel model(type);
        ASSERT_EQ(OpenFixture(model), Load::Loaded);
        THLYS command;
        std::string text = typed;
        std::string compiled;
        const int columns = type == 'F' ? 3 : model.Count();
        const int rows = type == 'F' ? model.Count() : 3;
        ASSERT_TRUE(command.PrepareOperation(text, compiled, columns, rows, kRowColAssign));
        const std::vector<std::int8_t> decimals{2, 0, 1};
        ASSERT_TRUE(model.RunRowCol(command, decimals));
        EXPECT_EQ(model.Values(3), (Values{1, 10, 11}));
        EXPECT_EQ(model.Values(5), (Values{5, 5, 10}));
    }
}

// 运算 over the three flags: 轻工 (0) the sum of its enterprises, 重工 (-1) its own values plus
// its enterprise, 工业 and 总计 (1) the sums of the heads one level below; the sums are of the
// values as stored, then every record goes through the formulas.
TEST_F(FloatingResultModelTest, ComputeRollsTheHeadsUpForEachFlag) {
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(type);
        FloatingResultModel model(type);
        ASSERT_EQ(OpenFixture(model), Load::Loaded);
        test::WriteAnalLines("CSBCMPJG.001", {"[AA(3,1)]|[AA(1,1)]|[AA(2,1)]|+|:"});
        ComputeFormulas formulas;
        ASSERT_TRUE(formulas.Read(1));
        BdsQz evaluator;
        const std::vector<int> decimals{2, 0, 1};
        ASSERT_TRUE(model.Compute(evaluator, formulas, decimals));
        EXPECT_EQ(AllValues(model), (std::vector<Values>{{15, 105, 120},
                                                         {11, 65, 76},
                                                         {3, 30, 33},
                                                         {1, 10, 11},
                                                         {2, 20, 22},
                                                         {8, 35, 43},
                                                         {3, 30, 33},
                                                         {4, 40, 44},
                                                         {4, 40, 44}}));
    }
}

// Without CSBCMPJG nothing changes, heads included; a later line reads what an earlier line
// stored in the same record, rounded with the target's decimals.
TEST_F(FloatingResultModelTest, ComputeFormulasInOrderOrNotAtAll) {
    FloatingResultModel model('F');
    ASSERT_EQ(OpenFixture(model), Load::Loaded);
    const std::vector<int> decimals{2, 0, 1};
    BdsQz evaluator;
    {
        ComputeFormulas none;
        EXPECT_FALSE(none.Read(1));
        const auto before = AllValues(model);
        ASSERT_TRUE(model.Compute(evaluator, none, decimals));
        EXPECT_EQ(AllValues(model), before);
    }
    test::WriteAnalLines("CSBCMPJG.001", {"[AA(1,1)]|[AA(2,1)]|[5.125]|+|:", "[AA(3,1)]|[AA(1,1)]|[AA(2,1)]|+|:"});
    ComputeFormulas formulas;
    ASSERT_TRUE(formulas.Read(1));
    ASSERT_TRUE(model.Compute(evaluator, formulas, decimals));
    EXPECT_EQ(model.Values(3), (Values{15.13, 10, 25.1}));  // the second line reads the first's rounded value
    EXPECT_EQ(model.Values(4), (Values{25.13, 20, 45.1}));
}

// Every line is written with its line break: a file whose last line lacks it was cut and is said
// damaged, naming it, with no formula kept; one that did not read is said as such.
TEST_F(FloatingResultModelTest, AComputeFormulaFileCutOrUnreadIsSaidAndKeepsNoFormula) {
    const std::string path = Context().AnalFolder + "CSBCMPJG.001";
    test::WriteAnalLines("CSBCMPJG.001", {"[AA(1,1)]|[AA(2,1)]|[5.125]|+|:", "[AA(3,1)]|[AA(1,1)]|[AA(2,1)]|+|:"});
    const std::string whole = machine.ReadFile(path);
    test::MessageScript messages;
    messages.AcceptNotices();
    {
        machine.WriteFile(path, whole.substr(0, whole.size() - 5));
        ComputeFormulas formulas;
        EXPECT_FALSE(formulas.Read(1));
        EXPECT_TRUE(formulas.Empty());
        EXPECT_TRUE(formulas.SayUnread());
        ASSERT_FALSE(messages.Shown().empty());
        EXPECT_EQ(messages.Shown().back().Trimmed(), "(" + path + Gb(")文件已损坏"));
    }
    {
        machine.WriteFile(path, whole);
        files::FaultInjector::FailAt(files::FileOp::Open, {machine.Host(path)});
        ComputeFormulas formulas;
        EXPECT_FALSE(formulas.Read(1));
        files::FaultInjector::Clear();
        EXPECT_TRUE(formulas.SayUnread());
        EXPECT_EQ(messages.Shown().back().Trimmed(), path + Gb("读文件错!"));
    }
    ComputeFormulas formulas;
    EXPECT_TRUE(formulas.Read(1));
    EXPECT_FALSE(formulas.SayUnread());
}

// Saved results have 8 x n + 65-byte records and the type's user integers; generation's shape
// opens alike. A save that fails part way keeps the old result whole.
TEST_F(FloatingResultModelTest, SaveWritesTheEditorsShapeWholeOrNotAtAll) {
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(type);
        FloatingResultModel model(type);
        ASSERT_EQ(OpenFixture(model), Load::Loaded);
        const Values edit{7, 8, 9};
        ASSERT_TRUE(model.WriteValues(4, edit));
        ASSERT_TRUE(model.Save("CSJG.001"));
        {
            r_open file("CSJG.001", Context().AnalFolder, kAccessRead);
            EXPECT_EQ(file.RecordLength(), 8 * 3 + 65);
            EXPECT_EQ(file.GetUserInt(type == 'F' ? 3 : 2), 3);
            EXPECT_EQ(file.GetUserInt(type == 'F' ? 2 : 3), 0);
            EXPECT_EQ(file.GetUserInt(4), 1);
        }
        FloatingResult expected = test::FloatingFixtureResult(type);
        expected.Records[4].Values = edit;
        const auto saved = ReadFloatingResult("CSJG.001", Context().AnalFolder);
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->Records.size(), expected.Records.size());
        for (std::size_t i = 0; i < expected.Records.size(); ++i) {
            EXPECT_EQ(saved->Records[i].Text, expected.Records[i].Text);
            EXPECT_EQ(saved->Records[i].Group, expected.Records[i].Group);
            EXPECT_EQ(saved->Records[i].Values, expected.Records[i].Values);
        }
        const std::string before = Bytes("CSJG.001");
        ASSERT_TRUE(model.WriteValues(4, Values{1, 1, 1}));
        for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
            files::FaultInjector::FailNth(op, 1, true);
            EXPECT_FALSE(model.Save("CSJG.001"));
            files::FaultInjector::Clear();
            EXPECT_EQ(Bytes("CSJG.001"), before);
        }
        EXPECT_EQ(model.Values(4), (Values{1, 1, 1}));  // the edit is still there to save again
    }
}

// The floating result editors' save: a power cut at any step leaves the result old or new, and
// the editor's work files as they were.
TEST_F(FloatingResultModelTest, ASaveCutAtAnyStepLeavesTheResultOldOrNew) {
    FloatingResultModel model('F');
    ASSERT_EQ(OpenFixture(model), Load::Loaded);
    ASSERT_TRUE(model.Save("CSJG.001"));
    const std::string before = Bytes("CSJG.001");
    ASSERT_TRUE(model.WriteValues(4, Values{7, 8, 9}));
    const std::string anal = Context().AnalFolder;
    test::CrashSweep sweep;
    sweep.reset = [&] { machine.WriteFile(anal + "CSJG.001", before); };
    sweep.run = [&] { (void)model.Save("CSJG.001"); };
    sweep.files = [&] { return test::FolderBytes(machine, anal); };
    sweep.folders = {anal};
    const int cuts = test::RunCrashSweep(sweep);
    EXPECT_GT(cuts, 2);
    std::printf("floating estimation result save: %d cut points\n", cuts);
}

// A read that fails is never taken for values: the grid menu's operations that work on every
// record (paste, shift, clear, the row/column command), copy and 运算 write nothing and name the
// work file. The report: the first read of a paste failing, the nine records became zeros but
// the pasted 42, and the paste said it succeeded.
TEST_F(FloatingResultModelTest, AnOperationWhoseReadFailsWritesNothing) {
    struct Case {
        const char* what;
        std::function<bool(FloatingResultModel&)> run;
    };
    // Read before any fault: the failing read is to be the work file's.
    test::WriteAnalLines("CSBCMPJG.001", {"[AA(3,1)]|[AA(1,1)]|[AA(2,1)]|+|:"});
    ComputeFormulas formulas;
    ASSERT_TRUE(formulas.Read(1));
    const std::vector<Case> cases{
        {"paste", [](FloatingResultModel& m) { return m.PasteBlock(DataGridClip{1, 1, {42}}, 4, 1); }},
        {"shift", [](FloatingResultModel& m) { return m.Shift(5, 3, 0); }},
        {"clear", [](FloatingResultModel& m) { return m.ClearValues(); }},
        {"row/column command",
         [](FloatingResultModel& m) {
             THLYS command;
             std::string text = m.Type() == 'F' ? "L3=1+2" : "H3=1+2";
             std::string compiled;
             const int records = m.Count();
             EXPECT_TRUE(command.PrepareOperation(text, compiled, m.Type() == 'F' ? 3 : records,
                                                  m.Type() == 'F' ? records : 3, kRowColAssign));
             const std::vector<std::int8_t> decimals{2, 0, 1};
             return m.RunRowCol(command, decimals);
         }},
        {"copy",
         [](FloatingResultModel& m) {
             const std::vector<int> lines{3, 4};
             const std::vector<int> across{0, 1};
             return m.CopyBlock(lines, across).has_value();
         }},
        {"compute",
         [&formulas](FloatingResultModel& m) {
             BdsQz evaluator;
             const std::vector<int> decimals{2, 0, 1};
             return m.Compute(evaluator, formulas, decimals);
         }},
    };
    for (const char type : {'F', 'C'}) {
        for (const Case& c : cases) {
            for (const bool persistent : {false, true}) {
                SCOPED_TRACE(std::string(1, type) + ": " + c.what + (persistent ? ", every read failing" : ", the first read failing"));
                FloatingResultModel model(type);
                ASSERT_EQ(OpenFixture(model), Load::Loaded);
                const auto before = AllValues(model);
                files::FaultInjector::FailNth(files::FileOp::Read, 1, persistent);
                const bool ran = c.run(model);
                files::FaultInjector::Clear();
                if (ran) {
                    // A record read alone after its block failed: the operation saw every value.
                    EXPECT_FALSE(persistent);
                    EXPECT_TRUE(model.UnreadFile().empty());
                    continue;
                }
                EXPECT_EQ(model.UnreadFile(), FloatingResultModel::kValuesName);
                EXPECT_EQ(AllValues(model), before);
            }
        }
    }
    // The paste's only read is the one that fails.
    FloatingResultModel model('F');
    ASSERT_EQ(OpenFixture(model), Load::Loaded);
    const auto before = AllValues(model);
    files::FaultInjector::FailNth(files::FileOp::Read, 1);
    EXPECT_FALSE(model.PasteBlock(DataGridClip{1, 1, {42}}, 4, 1));
    files::FaultInjector::Clear();
    EXPECT_EQ(AllValues(model), before);
    ASSERT_TRUE(model.PasteBlock(DataGridClip{1, 1, {42}}, 4, 1));
    EXPECT_EQ(model.Values(4), (Values{2, 42, 200}));
}

// The window's reads and the save: a read that fails is said (false, the work file named), the
// result file is not written, and a result that does not open for a read is not taken for one
// of another shape.
TEST_F(FloatingResultModelTest, AWindowOrSaveWhoseReadFailsIsRefused) {
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(type);
        FloatingResultModel model(type);
        ASSERT_EQ(OpenFixture(model), Load::Loaded);
        Values window(40 * 3, -1.0);
        files::FaultInjector::FailNth(files::FileOp::Read, 1);
        EXPECT_FALSE(model.ReadValues(0, 40, window));
        files::FaultInjector::Clear();
        EXPECT_EQ(model.UnreadFile(), FloatingResultModel::kValuesName);
        ASSERT_TRUE(model.ReadValues(0, 40, window));
        EXPECT_TRUE(model.UnreadFile().empty());
        files::FaultInjector::FailNth(files::FileOp::Read, 1, true);
        EXPECT_TRUE(model.Names(2, 4).empty());
        files::FaultInjector::Clear();
        EXPECT_EQ(model.UnreadFile(), type == 'F' ? FloatingResultModel::kRowsName : FloatingResultModel::kColumnsName);

        ASSERT_TRUE(model.WriteValues(4, Values{7, 8, 9}));
        const std::string before = Bytes("CSJG.001");
        files::FaultInjector::FailNth(files::FileOp::Read, 1, true);
        EXPECT_FALSE(model.Save("CSJG.001"));
        files::FaultInjector::Clear();
        EXPECT_FALSE(model.UnreadFile().empty());
        EXPECT_EQ(Bytes("CSJG.001"), before);
        model.Close();
        std::vector<FloatingGroup> groups = ReadFloatingGroups(1, type);
        files::FaultInjector::FailNth(files::FileOp::Read, 1);
        EXPECT_EQ(model.Open("CSJG.001", 3, std::move(groups)), Load::Unread);
        files::FaultInjector::Clear();
        EXPECT_FALSE(WorkFilesExist(type));
        EXPECT_EQ(Bytes("CSJG.001"), before);
    }
}

// The grid window reads names and writes values a block at a time: the same names and the same
// stored values as one record at a time, at the ends and past them.
TEST_F(FloatingResultModelTest, WindowBlocksMatchRecordByRecord) {
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(type);
        FloatingResultModel model(type);
        ASSERT_EQ(OpenFixture(model), Load::Loaded);
        const int count = model.Count();
        const struct {
            int first;
            int records;
        } windows[] = {{0, 3}, {2, 4}, {count - 3, 3}, {count - 2, 40}, {0, count + 5}};
        for (const auto& w : windows) {
            SCOPED_TRACE(std::to_string(w.first) + " x " + std::to_string(w.records));
            const std::vector<std::string> names = model.Names(w.first, w.records);
            ASSERT_EQ(static_cast<int>(names.size()), std::min(w.records, count - w.first));
            for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], model.Name(w.first + static_cast<int>(i)));

            // Every value different, the last record's values cut short (zeros, as one record's).
            Values block(static_cast<std::size_t>(w.records) * 3);
            for (std::size_t i = 0; i < block.size(); ++i) block[i] = w.first * 100.0 + static_cast<double>(i) + 0.25;
            const std::size_t written = static_cast<std::size_t>(std::min(w.records, count - w.first)) * 3;
            block.resize(written - 1);
            ASSERT_TRUE(model.WriteValues(w.first, w.records, block));
            for (std::size_t i = 0; i < written; ++i) {
                const int record = w.first + static_cast<int>(i / 3);
                EXPECT_EQ(model.Values(record)[i % 3], i + 1 < written ? block[i] : 0.0) << record;
            }
        }
        EXPECT_TRUE(model.Names(count, 3).empty());
        EXPECT_TRUE(model.Names(-1, 3).empty());
        EXPECT_FALSE(model.WriteValues(count, 1, Values{1, 2, 3}));
        EXPECT_FALSE(model.WriteValues(-1, 1, Values{1, 2, 3}));
    }
}

// Save copies names and stored values from the work files as they lie: its bytes are those of
// the result writer given each record decoded, long double-byte names, -0 and NaN included.
TEST_F(FloatingResultModelTest, SavedBytesAreThoseOfTheDecodedRecords) {
    for (const char type : {'F', 'C'}) {
        SCOPED_TRACE(type);
        FloatingResult result = test::FloatingFixtureResult(type);
        result.Records[3].Text = "A" + Gb("企业名称很长的一家企业名称很长的一家企业名称很长的一家企业名称");  // past 60 bytes
        result.Records[4].Text = "";
        result.Records[4].Values = {-0.0, std::numeric_limits<double>::quiet_NaN(), 1e300};
        FloatingResultModel model(type);
        ASSERT_EQ(OpenFixture(model, &result), Load::Loaded);
        ASSERT_TRUE(model.InsertEnterprise(2, Gb("新企业")));
        ASSERT_TRUE(model.Save("CSJG.001"));
        {
            FloatingResultWriter writer("DECODED.001", Context().AnalFolder, type, 3, true);
            for (int k = 0; k < model.Count(); ++k) writer.Put(FloatingResultRecord{model.Name(k), model.Group(k), model.Values(k)});
            ASSERT_TRUE(writer.Commit());
        }
        const std::string saved = Bytes("CSJG.001");
        EXPECT_FALSE(saved.empty());
        EXPECT_EQ(saved, Bytes("DECODED.001"));
    }
}

// Type C keeps its group numbers in 32 bits (past 32,767 enterprises in one group) and its
// names cut at 40 bytes on a character boundary.
TEST_F(FloatingResultModelTest, ColumnsKeepWideOrdinalsAndWholeCharacters) {
    FloatingResult result = test::FloatingFixtureResult('C');
    const std::string wide = "A" + Gb("企业名称很长的一家企业名称很长的一家企业名");  // 1 + 40 bytes
    result.Records[3].Text = wide;
    constexpr int kMany = 40000;
    for (int k = 2; k <= kMany; ++k) result.Records.push_back({"Q", k, {0, 0, 0}});
    FloatingResultModel model('C');
    ASSERT_EQ(OpenFixture(model, &result), Load::Loaded);
    EXPECT_EQ(model.Group(model.Count() - 1), kMany);
    EXPECT_EQ(model.Name(3), text::CutAt(wide, 40));
    EXPECT_EQ(model.Name(3).size(), 39u);
    ASSERT_TRUE(model.InsertEnterprise(model.Count(), "Z"));
    EXPECT_EQ(model.Group(model.Count() - 1), kMany + 1);
    ASSERT_TRUE(model.Save("CSJG.001"));
    model.Close();
    const auto saved = ReadFloatingResult("CSJG.001", Context().AnalFolder);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Records.back().Group, kMany + 1);
    EXPECT_EQ(saved->Records[saved->Records.size() - 2].Group, kMany);
}

}  // namespace
}  // namespace qv
