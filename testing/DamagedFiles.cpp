/*
 * Loads stored damaged inputs from a folder and makes new ones by damaging a valid file's bytes.
 * The random damage draws only on the generator passed in, so the same seed and input repeat the
 * same copies.
 */
#include "testing/DamagedFiles.h"
#include "testing/HostFileBytes.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

#include <gtest/gtest.h>

namespace qv::test {

std::vector<DamagedFile> ReadDamagedFiles(const std::filesystem::path& folder) {
    std::vector<DamagedFile> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        files.push_back({it->path().filename().string(), HostFileBytesOrNone(it->path())});
    }
    std::sort(files.begin(), files.end(), [](const DamagedFile& a, const DamagedFile& b) { return a.name < b.name; });
    // A folder that cannot be opened ends the loop at once and fails here too; the test goes on
    // with an empty list.
    EXPECT_FALSE(files.empty()) << "no damaged files in " << folder;
    return files;
}

std::string DamagedCopy(const std::string& valid, std::size_t headerSize, std::mt19937& random) {
    std::string bytes = valid;
    if (bytes.empty()) return bytes;
    const auto pick = [&](std::size_t bound) { return static_cast<std::size_t>(random() % bound); };
    // At least 1, since pick(0) would divide by zero, and never past the last byte.
    const std::size_t header = std::max<std::size_t>(1, std::min(headerSize, bytes.size()));
    switch (random() % 3) {
    case 0:
        for (int n = 1 + static_cast<int>(pick(4)); n > 0; --n) {
            const std::size_t at = random() % 4 ? pick(header) : pick(bytes.size());
            // The mask is 1 to 255, never 0, so each XOR changes the byte it hits.
            bytes[at] = static_cast<char>(bytes[at] ^ static_cast<char>(1 + pick(255)));
        }
        break;
    case 1:
        bytes.resize(pick(bytes.size() + 1));
        break;
    default: {
        static constexpr std::uint32_t kExtremes[] = {0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0x10000, 0xFFFF};
        const std::uint32_t value = random() % 2 ? kExtremes[pick(std::size(kExtremes))] : static_cast<std::uint32_t>(random());
        const std::size_t at = pick(header);
        // Low byte first: 0x10000 is written as 00 00 01 00, cut short where the bytes end.
        for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
        break;
    }
    }
    return bytes;
}

}  // namespace qv::test
