#pragma once
// The damaged files a library keeps on disk for each format it reads, in its
// tests/corpus/<format>/ folder, replayed through the reader on every run beside the seeded
// loops. A file that once broke a reader goes there and is replayed from then on.
//
//   for (const test::DamagedFile& file : test::DamagedFiles("hxc")) { SCOPED_TRACE(file.name); ... }

#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

struct DamagedFile {
    std::string name;
    std::string bytes;
};

// Every file in `folder`, in name order; fails the test when there is none.
std::vector<DamagedFile> ReadDamagedFiles(const std::filesystem::path& folder);

// One damaged copy of `valid` for a seeded loop: a few bytes changed (mostly within the first
// `headerSize`), the file cut anywhere, or an extreme 32-bit value written into the header.
std::string DamagedCopy(const std::string& valid, std::size_t headerSize, std::mt19937& random);

#ifdef QV_TEST_CORPUS
// The files of tests/corpus/<format>/ of the library whose tests are being built.
inline std::vector<DamagedFile> DamagedFiles(std::string_view format) {
    return ReadDamagedFiles(std::filesystem::path(QV_TEST_CORPUS) / format);
}
#endif

}  // namespace qv::test
