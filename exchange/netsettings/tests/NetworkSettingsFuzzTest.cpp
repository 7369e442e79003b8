// NETLOG.QV3 from outside: damaged copies of a valid file, other record lengths, short records,
// texts without their zero and flags other than 0 and 1. The reader gives the record or leaves
// the caller's one; no field is read past its end.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/store/r_open.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "platform/files/FileInfo.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"
#include "testing/SampleSize.h"

namespace qv::exchange {
namespace {

constexpr std::string_view kRoot = "C:\\QV3\\";
constexpr std::string_view kFile = "C:\\QV3\\NETLOG.QV3";

const SettingsText kTexts[] = {net::kUnitName, net::kUserId, net::kPhoneNumber, net::kIpAddress, net::kDns1,
                               net::kDns2,     net::kWins1,  net::kWins2,       net::kSmtpHost,  net::kPop3Host,
                               net::kSender,   net::kPassword, net::kDeviceName, net::kDeviceType};

// Everything the forms read from a record, each text within its field.
void ReadEveryField(const NetworkSettingsRecord& r) {
    for (SettingsText f : kTexts) EXPECT_LE(r.Text(f).size(), f.MaxBytes()) << f.offset;
    const std::vector<std::string> to = r.Recipients();
    EXPECT_LE(to.size(), kMaxRecipients);
    for (const std::string& a : to) EXPECT_LE(a.size(), net::kRecipientWidth - 1);
    for (std::size_t flag : {net::kSpecificIp, net::kSpecificNameServers, net::kIpHeaderCompression,
                             net::kRemoteDefaultGateway, net::kUseMail})
        (void)r.Flag(flag);
}

class NetworkSettingsFuzzTest : public test::MachineRootTest {
protected:
    void SetUp() override { EXPECT_TRUE(files::MakeFolder(std::string(kRoot))); }

    // A record with every byte non-zero: no text has its zero, every flag is neither 0 nor 1.
    static NetworkSettingsRecord Full(std::uint8_t fill) {
        NetworkSettingsRecord r;
        std::memset(r.Bytes().data(), fill, r.Bytes().size());
        return r;
    }
};

TEST_F(NetworkSettingsFuzzTest, FieldsWithoutTheirZeroAndOddFlags) {
    for (std::uint8_t fill : {std::uint8_t{'A'}, std::uint8_t{0xB1}, std::uint8_t{0xFF}, std::uint8_t{0x02}}) {
        SCOPED_TRACE(fill);
        ASSERT_TRUE(WriteNetworkSettings(kRoot, Full(fill)));
        NetworkSettingsRecord r;
        ASSERT_EQ(ReadNetworkSettings(kRoot, r), SettingsRead::Read);
        ReadEveryField(r);
        EXPECT_FALSE(r.Flag(net::kUseMail));
        EXPECT_EQ(r.Recipients().size(), kMaxRecipients);
    }
}

TEST_F(NetworkSettingsFuzzTest, OtherRecordLengthsAndShortRecords) {
    for (int length : {1, 80, 1459, 1461, 2920}) {
        SCOPED_TRACE(length);
        {
            r_open f("NETLOG.QV3", kModeCreate, kRecordVersion, kTypePlain, length, kRoot);
            std::string record(static_cast<std::size_t>(length), 'Z');
            f.WriteRecord(1, record.data());
        }
        NetworkSettingsRecord r = NetworkSettingsRecord::Defaults();
        EXPECT_EQ(ReadNetworkSettings(kRoot, r), SettingsRead::Damaged);
        EXPECT_EQ(r, NetworkSettingsRecord::Defaults());
    }
    // The right length, the file cut inside record 1.
    ASSERT_TRUE(WriteNetworkSettings(kRoot, Full('Q')));
    const std::string whole = machine.ReadFile(kFile);
    for (std::size_t keep : {std::size_t{0}, std::size_t{50}, std::size_t{96}, whole.size() - 1460, whole.size() - 1}) {
        SCOPED_TRACE(keep);
        machine.WriteFile(kFile, whole.substr(0, keep));
        NetworkSettingsRecord r = NetworkSettingsRecord::Defaults();
        EXPECT_NE(ReadNetworkSettings(kRoot, r), SettingsRead::Read);
        EXPECT_EQ(r, NetworkSettingsRecord::Defaults());
    }
}

TEST_F(NetworkSettingsFuzzTest, DamagedCopiesOfAValidFile) {
    NetworkSettingsRecord valid = NetworkSettingsRecord::Defaults();
    valid.SetText(net::kUnitName, "unit");
    valid.SetRecipients({"a@b.cn", "c@d.cn"});
    ASSERT_TRUE(WriteNetworkSettings(kRoot, valid));
    const std::string bytes = machine.ReadFile(kFile);
    std::mt19937 random(37);
    const int rounds = test::SampleSize({5000, 300, 60});
    for (int round = 0; round < rounds; ++round) {
        machine.WriteFile(kFile, test::DamagedCopy(bytes, 96, random));
        NetworkSettingsRecord r = NetworkSettingsRecord::Defaults();
        const SettingsRead how = ReadNetworkSettings(kRoot, r);
        if (how != SettingsRead::Read) {
            EXPECT_EQ(r, NetworkSettingsRecord::Defaults()) << round;
        }
        ReadEveryField(r);
        // A damaged record written back and read again is the same record.
        if (how == SettingsRead::Read) {
            ASSERT_TRUE(WriteNetworkSettings(kRoot, r));
            NetworkSettingsRecord again;
            EXPECT_EQ(ReadNetworkSettings(kRoot, again), SettingsRead::Read);
            EXPECT_EQ(again, r);
        }
    }
}

}  // namespace
}  // namespace qv::exchange
