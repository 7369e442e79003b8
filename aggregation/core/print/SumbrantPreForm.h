#pragma once
// Sumbrant's print preview "打印预览", which every table Sumbrant prints goes through: the
// shared preview with the aggregation program's profile. Enter prints the range like 打印 and Esc
// closes; 左移 and 右移 move the table by a line height; the titles' macros take the aggregation
// task's year and period; there is no unit-table entry. 改标题 edits the print's titles;
// 改横表头 runs Sumbrant's printed-header editor once one is set, and stays disabled until then.

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"
#include "printing/preview/TablePreviewForm.h"

namespace qv::sumbrant {

// Sumbrant's printed-header editor "修改打印横表头": shows `items` in `mode` (30 or 50) and,
// when the person confirms, writes the edited items back and returns true.
using PrintedHeaderEditor = std::function<bool(int mode, std::vector<HeaderColumnItem>& items)>;
// The editor 改横表头 runs; none while it is not built.
PrintedHeaderEditor& HeaderEditor();

// The mode the printed-header editor takes for `items`: 30 when the first is a row-text column
// (W), else 50, and 50 whenever a C column is among them. Every V column becomes an L column on
// the way, and stays one.
int PrintedHeaderMode(std::vector<HeaderColumnItem>& items);

class TPreForm : public TablePreviewForm {
public:
    explicit TPreForm(QWidget* parent = nullptr);

    // A table whose value row n is values[n - 1] (columns and rows beyond them print blank; no
    // values: a blank form). 1 when shown or printed.
    int PrintTableFromMemory(const TableParamRecord& record, std::span<const HeaderColumnItem> columns,
                             std::span<const HeaderRowItem> rows, const ValueRows* values, std::string_view footPath,
                             bool preview);
    // A table whose value row n is record n of the data file (a full path; empty: 15 blank rows),
    // its data columns read by `fields`; without row items the records are paged evenly, at most
    // 40 rows a page. 0, showing nothing, when the file has no records or more than 32,700.
    int PrintTableFromFile(const TableParamRecord& record, std::span<const HeaderColumnItem> columns,
                           std::span<const HeaderRowItem> rows, std::span<const FieldDescriptor> fields,
                           std::string_view dataPath, std::string_view footPath, bool preview);

    void XG_hbtClick() override;

protected:
    void FormCreate() override;
};

}  // namespace qv::sumbrant
