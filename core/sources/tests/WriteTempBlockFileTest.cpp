/*
 * Drives the name prompt of WriteTempBlockFile twice through scripted answers, once with OK and
 * once with Cancel. The call stores the text waiting in LSWJ under the typed name, so LSWJ has to
 * be written before each call. The F1.LST of the first round stays on disk to show that a cancel
 * leaves an earlier block alone.
 */
#include "core/sources/WriteTempBlockFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/blocks/BlockFile.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TaskFolderTest.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class WriteTempBlockFileTest : public test::TaskFolderTest {
protected:
    test::ScriptedDialogs dialogs;
};

TEST_F(WriteTempBlockFileTest, ThePromptNamesTheBlockAndCancelDropsTheWorkBlock) {
    machine.WriteFile("C:\\QV3\\TEMP\\LSWJ", "A=B\n");
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) {
        EXPECT_EQ(f.Caption(), Gb("写临时文件"));
        EXPECT_EQ(test::Text(f, "Label1"), Gb("请输入文件名:"));
        EXPECT_EQ(GET_FILE_NAME->MaxLength(), kBlockNameLength);
        // Typed in lower case; the file comes out as F1.LST.
        test::SetText(f, "Edit", "f1");
        test::Click(f, "OK");
    });
    EXPECT_EQ(WriteTempBlockFile(kTextBlockExtension), 1);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\TEMP\\F1.LST"), "A=B\n");

    machine.WriteFile("C:\\QV3\\TEMP\\LSWJ", "C=D\n");
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) { test::Click(f, "Cancel"); });
    EXPECT_EQ(WriteTempBlockFile(kTextBlockExtension), 0);
    EXPECT_FALSE(fs::exists(machine.Host("C:\\QV3\\TEMP\\LSWJ")));
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\TEMP\\F1.LST"), "A=B\n");
    EXPECT_TRUE(dialogs.Messages().empty());
}

}  // namespace
}  // namespace qv
