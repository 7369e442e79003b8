#pragma once
// What the title source dialog copies: the titles of a chosen table over the caller's table
// parameters, keeping the caller's sizes.

#include "core/blocks/SourceTasks.h"
#include "core/layout/TableParamRecord.h"

namespace qv {

// Reads table `row` of the directory of `chosenKind` and copies it over `record`, keeping the
// record's rows, columns and values A and B. When the kinds differ the type letter becomes the
// caller's ('Y' for base tables, 0 for simple tables, 'L' for estimation tables) unless
// `keepSourceType`: the aggregation program's tables keep the source's. Returns 1; 0, `record`
// unchanged, when the directory or the record cannot be read (named).
int CopyTitlesFrom(const SourceTasks& tasks, int chosenKind, int row, int callerKind, TableParamRecord& record,
                   bool keepSourceType = false);

}  // namespace qv
