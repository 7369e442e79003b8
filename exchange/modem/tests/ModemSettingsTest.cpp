// BHDEV.QV3 as both ends of a modem call keep it: both records kept byte for byte, a damaged or
// missing file read as zero records and told apart, and a failing disk leaving the old file whole.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "core/store/r_open.h"
#include "exchange/modem/ModemSettings.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "testing/MachineRoot.h"

namespace qv::modem {
namespace {

constexpr const char* kSettingsRoot = "C:\\QV3\\";

ModemSettingsRecords SettingsOf(const std::string& device, const std::string& number) {
    ModemSettingsRecords records;
    std::memcpy(records.device.data(), device.data(), device.size());
    std::memcpy(records.number.data(), number.data(), number.size());
    return records;
}

class ModemSettingsTest : public test::MachineRootTest {
protected:
    void SetUp() override { EXPECT_TRUE(files::MakeFolder(kSettingsRoot)); }
};

TEST_F(ModemSettingsTest, BothRecordsComeBackByteForByteInTheSharedFormat) {
    ModemSettingsRecords records = SettingsOf("/dev/ttyS0", "2002");
    records.number[150] = 'x';  // bytes after the text's end are kept too
    ASSERT_TRUE(WriteModemSettings(kSettingsRoot, records));
    const ModemSettingsRecords back = ReadModemSettings(kSettingsRoot);
    EXPECT_EQ(back.device, records.device);
    EXPECT_EQ(back.number, records.number);
    EXPECT_EQ(RecordText(back.device), "/dev/ttyS0");

    const std::string bytes = machine.ReadFile("C:\\QV3\\BHDEV.QV3");
    EXPECT_EQ(bytes.size(), 96u + 2u * 200u);
    r_open file("BHDEV.QV3", kSettingsRoot, kAccessRead);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.RecordCount(), 2);
    EXPECT_EQ(file.RecordLength(), 200);
    EXPECT_EQ(file.Key(), 0);
    EXPECT_EQ(file.Header().FileType, 1);
}

// A missing file and a missing number's record are states a setup has, read as zero records; a
// file of another record length, one cut short and one that fails to read are said as such, so
// that no caller takes the number for blank and writes it over.
TEST_F(ModemSettingsTest, MissingShortOrOtherLengthFilesReadAsZeroRecordsAndSayWhy) {
    const ModemSettingsRecords zero;
    ModemSettingsRead how = ModemSettingsRead::Read;
    EXPECT_EQ(ReadModemSettings(kSettingsRoot, &how).number, zero.number);
    EXPECT_EQ(how, ModemSettingsRead::Missing);
    {
        r_open file("BHDEV.QV3", kModeCreate, kRecordVersion, kTypePlain, 120, kSettingsRoot);
        std::array<char, 120> record{};
        record[0] = 'M';
        file.WriteRecord(1, record.data());
        file.WriteRecord(2, record.data());
    }
    EXPECT_EQ(ReadModemSettings(kSettingsRoot, &how).device, zero.device);
    EXPECT_EQ(how, ModemSettingsRead::Damaged);
    {
        r_open file("BHDEV.QV3", kModeCreate, kRecordVersion, kTypePlain, 200, kSettingsRoot);
        std::array<char, 200> record{};
        record[0] = 'M';
        file.WriteRecord(1, record.data());  // the number's record is missing
    }
    const ModemSettingsRecords one = ReadModemSettings(kSettingsRoot, &how);
    EXPECT_EQ(how, ModemSettingsRead::Read);
    EXPECT_EQ(RecordText(one.device), "M");
    EXPECT_EQ(one.number, zero.number);
    // A header that promises two records over a file cut short in the second.
    ASSERT_TRUE(WriteModemSettings(kSettingsRoot, SettingsOf("A", "12345")));
    std::filesystem::resize_file(machine.Drive('C') / "QV3" / "BHDEV.QV3", 96 + 200 + 50);
    EXPECT_EQ(ReadModemSettings(kSettingsRoot, &how).device, zero.device);
    EXPECT_EQ(how, ModemSettingsRead::Damaged);
    // A file whose records may be marked absent, with the number's so marked.
    std::filesystem::remove(machine.Drive('C') / "QV3" / "BHDEV.QV3");
    {
        r_open file("BHDEV.QV3", kModeCreate, kRecordVersion, 20, kModemSettingsLength, kSettingsRoot);
        ASSERT_TRUE(file.IsFlagged());
        std::array<char, kModemSettingsLength> record{'M'};
        ASSERT_EQ(file.WriteRecord(1, record.data()), kModemSettingsLength);
        ASSERT_EQ(file.WriteRecord(3, record.data()), kModemSettingsLength);
        ASSERT_EQ(file.Close(), 0);
    }
    EXPECT_EQ(ReadModemSettings(kSettingsRoot, &how).device, zero.device);
    EXPECT_EQ(how, ModemSettingsRead::Damaged);
    // A whole file whose open or a read of it fails.
    ASSERT_TRUE(WriteModemSettings(kSettingsRoot, SettingsOf("A", "12345")));
    for (files::FileOp op : {files::FileOp::Open, files::FileOp::Read}) {
        files::FaultInjector::FailNth(op, op == files::FileOp::Open ? 1 : 2);
        const ModemSettingsRecords read = ReadModemSettings(kSettingsRoot, &how);
        files::FaultInjector::Clear();
        EXPECT_EQ(how, ModemSettingsRead::Unread) << static_cast<int>(op);
        EXPECT_EQ(read.number, zero.number) << static_cast<int>(op);
    }
}

TEST_F(ModemSettingsTest, AFailingDiskKeepsTheOldNumber) {
    ASSERT_TRUE(WriteModemSettings(kSettingsRoot, SettingsOf("OLD", "5551234")));
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const bool stored = WriteModemSettings(kSettingsRoot, SettingsOf("NEW", "999"));
            const bool fired = files::FaultInjector::Count(op) >= nth;
            files::FaultInjector::Clear();
            if (!fired) {
                EXPECT_TRUE(stored);
                ASSERT_TRUE(WriteModemSettings(kSettingsRoot, SettingsOf("OLD", "5551234")));
                break;
            }
            EXPECT_FALSE(stored) << static_cast<int>(op) << " " << nth;
            EXPECT_EQ(RecordText(ReadModemSettings(kSettingsRoot).number), "5551234") << static_cast<int>(op) << " " << nth;
        }
    }
    EXPECT_FALSE(WriteModemSettings("C:\\NOWHERE\\", SettingsOf("X", "1")));
}

}  // namespace
}  // namespace qv::modem
