// SortRecordFile on a million 100-byte records, beside the coreutils sort of the same keys as
// text lines, in one run. Run by hand:  qv_sort_bench  (the files live in a temporary folder
// made for the run and removed after it).

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/sort/RecordSort.h"
#include "core/store/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 1'000'000;
constexpr int kRecordLength = 100;
constexpr int kKeyWidth = 10;  // a text key in bytes 1..11
constexpr int kBlock = 1000;
constexpr std::string_view kFolder = "C:\\BENCH\\";
constexpr std::string_view kDataName = "UNSORTED.DAT";

// A temporary machine root holding the unsorted file, a pristine copy of it, and its keys as
// text lines.
class BenchMachine {
public:
    BenchMachine() {
        std::string pattern = (fs::temp_directory_path() / "qv-sort-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root_ = pattern;
        ::setenv("QV_MACHINE", root_.c_str(), 1);
        folder_ = root_ / "C" / "BENCH";
        fs::create_directories(folder_);
        files::DriveTable::Instance().Reload();
        Generate();
    }
    ~BenchMachine() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path Host(std::string_view name) const { return folder_ / name; }

private:
    void Generate() {
        std::mt19937_64 random(20040101);
        static constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::ofstream lines(Host("keys.txt"), std::ios::binary);
        r_open file(kDataName, kModeCreate, kRecordVersion, kTypePlain, kRecordLength, kFolder);
        std::vector<std::uint8_t> block(static_cast<std::size_t>(kBlock) * kRecordLength);
        for (int first = 1; first <= kRecords; first += kBlock) {
            for (int i = 0; i < kBlock; ++i) {
                std::uint8_t* record = block.data() + static_cast<std::size_t>(i) * kRecordLength;
                std::string key(kKeyWidth, ' ');
                for (char& c : key) {
                    c = kChars[random() % kChars.size()];
                }
                le::PutText(record, kKeyWidth + 1, key);
                for (int b = kKeyWidth + 1; b < kRecordLength; ++b) {
                    record[b] = static_cast<std::uint8_t>(first + i + b);
                }
                lines << key << '\n';
            }
            if (file.WriteRecords(first, block.data(), kBlock) != kBlock) {
                std::abort();
            }
        }
        file.Close();
        fs::copy_file(Host(kDataName), Host("PRISTINE.DAT"), fs::copy_options::overwrite_existing);
    }

    fs::path root_;
    fs::path folder_;
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

void BM_SortRecordFile(benchmark::State& state) {
    const BenchMachine& machine = Machine();
    const SortKey keys[] = {{1, kKeyWidth + 1, kFieldText}};
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(machine.Host("PRISTINE.DAT"), machine.Host(kDataName), fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        if (SortRecordFile(kDataName, kFolder, "", keys, kSortAscending) != kSortDone) {
            state.SkipWithError("the sort failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The coreutils sort of the same keys, one per line, in byte order; `threads` 0 leaves the
// choice to sort.
void BM_CoreutilsSort(benchmark::State& state) {
    const BenchMachine& machine = Machine();
    std::string command = "LC_ALL=C sort ";
    if (state.range(0) > 0) {
        command += "--parallel=" + std::to_string(state.range(0)) + " ";
    }
    command += "-o " + machine.Host("sorted.txt").string() + " " + machine.Host("keys.txt").string();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("sort failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_SortRecordFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CoreutilsSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
