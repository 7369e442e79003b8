#pragma once
// Single tables for the editor and the manager, in the monthly task of period 3:
//   1  fixed, structure Y, 2 value rows x 3 columns: 项目 (W), 行次 (L), 金额 (F, 2 decimals),
//      数量 (F, 0 decimals), 备注 (C, 8); rows 一、收入 ("0"), 主营 (row 1, 3 decimals),
//      其他 (row 2, 0 decimals)
//   2  floating, 2 columns: 序号 (L, an integer column), 名称 (C, 10), 金额 (F, 2 decimals)
//   3  defined but without a vertical header (incomplete)

#include <functional>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>

#include "aggregation/single/SingleFormulaFile.h"
#include "core/picklists/SingleTableFiles.h"
#include "aggregation/single/editor/TDB_BJ.h"
#include "aggregation/single/tests/SingleTableFixture.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/lists/TKvlDataGrid.h"
#include "platform/text/Gb2312.h"
#include "testing/FormTest.h"

namespace qv::test {

class SingleEditorFixture : public FormTest {
protected:
    void SetUp() override {
        MakeSingleTaskCurrent(machine);
        TableParamRecord one = SingleRecord("收支单表", 2, 3, 'Y');
        one.ReportNumber = "D01";
        one.MoneyUnit = Gb("元");
        PutSingleTable(1, one,
                       {SingleColumn("项目", 'W', 20), SingleColumn("行次", 'L', 4), SingleColumn("金额", 'F', 12, 2),
                        SingleColumn("数量", 'F', 10, 0), SingleColumn("备注", 'C', 8)},
                       {SingleRow("一、收入", "0"), SingleRow("主营", "1", 3), SingleRow("其他", "2", 0)});
        PutSingleTable(2, SingleRecord("名单", 0, 3, 'N'),
                       {SingleColumn("序号", 'L', 4), SingleColumn("名称", 'C', 10), SingleColumn("金额", 'F', 12, 2)});
        PutSingleTable(3, SingleRecord("未完", 2, 1, 'N'), {SingleColumn("项目", 'W', 20), SingleColumn("甲", 'F', 10, 2)});
    }

    // Opens result `name` of `table` in the editor, runs `script` and closes it, answering No to
    // the save question when the grid was left modified.
    void Edit(int table, const std::string& name, const std::function<void(sumbrant::TDB_BJ&)>& script) {
        dialogs.OnForm("TDB_BJ", [&](ui::TForm& f) {
            QCoreApplication::processEvents();
            auto& editor = dynamic_cast<sumbrant::TDB_BJ&>(f);
            script(editor);
            if (f.isVisible() && Visible(editor).MyModify()) dialogs.Answer(ui::mrNo);
            if (f.isVisible()) f.Close();
        });
        ui::NewForm<sumbrant::TDB_BJ>()->ShowSingleTableEditor(table, name);
    }
    static TKvlDataGrid& Fixed(sumbrant::TDB_BJ& f) { return Find<TKvlDataGrid>(f, "SzTable"); }
    static ParaEditGrid& Floating(sumbrant::TDB_BJ& f) { return Find<ParaEditGrid>(f, "DbTable"); }
    static TKvlAutoStringGrid& Visible(sumbrant::TDB_BJ& f) {
        return f.Floating() ? static_cast<TKvlAutoStringGrid&>(Floating(f)) : Fixed(f);
    }
    // Types `text` into a cell as the grid's editor leaves it.
    static void Type(TKvlAutoStringGrid& grid, int col, int row, const std::string& text) {
        grid.SetCells(col, row, text);
        grid.SetMyModify(true);
    }
    // Table 1's value cells (grid columns 2 to 4 of rows 3 and 4), row by row.
    static std::vector<std::string> CellsOne(sumbrant::TDB_BJ& f) {
        std::vector<std::string> cells;
        for (int r = 3; r <= 4; ++r) {
            for (int c = 2; c <= 4; ++c) cells.push_back(text::ToUtf8(Fixed(f).GetCells(c, r)));
        }
        return cells;
    }
    static void WriteFormulas(sumbrant::SingleFile file, int table, const std::vector<std::string>& lines) {
        ASSERT_TRUE(sumbrant::WriteSingleFormulas(std::string(kSingFolder) + sumbrant::SingleFileName(file, table), lines));
    }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs.Messages()) texts.push_back(text::ToUtf8(m.text));
        return texts;
    }
    static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

}  // namespace qv::test
