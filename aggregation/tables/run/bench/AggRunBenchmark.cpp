// The aggregation run beside the plain code for the same work, on files written directly:
//   fixed sum     units 1-9,999 of a 20 x 25 X table summed into unit 10,000, against a loop that
//                 reads a copy of the file in 1 MB blocks, adds the records in unit order and
//                 writes the sum into the copy, flushed and renamed over the file (goal 1.5);
//   floating merge an F table of 20 groups, 10 enterprises of 12 values a group, units 1-998
//                 merged into unit 999 (file numbers have three digits), and units 1-62 and
//                 1-250 the same way, against a loop that reads each file whole and appends its
//                 records (goal 2 at every size);
//   accumulation  12 months of the X table over 10,000 units, against a loop that reads a 1 MB
//                 block of units from each month in turn, adds them and writes the block of
//                 sums, its buffers kept between passes (goal 1.5).
// Each output is checked against the baseline's: sums bit for bit, the merged records byte for
// byte. Rounds run every way in turn, each keeping its best pass, and the ratios come from them.
// Run by hand:  qv_agg_run_bench [rounds]  (the files live in a temporary machine root).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/data/StatisticsResultFile.h"
#include "aggregation/tables/run/AggregationRun.h"
#include "core/layout/AggregationFiles.h"
#include "core/progress/Progress.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "testing/AuditBenchData.h"
#include "testing/PlainFileReplace.h"

namespace qv {
namespace {

using bench::kFolder;

constexpr int kRows = 20;
constexpr int kColumns = 25;
constexpr int kCells = kRows * kColumns;
constexpr int kUnits = 10'000;
constexpr int kMonths = 12;
constexpr int kGroups = 20;
constexpr int kEnterprises = 10;
constexpr int kValues = 12;
constexpr int kMergedUnits = 998;
constexpr int kMergeTarget = 999;
constexpr int kBlockBytes = 1 << 20;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::exit(1);
    }
}

void WriteValueFile(const std::string& name, int units, std::mt19937& random) {
    std::uniform_int_distribution<int> value(0, 999'999);
    r_open file(name, kModeCreate, kRecordVersion, kTypePlain, kCells * 8, kFolder);
    file.SetUserInt(2, kRows);
    file.SetUserInt(3, kColumns);
    std::vector<double> block(static_cast<std::size_t>(kCells) * 100);
    for (int first = 1; first <= units; first += 100) {
        const int count = std::min(100, units - first + 1);
        for (double& v : block) v = value(random) / 100.0;
        Check(file.WriteRecords(first, block.data(), count) == count, "value file written");
    }
}

void WriteFloatingFiles(std::mt19937& random) {
    std::uniform_int_distribution<int> value(0, 99'999);
    for (int unit = 1; unit <= kMergedUnits + 1; ++unit) {
        FloatingTableFile file('F', kValues);
        for (int g = 1; g <= kGroups; ++g) {
            const int subtotal = file.AppendSubtotal(g, "G" + std::to_string(g));
            for (int e = 1; e <= kEnterprises; ++e) {
                const int i = file.AppendSubtotal(1, "E" + std::to_string(unit) + "-" + std::to_string(e));
                file.SetGroupField(i, e);
                for (int k = 0; k < kValues; ++k) {
                    const double v = value(random) / 100.0;
                    file.SetValue(i, k, v);
                    file.SetValue(subtotal, k, file.Value(subtotal, k) + v);
                }
            }
        }
        Check(file.Write(FloatingTableFile::Name('F', unit, 3, 'B'), kFolder), "floating file written");
    }
}

// ---- the plain code

// The engine puts the target's record in a work copy of the file that replaces it, flushed, with
// the run's other files; so does this: the file copied, the sum written into the copy, which is
// flushed and renamed over the file.
std::vector<double> PlainFixedSum() {
    const auto host = [](const char* name) { return files::ToHostPath(std::string(kFolder) + name).path; };
    std::error_code copied;
    std::filesystem::copy_file(host("HZBDATA.03A"), host("PLAIN.$$A"), std::filesystem::copy_options::overwrite_existing,
                               copied);
    Check(!copied, "plain work copy made");
    std::vector<double> sum(kCells, 0.0);
    {
        r_open file("PLAIN.$$A", kFolder, kAccessUpdate);
        const int perBlock = kBlockBytes / (kCells * 8);
        std::vector<double> block(static_cast<std::size_t>(perBlock) * kCells);
        for (int first = 1; first <= kUnits - 1; first += perBlock) {
            const int k = std::min(perBlock, kUnits - first);
            Check(file.ReadRecords(first, block.data(), k) == k, "plain block read");
            for (int u = 0; u < k; ++u) {
                const double* record = block.data() + static_cast<std::size_t>(u) * kCells;
                for (int c = 0; c < kCells; ++c) sum[static_cast<std::size_t>(c)] += record[c];
            }
        }
        Check(file.WriteRecord(kUnits, sum.data()) == kCells * 8, "plain sum written");
        Check(file.Close() == 0, "plain sum closed");
    }
    Check(bench::PlainReplaceFile(kFolder, "PLAIN.$$A", "HZBDATA.03A"), "plain sum replaced");
    return sum;
}

void PlainMerge(int mergedUnits) {
    const int length = FloatingTableLayout::RecordLength(kValues);
    std::vector<std::uint8_t> slots;
    std::vector<std::vector<std::uint8_t>> groups(kGroups);
    std::vector<std::int32_t> numbers(kGroups, 0);
    std::vector<std::uint8_t> bytes;
    for (int unit = 1; unit <= mergedUnits; ++unit) {
        r_open file(FloatingTableFile::Name('F', unit, 3, 'B'), kFolder, kAccessRead);
        const std::int32_t count = file.RecordCount();
        bytes.resize(static_cast<std::size_t>(count) * length);
        Check(file.ReadRecords(1, bytes.data(), count) == count, "plain floating read");
        int group = -1;
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint8_t* record = bytes.data() + static_cast<std::size_t>(i) * length;
            const std::int32_t field = le::GetInt32(record + FloatingTableLayout::kGroupOffset);
            if (field < 0) {
                group = -field - 1;
                if (unit == 1) {
                    slots.insert(slots.end(), record, record + length);
                } else {
                    std::uint8_t* slot = slots.data() + static_cast<std::size_t>(group) * length + FloatingTableLayout::kValuesOffset;
                    for (int k = 0; k < kValues; ++k) {
                        le::PutDouble(slot + 8 * k, le::GetDouble(slot + 8 * k) + le::GetDouble(record + FloatingTableLayout::kValuesOffset + 8 * k));
                    }
                }
            } else {
                le::PutInt32(record + FloatingTableLayout::kGroupOffset, ++numbers[static_cast<std::size_t>(group)]);
                auto& out = groups[static_cast<std::size_t>(group)];
                out.insert(out.end(), record, record + length);
            }
        }
    }
    files::ReplaceFile replace(files::JoinWindowsPath(kFolder, "PLAIN.$$B"));
    {
        r_open out(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, length, "");
        out.SetUserInt(3, kValues);
        std::int32_t n = 1;
        for (int g = 0; g < kGroups; ++g) {
            Check(out.WriteRecords(n++, slots.data() + static_cast<std::size_t>(g) * length, 1) == 1, "plain slot written");
            const auto& records = groups[static_cast<std::size_t>(g)];
            const auto k = static_cast<std::int32_t>(records.size() / static_cast<std::size_t>(length));
            Check(out.WriteRecords(n, records.data(), k) == k, "plain records written");
            n += k;
        }
        Check(out.Close() == 0, "plain merge closed");
    }
    Check(replace.Commit(), "plain merge replaced");
}

// A block of units at a time: each month's block read and added in month order into the sum's
// block, which is then written. The two block buffers are made once and kept between passes.
void PlainAccumulation() {
    const int perBlock = kBlockBytes / (kCells * 8);
    static std::vector<double> sum(static_cast<std::size_t>(perBlock) * kCells);
    static std::vector<double> month(sum.size());
    std::vector<r_open> months;
    months.reserve(kMonths);
    for (int p = 1; p <= kMonths; ++p) months.emplace_back(AggValueFileName(p, 'A'), kFolder, kAccessRead);
    files::ReplaceFile replace(files::JoinWindowsPath(kFolder, "PLAIN.HZA"));
    {
        r_open out(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, kCells * 8, "");
        out.SetUserInt(2, kRows);
        out.SetUserInt(3, kColumns);
        for (int first = 1; first <= kUnits; first += perBlock) {
            const int k = std::min(perBlock, kUnits - first + 1);
            const std::size_t n = static_cast<std::size_t>(k) * kCells;
            std::fill_n(sum.begin(), n, 0.0);
            for (r_open& file : months) {
                Check(file.ReadRecords(first, month.data(), k) == k, "plain month read");
                for (std::size_t i = 0; i < n; ++i) sum[i] += month[i];
            }
            Check(out.WriteRecords(first, sum.data(), k) == k, "plain result written");
        }
        Check(out.Close() == 0, "plain result closed");
    }
    Check(replace.Commit(), "plain result replaced");
}

// ---- the engine

std::vector<int> MarkedUnits(int count) {
    std::vector<int> units(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) units[static_cast<std::size_t>(i)] = i + 1;
    return units;
}

void EngineFixedSum(const std::vector<int>& units) {
    NoProgress progress;
    Check(SumFixedTable(kFolder, "HZBDATA.03A", kRows, kColumns, kUnits, units, kUnits, progress) == AggRunOutcome::Done,
          "engine sum");
}

void EngineMerge(const std::vector<int>& units, const std::vector<std::string>& groups) {
    NoProgress progress;
    std::vector<LeftOutFile> leftOut;
    Check(MergeFloatingTable(kFolder, 'F', 3, 'B', groups, units, kMergeTarget, progress, leftOut) == AggRunOutcome::Done &&
              leftOut.empty(),
          "engine merge");
}

void EngineAccumulation() {
    NoProgress progress;
    Check(AccumulatePeriods(kFolder, {{'A', kRows, kColumns}}, 1, kMonths, kUnits, progress) == AggRunOutcome::Done,
          "engine accumulation");
}

std::string DataOf(const std::string& name) {
    r_open file(name, kFolder, kAccessRead);
    std::string bytes(static_cast<std::size_t>(file.RecordCount()) * file.RecordLength(), '\0');
    Check(file.ReadRecords(1, bytes.data(), file.RecordCount()) == file.RecordCount(), "records read");
    return bytes;
}

struct Way {
    const char* name;
    double engine = 1e9;
    double plain = 1e9;
    double goal = 0;
};

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    using namespace qv;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bench::BenchRoot root("qv-agg-run-bench");
    std::mt19937 random(20261214);
    std::fprintf(stderr, "writing the files...\n");
    WriteValueFile("HZBDATA.03A", kUnits, random);
    for (int p = 1; p <= kMonths; ++p) WriteValueFile(AggValueFileName(p, 'A'), kUnits, random);
    WriteFloatingFiles(random);

    const std::vector<int> sumUnits = MarkedUnits(kUnits - 1);
    std::vector<std::string> groups;
    for (int g = 1; g <= kGroups; ++g) groups.push_back("G" + std::to_string(g));

    // The outputs agree before anything is timed.
    EngineFixedSum(sumUnits);
    std::vector<double> engineSum(kCells);
    {
        AggValueFile file;
        Check(file.Open("HZBDATA.03A", kFolder, false) == AggValueFile::State::Open, "sum opened");
        Check(file.ReadUnit(kUnits, engineSum), "sum read");
    }
    Check(std::memcmp(engineSum.data(), PlainFixedSum().data(), kCells * 8) == 0, "sums bit for bit");
    for (int size : {62, 250, kMergedUnits}) {
        EngineMerge(MarkedUnits(size), groups);
        PlainMerge(size);
        Check(DataOf(FloatingTableFile::Name('F', kMergeTarget, 3, 'B')) == DataOf("PLAIN.$$B"), "merged records byte for byte");
    }
    EngineAccumulation();
    PlainAccumulation();
    Check(DataOf(StatisticsResultFile::Name(1, kMonths, 'A')) == DataOf("PLAIN.HZA"), "accumulation bit for bit");

    // The merge at a few sizes: a cost paid whatever the count shows at the small ones.
    const int mergeSizes[] = {62, 250, kMergedUnits};
    std::vector<Way> ways = {{"fixed sum", 1e9, 1e9, 1.5}};
    for (int size : mergeSizes) ways.push_back({size == kMergedUnits ? "floating merge" : size == 62 ? "merge 62 units" : "merge 250 units", 1e9, 1e9, 2});
    ways.push_back({"accumulation", 1e9, 1e9, 1.5});
    std::vector<std::vector<int>> sizeUnits;
    for (int size : mergeSizes) sizeUnits.push_back(MarkedUnits(size));
    for (int round = 0; round < rounds; ++round) {
        ways[0].engine = std::min(ways[0].engine, bench::Timed([&] { EngineFixedSum(sumUnits); }));
        ways[0].plain = std::min(ways[0].plain, bench::Timed([&] { PlainFixedSum(); }));
        for (std::size_t i = 0; i < sizeUnits.size(); ++i) {
            Way& way = ways[i + 1];
            way.engine = std::min(way.engine, bench::Timed([&] { EngineMerge(sizeUnits[i], groups); }));
            way.plain = std::min(way.plain, bench::Timed([&] { PlainMerge(mergeSizes[i]); }));
        }
        ways.back().engine = std::min(ways.back().engine, bench::Timed([&] { EngineAccumulation(); }));
        ways.back().plain = std::min(ways.back().plain, bench::Timed([&] { PlainAccumulation(); }));
    }
    std::printf("%-16s %10s %10s %8s %6s\n", "way", "engine ms", "plain ms", "ratio", "goal");
    for (const Way& way : ways) {
        std::printf("%-16s %10.2f %10.2f %8.2f %6.1f\n", way.name, way.engine * 1000, way.plain * 1000, way.engine / way.plain,
                    way.goal);
    }
    return 0;
}
