#pragma once
// "公式来源" of the aggregation program: an aggregation formula page takes formulas from a
// per-unit task's tables or code audit, an aggregation task's tables or a text block. The shared
// formula source dialog, opening on "汇 总 表" of this program's current task; audit formulas
// bring their "2:"/"3:" message lines into an audit page.

#include "core/sources/TGSLY.h"

namespace qv {
class KvlRichEdit;
}

namespace qv::sumbrant {

class TREAD_GS : public TGSLY {
public:
    explicit TREAD_GS(QWidget* parent = nullptr);

    // `kind` 410 (audit page) or 420 (compute page). Inserts the chosen formulas into `editor`
    // (over its text with "覆盖方式写入", else at the caret's line) and returns 1; 0, the editor
    // untouched, when cancelled or the source cannot be read.
    int CopyAggFormulas(int kind, KvlRichEdit* editor);
};

}  // namespace qv::sumbrant
