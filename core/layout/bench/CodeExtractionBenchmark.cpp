// Extracting the code library of a scrambled database of 100,000 enterprises (20 code fields,
// 100 values), against the plain code for the same work: the database read through the record
// store in blocks of 256 records, each record's code fields (its first bytes) copied into a block
// of the library, written in blocks to a work file that is synced and renamed into the code
// folder. Also reading every record alone, in blocks and one record at a time as the forms do.
// Run by hand in a release build and compare the times: the extraction should stay within twice
// the plain code.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/context/TaskContext.h"
#include "core/layout/CodeExtraction.h"
#include "core/layout/DatabaseLayout.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "platform/files/DriveTable.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace {

constexpr std::int32_t kEnterprises = 100000;
constexpr int kCodeFields = 20;
constexpr int kCodeWidth = 8;
constexpr int kValues = 100;
constexpr std::string_view kName = "BENCH.04D";

// Creates the database that the benchmarks read: fields laid end to end, then records written in
// blocks of 1000. Failures throw, which main turns into exit code 1.
int WriteDatabase() {
    std::vector<qv::FieldDescriptor> fields;
    int position = 1;
    // Positions count from 1 and Last is inclusive. `position` is the next free byte, so it ends
    // one past the record length.
    auto add = [&](const std::string& name, std::uint8_t type, int width) {
        qv::FieldDescriptor field;
        field.SetName(name);
        field.Type = type;
        field.Width = static_cast<std::int16_t>(width);
        field.First = static_cast<std::uint16_t>(position);
        position += qv::FieldByteCount(type, width);
        field.Last = static_cast<std::uint16_t>(position - 1);
        fields.push_back(field);
    };
    // The code fields must come first, because BM_PlainExtraction copies them as one run from the
    // start of each record.
    for (int k = 1; k <= kCodeFields; ++k) add("Z" + std::to_string(k), qv::kFieldText, kCodeWidth);
    for (int k = 1; k <= kValues; ++k) add("V" + std::to_string(k), qv::kFieldDouble, 12);
    const int length = position - 1;
    qv::r_open database(kName, qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, length, qv::Context().DataFolder);
    if (!database.IsOpen() || database.Key() == 0 ||
        database.WriteFields(static_cast<int>(fields.size()), fields.data()) <= 0) {
        throw std::runtime_error("cannot create the benchmark database");
    }
    database.SetUserInt(qv::kDatabaseCodeFieldsUserInt, kCodeFields);
    constexpr std::int32_t kBlock = 1000;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(kBlock) * length);
    // Blocks start at 1, 1001, up to 99001 and are written full, so kEnterprises has to stay a
    // multiple of kBlock.
    for (std::int32_t a = 1; a <= kEnterprises; a += kBlock) {
        // Fills the block with digit characters, the value fields included. As a always ends in 1,
        // each block holds the same bytes, beginning '1', '8', '5'.
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>('0' + (i * 7 + a) % 10);
        if (database.WriteRecords(a, block.data(), kBlock) != kBlock) {
            throw std::runtime_error("cannot write the benchmark database");
        }
    }
    return length;
}

// Opening the file and allocating the buffer happen inside the timed loop, so their cost is part
// of the result, as in the block-reading benchmark.
void BM_ReadEveryRecord(benchmark::State& state) {
    for (auto _ : state) {
        qv::r_open database(kName, qv::Context().DataFolder, qv::kAccessRead);
        std::vector<std::uint8_t> record(database.RecordLength());
        for (std::int32_t n = 1; n <= database.RecordCount(); ++n) {
            if (database.ReadRecord(n, record.data()) != database.RecordLength()) {
                state.SkipWithError("short read");
                return;
            }
        }
        // Keeps the compiler from treating the buffer as unused, since nothing else looks at what
        // was read.
        benchmark::DoNotOptimize(record.data());
    }
}

void BM_ReadEveryRecordInBlocks(benchmark::State& state) {
    for (auto _ : state) {
        qv::r_open database(kName, qv::Context().DataFolder, qv::kAccessRead);
        std::vector<std::uint8_t> block(static_cast<std::size_t>(database.RecordLength()) * 256);
        // 100,000 records make 390 full blocks and one of 160 starting at record 99841. The last
        // call still asks for 256, which is why the check below accepts a positive count and does
        // not insist on a full block.
        for (std::int32_t a = 1; a <= database.RecordCount(); a += 256) {
            if (database.ReadRecords(a, block.data(), 256) <= 0) state.SkipWithError("the database did not read");
        }
        benchmark::DoNotOptimize(block.data());
    }
}

// The yardstick for BM_ExtractCodeLibrary: each iteration reads the field descriptors, copies the
// code part of each record into a work file and commits that file as PLAIN.04C.
void BM_PlainExtraction(benchmark::State& state) {
    for (auto _ : state) {
        qv::r_open database(kName, qv::Context().DataFolder, qv::kAccessRead);
        std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(database.FieldCount()));
        if (database.ReadFields(fields.data()) != database.FieldCount()) state.SkipWithError("the fields did not read");
        fields.resize(kCodeFields);
        // Last of the final code field is a 1-based inclusive position, so it equals the number of
        // bytes the code fields take up, and thus the library's record length.
        const std::size_t length = fields.back().Last;
        const std::size_t recordLength = database.RecordLength();
        std::vector<std::uint8_t> in(recordLength * 256);
        std::vector<std::uint8_t> out(length * 256);
        qv::files::ReplaceFile replace(qv::files::JoinWindowsPath(qv::Context().CodeFolder, "PLAIN.04C"));
        {
            // The library has a block of its own, so it is closed and destroyed before Commit
            // replaces the target with the work file.
            qv::r_open library(replace.WorkPath(), qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain,
                               static_cast<int>(length), "");
            library.WriteFields(kCodeFields, fields.data());
            for (std::int32_t a = 1; a <= database.RecordCount(); a += 256) {
                // The final block brings fewer than 256 records, so the copy and the write go by
                // `got`.
                const std::int32_t got = database.ReadRecords(a, in.data(), 256);
                for (std::int32_t r = 0; r < got; ++r) {
                    // Source steps by the database's record length and target by the shorter
                    // library length, which packs the code parts without gaps.
                    std::memcpy(out.data() + length * static_cast<std::size_t>(r),
                                in.data() + recordLength * static_cast<std::size_t>(r), length);
                }
                if (library.WriteRecords(a, out.data(), got) != got) {
                    state.SkipWithError("write");
                    return;
                }
            }
            // Checked because a failure on closing must stop the run before Commit puts the file
            // in place.
            if (library.Close() != 0) {
                state.SkipWithError("write");
                return;
            }
        }
        if (!replace.Commit()) state.SkipWithError("replace");
    }
}

// Times the program's own extraction on the same database; any result but 1 ends the benchmark
// with an error.
void BM_ExtractCodeLibrary(benchmark::State& state) {
    qv::NoProgress progress;
    for (auto _ : state) {
        if (qv::ExtractCodeLibrary(kName, progress) != 1) {
            state.SkipWithError("extraction failed");
            return;
        }
    }
}

// Real time is used since waiting for the disk does not show in CPU time.
BENCHMARK(BM_ReadEveryRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadEveryRecordInBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainExtraction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractCodeLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Sets up a temporary machine root, writes the database, runs the benchmarks and cleans up. The
// environment variable and folders come before the drive table reload, and the context's folders
// before WriteDatabase, which uses them.
int main(int argc, char** argv) {
    // A machine root of its own, removed at the end; never the home folder.
    std::string root = (std::filesystem::temp_directory_path() / "qv-bench-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in root itself, so root is the real path
    // from here on.
    if (::mkdtemp(root.data()) == nullptr) return 1;
    ::setenv("QV_MACHINE", root.c_str(), 1);
    // These match the context's folders below, with drive C as a directory named C under the root.
    for (const char* folder : {"QV3/TEMP", "B.QF3/DATA", "B.QF3/CODE"}) {
        std::filesystem::create_directories(std::filesystem::path(root) / "C" / folder);
    }
    qv::files::DriveTable::Instance().Reload();
    qv::TaskContext& context = qv::Context();
    context.CurrentYearText = "2004";
    context.CurrentTaskNumber = 1;
    context.DataFolder = "C:\\B.QF3\\DATA\\";
    context.CodeFolder = "C:\\B.QF3\\CODE\\";
    int result = 0;
    try {
        // Runs inside the try and ahead of the benchmarks, which open this database by name.
        WriteDatabase();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    // Placed after the catch, so the temporary root is removed whether the run succeeded or threw
    // a standard exception.
    std::filesystem::remove_all(root);
    return result;
}
