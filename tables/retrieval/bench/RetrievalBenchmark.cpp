// A retrieval over 100,000 enterprises (about 1 KB records, keyed as in a task's DATA folder):
// a condition that keeps about half of them and a numeric sort expression, driven through the
// retrieval engine, beside a hand-written pass that reads the database with ReadRecords in blocks
// of 256 records into one buffer sized for every record, keeps the records that meet the same condition in
// place, sorts (key, place) pairs in memory and writes the kept records in key order with
// WriteRecords in blocks. A run with a text key (the enterprise's name) is shown beside
// them. The engine's selection, sort and copy phases are shown apart.
// Run by hand:  qv_retrieval_bench  (the files live in a temporary machine root removed after
// the run).

#include <stdlib.h>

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
#include "core/sort/WorkArea.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"
#include "tables/retrieval/RetrievalRun.h"
#include "testing/AuditBenchData.h"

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

RetrievalOutcome gEngine;
RetrievalOutcome gText;
// Each way's best pass in seconds: the engine with the numeric key, with the text key, by hand.
double gBest[3] = {};
std::int32_t gHandSelected = 0;

using Clock = std::chrono::steady_clock;

void Keep(int way, Clock::time_point start) {
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (gBest[way] == 0 || seconds < gBest[way]) gBest[way] = seconds;
}

void BM_Engine(benchmark::State& state) {
    Data();
    const bool textKey = state.range(0) != 0;
    for (auto _ : state) {
        NoProgress progress;
        const auto start = Clock::now();
        RetrievalOutcome outcome = RunRetrieval(Spec(textKey), progress);
        Keep(textKey ? 1 : 0, start);
        if (outcome.Status != RetrievalStatus::Done) {
            state.SkipWithError("the retrieval failed");
            return;
        }
        (textKey ? gText : gEngine) = outcome;
        state.counters["selected"] = outcome.Selected;
    }
}

void BM_HandWritten(benchmark::State& state) {
    BenchData& data = Data();
    const std::vector<FieldDescriptor>& fields = data.fields;
    // The condition's and the key's fields are doubles: read where they lie.
    const std::size_t conditionAt = fields[kCodeFields].First - 1U;
    const std::size_t keyAt = fields[kCodeFields + 1].First - 1U;
    for (auto _ : state) {
        const auto start = Clock::now();
        r_open db(kSource, kFolder, kAccessRead);
        const std::size_t length = db.RecordLength();
        const auto count = static_cast<std::size_t>(db.RecordCount());
        // Room for every record from the start (huge-page memory, as the record sort's): the
        // kept records are never moved.
        WorkArea<std::uint8_t> kept(length * count);
        std::vector<std::pair<double, std::int32_t>> keys;
        keys.reserve(count);
        std::size_t held = 0;
        for (int first = 1; first <= db.RecordCount(); first += 256) {
            std::uint8_t* block = kept.data() + length * held;
            const int got = db.ReadRecords(first, block, 256);
            for (int k = 0; k < got; ++k) {
                const std::uint8_t* record = block + length * k;
                if (le::GetDouble(record + conditionAt) > kThreshold) {
                    keys.emplace_back(le::GetDouble(record + keyAt), static_cast<std::int32_t>(held));
                    if (record != kept.data() + length * held) {
                        std::memmove(kept.data() + length * held, record, length);
                    }
                    ++held;
                }
            }
        }
        // Descending keys, equal keys in their order in the database.
        std::sort(keys.begin(), keys.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
        r_open out;
        out.CreateLike(db, "HAND", 0, kFolder);
        std::vector<std::uint8_t> ordered(length * 1000);
        for (std::size_t first = 0; first < keys.size(); first += 1000) {
            const std::size_t n = std::min<std::size_t>(1000, keys.size() - first);
            for (std::size_t k = 0; k < n; ++k) {
                std::memcpy(ordered.data() + length * k, kept.data() + length * keys[first + k].second, length);
            }
            out.WriteRecords(static_cast<std::int32_t>(first + 1), ordered.data(), static_cast<std::int32_t>(n));
        }
        out.Close();
        Keep(2, start);
        gHandSelected = static_cast<std::int32_t>(keys.size());
        state.counters["selected"] = static_cast<double>(keys.size());
    }
}

// Arg 0: the numeric key; 1: the text key.
BENCHMARK(BM_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_HandWritten)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using namespace qv;
    for (const auto& [name, outcome] : {std::pair{"numeric key", gEngine}, std::pair{"text key", gText}}) {
        std::printf("engine, %s (last pass): selection %.3f s, sort %.3f s, copy %.3f s, %d selected\n", name,
                    outcome.SelectSeconds, outcome.SortSeconds, outcome.CopySeconds, outcome.Selected);
    }
    if (gBest[2] > 0) {
        std::printf("best passes: engine %.0f ms (numeric key), %.0f ms (text key); by hand %.0f ms, %d selected\n",
                    gBest[0] * 1000, gBest[1] * 1000, gBest[2] * 1000, gHandSelected);
        std::printf("  ratios to the hand-written pass: %.2f and %.2f (goal: 3 or less)\n", gBest[0] / gBest[2],
                    gBest[1] / gBest[2]);
    }
    return 0;
}
