// Enterprise matching: references rewritten to merged fields (the examples as tables of cases),
// the rewritten formula files, and the merged databases: only enterprises found in every source
// kept, codes compared as the databases order them, values kept as the sources give them; a
// code structure that did not read named.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include <gtest/gtest.h>

#include "analysis/estimation/EstimationRun.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/FieldValue.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FolderBytes.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/RecordingProgress.h"

namespace qv {
namespace {

// Tests the two halves of enterprise matching in EstimationRun. RewriteReferences and
// RewriteFormulasForMerge turn references to a year, period and field into merged field numbers
// and list them in run.Merged; BuildMergedDatabases joins the source databases by main code and
// writes the values that list asks for. A test calls Make first, then writes compiled files or
// period databases, runs one half and reads the outcome back through Lines or Merged. Tests of the
// second half fill run.Merged by hand where they look at values, so they do not depend on the
// rewriting.
class EnterpriseMatchingTest : public test::MachineRootTest {
protected:
    // Sets up the tasks and a run for table 1. Simultaneous and SameEnterprise are always
    // opposites here. Annual tests pass period 0 with kind 'N'; the others keep 'Y'. Tests that
    // need other sources replace run.Tasks afterwards.
    void Make(int period, int scope, bool simultaneous, char kind = 'Y') {
        tasks = test::MakeEstimationTasks(period, kind);
        // Begin comes before the settings and has to empty run.Merged: tests that call Make in a
        // loop or twice count merged fields from zero each time.
        run.Begin();
        // The text arrives as a view, so it is copied into a string that outlasts the call.
        run.OnLabel = [this](std::string_view text) { labels.emplace_back(text); };
        run.Table = 1;
        run.Scope = scope;
        run.Simultaneous = simultaneous;
        run.SameEnterprise = !simultaneous;
        run.Tasks = {{tasks.Current, period}, {tasks.LastYear, period}};
    }
    // The lines of the run's work file that stands for `name` in ANAL.
    std::vector<std::string> Lines(std::string_view name) const {
        std::vector<std::string> lines;
        const std::string bytes = machine.ReadFile(Context().AnalFolder + run.WorkFileName(Context().AnalFolder, name));
        std::size_t start = 0;
        // Only text ended by CR LF becomes a line, and blank lines are kept: "a\r\n\r\nb" gives
        // "a" and "", while "b" is dropped. The criteria test below relies on seeing its blank
        // line.
        for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }
    // The merged database of stem: main codes, and merged field `field` of each record.
    std::vector<std::pair<std::string, double>> Merged(std::string_view stem, int field) const {
        std::vector<std::pair<std::string, double>> out;
        r_open file(run.MergedDatabaseName(stem), Context().DataFolder, kAccessRead);
        // EXPECT rather than ASSERT, since a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(file.IsOpen());
        std::vector<FieldDescriptor> fields(static_cast<std::size_t>(file.FieldCount()));
        EXPECT_EQ(file.ReadFields(fields.data()), file.FieldCount());
        // User integer 2 holds the number of code fields, and the merged fields follow them: with
        // two code fields, merged field 1 is field 3 of the record.
        const int k = file.GetUserInt(2);
        std::vector<std::uint8_t> record(file.RecordLength());
        // Records are numbered from 1, so the last one is RecordCount() itself.
        for (int n = 1; n <= file.RecordCount(); ++n) {
            EXPECT_EQ(file.ReadRecord(n, record.data()), file.RecordLength());
            out.emplace_back(FieldTextAt(fields[0], record), GetFieldValue(k + field, fields, record));
        }
        return out;
    }

    test::EstimationTasks tasks;
    EstimationRun run;
    test::RecordingProgress progress;
    std::vector<std::string> labels;  // GB2312, as the run named its sources
};

TEST_F(EnterpriseMatchingTest, ReferencesAreRenumberedToMergedFields) {
    // A reference without a year or period takes the defaults of its case. With 3 and 2004,
    // "[#005]" and "[#005.2004.03]" are the same value and share number 1, while "[#005.01]" is
    // period 1 and takes number 2. Matching the same enterprises keeps the year, and the period
    // unless the task is annual, in the rewritten reference; the simultaneous mode writes the bare
    // number.
    struct Case {
        const char* what;
        int period;
        bool simultaneous;
        std::string line;
        int defaultPeriod, defaultYear;
        std::string rewritten;
        int merged;
    } const cases[] = {
        {"same enterprises, annual: year alone", 0, false, "[AA(1,1)]|[#005]|:", 0, 2004, "[AA(1,1)]|[#001.2004]|:", 1},
        {"same enterprises, periods", 3, false, "[#005]|[#005.01]|+", 3, 2004,
         "[#001.2004.03]|[#002.2004.01]|+", 2},
        {"two years in one line", 3, true, "[AA(1,1)]|[#005.2004]|[#005.2003]|-|:", 3, 2004,
         "[AA(1,1)]|[#001]|[#002]|-|:", 2},
        {"the same field again takes the same number", 3, true, "[#005]|[#005.2004.03]|+", 3, 2004, "[#001]|[#001]|+", 1},
        {"field 0 and an unclosed reference stay", 3, true, "[#000]|[#007", 3, 2004, "[#000]|[#007", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.period, 20100, c.simultaneous, c.period == 0 ? 'N' : 'Y');
        EXPECT_EQ(run.RewriteReferences(c.line, c.defaultPeriod, c.defaultYear), c.rewritten);
        // Field 0 and the unclosed reference must not use up a number either, so that case expects
        // an empty list.
        EXPECT_EQ(static_cast<int>(run.Merged.size()), c.merged);
    }
}

TEST_F(EnterpriseMatchingTest, FormulasUnderATaskHeaderReadThatYearsMergedFields) {
    Make(0, 20100, false, 'N');
    test::WriteAnalLines("CSBGETJG.001", {"//S1.2003:", "[AA(1,1)]|[#005]|:", "", "//S1.2004:", "[AA(1,2)]|[#005]|:"});
    test::WriteAnalLines("CSBSTTJG.001", {"//S1.2003:[#005]|[0]|>", "", "[#006]|[1]|>"});
    // The condition has no header of its own, so the year it is read under shows what the lines
    // before it left behind.
    std::string condition = "[#005]|[2]|>";
    // The result is the number of merged fields, numbered by first use: field 5 of 2003, field 5
    // of 2004, then field 6 of 2003. The condition asks for field 5 of 2003 again and adds none.
    EXPECT_EQ(run.RewriteFormulasForMerge(condition, test::EstimationTable('H', 2, 2, 20100)), 3);
    // The blank line between the two extraction blocks is gone, while the criteria file below
    // keeps its own.
    EXPECT_EQ(Lines("CSBGET##.001"), (std::vector<std::string>{"//S1.2003:", "[AA(1,1)]|[#001.2003]|:", "//S1.2004:",
                                                               "[AA(1,2)]|[#002.2004]|:"}));
    EXPECT_EQ(Lines("CSBSTT##.001"),
              (std::vector<std::string>{"//S1.2003.:[#001.2003]|[0]|>;", "", "[#003.2003]|[1]|>"}))
        << "a line after a header line reads the year that line left";
    EXPECT_EQ(condition, "[#001.2003]|[2]|>") << "the running year of the last line";
    ASSERT_EQ(run.Merged.size(), 3u);
    EXPECT_EQ(run.Merged[0].Year, 2003);
    EXPECT_EQ(run.Merged[0].SourceField, 5);
    EXPECT_EQ(run.Merged[2].SourceField, 6);

    // Two values of one line: the header is dropped, each period of the list gets its copy.
    Make(3, 1100, true);
    test::WriteAnalLines("CSBGETJG.001", {"//S1.2004.1~2:", "[AA(1,1)]|[#005]|:"});
    test::WriteAnalLines("CSBSTTJG.001", {"//S1.2004.1:[#005]|[0]|>"});
    // The first part left a rewritten reference in the condition, which would be taken for a
    // source reference if passed in again.
    condition.clear();
    EXPECT_EQ(run.RewriteFormulasForMerge(condition, test::EstimationTable('H', 2, 2, 1100)), 2);
    // The list 1~2 gives two copies of the line: period 1 of field 5 becomes merged field 1,
    // period 2 merged field 2.
    EXPECT_EQ(Lines("CSBGET##.001"), (std::vector<std::string>{"[AA(1,1)]|[#001]|:", "[AA(1,1)]|[#002]|:"}));
    // In this mode the criterion under a task header is not carried over; the work file holds the
    // never-true criterion in its place.
    EXPECT_EQ(Lines("CSBSTT##.001"), std::vector<std::string>{std::string(kNeverTrueCriterion)});
}

TEST_F(EnterpriseMatchingTest, MissingCompiledFilesStopTheTable) {
    Make(3, 1100, false);
    std::string condition;
    // With neither file there, the extraction file is the one reported. Once it exists, the same
    // call gets as far as the criteria file and reports that instead.
    EXPECT_EQ(run.RewriteFormulasForMerge(condition, test::EstimationTable('H', 2, 2, 1100)), 0);
    EXPECT_EQ(run.Error, kMsgNoExtractionFormula);
    test::WriteAnalLines("CSBGETJG.001", {"[AA(1,1)]|[#005]|:"});
    // Cleared so that the next code can only come from the second call.
    run.Error = 0;
    EXPECT_EQ(run.RewriteFormulasForMerge(condition, test::EstimationTable('H', 2, 2, 1100)), 0);
    EXPECT_EQ(run.Error, kMsgNoScope);
    EXPECT_FALSE(FileExistsIn(run.WorkFileName(Context().AnalFolder, "CSBGET##.001"), Context().AnalFolder))
        << "the half-made pair goes";
}

TEST_F(EnterpriseMatchingTest, MoreMergedFieldsThanARunHoldsRefuseTheTable) {
    Make(3, 1100, true);
    std::string line = "[AA(1,1)]";
    // The field numbers must all differ, as a repeated reference would share a merged field and
    // never reach the limit.
    for (int f = 1; f <= 4001; ++f) line += "|[#" + std::to_string(f) + "]";
    test::WriteAnalLines("CSBGETJG.001", {line});
    std::string condition;
    EXPECT_EQ(run.RewriteFormulasForMerge(condition, test::EstimationTable('X', 2, 2, 1100)), 0);
    EXPECT_EQ(run.Error, kMergedFieldsOverflow);
    test::MessageScript messages;
    messages.AcceptNotices();
    run.ShowError();
    ASSERT_EQ(messages.Shown().size(), 1u);
    // The message carries the number of the table that Make set.
    EXPECT_NE(messages.Shown()[0].TextUtf8().find("(1表)"), std::string::npos);
}

TEST_F(EnterpriseMatchingTest, OnlyEnterprisesOfEverySourceStayWithTheirValuesAsGiven) {
    Make(3, 1100, false);
    // Period 3 lists A, B (unordered as B, A, lower case), period 2 only a: field 1 holds 12.34 and
    // 100 + the period.
    test::WritePeriodDatabase(tasks.Current, 3, "QY", {"b", "a"}, [](int unit, int field) {
        // The unit is the code's place in the list, counted from 1: "b" gets 12.34 and "a" gets
        // 24.68. Finding 24.68 beside "a" shows that the value stayed with its record when the
        // first source was put in order.
        return field == 1 ? 12.34 * unit : 0;
    });
    test::WritePeriodDatabase(tasks.Current, 2, "QY", {"A"}, [](int, int field) { return field == 1 ? 102 : 0; });
    run.Tasks = {{tasks.Current, 3}};
    // Merged field 1 reads field 1 of period 3, merged field 2 the same field of period 2. The
    // task list names period 3 alone.
    run.Merged = {{2004, 3, 1, 1}, {2004, 2, 2, 1}};
    test::WriteAnalLines("CSBGETJG.001", {"[AA(1,1)]|[#001.03]|[#001.02]|+|:"});
    // The name given stands for its stem: the list says QY.04C, yet the sources read are QY.043
    // and QY.042, as the labels show.
    ASSERT_TRUE(run.BuildMergedDatabases({"QY.04C"}, progress));
    EXPECT_EQ(Merged("QY", 1), (std::vector<std::pair<std::string, double>>{{"a", 24.68}}));
    EXPECT_EQ(Merged("QY", 2), (std::vector<std::pair<std::string, double>>{{"a", 102}}));
    // Stops here if nothing was started, since the next lines read the first entry.
    ASSERT_FALSE(progress.starts.empty());
    EXPECT_EQ(progress.starts[0].text, Gb("产生测算结果--正在进行企业对照"));
    EXPECT_FALSE(progress.starts[0].canStop);
    EXPECT_EQ(labels, (std::vector<std::string>{Gb("数据库：QY.043"), Gb("数据库：QY.042")}));
}

TEST_F(EnterpriseMatchingTest, CodesAreComparedAsTheDatabasesOrderThem) {
    Make(3, 20100, false);
    // The current year in the system's order, lower-case codes among upper-case ones; last year
    // in the same order: nothing is out of order, every enterprise matches.
    test::WritePeriodDatabase(tasks.Current, 3, "QY", {"A1", "b2", "C3"}, [](int unit, int) { return unit; });
    // Last year's values are ten times the place in the list, so 20 beside "b2" can only come from
    // last year's "B2".
    test::WritePeriodDatabase(tasks.LastYear, 3, "QY", {"a1", "B2", "c3"}, [](int unit, int) { return 10 * unit; });
    run.Tasks = {{tasks.Current, 3}, {tasks.LastYear, 3}};
    run.Merged = {{2004, 3, 1, 1}, {2003, 3, 2, 1}};
    test::WriteAnalLines("CSBGETJG.001", {"//S1.2003.3:", "[AA(1,1)]|[#001]|:", "//S1.2004.3:", "[AA(1,2)]|[#001]|:"});
    test::MessageScript messages;
    ASSERT_TRUE(run.BuildMergedDatabases({"QY.04C"}, progress));
    EXPECT_TRUE(messages.Shown().empty()) << "no disorder warning";
    EXPECT_EQ(Merged("QY", 2), (std::vector<std::pair<std::string, double>>{{"A1", 10}, {"b2", 20}, {"C3", 30}}))
        << "the current year's codes, last year's values";
}

TEST_F(EnterpriseMatchingTest, ManyEnterprisesMatchAsASimpleLookupSays) {
    // Sources of many blocks: each merged record must be what a lookup of its code in last
    // year's source gives, whatever block either record lies in.
    auto numbered = [](int count, auto code) {
        // An empty code means "leave this one out", so a code's place in the finished list, which
        // decides its value, can differ from the number in its name.
        std::vector<std::string> codes;
        for (int i = 1; i <= count; ++i) {
            if (const std::string c = code(i); !c.empty()) codes.push_back(c);
        }
        return codes;
    };
    auto code = [](char letter, int i) {
        char text[16];
        // Padding to six digits makes text order the same as number order: E000002 comes before
        // E000010, whereas E10 would come before E2.
        std::snprintf(text, sizeof text, "%c%06d", letter, i);
        return std::string(text);
    };
    constexpr int kMany = 30'000;
    // The first case drops numbers divisible by 7 and writes odd ones in lower case, so 25,715
    // enterprises remain. The second makes the join pass over long runs of current codes without a
    // partner. The third gives the first source backwards, which must be put in order without a
    // notice.
    struct Case {
        const char* what;
        std::vector<std::string> current, lastYear;
    } const cases[] = {
        {"a seventh missing last year, half the codes in lower case",
         numbered(kMany, [&](int i) { return code('E', i); }),
         numbered(kMany, [&](int i) { return i % 7 == 0 ? std::string() : code(i % 2 ? 'e' : 'E', i); })},
        {"last year only every third, and codes before and after the current ones",
         numbered(kMany, [&](int i) { return code('E', i); }),
         [&] {
             // A000001 sorts before all the E codes and Z000001 after them, so last year's source
             // starts with a code to skip and still has one left when the current year ends.
             std::vector<std::string> codes{code('A', 1)};
             for (const std::string& c : numbered(kMany, [&](int i) { return i % 3 ? std::string() : code('E', i); })) {
                 codes.push_back(c);
             }
             codes.push_back(code('Z', 1));
             return codes;
         }()},
        {"the current year in reverse order",
         numbered(kMany, [&](int i) { return code('E', kMany + 1 - i); }),
         numbered(kMany, [&](int i) { return code('E', i); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(3, 20100, false);
        test::WritePeriodDatabase(tasks.Current, 3, "QY", c.current, [](int unit, int) { return unit; });
        test::WritePeriodDatabase(tasks.LastYear, 3, "QY", c.lastYear, [](int unit, int) { return 10 * unit; });
        run.Tasks = {{tasks.Current, 3}, {tasks.LastYear, 3}};
        run.Merged = {{2004, 3, 1, 1}, {2003, 3, 2, 1}};
        test::WriteAnalLines("CSBGETJG.001",
                             {"//S1.2003.3:", "[AA(1,1)]|[#001]|:", "//S1.2004.3:", "[AA(1,2)]|[#001]|:"});
        test::MessageScript messages;
        ASSERT_TRUE(run.BuildMergedDatabases({"QY.04C"}, progress));
        EXPECT_TRUE(messages.Shown().empty()) << "no disorder warning";

        auto upper = [](std::string text) {
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values.
            for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            return text;
        };
        std::map<std::string, double> last;
        // Repeats the formula the database was written with, the place counted from 1. In the
        // second case E000003 follows A000001, so it holds 20, while its current value is 3.
        for (std::size_t i = 0; i < c.lastYear.size(); ++i) last[upper(c.lastYear[i])] = 10.0 * (i + 1);
        std::vector<std::pair<std::string, double>> current, values;
        for (std::size_t i = 0; i < c.current.size(); ++i) current.emplace_back(c.current[i], i + 1.0);
        // The expected order is by code without regard to case, each value moving with its name.
        // In the reversed case E000001 was written last and so comes first with the value 30000.
        std::stable_sort(current.begin(), current.end(),
                         [&](const auto& a, const auto& b) { return upper(a.first) < upper(b.first); });
        std::vector<std::pair<std::string, double>> own;
        for (const auto& [name, value] : current) {
            const auto found = last.find(upper(name));
            // A code that last year lacks is left out of both lists, as the merge must leave it
            // out of its records.
            if (found == last.end()) continue;
            // The name is kept as the current year spells it; the upper-case form serves only for
            // the lookup.
            own.emplace_back(name, value);
            values.emplace_back(name, found->second);
        }
        EXPECT_EQ(Merged("QY", 1), own) << "the current year's codes and values";
        EXPECT_EQ(Merged("QY", 2), values) << "last year's values";
    }
}

TEST_F(EnterpriseMatchingTest, AReadFailingPartWayThroughASourceFailsTheRunAndKeepsTheOldResult) {
    // A later source that stops reading after its first blocks: passing it over would keep every
    // enterprise with none of its values, so the run fails and the old merged database stays.
    Make(3, 20100, false);
    std::vector<std::string> codes;
    // Adding 100,000 gives all codes six digits, E100001 to E130000, so both sources are in order
    // as written.
    for (int i = 1; i <= 30'000; ++i) codes.push_back("E" + std::to_string(100'000 + i));
    test::WritePeriodDatabase(tasks.Current, 3, "QY", codes, [](int unit, int) { return unit; });
    test::WritePeriodDatabase(tasks.LastYear, 3, "QY", codes, [](int unit, int) { return 10 * unit; });
    run.Tasks = {{tasks.Current, 3}, {tasks.LastYear, 3}};
    run.Merged = {{2004, 3, 1, 1}, {2003, 3, 2, 1}};
    test::WriteAnalLines("CSBGETJG.001", {"//S1.2003.3:", "[AA(1,1)]|[#001]|:", "//S1.2004.3:", "[AA(1,2)]|[#001]|:"});
    // The first, undisturbed run serves two ends: it counts the reads a whole merge takes and
    // leaves the result that must survive the second run.
    files::FaultInjector::Clear();
    ASSERT_TRUE(run.BuildMergedDatabases({"QY.04C"}, progress));
    const int reads = files::FaultInjector::Count(files::FileOp::Read);
    const std::string before = machine.ReadFile(Context().DataFolder + run.MergedDatabaseName("QY"));
    ASSERT_FALSE(before.empty());

    // The last reads of the run are the last year's last blocks.
    files::FaultInjector::FailNth(files::FileOp::Read, reads - 2, /*persistent=*/true);
    run.Error = 0;
    EXPECT_FALSE(run.BuildMergedDatabases({"QY.04C"}, progress));
    // The name is taken before Clear resets the injector, and Clear comes before the files are
    // read back, so the checks themselves do not meet the failure.
    const std::string failed = files::FaultInjector::FailedFile().filename().string();
    files::FaultInjector::Clear();
    EXPECT_NE(run.Error, 0);
    ASSERT_FALSE(failed.empty());
    // The injector's name was cut to the bare file name, while Unread may carry the folder too,
    // hence the comparison of endings.
    EXPECT_TRUE(run.Unread.ends_with(failed)) << run.Unread << " named, not a shortage of memory";
    EXPECT_EQ(machine.ReadFile(Context().DataFolder + run.MergedDatabaseName("QY")), before);
    EXPECT_EQ(test::WorkFilesIn(machine, Context().DataFolder), std::vector<std::string>{run.MergedDatabaseName("QY")})
        << "no work file left but the merged database";
}

TEST_F(EnterpriseMatchingTest, AnUnorderedLaterSourceIsNamedOnce) {
    Make(3, 20100, false);
    test::WritePeriodDatabase(tasks.Current, 3, "QY", {"A", "B", "C"});
    // Here the disorder is in the second source. An unordered first source is sorted without a
    // word, as the tests above show; a later one brings a notice, but the run still succeeds.
    test::WritePeriodDatabase(tasks.LastYear, 3, "QY", {"B", "A", "C"});
    run.Tasks = {{tasks.Current, 3}, {tasks.LastYear, 3}};
    test::WriteAnalLines("CSBGETJG.001", {"//S1.2003.3:", "[AA(1,1)]|[#001]|:", "//S1.2004.3:", "[AA(1,2)]|[#001]|:"});
    test::MessageScript messages;
    messages.AcceptNotices();
    ASSERT_TRUE(run.BuildMergedDatabases({"QY.04C"}, progress));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_NE(messages.Shown()[0].TextUtf8().find("QY.033 主代码无序"), std::string::npos);
}

TEST_F(EnterpriseMatchingTest, AMissingSourceIsNotExpectedAndNoCodeStructureStops) {
    Make(3, 20100, false);
    test::WritePeriodDatabase(tasks.Current, 3, "QY", {"A", "B"});
    run.Tasks = {{tasks.Current, 3}, {tasks.LastYear, 3}};
    test::WriteAnalLines("CSBGETJG.001", {"//S1.2003.3:", "[AA(1,1)]|[#001]|:", "//S1.2004.3:", "[AA(1,2)]|[#001]|:"});
    ASSERT_TRUE(run.BuildMergedDatabases({"QY.04C"}, progress));
    // Last year's database was never written, so both enterprises stay, unlike an enterprise that
    // an existing source does not list.
    EXPECT_EQ(Merged("QY", 1).size(), 2u) << "last year's missing database drops nobody";

    // The same call then fails for want of the code structure alone, since nothing else has
    // changed.
    DeleteFiles("DMJG.QVF", Context().ParaFolder);
    EXPECT_FALSE(run.BuildMergedDatabases({"QY.04C"}, progress));
    EXPECT_EQ(run.Error, kMsgNoCodeStructure);
}

// A code structure there but not read is named, not called missing, and the merged database
// stays as the last run left it.
TEST_F(EnterpriseMatchingTest, ACodeStructureThatDidNotReadIsNamedAndNothingIsMerged) {
    Make(3, 20100, false);
    test::WritePeriodDatabase(tasks.Current, 3, "QY", {"A", "B"}, [](int unit, int) { return unit; });
    test::WritePeriodDatabase(tasks.LastYear, 3, "QY", {"A", "B"}, [](int unit, int) { return 10 * unit; });
    run.Tasks = {{tasks.Current, 3}, {tasks.LastYear, 3}};
    run.Merged = {{2004, 3, 1, 1}, {2003, 3, 2, 1}};
    test::WriteAnalLines("CSBGETJG.001", {"//S1.2003.3:", "[AA(1,1)]|[#001]|:", "//S1.2004.3:", "[AA(1,2)]|[#001]|:"});
    ASSERT_TRUE(run.BuildMergedDatabases({"QY.04C"}, progress));
    // The bytes of a good result are kept to show at the end that the failed run did not touch
    // them.
    const std::string merged = machine.ReadFile(Context().DataFolder + run.MergedDatabaseName("QY"));
    ASSERT_FALSE(merged.empty());

    const std::string path = Context().ParaFolder + "DMJG.QVF";
    const std::string whole = machine.ReadFile(path);
    // Ten bytes short, the file is still there but ends too early, which sets this case apart from
    // the deleted one above.
    machine.WriteFile(path, whole.substr(0, whole.size() - 10));
    run.Error = 0;
    EXPECT_FALSE(run.BuildMergedDatabases({"QY.04C"}, progress));
    EXPECT_EQ(run.Unread, path);
    test::MessageScript messages;
    messages.AcceptNotices();
    run.ShowError();
    ASSERT_EQ(messages.Shown().size(), 1u);
    // The notice consists of the full path and the read error text, so the user learns which file
    // to look at.
    EXPECT_EQ(messages.Shown()[0].Trimmed(), path + Gb("读文件错!"));
    EXPECT_EQ(machine.ReadFile(Context().DataFolder + run.MergedDatabaseName("QY")), merged);
}

}  // namespace
}  // namespace qv
