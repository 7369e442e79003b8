/*
 * Holds the settings record to its byte layout and its file to its rules. A record is filled
 * through the setters, written under the test machine's root, then read back twice: raw through
 * r_open against literal offsets, and through ReadNetworkSettings. Other tests break the file or
 * the write and expect the old file, or the caller's record, unchanged. The rest work on a record
 * in memory: cut texts, the recipient list, flags and the copying of the TCP/IP part.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/store/r_open.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"

namespace qv::exchange {
namespace {

constexpr std::string_view kRoot = "C:\\QV3\\";

// Takes the field's full width, zeros included, so bytes left over behind a text make a comparison
// fail.
std::string At(const NetworkSettingsRecord& r, std::size_t offset, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(r.Bytes().data() + offset), width);
}

// The expected image of a field: "2633" at width 20 is 4 characters and 16 zeros.
std::string Padded(std::string_view text, std::size_t width) {
    std::string s(text);
    s.resize(width, '\0');
    return s;
}

std::int32_t IntAt(const NetworkSettingsRecord& r, std::size_t offset) {
    std::int32_t v = 0;
    std::memcpy(&v, r.Bytes().data() + offset, 4);  // little-endian host
    return v;
}

class NetworkSettingsRecordTest : public test::MachineRootTest {
protected:
    // The folder has to exist first: WriteNetworkSettings fails on a missing one and does not make
    // it.
    void SetUp() override { EXPECT_TRUE(files::MakeFolder(std::string(kRoot))); }

    static NetworkSettingsRecord Filled() {
        NetworkSettingsRecord r = NetworkSettingsRecord::Defaults();
        r.SetText(net::kUnitName, Gb("北京市统计局"));
        r.SetText(net::kUserId, "bjtj");
        r.SetText(net::kPhoneNumber, "2633");
        r.SetFlag(net::kSpecificIp, true);
        r.SetText(net::kIpAddress, "10.1.2.3");
        r.SetText(net::kDns1, "202.96.0.133");
        r.SetFlag(net::kIpHeaderCompression, false);
        r.SetFlag(net::kUseMail, true);
        r.SetText(net::kSmtpHost, "10.0.0.25");
        r.SetText(net::kSender, "unit@bj.cn");
        r.SetRecipients({"a@tj.cn", "b@tj.cn"});
        r.SetText(net::kPassword, "secret");
        r.SetText(net::kDeviceName, "ttyS0");
        r.SetText(net::kDeviceType, "modem");
        return r;
    }
};

TEST_F(NetworkSettingsRecordTest, DefaultsOfAUnitWithoutSettings) {
    const NetworkSettingsRecord d = NetworkSettingsRecord::Defaults();
    // Compared over all 20 bytes: 7 characters of address, then 13 zeros.
    for (SettingsText f : {net::kSmtpHost, net::kPop3Host, net::kIpAddress, net::kDns1, net::kDns2, net::kWins1, net::kWins2})
        EXPECT_EQ(At(d, f.offset, f.width), Padded("0.0.0.0", 20)) << f.offset;
    EXPECT_EQ(IntAt(d, net::kIpHeaderCompression), 1);
    EXPECT_EQ(IntAt(d, net::kRemoteDefaultGateway), 1);
    EXPECT_EQ(IntAt(d, net::kSpecificIp), 0);
    EXPECT_EQ(IntAt(d, net::kSpecificNameServers), 0);
    EXPECT_EQ(IntAt(d, net::kUseMail), 0);
    EXPECT_TRUE(d.Recipients().empty());
    // Everything else zero: the unused head, the texts, the password and the device.
    for (std::size_t i : {std::size_t{0}, std::size_t{79}, std::size_t{80}, std::size_t{459}, std::size_t{460}, std::size_t{1260}, std::size_t{1459}})
        EXPECT_EQ(d.Bytes()[i], 0) << i;
}

TEST_F(NetworkSettingsRecordTest, WrittenFieldByFieldAtTheirOffsetsAndReadBack) {
    const NetworkSettingsRecord r = Filled();
    ASSERT_TRUE(WriteNetworkSettings(kRoot, r));

    // Opened as a plain record file, so the writer is judged without the help of
    // ReadNetworkSettings, which could share a mistake with it.
    r_open file(kNetworkSettingsFile, kRoot, kAccessRead);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.RecordLength(), kNetworkSettingsLength);
    EXPECT_EQ(file.RecordCount(), 1);
    EXPECT_EQ(std::string(file.Header().Version.data()), "V1.0");
    NetworkSettingsRecord raw;
    ASSERT_EQ(file.ReadRecord(1, raw.Bytes().data()), kNetworkSettingsLength);
    file.Close();

    // The offsets are written out as numbers on purpose. With the net:: constants, a moved field
    // would shift both sides of the comparison alike and files already on disk would be misread
    // unnoticed.
    EXPECT_EQ(At(raw, 80, 80), Padded(Gb("北京市统计局"), 80));
    EXPECT_EQ(At(raw, 160, 40), Padded("bjtj", 40));
    EXPECT_EQ(At(raw, 200, 20), Padded("2633", 20));
    EXPECT_EQ(IntAt(raw, 220), 1);
    EXPECT_EQ(IntAt(raw, 224), 0);
    EXPECT_EQ(At(raw, 228, 20), Padded("10.1.2.3", 20));
    EXPECT_EQ(At(raw, 248, 20), Padded("202.96.0.133", 20));
    EXPECT_EQ(At(raw, 268, 20), Padded("0.0.0.0", 20));
    EXPECT_EQ(IntAt(raw, 328), 0);
    EXPECT_EQ(IntAt(raw, 332), 1);
    EXPECT_EQ(IntAt(raw, 336), 1);
    EXPECT_EQ(At(raw, 340, 20), Padded("10.0.0.25", 20));
    EXPECT_EQ(At(raw, 380, 80), Padded("unit@bj.cn", 80));
    // Recipient slots are 80 bytes apart from 460: the second is at 540, the third at 620, and ten
    // of them end at 1260, where the password begins.
    EXPECT_EQ(At(raw, 460, 80), Padded("a@tj.cn", 80));
    EXPECT_EQ(At(raw, 540, 80), Padded("b@tj.cn", 80));
    // The empty third slot is what ends the list for Recipients().
    EXPECT_EQ(At(raw, 620, 80), Padded("", 80));
    EXPECT_EQ(At(raw, 1260, 20), Padded("secret", 20));
    EXPECT_EQ(At(raw, 1280, 80), Padded("ttyS0", 80));
    EXPECT_EQ(At(raw, 1360, 100), Padded("modem", 100));

    NetworkSettingsRecord back;
    ASSERT_EQ(ReadNetworkSettings(kRoot, back), SettingsRead::Read);
    EXPECT_EQ(back, r);
    EXPECT_EQ(back.Recipients(), (std::vector<std::string>{"a@tj.cn", "b@tj.cn"}));
}

// The record holds a password. An existing file with mode 0644 and a umask of 0 are the hardest
// start: neither the old file's mode nor the umask can bring about 0600, so the writer has to.
TEST_F(NetworkSettingsRecordTest, TheFileIsTheOwnersOnlyWhateverTheUmask) {
    machine.WriteFile("C:\\QV3\\NETLOG.QV3", "old");
    ::chmod(machine.Host("C:\\QV3\\NETLOG.QV3").c_str(), 0644);
    // The umask belongs to the whole process. The result is kept in a variable and asserted only
    // after the old mask is back, because a failing ASSERT leaves the function at once.
    const mode_t old = ::umask(0);
    const bool written = WriteNetworkSettings(kRoot, Filled());
    ::umask(old);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat(machine.Host("C:\\QV3\\NETLOG.QV3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
}

TEST_F(NetworkSettingsRecordTest, AFailedWriteLeavesTheOldFile) {
    ASSERT_TRUE(WriteNetworkSettings(kRoot, Filled()));
    const std::string before = machine.ReadFile("C:\\QV3\\NETLOG.QV3");
    // Each step of the write fails in its own round, and the file must still hold its former
    // bytes, so the new content may not touch the old file before the rename succeeds.
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        files::FaultInjector::FailNth(op, 1, true);
        // The defaults differ from the filled record on disk, so even a partial replacement would
        // show in the comparison.
        EXPECT_FALSE(WriteNetworkSettings(kRoot, NetworkSettingsRecord::Defaults())) << static_cast<int>(op);
        // Disarmed before the next round, so that a round meets only its own fault.
        files::FaultInjector::Clear();
        EXPECT_EQ(machine.ReadFile("C:\\QV3\\NETLOG.QV3"), before);
    }
    EXPECT_FALSE(WriteNetworkSettings("C:\\NOFOLDER\\", Filled()));
}

TEST_F(NetworkSettingsRecordTest, AMissingOrForeignFileLeavesTheRecordAsItWas) {
    NetworkSettingsRecord r = Filled();
    EXPECT_EQ(ReadNetworkSettings(kRoot, r), SettingsRead::Missing);
    EXPECT_EQ(r, Filled());
    {
        // A well-formed record file whose records are 1000 bytes long instead of the settings'
        // length. The block closes it before it is read.
        r_open other(kNetworkSettingsFile, kModeCreate, kRecordVersion, kTypePlain, 1000, kRoot);
        std::string record(1000, 'x');
        other.WriteRecord(1, record.data());
    }
    EXPECT_EQ(ReadNetworkSettings(kRoot, r), SettingsRead::Damaged);
    EXPECT_EQ(r, Filled());
    { r_open empty(kNetworkSettingsFile, kModeCreate, kRecordVersion, kTypePlain, kNetworkSettingsLength, kRoot); }
    // A file of the right length but without a record counts as damaged, not as missing.
    EXPECT_EQ(ReadNetworkSettings(kRoot, r), SettingsRead::Damaged);
    // Records that may be marked absent, the settings' own so marked: damage on a sound disk.
    {
        r_open flagged(kNetworkSettingsFile, kModeCreate, kRecordVersion, 20, kNetworkSettingsLength, kRoot);
        ASSERT_TRUE(flagged.IsFlagged());
        // Only record 2 is written. The settings are read from record 1, which therefore exists in
        // the file but is marked absent.
        ASSERT_EQ(flagged.WriteRecord(2, Filled().Bytes().data()), kNetworkSettingsLength);
        // A clean close shows that the file was written in full, so the refusal below comes from
        // the mark and not from a disk fault.
        ASSERT_EQ(flagged.Close(), 0);
    }
    EXPECT_EQ(ReadNetworkSettings(kRoot, r), SettingsRead::Damaged);
    EXPECT_EQ(r, Filled());
}

TEST_F(NetworkSettingsRecordTest, TextsAreCutOnCharacterBoundariesAndNeverReadPastTheirField) {
    NetworkSettingsRecord r;
    // 10 Chinese characters (20 bytes) into a 20-byte field: 9 fit with the zero.
    r.SetText(net::kPhoneNumber, Gb("一二三四五六七八九十"));
    // 19 bytes are usable and nine characters take 18. The 19th byte would be half of the tenth
    // character, so it is left out.
    EXPECT_EQ(r.Text(net::kPhoneNumber), Gb("一二三四五六七八九"));
    EXPECT_EQ(r.Bytes()[219], 0);
    // A field full to its last byte with no zero: the neighbour's bytes never join it.
    std::memset(r.Bytes().data() + 200, 'A', 20);
    // The four bytes from 220 belong to the next field.
    std::memset(r.Bytes().data() + 220, 'B', 4);
    // Twenty bytes of 'A' read as 19, for the last byte is the zero's place whatever stands in it.
    EXPECT_EQ(r.Text(net::kPhoneNumber), std::string(19, 'A'));
    // A lead byte as the 19th byte is not cut in half.
    std::memset(r.Bytes().data() + 200, 'A', 18);
    // The lead byte is the last readable one and its trail byte lies in the zero's place, so the
    // character is dropped and 18 bytes remain.
    r.Bytes()[218] = 0xB1;
    r.Bytes()[219] = 0xB1;
    EXPECT_EQ(r.Text(net::kPhoneNumber), std::string(18, 'A'));
}

TEST_F(NetworkSettingsRecordTest, RecipientsEndAtTheFirstEmptySlotAndAreAtMostTen) {
    NetworkSettingsRecord r;
    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back("u" + std::to_string(i) + "@x.cn");
    r.SetRecipients(twelve);
    EXPECT_EQ(r.Recipients(), std::vector<std::string>(twelve.begin(), twelve.begin() + 10));
    r.SetRecipients({"a@x.cn", "", "c@x.cn"});
    EXPECT_EQ(r.Recipients(), std::vector<std::string>{"a@x.cn"});
}

TEST_F(NetworkSettingsRecordTest, OnlyAOneIsAFlag) {
    NetworkSettingsRecord r;
    // 2 and -1 catch a reader that takes whatever is not zero as set; 0x01000000 is a 1 with its
    // bytes in the wrong order.
    for (std::int32_t v : {0, 2, -1, 256, 0x01000000}) {
        std::memcpy(r.Bytes().data() + net::kUseMail, &v, 4);
        EXPECT_FALSE(r.Flag(net::kUseMail)) << v;
    }
    r.SetFlag(net::kUseMail, true);
    EXPECT_TRUE(r.Flag(net::kUseMail));
}

TEST_F(NetworkSettingsRecordTest, TheTcpIpPartTravelsAlone) {
    NetworkSettingsRecord to;
    to.SetText(net::kUserId, "keep");
    to.SetFlag(net::kUseMail, true);
    to.TakeTcpIp(Filled());
    EXPECT_EQ(to.Text(net::kUserId), "keep");
    EXPECT_TRUE(to.Flag(net::kUseMail));
    EXPECT_TRUE(to.Flag(net::kSpecificIp));
    EXPECT_EQ(to.Text(net::kIpAddress), "10.1.2.3");
    EXPECT_EQ(to.Text(net::kWins2), "0.0.0.0");
    EXPECT_TRUE(to.Flag(net::kRemoteDefaultGateway));
    EXPECT_FALSE(to.Flag(net::kIpHeaderCompression));
    EXPECT_EQ(to.Text(net::kSmtpHost), "");
}

}  // namespace
}  // namespace qv::exchange
