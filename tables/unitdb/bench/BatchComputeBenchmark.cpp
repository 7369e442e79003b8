// Orvenda's batch compute (本库运算 of every unit) beside the same work written by hand, with the
// same durability: the sample per-unit task (testing/UnitTaskBuilder.h: tables A of doubles and B
// of scaled integers) and a database of 1,000 units (unless told another count), five compiled
// formulas over both tables, each reading what the one before stored;
//   engine  ComputeDatabase: the database copied into a work file beside it, every unit's record
//           computed there and written back a block at a time, the copy flushed and put in place
//           by the file layer's commit;
//   plain   the database copied with read() and write() into a work file, its records read and
//           written 256 KB at a time through the record store, the five assignments in C++
//           (each value read where the layout puts it, rounded half up to its field's decimals
//           and stored as the field keeps it), the work file flushed with fsync, renamed over
//           its target and the folder flushed (testing/PlainFileReplace.h).
// Before anything is timed the two computed files are checked to be the same bytes. Rounds run
// both ways in turn, the one going first changing from round to round, each keeping its best
// pass (and its median). Goal 1.5.
// Run by hand:  qv_batch_compute_bench [rounds] [units]   (the files live in a temporary machine
// root).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/formula/RuleFile.h"
#include "core/formula/cffx.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/TableParamRecord.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "tables/unitdb/BatchRuns.h"
#include "testing/AuditBenchData.h"
#include "testing/PlainFieldValues.h"
#include "testing/PlainFileReplace.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

constexpr std::string_view kEngineName = "QY.043";
constexpr std::string_view kPlainName = "PL.043";
constexpr std::string_view kPlainWork = "PL.$$$";

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::exit(1);
    }
}

std::string HostOf(std::string_view name) { return files::ToHostPath(Context().DataFolder + std::string(name)).path; }

std::string ReadHost(const std::string& host) {
    std::string bytes;
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    Check(fd >= 0, "file opened");
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return bytes;
}

void WriteHost(const std::string& host, const std::string& bytes) {
    const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    Check(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "file written");
    ::close(fd);
}

// The five formulas. The database's value fields: A(r,c) the (3(r-1)+c)th, decimals 2 2 0 / 3 3 3;
// B(r,c) the (9+2(r-1)+c)th, scaled integers of decimals 0 1 / 0 1.
const char* const kSources[] = {
    "A(1,1)=A(1,1)+A(1,2)",
    "A(1,3)=A(1,1)*2-A(2,1)",
    "A(2,2)=A(1,2)/3+A(2,3)",
    "B(1,2)=A(1,1)/7",
    "B(2,2)=B(1,1)+B(2,1)*2",
};

void WriteFormulas() {
    cffx compiler;
    compiler.FormulaUse = kPerUnitFormulaUse;
    compiler.LoadTableParameters(0, true);
    Check(compiler.LoadCodeStructure(true) == 1, "code structure");
    // Table A's compute file holds the first three, table B's the others: the run takes A's, then B's.
    std::string lines[2];
    for (std::size_t i = 0; i < std::size(kSources); ++i) {
        std::string text(kSources[i]);
        std::string compiled;
        Check(compiler.CompileFormula(text, compiled, kComputeFormula) == 1, kSources[i]);
        lines[i < 3 ? 0 : 1] += compiled + "\r\n";
    }
    for (int table = 1; table <= 2; ++table) {
        const std::string path = Context().ParaFolder + FormulaCompiledFileName(FormulaBlockKind::BaseCompute, table);
        WriteHost(files::ToHostPath(path).path, lines[table - 1]);
    }
}

// The plain way's buffers, kept from pass to pass.
struct PlainKept {
    std::vector<char> copy = std::vector<char>(1 << 20);
    std::vector<std::uint8_t> block;
};

void Store(const FieldDescriptor& field, std::uint8_t* record, double value) {
    std::uint8_t* at = record + field.First - 1;
    const double rounded = bench::PlainRound(value, field.Decimals);
    if (field.Type == kFieldScaled32) {
        const auto scaled = static_cast<std::int32_t>(std::floor(rounded * bench::PlainPowerOfTen(field.Decimals) + 0.5001));
        std::memcpy(at, &scaled, sizeof scaled);
    } else {
        std::memcpy(at, &rounded, sizeof rounded);
    }
}

void PlainCompute(const std::vector<FieldDescriptor>& fields, int codeFields, PlainKept& kept) {
    // The copy, by hand.
    const std::string target = HostOf(kPlainName);
    const std::string work = HostOf(kPlainWork);
    {
        const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        Check(in >= 0 && out >= 0, "plain copy opened");
        for (ssize_t got; (got = ::read(in, kept.copy.data(), kept.copy.size())) > 0;) {
            Check(::write(out, kept.copy.data(), static_cast<std::size_t>(got)) == got, "plain copy written");
        }
        ::close(in);
        Check(::close(out) == 0, "plain copy closed");
    }
    r_open file(kPlainWork, Context().DataFolder, kAccessUpdate);
    Check(file.IsOpen(), "plain work file opened");
    const std::size_t length = file.RecordLength();
    const std::int32_t units = file.RecordCount();
    const auto perBlock = static_cast<std::int32_t>(std::max<std::size_t>(1, 256 * 1024 / length));
    kept.block.resize(static_cast<std::size_t>(perBlock) * length);
    const auto field = [&](int k) -> const FieldDescriptor& { return fields[static_cast<std::size_t>(codeFields + k - 1)]; };
    const FieldDescriptor& a11 = field(1);
    const FieldDescriptor& a12 = field(2);
    const FieldDescriptor& a13 = field(3);
    const FieldDescriptor& a21 = field(4);
    const FieldDescriptor& a22 = field(5);
    const FieldDescriptor& a23 = field(6);
    const FieldDescriptor& b11 = field(10);
    const FieldDescriptor& b12 = field(11);
    const FieldDescriptor& b21 = field(12);
    const FieldDescriptor& b22 = field(13);
    using bench::PlainValue;
    for (std::int32_t first = 1; first <= units; first += perBlock) {
        const std::int32_t count = std::min(perBlock, units - first + 1);
        Check(file.ReadRecords(first, kept.block.data(), count) == count, "plain block read");
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint8_t* r = kept.block.data() + static_cast<std::size_t>(i) * length;
            Store(a11, r, PlainValue(a11, r) + PlainValue(a12, r));
            Store(a13, r, PlainValue(a11, r) * 2 - PlainValue(a21, r));
            Store(a22, r, PlainValue(a12, r) / 3 + PlainValue(a23, r));
            Store(b12, r, PlainValue(a11, r) / 7);
            Store(b22, r, PlainValue(b11, r) + PlainValue(b21, r) * 2);
        }
        Check(file.WriteRecords(first, kept.block.data(), count) == count, "plain block written");
    }
    Check(file.Close() == 0, "plain work file closed");
    Check(bench::PlainReplaceFile(Context().DataFolder, kPlainWork, kPlainName), "plain result replaced");
}

struct Best {
    std::vector<double> passes;
    double Ms() const { return *std::min_element(passes.begin(), passes.end()) * 1000; }
    double MedianMs() const {
        std::vector<double> sorted = passes;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2] * 1000;
    }
};

}  // namespace
}  // namespace qv

// qv_batch_compute_bench [rounds] [units]: 30 rounds of 1,000 units unless told.
int main(int argc, char** argv) {
    using namespace qv;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const int units = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    bench::BenchRoot root("qv-batch-compute-bench");
    test::MakeUnitTaskCurrent(3);
    test::WriteSampleUnitTask();
    const std::string name = test::WriteUnitDatabase("QY", units, [](int unit, int field) {
        return ((unit * 37 + field * 11) % 1000) / 8.0 + field;
    });
    Check(name == kEngineName, "database name");
    WriteFormulas();

    std::vector<FieldDescriptor> expected(static_cast<std::size_t>(CountDatabaseFields(kLayoutWhole, "T")));
    expected.resize(static_cast<std::size_t>(BuildDatabaseFields(kLayoutWhole, expected, true, "T")));
    BatchRequest request;
    request.Database = std::string(kEngineName);
    request.Expected = expected;
    request.ExpectedCodeFields = CountDatabaseFields(kLayoutCodeFieldsOnly, "T");
    {
        r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessRead);
        for (int n = 1; n <= 2; ++n) {
            ChosenTable& table = request.Tables.emplace_back();
            table.Table = n;
            Check(ReadTableParams(directory, n, table.Params) == 1, "tables A and B");
        }
    }
    std::vector<FieldDescriptor> fields;
    {
        r_open database(kEngineName, Context().DataFolder, kAccessRead);
        fields.resize(static_cast<std::size_t>(database.FieldCount()));
        Check(database.ReadFields(fields.data()) > 0, "descriptors");
    }
    const std::string original = ReadHost(HostOf(kEngineName));
    const auto restore = [&] {
        WriteHost(HostOf(kEngineName), original);
        WriteHost(HostOf(kPlainName), original);
    };
    NoProgress progress;
    PlainKept kept;
    const auto engine = [&] {
        r_open database(kEngineName, Context().DataFolder, kAccessUpdate);
        Check(ComputeDatabase(database, request, progress) == kRunDone, "engine compute");
    };
    const auto plain = [&] { PlainCompute(fields, request.ExpectedCodeFields, kept); };

    // The outputs agree before anything is timed.
    restore();
    engine();
    plain();
    Check(ReadHost(HostOf(kEngineName)) == ReadHost(HostOf(kPlainName)), "computed databases byte for byte");
    Check(ReadHost(HostOf(kEngineName)) != original, "the compute changed the database");

    Best engineBest, plainBest;
    for (int round = 0; round < rounds; ++round) {
        restore();
        if (round % 2 == 0) {
            engineBest.passes.push_back(bench::Timed(engine));
            plainBest.passes.push_back(bench::Timed(plain));
        } else {
            plainBest.passes.push_back(bench::Timed(plain));
            engineBest.passes.push_back(bench::Timed(engine));
        }
    }
    std::printf("%-14s %6s %10s %10s %7s %12s %12s %7s %6s\n", "way", "units", "engine ms", "plain ms", "ratio",
                "engine med", "plain med", "ratio", "goal");
    std::printf("%-14s %6d %10.2f %10.2f %7.2f %12.2f %12.2f %7.2f %6.1f\n", "batch compute", units, engineBest.Ms(),
                plainBest.Ms(), engineBest.Ms() / plainBest.Ms(), engineBest.MedianMs(), plainBest.MedianMs(),
                engineBest.MedianMs() / plainBest.MedianMs(), 1.5);
    return 0;
}
