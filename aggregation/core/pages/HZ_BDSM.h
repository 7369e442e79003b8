#pragma once
// The foot-text page of an aggregation table (PARA\HZBBDS.yyT) or a single table
// (SING\DBBBDS.nnn): the foot-text page of the other tables over these files. Its block file
// is never written.

#include "core/defpages/FH_BDSM.h"

namespace qv {

class HZ_BDSM : public FH_BDSM {
public:
    // `kind`: 40 or 50.
    explicit HZ_BDSM(int kind) : FH_BDSM(static_cast<DefinitionPageKind>(kind)) {}

    // The foot text goes to no block file: nothing is written, 0.
    int WriteTempFile() { return 0; }
};

}  // namespace qv
