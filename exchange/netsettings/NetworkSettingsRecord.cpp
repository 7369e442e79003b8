/*
 * Holds the settings as one flat block of 1460 bytes and reads or changes each field in place at
 * its fixed offset, so the file is read and written as that block without conversion. Reading
 * sorts the failures by cause and fills the caller's record only on success. Writing builds a
 * complete work file first and then lets it take the place of the old one.
 */
#include "exchange/netsettings/NetworkSettingsRecord.h"

#include <cerrno>

#include <algorithm>
#include <cstring>

#include "core/store/r_open.h"
#include "platform/files/OwnerOnly.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv::exchange {

namespace {

// Lowest byte first, whatever the host's byte order: 01 00 00 00 gives 1. Going byte by byte also
// needs no alignment of the offset.
std::int32_t ReadInt(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<std::int32_t>(v);
}

void WriteInt(std::uint8_t* p, std::int32_t value) {
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i, v >>= 8) p[i] = static_cast<std::uint8_t>(v & 0xFF);
}

// Slot 9 starts at 460 + 9 * 80 = 1180 and ends at 1260, where the password begins, so `i` must
// stay below kMaxRecipients.
SettingsText RecipientSlot(std::size_t i) { return SettingsText{net::kRecipients + i * net::kRecipientWidth, net::kRecipientWidth}; }

}  // namespace

NetworkSettingsRecord NetworkSettingsRecord::Defaults() {
    NetworkSettingsRecord r;
    for (SettingsText field : {net::kSmtpHost, net::kPop3Host, net::kIpAddress, net::kDns1, net::kDns2, net::kWins1, net::kWins2})
        r.SetText(field, "0.0.0.0");
    r.SetFlag(net::kIpHeaderCompression, true);
    r.SetFlag(net::kRemoteDefaultGateway, true);
    return r;
}

std::string NetworkSettingsRecord::Text(SettingsText field) const {
    const char* start = reinterpret_cast<const char*>(bytes_.data() + field.offset);
    const std::size_t length = strnlen(start, field.width);
    if (length < field.width) return std::string(start, length);
    // Cut from the whole field, so a character whose trail byte is the last one is dropped whole.
    return text::CutAt(std::string_view(start, field.width), field.MaxBytes());
}

void NetworkSettingsRecord::SetText(SettingsText field, std::string_view gb) {
    // A zero inside the text would end it early anyway.
    const std::string_view upToZero = gb.substr(0, std::min(gb.find('\0'), gb.size()));
    const std::string cut = text::CutAt(upToZero, field.MaxBytes());
    std::uint8_t* start = bytes_.data() + field.offset;
    // Clears the whole field first, so no tail of a longer old text remains. The cut text has at
    // most width - 1 bytes, which keeps the last byte zero.
    std::memset(start, 0, field.width);
    std::memcpy(start, cut.data(), cut.size());
}

bool NetworkSettingsRecord::Flag(std::size_t offset) const { return ReadInt(bytes_.data() + offset) == 1; }

void NetworkSettingsRecord::SetFlag(std::size_t offset, bool on) { WriteInt(bytes_.data() + offset, on ? 1 : 0); }

std::vector<std::string> NetworkSettingsRecord::Recipients() const {
    std::vector<std::string> list;
    for (std::size_t i = 0; i < kMaxRecipients; ++i) {
        std::string address = Text(RecipientSlot(i));
        if (address.empty()) break;
        list.push_back(std::move(address));
    }
    return list;
}

void NetworkSettingsRecord::SetRecipients(const std::vector<std::string>& gbAddresses) {
    // Writes all ten slots; stale addresses behind a shorter new list would otherwise be read as
    // part of it.
    for (std::size_t i = 0; i < kMaxRecipients; ++i) SetText(RecipientSlot(i), i < gbAddresses.size() ? gbAddresses[i] : std::string());
}

void NetworkSettingsRecord::TakeTcpIp(const NetworkSettingsRecord& other) {
    // Bytes 220 to 335; the mail flag at 336 is already outside.
    std::copy(other.bytes_.begin() + net::kTcpIpFirst, other.bytes_.begin() + net::kTcpIpEnd, bytes_.begin() + net::kTcpIpFirst);
}

SettingsRead ReadNetworkSettings(std::string_view folder, NetworkSettingsRecord& record) {
    r_open file;
    const int opened = file.Open(kNetworkSettingsFile, folder, kAccessRead);
    // Must come before the general error check, since only a missing file may be answered with
    // defaults.
    if (opened == -ENOENT) return SettingsRead::Missing;
    if (opened < 0) return SettingsRead::Unread;
    if (opened == 0 || !file.HoldsItsRecords() || file.RecordLength() != kNetworkSettingsLength ||
        file.RecordCount() < 1) {
        return SettingsRead::Damaged;
    }
    NetworkSettingsRecord read;
    // The record is there (the file holds its count): a read that gives nothing failed, unless
    // the record is marked absent.
    if (file.ReadRecord(1, read.Bytes().data()) != kNetworkSettingsLength) {
        return file.MarkedAbsent(1) ? SettingsRead::Damaged : SettingsRead::Unread;
    }
    record = read;
    return SettingsRead::Read;
}

bool WriteNetworkSettings(std::string_view folder, const NetworkSettingsRecord& record) {
    const std::string root(folder);
    files::ReplaceFile replace(root + std::string(kNetworkSettingsFile));
    // Restricted before any content goes in, because the record holds the password.
    if (!files::CreateOwnerOnly(replace.WorkPath())) return false;
    // r_open gets the folder separately, so the work path is passed without it.
    const std::string workName = replace.WorkPath().substr(root.size());
    {
        r_open file(workName, kModeCreate, kRecordVersion, kTypePlain, kNetworkSettingsLength, root);
        if (!file.IsOpen()) return false;
        const bool written = file.WriteRecord(1, record.Bytes().data()) == kNetworkSettingsLength;
        // Close comes first in the condition so that it runs even after a failed write; either
        // failure leaves the old file in place.
        if (file.Close() != 0 || !written) return false;
    }
    return replace.Commit();
}

}  // namespace qv::exchange
