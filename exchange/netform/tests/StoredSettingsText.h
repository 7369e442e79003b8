#pragma once
// The texts of NETLOG.QV3 as stored, decoded from its bytes around the file layer, for the
// sweeps of the forms that write it: a sweep's faults must not reach the reading of a run's result.

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/store/RecordFileFormat.h"
#include "core/store/Scramble.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"

namespace qv::test {

// The account, number, address and password of record 1, or "-" when no whole record is there.
inline std::string StoredSettingsText(const std::string& bytes) {
    if (bytes.size() < static_cast<std::size_t>(kRecordHeaderSize)) return "-";
    const RecordFileHeader header = RecordFileHeader::Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()));
    exchange::NetworkSettingsRecord r;
    if (header.DataOffset < 0 || bytes.size() < static_cast<std::size_t>(header.DataOffset) + r.Bytes().size()) return "-";
    std::copy_n(bytes.begin() + header.DataOffset, r.Bytes().size(), r.Bytes().begin());
    RecordScramble(header.Key).UnscrambleRecords(r.Bytes().data(), static_cast<int>(r.Bytes().size()), 1);
    return r.Text(exchange::net::kUserId) + "|" + r.Text(exchange::net::kPhoneNumber) + "|" + r.Text(exchange::net::kIpAddress) + "|" +
           r.Text(exchange::net::kPassword);
}

}  // namespace qv::test
