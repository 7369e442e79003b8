#pragma once
// A small file read whole into memory (shared reading, through the fault seam).

#include <filesystem>
#include <string>
#include <string_view>

namespace qv::files {

// The bytes of the file `winPath`; false (bytes untouched) when it cannot be opened or a read
// fails.
[[nodiscard]] bool ReadWholeFile(std::string_view winPath, std::string& bytes);

// The same for a host path (the machine's own settings files): 0, or -errno (bytes untouched):
// -ENOENT when the file is not there, anything else when it is there but did not open or read.
[[nodiscard]] int ReadWholeHostFile(const std::filesystem::path& host, std::string& bytes);

}  // namespace qv::files
