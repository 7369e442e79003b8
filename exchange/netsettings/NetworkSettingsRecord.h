#pragma once
// The network and mail settings of a unit: the one 1460-byte record of NETLOG.QV3 in the install
// root, kept by the network settings form and read by the dial-up logon and the transfer dialog.
// Texts are GB2312, end with a zero byte and are zero-filled; flags are signed 32-bit, 1 = yes.
// The record also holds the saved dial-up password, so the file is readable by its owner only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::exchange {

inline constexpr std::string_view kNetworkSettingsFile = "NETLOG.QV3";
inline constexpr int kNetworkSettingsLength = 1460;
inline constexpr std::size_t kMaxRecipients = 10;

// A text field: where it starts and how many bytes it has (its zero included).
struct SettingsText {
    std::size_t offset;
    std::size_t width;
    std::size_t MaxBytes() const { return width - 1; }
};

namespace net {
inline constexpr SettingsText kUnitName{80, 80};
inline constexpr SettingsText kUserId{160, 40};
inline constexpr SettingsText kPhoneNumber{200, 20};
inline constexpr std::size_t kSpecificIp = 220;
inline constexpr std::size_t kSpecificNameServers = 224;
inline constexpr SettingsText kIpAddress{228, 20};
inline constexpr SettingsText kDns1{248, 20};
inline constexpr SettingsText kDns2{268, 20};
inline constexpr SettingsText kWins1{288, 20};
inline constexpr SettingsText kWins2{308, 20};
inline constexpr std::size_t kIpHeaderCompression = 328;
inline constexpr std::size_t kRemoteDefaultGateway = 332;
inline constexpr std::size_t kUseMail = 336;
inline constexpr SettingsText kSmtpHost{340, 20};
inline constexpr SettingsText kPop3Host{360, 20};
inline constexpr SettingsText kSender{380, 80};
inline constexpr std::size_t kRecipients = 460;  // 10 slots of 80 bytes
inline constexpr std::size_t kRecipientWidth = 80;
inline constexpr SettingsText kPassword{1260, 20};
inline constexpr SettingsText kDeviceName{1280, 80};
inline constexpr SettingsText kDeviceType{1360, 100};
// The TCP/IP part, which the TCP/IP form edits and the settings form carries over as it stands.
inline constexpr std::size_t kTcpIpFirst = 220;
inline constexpr std::size_t kTcpIpEnd = 336;
}  // namespace net

class NetworkSettingsRecord {
public:
    // All zero, as the logon form holds it before any settings were read.
    NetworkSettingsRecord() { bytes_.fill(0); }
    // The settings of a unit without NETLOG.QV3: zeros, the two server and five TCP/IP address
    // texts "0.0.0.0", header compression and the remote gateway on.
    static NetworkSettingsRecord Defaults();

    // A field's text up to its zero; a field without one gives its first width - 1 bytes, cut
    // on a character boundary, so a damaged record never reads into the next field.
    std::string Text(SettingsText field) const;
    // Stores `gb` zero-filled; a longer text is cut to width - 1 bytes on a character boundary.
    void SetText(SettingsText field, std::string_view gb);
    // A flag is set only when it holds 1.
    bool Flag(std::size_t offset) const;
    void SetFlag(std::size_t offset, bool on);

    // The recipient slots up to the first empty one, at most ten.
    std::vector<std::string> Recipients() const;
    // Fills the slots in order (at most ten, each cut as SetText cuts), the rest zero.
    void SetRecipients(const std::vector<std::string>& gbAddresses);

    // Copies the TCP/IP part (flags, five address texts, compression and gateway) from `other`.
    void TakeTcpIp(const NetworkSettingsRecord& other);

    const std::array<std::uint8_t, kNetworkSettingsLength>& Bytes() const { return bytes_; }
    std::array<std::uint8_t, kNetworkSettingsLength>& Bytes() { return bytes_; }
    friend bool operator==(const NetworkSettingsRecord&, const NetworkSettingsRecord&) = default;

private:
    std::array<std::uint8_t, kNetworkSettingsLength> bytes_;
};

enum class [[nodiscard]] SettingsRead {
    Read,     // record 1 read
    Missing,  // no NETLOG.QV3
    Damaged,  // not a record file of 1460-byte records holding record 1
    Unread,   // there, but its open or a read failed: no defaults may stand for it
};

// Reads record 1 of NETLOG.QV3 in `folder` (opened for reading, shared) into `record`; on any
// other outcome `record` is left as it was.
SettingsRead ReadNetworkSettings(std::string_view folder, NetworkSettingsRecord& record);

// Writes `record` as the one record of a new NETLOG.QV3 (version "V1.0", type code 10) in
// `folder`, through a work file readable by its owner only that replaces the old file only when
// written whole. False when it could not be written (the old file stays).
bool WriteNetworkSettings(std::string_view folder, const NetworkSettingsRecord& record);

}  // namespace qv::exchange
