#pragma once
// The cross-unit engines' tests: a DATA folder on drive D and the value file HZBDATA.03A of a
// table of rows x columns for `units` units, unit n's cell (r, c) from 0 holding
// n * 100 + r * 10 + c + fraction.

#include <filesystem>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "aggregation/tables/data/AggValueFile.h"
#include "testing/MachineRoot.h"

namespace qv::test {

inline constexpr std::string_view kCrossUnitData = "D:\\T1.QH3\\DATA\\";

class ValueFileTest : public MachineRootTest {
protected:
    void SetUp() override {
        machine.Drive('D');
        std::filesystem::create_directories(machine.Host(kCrossUnitData));
    }

    // Leaves the file open for reading and writing in `file`.
    void WriteValues(int rows, int columns, int units, double fraction = 0) {
        ASSERT_EQ(AggValueFile::Fit(rows, columns, units, "HZBDATA.03A", kCrossUnitData), 1);
        ASSERT_EQ(file.Open("HZBDATA.03A", kCrossUnitData, true), AggValueFile::State::Open);
        for (int n = 1; n <= units; ++n) {
            std::vector<double> cells;
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) cells.push_back(n * 100 + r * 10 + c + fraction);
            }
            ASSERT_TRUE(file.WriteUnit(n, cells));
        }
    }

    AggValueFile file;
};

}  // namespace qv::test
