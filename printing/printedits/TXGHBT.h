#pragma once
// Orvenda's printed-header editor "修改打印横表头": the shared editor over the per-unit header
// page (500 items), its 读文件 and 写文件 through the per-unit source dialog and block prompt.

#include <memory>
#include <string>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "printing/printedits/PrintedHeaderForm.h"

namespace orvenda {

class TXGHBT : public qv::PrintedHeaderForm {
public:
    explicit TXGHBT(QWidget* parent = nullptr);

    // `kind`: 20 or 30 from the preview (30 when the first item is a label), 10 from the
    // worksheet. Returns the new count when confirmed, the caller's items then overwritten (at
    // most 500); otherwise the count given, the items untouched.
    int Execute(int kind, int count, std::vector<qv::HeaderColumnItem>& items);

protected:
    std::unique_ptr<qv::ColumnHeaderPage> MakePage(int kind) override;
    bool PageFromSource(qv::ColumnHeaderPage& page) override;
    void PageToBlockFile(qv::ColumnHeaderPage& page) override;
    void Say(int style, const std::string& gbText) override;
};

}  // namespace orvenda
