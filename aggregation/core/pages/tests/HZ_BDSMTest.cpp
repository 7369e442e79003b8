// The aggregation and single tables' foot-text page: its files by kind, lines stored upper-cased
// without trailing blank lines, blank text deleting the file, and no block file.

#include "aggregation/core/pages/HZ_BDSM.h"

#include <filesystem>

#include <gmock/gmock.h>

#include "aggregation/core/pages/tests/HzPageFixture.h"
#include "core/defpages/MemoryLines.h"
#include "testing/OtherProgram.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using test::kPara;
using test::kSing;

class HZ_BDSMTest : public test::HzPageFixture {};

TEST_F(HZ_BDSMTest, FootTextsGoToTheKindsFilesAndBlankTextsDeleteThem) {
    struct Case {
        int kind;
        std::string_view folder;
        const char* name;
    };
    for (const Case& c : {Case{40, kPara, "HZBBDS.04B"}, Case{50, kSing, "DBBBDS.002"}}) {
        SCOPED_TRACE(c.name);
        HZ_BDSM page(c.kind);
        page.Load(2, Defined(0));
        MemoryLines editor;
        page.Attach(editor);
        editor.SetLines({Gb("单位负责人: abc"), "  ", ""});
        EXPECT_EQ(page.Save(false), 0);
        EXPECT_EQ(machine.ReadFile(std::string(c.folder) + c.name), Gb("单位负责人: ABC") + "\r\n");

        HZ_BDSM again(c.kind);
        again.Load(2, Defined(0));
        EXPECT_THAT(again.Lines(), ElementsAre(Gb("单位负责人: ABC")));

        editor.SetLines({" ", "   "});
        EXPECT_EQ(page.Save(false), 0);
        EXPECT_FALSE(Exists(c.folder, c.name));
    }
    EXPECT_THAT(Said(), ElementsAre());
}

TEST_F(HZ_BDSMTest, TheBlockFileIsNeverWritten) {
    HZ_BDSM page(40);
    page.Load(1, Defined('Y'));
    MemoryLines editor;
    page.Attach(editor);
    editor.SetLines({"ABC"});
    EXPECT_EQ(page.WriteTempFile(), 0);
    EXPECT_THAT(Names(test::kTempFolder), ElementsAre());
}

// Another program that saves into the foot text file (in place or whole) or removes it after the
// page loaded it keeps its change: the page's save writes nothing and says so; its own save
// before went in.
TEST_F(HZ_BDSMTest, AChangeOfAnotherProgramSinceTheLoadIsKeptAndTheSaveRefusedSayingSo) {
    const std::string path = std::string(kPara) + "HZBBDS.04B";
    const std::filesystem::path host = machine.Host(path);
    for (const test::OtherChange way : test::kOtherChanges) {
        SCOPED_TRACE(test::OtherChangeName(way));
        machine.WriteFile(path, "FIRST\r\n");
        HZ_BDSM page(40);
        page.Load(2, Defined(0));
        MemoryLines editor;
        page.Attach(editor);
        editor.SetLines({"SECOND"});
        ASSERT_EQ(page.Save(false), 0) << "its own save went in";
        editor.SetLines({"THIRD"});
        ASSERT_TRUE(test::ChangeAsAnotherProgram(way, host, "THEIRS\r\n"));
        const std::string theirs = way == test::OtherChange::Removed ? std::string() : machine.ReadFile(path);
        (void)Said();
        EXPECT_EQ(page.Save(false), 1);
        test::ExpectOtherChangeKept(way, host, theirs, [&] { return machine.ReadFile(path); });
        EXPECT_THAT(Said(), ElementsAre(test::RefusedOverChangeText(way, path)));
    }
}

}  // namespace
}  // namespace qv
