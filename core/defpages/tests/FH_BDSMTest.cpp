// The foot-text page: lines stored upper-cased as typed, trailing blank lines dropped, no file
// for a text of blanks, and the old file kept when the disk fails.

#include <filesystem>

#include <gmock/gmock.h>

#include "core/defpages/FH_BDSM.h"
#include "core/defpages/MemoryLines.h"
#include "core/defpages/tests/PageFixture.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

using ::testing::ElementsAre;

// Saves through a new page object each time, so only the editor and the files on disk carry over
// from one save to the next within a test.
class FH_BDSMTest : public test::PageFixture {
protected:
    // A page of `kind` for table 1 whose editor holds `lines` (UTF-8).
    int SaveText(DefinitionPageKind kind, const std::vector<std::string>& utf8Lines, bool toTemp = false) {
        FH_BDSM page(kind);
        page.Load(1, tableA);
        // Attaching shows the loaded lines in the editor, so the typed lines have to be set after
        // it or they would be replaced.
        page.Attach(editor);
        std::vector<std::string> lines;
        for (const std::string& line : utf8Lines) lines.push_back(Gb(line));
        editor.SetLines(lines);
        // The result reads differently by target: a save to the page's own file gives 0 when it
        // worked and 1 when it failed, while a save to the work block gives 1 when it worked and 0
        // when it failed.
        return page.Save(toTemp);
    }
    static std::vector<std::string> Utf8(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& line : lines) out.push_back(text::ToUtf8(line));
        return out;
    }

    MemoryLines editor;
};

TEST_F(FH_BDSMTest, EachKindKeepsItsFootTextInItsFolder) {
    struct Case {
        DefinitionPageKind kind;
        std::string path;
    } const cases[] = {
        {DefinitionPageKind::BaseTable, Para("FHBBDS.04A")},
        {DefinitionPageKind::SimpleTable, Context().JstjFolder + "JBBBDS.001"},
        {DefinitionPageKind::EstimationTable, Anal("CSBBDS.001")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SaveText(c.kind, {"单位负责人: abc", "  填表人"}), 0);
        EXPECT_EQ(Read(c.path), Gb("单位负责人: ABC\r\n  填表人\r\n")) << "blanks stay as typed, letters upper-cased";
    }
}

// A foot text that is there but does not read is said with its name, not shown as none.
TEST_F(FH_BDSMTest, AFootTextThatDoesNotReadIsSaid) {
    // The link can be opened, but reading from offset 0 fails because nothing is mapped at that
    // address. That gives a file that exists and does not read, without relying on permissions.
    std::filesystem::create_symlink("/proc/self/mem", machine.Host(Para("FHBBDS.04A")));
    // Has to come before Load, which is what raises the notice.
    messages.AcceptNotices();
    FH_BDSM page(DefinitionPageKind::BaseTable);
    page.Load(1, tableA);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{Para("FHBBDS.04A") + "读文件错!"});
}

// Only the blank tail is cut: of five typed lines whose last two are blank, three are stored, and
// a full-width space counts as blank like an ordinary one. Blank lines between texts stay, with
// their spaces.
TEST_F(FH_BDSMTest, BlankLinesAtTheEndAreNotStored) {
    struct Case {
        const char* what;
        std::vector<std::string> typed;
        std::vector<std::string> stored;
    } const cases[] = {
        {"two blank lines after three", {"a", "b", "c", "   ", "　"}, {"A", "B", "C"}},
        {"a blank line between two", {"a", "", "  ", "b"}, {"A", "", "  ", "B"}},
        {"Chinese unchanged", {"说明x"}, {"说明X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SaveText(DefinitionPageKind::BaseTable, c.typed), 0);
        EXPECT_EQ(Utf8(Lines(Para("FHBBDS.04A"))), c.stored);
        // A second page object proves that the lines come back from the disk and not from the page
        // that saved them.
        FH_BDSM reloaded(DefinitionPageKind::BaseTable);
        reloaded.Load(1, tableA);
        EXPECT_EQ(Utf8(reloaded.Lines()), c.stored);
        MemoryLines shown;
        reloaded.Attach(shown);
        std::vector<std::string> lines;
        shown.GetLines(lines);
        EXPECT_EQ(Utf8(lines), c.stored);
        EXPECT_EQ(shown.CaretLine(), 0);
    }
}

TEST_F(FH_BDSMTest, ATextOfBlanksRemovesTheFile) {
    // A stored file is needed first, otherwise its absence below would prove nothing.
    ASSERT_EQ(SaveText(DefinitionPageKind::BaseTable, {"x"}), 0);
    ASSERT_TRUE(Exists(Para("FHBBDS.04A")));
    EXPECT_EQ(SaveText(DefinitionPageKind::BaseTable, {"  ", "", "　　"}), 0);
    EXPECT_FALSE(Exists(Para("FHBBDS.04A")));
    // The file is already gone here, and a save with no lines at all still succeeds.
    EXPECT_EQ(SaveText(DefinitionPageKind::BaseTable, {}), 0) << "nothing to remove";

    // The work block likewise.
    EXPECT_EQ(SaveText(DefinitionPageKind::BaseTable, {"y"}, true), 1);
    EXPECT_EQ(Read(Temp("LSWJ")), "Y\r\n");
    EXPECT_FALSE(Exists(Para("FHBBDS.04A"))) << "the flag writes only the block";
    // The block written just above is removed by a blank text, and the result is still the 1 of
    // success.
    EXPECT_EQ(SaveText(DefinitionPageKind::BaseTable, {" "}, true), 1);
    EXPECT_FALSE(Exists(Temp("LSWJ")));
}

TEST_F(FH_BDSMTest, AFailedWriteKeepsTheOldFile) {
    ASSERT_EQ(SaveText(DefinitionPageKind::BaseTable, {"old"}), 0);
    messages.AcceptNotices();
    // Each pass breaks a different stage of putting a file in place: writing the work file,
    // flushing it, or renaming it over the target.
    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        SCOPED_TRACE(static_cast<int>(op));
        // Drops the notices of the pass before, so that the check below sees exactly the two of
        // this one.
        messages.Clear();
        files::FaultInjector::FailNth(op, 1, true);
        // The fault stays set across both saves, so 1 and then 0 are both failures, the first for
        // the page's file and the second for the work block.
        EXPECT_EQ(SaveText(DefinitionPageKind::BaseTable, {"new"}), 1);
        EXPECT_EQ(SaveText(DefinitionPageKind::BaseTable, {"new"}, true), 0);
        files::FaultInjector::Clear();
        // The content is the upper-cased text of the first save, so no failed pass has replaced or
        // emptied it.
        EXPECT_EQ(Read(Para("FHBBDS.04A")), "OLD\r\n");
        EXPECT_FALSE(Exists(Temp("LSWJ")));
        EXPECT_THAT(messages.TextsUtf8(), ElementsAre(::testing::HasSubstr("FHBBDS.04A写文件错!"),
                                                      ::testing::HasSubstr("LSWJ写文件错!")));
    }
    // Runs after all three passes, so a work file left by any one of them in this folder would be
    // found.
    for (const auto& entry : std::filesystem::directory_iterator(machine.Host(Context().ParaFolder))) {
        EXPECT_NE(entry.path().extension(), ".$$$") << "no work file left behind";
    }
}

}  // namespace
}  // namespace qv
