// The batch audit checks its units by blocks through the evaluator; the report must be the one the
// units audited one at a time give, byte for byte. The reference below is that one-at-a-time run:
// every unit's enterprise looked up in the previous period, every rule evaluated on the record.

#include <algorithm>
#include <functional>

#include "core/evaluator/BdsQz.h"
#include "core/evaluator/FormulaText.h"
#include "core/store/r_open.h"
#include "core/database/AuditReportFile.h"
#include "tables/unitdb/BatchRuns.h"
#include "core/database/RecordStream.h"
#include "tables/unitdb/tests/UnitDbFixture.h"

namespace qv {
namespace {

using test::AuditSource;

std::string_view CodeText(std::span<const std::uint8_t> record, const FieldDescriptor& field) {
    std::string_view text;
    return RecordText(record, field.First, field.Last, text) ? text : std::string_view();
}

// The audit of every unit (or the marked ones), one record and one rule at a time.
void AuditOneByOne(r_open& database, const BatchRequest& request, bool first, Progress& progress) {
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(database.FieldCount()));
    ASSERT_GT(database.ReadFields(fields.data()), 0);
    const int codeFields = request.ExpectedCodeFields;
    RuleStore store;
    ASSERT_EQ(store.LoadAudit(request.Tables), RuleLoad::Loaded);
    cffx compiler;
    compiler.FormulaUse = kPerUnitFormulaUse;
    compiler.LoadTableParameters(0, true);
    ASSERT_EQ(compiler.LoadCodeStructure(true), 1);

    const auto marked = std::count_if(request.Marks.begin(), request.Marks.end(), [](auto m) { return m != 0; });
    const bool markedOnly = request.MarkedOnly && marked > 0;
    const std::int32_t units = database.RecordCount();
    AuditReportFile report;
    ASSERT_TRUE(report.Open(first));
    report.BeginDatabase(request.Database, units, markedOnly ? marked : -1);
    BdsQz evaluator;
    const bool previous = store.PeriodReference();
    if (previous) evaluator.OpenPreviousPeriodDatabase(request.Database);
    progress.Start("", units, true);
    RecordStream stream(database);
    std::int64_t failingUnits = 0;
    bool stopped = false;
    for (std::int32_t n = 1; n <= units; ++n) {
        if (!progress.Step()) {
            stopped = true;
            break;
        }
        if (markedOnly && (static_cast<std::size_t>(n - 1) >= request.Marks.size() || request.Marks[n - 1] == 0)) {
            continue;
        }
        const std::span<const std::uint8_t> record = stream.Record(n);
        ASSERT_FALSE(record.empty());
        const bool found = previous && (evaluator.FindEnterpriseRecord(record), evaluator.Found());
        bool listed = false;
        for (RuleSlot& slot : store.Slots()) {
            for (AuditRule& rule : slot.Rules) {
                if (previous && !found && rule.PeriodReference) continue;
                FormulaResult result;
                const int kind = evaluator.EvaluateFormula(rule.Condition, record, result, kLogicalMode,
                                                           codeFields + 1, static_cast<int>(fields.size()), fields);
                if (kind == kResultNone) {
                    ++rule.NotEvaluated;
                    continue;
                }
                if (result.Integer != 0) continue;
                if (!listed) {
                    listed = true;
                    ++failingUnits;
                    report.Unit(CodeText(record, fields[0]), CodeText(record, fields[1]));
                }
                report.Rule(slot.Title, rule.Message);
                report.Values(FormatAuditValues(rule, compiler, evaluator, record, codeFields, fields));
            }
        }
    }
    progress.End();
    EndAuditedDatabase(report, store, request.Database, stopped, failingUnits, false);
    ASSERT_TRUE(report.Close());
}

// A value of unit u's field f that varies from unit to unit without a pattern of 64.
double Value(int unit, int field, int salt) {
    const unsigned h = static_cast<unsigned>(unit * 2654435761U + field * 40503U + salt * 2246822519U);
    const int v = static_cast<int>((h >> 7) % 2000U);
    return field >= 7 ? v % 90 : v / 4.0;
}

class BatchAuditBlocksTest : public test::UnitDbTest {
protected:
    void SetUp() override {
        UnitDbTest::SetUp();
        // The previous period holds every unit but each seventh one, with other values.
        test::MakeUnitTaskCurrent(2);
        previous_ = test::WriteUnitDatabase("QY", kUnits, [](int u, int f) { return Value(u, f, 1); });
        RewritePrevious([](int n) { return n % 7 != 0; }, [](std::vector<FieldDescriptor>&, int&) {});
        test::MakeUnitTaskCurrent(3);
        db_ = test::WriteUnitDatabase("QY", kUnits, [](int u, int f) { return Value(u, f, 0); });

        std::vector<FormulaParts> a;
        for (const AuditSource& rule : std::vector<AuditSource>{
                 {"A(1,1)<=400", "主营超限", "A(1,1);A-1(1,1)"},
                 {"A(1,2)>=A(1,3)-250", "其他不足", ""},
                 {"A(1,1)/A(1,3)<=50", "比例过大", "A(1,1)/A(1,3)"},
                 {"IF A(1,1)>200 THEN A(1,2)>100 ELSE A(1,3)>=0", "条件不符", "A(1,2)"},
                 {"L$(Z1,2)<>\"U9\" AND A(1,2)<480", "代码", "Z1"},
             }) {
            a.push_back({Compile(rule.condition, kConditionFormula), Gb(rule.message), rule.values});
        }
        // Lines the evaluator cannot run between the others; those naming the previous period are
        // counted only for the units found there.
        a.insert(a.begin() + 2, {"[#999]|[0]|{BAD}", Gb("坏"), ""});
        a.insert(a.begin() + 3, {"[#001.-1]|[#001]|[300]|+|<=", Gb("比上期少"), "A-1(1,1);A(1,1);A(1,2)"});
        ASSERT_TRUE(WriteRuleFile(FormulaCompiledFileName(FormulaBlockKind::BaseAudit, 1), Context().ParaFolder, a));
        WriteAudit(2, {{"B(1,1)+B(1,2)>=B(2,1)-40", "乙表不平", "B(1,1);B(2,1)"}, {"B(2,2)<85", "乙表超限", ""}});
        ASSERT_TRUE(WriteRuleFile(FormulaCompiledFileName(FormulaBlockKind::BaseAudit, 0), Context().ParaFolder,
                                  {{Compile("A(1,1)>=B(1,1)", kConditionFormula), Gb("表间不符"), "A(1,1);B(1,1)"},
                                   {"[#002.-1]|[#003.-1]|+|[#002]|[#003]|+|[400]|+|<=", Gb("表间上期"), ""},
                                   {Compile("A-1(1,2)>=0", kConditionFormula), Gb("上期负数"), ""}}));
    }

    // Writes the previous period's database again with the units that `keep` takes and its
    // descriptors and code field count as `change` leaves them.
    void RewritePrevious(const std::function<bool(int)>& keep,
                         const std::function<void(std::vector<FieldDescriptor>&, int&)>& change) {
        const int period = Context().CurrentPeriod;
        Context().CurrentPeriod = 2;
        std::vector<FieldDescriptor> fields;
        std::vector<std::vector<std::uint8_t>> kept;
        int codeFields = 0;
        {
            r_open database(previous_, Context().DataFolder, kAccessRead);
            fields.resize(static_cast<std::size_t>(database.FieldCount()));
            ASSERT_GT(database.ReadFields(fields.data()), 0);
            codeFields = database.GetUserInt(kDatabaseCodeFieldsUserInt);
            std::vector<std::uint8_t> bytes(database.RecordLength());
            for (int n = 1; n <= database.RecordCount(); ++n) {
                ASSERT_GT(database.ReadRecord(n, bytes.data()), 0);
                if (keep(n)) kept.push_back(bytes);
            }
        }
        change(fields, codeFields);
        r_open database(previous_, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(kept[0].size()),
                        Context().DataFolder);
        ASSERT_GT(database.WriteFields(static_cast<int>(fields.size()), fields.data()), 0);
        database.SetUserInt(kDatabaseCodeFieldsUserInt, codeFields);
        for (std::size_t k = 0; k < kept.size(); ++k) {
            ASSERT_GT(database.WriteRecord(static_cast<std::int32_t>(k + 1), kept[k].data()), 0);
        }
        Context().CurrentPeriod = period;
    }

    // The report of one way, as bytes.
    std::string Report(bool blocks, const std::vector<std::uint8_t>& marks = {}, int stopAfter = 0) {
        test::RecordingProgress progress;
        if (stopAfter > 0) progress.StopAfter(stopAfter);
        r_open database(db_, Context().DataFolder, kAccessUpdate);
        EXPECT_TRUE(database.IsOpen());
        const BatchRequest request = Request(db_, Tables({0, 1, 2}), marks, !marks.empty());
        if (blocks) {
            EXPECT_EQ(AuditDatabase(database, request, true, progress), stopAfter > 0 ? kRunStopped : kRunDone);
        } else {
            AuditOneByOne(database, request, true, progress);
        }
        return machine.ReadFile(AuditReportFile::Path());
    }

    static constexpr int kUnits = 3000;
    std::string previous_;
    std::string db_;
};

TEST_F(BatchAuditBlocksTest, TheReportIsTheOneUnitByUnitGivesByteForByte) {
    {
        // The stream's blocks end where a block of 64 does not.
        r_open database(db_, Context().DataFolder, kAccessRead);
        const std::size_t perBlock = 256 * 1024 / database.RecordLength();
        ASSERT_LT(perBlock, static_cast<std::size_t>(kUnits));
        ASSERT_NE(perBlock % kBlockLanes, 0U);
    }
    const std::string reference = Report(false);
    // The data reach every way a rule ends on a unit.
    const std::string text = text::ToUtf8(reference);
    EXPECT_NE(text.find("经营情况: 第4条公式不能计算(2572户)"), std::string::npos);
    EXPECT_NE(text.find("表间: 第2条公式不能计算(2572户)"), std::string::npos);
    EXPECT_NE(text.find("A-1(1,1)=0  "), std::string::npos);
    EXPECT_NE(text.find("条件不符"), std::string::npos);
    EXPECT_NE(text.find("代码"), std::string::npos);
    EXPECT_NE(text.find("经营情况: 第3条公式不能计算(3000户)"), std::string::npos);
    EXPECT_EQ(Report(true), reference);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> marks;
        int stopAfter;
    };
    std::vector<std::uint8_t> sparse(kUnits, 0);
    std::vector<std::uint8_t> runs(kUnits, 1);
    for (int n = 0; n < kUnits; n += 5) sparse[static_cast<std::size_t>(n)] = 1;
    for (int n = 0; n < kUnits; ++n) runs[static_cast<std::size_t>(n)] = (n / 37) % 3 != 1;
    const Case cases[] = {
        {"every fifth unit marked", sparse, 0},
        {"marked runs of 37", runs, 0},
        {"stopped inside a block", {}, 1000},
        {"marked runs, stopped", runs, 2717},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Report(true, c.marks, c.stopAfter), Report(false, c.marks, c.stopAfter));
    }
}

// The previous period's database of another layout: its main code is 4 bytes (the rest of the
// old code a field of its own), so its units are "U000", "U001", ... The one-at-a-time run looks
// each unit up by those bytes of its record (the previous database's own code field); the blocks
// find the same units.
TEST_F(BatchAuditBlocksTest, UnitsAreFoundByThePreviousDatabasesOwnCodeField) {
    RewritePrevious([](int) { return true; }, [](std::vector<FieldDescriptor>& fields, int& codeFields) {
        FieldDescriptor rest = fields[0];
        rest.SetName("ZR");
        rest.Width = static_cast<std::int16_t>(fields[0].Width - 4);
        fields[0].Width = 3;
        fields.insert(fields.begin() + 1, rest);
        ++codeFields;
    });
    const std::string reference = Report(false);
    EXPECT_EQ(Report(true), reference);
}

}  // namespace
}  // namespace qv
