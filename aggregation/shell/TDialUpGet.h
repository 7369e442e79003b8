#pragma once
// Sumbrant's modem window, created at start-up and kept for the run: the aggregation program's
// modem sending dialog.

#include "aggregation/core/dialup/SumbrantDialUpGet.h"

namespace qv::sumbrant {

// The window start-up creates.
extern TDialUpGet* DialUpGet;

}  // namespace qv::sumbrant
