// A floppy set of the 100,000-enterprise database of the audit benchmarks' data (about 200 MB,
// testing/AuditBenchData.h) written as QF3DATA onto volumes of 1,457,664 bytes and read back,
// each direction against the plain loop doing the same: the unload against cutting the file into
// volume-sized pieces, each written and flushed, the load against joining those pieces back into
// one file with the load's durability (written under a work name, flushed, renamed over its
// target, the folder flushed). The prompt of each disk renames the full volume aside (unload) or
// puts the next one in place (load), as a person swaps disks; the swaps are timed apart and left
// out of the engine's time. Both the load's file and the plain join are checked against the
// database byte for byte. Three rounds run the four ways in turn (unload, cut, load,
// join), each keeping its best pass; the goal is each direction within 2x of its plain loop.
// Run by hand:  qv_floppy_bench

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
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
#include "testing/PlainFileReplace.h"

namespace qv {
namespace {

using namespace bench;
using Clock = BenchClock;

constexpr std::int64_t kVolume = 1'457'664;

std::filesystem::path Host(std::string_view winPath) { return files::ToHostPath(winPath).path; }

// The volumes of the set, kept beside the drive's folder.
std::filesystem::path Volume(int n) { return files::DriveTable::Instance().MachineRoot() / ("VOL" + std::to_string(n)); }

// The plain cut: the file in volume-sized pieces, each written and flushed. The number of pieces.
int PlainCut(const std::filesystem::path& source, const std::filesystem::path& folder, std::int64_t piece) {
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
    return pieces;
}

// The plain join: the pieces read in order into a work file, which is flushed and renamed over
// the target, and the folder flushed, as the load makes its file durable.
void PlainJoin(const std::filesystem::path& folder, int pieces, std::string_view winFolder, std::int64_t piece) {
    std::vector<char> buffer(static_cast<std::size_t>(piece));
    const int out = ::open(Host(std::string(winFolder) + "JOINED.$$$").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (int i = 0; i < pieces; ++i) {
        const int part = ::open((folder / std::to_string(i)).c_str(), O_RDONLY);
        const ssize_t got = ::read(part, buffer.data(), buffer.size());
        if (got < 0 || ::write(out, buffer.data(), static_cast<std::size_t>(got)) != got) std::abort();
        ::close(part);
    }
    ::close(out);
    if (!PlainReplaceFile(winFolder, "JOINED.$$$", "JOINED")) std::abort();
}

bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
    const int one = ::open(a.c_str(), O_RDONLY), two = ::open(b.c_str(), O_RDONLY);
    std::vector<char> x(1 << 20), y(1 << 20);
    bool same = one >= 0 && two >= 0;
    while (same) {
        const ssize_t got = ::read(one, x.data(), x.size());
        same = got >= 0 && ::read(two, y.data(), y.size()) == got && std::memcmp(x.data(), y.data(), static_cast<std::size_t>(got)) == 0;
        if (got <= 0) break;
    }
    ::close(one);
    ::close(two);
    return same;
}

constexpr int kRounds = 3;

void BM_FloppySet(benchmark::State& state) {
    BenchData& data = Data();
    data.WriteCurrentPeriod();
    const std::string folder(kFolder);
    const std::filesystem::path source = Host(folder + std::string(kCurrentName));
    const std::filesystem::path driveA = files::DriveTable::Instance().MachineRoot() / "A";
    const std::filesystem::path plainFolder = files::DriveTable::Instance().MachineRoot() / "PLAIN";
    const std::string plainJoinFolder = "C:\\JOINED\\";
    std::filesystem::create_directories(Host(plainJoinFolder));
    const std::filesystem::path plainJoined = Host(plainJoinFolder + "JOINED");
    const std::int64_t piece = kVolume - kFloppyReserve;
    double unload = 1e9, load = 1e9, cut = 1e9, join = 1e9;
    int disks = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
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
            // The person's swap of disks is not the engine's time.
            double swapping = 0;
            request.Prompt.Say = [&](int kind, const std::string&) {
                if (kind != kMessageYesNo) return 1;
                const auto swap = Clock::now();
                if (++asked > 1) {
                    std::filesystem::rename(driveA, Volume(asked - 1));
                    std::filesystem::create_directories(driveA);
                }
                swapping += Seconds(Clock::now() - swap);
                return static_cast<int>('Y');
            };
            NoProgress quiet;
            auto start = Clock::now();
            const UnloadResult written = UnloadToFloppies(request, quiet);
            unload = std::min(unload, Seconds(Clock::now() - start) - swapping);
            if (written.Outcome != FloppyOutcome::Done) state.SkipWithError("the unload did not finish");
            disks = written.Disks;
            std::filesystem::rename(driveA, Volume(disks));

            start = Clock::now();
            const int pieces = PlainCut(source, plainFolder, piece);
            cut = std::min(cut, Seconds(Clock::now() - start));

            const std::string target = "C:\\BACK\\";
            std::filesystem::remove_all(Host("C:\\BACK"));
            std::filesystem::create_directories(Host("C:\\BACK"));
            LoadRequest back;
            back.Prompt.Set = request.Prompt.Set;
            back.TargetFolder = target;
            back.Overwrite = true;
            asked = 0;
            swapping = 0;
            back.Prompt.Say = [&](int kind, const std::string&) {
                if (kind != kMessageYesNo) return 1;
                const auto swap = Clock::now();
                ++asked;
                std::filesystem::remove_all(driveA);
                std::filesystem::rename(Volume(asked), driveA);
                swapping += Seconds(Clock::now() - swap);
                return static_cast<int>('Y');
            };
            start = Clock::now();
            const LoadResult loaded = LoadFromFloppies(back, quiet);
            load = std::min(load, Seconds(Clock::now() - start) - swapping);
            if (loaded.Outcome != FloppyOutcome::Done || !SameBytes(Host(target + std::string(kCurrentName)), source)) {
                state.SkipWithError("the load did not give the database back");
            }

            start = Clock::now();
            PlainJoin(plainFolder, pieces, plainJoinFolder, piece);
            join = std::min(join, Seconds(Clock::now() - start));
            if (!SameBytes(plainJoined, source)) state.SkipWithError("the plain join did not give the database back");
            files::SetDriveCapacityForTests('A', std::nullopt);
        }
    }
    state.counters["disks"] = disks;
    state.counters["unload_s"] = unload;
    state.counters["load_s"] = load;
    state.counters["cut_s"] = cut;
    state.counters["join_s"] = join;
    state.counters["unload_ratio"] = unload / cut;
    state.counters["load_ratio"] = load / join;
    std::printf("floppy set: %d disks; unload %.2f s against the cut %.2f s (%.2f); load %.2f s against the join %.2f s (%.2f)\n",
                disks, unload, cut, unload / cut, load, join, load / join);
}
BENCHMARK(BM_FloppySet)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
