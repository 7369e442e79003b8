#pragma once
// What the cross-unit forms' tests share: an aggregation task of year 2004 at month 3 with its
// PARA and DATA folders, fixed table A (rows 甲 and "@乙", so two row blocks; columns 金额 over
// 本年 and 上年, then 户数), running units 单位1 .. 单位n, the value file HZBDATA.03A (or a
// period result) with unit n's cell (r, c) from 0 holding base + n * 100 + r * 10 + c, and the
// printer printing into a PDF.

#include <string>
#include <vector>

#include "aggregation/core/print/tests/SumbrantPrintFixture.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::test {

class CrossUnitTest : public SumbrantPrintTest {
protected:
    void SetUp() override {
        SumbrantPrintTest::SetUp();
        dialogs.AnswerEveryMessage(ui::mrOk);
        // The table lists read the directory of the current task only.
        Context().CurrentTaskNumber = 1;
        table = BaseTable("经营情况", 2, 3, 'N');
        table.Type = 'X';
        WriteTables({table});
        WriteColumns({ColumnItem("项目", 1, 'W', 12), ColumnItem("金额", 1, 'Z', 0), ColumnItem("本年", 2, 'F', 12, 2),
                      ColumnItem("上年", 2, 'F', 12, 2), ColumnItem("户数", 1, 'N', 8)});
        WriteRows({RowItem("甲", "1"), RowItem("@乙", "2")});
    }

    static TableParamRecord Floating() {
        TableParamRecord floating = BaseTable("浮动", 2, 3, 'N');
        floating.Type = 'F';
        return floating;
    }
    static void WriteTables(const std::vector<TableParamRecord>& tables) {
        WriteItemFile(Context().ParaFolder, "BT.HZB", kTableParamLength, tables);
    }
    static void WriteColumns(const std::vector<HeaderColumnItem>& items, char letter = 'A') {
        WriteItemFile(Context().ParaFolder, std::string("HZBHBT.04") + letter, kHeaderColumnItemLength, items);
    }
    static void WriteRows(const std::vector<HeaderRowItem>& items, char letter = 'A') {
        WriteItemFile(Context().ParaFolder, std::string("HZBZBT.04") + letter, kHeaderRowItemLength, items);
    }
    // Units 单位1 .. 单位n, with the orders given (the rest 0).
    static void WriteUnits(int n, const std::vector<int>& orders = {}) {
        std::vector<RunningUnitRecord> units;
        for (int i = 1; i <= n; ++i) {
            const int order = i <= static_cast<int>(orders.size()) ? orders[static_cast<std::size_t>(i - 1)] : 0;
            units.push_back({Gb("单位") + std::to_string(i), "U" + std::to_string(i), static_cast<std::int16_t>(order)});
        }
        ASSERT_TRUE(WriteRunningUnitFile(Context().ParaFolder, units));
    }
    static void WriteValues(int rows, int columns, int units, const std::string& name = "HZBDATA.03A", int base = 0) {
        ASSERT_EQ(AggValueFile::Fit(rows, columns, units, name, Context().DataFolder), 1);
        AggValueFile file;
        ASSERT_EQ(file.Open(name, Context().DataFolder, true), AggValueFile::State::Open);
        for (int n = 1; n <= units; ++n) {
            std::vector<double> cells;
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) cells.push_back(base + n * 100 + r * 10 + c);
            }
            ASSERT_TRUE(file.WriteUnit(n, cells));
        }
        ASSERT_TRUE(file.Close());
    }

    // The words of page `page` that are unit names ("单位" and digits), in reading order.
    std::vector<std::string> UnitWords(int page) const {
        std::vector<std::string> units;
        for (const PdfWord& word : PdfWords(pdf)) {
            if (word.page != page || word.text.rfind("单位", 0) != 0 || word.text.size() <= 6) continue;
            if (word.text[6] >= '0' && word.text[6] <= '9') units.push_back(word.text);
        }
        return units;
    }
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const ShownMessage& m : dialogs.Messages()) texts.push_back(text::ToUtf8(m.Trimmed()));
        return texts;
    }

    TableParamRecord table;
};

}  // namespace qv::test
