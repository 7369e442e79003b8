// A library of lo whose code uses a header of lo2, which links lo.
#include "lo2/d.h"
