#pragma once
// Sumbrant's modem window, created at start-up and kept for the run. Until the aggregation
// program's modem sending dialog comes it is the per-unit program's stand-in: the connected and
// in-use marks, the status text and ResetLine, with no line ever opened.

#include "core/shell/TDialUpGet.h"

namespace qv::sumbrant {

class TDialUpGet : public orvenda::TDialUpGet {
public:
    using orvenda::TDialUpGet::TDialUpGet;
};

// The window start-up creates.
extern TDialUpGet* DialUpGet;

}  // namespace qv::sumbrant
