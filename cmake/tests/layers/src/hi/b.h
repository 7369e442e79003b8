#pragma once
// Higher layer using the lower one.
#include "lo/a.h"
