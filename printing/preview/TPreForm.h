#pragma once
// Orvenda's print preview "打印预览": the shared preview with Orvenda's entry of one
// enterprise's table under the box of its code items, and Orvenda's printed-header editor.

#include <cstdint>
#include <span>
#include <string_view>

#include "printing/preview/TablePreviewForm.h"

namespace orvenda {

class TPreForm : public qv::TablePreviewForm {
public:
    explicit TPreForm(QWidget* parent = nullptr);

    // One enterprise's table, under the box of its code items.
    int PrintUnitTable(const qv::TableParamRecord& record, std::span<const qv::HeaderColumnItem> columns,
                       bool preview, std::span<const std::uint8_t> unitRecord,
                       std::span<const qv::FieldDescriptor> unitFields, std::string_view footPath,
                       const ValueRows* values, std::span<const qv::HeaderRowItem> rows);

    // 改横表头 with Orvenda's editor (kind 30 for a table led by its row texts, else 20).
    void XG_hbtClick() override;
};

}  // namespace orvenda
