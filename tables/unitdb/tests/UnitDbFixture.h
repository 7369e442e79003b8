#pragma once
// The sample per-unit task (testing/UnitTaskBuilder.h) with its databases, compiled audit and
// compute files written from formula sources, and the expected layout of its databases.
//
// Value numbers of the sample task: table A (2 valued rows x 3 columns, doubles) #1..#6, A(r,c)
// = #(3(r-1)+c), decimals 2 2 0 / 3 3 3; table B (2 x 2, scaled integers) #7..#10, decimals
// 0 1 / 0 1.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/database/AuditReportFile.h"
#include "core/formula/RuleFile.h"
#include "core/formula/cffx.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/store/r_open.h"
#include "platform/clock/Clock.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "tables/unitdb/BatchRuns.h"
#include "tables/unitdb/RuleStore.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/RecordingProgress.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::test {

struct AuditSource {
    std::string condition;  // source form, UTF-8
    std::string message;    // UTF-8
    std::string values;
};

// A formula of the current task compiled as the definition pages compile it.
inline std::string CompileForTask(std::string_view source, int kind) {
    cffx compiler;
    compiler.FormulaUse = kPerUnitFormulaUse;
    compiler.LoadTableParameters(0, true);
    EXPECT_EQ(compiler.LoadCodeStructure(true), 1);  // a helper with a value: no ASSERT
    std::string text(source);
    std::string out;
    EXPECT_EQ(compiler.CompileFormula(text, out, kind), 1) << source;
    return out;
}

class UnitDbTest : public MachineRootTest {
protected:
    void SetUp() override {
        MakeUnitTaskCurrent(3);
        WriteSampleUnitTask();
        expected_.resize(static_cast<std::size_t>(CountDatabaseFields(kLayoutWhole, "T")));
        expected_.resize(static_cast<std::size_t>(BuildDatabaseFields(kLayoutWhole, expected_, true, "T")));
        codeFields_ = CountDatabaseFields(kLayoutCodeFieldsOnly, "T");
    }
    void TearDown() override { files::FaultInjector::Clear(); }

    static std::string Compile(std::string_view source, int kind) { return CompileForTask(source, kind); }

    // FHBRLTJG of table n (0: inter-table) from sources.
    static void WriteAudit(int table, const std::vector<AuditSource>& rules) {
        std::vector<FormulaParts> parts;
        for (const AuditSource& rule : rules) {
            parts.push_back({Compile(Gb(rule.condition), kConditionFormula), Gb(rule.message), rule.values});
        }
        ASSERT_TRUE(WriteRuleFile(FormulaCompiledFileName(FormulaBlockKind::BaseAudit, table), Context().ParaFolder, parts));
    }

    // FHBCMPJG of table n, one compiled formula per line.
    void WriteCompute(int table, const std::vector<std::string>& sources) {
        std::vector<std::string> compiled;
        for (const std::string& source : sources) compiled.push_back(Compile(source, kComputeFormula));
        WriteCompiledCompute(table, compiled);
    }
    void WriteCompiledCompute(int table, const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines) bytes += line + "\r\n";
        machine.WriteFile(Context().ParaFolder + FormulaCompiledFileName(FormulaBlockKind::BaseCompute, table), bytes);
    }

    // Value field k (from 1) of unit n of the database `name`.
    double StoredValue(std::string_view name, int n, int k) const {
        r_open database(name, Context().DataFolder, kAccessRead);
        std::vector<FieldDescriptor> fields(static_cast<std::size_t>(database.FieldCount()));
        EXPECT_EQ(database.ReadFields(fields.data()), database.FieldCount());
        std::vector<std::uint8_t> record(database.RecordLength());
        EXPECT_GT(database.ReadRecord(n, record.data()), 0);
        return GetFieldValue(codeFields_ + k, fields, record);
    }

    static std::vector<ChosenTable> Tables(std::initializer_list<int> numbers) {
        std::vector<ChosenTable> chosen;
        r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessRead);
        for (int n : numbers) {
            ChosenTable& table = chosen.emplace_back();
            table.Table = n;
            if (n > 0) EXPECT_EQ(ReadTableParams(directory, n, table.Params), 1);
        }
        return chosen;
    }

    // A run over `name` with the task's layout; the request keeps a view of `marks`.
    BatchRequest Request(std::string_view name, std::vector<ChosenTable> tables, const std::vector<std::uint8_t>& marks = {},
                         bool markedOnly = false) const {
        BatchRequest request;
        request.Database = std::string(name);
        request.Expected = expected_;
        request.ExpectedCodeFields = codeFields_;
        request.Marks = marks;
        request.MarkedOnly = markedOnly;
        request.Tables = std::move(tables);
        return request;
    }

    static std::vector<std::string> ReportLines(const MachineRoot& machine) {
        const std::string bytes = machine.ReadFile(AuditReportFile::Path());
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < bytes.size()) {
            const std::size_t end = bytes.find("\r\n", start);
            EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
            if (end == std::string::npos) break;
            lines.push_back(text::ToUtf8(bytes.substr(start, end - start)));
            start = end + 2;
        }
        return lines;
    }

    std::vector<FieldDescriptor> expected_;
    int codeFields_ = 0;
};

}  // namespace qv::test
