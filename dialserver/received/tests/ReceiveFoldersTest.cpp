// The receive folders: the in/out folders in their record order, else the install root's TEMP;
// a damaged list is no list.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/context/TaskContext.h"
#include "core/inout/InOutPaths.h"
#include "core/store/r_open.h"
#include "dialserver/received/ReceiveFolders.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"

namespace qv::dialserver {
namespace {

using ReceiveFoldersTest = test::MachineRootTest;

TEST_F(ReceiveFoldersTest, ReceiveFoldersInRecordOrderElseTemp) {
    Context() = TaskContext{};
    std::string fault;
    const auto ReceiveFolders = [&](std::string_view temp) { return dialserver::ReceiveFolders(temp, fault); };
    EXPECT_TRUE(files::MakeFolder("C:\\QV3\\"));
    EXPECT_EQ(ReceiveFolders("C:\\QV3\\TEMP\\"), std::vector<std::string>{"C:\\QV3\\TEMP\\"});
    ASSERT_TRUE(WriteInOutPaths({"D:\\IN\\", "E:\\X\\", "F:\\Y\\"}));
    EXPECT_EQ(ReceiveFolders("C:\\QV3\\TEMP\\"), (std::vector<std::string>{"D:\\IN\\", "E:\\X\\", "F:\\Y\\"}));
    // A path that fills its record is cut, never read past.
    {
        r_open file("BRBULJ.QV3", kModeCreate, kRecordVersion, kTypePlain, 80, "C:\\QV3\\");
        const std::string full(80, 'A');
        ASSERT_EQ(file.WriteRecord(1, full.data()), 80);
    }
    EXPECT_EQ(ReceiveFolders("C:\\QV3\\TEMP\\"), std::vector<std::string>{std::string(79, 'A')});
    EXPECT_EQ(fault, "");
    // Another record length, or short records, are no folder list, and said as damaged.
    machine.WriteFile("C:\\QV3\\BRBULJ.QV3", std::string(96, '\0') + std::string(80, 'A'));
    EXPECT_EQ(ReceiveFolders("C:\\QV3\\TEMP\\"), std::vector<std::string>{"C:\\QV3\\TEMP\\"});
    EXPECT_EQ(fault, Gb("(C:\\QV3\\BRBULJ.QV3)文件已损坏"));
    {
        r_open file("BRBULJ.QV3", kModeCreate, kRecordVersion, kTypePlain, 80, "C:\\QV3\\");
        const std::string path(80, 'B');
        file.WriteRecord(1, path.data());
        file.WriteRecord(2, path.data());
    }
    std::filesystem::resize_file(machine.Drive('C') / "QV3" / "BRBULJ.QV3", 96 + 80 + 20);
    EXPECT_EQ(ReceiveFolders("C:\\QV3\\TEMP\\"), std::vector<std::string>{"C:\\QV3\\TEMP\\"});
    EXPECT_EQ(fault, Gb("(C:\\QV3\\BRBULJ.QV3)文件已损坏"));
    // A list that did not read is no list either: said as not read, the file may be sound.
    ASSERT_TRUE(WriteInOutPaths({"D:\\IN\\"}));
    files::FaultInjector::FailNth(files::FileOp::Read, 2);
    EXPECT_EQ(ReceiveFolders("C:\\QV3\\TEMP\\"), std::vector<std::string>{"C:\\QV3\\TEMP\\"});
    files::FaultInjector::Clear();
    EXPECT_EQ(fault, Gb("C:\\QV3\\BRBULJ.QV3读文件错!"));
}

}  // namespace
}  // namespace qv::dialserver
