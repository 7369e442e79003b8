#pragma once
// "标题来源" of the aggregation program: an aggregation or single table definition takes its
// titles from any table of a per-unit or aggregation task. The shared dialog, starting on this
// program's current task and the per-unit program's current task, keeping the source's type
// letter and listing titles for period 0.

#include "core/layout/TableParamRecord.h"
#include "core/sources/TREAD_BT.h"

namespace qv::sumbrant {

class TREAD_BT : public qv::TREAD_BT {
public:
    explicit TREAD_BT(QWidget* parent = nullptr);

    // `kind` 40 (aggregation table) or 50 (single table); the dialog opens on the base tables,
    // where the titles most often come from, as the header pages' sources do. On OK the chosen
    // table's titles, report number, units, structure byte and type letter replace the
    // record's, its rows, columns and value positions stay, and the result is 1; 0, the record
    // unchanged, when cancelled or the chosen table cannot be read.
    int CopyAggTitles(int kind, TableParamRecord& record);
};

}  // namespace qv::sumbrant
