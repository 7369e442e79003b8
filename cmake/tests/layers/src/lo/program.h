#pragma once
// Shared code reaching into a program's own folder.
#include "own/m.h"
