/*
 * Passes table prints on to the shared preview and lets an optional editor change the columns of
 * the open print. The editor is one function shared by the whole program, looked up when a form is
 * created and again at each click. A click works out the mode, runs the editor on the form's own
 * columns, points the pages at them again and reports the edit if it was confirmed.
 */
#include "aggregation/core/print/SumbrantPreForm.h"

#include <QtWidgets/QToolButton>

#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

PrintedHeaderEditor& HeaderEditor() {
    // Built at the first call; the reference lets a caller set the editor by assigning to the
    // result.
    static PrintedHeaderEditor editor;
    return editor;
}

int PrintedHeaderMode(std::vector<HeaderColumnItem>& items) {
    // Columns W, V, N give 30 and become W, L, N; W, C gives 50, and so does an empty list.
    int mode = !items.empty() && items.front().Attrib == 'W' ? 30 : 50;
    for (HeaderColumnItem& item : items) {
        if (item.Attrib == 'V') item.Attrib = 'L';
        if (item.Attrib == 'C') mode = 50;
    }
    return mode;
}

TPreForm::TPreForm(QWidget* parent)
    : TablePreviewForm(parent, PreviewProfile{.enterPrints = true, .shiftByLine = true}) {}

void TPreForm::FormCreate() {
    TablePreviewForm::FormCreate();
    // Looked up once, so an editor set later does not enable the button of a form already created.
    XG_hbt->setEnabled(static_cast<bool>(HeaderEditor()));
}

int TPreForm::PrintTableFromMemory(const TableParamRecord& record, std::span<const HeaderColumnItem> columns,
                                   std::span<const HeaderRowItem> rows, const ValueRows* values,
                                   std::string_view footPath, bool preview) {
    return TablePreviewForm::PrintTableFromMemory(record, columns, preview, footPath, values, rows);
}

int TPreForm::PrintTableFromFile(const TableParamRecord& record, std::span<const HeaderColumnItem> columns,
                                 std::span<const HeaderRowItem> rows, std::span<const FieldDescriptor> fields,
                                 std::string_view dataPath, std::string_view footPath, bool preview) {
    return TablePreviewForm::PrintTableFromFile(record, columns, preview, fields, dataPath, footPath, rows);
}

void TPreForm::XG_hbtClick() {
    if (!HeaderEditor() || columns_.empty()) return;
    // V columns become L before the editor opens, so that change stays even when the person
    // cancels.
    const int mode = PrintedHeaderMode(columns_);
    const bool confirmed = HeaderEditor()(mode, columns_);
    // The editor may have given the items new storage.
    Pages().columns = columns_;
    if (confirmed) ColumnsEdited();
}

QV_REGISTER_FORM(TPreForm)

}  // namespace qv::sumbrant
