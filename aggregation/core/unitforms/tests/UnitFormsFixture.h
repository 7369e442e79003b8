#pragma once
// The running-unit forms' tests: two aggregation tasks of CONFIG.QVH on drive C, the first
// current, the scripted dialog seam, the one printer printing into a PDF of the machine root,
// and the current task's list written and read back.

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <QtPrintSupport/QPrinter>

#include "aggregation/core/units/RunningUnitFile.h"
#include "platform/print/PrintTarget.h"
#include "testing/Keyboard.h"
#include "aggregation/shell/tests/SumbrantFixture.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/tasks/TaskPaths.h"
#include "platform/print/SharedPrinter.h"

namespace qv::test {

class UnitFormsTest : public SumbrantTest {
protected:
    void SetUp() override {
        SumbrantTest::SetUp();
        // Notices are answered OK; every question a test asks about is queued by the test.
        dialogs.AnswerEveryMessage(ui::mrOk);
        tasks = {MakeTask("汇总甲", 'C', "HZA", 'N', "2004"), MakeTask("汇总乙", 'C', "HZB", 'N', "2004")};
        WriteAggTasks(tasks, 1, 0);
        LoadAggregationTask();
        para = Context().ParaFolder;
        otherPara = AggFolder(tasks[1], kParaPath);
        list = para + "YXDW.QVH";
        pdf = machine.Root() / "print.pdf";
        qv::print::PrintIntoFile(print::SharedPrinter(), pdf);
    }

    static RunningUnitRecord Unit(std::string_view utf8Name, std::string code, int order = 0) {
        return {Gb(utf8Name), std::move(code), static_cast<std::int16_t>(order)};
    }
    // Units "单位1" .. "单位n" with codes "U1" .. "Un".
    static std::vector<RunningUnitRecord> Numbered(int n, std::string_view stem = "单位", std::string_view code = "U") {
        std::vector<RunningUnitRecord> units;
        for (int i = 1; i <= n; ++i) {
            units.push_back({Gb(stem) + std::to_string(i), std::string(code) + std::to_string(i), 0});
        }
        return units;
    }
    void StoreUnits(const std::vector<RunningUnitRecord>& units, const std::string& folder = {}) {
        ASSERT_TRUE(WriteRunningUnitFile(folder.empty() ? para : folder, units));
    }
    std::vector<RunningUnitRecord> StoredUnits() const {
        const RunningUnitList read = ReadRunningUnitFile(para);
        EXPECT_EQ(read.State, UnitFileState::Read);
        return read.Units;
    }
    // The messages shown after the first `from` (UTF-8, without padding).
    std::vector<std::string> SaidSince(std::size_t from) const {
        const std::vector<std::string> all = Said();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }
    // The grid's data rows as (number, name, code) texts in UTF-8.
    static std::vector<std::vector<std::string>> GridRows(ParaEditGrid& grid) {
        std::vector<std::vector<std::string>> rows;
        for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
            rows.push_back({grid.GetCells(0, r), Utf8(grid.GetCells(1, r)), grid.GetCells(2, r)});
        }
        return rows;
    }

    std::vector<TaskRecord> tasks;
    std::string para, otherPara, list;
    std::filesystem::path pdf;
};

}  // namespace qv::test
