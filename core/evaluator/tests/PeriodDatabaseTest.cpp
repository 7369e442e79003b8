// Databases of other periods: period-qualified operands read the database of the period they
// name, and FindEnterpriseRecord finds the enterprise by its main code.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/evaluator/BoundFormula.h"
#include "core/evaluator/PeriodDatabase.h"
#include "core/evaluator/tests/EvaluatorFixture.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

constexpr std::string_view kData = test::kPeriodData;
constexpr int kFirstValue = test::kCodeFields + 1;

class PeriodDatabaseTest : public test::PeriodDataTest {
protected:
    // Database UNIT.04<letter> of enterprises (main code, value 1), in the order given.
    void WriteDatabase(char letter, const std::vector<std::pair<std::string, double>>& units,
                       std::vector<FieldDescriptor> layout = {}) {
        if (layout.empty()) {
            layout = fields;
        }
        const std::string name = std::string("UNIT.04") + letter;
        r_open file(name, kModeCreate, kRecordVersion, kTypePlain, layout.back().Last, kData);
        ASSERT_TRUE(file.IsOpen());
        ASSERT_GT(file.WriteFields(static_cast<int>(layout.size()), layout.data()), 0);
        for (std::size_t i = 0; i < units.size(); ++i) {
            test::EnterpriseRecord unit(layout);
            unit.Code(1, units[i].first).Value(1, units[i].second);
            ASSERT_EQ(file.WriteRecord(static_cast<std::int32_t>(i + 1), unit.Bytes().data()), layout.back().Last);
        }
        ASSERT_EQ(file.Close(), 0);
    }

    double Read(BdsQz& bdsqz, std::string_view code, std::string_view compiled) {
        test::EnterpriseRecord unit(fields);
        unit.Code(1, code).Value(1, 99);
        FormulaResult result;
        EXPECT_EQ(bdsqz.EvaluateFormula(compiled, unit.Bytes(), result, 0, kFirstValue,
                                        static_cast<int>(fields.size()), fields),
                  kResultNumber)
            << compiled;
        return result.Number;
    }

    int Find(BdsQz& bdsqz, std::string_view code) {
        test::EnterpriseRecord unit(fields);
        unit.Code(1, code);
        return bdsqz.FindEnterpriseRecord(unit.Bytes());
    }

    std::vector<FieldDescriptor> fields = test::EnterpriseLayout(2);
};

TEST_F(PeriodDatabaseTest, EachQualifierReadsThePeriodItNames) {
    WriteDatabase('1', {{"E1", 11}, {"E2", 12}});
    WriteDatabase('2', {{"E1", 21}, {"E2", 22}, {"E3", 23}});
    BdsQz bdsqz;
    ASSERT_EQ(bdsqz.OpenPreviousPeriodDatabase("UNIT.043"), 3);
    const struct {
        const char* compiled;
        double value;
    } cases[] = {
        {"[#001.-1]", 22},  {"[#001.00]", 22},  {"[#001.02]", 22},
        {"[#001.-2]", 12},  {"[#001.01]", 12},
        {"[#001.MM]", 99},  {"[#001.03]", 99},  {"[#001]", 99},  // the current period is the record itself
        {"[#001.-3]", 0},   // before the first period of the year
        {"[#001.04]", 0},   // a database that does not exist
        {"[#001.13]", 0},
        {"[#001.2004.-2]", 12},
        {"[#001.2003.-1]", 0},  // another year
        {"[#002.-1]", 0},       // a value the previous record holds as 0
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Read(bdsqz, "E2", c.compiled), c.value) << c.compiled;
    }
    EXPECT_DOUBLE_EQ(Read(bdsqz, "E3", "[#001.-1]|[#001.-2]|+"), 23) << "E3 is not in period 1";
    EXPECT_DOUBLE_EQ(Read(bdsqz, "e1", "[#001.-1]"), 21) << "main codes compare ignoring case";
}

TEST_F(PeriodDatabaseTest, FindEnterpriseRecordSearchesThePreviousPeriod) {
    std::vector<std::pair<std::string, double>> units;
    for (int i = 1; i <= 40; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "C%03d", i * 2);
        units.push_back({code, i});
    }
    WriteDatabase('2', units);
    BdsQz bdsqz;
    ASSERT_EQ(bdsqz.OpenPreviousPeriodDatabase("UNIT.043"), 40);
    ASSERT_EQ(bdsqz.OpenPreviousPeriodDatabase("OTHER.043"), 40) << "opened once per run";
    // In order (as a run over a sorted database goes), backwards and at random.
    std::vector<int> order;
    for (int i = 1; i <= 40; ++i) order.push_back(i);
    for (int i = 40; i >= 1; --i) order.push_back(i);
    for (int i : {17, 3, 3, 40, 1, 22}) order.push_back(i);
    for (int i : order) {
        char code[8];
        std::snprintf(code, sizeof code, "C%03d", i * 2);
        EXPECT_EQ(Find(bdsqz, code), i) << code;
        ASSERT_TRUE(bdsqz.Found()) << code;
        EXPECT_DOUBLE_EQ(GetFieldValue(kFirstValue, fields, bdsqz.PreviousRecord()), i);
    }
    EXPECT_GT(Find(bdsqz, "C041"), 0) << "the last record probed";
    EXPECT_FALSE(bdsqz.Found());
    EXPECT_TRUE(bdsqz.PreviousRecord().empty());
    EXPECT_GT(Find(bdsqz, "A"), 0);
    EXPECT_FALSE(bdsqz.Found());
    EXPECT_GT(Find(bdsqz, "Z"), 0);
    EXPECT_FALSE(bdsqz.Found());
}

TEST_F(PeriodDatabaseTest, ASingleEnterpriseIsFound) {
    WriteDatabase('2', {{"ONLY", 5}});
    BdsQz bdsqz;
    ASSERT_EQ(bdsqz.OpenPreviousPeriodDatabase("UNIT.043"), 1);
    EXPECT_EQ(Find(bdsqz, "ONLY"), 1);
    EXPECT_TRUE(bdsqz.Found());
}

TEST_F(PeriodDatabaseTest, TheFirstPeriodOpensNothing) {
    Context().CurrentPeriod = 1;
    WriteDatabase('D', {{"E1", 7}});  // the annual database's letter
    BdsQz bdsqz;
    EXPECT_EQ(bdsqz.OpenPreviousPeriodDatabase("UNIT.041"), 0);
    EXPECT_EQ(Find(bdsqz, "E1"), 0);
    EXPECT_FALSE(bdsqz.Found());
    EXPECT_DOUBLE_EQ(Read(bdsqz, "E1", "[#001.-1]"), 0);
    EXPECT_DOUBLE_EQ(Read(bdsqz, "E1", "[#001.00]"), 0) << "never the current period";
    EXPECT_DOUBLE_EQ(Read(bdsqz, "E1", "[#001.MM]"), 99);
}

TEST_F(PeriodDatabaseTest, AnAnnualTaskReadsNoOtherPeriod) {
    Context().CurrentPeriod = 0;
    WriteDatabase('1', {{"E1", 7}});
    BdsQz bdsqz;
    EXPECT_EQ(bdsqz.OpenPreviousPeriodDatabase("UNIT.04D"), 0);
    EXPECT_DOUBLE_EQ(Read(bdsqz, "E1", "[#001.-1]"), 0);
    EXPECT_DOUBLE_EQ(Read(bdsqz, "E1", "[#001.01]"), 7) << "a period the text names, where it exists";
}

TEST_F(PeriodDatabaseTest, MissingOrEmptyDatabasesReadZero) {
    WriteDatabase('2', {});
    BdsQz bdsqz;
    EXPECT_EQ(bdsqz.OpenPreviousPeriodDatabase("UNIT.043"), 0);
    EXPECT_EQ(Find(bdsqz, "E1"), 0);
    EXPECT_DOUBLE_EQ(Read(bdsqz, "E1", "[#001.-1]|[#001.-2]|+"), 0);
    BdsQz unnamed;  // no database name given: no other period at all
    EXPECT_DOUBLE_EQ(Read(unnamed, "E1", "[#001.-1]"), 0);
}

// A previous period's database that is there and did not open: a formula that reads it, bound
// or not, one record or a block at a time, leaves ReadFailed and the file's name; binding, and a
// formula that does not read it, leave nothing.
TEST_F(PeriodDatabaseTest, APreviousPeriodThatDidNotOpenIsSaidWhereAFormulaReadsIt) {
    WriteDatabase('2', {{"E1", 21}, {"E2", 22}});
    const std::string path = std::string(kData) + "UNIT.042";
    const std::string sound = machine.ReadFile(path);
    const struct {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"its header refused", [&] { machine.WriteFile(path, sound.substr(0, 20)); }},
        {"its open fails",
         [&] { files::FaultInjector::FailAt(files::FileOp::Open, {files::ToHostPath(path).path}); }},
    };
    const int last = static_cast<int>(fields.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine.WriteFile(path, sound);
        c.spoil();
        BdsQz bdsqz;
        EXPECT_EQ(bdsqz.OpenPreviousPeriodDatabase("UNIT.043"), 0);
        EXPECT_TRUE(bdsqz.ReadFailed()) << "the open itself";
        bdsqz.ClearReadFault();
        FormulaProgram reads;
        reads.Decode("[#001.00]|[#001]|+", FormulaDialect::Record);
        FormulaProgram own;
        own.Decode("[#002]|[#001]|[#001]|+|:", FormulaDialect::Record);
        BoundFormula boundReads;
        BoundFormula boundOwn;
        const std::size_t length = test::EnterpriseRecord(fields).Bytes().size();
        bdsqz.Bind(boundReads, reads, length, kFirstValue, last, fields);
        bdsqz.Bind(boundOwn, own, length, kFirstValue, last, fields);
        EXPECT_FALSE(bdsqz.ReadFailed()) << "binding reads nothing";

        test::EnterpriseRecord unit(fields);
        unit.Code(1, "E1").Value(1, 5);
        FormulaResult result;
        EXPECT_EQ(bdsqz.EvaluateFormula(boundOwn, unit.Bytes(), result, 0), kResultNumber);
        EXPECT_EQ(bdsqz.EvaluateFormula(own, unit.Bytes(), result, 0, kFirstValue, last, fields), kResultNumber);
        EXPECT_FALSE(bdsqz.ReadFailed()) << "a formula of the current period alone";

        const std::function<void()> reading[] = {
            [&] { (void)bdsqz.EvaluateFormula(boundReads, unit.Bytes(), result, 0); },
            [&] { (void)bdsqz.EvaluateFormula(reads, unit.Bytes(), result, 0, kFirstValue, last, fields); },
            [&] {
                ASSERT_EQ(bdsqz.PrepareBlock(unit.Bytes(), length, fields), 1);
                FormulaResult results[1];
                int kinds[1] = {};
                bdsqz.EvaluateBlock(boundReads, results, kinds, 0);
            },
        };
        for (std::size_t e = 0; e < std::size(reading); ++e) {
            SCOPED_TRACE(e);
            bdsqz.ClearReadFault();
            reading[e]();
            EXPECT_TRUE(bdsqz.ReadFailed());
            EXPECT_EQ(bdsqz.PeriodReadFault(), path);
            EXPECT_EQ(bdsqz.ReadFaultText(), FileReadFaultText(path));
        }
        files::FaultInjector::Clear();
    }
}

TEST_F(PeriodDatabaseTest, ShorterRecordsOfAnotherPeriodAreReadInsideThemOnly) {
    // Period 2's layout lacks the second value field: its records end before it.
    std::vector<FieldDescriptor> shorter(fields.begin(), fields.end() - 1);
    WriteDatabase('2', {{"E1", 5}}, shorter);
    BdsQz bdsqz;
    ASSERT_EQ(bdsqz.OpenPreviousPeriodDatabase("UNIT.043"), 1);
    EXPECT_DOUBLE_EQ(Read(bdsqz, "E1", "[#001.-1]"), 5);
    EXPECT_DOUBLE_EQ(Read(bdsqz, "E1", "[#002.-1]|[1]|+"), 1);
}

TEST_F(PeriodDatabaseTest, TableFormulasReadThePreviousRecordByFieldNumber) {
    WriteDatabase('2', {{"E1", 5}});
    BdsQz bdsqz;
    ASSERT_EQ(bdsqz.OpenPreviousPeriodDatabase("UNIT.043"), 1);
    test::EnterpriseRecord unit(fields);
    unit.Code(1, "E1");
    const std::vector<double> values = {40, 41};
    FormulaResult result;
    // Value numbers 1 and 2 are values[0] and [1] (base 1); the qualified one reads field 1 + 3.
    ASSERT_EQ(bdsqz.EvaluateFormulaForTable("[#002]|[#001.-1]|[#001]|+|:", values, result, 0, 1, fields,
                                            test::kCodeFields, unit.Bytes()),
              kResultNumber);
    EXPECT_DOUBLE_EQ(result.Number, 45);
    EXPECT_EQ(result.Target, 1);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Context-match mode: a pass over one task's period reads only what names that pass, counted
// from the current task's period (3 here), and opens no other period's database.
TEST_F(PeriodDatabaseTest, ContextMatchReadsOnlyThePassesOwnYearAndPeriod) {
    WriteDatabase('1', {{"E2", 12}});
    WriteDatabase('2', {{"E2", 22}});
    BdsQz bdsqz;
    bdsqz.SetContextMatch(true);
    EXPECT_EQ(bdsqz.OpenPreviousPeriodDatabase("UNIT.043"), 0) << "no other period is opened";
    const struct {
        int year;
        int period;
        const char* compiled;
        double value;
    } cases[] = {
        {2004, 2, "[#001]", 99},          {2004, 2, "[#001.02]", 99},      {2004, 2, "[#001.-1]", 99},
        {2004, 2, "[#001.00]", 99},       {2004, 2, "[#001.2004]", 99},    {2004, 2, "[#001.2004.02]", 99},
        {2004, 2, "[#001.MM]", 0},        {2004, 2, "[#001.03]", 0},       {2004, 2, "[#001.2003.02]", 0},
        {2004, 3, "[#001.MM]", 99},       {2004, 3, "[#001.-1]", 0},       {2004, 1, "[#001.-2]", 99},
        {2004, 1, "[#001.-5]", 99},  // before the year's first period counts as period 1
        {2003, 2, "[#001.2003.02]", 99}, {2003, 2, "[#001.2004.02]", 0},  {2003, 2, "[#001.02]", 99},
        {2004, 2, "[#001.2004.-1]", 99},
    };
    for (const auto& c : cases) {
        bdsqz.SetYear(c.year);
        bdsqz.SetPeriod(c.period);
        EXPECT_DOUBLE_EQ(Read(bdsqz, "E2", c.compiled), c.value) << c.compiled << " in " << c.year << "." << c.period;
    }
    EXPECT_EQ(Find(bdsqz, "E2"), 0) << "the previous period's database stays closed";

    bdsqz.SetTaskId("S9");
    test::EnterpriseRecord unit(fields);
    FormulaResult result;
    ASSERT_EQ(bdsqz.EvaluateFormula("[$J]", unit.Bytes(), result, 0, kFirstValue, static_cast<int>(fields.size()),
                                    fields),
              kResultText);
    EXPECT_EQ(result.TextView(), "S9");
}

// A run over a sorted database reads the previous period in blocks beside it; whatever the two hold,
// every enterprise finds what a lookup on its own finds. Records of some 4.8 KB make blocks of 256
// records, so the runs cross blocks and jump past them.
TEST_F(PeriodDatabaseTest, ARunOverASortedDatabaseFindsWhatTheLookupFinds) {
    const std::vector<FieldDescriptor> wide = test::EnterpriseLayout(600);
    const std::size_t length = wide.back().Last;
    const auto codes = [](int from, int to, int step = 1, const char* format = "C%04d") {
        std::vector<std::string> out;
        for (int i = from; i < to; i += step) {
            char code[12];
            std::snprintf(code, sizeof code, format, i);
            out.emplace_back(code);
        }
        return out;
    };
    const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    std::vector<std::string> gapped;  // every seventh enterprise missing
    for (int i = 0; i < 1500; ++i) {
        if (i % 7 != 6) gapped.push_back(codes(i, i + 1)[0]);
    }
    struct Case {
        const char* name;
        std::vector<std::string> previous;
        std::vector<std::string> current;
    };
    const std::vector<Case> cases = {
        {"enterprises missing from the previous period", gapped, codes(0, 1500)},
        {"enterprises missing from the current period", codes(0, 1500), gapped},
        {"a previous period longer, with jumps past several blocks", codes(0, 2000),
         join({codes(0, 300, 3), codes(1400, 1410), codes(1990, 2000)})},
        {"a previous period shorter", codes(0, 300), codes(0, 1200, 2)},
        {"codes equal but for case", codes(0, 900, 1, "c%04d"),
         join({codes(0, 300, 1, "C%04d"), {"c0300", "C0300", "C0301", "c0301", "c0302"}, codes(303, 900, 1, "C%04d")})},
        {"current records out of order", codes(0, 1500),
         join({codes(0, 500), codes(100, 120), codes(800, 1000), {"C0005", "Z", "A", "C0004"}, codes(1200, 1500, 2)})},
        {"codes before, between and after the previous ones", codes(100, 1000, 2),
         join({{"A", "B0000"}, codes(0, 1100), {"D", "Z"}})},
        {"an empty previous period", {}, codes(0, 50)},
    };
    const int last = static_cast<int>(wide.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, double>> units;
        for (std::size_t i = 0; i < c.previous.size(); ++i) {
            units.emplace_back(c.previous[i], static_cast<double>(i + 1));
        }
        WriteDatabase('2', units, wide);
        // What the previous period holds for each current code: a plain scan, letter case aside,
        // and a lookup of its own.
        std::vector<double> expected;
        for (const std::string& code : c.current) {
            const auto same = [&code](const std::string& other) {
                return std::equal(code.begin(), code.end(), other.begin(), other.end(), [](char a, char b) {
                    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
                });
            };
            const auto at = std::find_if(c.previous.begin(), c.previous.end(), same);
            expected.push_back(at == c.previous.end() ? 0.0 : static_cast<double>(at - c.previous.begin() + 1));
            PeriodDatabase alone;
            if (alone.Open("UNIT.042") > 0 && alone.Find(code)) {
                EXPECT_EQ(GetFieldValue(kFirstValue, wide, alone.Record()), expected.back()) << code;
            } else {
                EXPECT_EQ(expected.back(), 0.0) << code;
            }
        }
        std::vector<std::uint8_t> records;
        for (const std::string& code : c.current) {
            test::EnterpriseRecord unit(wide);
            unit.Code(1, code);
            records.insert(records.end(), unit.Bytes().begin(), unit.Bytes().end());
        }
        // One enterprise after the other.
        BdsQz single;
        ASSERT_EQ(single.OpenPreviousPeriodDatabase("UNIT.043"), static_cast<int>(c.previous.size()));
        for (std::size_t i = 0; i < c.current.size(); ++i) {
            single.FindEnterpriseRecord(std::span(records).subspan(i * length, length));
            ASSERT_EQ(single.Found(), expected[i] != 0) << c.current[i];
            if (single.Found()) {
                ASSERT_EQ(GetFieldValue(kFirstValue, wide, single.PreviousRecord()), expected[i]) << c.current[i];
            }
        }
        // By blocks of records, the previous value read by a bound formula.
        BdsQz blocks;
        blocks.OpenPreviousPeriodDatabase("UNIT.043");
        FormulaProgram program;
        ASSERT_TRUE(program.Decode("[#001.-1]", FormulaDialect::Record));
        BoundFormula formula;
        blocks.Bind(formula, program, length, kFirstValue, last, wide);
        FormulaResult results[kBlockLanes];
        int kinds[kBlockLanes];
        for (std::size_t at = 0; at < c.current.size();) {
            const int taken = blocks.PrepareBlock(std::span(records).subspan(at * length), length, wide);
            ASSERT_GT(taken, 0);
            blocks.EvaluateBlock(formula, results, kinds, 0);
            for (int k = 0; k < taken; ++k) {
                ASSERT_EQ((blocks.BlockFound() >> k) & 1U, expected[at + k] != 0 ? 1U : 0U) << c.current[at + k];
                ASSERT_EQ(results[k].Number, expected[at + k]) << c.current[at + k];
            }
            at += static_cast<std::size_t>(taken);
        }
    }
}

// What a lookup of one code on its own gives: whether it found the enterprise, the last record it
// probed, and the found record's value 1 (each record of these databases holds its own number).
struct LoneAnswer {
    bool Found = false;
    std::int32_t Probed = 0;
    double Value = 0;
    bool operator==(const LoneAnswer&) const = default;
};

std::string Describe(const LoneAnswer& answer) {
    std::ostringstream out;
    out << (answer.Found ? "record " : "none, probed ") << (answer.Found ? answer.Value : answer.Probed);
    if (answer.Found) out << " (probed " << answer.Probed << ")";
    return out.str();
}

void PrintTo(const LoneAnswer& answer, std::ostream* out) { *out << Describe(answer); }

// Every lookup of a run answers exactly as a lookup of that code alone, on a database in main-code
// order and on one that is not: the previous period's figures of a batch must be the editor's.
class PeriodRunTest : public PeriodDatabaseTest {
protected:
    enum class Shape { Sorted, Repeated, OneSwap, FewSwaps, Cut };

    static std::string Code(int number, bool lower) {
        char code[12];
        std::snprintf(code, sizeof code, lower ? "k%05d" : "K%05d", number);
        return code;
    }

    // The previous period's main codes, and the current period's codes in main-code order.
    static void Draw(Shape shape, int size, std::mt19937& random, std::vector<std::string>& previous,
                     std::vector<std::string>& current) {
        const auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
        const auto between = [&random](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
        std::vector<int> numbers;
        for (int number = between(0, 5); static_cast<int>(numbers.size()) < size; number += between(1, 3)) {
            numbers.push_back(number);
        }
        previous.clear();
        for (int number : numbers) {
            const int copies = shape == Shape::Repeated && chance(30) ? between(2, 4) : 1;
            for (int copy = 0; copy < copies; ++copy) previous.push_back(Code(number, chance(20)));
        }
        const auto swap = [&](bool neighbours) {
            if (previous.size() < 2) return;
            const std::size_t a = random() % (previous.size() - 1);
            const std::size_t b = neighbours ? a + 1 : random() % previous.size();
            std::swap(previous[a], previous[b]);
        };
        if (shape == Shape::OneSwap) swap(true);
        if (shape == Shape::FewSwaps || shape == Shape::Cut) {
            for (int k = between(2, 5); k > 0; --k) swap(chance(50));
        }
        current.clear();
        for (int number = numbers.front() - 3; number <= numbers.back() + 3; ++number) {
            if (chance(70)) current.push_back(Code(number, chance(20)));
            if (chance(5)) current.push_back(Code(number, chance(50)));  // asked twice, in either case
        }
    }

    // Each code's answer is asked of a database opened for it alone, once per database.
    LoneAnswer Alone(const std::string& code, const std::vector<FieldDescriptor>& layout) {
        if (const auto known = alone_.find(code); known != alone_.end()) return known->second;
        PeriodDatabase alone;
        LoneAnswer answer;
        if (alone.Open("UNIT.042") > 0) {
            answer.Found = alone.Find(code, answer.Probed);
            if (answer.Found) answer.Value = GetFieldValue(kFirstValue, layout, alone.Record());
        }
        return alone_[code] = answer;
    }

    std::map<std::string, LoneAnswer> alone_;

    // Every byte read: a record left in freed memory shows under the address sanitizer.
    static bool Zeros(std::span<const std::uint8_t> record) {
        return std::all_of(record.begin(), record.end(), [](std::uint8_t b) { return b == 0; });
    }

    // Cuts the previous period's file inside record `keep` + 1: the header still counts them all.
    void Cut(std::int32_t records, std::int32_t keep, std::size_t length) {
        std::filesystem::path file;
        for (const auto& entry : std::filesystem::directory_iterator(machine.Drive('C') / "T.QF3" / "DATA")) {
            std::string name = entry.path().filename().string();
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (name == "UNIT.042") file = entry.path();
        }
        ASSERT_FALSE(file.empty());
        const std::uintmax_t header = std::filesystem::file_size(file) - static_cast<std::uintmax_t>(records) * length;
        std::filesystem::resize_file(file, header + static_cast<std::uintmax_t>(keep) * length + length / 2);
    }

    // One database: its lone answers beside a run asking in main-code order, in the previous
    // database's own order and at random, and beside a run by blocks of records (the batch's way).
    void Compare(const std::vector<std::string>& previous, const std::vector<std::string>& current, bool cut,
                 std::mt19937& random, const std::vector<FieldDescriptor>& layout) {
        std::vector<std::pair<std::string, double>> units;
        for (std::size_t i = 0; i < previous.size(); ++i) units.emplace_back(previous[i], static_cast<double>(i + 1));
        WriteDatabase('2', units, layout);
        alone_.clear();
        const auto count = static_cast<std::int32_t>(previous.size());
        if (cut) Cut(count, static_cast<std::int32_t>(random() % previous.size()), layout.back().Last);
        alone_.clear();

        std::vector<std::string> asked = current;
        std::vector<std::string> own;  // the previous database's order, some codes left out
        for (const std::string& code : previous) {
            if (random() % 4 != 0) own.push_back(code);
        }
        std::vector<std::string> shuffled = current;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        const std::pair<const char*, const std::vector<std::string>*> orders[] = {
            {"in main-code order", &asked}, {"in the previous database's order", &own}, {"at random", &shuffled}};
        for (const auto& [name, codes] : orders) {
            PeriodDatabase run;
            ASSERT_EQ(run.Open("UNIT.042"), count);
            for (std::size_t i = 0; i < codes->size(); ++i) {
                const std::string& code = (*codes)[i];
                LoneAnswer answer;
                answer.Found = run.Find(code, answer.Probed);
                if (answer.Found) answer.Value = GetFieldValue(kFirstValue, layout, run.Record());
                const LoneAnswer alone = Alone(code, layout);
                ASSERT_EQ(answer, alone) << name << ", lookup " << i + 1 << " of " << code;
                if (!answer.Found) ASSERT_TRUE(Zeros(run.Record())) << name << ", lookup " << i + 1 << " of " << code;
            }
        }

        // The batch's way: blocks of records, the previous value read by a bound formula.
        const std::size_t length = layout.back().Last;
        std::vector<std::uint8_t> records;
        for (const std::string& code : current) {
            test::EnterpriseRecord unit(layout);
            unit.Code(1, code);
            records.insert(records.end(), unit.Bytes().begin(), unit.Bytes().end());
        }
        BdsQz blocks;
        blocks.OpenPreviousPeriodDatabase("UNIT.043");
        FormulaProgram program;
        ASSERT_TRUE(program.Decode("[#001.-1]", FormulaDialect::Record));
        BoundFormula formula;
        blocks.Bind(formula, program, length, kFirstValue, static_cast<int>(layout.size()), layout);
        FormulaResult results[kBlockLanes];
        int kinds[kBlockLanes];
        for (std::size_t at = 0; at < current.size();) {
            const int taken = blocks.PrepareBlock(std::span(records).subspan(at * length), length, layout);
            ASSERT_GT(taken, 0);
            blocks.EvaluateBlock(formula, results, kinds, 0);
            for (int k = 0; k < taken; ++k) {
                const LoneAnswer alone = Alone(current[at + k], layout);
                ASSERT_EQ((blocks.BlockFound() >> k) & 1U, alone.Found ? 1U : 0U) << "by blocks: " << current[at + k];
                ASSERT_EQ(results[k].Number, alone.Value) << "by blocks: " << current[at + k];
            }
            at += static_cast<std::size_t>(taken);
        }
    }

    void Databases(const std::vector<FieldDescriptor>& layout, int seeds, int smallest, int largest) {
        const std::pair<Shape, const char*> shapes[] = {{Shape::Sorted, "sorted, codes unique"},
                                                        {Shape::Repeated, "codes repeated"},
                                                        {Shape::OneSwap, "one neighbour swap"},
                                                        {Shape::FewSwaps, "a few swaps"},
                                                        {Shape::Cut, "a few swaps, the file cut short"}};
        for (const auto& [shape, name] : shapes) {
            for (int seed = 1; seed <= seeds; ++seed) {
                std::mt19937 random(static_cast<std::uint32_t>(seed * 7919 + static_cast<int>(shape)));
                const int size = smallest + static_cast<int>(random() % static_cast<unsigned>(largest - smallest + 1));
                std::vector<std::string> previous;
                std::vector<std::string> current;
                Draw(shape, size, random, previous, current);
                SCOPED_TRACE(testing::Message() << name << ", seed " << seed << ", " << previous.size() << " records");
                Compare(previous, current, shape == Shape::Cut, random, layout);
                if (HasFatalFailure()) return;
            }
        }
    }
};

// The cases of the report: a run that walked forward stopped at C5 and never saw the C4 after it,
// and among repeated codes found another copy than the search does.
TEST_F(PeriodRunTest, RunsOverDatabasesOutOfOrderAnswerAsLoneLookups) {
    const struct {
        std::vector<std::string> previous;
        std::vector<std::string> asked;
    } cases[] = {
        {{"C1", "C2", "C5", "C3", "C4", "C6", "C7"}, {"C1", "C4"}},
        {{"A", "B", "B", "B", "C"}, {"A", "B"}},
        {{"A", "B", "b", "C", "D"}, {"A", "b", "B", "C"}},
    };
    std::mt19937 random(5);
    for (const auto& c : cases) {
        Compare(c.previous, c.asked, false, random, fields);
    }
    // Found where a lookup alone finds them.
    WriteDatabase('2', {{"C1", 1}, {"C2", 2}, {"C5", 3}, {"C3", 4}, {"C4", 5}, {"C6", 6}, {"C7", 7}});
    PeriodDatabase run;
    ASSERT_EQ(run.Open("UNIT.042"), 7);
    ASSERT_TRUE(run.Find("C1"));
    ASSERT_TRUE(run.Find("C4"));
    EXPECT_EQ(GetFieldValue(kFirstValue, fields, run.Record()), 5);
}

// Found by fuzzing under the address sanitizer: after a lookup that found nothing but read a
// block, Record() still pointed at the record found before, inside the block buffer that lookup
// had grown and freed; BdsQz::PreviousRecord() read it on the strength of an earlier lookup. Six
// lookups on a sorted, whole database of 600 records of some 4.8 KB (blocks of 256): a miss, a
// hit, then four misses, three of which read blocks.
TEST_F(PeriodRunTest, RecordIsNeverLeftInABlockALookupReadOverOrLetGo) {
    const std::vector<FieldDescriptor> layout = test::EnterpriseLayout(600);
    std::vector<std::pair<std::string, double>> units;
    for (int n = 1; n <= 600; ++n) units.emplace_back(Code(2 * n, false), n);  // odd codes are not there
    WriteDatabase('2', units, layout);
    PeriodDatabase run;
    ASSERT_EQ(run.Open("UNIT.042"), 600);
    const struct {
        int number;
        bool blockRead;
    } lookups[] = {{1, false}, {1190, true}, {3, false}, {201, true}, {601, true}, {1177, true}};
    for (const auto& lookup : lookups) {
        const std::string code = Code(lookup.number, false);
        SCOPED_TRACE(code);
        const std::uint64_t generation = run.Generation();
        const bool found = run.Find(code);
        ASSERT_EQ(found, lookup.number % 2 == 0 && lookup.number <= 1200);
        EXPECT_EQ(run.Generation() != generation, lookup.blockRead);
        if (found) {
            EXPECT_EQ(GetFieldValue(kFirstValue, layout, run.Record()), lookup.number / 2);
        } else {
            EXPECT_TRUE(Zeros(run.Record()));
        }
    }

    // The evaluator's previous record of an earlier lookup, after the database has moved on.
    BdsQz bdsqz;
    ASSERT_EQ(bdsqz.OpenPreviousPeriodDatabase("UNIT.043"), 600);
    std::vector<std::uint8_t> records;
    for (const auto& lookup : lookups) {
        test::EnterpriseRecord unit(layout);
        unit.Code(1, Code(lookup.number, false));
        records.insert(records.end(), unit.Bytes().begin(), unit.Bytes().end());
    }
    test::EnterpriseRecord hit(layout);
    hit.Code(1, Code(lookups[1].number, false));
    bdsqz.FindEnterpriseRecord(hit.Bytes());
    ASSERT_TRUE(bdsqz.Found());
    bdsqz.PrepareBlock(records, layout.back().Last, layout);
    EXPECT_EQ(GetFieldValue(kFirstValue, layout, bdsqz.PreviousRecord()), lookups[1].number / 2);
}

// A read of the previous period's database that fails is no "not found": the lookup says which
// file did not read, and so does the evaluator that asked; a database that is not there is none.
TEST_F(PeriodRunTest, AReadThatFailsIsNamedAndNotTakenForNotFound) {
    const std::vector<FieldDescriptor> layout = test::EnterpriseLayout(600);
    std::vector<std::pair<std::string, double>> units;
    for (int n = 1; n <= 600; ++n) units.emplace_back(Code(2 * n, false), n);
    WriteDatabase('2', units, layout);
    std::vector<std::string> codes;
    for (int n = 1; n <= 1210; n += 7) codes.push_back(Code(n, false));
    const std::string file = std::string(kData) + "UNIT.042";
    bool faulted = false;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        PeriodDatabase run;
        const int count = run.Open("UNIT.042");
        bool fault = count == 0;
        if (count == 0) EXPECT_EQ(run.ReadFault(), file);
        for (std::size_t i = 0; count > 0 && i < codes.size(); ++i) {
            const bool found = run.Find(codes[i]);
            const LoneAnswer alone = Alone(codes[i], layout);
            if (!run.ReadFault().empty()) {
                ASSERT_FALSE(found);
                EXPECT_EQ(run.ReadFault(), file);
                fault = true;
            } else {
                ASSERT_EQ(found, alone.Found) << codes[i];
            }
        }
        const int done = files::FaultInjector::Count(files::FileOp::Read);
        files::FaultInjector::Clear();
        faulted = faulted || fault;
        if (done < nth) {
            EXPECT_FALSE(fault);
            break;
        }
        ASSERT_LT(nth, 100);
    }
    EXPECT_TRUE(faulted);

    // The evaluator: the file that did not open, or the lookup's, until cleared.
    for (const bool atOpen : {true, false}) {
        SCOPED_TRACE(atOpen ? "the open" : "a lookup");
        BdsQz bdsqz;
        if (atOpen) files::FaultInjector::FailNth(files::FileOp::Read, 1);
        bdsqz.OpenPreviousPeriodDatabase("UNIT.043");
        files::FaultInjector::FailNth(files::FileOp::Read, 1);
        test::EnterpriseRecord unit(layout);
        unit.Code(1, Code(2, false));
        bdsqz.FindEnterpriseRecord(unit.Bytes());
        files::FaultInjector::Clear();
        EXPECT_FALSE(bdsqz.Found());
        EXPECT_EQ(bdsqz.PeriodReadFault(), file);
        bdsqz.ClearPeriodReadFault();
        bdsqz.FindEnterpriseRecord(unit.Bytes());
        EXPECT_EQ(bdsqz.Found(), !atOpen) << "the lookup is made again; a database that did not open stays unread";
        EXPECT_EQ(bdsqz.PeriodReadFault().empty(), !atOpen);
    }
    std::filesystem::remove(machine.Drive('C') / "T.QF3" / "DATA" / "UNIT.042");
    PeriodDatabase none;
    EXPECT_EQ(none.Open("UNIT.042"), 0);
    EXPECT_TRUE(none.ReadFault().empty());
}

// Records of 41 bytes: the whole database in one block.
TEST_F(PeriodRunTest, RunsOverSmallRecordsAnswerAsLoneLookups) {
    Databases(fields, 40, 1, 300);
}

// Records of some 4.8 KB: blocks of 256 records, so that runs cross blocks and jump past them.
TEST_F(PeriodRunTest, RunsAcrossBlocksAnswerAsLoneLookups) {
    Databases(test::EnterpriseLayout(600), 2, 500, 1300);
}

}  // namespace
}  // namespace qv
