// A commit of 20 files (each written to a work file beside it and flushed, then all put in place
// as one: CommitWorkFiles) into a folder of 2,000 files and into one of 20, beside the plain code
// for the same work with the same durability, in plain POSIX calls: every work file written, then
// each flushed, a record naming every target written, flushed and renamed into its place, a
// second name kept of each old file, each work file renamed over its target, the folder flushed,
// then the second names and the record dropped. Before the clock starts each way's targets are
// checked to hold the bytes it wrote, with nothing else left in the folder. The two run in turn,
// a pass of each a round, each keeping its best. Goals: the commit within 2 times the plain code
// in either folder, and its time in the large folder within 1.3 times its time in the small one.
// Run by hand:  qv_commit_bench  (the files live in a temporary machine root removed after it).

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/files/DriveTable.h"
#include "platform/files/FileCommit.h"
#include "platform/files/ReplaceFile.h"
#include "testing/PassesInTurn.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kTargets = 20;
constexpr std::size_t kFileBytes = 4096;

std::string TargetName(int i) { return "T" + std::to_string(i) + ".DBF"; }

// A temporary machine root with drive C: BIG holds 2,000 files, the last 20 of them the
// targets; SMALL holds the 20 targets alone.
class CommitMachine {
public:
    CommitMachine() {
        std::string pattern = (fs::temp_directory_path() / "qv-commit-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        ::setenv("QV_MACHINE", root_.c_str(), 1);
        MakeFolder("BIG", 2000);
        MakeFolder("SMALL", kTargets);
        fs::create_directories(root_ / "plain-records");
        files::DriveTable::Instance().Reload();
    }
    ~CommitMachine() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path Folder(const char* name) const { return root_ / "C" / name; }
    fs::path PlainRecords() const { return root_ / "plain-records"; }

private:
    void MakeFolder(const char* name, int files) const {
        const fs::path folder = Folder(name);
        fs::create_directories(folder);
        for (int i = 0; i < files - kTargets; ++i) std::ofstream(folder / ("F" + std::to_string(i) + ".DAT")) << "x";
        for (int i = 0; i < kTargets; ++i) std::ofstream(folder / TargetName(i)) << std::string(kFileBytes, '-');
    }

    fs::path root_;
};

CommitMachine& Machine() {
    static CommitMachine machine;
    return machine;
}

// The bytes a pass writes into every target: its number, so that each pass changes them.
std::string PassBytes(int pass) { return std::string(kFileBytes, static_cast<char>('A' + pass % 26)); }

// The engine: every work file written and flushed, then one commit.
bool EnginePass(const char* folder, const std::string& bytes) {
    std::vector<std::unique_ptr<files::ReplaceFile>> works;
    std::vector<files::ReplaceFile*> replaces;
    for (int i = 0; i < kTargets; ++i) {
        const std::string target = "C:\\" + std::string(folder) + "\\" + TargetName(i);
        works.push_back(std::make_unique<files::ReplaceFile>(target, files::TargetWorkSuffix(target)));
        if (!works.back()->WriteWork(bytes)) return false;
        replaces.push_back(works.back().get());
    }
    for (files::ReplaceFile* work : replaces) {
        if (!work->Flush()) return false;
    }
    std::string failed;
    return files::CommitWorkFiles(replaces, {}, failed);
}

bool Written(int fd, const std::string& bytes) {
    return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool WriteFlushed(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool ok = Written(fd, bytes) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool FlushFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The plain code: the host paths known, the same steps and flushes. Every work file is written
// before the first is flushed, so the disk writes them together, as the engine lets it.
bool PlainPass(const char* folderName, const std::string& bytes) {
    const fs::path folder = Machine().Folder(folderName);
    const fs::path records = Machine().PlainRecords();
    std::vector<fs::path> targets, works, kept;
    std::vector<int> open;
    std::string record;
    bool ok = true;
    for (int i = 0; ok && i < kTargets; ++i) {
        targets.push_back(folder / TargetName(i));
        works.push_back(folder / ("~PLAIN" + std::to_string(i) + ".TMP"));
        kept.push_back(folder / ("~PLAIN" + std::to_string(i) + ".OLD"));
        record += targets.back().string() + '\t' + works.back().string() + '\t' + kept.back().string() + '\n';
        const int fd = ::open(works.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        ok = fd >= 0 && Written(fd, bytes);
        if (fd >= 0) open.push_back(fd);
    }
    for (const int fd : open) {
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
    }
    if (!ok) return false;
    const fs::path written = records / "R.TMP";
    const fs::path placed = records / "R.REC";
    if (!WriteFlushed(written, record) || ::rename(written.c_str(), placed.c_str()) != 0 || !FlushFolder(records)) {
        return false;
    }
    for (int i = 0; i < kTargets; ++i) {
        if (::link(targets[i].c_str(), kept[i].c_str()) != 0 || ::rename(works[i].c_str(), targets[i].c_str()) != 0) {
            return false;
        }
    }
    if (!FlushFolder(folder)) return false;
    for (const fs::path& old : kept) {
        if (::unlink(old.c_str()) != 0) return false;
    }
    return ::unlink(placed.c_str()) == 0 && FlushFolder(records);
}

// Every target holds `bytes`, and the folder holds as many entries as it began with.
bool Placed(const char* folderName, const std::string& bytes, std::size_t entries) {
    const fs::path folder = Machine().Folder(folderName);
    for (int i = 0; i < kTargets; ++i) {
        std::ifstream in(folder / TargetName(i), std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(in), {}) != bytes) return false;
    }
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator())) == entries;
}

bench::PassesInTurn gBig;
bench::PassesInTurn gSmall;

// The commit and the plain code in turn, a pass of each an iteration; each way's result checked
// first (a pass of each, which also makes the process's first touch of the folder).
void InTurn(benchmark::State& state, const char* folder, bench::PassesInTurn& turns) {
    const std::size_t entries = static_cast<std::size_t>(
        std::distance(fs::directory_iterator(Machine().Folder(folder)), fs::directory_iterator()));
    if (!EnginePass(folder, PassBytes(0)) || !Placed(folder, PassBytes(0), entries) ||
        !PlainPass(folder, PassBytes(1)) || !Placed(folder, PassBytes(1), entries)) {
        state.SkipWithError("a way did not put the files in place");
        return;
    }
    bool failed = false;
    int pass = 2;
    for (auto _ : state) {
        const std::string engineBytes = PassBytes(pass++);
        const std::string plainBytes = PassBytes(pass++);
        turns.Round([&] { failed |= !EnginePass(folder, engineBytes); }, [&] { failed |= !PlainPass(folder, plainBytes); });
    }
    if (failed) state.SkipWithError("a pass failed");
    state.counters["engine_ms"] = turns.EngineSeconds() * 1000;
    state.counters["plain_ms"] = turns.PlainSeconds() * 1000;
    state.counters["ratio"] = turns.Ratio();
}

void BM_CommitInTurn2000(benchmark::State& state) { InTurn(state, "BIG", gBig); }
void BM_CommitInTurn20(benchmark::State& state) { InTurn(state, "SMALL", gSmall); }

BENCHMARK(BM_CommitInTurn2000)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_CommitInTurn20)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qv::gBig.Print("commit, 2,000 files", "plain code", 2);
    qv::gSmall.Print("commit, 20 files", "plain code", 2);
    if (qv::gBig.Rounds() > 0 && qv::gSmall.Rounds() > 0) {
        std::printf("commit in 2,000 files / in 20 files: %.2f (goal 1.3)\n", qv::gBig.EngineSeconds() / qv::gSmall.EngineSeconds());
    }
    return 0;
}
