#pragma once
// The upload tests' task: the run fixture's monthly task in period 3 on drive D with a 2 x 3
// fixed table A, a floating table B (F, 2 values), a C table C (3 values) and an undefined D,
// three running units with values of their own, and an outside folder D:\OUT\ to carry files to.

#include <filesystem>
#include <string>
#include <vector>

#include "aggregation/tables/run/tests/AggRunFixture.h"
#include "aggregation/tables/upload/UploadSet.h"
#include "testing/FolderBytes.h"

namespace qv::test {

inline constexpr std::string_view kUploadOut = "D:\\OUT\\";

class UploadFixture : public AggRunFixture {
protected:
    void SetUp() override {
        AggRunFixture::SetUp();
        Context().CurrentTask.FolderId = "T2001";
        std::filesystem::create_directories(machine.Host(kUploadOut));
        WriteTables({{'X', 2, 3}, {'F', 1, 2}, {'C', 3, 1}, {0, 0, 0}});
        WriteUnits(3);
        WriteFixed("HZBDATA.03A", 2, 3, 3, [](int n) { return UnitCells(n); });
        for (int n = 1; n <= 3; ++n) {
            WriteFloating(FloatingTableFile::Name('F', n, 3, 'B'), 'F', 2,
                          {{-1, "G1", {n * 1.0, 2}}, {1, "E" + std::to_string(n), {n * 1.0, 2}}});
        }
        WriteFloating("HZBC002.03C", 'C', 3, {{-1, "C1", {1, 2, 3}}});
    }

    static std::vector<double> UnitCells(int n) {
        std::vector<double> cells;
        for (int i = 1; i <= 6; ++i) cells.push_back(n * 10 + i + 0.25);
        return cells;
    }
    static std::vector<UploadUnit> Units(const std::vector<int>& numbers) {
        std::vector<UploadUnit> units;
        for (int n : numbers) units.push_back({n, Gb("单位") + std::to_string(n), "U" + std::to_string(n)});
        return units;
    }
    std::string Out(std::string_view name) const { return machine.ReadFile(std::string(kUploadOut) + std::string(name)); }
    bool OutExists(std::string_view name) const {
        return std::filesystem::exists(machine.Host(std::string(kUploadOut) + std::string(name)));
    }
    // DATA\DATA\ (a send's staging) or a produce run's work folder is in DATA.
    bool StagingExists() const {
        return std::filesystem::exists(machine.Host(std::string(kRunData) + "DATA")) ||
               !WorkFilesIn(machine, std::string(kRunData)).empty();
    }
};

}  // namespace qv::test
