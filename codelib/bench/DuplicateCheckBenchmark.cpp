// The code editor's duplicate check (the case-blind sort of the work copy and the pass over it)
// on a 100,000-unit code library, beside the plain code for the same work (the file read whole,
// a stable sort of its records in memory by the main code without regard to case, the records
// written whole in that order to a work file renamed over it, and a look at neighbours), and
// beside the record sort alone on the same file, in one run. The check and the plain code sort
// work copies of their own, compared record for record first, then run a pass each in turn.
// The check should stay within 1.5 times the plain code. Run by hand:  qv_duplicate_check_bench  (the files live
// in a temporary folder made for the run and removed after it).
//
// Library: Z1 main code (10), Z2 name (36), Z3 (6), Z4 (2), Z5 (4): 63-byte records; main codes
// distinct, in mixed letter case, in random order.

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "codelib/CodeLibraryLayout.h"
#include "codelib/DuplicateMainCodes.h"
#include "codelib/bench/PlainCaseBlindSort.h"
#include "core/progress/Progress.h"
#include "core/sort/RecordSort.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"
#include "testing/PassesInTurn.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kUnits = 100'000;
constexpr std::string_view kFolder = "C:\\BENCH\\";
constexpr std::string_view kPristine = "LIB.04C";
constexpr std::string_view kWork = "DAT.$$$";

class BenchMachine {
public:
    BenchMachine() {
        std::string pattern = (fs::temp_directory_path() / "qv-dupcheck-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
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
    const CodeLibraryLayout& Layout() const { return layout_; }

private:
    void Generate() {
        layout_ = CodeLibraryLayout::Of({{"Z1", 10, 0, {}}, {"Z2", 36, 0, {}}, {"Z3", 6, 6, {}}, {"Z4", 2, 2, {}}, {"Z5", 4, 0, {}}});
        r_open file(kPristine, kModeCreate, kRecordVersion, kTypePlain, layout_.RecordLength, kFolder);
        std::vector<FieldDescriptor> fields = layout_.Descriptors();
        if (file.WriteFields(static_cast<int>(fields.size()), fields.data()) <= 0) std::abort();
        std::vector<int> order(kUnits);
        for (int i = 0; i < kUnits; ++i) order[static_cast<std::size_t>(i)] = i;
        std::mt19937_64 random(20040101);
        std::shuffle(order.begin(), order.end(), random);
        const std::string letters = "ABCDEFGHIJabcdefghij";
        std::vector<std::uint8_t> records(static_cast<std::size_t>(kUnits) * layout_.RecordLength, 0);
        for (int n = 0; n < kUnits; ++n) {
            const int id = order[static_cast<std::size_t>(n)];
            std::string code = std::string(1, letters[static_cast<std::size_t>(id % 20)]) + std::to_string(1'000'000 + id);
            std::uint8_t* record = records.data() + static_cast<std::size_t>(n) * layout_.RecordLength;
            PutCodeFieldText(record, layout_.Positions[0], 10, code);
            PutCodeFieldText(record, layout_.Positions[1], 36, "UNIT " + std::to_string(id));
            PutCodeFieldText(record, layout_.Positions[2], 6, std::to_string(110000 + id % 300));
            PutCodeFieldText(record, layout_.Positions[3], 2, std::to_string(10 + id % 90));
            PutCodeFieldText(record, layout_.Positions[4], 4, "2004");
        }
        if (file.WriteRecords(1, records.data(), kUnits) != kUnits) std::abort();
        file.Close();
    }

    fs::path root_;
    fs::path folder_;
    CodeLibraryLayout layout_;
};

BenchMachine& Machine() {
    static BenchMachine machine;
    return machine;
}

constexpr std::string_view kPlainWork = "PLN.$$$";

void CopyPristine(std::string_view to) {
    fs::copy_file(Machine().Host(kPristine), Machine().Host(to), fs::copy_options::overwrite_existing);
}

void FreshWorkCopy(benchmark::State& state) {
    state.PauseTiming();
    CopyPristine(kWork);
    state.ResumeTiming();
}

void BM_SortAlone(benchmark::State& state) {
    const std::array<SortKey, 1> keys{SortKey{1, 11, kFieldText, true}};
    NoProgress none;
    for (auto _ : state) {
        FreshWorkCopy(state);
        if (SortRecordFile(kWork, kFolder, "", keys, kSortAscending, none) != kSortDone) state.SkipWithError("sort failed");
    }
    state.SetItemsProcessed(state.iterations() * kUnits);
}

// The check on its work copy; false when it did not pass.
bool CheckPass() {
    NoProgress progress;
    return FindDuplicateMainCode(kWork, kFolder, 10, true, progress, "").Outcome == DuplicateCheck::None;
}

// The plain code on its own work copy; false when it did not pass.
bool PlainPass() {
    bool duplicates = true;
    return bench::PlainCaseBlindSort(kPlainWork, kFolder, 10, duplicates) && !duplicates;
}

bench::PassesInTurn gTurns;

// The check and the plain code in turn, a pass of each an iteration (the one going first
// alternating, fresh work copies made outside the clock), each keeping its best; the two sorted
// work copies must hold the same records first.
void BM_InTurn(benchmark::State& state) {
    CopyPristine(kWork);
    CopyPristine(kPlainWork);
    if (!CheckPass() || !PlainPass() || !bench::SameRecordFiles(kWork, kPlainWork, kFolder)) {
        state.SkipWithError("the check and the plain code sorted the library differently");
        return;
    }
    bool failed = false;
    for (auto _ : state) {
        state.PauseTiming();
        CopyPristine(kWork);
        CopyPristine(kPlainWork);
        state.ResumeTiming();
        gTurns.Round([&] { failed |= !CheckPass(); }, [&] { failed |= !PlainPass(); });
    }
    if (failed) state.SkipWithError("a pass failed");
    state.SetItemsProcessed(state.iterations() * kUnits);
}

BENCHMARK(BM_SortAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InTurn)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qv::gTurns.Print("check", "plain code", 1.5);
    return 0;
}
