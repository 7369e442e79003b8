#pragma once
// Lower layer: the interface its higher layer implements may be included.
#include "hi/iface.h"
