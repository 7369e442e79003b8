/*
 * Runs whole retrievals over small databases in a test DATA folder and reads the results back. The
 * fixture writes the source database, Spec compiles formula texts into a RetrievalSpec, one of the
 * two producing functions runs it, and Codes and NoWorkFiles look at what is left on disk. The
 * tests share the task context: its current period is in force when databases are written and
 * formulas compiled, so a test that changes it sets it back before going on. Stops and file
 * changes in mid-run are brought about through Progress objects, which the engine calls while it
 * works.
 */
#include "tables/retrieval/RetrievalRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/formula/cffx.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/FieldValue.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/text/RecordBytes.h"
#include "tables/retrieval/ResultSettings.h"
#include "testing/MachineRoot.h"
#include "testing/RecordingProgress.h"
#include "testing/SpoiledMeaningList.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

// Stops once `calls` Step calls were made under the label `label` (the sort polls with Step(0),
// the copy in key order counts Step(1) under the same label).
class PhaseStop : public Progress {
public:
    // With countedOnly, calls of Step(0) pass without being counted. That is how a test gets
    // through the polls of the sort and stops in the copy, although both run under one label.
    PhaseStop(std::string label, int calls, bool countedOnly = false)
        : label_(std::move(label)), calls_(calls), countedOnly_(countedOnly) {}
    // Each Start begins the count again, also when it repeats the label before it, so `calls` is
    // counted within one phase.
    void Start(std::string_view text, int, bool) override {
        current_ = std::string(text);
        seen_ = 0;
    }
    bool Step(int steps) override {
        // The order of the tests matters: seen_ goes up only when label and kind of step match.
        // With calls_ = 4 three steps pass and the fourth is refused, as are later ones under that
        // label.
        if (current_ == label_ && (!countedOnly_ || steps > 0) && ++seen_ >= calls_) {
            return false;
        }
        return true;
    }
    void End() override {}

private:
    std::string label_;
    std::string current_;
    int calls_ = 0;
    bool countedOnly_ = false;
    int seen_ = 0;
};

class RetrievalRunTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent(3);
        test::WriteSampleUnitTask();
        // Unit u: first value 10 * u, second value 100 - u.
        db_ = test::WriteUnitDatabase("QY", 10, [](int unit, int field) {
            // Unit 3 holds 30 and 97. The two values run in opposite directions, so the order of a
            // result shows which of them it was sorted by.
            return field == 1 ? 10.0 * unit : field == 2 ? 100.0 - unit : 0.0;
        });
    }

    // Turns a formula text into the compiled form the engine takes. The helper returns a value, so
    // a failed expectation is recorded and the test goes on with whatever `out` holds.
    static std::string Compile(std::string text, int kind) {
        cffx cx;
        cx.FormulaUse = kPerUnitFormulaUse;
        cx.LoadTableParameters(0, true);
        EXPECT_EQ(cx.LoadCodeStructure(true), 1);  // a helper with a value: no ASSERT
        std::string out;
        EXPECT_EQ(cx.CompileFormula(text, out, kind), 1) << text;
        return out;
    }

    // Builds a spec over the fixture's database, leaving the key width, label mode and memory
    // budget at their defaults for the tests to change. The formulas are compiled here, so the
    // current period and the files they need must be in place before the call.
    RetrievalSpec Spec(const std::string& condition, const std::string& sort, bool descending = false,
                       int kept = 0) const {
        RetrievalSpec spec;
        spec.Databases = {db_};
        // A blank condition bypasses the compiler, because the engine takes an empty compiled
        // condition to mean every unit.
        spec.Condition = condition.empty() ? "" : Compile(condition, kConditionFormula);
        spec.SortKey = Compile(sort, kValueFormula);
        spec.Descending = descending;
        spec.UnitsKept = kept;
        return spec;
    }

    // The main codes of a database's records in order.
    static std::vector<std::string> Codes(std::string_view name) {
        r_open file(name, Context().DataFolder, kAccessRead);
        std::vector<std::string> codes;
        std::vector<std::uint8_t> record(file.RecordLength());
        FieldDescriptor z1;
        // The code's place is taken from the file's own first field descriptor, so the helper
        // works for any result whose first field is the main code.
        EXPECT_GT(file.ReadField(1, z1), 0);
        for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
            EXPECT_EQ(file.ReadRecord(n, record.data()), file.RecordLength());
            codes.push_back(FieldTextAt(z1, record));
        }
        return codes;
    }

    // Looks for the work files of both ways of running: LSSJK belongs to units that did not fit in
    // memory, INXKEY to units held there. The first one found is named in the failure.
    static bool NoWorkFiles() {
        const std::string& data = Context().DataFolder;
        for (std::string_view name : {kSelectionWorkFile, kKeyWorkFile, kSortedKeyWorkFile, kOrderWorkFile}) {
            if (FileExistsIn(name, data)) {
                ADD_FAILURE() << name << " left behind";
                return false;
            }
        }
        return true;
    }

    std::string db_;
    test::RecordingProgress progress_;
};

// All cases write to the same name, so from the second one on each run also replaces an existing
// result.
TEST_F(RetrievalRunTest, SelectsSortsAndKeeps) {
    struct Case {
        const char* condition;
        const char* sort;
        bool descending;
        int kept;
        std::vector<std::string> codes;
    };
    // A(1,1) is 10 * u, so `A(1,1)>50` takes units 6 to 10; unit 5 has exactly 50 and stays out.
    // Ascending by A(1,2) = 100 - u gives 90 for unit 10 up to 94 for unit 6, the same order as
    // descending by A(1,1). The kept count is tried below, at and above the five units selected.
    const std::vector<Case> cases = {
        // A blank condition takes every unit, the main code orders them.
        {"", "Z1", false, 0, {"U0001", "U0002", "U0003", "U0004", "U0005", "U0006", "U0007", "U0008", "U0009",
                              "U0010"}},
        {"", "Z1", true, 3, {"U0010", "U0009", "U0008"}},
        // Half of them, largest first by a number.
        {"A(1,1)>50", "A(1,1)", true, 0, {"U0010", "U0009", "U0008", "U0007", "U0006"}},
        {"A(1,1)>50", "A(1,2)", false, 0, {"U0010", "U0009", "U0008", "U0007", "U0006"}},
        // Units kept: 1 keeps the first; 0, negative and too many keep all.
        {"A(1,1)>50", "A(1,1)", false, 1, {"U0006"}},
        {"A(1,1)>50", "A(1,1)", false, -4, {"U0006", "U0007", "U0008", "U0009", "U0010"}},
        {"A(1,1)>50", "A(1,1)", false, 5, {"U0006", "U0007", "U0008", "U0009", "U0010"}},
        {"A(1,1)>50", "A(1,1)", false, 99, {"U0006", "U0007", "U0008", "U0009", "U0010"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " / " + c.sort);
        const RetrievalOutcome outcome =
            ProduceRetrievalResult(Spec(c.condition, c.sort, c.descending, c.kept), "R1.04C", ConditionRecord{}, progress_);
        ASSERT_EQ(outcome.Status, RetrievalStatus::Done);
        EXPECT_EQ(outcome.Kept, static_cast<int>(c.codes.size()));
        EXPECT_EQ(Codes("R1.04C"), c.codes);
        EXPECT_TRUE(NoWorkFiles());
    }
}

TEST_F(RetrievalRunTest, AConditionSelectsOnlyWhenItEndsInATruth) {
    // Unit u: A(1,1) = 10 * u, A(1,2) = 100 - u.
    const struct {
        const char* condition;
        std::vector<std::string> codes;
    } cases[] = {
        {"A(1,1)>50 AND A(1,2)<93", {"U0008", "U0009", "U0010"}},
        {"A(1,1)>90 OR A(1,1)<20", {"U0001", "U0010"}},
        {"NOT (A(1,1)>20)", {"U0001", "U0002"}},
        // A number is no truth: nothing is selected, though every unit's value is above 0.
        {"A(1,1)", {}},
    };
    // The limits are strict. Unit 7 has 100 - 7 = 93, not below 93, so the first case starts at
    // unit 8; unit 9 has 90 and unit 2 has 20, so the second leaves both out; the third keeps unit
    // 2 because 20 is not above 20.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        const RetrievalOutcome outcome =
            ProduceRetrievalResult(Spec(c.condition, "Z1"), "R1.04C", ConditionRecord{}, progress_);
        // The result of the case before is still on disk here, since a run that selects nothing
        // leaves it alone; reading the codes would show that older list.
        if (c.codes.empty()) {
            EXPECT_EQ(outcome.Status, RetrievalStatus::NoneSelected);
            continue;
        }
        ASSERT_EQ(outcome.Status, RetrievalStatus::Done);
        EXPECT_EQ(Codes("R1.04C"), c.codes);
    }
}

TEST_F(RetrievalRunTest, AFormulaNamingAnotherPeriodReadsThatPeriodsDatabase) {
    // Last month held units 1 to 4 with A(1,1) = 100 - 10 * u; the others read 0 there.
    Context().CurrentPeriod = 2;
    // Gives the units 90, 80, 70 and 60. Above 65 are units 1 to 3, and in ascending order unit 3
    // with 70 comes first.
    test::WriteUnitDatabase("QY", 4, [](int unit, int field) { return field == 1 ? 100.0 - 10.0 * unit : 0.0; });
    // The period goes back before Spec runs, so the formula is compiled and run in period 3 and
    // reaches period 2 only through the 02 it names.
    Context().CurrentPeriod = 3;
    const RetrievalOutcome outcome =
        ProduceRetrievalResult(Spec("A02(1,1)>65", "A02(1,1)"), "R1.043", ConditionRecord{}, progress_);
    ASSERT_EQ(outcome.Status, RetrievalStatus::Done);
    EXPECT_EQ(Codes("R1.043"), (std::vector<std::string>{"U0003", "U0002", "U0001"}));
}

// A condition on a code's meaning over a meaning list that is there and did not read, or is
// damaged, and one on last month's figures over a database of it that did not open: the file
// is named as it failed and no unit is selected, where a sound file selects.
TEST_F(RetrievalRunTest, AConditionOverAFileThatDidNotReadSelectsNothingAndNamesIt) {
    test::WriteSampleMeaningList();
    const std::string meanings = test::SampleMeaningListPath();
    // Sound bytes of both files are kept, because each case below spoils one of them and the next
    // must start from good ones.
    const std::string soundMeanings = machine.ReadFile(meanings);
    Context().CurrentPeriod = 2;
    const std::string previous = Context().DataFolder + test::WriteUnitDatabase("QY", 4, [](int unit, int field) {
        return field == 1 ? 100.0 - 10.0 * unit : 0.0;
    });
    Context().CurrentPeriod = 3;
    const std::string soundPrevious = machine.ReadFile(previous);
    const std::string byMeaning = Gb("$Z1=\"朝阳区\"");
    // The -1 counts back from the current period, so in period 3 it leads to the database written
    // for period 2 above.
    const std::string byLastMonth = "A-1(1,1)>65";

    // Both formulas are first run over sound files. This proves that they select units, so an
    // empty outcome later is due to the damage.
    ASSERT_EQ(ProduceRetrievalResult(Spec(byMeaning, "Z1"), "R1.04C", ConditionRecord{}, progress_).Status,
              RetrievalStatus::Done);
    EXPECT_EQ(Codes("R1.04C"), (std::vector<std::string>{"U0001", "U0003"}));
    ASSERT_EQ(ProduceRetrievalResult(Spec(byLastMonth, "Z1"), "R2.04C", ConditionRecord{}, progress_).Status,
              RetrievalStatus::Done);
    EXPECT_EQ(Codes("R2.04C"), (std::vector<std::string>{"U0001", "U0002", "U0003"}));
    // The whole file is kept as bytes, so that even a rewrite with the same units in it would be
    // noticed if a byte changed.
    const std::string kept = machine.ReadFile(Context().DataFolder + "R1.04C");

    std::vector<std::pair<std::string, test::SpoiledFile>> cases;
    for (test::SpoiledFile& spoiled : test::SpoiledMeaningLists(machine)) cases.emplace_back(byMeaning, spoiled);
    // Cut to its first 30 bytes, the database is still there but cannot be opened as one.
    cases.emplace_back(byLastMonth, test::SpoiledFile{"last month's database refused", [&] {
                                                          machine.WriteFile(previous, soundPrevious.substr(0, 30));
                                                      }, FileReadFaultText(previous)});
    // Here the file's bytes stay sound and the open itself is made to fail, for this one host
    // path.
    cases.emplace_back(byLastMonth,
                       test::SpoiledFile{"last month's database failing to open", [&] {
                                             files::FaultInjector::FailAt(files::FileOp::Open,
                                                                          {files::ToHostPath(previous).path});
                                         }, FileReadFaultText(previous)});
    for (const auto& [condition, c] : cases) {
        SCOPED_TRACE(c.name);
        machine.WriteFile(meanings, soundMeanings);
        machine.WriteFile(previous, soundPrevious);
        // Compiled before the file is spoiled, so the fault can only come up during the run and
        // not in the compiler.
        const RetrievalSpec spec = Spec(condition, "Z1");
        c.spoil();
        // Both endings run over the same fault, which stays in force until it is cleared after the
        // loop.
        for (const bool query : {false, true}) {
            const RetrievalOutcome outcome = query ? ProduceQueryRetrieval(spec, progress_)
                                                   : ProduceRetrievalResult(spec, "R1.04C", ConditionRecord{}, progress_);
            EXPECT_EQ(outcome.Status, RetrievalStatus::FormulaReadError) << query;
            // Both sides are turned into UTF-8, so that a mismatch prints readable text.
            EXPECT_EQ(text::ToUtf8(outcome.Fault), text::ToUtf8(c.said)) << query;
            EXPECT_TRUE(NoWorkFiles());
        }
        // Cleared before the next case, whose own set-up would otherwise meet the failing open.
        files::FaultInjector::Clear();
        EXPECT_EQ(machine.ReadFile(Context().DataFolder + "R1.04C"), kept) << "the earlier result stays";
        // No query in this test succeeds, so the list must not exist at all, not even in part.
        EXPECT_FALSE(FileExistsIn(kQueryResultName, Context().DataFolder));
    }
}

// Covers the rules for several databases: matches from all of them are sorted together, a later
// one that does not open is passed over, a later one of another layout stops the run, and a first
// one that does not open does so too.
TEST_F(RetrievalRunTest, TwoDatabasesGiveEveryMatchAndARefusedLayoutWritesNothing) {
    const std::string second = test::WriteUnitDatabase("QZ", 3, [](int unit, int field) { return field == 1 ? 1000.0 : 0; });
    RetrievalSpec spec = Spec("A(1,1)>80", "A(1,1)", true);
    spec.Databases.push_back(second);
    spec.Databases.push_back("NONE.04C");  // a database that does not open counts nothing
    RetrievalOutcome outcome = ProduceRetrievalResult(spec, "R2.04C", ConditionRecord{}, progress_);
    ASSERT_EQ(outcome.Status, RetrievalStatus::Done);
    // The first three codes are the units of the second database, all with 1000 and so in their
    // order there; units 10 and 9 of the first follow with 100 and 90. Unit 8 has exactly 80 and
    // is not selected.
    EXPECT_EQ(Codes("R2.04C"), (std::vector<std::string>{"U0001", "U0002", "U0003", "U0010", "U0009"}));
    EXPECT_EQ(progress_.starts.front().text, Gb("正在检索文件：") + db_);

    // A database of another record length is refused by name before any work file exists.
    test::WriteRecordBytes(Context().DataFolder, "ODD.04C", 40, {std::vector<std::uint8_t>(40, 'A')});
    // The odd database stands second because the first one sets the layout that the others are
    // compared with.
    spec.Databases = {db_, "ODD.04C"};
    outcome = ProduceRetrievalResult(spec, "R3.04C", ConditionRecord{}, progress_);
    EXPECT_EQ(outcome.Status, RetrievalStatus::LayoutDiffers);
    EXPECT_EQ(outcome.Database, "ODD.04C");
    EXPECT_FALSE(FileExistsIn("R3.04C", Context().DataFolder));
    EXPECT_TRUE(NoWorkFiles());

    // The same missing name that was passed over as third database is an error as the first, since
    // no layout can be taken from it.
    spec.Databases = {"NONE.04C"};
    EXPECT_EQ(ProduceRetrievalResult(spec, "R3.04C", ConditionRecord{}, progress_).Status,
              RetrievalStatus::SourceMissing);
}

TEST_F(RetrievalRunTest, NothingSelectedAndANumberForAConditionSelectNothing) {
    // The largest A(1,1) in the database is 100, so no unit comes near 5000.
    EXPECT_EQ(ProduceRetrievalResult(Spec("A(1,1)>5000", "Z1"), "R1.04C", ConditionRecord{}, progress_).Status,
              RetrievalStatus::NoneSelected);
    // A number is no logical result.
    RetrievalSpec spec = Spec("", "Z1");
    std::string number = "A(1,1)";
    cffx cx;
    cx.LoadTableParameters(0, true);
    // If the compiler refuses a bare number as a condition, the text is compiled as a value
    // instead. Either way the engine gets a condition whose outcome is a number, and must itself
    // treat it as not met.
    if (cx.CompileFormula(number, spec.Condition, kConditionFormula) != 1) {
        spec.Condition = Compile("A(1,1)", kValueFormula);
    }
    EXPECT_EQ(ProduceRetrievalResult(spec, "R1.04C", ConditionRecord{}, progress_).Status,
              RetrievalStatus::NoneSelected);
    EXPECT_FALSE(FileExistsIn("R1.04C", Context().DataFolder));
    EXPECT_TRUE(NoWorkFiles());
}

// Stops a run in each of its three phases while an earlier result exists under the same name. The
// result must keep its units in their old order and the work files must be gone.
TEST_F(RetrievalRunTest, AStopInAnyPhaseLeavesTheEarlierResult) {
    ConditionRecord settings;
    settings.Direction = {'S', 0};
    ASSERT_EQ(ProduceRetrievalResult(Spec("", "Z1"), "R1.04C", settings, progress_).Status, RetrievalStatus::Done);
    const std::vector<std::string> before = Codes("R1.04C");
    struct Case {
        const char* what;
        std::string label;
        int calls;
        bool countedOnly;
    };
    // The numbers are the Step call that is refused: the fourth during selection, the first of any
    // kind under the sorting label, and the second counted one there, which falls in the copy.
    const std::vector<Case> cases = {
        {"selection", Gb("正在检索文件：") + db_, 4, false},
        {"sort", Gb("正在排序..."), 1, false},
        {"copy", Gb("正在排序..."), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhaseStop stop(c.label, c.calls, c.countedOnly);
        // The stopped runs ask for the opposite order to the earlier result, so a replacement
        // would show as U0010 at the front.
        EXPECT_EQ(ProduceRetrievalResult(Spec("", "A(1,1)", true), "R1.04C", settings, stop).Status,
                  RetrievalStatus::Stopped);
        EXPECT_EQ(Codes("R1.04C"), before);
        EXPECT_TRUE(NoWorkFiles());
    }
}

// Runs each case twice, with the units in memory and through LSSJK, and compares the records byte
// for byte. Ties are where the two ways could drift apart, so the data is made almost entirely of
// them.
TEST_F(RetrievalRunTest, UnitsHeldInMemoryOrInTheWorkFileGiveTheSameResult) {
    // Many equal keys (the sort must keep them in their order in the databases) over two databases.
    const std::string many = test::WriteUnitDatabase("QX", 300, [](int unit, int field) {
        // 300 units share eleven first values (0 to 10) and five second ones (0 to 1 in quarters).
        // Unit 8 gives 296 % 11 = 10.
        return field == 1 ? static_cast<double>((unit * 37) % 11) : static_cast<double>((unit * 13) % 5) / 4;
    });
    const std::string more = test::WriteUnitDatabase("QW", 40, [](int unit, int field) {
        return field == 1 ? static_cast<double>(unit % 11) : 0.25 * (unit % 3);
    });
    struct Case {
        const char* condition;
        const char* sort;
        bool descending;
        int kept;
    };
    // The cut at 57 falls inside a tie. Thirty units have the highest key 10 and thirty have 9, in
    // both cases 27 from the first database and 3 from the second. Kept are all the tens and the
    // 27 nines of the first database, which holds only if ties stay in database order.
    const std::vector<Case> cases = {
        {"A(1,1)>3", "A(1,2)", false, 0},
        {"A(1,1)>3", "A(1,2)", true, 0},
        {"", "A(1,1)", true, 57},
        {"A(1,2)>0", "Z1", true, 0},
        {"", "Z2", false, 0},
    };
    // Reads all records in one call, so that the comparison covers their full contents and order
    // and not just the codes.
    const auto records = [](std::string_view name) {
        r_open file(name, Context().DataFolder, kAccessRead);
        std::vector<std::uint8_t> bytes(file.RecordLength() * static_cast<std::size_t>(file.RecordCount()));
        EXPECT_EQ(file.ReadRecords(1, bytes.data(), file.RecordCount()), file.RecordCount());
        return bytes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + " / " + c.sort);
        RetrievalSpec spec = Spec(c.condition, c.sort, c.descending, c.kept);
        spec.Databases = {many, more};
        const RetrievalOutcome held = ProduceRetrievalResult(spec, "R1.04C", ConditionRecord{}, progress_);
        // No unit fits into a budget of zero, which forces the way through LSSJK; all else in the
        // spec stays the same.
        spec.MemoryBudget = 0;
        const RetrievalOutcome stored = ProduceRetrievalResult(spec, "R2.04C", ConditionRecord{}, progress_);
        ASSERT_EQ(held.Status, RetrievalStatus::Done);
        ASSERT_EQ(stored.Status, RetrievalStatus::Done);
        EXPECT_EQ(held.Selected, stored.Selected);
        // Two results of a single unit would agree whatever the sort did.
        EXPECT_GT(held.Kept, 1);
        EXPECT_EQ(held.Kept, stored.Kept);
        EXPECT_EQ(records("R1.04C"), records("R2.04C"));
        EXPECT_TRUE(NoWorkFiles());
    }

    // A stop in the copy through the work file leaves none of them either.
    RetrievalSpec spec = Spec("", "A(1,1)", true);
    spec.MemoryBudget = 0;
    // Counted steps only, so the stop comes at the fifth one in the copy, with LSSJK in use and
    // the output begun.
    PhaseStop stop(Gb("正在排序..."), 5, true);
    EXPECT_EQ(ProduceRetrievalResult(spec, "R3.04C", ConditionRecord{}, stop).Status, RetrievalStatus::Stopped);
    EXPECT_FALSE(FileExistsIn("R3.04C", Context().DataFolder));
    EXPECT_TRUE(NoWorkFiles());
}

// A database that grows between its count and its pass holds more units than the run made room
// for: what was read is not the database, said as a read of it that failed, never as a full disk.
TEST_F(RetrievalRunTest, ADatabaseThatGrewWhileReadIsNamed) {
    // Grown as another program would grow it (the run holds it open): a record more on the disk
    // and counted in its header.
    class GrowOnStart : public Progress {
    public:
        GrowOnStart(const test::MachineRoot& machine, std::string path) : machine_(machine), path_(std::move(path)) {}
        void Start(std::string_view gbText, int, bool) override {
            // The selection's label is the signal that the units have been counted and the reading
            // is about to begin. The flag keeps a second Start from growing the file again.
            if (grown_ || gbText != Gb("正在检索...")) return;
            grown_ = true;
            std::string bytes = machine_.ReadFile(path_);
            // The header holds the record count as four bytes at offset 13 and the record length
            // as two bytes at offset 17.
            const std::int32_t count = le::GetInt32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 13);
            const std::size_t length = le::GetU16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 17);
            // The last record is appended once more and the count raised to match, from 10 to 11,
            // so the file is consistent in itself and differs only from what the run had counted.
            bytes += bytes.substr(bytes.size() - length);
            le::PutInt32(reinterpret_cast<std::uint8_t*>(bytes.data()) + 13, count + 1);
            machine_.WriteFile(path_, bytes);
        }
        bool Step(int) override { return true; }
        void End() override {}
        bool Grown() const { return grown_; }

    private:
        const test::MachineRoot& machine_;
        std::string path_;
        bool grown_ = false;
    };
    RetrievalSpec spec = Spec("", "Z1");
    // Needed for the progress object above, which waits for the one common label and not for the
    // label with a database name.
    spec.LabelEachDatabase = false;
    GrowOnStart growing(machine, Context().DataFolder + db_);
    const RetrievalOutcome outcome = ProduceRetrievalResult(spec, "R1.04C", ConditionRecord{}, growing);
    // Without this check a changed label would leave the file as it was, and the expectations
    // below would fail for a misleading reason.
    ASSERT_TRUE(growing.Grown());
    EXPECT_EQ(outcome.Status, RetrievalStatus::ReadError);
    EXPECT_EQ(outcome.Database, db_);
    EXPECT_FALSE(FileExistsIn("R1.04C", Context().DataFolder));
    EXPECT_TRUE(NoWorkFiles());
}

TEST_F(RetrievalRunTest, TextsAndNumbersMixedInTheKeysStopTheRun) {
    // IF A(1,1) > 50 THEN Z1 ELSE A(1,1): texts for half of the units, numbers for the others.
    RetrievalSpec spec = Spec("", "Z1");
    // Given directly in compiled form, replacing the key that Spec made. Unit 5 has 50, which is
    // not above 50, and yields a number; unit 6 yields the text U0006. The first change of kind
    // thus comes in the middle of the database.
    spec.SortKey = "[#1]|[50]|>||\x13|[Z1]|\x14|[#1]|\x15";
    EXPECT_EQ(ProduceRetrievalResult(spec, "R1.04C", ConditionRecord{}, progress_).Status,
              RetrievalStatus::MixedKeys);
    EXPECT_FALSE(FileExistsIn("R1.04C", Context().DataFolder));
    EXPECT_TRUE(NoWorkFiles());
}

TEST_F(RetrievalRunTest, TextKeysAreCutToTheirFieldOnACharacterBoundary) {
    // Names "单位1".."单位10" as text keys: a cut to 5 bytes keeps "单位" and one digit, and
    // never half a character.
    RetrievalSpec spec = Spec("", "Z2", true);
    // Two Chinese characters take four bytes in GB2312, which leaves one byte for a digit. Units 1
    // and 10 end up with equal keys.
    spec.TextKeyBytes = 5;
    ASSERT_EQ(ProduceRetrievalResult(spec, "R1.04C", ConditionRecord{}, progress_).Status, RetrievalStatus::Done);
    const std::vector<std::string> codes = Codes("R1.04C");
    ASSERT_EQ(codes.size(), 10u);
    EXPECT_EQ(codes.front(), "U0009");  // "单位9" is the largest five bytes; "单位10" cut to "单位1"
    spec.TextKeyBytes = 4;  // "单位" only: every key equal, the order kept
    ASSERT_EQ(ProduceRetrievalResult(spec, "R1.04C", ConditionRecord{}, progress_).Status, RetrievalStatus::Done);
    // The sort is still descending, but ties keep the order of the database, so unit 1 leads
    // instead of unit 10.
    EXPECT_EQ(Codes("R1.04C").front(), "U0001");
}

// Runs a retrieval with filled-in settings and reads them back through the result's name. The
// settings are stored as given and do not steer the run, which follows the spec alone.
TEST_F(RetrievalRunTest, TheResultCarriesItsSettings) {
    ConditionRecord settings;
    const std::string condition = "A(1,1)>50";
    std::copy(condition.begin(), condition.end(), settings.Condition.begin());
    settings.SortExpression[0] = 'Z';
    settings.SortExpression[1] = '1';
    settings.Direction = {'J', 0};
    const std::string name = "R1.04C";
    std::copy(name.begin(), name.end(), settings.ResultName.begin());
    settings.UnitsKept = 3;
    ASSERT_EQ(ProduceRetrievalResult(Spec(condition, "Z1", true, 3), name, settings, progress_).Status,
              RetrievalStatus::Done);
    const std::optional<ConditionRecord> read = ReadResultSettings(Context().DataFolder, "R1.04C");
    ASSERT_TRUE(read.has_value());
    EXPECT_STREQ(read->Condition.data(), "A(1,1)>50");
    // The settings file keeps the stem, so the extension given above is gone.
    EXPECT_STREQ(read->ResultName.data(), "R1");
    EXPECT_EQ(read->UnitsKept, 3);
    EXPECT_EQ(read->Direction[0], 'J');
    r_open result("R1.04C", Context().DataFolder, kAccessRead);
    std::string title;
    ASSERT_EQ(result.GetTitle(title), 1);
    EXPECT_EQ(title, "R1.04C");
}

// Retrieves the three units with the largest first value into $$LS and checks its layout, its
// totals and the first unit after them.
TEST_F(RetrievalRunTest, TheQueryDatabaseHoldsTheTotalsFirst) {
    RetrievalSpec spec = Spec("", "A(1,1)", true, 3);
    spec.TextKeyBytes = kQueryTextKeyBytes;
    spec.LabelEachDatabase = false;
    const RetrievalOutcome outcome = ProduceQueryRetrieval(spec, progress_);
    ASSERT_EQ(outcome.Status, RetrievalStatus::Done);
    EXPECT_EQ(progress_.starts.front().text, Gb("正在检索..."));
    // The totals come last: their label is the final one started, after selection and sort.
    EXPECT_EQ(progress_.starts.back().text, Gb("正在统计..."));
    EXPECT_TRUE(NoWorkFiles());

    r_open result(kQueryResultName, Context().DataFolder, kAccessRead);
    ASSERT_TRUE(result.IsOpen());
    // One record of totals and the three units kept.
    ASSERT_EQ(result.RecordCount(), 4);
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(result.FieldCount()));
    ASSERT_EQ(result.ReadFields(fields.data()), result.FieldCount());
    // User integer 2 holds the number of code fields; the loop below starts behind them, at index
    // 2, and checks the value fields.
    const int codes = result.GetUserInt(2);
    ASSERT_EQ(codes, 2);
    for (std::size_t f = 2; f < fields.size(); ++f) {
        EXPECT_EQ(fields[f].Type, 6);
    }
    std::vector<std::uint8_t> record(result.RecordLength());
    ASSERT_EQ(result.ReadRecord(1, record.data()), result.RecordLength());
    EXPECT_EQ(FieldTextAt(fields[1], record), Gb("合计"));
    EXPECT_EQ(FieldTextAt(fields[0], record), "");
    // Field numbers count from 1, so field 3 is the first value behind the two codes. Units 10, 9
    // and 8 give 270 here and 90 + 91 + 92 = 273 in the next field; the seven units cut off are
    // not counted in.
    EXPECT_DOUBLE_EQ(GetFieldValue(3, fields, record), 100.0 + 90.0 + 80.0);
    EXPECT_DOUBLE_EQ(GetFieldValue(4, fields, record), 90.0 + 91.0 + 92.0);
    ASSERT_EQ(result.ReadRecord(2, record.data()), result.RecordLength());
    EXPECT_EQ(FieldTextAt(fields[0], record), "U0010");
    EXPECT_DOUBLE_EQ(GetFieldValue(3, fields, record), 100.0);
}

TEST_F(RetrievalRunTest, AStoppedQueryLeavesTheEarlierQueryDatabase) {
    RetrievalSpec spec = Spec("", "Z1");
    spec.LabelEachDatabase = false;
    ASSERT_EQ(ProduceQueryRetrieval(spec, progress_).Status, RetrievalStatus::Done);
    // One stop in each labelled phase, at the second Step call of either kind; the last label is
    // that of the totals, when the new list is being built.
    for (const std::string& label : {Gb("正在检索..."), Gb("正在排序..."), Gb("正在统计...")}) {
        PhaseStop stop(label, 2);
        // This run would leave three records, the totals and two units, so the 11 found below
        // (totals and ten units) can only be the earlier list.
        RetrievalSpec other = Spec("", "Z1", true, 2);
        other.LabelEachDatabase = false;
        EXPECT_EQ(ProduceQueryRetrieval(other, stop).Status, RetrievalStatus::Stopped);
        EXPECT_TRUE(NoWorkFiles());
        r_open result(kQueryResultName, Context().DataFolder, kAccessRead);
        EXPECT_EQ(result.RecordCount(), 11);
    }
}

}  // namespace
}  // namespace qv
