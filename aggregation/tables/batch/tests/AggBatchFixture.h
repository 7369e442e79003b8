#pragma once
// A monthly aggregation task in period 3 (the run fixture's) with TEMP, the compiled rule files
// of the batch runs made by the real compiler, and the report read back as UTF-8 lines.

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/run/tests/AggRunFixture.h"
#include "core/database/AuditReportFile.h"
#include "core/layout/HeaderItems.h"
#include "platform/text/Gb2312.h"

namespace qv::test {

// An audit rule as its page holds it: condition, text shown, operands (UTF-8).
struct BatchRule {
    std::string Condition;
    std::string Text;
    std::string Operands;
};

class AggBatchFixture : public AggRunFixture {
protected:
    void SetUp() override {
        AggRunFixture::SetUp();
        std::filesystem::create_directories(machine.Host(Context().TempFolder));
    }

    static std::string Compiled(const std::string& utf8, int kind) {
        AggFormulaCompiler compiler;
        ResetAggFormulaCompiler(compiler);
        LoadAggTableSizes(compiler, 0, true);
        std::string text = Gb(utf8);
        std::string out;
        EXPECT_EQ(CompileAggFormula(compiler, text, out, kind), 1) << utf8;
        return out;
    }

    // HZBRLTJG.04<letter> ('@' for the inter-table page), three lines a rule.
    void WriteAuditRules(char letter, const std::vector<BatchRule>& rules) const {
        std::string bytes;
        for (const BatchRule& rule : rules) {
            bytes += Compiled(rule.Condition, 1) + "\r\n" + Gb(rule.Text) + "\r\n" + Gb(rule.Operands) + "\r\n";
        }
        machine.WriteFile(std::string(kRunPara) + "HZBRLTJG.04" + letter, bytes);
    }
    // HZBCMPJG.04<letter>, one compiled formula a line.
    void WriteComputeRules(char letter, const std::vector<std::string>& formulas) const {
        std::string bytes;
        for (const std::string& formula : formulas) bytes += Compiled(formula, 2) + "\r\n";
        machine.WriteFile(std::string(kRunPara) + "HZBCMPJG.04" + letter, bytes);
    }

    // A fixed table's horizontal header of `columns` F columns with `decimals` after a W column,
    // and its vertical header of `rows` rows without decimals.
    static void WriteFixedHeaders(char letter, int rows, const std::vector<int>& decimals) {
        std::vector<HeaderColumnItem> columns{{"W", 1, 0, 'W', 20}};
        for (int d : decimals) columns.push_back({"C", 1, static_cast<std::int16_t>(d), 'F', 10});
        WriteItems(kRunPara, std::string("HZBHBT.04") + letter, kHeaderColumnItemLength, columns);
        std::vector<HeaderRowItem> items;
        for (int r = 1; r <= rows; ++r) items.push_back({"R", std::to_string(r), 0, 0});
        WriteItems(kRunPara, std::string("HZBZBT.04") + letter, kHeaderRowItemLength, items);
    }

    // An F table's horizontal header: a W and an L column, then `decimals.size()` F columns.
    static void WriteFloatingColumns(char letter, const std::vector<int>& decimals) {
        std::vector<HeaderColumnItem> columns{{"W", 1, 0, 'W', 20}, {"L", 1, 0, 'L', 4}};
        for (int d : decimals) columns.push_back({"C", 1, static_cast<std::int16_t>(d), 'F', 10});
        WriteItems(kRunPara, std::string("HZBHBT.04") + letter, kHeaderColumnItemLength, columns);
    }

    // An F table's row header of (text, level, child count).
    static void WriteFloatingHeader(char letter, const std::vector<std::tuple<std::string, int, int>>& items) {
        std::vector<HeaderRowItem> rows;
        for (const auto& [text, level, children] : items) {
            HeaderRowItem item;
            item.Caption = Gb(text);
            item.Number = std::to_string(level);
            item.Dec = static_cast<std::int16_t>(children);
            rows.push_back(item);
        }
        WriteItems(kRunPara, std::string("HZBZBTF.04") + letter, kHeaderRowItemLength, rows);
    }

    std::vector<std::string> ReportLines() const {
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
    bool ReportExists() const {
        return std::filesystem::exists(machine.Host(AuditReportFile::Path()));
    }
};

}  // namespace qv::test
