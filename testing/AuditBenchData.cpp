/*
 * Makes the data for timing audit formulas and runs a timed pass over it. BenchRoot sets up a
 * temporary folder tree and the global context; BenchData draws the checks and a pool of records
 * from one generator and writes the previous period's database. The current period's records come
 * from the same pool, one at a time through Record or as a database through WriteCurrentPeriod.
 * EvaluatorPass takes formulas decoded beforehand and counts the checks that fail. The seed is
 * fixed, so repeated runs work on the same data.
 */
#include "testing/AuditBenchData.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"

namespace qv::bench {

namespace fs = std::filesystem;

std::vector<FieldDescriptor> BenchFields(std::initializer_list<std::pair<std::string_view, int>> texts, int values,
                                         std::uint8_t (*valueType)(int)) {
    std::vector<FieldDescriptor> fields;
    std::uint16_t next = 1;
    auto add = [&](std::string_view name, std::uint8_t type, int width) {
        FieldDescriptor field;
        field.SetName(name);
        field.Type = type;
        field.Width = static_cast<std::int16_t>(width);
        field.Decimals = type == kFieldText ? 0 : 2;
        // Positions count from 1 and both ends belong to the field: one of 9 bytes gets 1 to 9 and
        // the next starts at 10. The last field's Last is thus the record length, which the
        // callers use.
        field.First = next;
        next = static_cast<std::uint16_t>(next + FieldByteCount(type, width));
        field.Last = static_cast<std::uint16_t>(next - 1);
        fields.push_back(field);
    };
    for (const auto& [name, width] : texts) add(name, kFieldText, width);
    for (int i = 1; i <= values; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d", i);
        add(name, valueType(i), 12);
    }
    return fields;
}

std::vector<FieldDescriptor> Layout() {
    // As rows of whole numbers and of doubles.
    return BenchFields({{"Z1", 8}, {"Z2", 8}}, kValueFields, [](int i) { return i % 4 == 0 ? kFieldDouble : kFieldScaled32; });
}

std::string MainCode(int enterprise) {
    // 42 gives E0000042, eight characters, the full width of Z1.
    char code[12];
    std::snprintf(code, sizeof code, "E%07d", enterprise);
    return code;
}

// Each check is kept twice, as field numbers and as postfix text with | between the tokens: a=3,
// b=5, c=7, d=9 gives the sum [#9]|[#3]|[#5]|+|[#7]|+|=. The kinds alternate within a round, so
// without code checks sums[2] is texts[12], and with them texts[14].
Audit::Audit(std::mt19937& random, bool codeChecks) {
    std::uniform_int_distribution<int> value(1, kValueFields);
    // Braces evaluate left to right, so a given seed hands out the four numbers in a fixed order.
    // One check may draw the same field twice.
    auto pick = [&] { return Check{value(random), value(random), value(random), value(random)}; };
    auto ref = [](int n, const char* qualifier = "") { return "[#" + std::to_string(n) + qualifier + "]"; };
    for (int i = 0; i < kPerKind; ++i) {
        // A(t) = A(a) + A(b) + A(c)
        const Check s = pick();
        sums.push_back(s);
        texts.push_back(ref(s.d) + "|" + ref(s.a) + "|" + ref(s.b) + "|+|" + ref(s.c) + "|+|=");
        // A(a) >= A(b)
        const Check c = pick();
        comparisons.push_back(c);
        texts.push_back(ref(c.a) + "|" + ref(c.b) + "|\x05");
        // IF A(a) > 0 THEN A(b) > 0 ELSE A(b) = 0
        const Check f = pick();
        conditions.push_back(f);
        texts.push_back(ref(f.a) + "|[0]|>||\x13|" + ref(f.b) + "|[0]|>|\x14|" + ref(f.b) + "|[0]|=|\x15");
        // ABS(A(a) - A(b)) <= 50000
        const Check d = pick();
        differences.push_back(d);
        texts.push_back(ref(d.a) + "|" + ref(d.b) + "|-|\x11|[50000]|\x06");
        // A(a) >= A-1(a) * 0.5
        const Check p = pick();
        previous.push_back(p);
        texts.push_back(ref(p.a) + "|" + ref(p.a, ".-1") + "|[0.5]|\x01|\x05");
        // A(a) / A(b) < 2 AND A(c) >= 0
        const Check r = pick();
        ratios.push_back(r);
        texts.push_back(ref(r.a) + "|" + ref(r.b) + "|\x02|[2]|<|" + ref(r.c) + "|[0]|\x05|\x0e");
        if (codeChecks) {
            // L$(Z2,2) <> "33" OR A(a) >= 0: units of region 33 must not report negatives
            const Check z = pick();
            codes.push_back(z);
            texts.push_back("[L$(Z2,2)]|[\"33\"]|\x04|" + ref(z.a) + "|[0]|\x05|\x0f");
        }
    }
}

void FillValues(std::span<std::uint8_t> record, const std::vector<FieldDescriptor>& fields, std::mt19937& random) {
    std::uniform_int_distribution<int> cents(-100000, 10000000);
    std::uniform_int_distribution<int> zero(0, 9);
    for (int i = 1; i <= kValueFields; ++i) {
        // About one value in ten is zero; the rest lie between -1000.00 and 100000.00 in whole
        // cents, matching the two decimals of the fields.
        SetFieldValue(kCodeFields + i, zero(random) == 0 ? 0.0 : cents(random) / 100.0, fields, record);
    }
}

double Seconds(BenchClock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// What one begin/end pair costs, the loop included: 0.04 s for the million pairs means 40 ns each.
double ClockPairSeconds() {
    constexpr int kPairs = 1'000'000;
    BenchClock::duration sum{};
    const auto start = BenchClock::now();
    for (int i = 0; i < kPairs; ++i) {
        const auto begin = BenchClock::now();
        sum += BenchClock::now() - begin;
    }
    // The sum is used, so the loop cannot be dropped.
    if (sum.count() < 0) {
        std::abort();
    }
    return Seconds(BenchClock::now() - start) / kPairs;
}

BenchRoot::BenchRoot(std::string_view prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp writes the real name over the X's, so the path is taken from the string after the
    // call.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    path_ = pattern;
    ::setenv("QV_MACHINE", path_.c_str(), 1);
    fs::create_directories(path_ / "C" / "BENCH");
    // The drives follow QV_MACHINE, so they are read again once it points at the new folder.
    files::DriveTable::Instance().Reload();
    Context().DataFolder = std::string(kFolder);
    Context().ParaFolder = std::string(kFolder);
    Context().CurrentYearText = "2004";
    Context().CurrentTask.Year = "2004";
    Context().CurrentPeriod = 3;
}

BenchRoot::~BenchRoot() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// `fill` returns false to leave an enterprise out. It must set the whole record when it returns
// true: the block is reused, so a slot can still hold what an earlier call wrote.
void WriteBenchDatabase(std::string_view name, const std::vector<FieldDescriptor>& fields,
                        const std::function<bool(int enterprise, std::span<std::uint8_t> record)>& fill) {
    const std::size_t length = fields.back().Last;
    r_open file(name, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(length), kFolder);
    std::vector<FieldDescriptor> written(fields);  // the writer takes them unconst
    if (!file.IsOpen() || file.WriteFields(static_cast<int>(written.size()), written.data()) <= 0) {
        std::abort();
    }
    file.SetUserInt(kDatabaseCodeFieldsUserInt, kCodeFields);
    constexpr int kBlock = 500;
    std::vector<std::uint8_t> block(length * kBlock);
    std::int32_t stored = 0;
    int held = 0;
    for (int e = 0; e < kEnterprises; ++e) {
        if (fill(e, std::span<std::uint8_t>(block.data() + static_cast<std::size_t>(held) * length, length))) {
            ++held;
        }
        // The last enterprise also flushes, even when it was left out itself, so a part block is
        // not lost: 1200 kept records go out as 500, 500 and 200, starting at 1, 501 and 1001.
        if (held > 0 && (held == kBlock || e == kEnterprises - 1)) {
            if (file.WriteRecords(stored + 1, block.data(), held) != held) {
                std::abort();
            }
            stored += held;
            held = 0;
        }
    }
    file.Close();
}

BenchData::BenchData() : fields(Layout()), root_("qv-audit-bench") {
    std::mt19937 random(20040301);
    audit = std::make_unique<Audit>(random);
    const std::size_t length = fields.back().Last;
    pool_.assign(kPool, std::vector<std::uint8_t>(length, 0));
    for (auto& record : pool_) {
        FillValues(record, fields, random);
    }
    std::string previous(kCurrentName);
    previous.back() = '2';
    // The shift gives an enterprise other figures in the earlier period: with a pool of more than
    // 7, enterprise 0 has pool record 7 there and record 0 in the current one.
    WriteDatabase(previous, 7);
}

BenchData::~BenchData() = default;

// The reference is to one shared buffer, overwritten by the next call. Enterprises i and i + kPool
// share their figures and differ only in the code.
const std::vector<std::uint8_t>& BenchData::Record(int i) {
    const std::vector<std::uint8_t>& stored = pool_[static_cast<std::size_t>(i % kPool)];
    current_.assign(stored.begin(), stored.end());
    le::PutText(current_.data(), 9, MainCode(i));
    return current_;
}

void BenchData::WriteCurrentPeriod() { WriteDatabase(kCurrentName, 0); }

void BenchData::WriteDatabase(std::string_view name, int shift) {
    WriteBenchDatabase(name, fields, [&](int e, std::span<std::uint8_t> record) {
        const auto& source = pool_[static_cast<std::size_t>((e + shift) % kPool)];
        std::copy(source.begin(), source.end(), record.begin());
        le::PutText(record.data(), 9, MainCode(e));
        return true;
    });
}

BenchData& Data() {
    // Built at first use and shared from then on; its temporary folder goes at normal program
    // exit.
    static BenchData data;
    return data;
}

std::vector<FormulaProgram> DecodedFormulas(const BenchData& data) {
    std::vector<FormulaProgram> programs(data.audit->texts.size());
    for (std::size_t i = 0; i < programs.size(); ++i) {
        programs[i].Decode(data.audit->texts[i], FormulaDialect::Record);
    }
    return programs;
}

EvaluatorPassTimes EvaluatorPass(BenchData& data, const std::vector<FormulaProgram>& programs) {
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const int last = static_cast<int>(data.fields.size());
    const auto start = Clock::now();
    BdsQz bdsqz;
    bdsqz.OpenPreviousPeriodDatabase(kCurrentName);
    FormulaResult result;
    EvaluatorPassTimes pass;
    Clock::duration formulas{};
    for (int e = 0; e < kEnterprises; ++e) {
        const auto& record = data.Record(e);
        // The lookup comes before the formulas because those with .-1 need the same enterprise's
        // figures from the previous period.
        bdsqz.FindEnterpriseRecord(record);
        const auto begin = Clock::now();
        for (const FormulaProgram& program : programs) {
            bdsqz.EvaluateFormula(program, record, result, kLogicalMode, kFirstValue, last, data.fields);
            pass.failures += result.Integer == 0;
        }
        formulas += Clock::now() - begin;
    }
    // The whole time also takes in opening the previous database, Record and the lookups;
    // `formulas` covers the evaluation loops alone.
    pass.whole = seconds(Clock::now() - start);
    pass.formulas = seconds(formulas);
    return pass;
}

}  // namespace qv::bench
