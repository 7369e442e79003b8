#pragma once
// The letter case an edit control gives typed letters; the grid's editor and the rich edit share it.

namespace qv {

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

}  // namespace qv
