#pragma once
// A file's bytes read whole around the file layer, as the tests look at what a run left: in one
// read of its size, since the sweeps read every file they watch after each step.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace qv::test {

// Nullopt when the file does not open.
inline std::optional<std::string> HostFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    std::string bytes;
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(bytes.data(), size);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    // A file still growing under another program: what followed the size read is read on.
    for (char more[4096]; in.read(more, sizeof more) || in.gcount() > 0;) bytes.append(more, static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The bytes, or none when the file does not open.
inline std::string HostFileBytesOrNone(const std::filesystem::path& path) {
    return HostFileBytes(path).value_or(std::string());
}

}  // namespace qv::test
