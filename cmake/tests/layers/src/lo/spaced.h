#pragma once
// Lower layer reaching up, with spaces after the hash.
#  include "hi/b.h"
