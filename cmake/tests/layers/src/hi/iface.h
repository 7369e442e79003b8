#pragma once
// An interface without code, placed in the lower layer by the map.
