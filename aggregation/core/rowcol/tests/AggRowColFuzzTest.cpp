// Random and mutated row and column commands, and the damaged ones kept on disk, prepared and
// run over grids of exactly the prepared size: nothing may crash, a refusal sets one of the
// command errors, and a run gives 0, -1, 1 or a listed column or row.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aggregation/core/rowcol/THLYS.h"
#include "core/context/TaskContext.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"
#include "testing/SampleSize.h"

namespace qv {
namespace {

// RunEverywhere puts one command through both modes and two grid shapes; the tests only supply the
// texts.
class AggRowColFuzzTest : public test::MachineRootTest {
protected:
    // Gives "?" a period to stand for, as in the seed that ends in ">=?".
    void SetUp() override { Context().CurrentPeriod = 2; }

    void RunEverywhere(const std::string& command) {
        for (int mode : {1, 2}) {
            for (const auto& [rows, columns] : {std::pair{4, 3}, std::pair{12, 1}}) {
                // A new object for each combination, so no error code or prepared command is left
                // from the last.
                sumbrant::THLYS thlys;
                // Preparing upper-cases the text in place, so each round works on its own copy.
                std::string text = command;
                std::string out;
                if (sumbrant::PrepareAggRowColOperation(thlys, text, out, columns, rows, mode) != 1) {
                    const int error = thlys.Error();
                    ASSERT_TRUE(error == 0 || error == 1 || error == 7 || error == 10 || error == 28) << error;
                    continue;
                }
                // Each row is its own allocation of exactly `columns` doubles, so a memory checker
                // can catch a step past its end.
                std::vector<std::vector<double>> cells(static_cast<std::size_t>(rows),
                                                       std::vector<double>(static_cast<std::size_t>(columns), 1.5));
                std::vector<double*> pointers;
                for (auto& row : cells) pointers.push_back(row.data());
                const std::vector<std::int8_t> columnDecimals(static_cast<std::size_t>(columns), 2);
                const int result = sumbrant::ExecuteAggRowColOperation(thlys, pointers, columnDecimals, {});
                // -1 would mean the arrays do not match the prepared grid; here they do, so it
                // fails too.
                ASSERT_GE(result, 0) << command;
                ASSERT_LE(result, std::max(rows, columns)) << command;
            }
        }
    }

    // The fixed seed gives the same commands on every run, so a failure can be repeated.
    std::mt19937 random{8105};
};

TEST_F(AggRowColFuzzTest, MutatedCommands) {
    static const char* seeds[] = {
        "H3=1+2{1~3}", "L2=1*[2.5]-3{2,4~6}", "D2.3=1.1/[3]>=?", "MH1{1,2,3}", "ML1", "H4<>1&3",
        "L1=(2-3)^[2]!-[3]<=4=5",
    };
    static const char interesting[] = "HLDM{}~,=<>+-*/^!&()[].?0123456789 \x04\x05\x06";
    const int rounds = test::SampleSize({.deep = 50000, .everyday = 10000, .sanitized = 3000});
    for (int round = 0; round < rounds; ++round) {
        std::string text = seeds[random() % std::size(seeds)];
        // One to four changes. The loop stops on an empty text, because the modulo by its size
        // would divide by zero.
        for (int n = 1 + static_cast<int>(random() % 4); n > 0 && !text.empty(); --n) {
            const std::size_t at = random() % text.size();
            // Three in four characters come from the command alphabet, so many texts stay close to
            // valid; the - 1 leaves out the closing null.
            const char c = random() % 4 != 0 ? interesting[random() % (sizeof interesting - 1)]
                                             : static_cast<char>(random() % 256);
            switch (random() % 4) {
                case 0: text.insert(at, 1, c); break;
                case 1: text.erase(at, 1); break;
                case 2: text[at] = c; break;
                // Doubles up to six characters in place: "MH1{1,2,3}" at 0 becomes
                // "MH1{1,MH1{1,2,3}".
                default: text.insert(at, text.substr(at, 6)); break;
            }
        }
        RunEverywhere(text);
        // An ASSERT inside RunEverywhere leaves only that function, so the loop has to stop
        // itself.
        if (HasFatalFailure()) return;
    }
}

TEST_F(AggRowColFuzzTest, DamagedCommandsOnDisk) {
    for (const test::DamagedFile& file : test::DamagedFiles("rowcol-command")) {
        SCOPED_TRACE(file.name);
        RunEverywhere(file.bytes);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace qv
