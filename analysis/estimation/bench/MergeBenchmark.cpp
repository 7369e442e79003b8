// Enterprise matching over three period databases of 100,000 enterprises (a tenth of them
// missing in the second period), 20 merged fields, through the run's BuildMergedDatabases,
// beside a hand-written merge-join of the same files in the same run: each source read whole
// with ReadRecords, joined by main code against the first, and the kept records written with
// WriteRecords. The two run in turn and the first pair's merged records are compared. The goal:
// the run within twice the hand-written join.
// Run by hand:  qv_estimation_merge_bench  (the files live in a temporary machine root removed
// after the run).

#include <cstdlib>
#include <stdlib.h>


#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "analysis/estimation/EstimationRun.h"
#include "core/context/TaskContext.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/FieldValue.h"
#include "core/progress/Progress.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/DriveTable.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "testing/AuditBenchData.h"
#include "testing/PlainFieldValues.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kEnterprises = 100'000;
constexpr int kValueFields = 60;
constexpr int kCodeFields = 2;
constexpr int kMergedFields = 20;

std::vector<FieldDescriptor> Layout() {
    return bench::BenchFields({{"Z1", 10}, {"Z2", 36}}, kValueFields, [](int) { return kFieldDouble; });
}

class BenchData {
public:
    BenchData() : fields(Layout()) {
        std::string pattern = (fs::temp_directory_path() / "qv-merge-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        ::setenv("QV_MACHINE", root_.c_str(), 1);
        fs::create_directories(root_ / "C");
        files::DriveTable::Instance().Reload();
        TaskContext& context = Context();
        context.CurrentTaskNumber = 1;
        context.CurrentPeriod = 3;
        context.CurrentTask.Name = "bench";
        context.CurrentTask.Drive = 'C';
        context.CurrentTask.FolderId = "B";
        context.CurrentTask.PeriodKind = kPeriodMonthly;
        context.CurrentTask.Year = "2004";
        context.CurrentTask.SetId = "S1";
        context.CurrentYearText = "2004";
        UnitTaskPaths(context.CurrentTask, context.ParaFolder, kParaPath);
        UnitTaskPaths(context.CurrentTask, context.DataFolder, kDataPath);
        UnitTaskPaths(context.CurrentTask, context.AnalFolder, kAnalPath);
        CreateTaskFolders(context.CurrentTask);

        std::vector<CodeStructureRecord> codes(2);
        codes[0].Width = 10;
        codes[1].Width = 36;
        {
            r_open structure(kCodeStructureFile, kModeCreate, "V1.0", kTypePlain, kCodeStructureLength,
                             context.ParaFolder);
            std::vector<std::uint8_t> bytes(kCodeStructureLength);
            for (int i = 0; i < 2; ++i) {
                codes[static_cast<std::size_t>(i)].Encode(bytes.data());
                structure.WriteRecord(i + 1, bytes.data());
            }
        }
        // Each period's extraction line names the values the merged fields read.
        std::string line = "[AA(1,1)]";
        for (int m = 0; m < kMergedFields; ++m) {
            char ref[24];
            std::snprintf(ref, sizeof ref, "|[#%03d.%02d]", m + 1, m % 3 + 1);
            line += ref;
        }
        if (!files::WriteFileReplacing(files::JoinWindowsPath(context.AnalFolder, "CSBGETJG.001"), line + "|:\r\n")) std::abort();

        std::mt19937 random(20040301);
        std::uniform_real_distribution<double> money(0, 10'000'000);
        const std::size_t length = fields.back().Last;
        for (int period = 1; period <= 3; ++period) {
            char name[16];
            std::snprintf(name, sizeof name, "QY.04%d", period);
            r_open db(name, kModeCreate, "V1.0", kTypePlain, static_cast<int>(length), context.DataFolder);
            db.WriteFields(static_cast<int>(fields.size()), fields.data());
            db.SetUserInt(2, kCodeFields);
            std::vector<std::uint8_t> records;
            int written = 0;
            for (int e = 1; e <= kEnterprises; ++e) {
                if (period == 2 && e % 10 == 0) continue;
                records.resize(records.size() + length, 0);
                std::uint8_t* record = records.data() + records.size() - length;
                std::snprintf(reinterpret_cast<char*>(record), 11, "E%07d", e);
                std::snprintf(reinterpret_cast<char*>(record + fields[1].First - 1), 37, "N%08d", e);
                const std::span<std::uint8_t> span(record, length);
                for (int f = 1; f <= kValueFields; ++f) SetFieldValue(kCodeFields + f, money(random), fields, span);
                ++written;
            }
            db.WriteRecords(1, records.data(), written);
        }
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

// The records of a file in the data folder, for comparing the two ways' output.
std::vector<std::uint8_t> RecordsOf(const std::string& name) {
    r_open file(name, Context().DataFolder, kAccessRead);
    std::vector<std::uint8_t> records(static_cast<std::size_t>(std::max(file.RecordCount(), 0)) * file.RecordLength());
    if (file.RecordCount() > 0 && file.ReadRecords(1, records.data(), file.RecordCount()) != file.RecordCount()) records.clear();
    return records;
}

// The run's merge; with `records`, the merged records read before the run (and its work file)
// goes.
bool EngineMerge(std::vector<std::uint8_t>* records = nullptr) {
    EstimationRun run;
    run.Begin();
    run.Table = 1;
    run.Scope = 1100;
    run.SameEnterprise = true;
    run.Tasks = {{Context().CurrentTask, 3}};
    for (int m = 0; m < kMergedFields; ++m) run.Merged.push_back({2004, m % 3 + 1, m + 1, m + 1});
    NoProgress progress;
    const bool merged = run.BuildMergedDatabases({"QY.043"}, progress);
    if (records != nullptr) *records = RecordsOf(run.MergedDatabaseName("QY.043"));
    return merged;
}

// The same join by hand: the first period's records seed, the others are joined by main code.
void HandMerge() {
    const BenchData& data = Data();
    const std::size_t length = data.fields.back().Last;
    const std::size_t codeBytes = data.fields[kCodeFields].First - 1U;
    const std::size_t outLength = codeBytes + 8 * kMergedFields + 4;
    {
        // The buffers are made once and kept between passes.
        static std::vector<std::vector<std::uint8_t>> sources(3);
        static std::vector<std::uint8_t> out;
        std::vector<std::int32_t> counts(3);
        for (int p = 0; p < 3; ++p) {
            char name[16];
            std::snprintf(name, sizeof name, "QY.04%d", p + 1);
            r_open db(name, Context().DataFolder, kAccessRead);
            counts[static_cast<std::size_t>(p)] = db.RecordCount();
            sources[static_cast<std::size_t>(p)].resize(static_cast<std::size_t>(db.RecordCount()) * length);
            if (db.ReadRecords(1, sources[static_cast<std::size_t>(p)].data(), db.RecordCount()) != db.RecordCount()) {
                std::abort();
            }
        }
        // The main code: the first field's text up to its zero, compared without regard to case.
        const FieldDescriptor& main = data.fields[0];
        auto code = [&](int p, std::int32_t i) {
            return bench::PlainText(main, sources[static_cast<std::size_t>(p)].data() + i * length);
        };
        out.clear();
        out.reserve(static_cast<std::size_t>(counts[0]) * outLength);
        std::vector<std::int32_t> at(3, 0);
        for (std::int32_t i = 0; i < counts[0]; ++i) {
            std::vector<const std::uint8_t*> found{sources[0].data() + i * length};
            for (int p = 1; p < 3; ++p) {
                auto& s = at[static_cast<std::size_t>(p)];
                while (s < counts[static_cast<std::size_t>(p)] && bench::PlainCompareCodes(code(p, s), code(0, i)) < 0) ++s;
                if (s < counts[static_cast<std::size_t>(p)] && bench::PlainCompareCodes(code(p, s), code(0, i)) == 0) {
                    found.push_back(sources[static_cast<std::size_t>(p)].data() + s * length);
                }
            }
            if (found.size() < 3) continue;
            const std::size_t start = out.size();
            out.resize(start + outLength, 0);
            std::memcpy(out.data() + start, found[0], codeBytes);
            for (int m = 0; m < kMergedFields; ++m) {
                le::PutDouble(out.data() + start + codeBytes + 8 * m,
                              bench::PlainValue(data.fields[kCodeFields + m], found[static_cast<std::size_t>(m % 3)]));
            }
            le::PutInt32(out.data() + start + outLength - 4, 3);
        }
        r_open target("HAND.###", kModeCreate, "V1.0", kTypePlain, static_cast<int>(outLength), Context().DataFolder);
        target.WriteRecords(1, out.data(), static_cast<std::int32_t>(out.size() / outLength));
    }
}

// The run and the hand-written join in turn, a pass of each an iteration, each keeping its best
// pass; the first pair's merged records must be the same.
void BM_MergeInTurn(benchmark::State& state) {
    Data();
    double engine = 1e9, hand = 1e9;
    bool compared = false;
    for (auto _ : state) {
        auto start = bench::BenchClock::now();
        std::vector<std::uint8_t> merged;
        if (!EngineMerge(compared ? nullptr : &merged)) state.SkipWithError("merge failed");
        engine = std::min(engine, bench::Seconds(bench::BenchClock::now() - start));
        start = bench::BenchClock::now();
        HandMerge();
        hand = std::min(hand, bench::Seconds(bench::BenchClock::now() - start));
        if (compared) continue;
        compared = true;
        if (merged.empty() || merged != RecordsOf("HAND.###")) state.SkipWithError("the hand-written join differs from the run's");
    }
    state.counters["run_ms"] = engine * 1000;
    state.counters["hand_ms"] = hand * 1000;
    state.counters["ratio"] = engine / hand;
}
BENCHMARK(BM_MergeInTurn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
