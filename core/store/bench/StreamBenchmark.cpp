// Streaming a 100 MB record file with ReadRecords, plain and keyed, against a raw read() loop
// over the same file's bytes in blocks of the same size. After the benchmarks, rounds of one pass
// of each way in turn, each way keeping its best pass, give the ratios (the machine's load changes
// from one benchmark to the next, and touches every way alike in turn). A key puts a record's
// words 0 to 3 bytes in, which decides how they lie in memory, so there is a keyed file for each
// of the four. Each file is set beside a raw read of itself: files of the same size written a
// minute apart read 10 to 15 % apart, as the page cache happens to hold them.
// Goals: plain within 1.5x of raw, keyed within 1.3x.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/context/TaskContext.h"
#include "core/store/Scramble.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"
#include "platform/files/HostPath.h"

namespace {

constexpr int kLength = 400;
constexpr std::int32_t kRecords = 100 * 1024 * 1024 / kLength;
constexpr std::int32_t kPerCall = 1000;
constexpr std::string_view kFolder = "C:\\QV3\\TEMP\\";
constexpr std::string_view kPlainName = "PLAIN.DAT";
constexpr int kStarts = 4;
// The keyed file whose words start `start` bytes into each record.
std::string KeyedName(int start) { return "KEYED" + std::to_string(start) + ".DAT"; }

// Writes the file in blocks of kPerCall records; a keyed file gets a key that starts its words
// `start` bytes in (new keys are drawn until one does), -1 for a plain file.
void WriteFile(const std::string& name, int start) {
    qv::r_open file(name, qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, kLength, kFolder);
    if (!file.IsOpen()) {
        throw std::runtime_error("cannot create the benchmark file");
    }
    for (int tries = 0; start >= 0 && (file.Key() == 0 || qv::RecordScramble(file.Key()).FirstWord() != start);
         ++tries) {
        if (!file.NewKey() || tries > 10000) {
            throw std::runtime_error("cannot key the benchmark file");
        }
    }
    std::vector<std::uint8_t> block(static_cast<std::size_t>(kPerCall) * kLength);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(i * 131 + i / kLength);
    }
    for (std::int32_t a = 1; a <= kRecords; a += kPerCall) {
        const std::int32_t k = std::min(kPerCall, kRecords - a + 1);
        if (file.WriteRecords(a, block.data(), k) != k) {
            throw std::runtime_error("cannot write the benchmark file");
        }
    }
}

void CountBytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kRecords) * kLength);
}

using Clock = std::chrono::steady_clock;

// The benchmark's files: the plain one, then a keyed one for each word start.
constexpr int kFiles = 1 + kStarts;
std::string FileName(int file) { return file == 0 ? std::string(kPlainName) : KeyedName(file - 1); }

// One pass of each way; false when a read fell short.
bool RawPass(const std::string& name, std::vector<std::uint8_t>& buffer) {
    const auto host = qv::files::ToHostPath(std::string(kFolder) + name);
    const int fd = ::open(host.path.c_str(), O_RDONLY);
    ::lseek(fd, qv::kRecordHeaderSize, SEEK_SET);
    std::int64_t total = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        total += got;
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
    return total == static_cast<std::int64_t>(kRecords) * kLength;
}

bool StreamPass(const std::string& name, std::vector<std::uint8_t>& buffer) {
    qv::r_open file(name, kFolder, qv::kAccessRead);
    for (std::int32_t a = 1; a <= file.RecordCount();) {
        const std::int32_t got = file.ReadRecords(a, buffer.data(), kPerCall);
        if (got == 0) {
            return false;
        }
        a += got;
    }
    benchmark::DoNotOptimize(buffer.data());
    return file.RecordCount() == kRecords;
}

// Ways: a raw read() of each file, then ReadRecords over each.
constexpr int kWays = 2 * kFiles;

bool Pass(int way, std::vector<std::uint8_t>& buffer) {
    return way < kFiles ? RawPass(FileName(way), buffer) : StreamPass(FileName(way - kFiles), buffer);
}

void BM_Way(benchmark::State& state, int way) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kPerCall) * kLength);
    for (auto _ : state) {
        if (!Pass(way, buffer)) {
            state.SkipWithError("short read");
            return;
        }
    }
    CountBytes(state);
}

// Arguments of the keyed ways: the byte of the record where the words start.
void BM_RawRead(benchmark::State& state) { BM_Way(state, 0); }
void BM_RawReadKeyed(benchmark::State& state) { BM_Way(state, 1 + static_cast<int>(state.range(0))); }
void BM_StreamPlain(benchmark::State& state) { BM_Way(state, kFiles); }
void BM_StreamKeyed(benchmark::State& state) { BM_Way(state, kFiles + 1 + static_cast<int>(state.range(0))); }

// Rounds of one pass of every way in turn; each way's best pass in milliseconds.
void InTurn(int rounds) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kPerCall) * kLength);
    double best[kWays] = {};
    for (int round = 0; round < rounds; ++round) {
        // The order turns each round: a pass leaves the caches to the next one, so no way should
        // always follow the same other.
        for (int step = 0; step < kWays; ++step) {
            const int way = (round + step) % kWays;
            const auto start = Clock::now();
            if (!Pass(way, buffer)) {
                std::fprintf(stderr, "short read\n");
                return;
            }
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (round == 0 || ms < best[way]) best[way] = ms;
        }
    }
    const double* raw = best;
    const double* stream = best + kFiles;
    std::printf("\nbest of %d rounds in turn, ms: plain file: raw read() %.2f, ReadRecords %.2f\n", rounds, raw[0],
                stream[0]);
    double slowest = 0;
    for (int f = 1; f < kFiles; ++f) {
        std::printf("  keyed file, words from byte %d: raw read() %.2f, ReadRecords %.2f, keyed / raw %.2f\n", f - 1,
                    raw[f], stream[f], stream[f] / raw[f]);
        slowest = std::max(slowest, stream[f] / raw[f]);
    }
    std::printf("  plain / raw %.2f (goal 1.5 or less), keyed / raw at most %.2f (goal 1.3 or less)\n",
                stream[0] / raw[0], slowest);
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawReadKeyed)->DenseRange(0, kStarts - 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamKeyed)->DenseRange(0, kStarts - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // --vector-bytes=32 or 16 turns the keyed records as a processor without AVX-512 (or AVX2) would.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--vector-bytes=")) {
            qv::RecordScramble::LimitVectorBytes(std::atoi(argv[i] + arg.find('=') + 1));
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            --i;
        }
    }
    // A machine root of its own, removed at the end; never the home folder.
    std::string root = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr) {
        return 1;
    }
    ::setenv("QV_MACHINE", root.c_str(), 1);
    std::filesystem::create_directories(std::filesystem::path(root) / "C" / "QV3" / "TEMP");
    qv::files::DriveTable::Instance().Reload();
    qv::Context().CurrentYearText = "2004";
    int result = 0;
    try {
        for (int f = 0; f < kFiles; ++f) {
            WriteFile(FileName(f), f - 1);
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        InTurn(30);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    std::filesystem::remove_all(root);
    return result;
}
