// The database text form against plain formatting and parsing: a database of 100,000 units (two
// code fields, 60 value fields of scaled integers and doubles of 0 to 4 decimals, a name holding
// a comma in every third unit) exported to text and the text imported again (it is in main-code
// order, so the sort finds nothing to move); in the same run a loop that formats the same values
// with std::to_chars and writes them whole, and one that reads the text whole and parses every
// value with std::from_chars. Goal: each way within twice its plain loop.
// Run by hand:  qv_database_text_bench

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/context/TaskContext.h"
#include "core/layout/FieldValue.h"
#include "core/progress/Progress.h"
#include "tables/dbmanage/DatabaseText.h"
#include "tables/dbmanage/tests/TextFixture.h"
#include "testing/MachineRoot.h"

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

void BM_Export(benchmark::State& state) {
    Bench& b = Data();
    NoProgress none;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (ExportDatabaseText("B.043", Context().DataFolder, TextPath(), none) != TextRun::Done) state.SkipWithError("export");
        Keep(gExport, Seconds(Clock::now() - start));
    }
    gTextBytes = static_cast<std::int64_t>(std::filesystem::file_size(b.machine.Host(TextPath())));
}

void BM_FormatAlone(benchmark::State& state) {
    Bench& b = Data();
    const std::filesystem::path path = b.machine.Host(Context().TempFolder + "PLAIN.TXT");
    for (auto _ : state) {
        const auto start = Clock::now();
        std::string out;
        out.reserve(static_cast<std::size_t>(gTextBytes > 0 ? gTextBytes : 64 << 20));
        char buffer[64];
        for (int u = 0; u < kUnits; ++u) {
            out += b.codes[static_cast<std::size_t>(u)];
            out += ',';
            const bool quoted = b.names[static_cast<std::size_t>(u)].find(',') != std::string::npos;
            if (quoted) out += '"';
            out += b.names[static_cast<std::size_t>(u)];
            if (quoted) out += '"';
            for (int k = 0; k < kValues; ++k) {
                out += ',';
                const auto r = std::to_chars(buffer, buffer + sizeof buffer,
                                             b.values[static_cast<std::size_t>(u) * kValues + static_cast<std::size_t>(k)],
                                             std::chars_format::fixed, k % 5);
                out.append(buffer, r.ptr);
            }
            out += "\r\n";
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(::write(fd, out.data(), out.size()));
        ::close(fd);
        Keep(gFormat, Seconds(Clock::now() - start));
    }
}

void BM_Import(benchmark::State& state) {
    Bench& b = Data();
    NoProgress none;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (ImportDatabaseText("B.ASI", Context().TempFolder, "C.043", Context().DataFolder, b.fields, 2, none) !=
            TextRun::Done) {
            state.SkipWithError("import");
        }
        Keep(gImport, Seconds(Clock::now() - start));
    }
    if (test::ReadDatabase("C.043") != test::ReadDatabase("B.043")) state.SkipWithError("the import gave other records");
}

void BM_ParseAlone(benchmark::State& state) {
    Bench& b = Data();
    const std::filesystem::path path = b.machine.Host(TextPath());
    std::vector<double> parsed(b.values.size());
    for (auto _ : state) {
        const auto start = Clock::now();
        std::string text(std::filesystem::file_size(path), '\0');
        const int fd = ::open(path.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::read(fd, text.data(), text.size()));
        ::close(fd);
        std::size_t at = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            // The code, the name (quoted when it holds a comma), then the values up to the line end.
            p = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(end - p))) + 1;
            if (*p == '"') p = static_cast<const char*>(std::memchr(p + 1, '"', static_cast<std::size_t>(end - p - 1))) + 1;
            else p = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(end - p)));
            for (int k = 0; k < kValues; ++k) {
                ++p;
                p = std::from_chars(p, end, parsed[at++]).ptr;
            }
            p += 2;
        }
        benchmark::DoNotOptimize(parsed.data());
        Keep(gParse, Seconds(Clock::now() - start));
    }
    if (parsed != b.values) state.SkipWithError("the plain parse read other values");
}

BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormatAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    using namespace qv;
    if (gExport > 0 && gFormat > 0 && gImport > 0 && gParse > 0) {
        std::printf("\nbest of 3 over %d units x %d values (text %lld bytes):\n", kUnits, kValues,
                    static_cast<long long>(gTextBytes));
        std::printf("  export  %8.0f ms   to_chars and write   %8.0f ms   ratio %5.2f (goal: 2 or less)\n",
                    gExport * 1000, gFormat * 1000, gExport / gFormat);
        std::printf("  import  %8.0f ms   read and from_chars  %8.0f ms   ratio %5.2f (goal: 2 or less)\n",
                    gImport * 1000, gParse * 1000, gImport / gParse);
    }
    return 0;
}
