#include "controls/grid/GridTypes.h"

namespace qv {

EListError::EListError(int index) : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")") {}

}  // namespace qv
