/*
 * Runs CheckTargetPath on a test machine with local, floppy, CD, remote and absent drives. Each
 * test hands typed texts and a mode to Expect, which checks three things at once: the returned
 * number, the text as rewritten in place, and the one message shown or none. An accepted drive
 * path returns its letter's place in the alphabet (C is 3, Q is 17), a network or outside host
 * path returns kNetworkPath, and a refusal returns 0. The modes differ in what they demand of the
 * disk: syntax mode accepts paths that are not there, while setting and unload modes can make a
 * folder.
 */
#include "core/helpers/CheckTargetPath.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class CheckTargetPathTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        fs::create_directories(machine.Drive('D') / "DATA");
        fs::create_directories(machine.Drive('C') / "QV3");
        machine.WriteFile("C:\\FILE.TXT", "x");
        machine.Drive('A');
        for (const char* folder : {"cd", "net", "share"}) fs::create_directories(machine.Root() / folder);
        // Each entry ties a drive letter to a kind and a host folder, or a share name to a host
        // folder. E is thus a CD drive and N a remote one in every test below.
        machine.WriteDrivesIni("E=cdrom:" + (machine.Root() / "cd").string() + "\nN=remote:" +
                               (machine.Root() / "net").string() + "\n\\\\SERVER\\SHARE=" +
                               (machine.Root() / "share").string() + "\n");
    }

    // Checks `typed` in `mode`; expects the result, the rewritten text and the one error message
    // (none for nullptr).
    void Expect(const std::string& typed, int mode, int result, const std::string& rewritten,
                const char* messageUtf8) {
        // Counted before the call, because one test calls Expect many times on the same dialogs:
        // only the messages of this call are to be judged.
        const std::size_t before = dialogs.Messages().size();
        // The answer has to be queued before the call, since the message is shown inside
        // CheckTargetPath.
        if (messageUtf8 != nullptr) dialogs.Answer(ui::mrOk);
        // CheckTargetPath rewrites its argument, so it gets a copy and `typed` stays as it was for
        // the failure output.
        std::string path = typed;
        EXPECT_EQ(CheckTargetPath(path, mode), result) << typed << " mode " << mode;
        EXPECT_EQ(path, rewritten) << typed << " mode " << mode;
        // An ASSERT, because back() below needs at least one message. It ends this Expect only;
        // the calling test goes on.
        ASSERT_EQ(dialogs.Messages().size(), before + (messageUtf8 != nullptr ? 1 : 0)) << typed;
        if (messageUtf8 != nullptr) {
            const test::ShownMessage& m = dialogs.Messages().back();
            std::string expected = Gb(messageUtf8);
            // The message is expected padded with blanks to 50 bytes, counted in the converted
            // text: 盘符错 is 6 bytes there, so 44 blanks follow. A text longer than that is compared
            // whole.
            expected.resize(std::max<std::size_t>(expected.size(), 50), ' ');
            EXPECT_EQ(m.text, expected) << typed << " mode " << mode << ": " << m.TextUtf8();
            EXPECT_EQ(m.icon, ui::MessageIcon::Stop);
        }
    }

    test::ScriptedDialogs dialogs;
};

// Blanks go wherever they stand, the two-byte full-width one included; runs of backslashes become
// one, letters turn upper case and a closing backslash is added. Text without a drive is placed on
// C:, so qv3\sub becomes C:\QV3\SUB\.
TEST_F(CheckTargetPathTest, NormalisesTheText) {
    const std::string fullBlank = "\xA1\xA1";
    Expect("  d:\\data\\\\out  ", kTargetSetting, 4, "D:\\DATA\\OUT\\", nullptr);
    // Setting mode does more than check: OUT was not there before the call and is made under DATA.
    EXPECT_TRUE(fs::is_directory(machine.Drive('D') / "DATA" / "OUT"));
    Expect("c:abc", kTargetSetting, 3, "C:\\ABC\\", nullptr);
    Expect("\\qv3", kTargetSyntax, 3, "C:\\QV3\\", nullptr);
    Expect("qv3\\sub", kTargetSyntax, 3, "C:\\QV3\\SUB\\", nullptr);
    Expect("c:\\" + fullBlank + "q v3\\\\\\", kTargetSyntax, 3, "C:\\QV3\\", nullptr);
    Expect("c:", kTargetSource, 3, "C:\\", nullptr);
    Expect("c:\\qv3\\", kTargetSource, 3, "C:\\QV3\\", nullptr);
    // Two-byte characters must come through the upper-casing and blank removal byte for byte.
    Expect("c:\\" + Gb("数据"), kTargetSyntax, 3, "C:\\" + Gb("数据") + "\\", nullptr);
}

// These refusals give the text back upper-cased but without the closing backslash that the later
// folder and drive refusals carry.
TEST_F(CheckTargetPathTest, RefusesBadDriveLetters) {
    Expect("", kTargetSyntax, 0, "", "盘符错");
    Expect("x", kTargetSyntax, 0, "X", "盘符错");
    Expect("v:\\data", kTargetSyntax, 0, "V:\\DATA", "盘符错");
    Expect("1:\\data", kTargetSource, 0, "1:\\DATA", "盘符错");
}

// A folder on a floppy is refused in both modes tried. A bare floppy drive is refused as a setting
// but taken as an unload target or a source.
TEST_F(CheckTargetPathTest, FloppiesTakeNoFolder) {
    Expect("a:\\x", kTargetSetting, 0, "A:\\X\\", "软盘不能包含路径");
    Expect("a:\\x", kTargetSyntax, 0, "A:\\X\\", "软盘不能包含路径");
    Expect("a:", kTargetSetting, 0, "A:\\", "路径不能建在该盘");
    Expect("a:\\", kTargetUnload, 1, "A:\\", nullptr);
    Expect("b:", kTargetSource, 2, "B:\\", nullptr);  // checked before presence: a floppy may be out
}

TEST_F(CheckTargetPathTest, NetworkPaths) {
    Expect("\\\\server\\share", kTargetSetting, kNetworkPath, "\\\\SERVER\\SHARE\\", nullptr);
    Expect("\\\\server\\\\share\\\\\\", kTargetSource, kNetworkPath, "\\\\SERVER\\SHARE\\", nullptr);
    Expect("\\\\other\\x", kTargetSource, 0, "\\\\OTHER\\X", "路径错或没有连接网络");
    // The share is there and only the folder is missing: unload mode does not make it on a network
    // path, though it does on a local drive (c:\new below).
    Expect("\\\\server\\share\\none", kTargetUnload, 0, "\\\\SERVER\\SHARE\\NONE", "路径错或没有连接网络");
    // The same unknown server that source mode refuses passes here, as syntax mode does not ask
    // whether it can be reached.
    Expect("\\\\other\\x", kTargetSyntax, kNetworkPath, "\\\\OTHER\\X\\", nullptr);
}

TEST_F(CheckTargetPathTest, DrivesThatAreNotThere) {
    Expect("q:\\x", kTargetSource, 0, "Q:\\X\\", "硬盘不存在");
    Expect("q:\\x", kTargetUnload, 0, "Q:\\X\\", "硬盘不存在");
    Expect("q:\\x", kTargetSetting, 17, "Q:\\X\\", nullptr);  // a stored setting may name it
    Expect("q:\\x", kTargetSyntax, 17, "Q:\\X\\", nullptr);
}

TEST_F(CheckTargetPathTest, FoldersByModeAndDriveKind) {
    Expect("c:\\missing", kTargetSource, 0, "C:\\MISSING\\", "路径不存在");
    Expect("c:\\new", kTargetUnload, 3, "C:\\NEW\\", nullptr);
    EXPECT_TRUE(fs::is_directory(machine.Drive('C') / "NEW"));
    Expect("c:\\no\\new", kTargetUnload, 0, "C:\\NO\\NEW\\", "路径错");
    EXPECT_FALSE(fs::exists(machine.Drive('C') / "NO"));
    // The name exists but is a file, which gets another message than a name that is not there.
    Expect("c:\\file.txt", kTargetSource, 0, "C:\\FILE.TXT\\", "路径错");
    // On the remote drive it is the mode that decides: unload refuses the missing folder, setting
    // makes it.
    Expect("n:\\new", kTargetUnload, 0, "N:\\NEW\\", "路径不存在");
    Expect("n:\\new", kTargetSetting, 14, "N:\\NEW\\", nullptr);
    EXPECT_TRUE(fs::is_directory(machine.Root() / "net" / "NEW"));
    Expect("e:\\x", kTargetSetting, 0, "E:\\X\\", "路径不能建在该盘");
    Expect("e:\\x", kTargetUnload, 0, "E:\\X\\", "不能在卸出到该盘!");
    // A CD drive is refused with a folder, yet its bare root may be stored as a setting.
    Expect("e:\\", kTargetSetting, 5, "E:\\", nullptr);
}

// A folder, or the parent of one to make, whose look-up fails may well be there: it is said as
// not read, naming it, never as missing or wrong, and nothing is made.
TEST_F(CheckTargetPathTest, AFolderThatCouldNotBeLookedUpIsSaidAsNotRead) {
    const struct {
        const char* typed;
        int mode;
        int nth;  // the look-up that fails
        const char* rewritten;
        const char* said;
    } cases[] = {
        {"d:\\data", kTargetSource, 1, "D:\\DATA\\", "D:\\DATA读文件错!"},
        {"c:\\new", kTargetUnload, 1, "C:\\NEW\\", "C:\\NEW读文件错!"},
        {"c:\\qv3\\new", kTargetUnload, 2, "C:\\QV3\\NEW\\", "C:\\QV3\\读文件错!"},
    };
    for (const auto& c : cases) {
        files::FaultInjector::Clear();
        if (c.nth == 1) {
            files::FaultInjector::FailNth(files::FileOp::Info, c.nth);
        } else {
            // The folder above cannot be looked up, however often it is asked.
            files::FaultInjector::FailAt(files::FileOp::Info, {machine.Host("C:\\QV3")});
        }
        Expect(c.typed, c.mode, 0, c.rewritten, c.said);
        files::FaultInjector::Clear();
    }
    // Both unload rows would have made their NEW folder had the failed look-up been taken for a
    // missing one.
    EXPECT_FALSE(fs::exists(machine.Drive('C') / "NEW"));
    EXPECT_FALSE(fs::exists(machine.Drive('C') / "QV3" / "NEW"));
}

TEST_F(CheckTargetPathTest, HostPaths) {
    // A host path inside a drive's folder is turned back into that drive's path, hence 4 for D.
    Expect((machine.Drive('D') / "DATA").string(), kTargetSource, 4, "D:\\DATA\\", nullptr);
    const fs::path outside = machine.Root() / "outside";
    fs::create_directories(outside);
    // A host path under no drive keeps its case and its slashes, loses the blanks at its ends and
    // gains a closing slash.
    Expect(" " + outside.string() + " ", kTargetSource, kNetworkPath, outside.string() + "/", nullptr);
    Expect(outside.string() + "/", kTargetSource, kNetworkPath, outside.string() + "/", nullptr);
    const std::string gone = (machine.Root() / "gone").string();
    Expect(gone, kTargetSource, 0, gone, "路径不存在");
    Expect(gone, kTargetSyntax, kNetworkPath, gone + "/", nullptr);
}

}  // namespace
}  // namespace qv
