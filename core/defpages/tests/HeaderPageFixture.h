#pragma once
// A current task with its definition folders, the pages' messages recorded, and typing rows
// into windowless cells.

#include <string>
#include <vector>

#include "core/defpages/MemoryCells.h"
#include "core/layout/tests/LayoutFixture.h"
#include "testing/TaskFolderTest.h"
#include "platform/text/Gb2312.h"

namespace qv::test {

using Rows = std::vector<std::vector<std::string>>;

class HeaderPageFixture : public LayoutFixture {
protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        std::filesystem::create_directories(machine.Drive('C') / "QV3" / "TEMP");
    }

    // Types `rows` (UTF-8, from column 1) into the data rows, leaving the cells laid out.
    static void Type(MemoryCells& cells, const Rows& rows) {
        cells.ClearCells();
        cells.SetRowCount(static_cast<int>(rows.size()) + 1);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                cells.SetCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, Gb(rows[r][c]));
            }
        }
    }

    static Rows Read(const MemoryCells& cells, int lastCol) {
        Rows rows;
        for (int r = 1; r < cells.RowCount(); ++r) {
            std::vector<std::string> row;
            for (int c = 1; c <= lastCol; ++c) row.push_back(text::ToUtf8(cells.Cell(c, r)));
            rows.push_back(row);
        }
        return rows;
    }

    // The messages shown since the last call, UTF-8 without their padding.
    std::vector<std::string> Said() {
        std::vector<std::string> texts;
        for (const ShownMessage& shown : messages.Shown()) texts.push_back(text::ToUtf8(shown.Trimmed()));
        messages.Clear();
        return texts;
    }

    static TableParamRecord Defined(char structure, char type = 0) {
        TableParamRecord table = Table(0, 0, structure);
        table.Type = type;
        return table;
    }
};

}  // namespace qv::test
