#pragma once
// The per-unit task C:\T.QF3\ of 2004 (monthly, period 3) current, with a floppy drive A:, the
// desktop's trash under the machine root, and its analysis tables made and read by tag.

#include <gtest/gtest.h>

#include "analysis/tablemove/tests/TableMoveFiles.h"
#include "core/context/TaskContext.h"
#include "testing/FloppyDisks.h"
#include "testing/RecordingProgress.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::test {

class TableMoveFixture : public FloppyFixture {
protected:
    TableMoveFixture() { MakeUnitTaskCurrent(3); }

    static TableMoveMode Mode(int mode = kMoveEstimationTables) { return TableMoveModeOf(mode); }
    void PutTables(const std::vector<TableSpec>& tables, int mode = kMoveEstimationTables) const {
        test::PutTables(machine, tables, mode);
    }
    std::optional<std::vector<std::string>> Tags(int mode = kMoveEstimationTables) const { return test::Tags(machine, mode); }
    Folder TableFiles(int mode = kMoveEstimationTables) const { return test::TableFiles(machine, mode); }
    std::vector<std::string> TagsOnDisk(const Folder& disk, std::string_view directory = "BT.CSB") const {
        return test::TagsOnDisk(machine, disk, directory);
    }

    TrashInMachineRoot trash{machine};
    RecordingProgress progress;
};

}  // namespace qv::test
