// A simple table produced from 100,000 enterprises of the audit benchmarks' data: the code and
// the name (Z1, Z2), a row-number column and seven value columns (one a quotient) under four
// total rows (one listing every unit, two whose criteria list about half each, one 'N'), through
// the simple-table run, beside a hand-written pass: ReadRecords in blocks, the same columns,
// criteria and sums in plain C++, (key, record) pairs sorted in memory with std::sort, and
// WriteRecords in blocks. The hand-written result is checked against the run's record for
// record, then a pass of each runs in turn. The pass, the sort and the copy are shown apart for both.
// Run by hand:  qv_simple_bench  (the files live in a temporary machine root removed after it).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "analysis/simple/ResultFields.h"
#include "analysis/simple/SimpleTableFiles.h"
#include "analysis/simple/SimpleTableRun.h"
#include "analysis/simple/TotalRowFile.h"
#include "core/context/TaskContext.h"
#include "core/database/MainCodes.h"
#include "core/layout/FieldValue.h"
#include "core/layout/HeaderItems.h"
#include "core/progress/Progress.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "testing/AuditBenchData.h"
#include "testing/PassesInTurn.h"
#include "testing/PlainFieldValues.h"
#include "testing/PlainFileReplace.h"

namespace qv {
namespace {

using bench::BenchClock;

constexpr int kColumns = 7;        // value columns; the last the quotient of fields 7 and 8
constexpr int kBlock = 256;
constexpr std::string_view kResult = "AUDIT.001";

HeaderColumnItem Item(char attrib, int width, int decimals = 0) {
    HeaderColumnItem item;
    item.Caption = "C";
    item.Layer = 1;
    item.Attrib = attrib;
    item.Width = static_cast<std::int16_t>(width);
    item.Dec = static_cast<std::int16_t>(decimals);
    return item;
}

struct TableSetup {
    std::vector<HeaderColumnItem> header;
    double median1 = 0, median2 = 0;
};

// The table's files in the bench root, its criteria cutting at the medians of fields 1 and 2.
TableSetup WriteTable(bench::BenchData& data) {
    Context().JstjFolder = std::string(bench::kFolder);
    TableSetup setup;
    std::vector<double> a, b;
    for (int i = 1; i <= bench::kEnterprises; ++i) {
        const auto& record = data.Record(i);
        a.push_back(GetFieldValue(bench::kFirstValue, data.fields, record));
        b.push_back(GetFieldValue(bench::kFirstValue + 1, data.fields, record));
    }
    std::nth_element(a.begin(), a.begin() + a.size() / 2, a.end());
    std::nth_element(b.begin(), b.begin() + b.size() / 2, b.end());
    setup.median1 = a[a.size() / 2];
    setup.median2 = b[b.size() / 2];

    TableParamRecord table;
    table.MainTitle = "BENCH";
    table.Structure = 'Y';
    table.ValueB = static_cast<std::int16_t>(kSeveralTotalRows);
    {
        r_open directory(kSimpleTableDirectory, kModeCreate, "V1.0", kTypePlain, kTableParamLength, bench::kFolder);
        WriteTableParams(directory, 1, table);
    }
    setup.header = {Item('C', 8), Item('W', 8), Item('L', 4)};
    for (int c = 0; c < kColumns; ++c) setup.header.push_back(Item('F', 12, 2));
    {
        r_open header(SimpleTableFileName(kSimpleHeaderStem, 1), kModeCreate, "V1.0", kTypePlain,
                      kHeaderColumnItemLength, bench::kFolder);
        std::vector<std::uint8_t> bytes(kHeaderColumnItemLength);
        for (std::size_t i = 0; i < setup.header.size(); ++i) {
            setup.header[i].Encode(bytes.data());
            header.WriteRecord(static_cast<std::int32_t>(i) + 1, bytes.data());
        }
    }
    std::string lines = "[Z1]\r\n[Z2]\r\n";
    for (int c = 1; c < kColumns; ++c) lines += FormatText("[#%03d]\r\n", c);
    lines += std::string("[#007]|[#008]|") + '\x02' + "\r\n";
    {
        std::FILE* file = std::fopen((data.Root() / "C" / "BENCH" / "JBBGETJG.001").c_str(), "wb");
        std::fwrite(lines.data(), 1, lines.size(), file);
        std::fclose(file);
    }
    WriteTotalRowFile(SimpleTableFileName(kSimpleTotalRowsStem, 1), bench::kFolder,
                      {{"ALL", 0, ""},
                       {"HALF1", 0, FormatText("[#001]>%.2f", setup.median1)},
                       {"HALF2", 0, FormatText("[#002]>%.2f", setup.median2)},
                       {"ONLY", 1, ""}});
    return setup;
}

struct Phases {
    double pass = 0, sort = 0, copy = 0;
};

// The hand-written way: the same result, record for record.
Phases HandWritten(const TableSetup& setup) {
    Phases phases;
    const auto layout = *BuildSimpleResultFields(setup.header, false);
    const std::vector<FieldDescriptor>& out = layout.Fields;
    const std::size_t length = static_cast<std::size_t>(layout.RecordLength);
    const BenchClock::time_point passStart = BenchClock::now();
    r_open source(bench::kCurrentName, bench::kFolder, kAccessRead);
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(source.FieldCount()));
    if (source.ReadFields(fields.data()) != source.FieldCount()) std::abort();
    const std::size_t sourceLength = source.RecordLength();
    const std::int32_t count = source.RecordCount();
    std::vector<std::uint8_t> block(sourceLength * kBlock);
    std::vector<std::uint8_t> records;  // one result record per unit, in database order
    records.reserve(length * static_cast<std::size_t>(count));
    std::vector<std::pair<std::int32_t, std::int32_t>> keys;  // (key, unit) ; unit -1..-4 total rows
    keys.reserve(static_cast<std::size_t>(count) * 3);
    double sums[4][8] = {};
    std::int32_t counted[4] = {};
    for (std::int32_t first = 1; first <= count; first += kBlock) {
        const std::int32_t got = source.ReadRecords(first, block.data(), std::min(kBlock, count - first + 1));
        for (std::int32_t k = 0; k < got; ++k) {
            const std::uint8_t* unit = block.data() + sourceLength * static_cast<std::size_t>(k);
            double v[8];
            for (int f = 0; f < 8; ++f) v[f] = bench::PlainValue(fields[static_cast<std::size_t>(bench::kFirstValue + f - 1)], unit);
            const std::size_t at = records.size();
            records.resize(at + length, 0);
            std::uint8_t* r = records.data() + at;
            le::PutText(r + out[0].First - 1, out[0].Width + 1, bench::PlainText(fields[0], unit));
            le::PutText(r + out[1].First - 1, out[1].Width + 1,
                        "  " + std::string(bench::PlainText(fields[1], unit).substr(0, out[1].Width - 2)));
            for (int c = 0; c < kColumns - 1; ++c) le::PutDouble(r + out[3 + c].First - 1, bench::PlainRound(v[c], 2));
            le::PutDouble(r + out[3 + kColumns - 1].First - 1, v[7] == 0 ? 0.0 : bench::PlainRound(v[6] / v[7], 2));
            const bool meets[4] = {true, v[0] > setup.median1, v[1] > setup.median2, true};
            const std::int32_t unitIndex = static_cast<std::int32_t>(at / length);
            for (int t = 0; t < 4; ++t) {
                if (!meets[t]) continue;
                for (int f = 0; f < 8; ++f) sums[t][f] += v[f];
                ++counted[t];
                if (t != 3) keys.emplace_back((t + 1) * 1000000 + counted[t], unitIndex);
            }
        }
    }
    for (int t = 0; t < 4; ++t) keys.emplace_back((t + 1) * 1000000, -(t + 1));
    phases.pass = bench::Seconds(BenchClock::now() - passStart);

    const BenchClock::time_point sortStart = BenchClock::now();
    std::sort(keys.begin(), keys.end());
    phases.sort = bench::Seconds(BenchClock::now() - sortStart);

    const BenchClock::time_point copyStart = BenchClock::now();
    const char* names[4] = {"ALL", "HALF1", "HALF2", "ONLY"};
    r_open result("HANDW.001", kModeCreate, "V1.0", kTypePlain, static_cast<int>(length), bench::kFolder);
    std::vector<FieldDescriptor> written = out;
    result.WriteFields(static_cast<int>(written.size()), written.data());
    std::vector<std::uint8_t> outBlock(length * kBlock);
    std::int32_t inBlock = 0;
    std::int32_t next = 1;
    std::int32_t position = 1;
    for (const auto& [key, unit] : keys) {
        std::uint8_t* r = outBlock.data() + length * static_cast<std::size_t>(inBlock);
        if (unit < 0) {
            const int t = -unit - 1;
            std::memset(r, 0, length);
            le::PutText(r + out[1].First - 1, out[1].Width + 1, names[t]);
            for (int c = 0; c < kColumns - 1; ++c) le::PutDouble(r + out[3 + c].First - 1, bench::PlainRound(sums[t][c], 2));
            le::PutDouble(r + out[3 + kColumns - 1].First - 1,
                          sums[t][7] == 0 ? 0.0 : bench::PlainRound(sums[t][6] / sums[t][7], 2));
            position = 1;
        } else {
            std::memcpy(r, records.data() + length * static_cast<std::size_t>(unit), length);
            le::PutInt32(r + out[2].First - 1, position++);
        }
        if (++inBlock == kBlock) {
            result.WriteRecords(next, outBlock.data(), inBlock);
            next += inBlock;
            inBlock = 0;
        }
    }
    if (inBlock > 0) result.WriteRecords(next, outBlock.data(), inBlock);
    // Replaced as the run replaces its result: flushed, renamed, the folder flushed.
    if (result.Close() != 0 || !bench::PlainReplaceFile(bench::kFolder, "HANDW.001", "HAND.001")) std::abort();
    phases.copy = bench::Seconds(BenchClock::now() - copyStart);
    return phases;
}

// The two results' records, compared byte for byte.
bool SameRecords(std::string_view a, std::string_view b) {
    r_open x(a, bench::kFolder, kAccessRead);
    r_open y(b, bench::kFolder, kAccessRead);
    if (!x.IsOpen() || !y.IsOpen() || x.RecordLength() != y.RecordLength() || x.RecordCount() != y.RecordCount()) {
        std::fprintf(stderr, "counts %d %d\n", x.RecordCount(), y.RecordCount());
        return false;
    }
    std::vector<std::uint8_t> r(x.RecordLength()), s(y.RecordLength());
    for (std::int32_t n = 1; n <= x.RecordCount(); ++n) {
        if (x.ReadRecord(n, r.data()) <= 0 || y.ReadRecord(n, s.data()) <= 0) return false;
        if (r != s) {
            std::fprintf(stderr, "record %d differs\n", n);
            return false;
        }
    }
    return true;
}

struct Fixture {
    Fixture() : data(std::make_unique<bench::BenchData>()) {
        data->WriteCurrentPeriod();
        setup = WriteTable(*data);
    }
    std::unique_ptr<bench::BenchData> data;
    TableSetup setup;
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

Phases RunTable() {
    SimpleTableRun run;
    NoProgress progress;
    run.GenerateSimpleTables({1}, {std::string(bench::kCurrentName)}, progress);
    return {run.PassSeconds, run.SortSeconds, run.CopySeconds};
}

bench::PassesInTurn gTurns;

// The run and the hand-written pass in turn, a pass of each an iteration (the one going first
// alternating), each keeping its best; the two results must hold the same records first. The
// phases shown are those of the last pass of each.
void BM_InTurn(benchmark::State& state) {
    Fixture& fixture = Data();
    Phases run = RunTable();
    Phases hand = HandWritten(fixture.setup);
    if (!SameRecords(kResult, "HAND.001")) {
        state.SkipWithError("the hand-written result differs from the run's");
        return;
    }
    for (auto _ : state) {
        gTurns.Round([&] { run = RunTable(); }, [&] { hand = HandWritten(fixture.setup); });
    }
    state.counters["run_pass_ms"] = run.pass * 1000;
    state.counters["run_sort_ms"] = run.sort * 1000;
    state.counters["run_copy_ms"] = run.copy * 1000;
    state.counters["hand_pass_ms"] = hand.pass * 1000;
    state.counters["hand_sort_ms"] = hand.sort * 1000;
    state.counters["hand_copy_ms"] = hand.copy * 1000;
}

BENCHMARK(BM_InTurn)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qv::gTurns.Print("simple-table run", "hand-written pass", 2);
    return 0;
}
