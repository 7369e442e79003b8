// A floppy set of the 100,000-enterprise database of the audit benchmarks' data (about 200 MB,
// testing/AuditBenchData.h) written as QF3DATA onto volumes of 1,457,664 bytes and read back,
// against a plain loop in the same run that copies the same bytes in volume-sized pieces, each
// flushed, and joins them back. The prompt of each disk renames the full volume aside (unload)
// or puts the next one in place (load), as a person swaps disks. Reports both times, the disks
// and the ratios; the goal is each direction within 2x of the plain loop.
// Run by hand:  qv_floppy_bench

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/progress/Progress.h"
#include "exchange/floppy/LoadFromFloppies.h"
#include "exchange/floppy/UnloadToFloppies.h"
#include "platform/files/DriveSpace.h"
#include "platform/files/DriveTable.h"
#include "platform/files/HostPath.h"
#include "testing/AuditBenchData.h"

namespace qv {
namespace {

using namespace bench;
using Clock = BenchClock;

constexpr std::int64_t kVolume = 1'457'664;

std::filesystem::path Host(std::string_view winPath) { return files::ToHostPath(winPath).path; }

// The volumes of the set, kept beside the drive's folder.
std::filesystem::path Volume(int n) { return files::DriveTable::Instance().MachineRoot() / ("VOL" + std::to_string(n)); }

// The plain loop: the file cut into volume-sized pieces, each written and flushed, then joined.
void PlainCopy(const std::filesystem::path& source, const std::filesystem::path& folder, std::int64_t piece) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::vector<char> buffer(static_cast<std::size_t>(piece));
    const int in = ::open(source.c_str(), O_RDONLY);
    int pieces = 0;
    for (;; ++pieces) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got <= 0) break;
        const int out = ::open((folder / std::to_string(pieces)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::write(out, buffer.data(), static_cast<std::size_t>(got)) != got) std::abort();
        ::fsync(out);
        ::close(out);
    }
    ::close(in);
    const int joined = ::open((folder / "JOINED").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (int i = 0; i < pieces; ++i) {
        const int part = ::open((folder / std::to_string(i)).c_str(), O_RDONLY);
        const ssize_t got = ::read(part, buffer.data(), buffer.size());
        if (got < 0 || ::write(joined, buffer.data(), static_cast<std::size_t>(got)) != got) std::abort();
        ::close(part);
    }
    ::fsync(joined);
    ::close(joined);
}

void BM_FloppySet(benchmark::State& state) {
    BenchData& data = Data();
    data.WriteCurrentPeriod();
    const std::string folder(kFolder);
    const std::filesystem::path source = Host(folder + std::string(kCurrentName));
    const std::filesystem::path driveA = files::DriveTable::Instance().MachineRoot() / "A";
    double unload = 0, load = 0, plain = 0;
    int disks = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(driveA);
        std::filesystem::create_directories(driveA);
        files::SetDriveCapacityForTests('A', kVolume);
        int asked = 0;
        UnloadRequest request;
        request.Prompt.Set = {1, std::string(kDataSetPrefix)};
        request.SourceFolder = folder;
        request.Files = {std::string(kCurrentName)};
        // Disk 1's header must be a task's for the load to take the set.
        request.Header = Context().CurrentTask;
        request.Header.Name = "BENCH";
        request.Header.FolderId = "BENCH";
        request.Header.PeriodKind = kPeriodMonthly;
        request.Prompt.Say = [&](int kind, const std::string&) {
            if (kind != kMessageYesNo) return 1;
            if (++asked > 1) {
                std::filesystem::rename(driveA, Volume(asked - 1));
                std::filesystem::create_directories(driveA);
            }
            return static_cast<int>('Y');
        };
        NoProgress quiet;
        auto start = Clock::now();
        const UnloadResult written = UnloadToFloppies(request, quiet);
        unload = Seconds(Clock::now() - start);
        if (written.Outcome != FloppyOutcome::Done) state.SkipWithError("the unload did not finish");
        disks = written.Disks;
        std::filesystem::rename(driveA, Volume(disks));

        const std::string target = "C:\\BACK\\";
        std::filesystem::remove_all(Host("C:\\BACK"));
        std::filesystem::create_directories(Host("C:\\BACK"));
        LoadRequest back;
        back.Prompt.Set = request.Prompt.Set;
        back.TargetFolder = target;
        back.Overwrite = true;
        asked = 0;
        back.Prompt.Say = [&](int kind, const std::string&) {
            if (kind != kMessageYesNo) return 1;
            ++asked;
            std::filesystem::remove_all(driveA);
            std::filesystem::rename(Volume(asked), driveA);
            return static_cast<int>('Y');
        };
        start = Clock::now();
        const LoadResult loaded = LoadFromFloppies(back, quiet);
        load = Seconds(Clock::now() - start);
        if (loaded.Outcome != FloppyOutcome::Done ||
            std::filesystem::file_size(Host(target + std::string(kCurrentName))) != std::filesystem::file_size(source)) {
            state.SkipWithError("the load did not give the database back");
        }

        start = Clock::now();
        PlainCopy(source, files::DriveTable::Instance().MachineRoot() / "PLAIN", kVolume - kFloppyReserve);
        plain = Seconds(Clock::now() - start);
        files::SetDriveCapacityForTests('A', std::nullopt);
    }
    state.counters["disks"] = disks;
    state.counters["unload_s"] = unload;
    state.counters["load_s"] = load;
    state.counters["plain_s"] = plain;
    state.counters["unload_ratio"] = plain > 0 ? unload / plain : 0;
    state.counters["load_ratio"] = plain > 0 ? load / plain : 0;
    std::printf("floppy set: %d disks; unload %.2f s, load %.2f s, plain cut and join %.2f s; ratios %.2f and %.2f\n",
                disks, unload, load, plain, plain > 0 ? unload / plain : 0.0, plain > 0 ? load / plain : 0.0);
}
BENCHMARK(BM_FloppySet)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
