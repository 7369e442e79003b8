#pragma once
// "单表公式来源": the single-table formula page takes the audit, compute or extraction formulas
// of a single table of any aggregation task, or a text block. The shared formula source dialog
// with two tabs, no per-unit task and no double click; the tables' titles name the chosen
// aggregation task's year.

#include "core/sources/TGSLY.h"

namespace qv {
class KvlRichEdit;
}

namespace qv::sumbrant {

class TREAD_DB_GS : public TGSLY {
public:
    explicit TREAD_DB_GS(QWidget* parent = nullptr);

    // `kind` 510 (audit), 520 (compute) or 530 (extraction). Inserts the chosen formulas, one a
    // line (of a marked audit block only the formulas), into `editor` and returns 1; 0, the
    // editor untouched, when cancelled or the source cannot be read.
    int CopySingleTableFormulas(int kind, KvlRichEdit* editor);

protected:
    void FormShow() override;
    void FillSourceList() override;
};

}  // namespace qv::sumbrant
