#pragma once
// Links nothing of lo2, but its code reads a header of it.
