// A retrieval over 100,000 enterprises (about 1 KB records, keyed as in a task's DATA folder):
// a condition that keeps about half of them and a numeric or a text sort key (the enterprise's
// name), driven through the retrieval engine, beside a hand-written pass that reads the database
// with ReadRecords in blocks of 256 records into one buffer sized for every record, keeps the
// records that meet the same condition in place, sorts (key, place) pairs in memory and writes
// the kept records in key order with WriteRecords in blocks. For each key the two outputs are
// compared record for record first, then the ways run in turn. The engine's selection, sort and
// copy phases are shown apart.
// Run by hand:  qv_retrieval_bench  (the files live in a temporary machine root removed after
// the run).

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/context/TaskContext.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"
#include "tables/retrieval/RetrievalRun.h"
#include "testing/AuditBenchData.h"
#include "testing/PlainHugeArray.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kEnterprises = 100'000;
constexpr int kValueFields = 120;
constexpr int kCodeFields = 2;
constexpr std::string_view kFolder = "C:\\B.QF3\\DATA\\";
constexpr std::string_view kSource = "QY.043";
constexpr double kThreshold = 5'000'000.0;  // value 1 above it: about half

std::vector<FieldDescriptor> Layout() {
    return bench::BenchFields({{"Z1", 10}, {"Z2", 36}}, kValueFields, [](int) { return kFieldDouble; });
}

class BenchData {
public:
    BenchData() : fields(Layout()) {
        std::string pattern = (fs::temp_directory_path() / "qv-retrieval-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root_ = pattern;
        ::setenv("QV_MACHINE", root_.c_str(), 1);
        fs::create_directories(root_ / "C" / "B.QF3" / "DATA");
        files::DriveTable::Instance().Reload();
        Context().DataFolder = std::string(kFolder);
        Context().CurrentYearText = "2004";
        Context().CurrentTask.Year = "2004";
        Context().CurrentPeriod = 3;

        std::mt19937 random(20040301);
        std::uniform_real_distribution<double> money(0, 10'000'000);
        const std::size_t length = fields.back().Last;
        r_open db(kSource, kModeCreate, "V1.0", kTypePlain, static_cast<int>(length), kFolder);
        db.WriteFields(static_cast<int>(fields.size()), fields.data());
        db.SetUserInt(kDatabaseCodeFieldsUserInt, kCodeFields);
        std::vector<std::uint8_t> records(length * 1000);
        for (int first = 1; first <= kEnterprises; first += 1000) {
            std::fill(records.begin(), records.end(), 0);
            for (int k = 0; k < 1000; ++k) {
                std::uint8_t* record = records.data() + length * k;
                std::snprintf(reinterpret_cast<char*>(record), 11, "E%07d", first + k);
                std::snprintf(reinterpret_cast<char*>(record + fields[1].First - 1), 37, "N%08d",
                              static_cast<int>(random() % 100'000'000));
                const std::span<std::uint8_t> span(record, length);
                for (int f = 1; f <= kValueFields; ++f) {
                    SetFieldValue(kCodeFields + f, money(random), fields, span);
                }
            }
            db.WriteRecords(first, records.data(), 1000);
        }
        db.Close();
    }
    ~BenchData() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::vector<FieldDescriptor> fields;

private:
    fs::path root_;
};

BenchData& Data() {
    static BenchData data;
    return data;
}

RetrievalSpec Spec(bool textKey) {
    RetrievalSpec spec;
    spec.Databases = {std::string(kSource)};
    spec.Condition = "[#1]|[5000000]|>";
    spec.SortKey = textKey ? "[Z2]" : "[#2]";
    spec.Descending = true;
    return spec;
}

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

RetrievalOutcome gEngine;
RetrievalOutcome gText;

// The engine's pass: JSJGZ in the DATA folder, the work files gone.
RetrievalOutcome EnginePass(bool textKey) {
    NoProgress progress;
    return RunRetrieval(Spec(textKey), progress);
}

// The hand-written pass into HAND: the whole database read in blocks into one buffer, the kept
// records left in place, (key, place) pairs sorted, the records written in key order in blocks.
// The text key is the name as it stands (a text key compares as bytes up to its zero).
std::size_t HandPass(bool textKey) {
    const std::vector<FieldDescriptor>& fields = Data().fields;
    // The condition's and the key's fields: read where they lie.
    const std::size_t conditionAt = fields[kCodeFields].First - 1U;
    const std::size_t keyAt = textKey ? fields[1].First - 1U : fields[kCodeFields + 1].First - 1U;
    const std::size_t keyWidth = textKey ? static_cast<std::size_t>(fields[1].Width) : 0;
    r_open db(kSource, kFolder, kAccessRead);
    const std::size_t length = db.RecordLength();
    const auto count = static_cast<std::size_t>(db.RecordCount());
    // Room for every record from the start, in huge pages as the engine has its memory: the kept
    // records are never moved.
    bench::HugeArray<std::uint8_t> kept(length * count);
    std::vector<std::pair<double, std::int32_t>> numbers;
    std::vector<std::pair<std::string_view, std::int32_t>> texts;
    (textKey ? texts.reserve(count) : numbers.reserve(count));
    std::size_t held = 0;
    for (int first = 1; first <= db.RecordCount(); first += 256) {
        std::uint8_t* block = kept.data() + length * held;
        const int got = db.ReadRecords(first, block, 256);
        for (int k = 0; k < got; ++k) {
            const std::uint8_t* record = block + length * k;
            if (le::GetDouble(record + conditionAt) > kThreshold) {
                std::uint8_t* place = kept.data() + length * held;
                if (record != place) {
                    std::memmove(place, record, length);
                }
                if (textKey) {
                    const char* name = reinterpret_cast<const char*>(place + keyAt);
                    texts.emplace_back(std::string_view(name, ::strnlen(name, keyWidth)), static_cast<std::int32_t>(held));
                } else {
                    numbers.emplace_back(le::GetDouble(place + keyAt), static_cast<std::int32_t>(held));
                }
                ++held;
            }
        }
    }
    // Descending keys, equal keys in their order in the database.
    std::vector<std::int32_t> order(held);
    if (textKey) {
        std::sort(texts.begin(), texts.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
        std::transform(texts.begin(), texts.end(), order.begin(), [](const auto& t) { return t.second; });
    } else {
        std::sort(numbers.begin(), numbers.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
        std::transform(numbers.begin(), numbers.end(), order.begin(), [](const auto& t) { return t.second; });
    }
    r_open out;
    if (out.CreateLike(db, "HAND", 0, kFolder) <= 0) return 0;  // no records: the comparison fails
    std::vector<std::uint8_t> ordered(length * 1000);
    for (std::size_t first = 0; first < held; first += 1000) {
        const std::size_t n = std::min<std::size_t>(1000, held - first);
        for (std::size_t k = 0; k < n; ++k) {
            std::memcpy(ordered.data() + length * k, kept.data() + length * order[first + k], length);
        }
        out.WriteRecords(static_cast<std::int32_t>(first + 1), ordered.data(), static_cast<std::int32_t>(n));
    }
    out.Close();
    return held;
}

// The records of two files, read back through the store, are the same.
bool SameRecords(std::string_view a, std::string_view b) {
    r_open x(a, kFolder, kAccessRead);
    r_open y(b, kFolder, kAccessRead);
    if (!x.IsOpen() || !y.IsOpen() || x.RecordCount() != y.RecordCount() || x.RecordLength() != y.RecordLength()) {
        return false;
    }
    std::vector<std::uint8_t> p(x.RecordLength() * std::size_t{1000});
    std::vector<std::uint8_t> q(p.size());
    for (int first = 1; first <= x.RecordCount(); first += 1000) {
        const int n = std::min(1000, x.RecordCount() - first + 1);
        if (x.ReadRecords(first, p.data(), n) != n || y.ReadRecords(first, q.data(), n) != n ||
            std::memcmp(p.data(), q.data(), x.RecordLength() * static_cast<std::size_t>(n)) != 0) {
            return false;
        }
    }
    return true;
}

void BM_Engine(benchmark::State& state) {
    Data();
    const bool textKey = state.range(0) != 0;
    for (auto _ : state) {
        RetrievalOutcome outcome = EnginePass(textKey);
        if (outcome.Status != RetrievalStatus::Done) {
            state.SkipWithError("the retrieval failed");
            return;
        }
        (textKey ? gText : gEngine) = outcome;
        state.counters["selected"] = outcome.Selected;
    }
}

void BM_HandWritten(benchmark::State& state) {
    Data();
    const bool textKey = state.range(0) != 0;
    for (auto _ : state) {
        state.counters["selected"] = static_cast<double>(HandPass(textKey));
    }
}

// Arg 0: the numeric key; 1: the text key.
BENCHMARK(BM_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandWritten)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each key: the engine's output checked against the hand pass's, then rounds of one pass of each
// way in turn, each way keeping its best wall and CPU time. False when the outputs differ.
bool InTurn(int rounds) {
    Data();
    for (bool textKey : {false, true}) {
        const RetrievalOutcome outcome = EnginePass(textKey);
        const std::size_t held = HandPass(textKey);
        if (outcome.Status != RetrievalStatus::Done || static_cast<std::size_t>(outcome.Selected) != held ||
            !SameRecords(kOrderWorkFile, "HAND")) {
            std::printf("%s key: the engine's result differs from the hand pass's\n", textKey ? "text" : "numeric");
            return false;
        }
        double best[2][2] = {{1e9, 1e9}, {1e9, 1e9}};  // [way][wall, cpu]
        for (int r = 0; r < rounds; ++r) {
            // The way that goes first changes from round to round.
            for (const int way : {r % 2, 1 - r % 2}) {
                const auto start = Clock::now();
                const double cpu = CpuSeconds();
                if (way == 0) {
                    (textKey ? gText : gEngine) = EnginePass(textKey);
                } else {
                    HandPass(textKey);
                }
                best[way][0] = std::min(best[way][0], std::chrono::duration<double>(Clock::now() - start).count());
                best[way][1] = std::min(best[way][1], CpuSeconds() - cpu);
            }
        }
        std::printf("%s key, %d rounds in turn, best: engine %.0f ms (CPU %.0f ms), by hand %.0f ms (CPU %.0f ms); "
                    "ratio %.2f, CPU %.2f (goal: 3 or less); %zu selected, same records\n",
                    textKey ? "text" : "numeric", rounds, best[0][0] * 1000, best[0][1] * 1000, best[1][0] * 1000,
                    best[1][1] * 1000, best[0][0] / best[1][0], best[0][1] / best[1][1], held);
    }
    return true;
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using namespace qv;
    if (!InTurn(9)) {
        return 1;
    }
    for (const auto& [name, outcome] : {std::pair{"numeric key", gEngine}, std::pair{"text key", gText}}) {
        std::printf("engine, %s (last pass): selection %.3f s, sort %.3f s, copy %.3f s, %d selected\n", name,
                    outcome.SelectSeconds, outcome.SortSeconds, outcome.CopySeconds, outcome.Selected);
    }
    return 0;
}
