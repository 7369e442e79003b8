#pragma once
// Lower layer reaching up by a path from its own folder.
  # include "../hi/b.h"
