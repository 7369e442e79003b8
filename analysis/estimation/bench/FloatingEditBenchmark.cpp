// A type-F estimation result of 100,000 enterprises in 300 groups on three levels (every tenth
// group a level-1 head summing the level-2 heads below it, each of those summing three level-3
// groups, one in three of which adds its own stored values) with ten values and five compute
// lines, edited through FloatingResultModel: 运算 then 存盘. Beside it, in the same program, a
// hand-written pass over the same work file: DAT.$$$ read in blocks, the buckets summed, the same
// formulas applied in plain C++, the buckets rolled up, the heads written, and the new result
// written and moved over the old; its result is checked against the model's. Goal: within 2x.
// Also the grid window (40 records shown and committed) at the first, middle and last records:
// flat within 10%.
// After the benchmarks, rounds of one pass of each way in turn, each way keeping its best pass,
// give the ratios (the machine's load touches the ways alike).
// Run by hand:  qv_estimation_floatedit_bench [rounds]  (the files live in a temporary machine
// root removed after the run).

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "analysis/estimation/ComputeFormulas.h"
#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimation/FloatingResultModel.h"
#include "analysis/estimation/FloatingTableGeneration.h"
#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/layout/FieldValue.h"
#include "core/layout/HeaderItems.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "testing/AuditBenchData.h"
#include "testing/PlainFieldValues.h"

namespace qv {
namespace {

using bench::BenchClock;
using bench::Seconds;

constexpr int kTable = 1;
constexpr int kValues = 10;
constexpr int kGroups = 300;
constexpr int kEnterprises = 100000;
constexpr int kDecimals = 2;
constexpr const char* kOriginal = "ORIG.001";
constexpr const char* kEdited = "CSJG.001";
constexpr const char* kHand = "HAND.001";
constexpr const char* kWork = "WORK.001";  // the hand pass's copy: CSJG.001 keeps the model's output

// The five compute lines: value a := value b (+|-) value c, as [AA(a,1)]|[AA(b,1)]|[AA(c,1)]|op|:.
struct Line {
    int a, b, c;
    char op;
};
constexpr Line kLines[] = {{1, 2, 3, '+'}, {4, 5, 6, '-'}, {7, 1, 4, '+'}, {8, 9, 2, '+'}, {10, 7, 8, '-'}};

int LevelOf(int g) { return g % 10 == 0 ? 1 : g % 10 % 3 == 1 ? 2 : 3; }
int FlagOf(int g) { return LevelOf(g) < 3 ? 1 : g % 3 == 0 ? -1 : 0; }

template <typename Item>
void WriteAnalItems(std::string_view name, int length, const std::vector<Item>& items) {
    r_open file(name, kModeCreate, kRecordVersion, kTypePlain, length, Context().AnalFolder);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::fill(bytes.begin(), bytes.end(), 0);
        items[i].Encode(bytes.data());
        file.WriteRecord(static_cast<std::int32_t>(i) + 1, bytes.data());
    }
}

class FloatEditBench {
    bench::BenchRoot root_;

public:
    FloatEditBench() : root_("qv-floatedit-bench") {
        TaskContext& context = Context();
        context.CurrentTaskNumber = 1;
        context.CurrentTask.Name = "bench";
        context.CurrentTask.Drive = 'C';
        context.CurrentTask.FolderId = "B";
        context.CurrentTask.PeriodKind = kPeriodMonthly;
        UnitTaskPaths(context.CurrentTask, context.ParaFolder, kParaPath);
        UnitTaskPaths(context.CurrentTask, context.DataFolder, kDataPath);
        UnitTaskPaths(context.CurrentTask, context.AnalFolder, kAnalPath);
        CreateTaskFolders(context.CurrentTask);
        WriteTable();
        WriteResult();
        groups = ReadFloatingGroups(kTable, 'F');
        decimals = FloatingValueDecimals(kTable, 'F', kValues);
        if (!formulas.Read(kTable)) std::abort();  // the bench's own formulas, just written
    }

    std::vector<FloatingGroup> groups;
    std::vector<int> decimals;
    ComputeFormulas formulas;
    FloatingResult original;

private:
    void WriteTable() {
        TableParamRecord f;
        f.MainTitle = "F";
        f.Structure = 'Y';
        f.Type = 'F';
        f.Rows = kGroups;
        f.Columns = kValues;
        WriteEstimationTable(kTable, f);
        std::vector<HeaderColumnItem> columns(1);
        columns[0].Caption = "X";
        columns[0].Attrib = 'W';
        for (int c = 1; c <= kValues; ++c) {
            HeaderColumnItem column;
            column.Caption = "C" + std::to_string(c);
            column.Attrib = 'F';
            column.Dec = kDecimals;
            column.Width = 12;
            columns.push_back(column);
        }
        std::vector<HeaderRowItem> rows;
        for (int g = 0; g < kGroups; ++g) {
            HeaderRowItem row;
            row.Caption = "G" + std::to_string(g + 1);
            row.Number = std::to_string(LevelOf(g));
            row.Dec = static_cast<std::int16_t>(FlagOf(g));
            rows.push_back(row);
        }
        WriteAnalItems(EstimationFileName("CSBHBT", kTable), kHeaderColumnItemLength, columns);
        WriteAnalItems(EstimationFileName("CSBZBTF", kTable), kHeaderRowItemLength, rows);
        std::string lines;
        for (const Line& l : kLines) {
            char text[96];
            std::snprintf(text, sizeof text, "[AA(%d,1)]|[AA(%d,1)]|[AA(%d,1)]|%c|:\r\n", l.a, l.b, l.c, l.op);
            lines += text;
        }
        if (!files::WriteFileReplacing(files::JoinWindowsPath(Context().AnalFolder, EstimationFileName("CSBCMPJG", kTable)),
                                       lines)) {
            std::abort();
        }
    }

    void WriteResult() {
        original.Type = 'F';
        original.ValueCount = kValues;
        // The enterprises go to the level-3 groups in turn.
        std::vector<int> leaves;
        for (int g = 0; g < kGroups; ++g) {
            if (LevelOf(g) == 3) leaves.push_back(g);
        }
        std::vector<int> perGroup(kGroups, 0);
        for (int e = 0; e < kEnterprises; ++e) ++perGroup[static_cast<std::size_t>(leaves[static_cast<std::size_t>(e) % leaves.size()])];
        int e = 0;
        for (int g = 0; g < kGroups; ++g) {
            original.Records.push_back({"G" + std::to_string(g + 1), -(g + 1), std::vector<double>(kValues, g % 7)});
            for (int k = 1; k <= perGroup[static_cast<std::size_t>(g)]; ++k, ++e) {
                std::vector<double> v(kValues);
                for (int i = 0; i < kValues; ++i) v[static_cast<std::size_t>(i)] = (e * 7 + i * 13) % 1000 / 4.0;
                original.Records.push_back({"E" + std::to_string(e), k, std::move(v)});
            }
        }
        WriteFloatingResult(kOriginal, Context().AnalFolder, original);
    }
};

FloatEditBench& Data() {
    static FloatEditBench data;
    return data;
}

// The result as it lies before an edit: written some time ago, on the disk. The copy over the
// last round's output is flushed here, outside the clock: the file system starts writing a file
// rewritten from the start as soon as it is closed, and that write would otherwise still be under
// way in the timed part, where only the model's save flushes and so waits behind it.
void CopyOriginal(const char* to) {
    const std::string& anal = Context().AnalFolder;
    const std::filesystem::path target = files::ToHostPath(anal + to).path;
    std::filesystem::copy_file(files::ToHostPath(anal + kOriginal).path, target,
                               std::filesystem::copy_options::overwrite_existing);
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

double Apply(const Line& l, const double* v) { return l.op == '+' ? v[l.b - 1] + v[l.c - 1] : v[l.b - 1] - v[l.c - 1]; }

void ComputeByHand(double* v) {
    for (const Line& l : kLines) v[l.a - 1] = bench::PlainRound(Apply(l, v), kDecimals);
}

// The hand-written pass over the work file the model made: blocks of DAT.$$$, buckets, the
// formulas, the roll-up, the heads, then the new result beside the old and moved over it.
void HandPass(FloatEditBench& data, const std::vector<std::int32_t>& groupNumbers) {
    const std::string& anal = Context().AnalFolder;
    r_open values(FloatingResultModel::kValuesName, anal, kAccessUpdateShared);
    // The model holds the file open with its header unwritten: the count is the records' own.
    const auto count = static_cast<std::int32_t>(groupNumbers.size());
    std::vector<double> buckets(static_cast<std::size_t>(kGroups) * kValues, 0.0);
    std::vector<std::int32_t> headRecord(kGroups, 0);
    constexpr std::int32_t kBlock = 4096;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(kBlock) * kValues * 8);
    std::vector<double> v(kValues);
    std::size_t head = 0;
    for (std::int32_t first = 1; first <= count; first += kBlock) {
        const std::int32_t n = values.ReadRecordBlock(first, block.data(), std::min(kBlock, count - first + 1));
        for (std::int32_t i = 0; i < n; ++i) {
            std::uint8_t* bytes = block.data() + static_cast<std::size_t>(i) * kValues * 8;
            std::memcpy(v.data(), bytes, kValues * 8);
            const std::int32_t group = groupNumbers[static_cast<std::size_t>(first + i - 1)];
            if (group < 0) {
                head = static_cast<std::size_t>(-group - 1);
                headRecord[head] = first + i;
                if (data.groups[head].HeadMark < 0) std::copy(v.begin(), v.end(), buckets.begin() + head * kValues);
                continue;
            }
            for (int k = 0; k < kValues; ++k) buckets[head * kValues + k] += v[static_cast<std::size_t>(k)];
            ComputeByHand(v.data());
            std::memcpy(bytes, v.data(), kValues * 8);
        }
        values.WriteRecords(first, block.data(), n);
    }
    // The roll-up, deepest level first: walking back from the last group, a head of level L with
    // a mark above 0 takes the sum of the level L + 1 groups after it.
    std::vector<int> levels;
    for (const FloatingGroup& g : data.groups) levels.push_back(g.Level);
    std::sort(levels.begin(), levels.end(), std::greater<>());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    std::vector<double> sum(kValues);
    for (const int upper : levels) {
        if (upper < 1 || upper >= std::max(levels.front(), 1)) continue;
        std::fill(sum.begin(), sum.end(), 0.0);
        for (int g = kGroups - 1; g >= 0; --g) {
            const FloatingGroup& group = data.groups[static_cast<std::size_t>(g)];
            double* bucket = buckets.data() + static_cast<std::size_t>(g) * kValues;
            if (group.Level == upper + 1) {
                for (int k = 0; k < kValues; ++k) sum[static_cast<std::size_t>(k)] += bucket[k];
            } else if (group.Level == upper) {
                if (group.HeadMark > 0) std::copy(sum.begin(), sum.end(), bucket);
                std::fill(sum.begin(), sum.end(), 0.0);
            }
        }
    }
    for (int g = 0; g < kGroups; ++g) {
        double* bucket = buckets.data() + static_cast<std::size_t>(g) * kValues;
        ComputeByHand(bucket);
        std::vector<std::uint8_t> bytes(kValues * 8);
        std::memcpy(bytes.data(), bucket, kValues * 8);
        values.WriteRecord(headRecord[static_cast<std::size_t>(g)], bytes.data());
    }
    // The new result, names from memory.
    const int length = FloatingResultRecord::Length(kValues) - 4;
    {
        r_open out("HAND.$$$", kModeCreate, kRecordVersion, kTypePlain, length, anal);
        out.SetUserInt(3, kValues);
        out.SetUserInt(4, 1);
        std::vector<std::uint8_t> records(static_cast<std::size_t>(kBlock) * length);
        std::vector<std::uint8_t> full(static_cast<std::size_t>(FloatingResultRecord::Length(kValues)));
        FloatingResultRecord record;
        for (std::int32_t first = 1; first <= count; first += kBlock) {
            const std::int32_t n = values.ReadRecordBlock(first, block.data(), std::min(kBlock, count - first + 1));
            for (std::int32_t i = 0; i < n; ++i) {
                std::uint8_t* at = records.data() + static_cast<std::size_t>(i) * length;
                std::memset(at, 0, static_cast<std::size_t>(length));
                const std::string& name = data.original.Records[static_cast<std::size_t>(first + i - 1)].Text;
                std::memcpy(at, name.data(), std::min<std::size_t>(name.size(), 60));
                le::PutInt32(at + FloatingResultRecord::kGroupOffset, groupNumbers[static_cast<std::size_t>(first + i - 1)]);
                std::memcpy(at + FloatingResultRecord::kValuesOffset, block.data() + static_cast<std::size_t>(i) * kValues * 8,
                            kValues * 8);
            }
            out.WriteRecords(first, records.data(), n);
        }
    }
    if (!files::RemoveFile(anal + kHand) || !files::RenamePath(anal + "HAND.$$$", anal + kHand)) std::abort();
}

std::vector<std::int32_t> GroupNumbers(FloatingResultModel& model) {
    std::vector<std::int32_t> out(static_cast<std::size_t>(model.Count()));
    for (int k = 0; k < model.Count(); ++k) out[static_cast<std::size_t>(k)] = model.Group(k);
    return out;
}

void BM_ComputeAndSaveThroughModel(benchmark::State& state) {
    FloatEditBench& data = Data();
    for (auto _ : state) {
        state.PauseTiming();
        CopyOriginal(kEdited);
        FloatingResultModel model('F');
        if (model.Open(kEdited, kValues, data.groups) != FloatingResultModel::Load::Loaded) {
            state.SkipWithError("not opened");
            return;
        }
        BdsQz evaluator;
        state.ResumeTiming();
        model.Compute(evaluator, data.formulas, data.decimals);
        model.Save(kEdited);
        state.PauseTiming();
        model.Close();
        state.ResumeTiming();
    }
}

void BM_ComputeAndSaveByHand(benchmark::State& state) {
    FloatEditBench& data = Data();
    for (auto _ : state) {
        state.PauseTiming();
        CopyOriginal(kWork);
        FloatingResultModel model('F');
        if (model.Open(kWork, kValues, data.groups) != FloatingResultModel::Load::Loaded) {
            state.SkipWithError("not opened");
            return;
        }
        const std::vector<std::int32_t> groups = GroupNumbers(model);
        state.ResumeTiming();
        HandPass(data, groups);
        state.PauseTiming();
        model.Close();
        state.ResumeTiming();
    }
    // The two agree (the model's benchmark runs first and leaves its output in CSJG.001).
    const auto hand = ReadFloatingResult(kHand, Context().AnalFolder);
    const auto edited = ReadFloatingResult(kEdited, Context().AnalFolder);
    bool same = hand && edited && hand->Records.size() == edited->Records.size();
    for (std::size_t i = 0; same && i < hand->Records.size(); ++i) {
        same = hand->Records[i].Values == edited->Records[i].Values && hand->Records[i].Group == edited->Records[i].Group &&
               hand->Records[i].Text == edited->Records[i].Text;
    }
    if (!same) {
        std::fprintf(stderr, "hand %d %zu, model %d %zu\n", hand ? 1 : 0, hand ? hand->Records.size() : 0, edited ? 1 : 0,
                     edited ? edited->Records.size() : 0);
        if (hand && edited) {
            for (std::size_t i = 0; i < std::min(hand->Records.size(), edited->Records.size()); ++i) {
                const auto& h = hand->Records[i];
                const auto& m = edited->Records[i];
                if (h.Values == m.Values && h.Group == m.Group && h.Text == m.Text) continue;
                std::fprintf(stderr, "record %zu: hand %s %d %g %g, model %s %d %g %g\n", i, h.Text.c_str(), h.Group,
                             h.Values[0], h.Values[9], m.Text.c_str(), m.Group, m.Values[0], m.Values[9]);
                break;
            }
        }
        state.SkipWithError("the hand pass and the model differ");
    }
}

// One window of 40 records shown (values and names read) and committed (values written) at the
// first, middle or last records.
void BM_WindowShowAndCommit(benchmark::State& state) {
    FloatEditBench& data = Data();
    CopyOriginal(kEdited);
    FloatingResultModel model('F');
    if (model.Open(kEdited, kValues, data.groups) != FloatingResultModel::Load::Loaded) {
        state.SkipWithError("not opened");
        return;
    }
    const int where = static_cast<int>(state.range(0));
    const int first = where == 0 ? 0 : where == 1 ? model.Count() / 2 : model.Count() - 40;
    std::vector<double> window(40 * kValues);
    for (auto _ : state) {
        // As the editors do: the window's values and names read together, its values written
        // back together.
        model.ReadValues(first, 40, window);
        std::size_t names = 0;
        for (const std::string& name : model.Names(first, 40)) names += name.size();
        benchmark::DoNotOptimize(names);
        model.WriteValues(first, 40, window);
    }
    model.Close();
}

BENCHMARK(BM_ComputeAndSaveThroughModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ComputeAndSaveByHand)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WindowShowAndCommit)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

double MillisecondsSince(BenchClock::time_point start) { return Seconds(BenchClock::now() - start) * 1e3; }

// Rounds of one pass of each way in turn, each way keeping its best pass, so that the machine's
// load touches them alike: 运算 and 存盘 through the model against the hand pass, and the window
// at its three places (a pass there is 1000 windows shown and committed).
bool InTurn(int rounds) {
    FloatEditBench& data = Data();
    double model = 0.0;
    double hand = 0.0;
    for (int round = 0; round < rounds; ++round) {
        {
            CopyOriginal(kEdited);
            FloatingResultModel edited('F');
            if (edited.Open(kEdited, kValues, data.groups) != FloatingResultModel::Load::Loaded) return false;
            BdsQz evaluator;
            const auto start = BenchClock::now();
            edited.Compute(evaluator, data.formulas, data.decimals);
            edited.Save(kEdited);
            const double ms = MillisecondsSince(start);
            model = round == 0 ? ms : std::min(model, ms);
        }
        {
            CopyOriginal(kWork);
            FloatingResultModel work('F');
            if (work.Open(kWork, kValues, data.groups) != FloatingResultModel::Load::Loaded) return false;
            const std::vector<std::int32_t> groupNumbers = GroupNumbers(work);
            const auto start = BenchClock::now();
            HandPass(data, groupNumbers);
            const double ms = MillisecondsSince(start);
            hand = round == 0 ? ms : std::min(hand, ms);
        }
    }
    std::printf("\nbest of %d rounds in turn: model %.1f ms, by hand %.1f ms, model / hand %.2f (goal 2 or less)\n", rounds,
                model, hand, model / hand);

    CopyOriginal(kEdited);
    FloatingResultModel edited('F');
    if (edited.Open(kEdited, kValues, data.groups) != FloatingResultModel::Load::Loaded) return false;
    constexpr int kWindows = 1000;
    const int places[3] = {0, edited.Count() / 2, edited.Count() - 40};
    double best[3] = {};
    std::vector<double> window(40 * kValues);
    for (int round = 0; round < 3 * rounds; ++round) {
        for (int p = 0; p < 3; ++p) {
            const auto start = BenchClock::now();
            for (int w = 0; w < kWindows; ++w) {
                edited.ReadValues(places[p], 40, window);
                std::size_t names = 0;
                for (const std::string& name : edited.Names(places[p], 40)) names += name.size();
                benchmark::DoNotOptimize(names);
                edited.WriteValues(places[p], 40, window);
            }
            const double us = MillisecondsSince(start) * 1e3 / kWindows;
            best[p] = round == 0 ? us : std::min(best[p], us);
        }
    }
    const double low = std::min({best[0], best[1], best[2]});
    const double high = std::max({best[0], best[1], best[2]});
    std::printf("  window at the first, middle and last records %.2f / %.2f / %.2f us, highest / lowest %.2f (goal 1.10 "
                "or less)\n",
                best[0], best[1], best[2], high / low);
    return true;
}

}  // namespace
}  // namespace qv

// Benchmark flags, then the rounds in turn (9 unless given).
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!qv::InTurn(rounds)) {
        std::fprintf(stderr, "the result did not open\n");
        return 1;
    }
    return 0;
}
