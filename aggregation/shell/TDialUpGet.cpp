/*
 * Defines the modem window's pointer, null until it is assigned.
 */
#include "aggregation/shell/TDialUpGet.h"

namespace qv::sumbrant {

TDialUpGet* DialUpGet = nullptr;

}  // namespace qv::sumbrant
