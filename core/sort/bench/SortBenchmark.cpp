// SortRecordFile on a million 100-byte records (random keys, many duplicate keys, already in
// order, and a multiple key: text + 32-bit + double), beside the plain code for the same work:
// the file read whole with one ReadRecords, the keys and record numbers sorted in a compact
// array (both in the huge-page memory the record sort uses), and unless the order is unchanged the records written in that order in blocks to a work
// file, synced and renamed over the file. Also
// beside the coreutils sort of the same records as 100-byte text lines with the output synced,
// and of the keys alone. The goals are ratios to the plain code.
// Run by hand:  qv_sort_bench  (the files live in a temporary folder made for the run and removed
// after it).
//
// Record: bytes 1..11 text key (10 characters), 12..15 int32, 16..23 double, then filler.

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/progress/Progress.h"
#include "core/sort/RecordSort.h"
#include "core/sort/WorkArea.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/HostPath.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 1'000'000;
constexpr int kRecordLength = 100;
constexpr int kKeyWidth = 10;
constexpr int kBlock = 1000;
constexpr std::string_view kFolder = "C:\\BENCH\\";
constexpr std::string_view kDataName = "UNSORTED.DAT";
constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

enum Set : int { kRandom, kDuplicates, kSorted };
const char* const kPristine[] = {"RANDOM.DAT", "DUPS.DAT", "SORTED.DAT"};

// A temporary machine root holding a pristine copy of each set, and the random set as 100-byte
// text lines and as its keys alone.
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
        Generate(kRandom);
        Generate(kDuplicates);
        Generate(kSorted);
    }
    ~BenchMachine() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    fs::path Host(std::string_view name) const { return folder_ / name; }

private:
    void Generate(Set set) {
        std::mt19937_64 random(20040101 + set);
        std::ofstream lines;
        std::ofstream keys;
        if (set == kRandom) {
            lines.open(Host("lines.txt"), std::ios::binary);
            keys.open(Host("keys.txt"), std::ios::binary);
        }
        r_open file(kPristine[set], kModeCreate, kRecordVersion, kTypePlain, kRecordLength, kFolder);
        std::vector<std::uint8_t> block(static_cast<std::size_t>(kBlock) * kRecordLength);
        std::string line(kRecordLength, ' ');
        for (int first = 1; first <= kRecords; first += kBlock) {
            for (int i = 0; i < kBlock; ++i) {
                const int n = first + i;
                std::uint8_t* record = block.data() + static_cast<std::size_t>(i) * kRecordLength;
                std::string key(kKeyWidth, '0');
                if (set == kSorted) {
                    key = std::to_string(1'000'000'000 + n).substr(0, kKeyWidth);
                } else if (set == kDuplicates) {
                    // A thousand distinct keys, a thousand records each.
                    key = "CODE" + std::to_string(100000 + random() % 1000).substr(0, kKeyWidth - 4);
                } else {
                    for (char& c : key) {
                        c = kChars[random() % kChars.size()];
                    }
                }
                le::PutText(record, kKeyWidth + 1, key);
                le::PutInt32(record + 11, static_cast<std::int32_t>(random() % 200) - 100);
                le::PutDouble(record + 15, static_cast<double>(random() % 1000) / 8);
                for (int b = 23; b < kRecordLength; ++b) {
                    record[b] = static_cast<std::uint8_t>(kChars[(n + b) % kChars.size()]);
                }
                if (set == kRandom) {
                    line.replace(0, kKeyWidth, key);
                    for (int b = kKeyWidth; b < kRecordLength - 1; ++b) {
                        line[b] = kChars[record[b] % kChars.size()];
                    }
                    line.back() = '\n';
                    lines << line;
                    keys << key << '\n';
                }
            }
            if (file.WriteRecords(first, block.data(), kBlock) != kBlock) {
                std::abort();
            }
        }
        file.Close();
    }

    fs::path root_;
    fs::path folder_;
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

// state.range(0): the set; range(1): 1 for the multiple key.
void BM_SortRecordFile(benchmark::State& state) {
    const BenchMachine& machine = Machine();
    const SortKey single[] = {{1, kKeyWidth + 1, kFieldText}};
    const SortKey multiple[] = {{1, kKeyWidth + 1, kFieldText}, {12, 15, kFieldScaled32}, {16, 23, kFieldDouble}};
    const auto set = static_cast<Set>(state.range(0));
    const std::span<const SortKey> keys = state.range(1) != 0 ? std::span<const SortKey>(multiple) : single;
    NoProgress none;
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(machine.Host(kPristine[set]), machine.Host(kDataName), fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        if (SortRecordFile(kDataName, kFolder, "", keys, kSortAscending, none) != kSortDone) {
            state.SkipWithError("the sort failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The plain sort of the same file by the same keys (range(1): 1 for the multiple key): the file
// read whole, the keys with their record numbers copied into a compact array and sorted (equal
// keys in file order), and unless the order is unchanged the records written in that order in
// blocks to a work file, synced and renamed over the file.
void BM_PlainSort(benchmark::State& state) {
    const BenchMachine& machine = Machine();
    const auto set = static_cast<Set>(state.range(0));
    const bool multiple = state.range(1) != 0;
    struct Item {
        std::array<std::uint8_t, kKeyWidth> text;
        std::int32_t number;
        double value;
        std::uint32_t index;
    };
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(machine.Host(kPristine[set]), machine.Host(kDataName), fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        r_open file(kDataName, kFolder, kAccessRead);
        const auto count = static_cast<std::size_t>(file.RecordCount());
        // Large arrays in the project's huge-page memory, as the record sort has them.
        WorkArea<std::uint8_t> records(count * kRecordLength);
        if (file.ReadRecords(1, records.data(), static_cast<std::int32_t>(count)) != static_cast<std::int32_t>(count)) {
            state.SkipWithError("read");
            return;
        }
        WorkArea<Item> items(count);
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint8_t* record = records.data() + k * kRecordLength;
            Item& item = items[k];
            std::memcpy(item.text.data(), record, kKeyWidth);
            item.number = multiple ? le::GetInt32(record + 11) : 0;
            item.value = multiple ? le::GetDouble(record + 15) : 0;
            item.index = static_cast<std::uint32_t>(k);
        }
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (const int text = std::memcmp(a.text.data(), b.text.data(), kKeyWidth); text != 0) return text < 0;
            if (a.number != b.number) return a.number < b.number;
            if (a.value != b.value) return a.value < b.value;
            return a.index < b.index;
        });
        std::uint32_t n = 0;
        if (std::all_of(items.begin(), items.end(), [&](const Item& item) { return item.index == n++; })) {
            continue;  // in order already: nothing to write
        }
        files::ReplaceFile replace(files::JoinWindowsPath(kFolder, kDataName));
        {
            r_open copy(file, replace.WorkPath(), kAccessUpdate, "");
            std::vector<std::uint8_t> block(static_cast<std::size_t>(kBlock) * kRecordLength);
            for (std::size_t first = 0; first < count; first += kBlock) {
                const std::size_t held = std::min<std::size_t>(kBlock, count - first);
                for (std::size_t k = 0; k < held; ++k) {
                    std::memcpy(block.data() + k * kRecordLength,
                                records.data() + static_cast<std::size_t>(items[first + k].index) * kRecordLength,
                                kRecordLength);
                }
                const auto n = static_cast<std::int32_t>(held);
                if (copy.WriteRecords(static_cast<std::int32_t>(first + 1), block.data(), n) != n) {
                    state.SkipWithError("write");
                    return;
                }
            }
            if (copy.Close() != 0) {
                state.SkipWithError("write");
                return;
            }
        }
        file.Close();
        if (!replace.Commit()) state.SkipWithError("replace");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The coreutils sort in byte order, with its default threads: range(0) 1 sorts the random set as
// 100-byte lines and syncs the output, 0 sorts its keys alone.
void BM_CoreutilsSort(benchmark::State& state) {
    const BenchMachine& machine = Machine();
    const std::string out = machine.Host("sorted.txt").string();
    std::string command = "LC_ALL=C sort -o " + out + " ";
    if (state.range(0) != 0) {
        command += machine.Host("lines.txt").string() + " && sync " + out;
    } else {
        command += machine.Host("keys.txt").string();
    }
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("sort failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_SortRecordFile)
    ->ArgNames({"set", "multikey"})
    ->Args({kRandom, 0})
    ->Args({kDuplicates, 0})
    ->Args({kSorted, 0})
    ->Args({kDuplicates, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_PlainSort)
    ->ArgNames({"set", "multikey"})
    ->Args({kRandom, 0})
    ->Args({kDuplicates, 0})
    ->Args({kSorted, 0})
    ->Args({kDuplicates, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_CoreutilsSort)->ArgName("lines")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
