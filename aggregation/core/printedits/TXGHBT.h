#pragma once
// Sumbrant's printed-header editor "修改打印横表头": the shared editor with the aggregation
// program's profile: the aggregation header page (1000 items), 读文件 and 写文件 through
// Sumbrant's source dialog and block prompt, its messages through ShowPrompt. The table preview
// (改横表头) and the worksheet and detail-table previews (人工调整栏宽) run it.

#include <vector>

#include "core/layout/HeaderItems.h"
#include "printing/printedits/TXGHBT.h"

namespace qv::sumbrant {

::orvenda::PrintedHeaderProfile SumbrantHeaderProfile();

class TXGHBT : public ::orvenda::TXGHBT {
public:
    explicit TXGHBT(QWidget* parent = nullptr);

    // `kind`: 30 or 50 from the table preview (30 when the first item is W and none is C), 40
    // from the worksheet and detail previews. Returns the new count when confirmed, the caller's
    // items then replaced (at most 1000); otherwise `count`, the items untouched. `flag` is
    // not used.
    int LoadAggHeader(int kind, int count, int flag, std::vector<HeaderColumnItem>& items);
};

// Makes 改横表头 of Sumbrant's table preview run this editor.
void InstallPrintedHeaderEditor();

}  // namespace qv::sumbrant
