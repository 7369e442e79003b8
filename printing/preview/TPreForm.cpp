/*
 * Adds one unit's table and a header editor to the shared table preview. PrintUnitTable only
 * gathers its arguments for Entry, which lays them out and shows or prints the pages. XG_hbtClick
 * edits `columns_` in place and lets ColumnsEdited lay the pages out again.
 */
#include "printing/preview/TPreForm.h"

#include "platform/ui/FormRegistry.h"
#include "platform/ui/TApplication.h"
#include "printing/printedits/TXGHBT.h"

namespace orvenda {

TPreForm::TPreForm(QWidget* parent) : TablePreviewForm(parent, qv::PreviewProfile{}) {}

int TPreForm::PrintUnitTable(const qv::TableParamRecord& record, std::span<const qv::HeaderColumnItem> columns,
                             bool preview, std::span<const std::uint8_t> unitRecord,
                             std::span<const qv::FieldDescriptor> unitFields, std::string_view footPath,
                             const ValueRows* values, std::span<const qv::HeaderRowItem> rows) {
    EntryArgs args;
    args.source = Source::Unit;
    args.record = &record;
    args.columns = columns;
    args.preview = preview;
    args.unitRecord = unitRecord;
    args.unitFields = unitFields;
    args.footPath = footPath;
    args.values = values;
    args.rows = rows;
    return Entry(args);
}

void TPreForm::XG_hbtClick() {
    if (columns_.empty()) return;
    const int kind = columns_.front().Attrib == 'W' ? 30 : 20;
    // The editor is handed 'L' for 'V'; for kind 20 the loop after it turns 'L' back into 'V'.
    for (qv::HeaderColumnItem& item : columns_) {
        if (item.Attrib == 'V') item.Attrib = 'L';
    }
    auto editor = qv::ui::NewForm<TXGHBT>();
    const int count = editor->Execute(kind, static_cast<int>(columns_.size()), columns_);
    columns_.resize(static_cast<std::size_t>(count));
    if (kind == 20) {
        for (qv::HeaderColumnItem& item : columns_) {
            if (item.Attrib == 'L') item.Attrib = 'V';
        }
    }
    // The resize can move the storage the layout reads, so it gets the columns again even if the
    // edit was not confirmed.
    Pages().columns = columns_;
    if (!editor->Confirmed()) return;
    ColumnsEdited();
}

QV_REGISTER_FORM(TPreForm)

}  // namespace orvenda
