#pragma once
// A monthly aggregation task in period 3 on drive D for the fixed-table editor: three running
// units (the second with a bracketed remark), and in BT.HZB
//   A  X table, 3 rows x 2 columns: header 项目 (W), 行次 (L), 本月 (F, 0 decimals), 累计
//      (F, 2 decimals); rows 一、收入 ("0"), 主营 (row 1, 2 decimals), 其他 (row 2, 0), 合计
//      (row 3, 1)
//   B  X table of structure Y, 2 x 2, without a row-number column, every cell 0 decimals
//   C  an F table (not listed)
// Values are written directly: unit n's cell k of table A holds n * 10 + k.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/editor/THZBBJ.h"
#include "controls/lists/TKvlDataGrid.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "platform/files/FileInfo.h"
#include "core/context/TaskContext.h"
#include "core/formula/RuleFile.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "platform/text/Gb2312.h"
#include "testing/FormTest.h"
#include "testing/TaskListBuilder.h"

namespace qv::test {

inline constexpr std::string_view kEditPara = "D:\\T1.QH3\\PARA\\";
inline constexpr std::string_view kEditData = "D:\\T1.QH3\\DATA\\";

inline HeaderColumnItem EditColumn(const char* caption, char attrib, int dec, int width) {
    HeaderColumnItem item;
    item.Caption = Gb(caption);
    item.Layer = 1;
    item.Dec = static_cast<std::int16_t>(dec);
    item.Attrib = attrib;
    item.Width = static_cast<std::int16_t>(width);
    return item;
}

inline HeaderRowItem EditRow(const char* caption, const char* number, int dec) {
    HeaderRowItem item;
    item.Caption = Gb(caption);
    item.Number = number;
    item.Dec = static_cast<std::int16_t>(dec);
    return item;
}

class AggEditorFixture : public FormTest {
protected:
    void SetUp() override {
        for (const char* folder : {"PARA", "DATA"}) std::filesystem::create_directories(machine.Drive('D') / "T1.QH3" / folder);
        std::filesystem::create_directories(machine.Host("C:\\QV3\\TEMP\\"));
        TaskContext& c = Context();
        c.ParaFolder = kEditPara;
        c.DataFolder = kEditData;
        c.CurrentYearText = "2004";
        c.CurrentTask.PeriodKind = kPeriodMonthly;
        c.CurrentPeriod = 3;
        TableParamRecord a;
        a.MainTitle = Gb("收支表[年报]");
        a.Subtitle = Gb("收支");
        a.ReportNumber = "R01";
        a.CompilingUnit = Gb("编制处");
        a.MoneyUnit = Gb("元");
        a.Structure = 'N';
        a.Type = 'X';
        a.Rows = 3;
        a.Columns = 2;
        TableParamRecord b;
        b.MainTitle = Gb("人员表");
        b.ReportNumber = "R02";
        b.Structure = 'Y';
        b.Type = 'X';
        b.Rows = 2;
        b.Columns = 2;
        TableParamRecord c3;
        c3.MainTitle = Gb("浮动表");
        c3.Structure = 'N';
        c3.Type = 'F';
        c3.Rows = 1;
        c3.Columns = 2;
        tables = {a, b, c3};
        WriteTables();
        WriteItems(kEditPara, "HZBHBT.04A", kHeaderColumnItemLength,
                   std::vector<HeaderColumnItem>{EditColumn("项目", 'W', 0, 20), EditColumn("行次", 'L', 0, 4),
                                                 EditColumn("本月", 'F', 0, 10), EditColumn("累计", 'F', 2, 12)});
        WriteItems(kEditPara, "HZBZBT.04A", kHeaderRowItemLength,
                   std::vector<HeaderRowItem>{EditRow("一、收入", "0", 0), EditRow("#主营", "1", 2),
                                              EditRow("其他", "2", 0), EditRow("合计", "3", 1)});
        WriteItems(kEditPara, "HZBHBT.04B", kHeaderColumnItemLength,
                   std::vector<HeaderColumnItem>{EditColumn("姓名", 'W', 0, 20), EditColumn("男", 'N', 0, 8),
                                                 EditColumn("女", 'N', 0, 8)});
        WriteItems(kEditPara, "HZBZBT.04B", kHeaderRowItemLength,
                   std::vector<HeaderRowItem>{EditRow("干部", "1", 0), EditRow("工人", "2", 0)});
        std::vector<RunningUnitRecord> units = {{Gb("一厂"), "U1", 0}, {Gb("二厂[第二分厂]"), "U2", 0}, {Gb("三厂"), "U3", 0}};
        ASSERT_TRUE(WriteRunningUnitFile(kEditPara, units));
        WriteValues("HZBDATA.03A", 3, 2, 3, [](int n, int k) { return n * 10.0 + k; });
    }

    void WriteTables() { WriteItems(kEditPara, kAggregationTableDirectory, kTableParamLength, tables); }

    template <typename Cell>
    static void WriteValues(std::string_view name, int rows, int columns, int units, Cell cell) {
        // Made anew: a fit over the file there before would ask about the figures it drops.
        (void)files::RemoveFile(std::string(kEditData) + std::string(name));  // none there is as good
        ASSERT_EQ(AggValueFile::Fit(rows, columns, units, name, kEditData), 1);
        AggValueFile file;
        ASSERT_EQ(file.Open(name, kEditData, true), AggValueFile::State::Open);
        for (int n = 1; n <= units; ++n) {
            std::vector<double> cells;
            for (int k = 1; k <= rows * columns; ++k) cells.push_back(cell(n, k));
            ASSERT_TRUE(file.WriteUnit(n, cells));
        }
        ASSERT_TRUE(file.Close());
    }

    static std::vector<double> ReadValues(std::string_view name, int unit) {
        AggValueFile file;
        EXPECT_EQ(file.Open(name, kEditData, false), AggValueFile::State::Open) << name;
        std::vector<double> cells(static_cast<std::size_t>(std::max(file.Cells(), 0)));
        EXPECT_TRUE(file.ReadUnit(unit, cells)) << name;
        return cells;
    }

    // Compiles audit formulas (condition, message, cells shown) or compute formulas of table n
    // into the compiled files the editor reads.
    static void WriteAudit(int n, const std::vector<std::array<std::string, 3>>& sources) {
        AggFormulaCompiler compiler;
        ResetAggFormulaCompiler(compiler);
        LoadAggTableSizes(compiler, n, true);
        std::vector<FormulaParts> rules;
        for (const auto& source : sources) {
            std::string text = source[0];
            std::string compiled;
            ASSERT_EQ(CompileAggFormula(compiler, text, compiled, 1), 1) << source[0];
            rules.push_back({compiled, Gb(source[1].c_str()), source[2]});
        }
        ASSERT_TRUE(WriteRuleFile(std::string("HZBRLTJG.04") + static_cast<char>('A' + n - 1), kEditPara, rules));
    }
    void WriteCompute(int n, const std::vector<std::string>& sources) {
        AggFormulaCompiler compiler;
        ResetAggFormulaCompiler(compiler);
        LoadAggTableSizes(compiler, n, true);
        std::string bytes;
        for (const std::string& source : sources) {
            std::string text = source;
            std::string compiled;
            ASSERT_EQ(CompileAggFormula(compiler, text, compiled, 2), 1) << source;
            bytes += compiled + "\r\n";
        }
        machine.WriteFile(std::string(kEditPara) + "HZBCMPJG.04" + static_cast<char>('A' + n - 1), bytes);
    }

    // Opens the editor on table `table` of unit `unit`, runs `script` on it and closes it,
    // answering No to the save question when the grid was left modified.
    void Edit(int table, int unit, const std::function<void(sumbrant::THZBBJ&)>& script, std::string_view result = {}) {
        dialogs.OnForm("THZBBJ", [&](ui::TForm& f) {
            QCoreApplication::processEvents();
            auto& editor = dynamic_cast<sumbrant::THZBBJ&>(f);
            script(editor);
            if (f.isVisible() && Grid(editor).MyModify()) dialogs.Answer(ui::mrNo);
            if (f.isVisible()) f.Close();
        });
        ui::NewForm<sumbrant::THZBBJ>()->ShowAggTableEditor(table, unit, result);
    }
    static TKvlDataGrid& Grid(sumbrant::THZBBJ& f) { return Find<TKvlDataGrid>(f, "SzTable"); }
    // Types `text` into a cell as the grid's editor leaves it.
    static void Type(sumbrant::THZBBJ& f, int col, int row, const std::string& text) {
        Grid(f).SetCells(col, row, text);
        Grid(f).SetMyModify(true);
    }
    // The data cells of table A (grid columns 2 and 3 of rows 1 to 4), row by row.
    static std::vector<std::string> CellsA(sumbrant::THZBBJ& f) {
        std::vector<std::string> cells;
        for (int r = 1; r < Grid(f).RowCount(); ++r) {
            for (int c = 2; c < Grid(f).ColCount(); ++c) cells.push_back(Grid(f).GetCells(c, r));
        }
        return cells;
    }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.Messages()) texts.push_back(text::ToUtf8(m.text));
        return texts;
    }
    static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    std::vector<TableParamRecord> tables;
};

}  // namespace qv::test
