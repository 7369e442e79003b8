// The floating editors' work files: a new unit's heads from the header, enterprises added and
// deleted with their numbers renumbered, a head's child count from its header row, files that do
// not fit their table refused, saves that keep the old file when a write fails, and the work
// files gone when the editor closes.

#include "aggregation/tables/floatedit/FloatingWorkFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "aggregation/tables/run/tests/AggRunFixture.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using test::kRunData;
using test::RunRecord;

class FloatingWorkFilesTest : public test::AggRunFixture {
protected:
    static std::vector<HeaderColumnItem> ColumnHeader() {
        return {{Gb("项目"), 1, 0, 'W', 20}, {Gb("行次"), 1, 0, 'L', 4}, {Gb("合计"), 1, 2, 'F', 10},
                {Gb("甲"), 2, 0, 'F', 10}, {Gb("乙"), 2, 0, 'N', 10}};
    }
    static std::vector<HeaderRowItem> RowHeader() {
        return {{Gb("合计"), "1", 2, 0}, {Gb("甲"), "2", 0, 0}, {Gb("乙"), "2", -1, 0}};
    }
    bool WorkFileExists(const char* name) const { return Exists(name); }

    // (group field, name) of every record.
    static std::vector<std::pair<std::int32_t, std::string>> Items(FloatingWorkFiles& work) {
        std::vector<std::pair<std::int32_t, std::string>> items;
        for (int k = 1; k <= work.Count(); ++k) items.emplace_back(work.GroupField(k), text::ToUtf8(work.Name(k)));
        return items;
    }
};

TEST_F(FloatingWorkFilesTest, ANewUnitGetsOneZeroHeadPerHeaderGroupSavedAsMinusOneMinusTwo) {
    for (const char type : {'C', 'F'}) {
        SCOPED_TRACE(type);
        FloatingWorkFiles work;
        const std::string name = type == 'C' ? "HZBC001.03A" : "HZBF001.03A";
        ASSERT_EQ(type == 'C' ? work.LoadC(name, 2, ColumnHeader()) : work.LoadF(name, 2, RowHeader()),
                  FloatingWorkFiles::Load::Loaded);
        EXPECT_EQ(Items(work), (std::vector<std::pair<std::int32_t, std::string>>{{-1, "合计"}, {-2, "甲"}, {-3, "乙"}}));
        EXPECT_EQ(work.ValuesOf(2), (std::vector<double>{0, 0}));
        EXPECT_EQ(work.NumberText(1), "") << "a head shows no number";
        EXPECT_EQ(work.ChildCount(1), 2);
        EXPECT_TRUE(WorkFileExists("LSDAT.$$$"));
        ASSERT_TRUE(work.Save(name));
        const std::vector<RunRecord> saved = ReadFloating(name, type);
        ASSERT_EQ(saved.size(), 3u);
        EXPECT_EQ(saved[0].Field, -1);
        EXPECT_EQ(saved[2].Field, -3);
        EXPECT_EQ(saved[1].Text, Gb("甲"));
        work.Close();
        EXPECT_FALSE(WorkFileExists("LSDAT.$$$"));
        EXPECT_FALSE(WorkFileExists(type == 'C' ? "LSHBT.$$$" : "LSZBT.$$$"));
    }
}

// An added enterprise is indented by two blanks, as the generation writes an F table's names.
TEST_F(FloatingWorkFilesTest, EnterprisesAreNumberedWithinTheirGroupAndRenumberedOnDelete) {
    FloatingWorkFiles work;
    ASSERT_EQ(work.LoadF("HZBF001.03A", 2, RowHeader()), FloatingWorkFiles::Load::Loaded);
    work.InsertEnterprise(2, Gb("企业一"));  // after 合计
    work.InsertEnterprise(3, Gb("企业二"));
    work.InsertEnterprise(5, Gb("企业三"));  // after 甲
    work.WriteValues(3, std::vector<double>{7, 8});
    EXPECT_EQ(Items(work), (std::vector<std::pair<std::int32_t, std::string>>{
                               {-1, "合计"}, {1, "  企业一"}, {2, "  企业二"}, {-2, "甲"}, {1, "  企业三"}, {-3, "乙"}}));
    EXPECT_EQ(work.NumberText(3), "2");
    work.Delete(2);
    EXPECT_EQ(Items(work), (std::vector<std::pair<std::int32_t, std::string>>{
                               {-1, "合计"}, {1, "  企业二"}, {-2, "甲"}, {1, "  企业三"}, {-3, "乙"}}));
    EXPECT_EQ(work.ValuesOf(2), (std::vector<double>{7, 8})) << "the values move with their enterprise";
}

TEST_F(FloatingWorkFilesTest, ALoadedHeadTakesTheChildCountOfItsOwnHeaderRow) {
    WriteFloating("HZBF001.03A", 'F', 2, {{-1, "a", {1, 2}}, {-3, "c", {3, 4}}, {1, "e", {5, 6}}});
    FloatingWorkFiles work;
    ASSERT_EQ(work.LoadF("HZBF001.03A", 2, RowHeader()), FloatingWorkFiles::Load::Loaded);
    EXPECT_EQ(work.ChildCount(2), -1) << "head -3 takes the third header row's child count";
    EXPECT_EQ(work.ChildCount(3), 0);
    EXPECT_EQ(work.NumberText(3), "1");
    EXPECT_EQ(work.ValuesOf(3), (std::vector<double>{5, 6}));
}

TEST_F(FloatingWorkFilesTest, FilesThatDoNotFitTheirTableAreRefused) {
    const struct {
        const char* what;
        int values;
        std::vector<RunRecord> records;
    } cases[] = {
        {"another value count", 3, {{-1, "a", {1, 2, 3}}}},
        {"a subtotal beyond the header", 2, {{-1, "a", {1, 2}}, {-4, "d", {1, 2}}}},
        {"a group field of 0", 2, {{-1, "a", {1, 2}}, {0, "z", {1, 2}}}},
        {"an enterprise before the first subtotal", 2, {{1, "e", {1, 2}}, {-1, "a", {1, 2}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFloating("HZBF001.03A", 'F', c.values, c.records);
        const std::string before = Bytes("HZBF001.03A");
        FloatingWorkFiles work;
        EXPECT_EQ(work.LoadF("HZBF001.03A", 2, RowHeader()), FloatingWorkFiles::Load::Mismatch);
        EXPECT_FALSE(work.IsOpen());
        EXPECT_FALSE(WorkFileExists("LSDAT.$$$"));
        EXPECT_EQ(Bytes("HZBF001.03A"), before);
    }
    // A file that is not a floating file at all.
    machine.WriteFile(std::string(kRunData) + "HZBC001.03A", "not a record file");
    FloatingWorkFiles work;
    EXPECT_EQ(work.LoadC("HZBC001.03A", 2, ColumnHeader()), FloatingWorkFiles::Load::Mismatch);
}

// A C table's group numbers are kept whole in the work files: an enterprise past the 32,767th of
// its group keeps its number, is no subtotal, and is saved as it was.
TEST_F(FloatingWorkFilesTest, AnEnterprisePastThe32767thOfItsGroupKeepsItsNumber) {
    constexpr int kEnterprises = 32770;
    std::vector<RunRecord> records{{-1, "a", {0}}};
    for (int e = 1; e <= kEnterprises; ++e) records.push_back({e, "e", {static_cast<double>(e)}});
    records.push_back({-2, "b", {0}});
    records.push_back({-3, "c", {0}});
    WriteFloating("HZBC001.03A", 'C', 1, records);
    FloatingWorkFiles work;
    ASSERT_EQ(work.LoadC("HZBC001.03A", 1, ColumnHeader()), FloatingWorkFiles::Load::Loaded);
    EXPECT_EQ(work.GroupField(kEnterprises + 1), kEnterprises);
    EXPECT_FALSE(work.IsHead(kEnterprises + 1));
    EXPECT_EQ(work.NumberText(32769), "32768");
    ASSERT_TRUE(work.Save("HZBC001.03A"));
    const std::vector<RunRecord> saved = ReadFloating("HZBC001.03A", 'C');
    ASSERT_EQ(saved.size(), records.size());
    EXPECT_EQ(saved[kEnterprises], records[kEnterprises]);
    EXPECT_EQ(saved[kEnterprises + 1], records[kEnterprises + 1]) << "the next subtotal";
}

TEST_F(FloatingWorkFilesTest, AFailedSaveKeepsTheOldFileWhole) {
    WriteFloating("HZBC001.03A", 'C', 2, {{-1, "a", {1, 2}}, {1, "e", {1, 2}}, {-2, "b", {0, 0}}, {-3, "c", {0, 0}}});
    const std::string old = Bytes("HZBC001.03A");
    FloatingWorkFiles work;
    ASSERT_EQ(work.LoadC("HZBC001.03A", 2, ColumnHeader()), FloatingWorkFiles::Load::Loaded);
    work.WriteValues(2, std::vector<double>{9, 9});
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(nth);
            files::FaultInjector::FailNth(op, nth);
            const bool saved = work.Save("HZBC001.03A");
            const int done = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            if (saved) {
                EXPECT_LT(done, nth);
                EXPECT_EQ(ReadFloating("HZBC001.03A", 'C')[1].Values, (std::vector<double>{9, 9}));
                machine.WriteFile(std::string(kRunData) + "HZBC001.03A", old);
                break;
            }
            EXPECT_EQ(Bytes("HZBC001.03A"), old);
            ASSERT_LT(nth, 50);
        }
    }
}

// A save, an audit's or compute's copy whose work-file read fails: nothing made of zeros, the
// unit's file kept, the work file named. Each read in turn fails once, and then every read.
TEST_F(FloatingWorkFilesTest, AWorkFileThatDoesNotReadIsNeverSaved) {
    WriteFloating("HZBC001.03A", 'C', 2, {{-1, "a", {1, 2}}, {1, "e", {3, 4}}, {-2, "b", {5, 6}}, {-3, "c", {7, 8}}});
    const std::string old = Bytes("HZBC001.03A");
    FloatingWorkFiles work;
    ASSERT_EQ(work.LoadC("HZBC001.03A", 2, ColumnHeader()), FloatingWorkFiles::Load::Loaded);
    work.WriteValues(2, std::vector<double>{9, 9});
    for (const bool persistent : {false, true}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::to_string(nth) + (persistent ? " and after" : ""));
            files::FaultInjector::FailNth(files::FileOp::Read, nth, persistent);
            const std::optional<FloatingTableFile> file = work.ToFile();
            const bool saved = file && work.Save("HZBC001.03A");
            const int reads = files::FaultInjector::Count(files::FileOp::Read);
            files::FaultInjector::Clear();
            if (saved) {
                // A record read alone after its block failed: the save is whole.
                EXPECT_EQ(ReadFloating("HZBC001.03A", 'C')[1].Values, (std::vector<double>{9, 9}));
                EXPECT_EQ(ReadFloating("HZBC001.03A", 'C')[3].Values, (std::vector<double>{7, 8}));
                machine.WriteFile(std::string(kRunData) + "HZBC001.03A", old);
            } else {
                EXPECT_NE(work.UnreadPath().find("LS"), std::string::npos) << work.UnreadPath();
                EXPECT_EQ(Bytes("HZBC001.03A"), old);
            }
            if (reads < nth) break;
            ASSERT_LT(nth, 50);
        }
    }
}

}  // namespace
}  // namespace qv
