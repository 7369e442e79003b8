#pragma once
// A monthly task of 2004 (period 3) made current in a machine root, with base table A of 12
// rows and 4 columns in BT.FHB, and helpers to read the files the pages write.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/layout/TableParamRecord.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::test {

class PageFixture : public MachineRootTest {
protected:
    void SetUp() override {
        MakeUnitTaskCurrent(3);
        Context().CurrentTask.SetId = "S1";
        tableA = BaseTable("甲表", 12, 4);
        tableA.ValueA = 1;
        tableA.ReportNumber = "R01";
        WriteBaseTables({tableA});
    }
    void TearDown() override { files::FaultInjector::Clear(); }

    bool Exists(std::string_view winPath) const { return std::filesystem::exists(machine.Host(winPath)); }
    std::string Read(std::string_view winPath) const { return machine.ReadFile(winPath); }
    // The file's lines, each ended by CR LF as the pages write them (empty when missing).
    std::vector<std::string> Lines(std::string_view winPath) const {
        std::vector<std::string> lines;
        if (!Exists(winPath)) return lines;
        const std::string bytes = Read(winPath);
        std::size_t start = 0;
        for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        EXPECT_EQ(start, bytes.size()) << "every line ends in CR LF";
        return lines;
    }
    static std::string Para(std::string_view name) { return Context().ParaFolder + std::string(name); }
    static std::string Anal(std::string_view name) { return Context().AnalFolder + std::string(name); }
    static std::string Temp(std::string_view name) { return Context().TempFolder + std::string(name); }

    TableParamRecord tableA;
    MessageScript messages;
};

}  // namespace qv::test
