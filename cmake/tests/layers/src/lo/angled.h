#pragma once
// Lower layer reaching up through the include path.
#include <hi/b.h>
