#pragma once
// A record file as an input of the read-fault sweep: its header and record sizes taken from the
// file as it lies (the data offset and record length of its header), its signature the ten
// bytes of "KVLDATALIB".

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/ReadFaultSweep.h"

namespace qv::test {

inline SweepInput RecordFileInput(const std::filesystem::path& host) {
    std::ifstream in(host, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto byte = [&](std::size_t at) { return at < bytes.size() ? static_cast<std::uint8_t>(bytes[at]) : 0u; };
    const std::size_t length = byte(17) | (byte(18) << 8);
    const std::size_t offset = byte(21) | (byte(22) << 8) | (byte(23) << 16) | (static_cast<std::size_t>(byte(24)) << 24);
    return {host, offset, length, 2, 10};
}

}  // namespace qv::test
