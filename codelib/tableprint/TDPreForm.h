#pragma once
// The code table print "代码打印": a code library of the current task printed as a table, one
// row per unit, one column per column item of the task's code print format PARA\DMJG.PRN, each
// showing a code field, a part of it or its meaning. The print preview with an entry and a body
// of its own; everything else (set-up, paging, title, header, rules, printing) is the preview's.

#include <string>
#include <string_view>
#include <vector>

#include "codelib/ContentReference.h"
#include "core/layout/HeaderItems.h"
#include "core/store/RecordFileFormat.h"
#include "printing/preview/TPreForm.h"

namespace orvenda {

class TDPreForm : public TPreForm {
public:
    explicit TDPreForm(QWidget* parent = nullptr);
    ~TDPreForm() override;

    // Previews `library` (a name in CODE; empty: 15 blank rows under the headings). 1 when
    // shown; 0 when the task has no code structure or print format (said), the library has no
    // records or more than 32700, or a file that is there did not read (named, nothing shown).
    int PrintCodeLibrary(std::string_view library);

    int DrawPageBody() override;

private:
    // The text column item k (from 0) shows for `record`; a meaning list that did not read, or is
    // damaged, sets `meaningFault` (CodeFieldContent).
    std::string CellText(std::size_t k, const std::uint8_t* record, int recordLength, int& meaningFault);

    std::vector<qv::HeaderColumnItem> columns_;
    std::vector<qv::ContentReference> contents_;  // beside each column item
    std::vector<qv::FieldDescriptor> fields_;     // the library's code fields
    int codeFields_ = 0;
    bool hasLibrary_ = false;
};

// Fills the main window's entry for 代码表打印 with this form.
void RegisterCodeTablePrint();

}  // namespace orvenda
