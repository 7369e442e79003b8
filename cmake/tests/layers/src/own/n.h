#pragma once
// A program's own header using a shared one.
#include "lo/a.h"
