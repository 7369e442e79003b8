// Single-table results fitted and merged as the editor and the manager do it, each beside a
// plain loop over the same records:
//   - a floating result of 20,000 records (a text and four doubles) reshaped to a layout with
//     an integer column in front and a fifth double (goal: within 1.5x of a loop that reads the
//     old records, copies the same fields and writes a new file through a work file);
//   - 20 fixed results of 5,000 rows (a text and six doubles) merged into one (goal: within 2x
//     of a loop that adds the same fields and writes the sum through a work file).
// Both outputs are compared with the plain loops' before the times are taken; each pair of ways
// then runs in turn, each keeping its best pass.
// Run by hand:  qv_single_result_bench  (the files live in a temporary machine root).

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "aggregation/single/SingleResultData.h"
#include "aggregation/single/SingleResultMerge.h"
#include "aggregation/single/SingleTableResultFile.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WholeFile.h"
#include "testing/AuditBenchData.h"

namespace qv::sumbrant {
namespace {

constexpr int kFloatingRecords = 20'000;
constexpr int kSources = 20;
constexpr int kFixedRows = 5'000;

double gFit = 0;
double gFitPlain = 0;
double gMerge = 0;
double gMergePlain = 0;

void Keep(double& best, double seconds) {
    if (best == 0 || seconds < best) best = seconds;
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::exit(1);
    }
}

HeaderColumnItem Item(char attrib, int width, int dec = 2) {
    HeaderColumnItem item;
    item.Attrib = attrib;
    item.Width = static_cast<std::int16_t>(width);
    item.Dec = static_cast<std::int16_t>(dec);
    return item;
}

SingleResultLayout MakeLayout(const std::vector<HeaderColumnItem>& items, bool floating, int rows) {
    SingleResultLayout layout;
    layout.Items = items;
    layout.Floating = floating;
    layout.Fields = SingleResultFields(items, floating);
    layout.Rows = rows;
    layout.Columns = static_cast<int>(layout.Fields.size());
    return layout;
}

// Writes `count` records of `layout` with random texts and numbers.
void WriteRandom(const std::string& name, const SingleResultLayout& layout, int count, std::mt19937& random) {
    std::uniform_int_distribution<int> value(0, 999'999);
    SingleResultRecords records{layout.RecordLength(), 0, {}};
    records.Resize(count);
    for (int r = 0; r < count; ++r) {
        const std::span<std::uint8_t> record(records.Record(r), static_cast<std::size_t>(records.Length));
        for (const FieldDescriptor& f : layout.Fields) {
            if (f.Type == kFieldText) {
                PutSingleFieldText(f, "ROW" + std::to_string(r), record);
            } else {
                PutSingleFieldNumber(f, value(random) / 100.0, record);
            }
        }
    }
    SingleResultLayout shape = layout;
    shape.Rows = layout.Floating ? 0 : count;
    Check(WriteSingleResultRecords(bench::kFolder, name, shape, records), "source written");
}

std::string Bytes(const std::string& name) {
    std::string bytes;
    Check(files::ReadWholeFile(std::string(bench::kFolder) + name, bytes), "file read");
    return bytes;
}

class ResultBench {
public:
    ResultBench() : root_("qv-single-result-bench") {
        std::mt19937 random(58);
        WriteRandom("OLD.001", oldFloating, kFloatingRecords, random);
        oldBytes = Bytes("OLD.001");
        for (int s = 0; s < kSources; ++s) {
            sources.push_back("S" + std::to_string(s) + ".002");
            WriteRandom(sources.back(), fixed, kFixedRows, random);
        }
    }

    const SingleResultLayout oldFloating = MakeLayout({Item('C', 20), Item('F', 12), Item('F', 12), Item('F', 12), Item('F', 12)}, true, 0);
    const SingleResultLayout newFloating = MakeLayout(
        {Item('L', 4), Item('C', 20), Item('F', 12), Item('F', 12), Item('F', 12), Item('F', 12), Item('F', 12)}, true, 0);
    const SingleResultLayout fixed = MakeLayout({Item('W', 20), Item('C', 10), Item('F', 12), Item('F', 12), Item('F', 12),
                                                 Item('F', 12), Item('F', 12), Item('F', 12)},
                                                false, kFixedRows);
    std::string oldBytes;
    std::vector<std::string> sources;

private:
    bench::BenchRoot root_;
};

ResultBench& Bench() {
    static ResultBench bench;
    return bench;
}

void RestoreOld(const std::string& name) {
    Check(files::WriteFileReplacing(std::string(bench::kFolder) + name, Bench().oldBytes), "old result restored");
}

// A result written as a plain program writes it: the layout's descriptors, its rows and columns
// in the header, the records in one write, all under a work name synced to disk and renamed over
// `name` (the same durable replace the result gets from the system), then the folder synced.
bool PlainWrite(const std::string& name, const SingleResultLayout& layout, const std::uint8_t* records, int count) {
    {
        r_open work("PLAIN.$$$", kModeCreate, kRecordVersion, kTypePlain, layout.RecordLength(), bench::kFolder);
        std::vector<FieldDescriptor> fields = layout.Fields;
        if (work.WriteFields(static_cast<int>(fields.size()), fields.data()) != 1 ||
            work.SetUserInt(kResultRowsUserInt, layout.Rows) == 0 || work.SetUserInt(kResultColumnsUserInt, layout.Columns) == 0 ||
            work.WriteRecords(1, records, count) != count || work.Close() != 0) {
            return false;
        }
    }
    const std::string folder(bench::kFolder);
    const std::filesystem::path work = files::ToHostPath(folder + "PLAIN.$$$").path;
    const std::filesystem::path target = files::ToHostPath(folder + name).path;
    const auto sync = [](const std::filesystem::path& path, int flags) {
        const int fd = ::open(path.c_str(), flags);
        const bool ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        return ok;
    };
    return sync(work, O_RDONLY) && ::rename(work.c_str(), target.c_str()) == 0 &&
           sync(target.parent_path(), O_RDONLY | O_DIRECTORY);
}

// The plain reshaping: the text and the four doubles copied to their new places.
void PlainFit(const std::string& name) {
    ResultBench& b = Bench();
    r_open old(name, bench::kFolder, kAccessRead);
    const int count = old.RecordCount();
    std::vector<std::uint8_t> in(static_cast<std::size_t>(count) * b.oldFloating.RecordLength());
    Check(old.ReadRecords(1, in.data(), count) == count, "plain read");
    old.Close();
    const int length = b.newFloating.RecordLength();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(count) * length, 0);
    const auto& from = b.oldFloating.Fields;
    const auto& to = b.newFloating.Fields;
    for (int r = 0; r < count; ++r) {
        const std::uint8_t* src = in.data() + static_cast<std::size_t>(r) * b.oldFloating.RecordLength();
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(r) * length;
        for (std::size_t f = 0; f < from.size(); ++f) {
            std::memcpy(dst + to[f + 1].First - 1, src + from[f].First - 1, static_cast<std::size_t>(from[f].Last - from[f].First + 1));
        }
    }
    Check(PlainWrite(name, b.newFloating, out.data(), count), "plain write");
}

void PlainMerge(const std::string& target) {
    ResultBench& b = Bench();
    const int length = b.fixed.RecordLength();
    std::vector<double> sums(static_cast<std::size_t>(kFixedRows) * 6, 0);
    std::vector<std::uint8_t> in(static_cast<std::size_t>(kFixedRows) * length);
    for (const std::string& name : b.sources) {
        r_open file(name, bench::kFolder, kAccessRead);
        Check(file.ReadRecords(1, in.data(), kFixedRows) == kFixedRows, "plain source read");
        for (int r = 0; r < kFixedRows; ++r) {
            for (int f = 0; f < 6; ++f) {
                sums[static_cast<std::size_t>(r) * 6 + f] +=
                    le::GetDouble(in.data() + static_cast<std::size_t>(r) * length + b.fixed.Fields[f + 1].First - 1);
            }
        }
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kFixedRows) * length, 0);
    for (int r = 0; r < kFixedRows; ++r) {
        for (int f = 0; f < 6; ++f) {
            le::PutDouble(out.data() + static_cast<std::size_t>(r) * length + b.fixed.Fields[f + 1].First - 1,
                          sums[static_cast<std::size_t>(r) * 6 + f]);
        }
    }
    Check(PlainWrite(target, b.fixed, out.data(), kFixedRows), "plain merge written");
}

std::string Records(const std::string& name) {
    const std::string bytes = Bytes(name);
    r_open file(name, bench::kFolder, kAccessRead);
    return bytes.substr(bytes.size() - static_cast<std::size_t>(file.RecordCount()) * file.RecordLength());
}

// The fit and the plain reshaping in turn, a pass of each an iteration, each keeping its best.
void BM_FitFloatingResultInTurn(benchmark::State& state) {
    ResultBench& b = Bench();
    RestoreOld("A.001");
    Check(FitSingleResultFile(bench::kFolder, "A.001", b.newFloating) == SingleFitOutcome::Converted, "fitted");
    RestoreOld("B.001");
    PlainFit("B.001");
    Check(Records("A.001") == Records("B.001"), "the fit gives what the plain loop gives");
    for (auto _ : state) {
        RestoreOld("A.001");
        auto start = bench::BenchClock::now();
        benchmark::DoNotOptimize(FitSingleResultFile(bench::kFolder, "A.001", b.newFloating));
        Keep(gFit, bench::Seconds(bench::BenchClock::now() - start));
        RestoreOld("B.001");
        start = bench::BenchClock::now();
        PlainFit("B.001");
        Keep(gFitPlain, bench::Seconds(bench::BenchClock::now() - start));
    }
}

// The merge and the plain loop in turn, a pass of each an iteration, each keeping its best.
void BM_MergeFixedResultsInTurn(benchmark::State& state) {
    ResultBench& b = Bench();
    Check(MergeSingleResults(bench::kFolder, b.fixed, b.sources, "M.002").Written, "merged");
    PlainMerge("P.002");
    Check(Records("M.002") == Records("P.002"), "the merge gives what the plain loop gives");
    for (auto _ : state) {
        auto start = bench::BenchClock::now();
        benchmark::DoNotOptimize(MergeSingleResults(bench::kFolder, b.fixed, b.sources, "M.002"));
        Keep(gMerge, bench::Seconds(bench::BenchClock::now() - start));
        start = bench::BenchClock::now();
        PlainMerge("P.002");
        Keep(gMergePlain, bench::Seconds(bench::BenchClock::now() - start));
    }
}

BENCHMARK(BM_FitFloatingResultInTurn)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_MergeFixedResultsInTurn)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
}  // namespace qv::sumbrant

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using namespace qv::sumbrant;
    if (gFit > 0 && gFitPlain > 0) {
        std::printf("\nfloating result of %d records reshaped (best pass): %.2f ms, plain %.2f ms, ratio %.2f (goal 1.5)\n",
                    kFloatingRecords, gFit * 1000, gFitPlain * 1000, gFit / gFitPlain);
    }
    if (gMerge > 0 && gMergePlain > 0) {
        std::printf("%d fixed results of %d rows merged (best pass): %.2f ms, plain %.2f ms, ratio %.2f (goal 2)\n",
                    kSources, kFixedRows, gMerge * 1000, gMergePlain * 1000, gMerge / gMergePlain);
    }
    return 0;
}
