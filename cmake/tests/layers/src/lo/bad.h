#pragma once
// Lower layer reaching up into a header of the higher one.
#include "hi/b.h"
