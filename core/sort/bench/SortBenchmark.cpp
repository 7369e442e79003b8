// SortRecordFile on a million 100-byte records (random keys, many duplicate keys, already in
// order, and a multiple key: text + 32-bit + double), beside the plain code for the same work:
// the file read whole with one ReadRecords and, unless its keys are already in order, the keys and
// record numbers sorted in a compact array (both in memory asked for in huge pages) and the
// records written in that order in blocks to a work file, synced and renamed over the file. Also
// beside the coreutils sort (byte order, two threads, a 256 MB buffer: the record sort's budget)
// of the same records as 100-byte text lines, and of the keys alone as lines beside
// SortRecordFile on a file of the keys alone; both outputs synced. The two ways always run in
// turn, and each result is checked against the engine's first. The goals are ratios.
// Run by hand:  qv_sort_bench  (the files live in a temporary folder made for the run and removed
// after it).
//
// Record: bytes 1..11 text key (10 characters), 12..15 int32, 16..23 double, then filler.

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/progress/Progress.h"
#include "core/sort/RecordSort.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/HostPath.h"
#include "testing/PlainHugeArray.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using bench::HugeArray;

constexpr int kRecords = 1'000'000;
constexpr int kRecordLength = 100;
constexpr int kKeyWidth = 10;
constexpr int kBlock = 1000;
constexpr std::string_view kFolder = "C:\\BENCH\\";
constexpr std::string_view kDataName = "UNSORTED.DAT";
constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

enum Set : int { kRandom, kDuplicates, kSorted };
const char* const kPristine[] = {"RANDOM.DAT", "DUPS.DAT", "SORTED.DAT"};
// The random set's keys alone, as records of the key's 11 bytes.
constexpr std::string_view kKeysPristine = "KEYS.DAT";
constexpr int kKeyRecordLength = kKeyWidth + 1;

// A temporary machine root holding a pristine copy of each set, and the random set as 100-byte
// text lines, as its keys alone and as a record file of its keys alone.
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
        r_open keyFile;
        if (set == kRandom) {
            lines.open(Host("lines.txt"), std::ios::binary);
            keys.open(Host("keys.txt"), std::ios::binary);
            keyFile = r_open(kKeysPristine, kModeCreate, kRecordVersion, kTypePlain, kKeyRecordLength, kFolder);
        }
        r_open file(kPristine[set], kModeCreate, kRecordVersion, kTypePlain, kRecordLength, kFolder);
        std::vector<std::uint8_t> block(static_cast<std::size_t>(kBlock) * kRecordLength);
        std::vector<std::uint8_t> keyBlock(static_cast<std::size_t>(kBlock) * kKeyRecordLength);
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
                    std::memcpy(keyBlock.data() + static_cast<std::size_t>(i) * kKeyRecordLength, record,
                                kKeyRecordLength);
                }
            }
            if (file.WriteRecords(first, block.data(), kBlock) != kBlock ||
                (set == kRandom && keyFile.WriteRecords(first, keyBlock.data(), kBlock) != kBlock)) {
                std::abort();
            }
        }
        file.Close();
        keyFile.Close();
    }

    fs::path root_;
    fs::path folder_;
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

const SortKey kSingle[] = {{1, kKeyWidth + 1, kFieldText}};
const SortKey kMultiple[] = {{1, kKeyWidth + 1, kFieldText}, {12, 15, kFieldScaled32}, {16, 23, kFieldDouble}};

bool EngineSort(bool multiple) {
    NoProgress none;
    const std::span<const SortKey> keys = multiple ? std::span<const SortKey>(kMultiple) : kSingle;
    return SortRecordFile(kDataName, kFolder, "", keys, kSortAscending, none) == kSortDone;
}

// The plain sort of the same file by the same keys: the file read whole; unless its keys are
// already in order, the keys with their record numbers copied into a compact array and sorted
// (equal keys in file order), and the records written in that order in blocks to a work file,
// synced and renamed over the file.
bool PlainSort(bool multiple) {
    struct Item {
        std::array<std::uint8_t, kKeyWidth> text;
        std::int32_t number;
        double value;
        std::uint32_t index;
    };
    const auto before = [multiple](const std::uint8_t* a, const std::uint8_t* b) {
        if (const int text = std::memcmp(a, b, kKeyWidth); text != 0) return text < 0;
        if (!multiple) return false;
        const std::int32_t x = le::GetInt32(a + 11), y = le::GetInt32(b + 11);
        if (x != y) return x < y;
        return le::GetDouble(a + 15) < le::GetDouble(b + 15);
    };
    r_open file(kDataName, kFolder, kAccessRead);
    const auto count = static_cast<std::size_t>(file.RecordCount());
    HugeArray<std::uint8_t> records(count * kRecordLength);
    if (file.ReadRecords(1, records.data(), static_cast<std::int32_t>(count)) != static_cast<std::int32_t>(count)) {
        return false;
    }
    bool ordered = true;
    for (std::size_t k = 1; k < count && ordered; ++k) {
        ordered = !before(records.data() + k * kRecordLength, records.data() + (k - 1) * kRecordLength);
    }
    if (ordered) return true;  // nothing to write
    HugeArray<Item> items(count);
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
            if (copy.WriteRecords(static_cast<std::int32_t>(first + 1), block.data(), n) != n) return false;
        }
        if (copy.Close() != 0) return false;
    }
    file.Close();
    return replace.Commit();
}

// The records of the sorted file, for comparing the two ways' output.
std::vector<std::uint8_t> SortedRecords() {
    r_open file(kDataName, kFolder, kAccessRead);
    std::vector<std::uint8_t> records(static_cast<std::size_t>(file.RecordCount()) * file.RecordLength());
    if (file.ReadRecords(1, records.data(), file.RecordCount()) != file.RecordCount()) records.clear();
    return records;
}

// Rounds of a pass of each way in turn, the engine first in every other round (the first pass
// of a run meets the memory cold); each way keeps its best pass, and the ratio of each round's
// two passes is kept for its median.
constexpr int kRounds = 7;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One timed pass on a fresh copy of the set (`fresh`), the sorted records kept in `records`.
template <typename Fresh, typename Sort>
double TimedPass(benchmark::State& state, Fresh fresh, Sort sort, std::vector<std::uint8_t>& records) {
    fresh();
    const auto start = Clock::now();
    if (!sort()) state.SkipWithError("a sort failed");
    const double ms = Milliseconds(start);
    records = SortedRecords();
    return ms;
}

// Runs the two passes of a round in its order; gives the engine's and the other's time.
template <typename Engine, typename Other>
std::pair<double, double> Round(int round, Engine engine, Other other) {
    double e = 0, o = 0;
    if (round % 2 == 0) {
        e = engine();
        o = other();
    } else {
        o = other();
        e = engine();
    }
    return {e, o};
}

void Report(benchmark::State& state, const char* name, double engine, double other, std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    state.counters["engine_ms"] = engine;
    state.counters[std::string(name) + "_ms"] = other;
    state.counters["ratio"] = engine / other;
    if (!ratios.empty()) {
        state.counters["round_min"] = ratios.front();
        state.counters["round_median"] = ratios[ratios.size() / 2];
        state.counters["round_max"] = ratios.back();
    }
}

// The engine's SortRecordFile and the plain sort of the same set (range(0)) by the same keys
// (range(1): 1 for the multiple key); every pass sorts a fresh copy of the set, and each plain
// result is checked against the engine's record for record.

void BM_SortInTurn(benchmark::State& state) {
    const BenchMachine& machine = Machine();
    const auto set = static_cast<Set>(state.range(0));
    const bool multiple = state.range(1) != 0;
    const auto fresh = [&] {
        fs::copy_file(machine.Host(kPristine[set]), machine.Host(kDataName), fs::copy_options::overwrite_existing);
    };
    double engine = 1e9, plain = 1e9;
    std::vector<double> ratios;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::uint8_t> engineRecords, plainRecords;
            const auto [e, p] = Round(
                round, [&] { return TimedPass(state, fresh, [&] { return EngineSort(multiple); }, engineRecords); },
                [&] { return TimedPass(state, fresh, [&] { return PlainSort(multiple); }, plainRecords); });
            if (engineRecords.empty() || plainRecords != engineRecords) {
                state.SkipWithError("the plain sort's records are not the engine's");
            }
            engine = std::min(engine, e);
            plain = std::min(plain, p);
            ratios.push_back(e / p);
        }
    }
    Report(state, "plain", engine, plain, std::move(ratios));
}

// SortRecordFile beside the coreutils sort, in turn: range(0) 1 sorts the random set as records
// and as 100-byte lines, 0 a record file of its keys alone and the keys alone as lines. The
// engine's sorted keys are checked against the lines sort gives (the keys are distinct, so any
// stable or unstable sort gives one order).
void BM_CoreutilsInTurn(benchmark::State& state) {
    const BenchMachine& machine = Machine();
    const bool lines = state.range(0) != 0;
    const std::string out = machine.Host("sorted.txt").string();
    const std::string command = "LC_ALL=C sort --parallel=2 -S 256M -o " + out + " " +
                                machine.Host(lines ? "lines.txt" : "keys.txt").string() + " && sync " + out;
    const auto fresh = [&] {
        fs::copy_file(machine.Host(lines ? kPristine[kRandom] : kKeysPristine), machine.Host(kDataName),
                      fs::copy_options::overwrite_existing);
    };
    const std::size_t length = lines ? kRecordLength : kKeyRecordLength;
    double engine = 1e9, coreutils = 1e9;
    std::vector<double> ratios;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<std::uint8_t> records;
            const auto [e, c] = Round(
                round, [&] { return TimedPass(state, fresh, [] { return EngineSort(false); }, records); },
                [&] {
                    const auto start = Clock::now();
                    if (std::system(command.c_str()) != 0) state.SkipWithError("coreutils sort failed");
                    return Milliseconds(start);
                });
            std::ifstream sorted(out, std::ios::binary);
            std::string line;
            std::size_t at = 0;
            bool same = records.size() == kRecords * length;
            while (same && std::getline(sorted, line)) {
                same = at < records.size() && line.compare(0, kKeyWidth, reinterpret_cast<const char*>(&records[at]),
                                                           kKeyWidth) == 0;
                at += length;
            }
            if (!same || at != records.size()) state.SkipWithError("coreutils' order is not the engine's");
            engine = std::min(engine, e);
            coreutils = std::min(coreutils, c);
            ratios.push_back(e / c);
        }
    }
    Report(state, "coreutils", engine, coreutils, std::move(ratios));
}

BENCHMARK(BM_SortInTurn)
    ->ArgNames({"set", "multikey"})
    ->Args({kRandom, 0})
    ->Args({kDuplicates, 0})
    ->Args({kSorted, 0})
    ->Args({kDuplicates, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_CoreutilsInTurn)->ArgName("lines")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
