// The database text form against the plain code for the same work: a database of 100,000 units
// (two code fields, 60 value fields of scaled integers and doubles of 0 to 4 decimals, a name
// holding a comma in every third unit) exported to text and the text imported again (it is in
// main-code order, so the sort finds nothing to move). Beside them, the loops a programmer would
// write: the export reads the database in blocks of 1000 records, formats each field by its type
// with std::to_chars (a scaled integer as its digits with the point put in, a double in fixed
// notation) into one buffer written a megabyte at a time; the import reads the text a megabyte at
// a time, parses each value with std::from_chars, stores it in its field and writes the records in
// blocks. Both loops write a work file that replaces their result (flushed, renamed, the folder
// flushed), as the engine replaces its own. Each loop's output is checked against the engine's
// (the same text, the same records).
// Goal: each way within twice its plain loop.
// Run by hand:  qv_database_text_bench

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/context/TaskContext.h"
#include "core/layout/FieldValue.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "tables/dbmanage/DatabaseText.h"
#include "tables/dbmanage/tests/TextFixture.h"
#include "testing/MachineRoot.h"
#include "testing/PlainFieldValues.h"
#include "testing/PlainFileReplace.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUnits = 100'000;
constexpr int kValues = 60;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
void Keep(double& best, double seconds) {
    if (best == 0 || seconds < best) best = seconds;
}

double gExport = 0, gFormat = 0, gImport = 0, gParse = 0;
std::int64_t gTextBytes = 0;
bool gFailed = false;

// A failed run or an output that differs from the engine's: no ratios are given.
void Fail(benchmark::State& state, const char* why) {
    gFailed = true;
    state.SkipWithError(why);
}

struct Bench {
    test::MachineRoot machine;
    std::vector<FieldDescriptor> fields;
    std::vector<std::string> codes;
    std::vector<std::string> names;
    std::vector<double> values;  // kValues per unit, as stored

    Bench() {
        test::MakeUnitTaskCurrent(3);
        std::vector<test::FieldSpec> specs = {{kFieldText, 10}, {kFieldText, 36}};
        for (int k = 0; k < kValues; ++k) specs.push_back({k % 2 ? kFieldDouble : kFieldScaled32, 0, k % 5});
        fields = test::MakeFields(specs);
        DatabaseWriter writer(Context().DataFolder, "B.043", fields, 2);
        std::uint32_t seed = 4116;
        const auto next = [&] { return seed = seed * 1664525U + 1013904223U; };
        for (int u = 0; u < kUnits; ++u) {
            char code[16];
            std::snprintf(code, sizeof code, "U%06d", u);
            codes.emplace_back(code);
            names.push_back(Gb(u % 3 == 0 ? "某某市第一机械厂,分厂" : "某某市第二纺织有限公司"));
            std::vector<double> unit;
            for (int k = 0; k < kValues; ++k) {
                const int decimals = k % 5;
                const double raw = static_cast<double>(next() % 20'000'000) / PowerOfTen(decimals) - 1000;
                unit.push_back(RoundToDecimals(raw, decimals));
            }
            values.insert(values.end(), unit.begin(), unit.end());
            writer.Put(test::MakeRecord(fields, {codes.back(), names.back()}, unit));
        }
        writer.Commit();
    }
};

Bench& Data() {
    static Bench bench;
    return bench;
}

std::string TextPath() { return Context().TempFolder + "B.ASI"; }

std::string ReadWhole(const std::filesystem::path& path) {
    std::string text(std::filesystem::file_size(path), '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    benchmark::DoNotOptimize(::read(fd, text.data(), text.size()));
    ::close(fd);
    return text;
}

void BM_Export(benchmark::State& state) {
    Bench& b = Data();
    NoProgress none;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (ExportDatabaseText("B.043", Context().DataFolder, TextPath(), none) != TextRun::Done) Fail(state, "export");
        Keep(gExport, Seconds(Clock::now() - start));
    }
    gTextBytes = static_cast<std::int64_t>(std::filesystem::file_size(b.machine.Host(TextPath())));
}

constexpr std::size_t kTextBlock = 1 << 20;

// The plain export: block reads, one text buffer written whenever it holds a block, to a work file
// that then replaces TEMP\PLAIN.TXT (flushed, renamed, the folder flushed), as the engine
// replaces its text.
void PlainExport() {
    const std::filesystem::path path = Data().machine.Host(Context().TempFolder + "PLAIN.WRK");
    r_open db("B.043", Context().DataFolder, kAccessRead);
    const std::size_t length = db.RecordLength();
    const std::vector<FieldDescriptor>& fields = Data().fields;
    std::vector<std::uint8_t> block(length * 1000);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string out;
    out.reserve(kTextBlock + 4096);
    char digits[64];
    for (std::int32_t first = 1; first <= db.RecordCount(); first += 1000) {
        const std::int32_t got = db.ReadRecords(first, block.data(), 1000);
        for (std::int32_t r = 0; r < got; ++r) {
            const std::uint8_t* record = block.data() + length * static_cast<std::size_t>(r);
            for (std::size_t k = 0; k < fields.size(); ++k) {
                const FieldDescriptor& f = fields[k];
                const char* at = reinterpret_cast<const char*>(record + f.First - 1);
                if (k > 0) out += ',';
                if (f.Type == kFieldText) {
                    const std::string_view text(at, ::strnlen(at, f.Last - f.First + 1U));
                    const bool quoted = text.find(',') != std::string_view::npos;
                    if (quoted) out += '"';
                    out += text;
                    if (quoted) out += '"';
                } else if (f.Type == kFieldScaled32) {
                    std::int32_t stored;
                    std::memcpy(&stored, at, 4);
                    const std::int64_t wide = stored;
                    if (wide < 0) out += '-';
                    const auto n = static_cast<std::size_t>(
                        std::to_chars(digits, digits + sizeof digits, wide < 0 ? -wide : wide).ptr - digits);
                    const auto d = static_cast<std::size_t>(f.Decimals);
                    if (d == 0) {
                        out.append(digits, n);
                    } else if (n <= d) {
                        out += "0.";
                        out.append(d - n, '0');
                        out.append(digits, n);
                    } else {
                        out.append(digits, n - d);
                        out += '.';
                        out.append(digits + n - d, d);
                    }
                } else {
                    double value;
                    std::memcpy(&value, at, 8);
                    out.append(digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, f.Decimals).ptr);
                }
            }
            out += "\r\n";
            if (out.size() >= kTextBlock) {
                benchmark::DoNotOptimize(::write(fd, out.data(), out.size()));
                out.clear();
            }
        }
    }
    benchmark::DoNotOptimize(::write(fd, out.data(), out.size()));
    ::close(fd);
    if (!bench::PlainReplaceFile(Context().TempFolder, "PLAIN.WRK", "PLAIN.TXT")) std::abort();
}

void BM_FormatAlone(benchmark::State& state) {
    Bench& b = Data();
    const std::filesystem::path path = b.machine.Host(Context().TempFolder + "PLAIN.TXT");
    for (auto _ : state) {
        const auto start = Clock::now();
        PlainExport();
        Keep(gFormat, Seconds(Clock::now() - start));
    }
    if (gTextBytes > 0 && ReadWhole(path) != ReadWhole(b.machine.Host(TextPath()))) {
        Fail(state, "the plain export wrote another text");
    }
}

void BM_Import(benchmark::State& state) {
    Bench& b = Data();
    NoProgress none;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (ImportDatabaseText("B.ASI", Context().TempFolder, "C.043", Context().DataFolder, b.fields, 2, none) !=
            TextRun::Done) {
            Fail(state, "import");
        }
        Keep(gImport, Seconds(Clock::now() - start));
    }
    if (test::ReadDatabase("C.043") != test::ReadDatabase("B.043")) Fail(state, "the import gave other records");
}

// The plain import: the text read in blocks (an unfinished line carried to the next), each
// value parsed with from_chars into its field, the records written in blocks to a work file that
// then replaces PLAIN.043 (flushed, renamed, the folder flushed), as the engine replaces its
// database.
void PlainImport(const std::filesystem::path& path) {
    const std::vector<FieldDescriptor>& fields = Data().fields;
    r_open model("B.043", Context().DataFolder, kAccessRead);
    r_open out(model, "PLAIN.WRK", 0, Context().DataFolder);
    const std::size_t length = out.RecordLength();
    std::vector<std::uint8_t> block(length * 1000);
    std::int32_t written = 0;
    int held = 0;
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> text(kTextBlock * 2);
    std::size_t kept = 0;  // bytes of an unfinished line at the front
    for (;;) {
        const ssize_t got = ::read(fd, text.data() + kept, text.size() - kept);
        if (got <= 0) break;
        const char* p = text.data();
        const char* end = p + kept + static_cast<std::size_t>(got);
        for (;;) {
            const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (lineEnd == nullptr) break;
            std::uint8_t* record = block.data() + length * static_cast<std::size_t>(held);
            std::memset(record, 0, length);
            for (std::size_t k = 0; k < fields.size(); ++k) {
                const FieldDescriptor& f = fields[k];
                std::uint8_t* at = record + f.First - 1;
                if (f.Type == kFieldText) {
                    const char* stop;
                    if (*p == '"') {
                        ++p;
                        stop = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(lineEnd - p)));
                    } else {
                        stop = std::find_if(p, lineEnd, [](char c) { return c == ',' || c == '\r'; });
                    }
                    std::memcpy(at, p, std::min<std::size_t>(static_cast<std::size_t>(stop - p), f.Last - f.First));
                    p = stop + (*stop == '"');
                } else {
                    double value = 0;
                    p = std::from_chars(p, lineEnd, value).ptr;
                    if (f.Type == kFieldScaled32) {
                        const auto stored = static_cast<std::int32_t>(std::llround(value * bench::PlainPowerOfTen(f.Decimals)));
                        std::memcpy(at, &stored, 4);
                    } else {
                        std::memcpy(at, &value, 8);
                    }
                }
                ++p;  // the comma, or the line's carriage return
            }
            p = lineEnd + 1;
            if (++held == 1000) {
                out.WriteRecords(written + 1, block.data(), held);
                written += held;
                held = 0;
            }
        }
        kept = static_cast<std::size_t>(end - p);
        std::memmove(text.data(), p, kept);
    }
    ::close(fd);
    if (held > 0) out.WriteRecords(written + 1, block.data(), held);
    if (out.Close() != 0 || !bench::PlainReplaceFile(Context().DataFolder, "PLAIN.WRK", "PLAIN.043")) std::abort();
}

void BM_ParseAlone(benchmark::State& state) {
    Bench& b = Data();
    const std::filesystem::path path = b.machine.Host(TextPath());
    for (auto _ : state) {
        const auto start = Clock::now();
        PlainImport(path);
        Keep(gParse, Seconds(Clock::now() - start));
    }
    if (test::ReadDatabase("PLAIN.043") != test::ReadDatabase("B.043")) {
        Fail(state, "the plain import gave other records");
    }
}

// One pass of each, which also checks each plain loop's output against the engine's.
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FormatAlone)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ParseAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Rounds of one pass of each way in turn (export and plain export, then import and plain import,
// the one going first in each pair changing from round to round), each way keeping its best wall
// and CPU time.
void InTurn(int rounds) {
    Bench& b = Data();
    NoProgress none;
    const std::filesystem::path text = b.machine.Host(TextPath());
    const std::function<void()> ways[] = {
        [] {
            NoProgress progress;
            ExportDatabaseText("B.043", Context().DataFolder, TextPath(), progress);
        },
        [] { PlainExport(); },
        [&] { ImportDatabaseText("B.ASI", Context().TempFolder, "C.043", Context().DataFolder, b.fields, 2, none); },
        [&] { PlainImport(text); },
    };
    double wall[4] = {1e9, 1e9, 1e9, 1e9};
    double cpu[4] = {1e9, 1e9, 1e9, 1e9};
    for (int r = 0; r < rounds; ++r) {
        // Each pair's engine way goes first in even rounds, its plain loop in odd ones.
        const int order[2][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}};
        for (const int w : order[r % 2]) {
            const auto start = Clock::now();
            const double used = CpuSeconds();
            ways[w]();
            wall[w] = std::min(wall[w], Seconds(Clock::now() - start));
            cpu[w] = std::min(cpu[w], CpuSeconds() - used);
        }
    }
    std::printf("\n%d rounds in turn, best over %d units x %d values (text %lld bytes):\n", rounds, kUnits, kValues,
                static_cast<long long>(gTextBytes));
    for (int w = 0; w < 4; w += 2) {
        std::printf("  %s %6.0f ms (CPU %4.0f)   plain loop %6.0f ms (CPU %4.0f)   ratio %5.2f, CPU %5.2f "
                    "(goal: 2 or less)\n",
                    w == 0 ? "export" : "import", wall[w] * 1000, cpu[w] * 1000, wall[w + 1] * 1000,
                    cpu[w + 1] * 1000, wall[w] / wall[w + 1], cpu[w] / cpu[w + 1]);
    }
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using namespace qv;
    if (gFailed || gExport == 0 || gFormat == 0 || gImport == 0 || gParse == 0) {
        return 1;
    }
    InTurn(7);
    return 0;
}
