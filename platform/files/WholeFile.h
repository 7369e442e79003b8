#pragma once
// A small file read whole into memory (shared reading, through the fault seam).

#include <string>
#include <string_view>

namespace qv::files {

// The bytes of the file `winPath`; false (bytes untouched) when it cannot be opened or a read
// fails.
[[nodiscard]] bool ReadWholeFile(std::string_view winPath, std::string& bytes);

}  // namespace qv::files
