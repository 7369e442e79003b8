// Streaming a 100 MB record file with ReadRecords, plain and keyed, against a raw read() loop
// over the same bytes in blocks of the same size. After the benchmarks, rounds of one pass of
// each way in turn, each way keeping its best pass, give the ratios (the machine's load changes
// from one benchmark to the next, and touches every way alike in turn). Goals: plain within
// 1.5x of raw, keyed within 1.3x.

#include <fcntl.h>
#include <unistd.h>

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
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"
#include "platform/files/HostPath.h"

namespace {

constexpr int kLength = 400;
constexpr std::int32_t kRecords = 100 * 1024 * 1024 / kLength;
constexpr std::int32_t kPerCall = 1000;
constexpr std::string_view kFolder = "C:\\QV3\\TEMP\\";
constexpr std::string_view kPlainName = "PLAIN.DAT";
constexpr std::string_view kKeyedName = "KEYED.DAT";

// Writes the file in blocks of kPerCall records; keyed files get a key before any record.
void WriteFile(std::string_view name, bool keyed) {
    qv::r_open file(name, qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, kLength, kFolder);
    if (!file.IsOpen() || (keyed && !file.NewKey())) {
        throw std::runtime_error("cannot create the benchmark file");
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

// One pass of each way; false when a read fell short.
bool RawPass(std::vector<std::uint8_t>& buffer) {
    const auto host = qv::files::ToHostPath(std::string(kFolder) + std::string(kPlainName));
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

bool StreamPass(std::string_view name, std::vector<std::uint8_t>& buffer) {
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

enum Way { kRaw, kPlain, kKeyed, kWays };

bool Pass(Way way, std::vector<std::uint8_t>& buffer) {
    switch (way) {
    case kRaw: return RawPass(buffer);
    case kPlain: return StreamPass(kPlainName, buffer);
    case kKeyed: return StreamPass(kKeyedName, buffer);
    case kWays: break;
    }
    return false;
}

void BM_Way(benchmark::State& state, Way way) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kPerCall) * kLength);
    for (auto _ : state) {
        if (!Pass(way, buffer)) {
            state.SkipWithError("short read");
            return;
        }
    }
    CountBytes(state);
}

void BM_RawRead(benchmark::State& state) { BM_Way(state, kRaw); }
void BM_StreamPlain(benchmark::State& state) { BM_Way(state, kPlain); }
void BM_StreamKeyed(benchmark::State& state) { BM_Way(state, kKeyed); }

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
            if (!Pass(static_cast<Way>(way), buffer)) {
                std::fprintf(stderr, "short read\n");
                return;
            }
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (round == 0 || ms < best[way]) best[way] = ms;
        }
    }
    std::printf("\nbest of %d rounds in turn: raw read() %.2f ms, plain %.2f ms, keyed %.2f ms\n", rounds,
                best[kRaw], best[kPlain], best[kKeyed]);
    std::printf("  plain / raw %.2f (goal 1.5 or less), keyed / raw %.2f (goal 1.3 or less)\n",
                best[kPlain] / best[kRaw], best[kKeyed] / best[kRaw]);
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamKeyed)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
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
        WriteFile(kPlainName, false);
        WriteFile(kKeyedName, true);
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
