// Merging two code libraries of 50,000 units each (reading both into CODE\NEW, the case-blind
// sort, numbering the duplicate groups), beside the plain code for the same work (both libraries
// read whole into one buffer of the merged records, a stable sort in memory by the main code
// without regard to case, the duplicate groups numbered, the records written whole in that
// order; the two files compared record for record first, then a pass of each run in turn), and
// beside the record sort alone on the same merged records. Goal: the merge within twice the plain
// code. Run by hand:  qv_code_merge_bench
// (the files live in a temporary machine root made for the run and removed after it).
//
// Libraries: Z1 main code (10), Z2 name (36), Z3 (6), Z4 (2): 58-byte records, 62 in NEW; codes
// in mixed letter case and random order; every tenth unit of the second library has the code of
// a unit of the first in the other case, so 5,000 groups are numbered.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "codelib/CodeLibraryMerge.h"
#include "codelib/bench/PlainCaseBlindSort.h"
#include "codelib/tests/CodeLibraryBuilder.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileCopy.h"
#include "core/progress/Progress.h"
#include "core/sort/RecordSort.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/PassesInTurn.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

constexpr int kUnits = 50'000;
const std::vector<int> kWidths = {10, 36, 6, 2};
constexpr std::string_view kPristine = "MERGED";  // both libraries' records one after the other
constexpr std::string_view kWork = "SORTED";

struct Bench {
    test::MachineRoot machine;

    Bench() {
        test::MakeUnitTaskCurrent(3);
        std::mt19937_64 random(20040110);
        const std::string letters = "ABCDEFGHIJabcdefghij";
        const auto codeOf = [&](int id) {
            return std::string(1, letters[static_cast<std::size_t>(id % 20)]) + std::to_string(1'000'000 + id);
        };
        const auto library = [&](std::string_view name, int from, bool sharing) {
            std::vector<int> ids(kUnits);
            for (int i = 0; i < kUnits; ++i) ids[static_cast<std::size_t>(i)] = from + i;
            std::shuffle(ids.begin(), ids.end(), random);
            std::vector<test::CodeUnit> units;
            for (const int id : ids) {
                std::string code = codeOf(id);
                if (sharing && id % 10 == 0) {
                    code = codeOf(id - kUnits);  // a unit of the first library, in the other case
                    code[0] = static_cast<char>(std::islower(static_cast<unsigned char>(code[0])) ? std::toupper(code[0])
                                                                                                    : std::tolower(code[0]));
                }
                units.push_back({code, Gb("某某市第一机械厂") + std::to_string(id), std::to_string(110000 + id % 300),
                                 std::to_string(10 + id % 90)});
            }
            test::WriteCodeLibrary(name, kWidths, units);
        };
        library("A.04C", 0, false);
        library("B.04C", kUnits, true);
        // The records as the merge gathers them, for the sort alone.
        const std::string folder = Context().CodeFolder;
        r_open a("A.04C", folder, kAccessRead);
        std::vector<FieldDescriptor> fields(static_cast<std::size_t>(a.FieldCount()));
        if (a.ReadFields(fields.data()) != a.FieldCount()) throw std::runtime_error("A.04C did not read");
        const std::size_t length = a.RecordLength();
        r_open merged(kPristine, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(length + 4), folder);
        merged.WriteFields(static_cast<int>(fields.size()), fields.data());
        std::vector<std::uint8_t> in(length * kUnits);
        std::vector<std::uint8_t> out((length + 4) * kUnits, 0);
        std::int32_t at = 1;
        for (const char* name : {"A.04C", "B.04C"}) {
            r_open library(name, folder, kAccessRead);
            if (library.ReadRecords(1, in.data(), kUnits) != kUnits) throw std::runtime_error("a library did not read");
            for (std::size_t k = 0; k < kUnits; ++k) std::memcpy(out.data() + k * (length + 4), in.data() + k * length, length);
            merged.WriteRecords(at, out.data(), kUnits);
            at += kUnits;
        }
    }
};

Bench& Data() {
    static Bench bench;
    return bench;
}

void BM_SortAlone(benchmark::State& state) {
    Data();
    const std::array<SortKey, 1> keys{SortKey{1, 11, kFieldText, true}};
    const std::string folder = Context().CodeFolder;
    NoProgress none;
    for (auto _ : state) {
        state.PauseTiming();
        CopyFiles(kPristine, folder, kWork, folder);
        state.ResumeTiming();
        if (SortRecordFile(kWork, folder, "", keys, kSortAscending, none) != kSortDone) state.SkipWithError("sort failed");
    }
    state.SetItemsProcessed(state.iterations() * 2 * kUnits);
}

// Both libraries merged into CODE\NEW; false when the merge did not give the expected groups.
bool MergePass() {
    NoProgress none;
    const std::vector<std::string> names = {"A.04C", "B.04C"};
    CodeMerge merge;
    return BuildCodeMerge(names, none, merge) == CodeMergeBuild::Built && merge.Count == 2 * kUnits &&
           merge.Groups == kUnits / 10;
}

// The plain code for the same work, into CODE\PLAIN; false when it gave other groups.
bool PlainPass() {
    const std::string folder = Context().CodeFolder;
    r_open model(kPristine, folder, kAccessRead);
    const std::size_t length = model.RecordLength();  // a library's record and the group number
    const auto records = std::make_unique_for_overwrite<std::uint8_t[]>(2 * kUnits * length);
    std::size_t count = 0;
    for (const char* name : {"A.04C", "B.04C"}) {
        r_open library(name, folder, kAccessRead);
        const std::size_t in = library.RecordLength();
        const auto n = static_cast<std::size_t>(library.RecordCount());
        // Read whole into the back of the buffer, then spread to the merged length.
        std::uint8_t* back = records.get() + (count + n) * length - n * in;
        if (library.ReadRecords(1, back, static_cast<std::int32_t>(n)) != static_cast<std::int32_t>(n)) return false;
        for (std::size_t k = 0; k < n; ++k) {
            std::memmove(records.get() + (count + k) * length, back + k * in, in);
            std::memset(records.get() + (count + k) * length + in, 0, length - in);
        }
        count += n;
    }
    const std::vector<std::uint32_t> order = bench::CaseBlindOrder(records.get(), length, count, 10);
    std::int32_t groups = 0;
    for (std::size_t k = 0; k < count;) {
        std::size_t end = k + 1;
        const auto* code = reinterpret_cast<const char*>(records.get() + order[k] * length);
        while (end < count &&
               ::strncasecmp(code, reinterpret_cast<const char*>(records.get() + order[end] * length), 10) == 0) {
            ++end;
        }
        if (end - k > 1) {
            ++groups;
            for (std::size_t g = k; g < end; ++g) std::memcpy(records.get() + order[g] * length + length - 4, &groups, 4);
        }
        k = end;
    }
    return groups == kUnits / 10 && bench::WriteInOrder(model, "PLAIN", folder, records.get(), order);
}

bench::PassesInTurn gTurns;

// The merge and the plain code in turn, a pass of each an iteration (the one going first
// alternating), each keeping its best; NEW and PLAIN must hold the same records first.
void BM_InTurn(benchmark::State& state) {
    Data();
    if (!MergePass() || !PlainPass() || !bench::SameRecordFiles("NEW", "PLAIN", Context().CodeFolder)) {
        state.SkipWithError("the merge and the plain code gave other records");
        return;
    }
    bool failed = false;
    for (auto _ : state) {
        gTurns.Round([&] { failed |= !MergePass(); }, [&] { failed |= !PlainPass(); });
    }
    if (failed) state.SkipWithError("a pass failed");
    state.SetItemsProcessed(state.iterations() * 2 * kUnits);
}

BENCHMARK(BM_SortAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InTurn)->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qv::gTurns.Print("merge", "plain code", 2);
    return 0;
}
