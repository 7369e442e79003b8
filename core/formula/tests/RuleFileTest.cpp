// Rule files: lines taken whole, rules of three lines, the last rule checked for completeness,
// a rewrite that keeps the old file when it fails, and the damaged files of tests/corpus/rule-file.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/formula/RuleFile.h"
#include "platform/files/FileIo.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

constexpr std::string_view kFolder = "C:\\T\\";

class RuleFileTest : public test::MachineRootTest {
protected:
    // Faults are static state that outlives a test. One test ends with a read fault still set, and
    // an ASSERT can leave a test early, so clearing here keeps the next test from failing on it.
    void TearDown() override { files::FaultInjector::Clear(); }
};

TEST_F(RuleFileTest, ReadsRulesOfThreeLines) {
    const std::string longLine(5000, 'X');
    struct Case {
        const char* what;
        std::string bytes;
        RuleFileState state;
        std::vector<FormulaParts> rules;
    };
    // A line end closes a line and does not open another, so six line ends make two rules. The
    // last line counts without one. Five lines give one whole rule, and the two left over are
    // dropped and reported as Incomplete.
    const Case cases[] = {
        {"CR LF", "A>1\r\nmsg\r\n\r\nB<2\r\n\r\nextra\r\n", RuleFileState::Read,
         {{"A>1", "msg", ""}, {"B<2", "", "extra"}}},
        {"LF only, no end after the last line", "A>1\nmsg\nx", RuleFileState::Read, {{"A>1", "msg", "x"}}},
        {"empty file", "", RuleFileState::Read, {}},
        {"a line of 5000 characters", longLine + "\n\n\n", RuleFileState::Read, {{longLine, "", ""}}},
        {"incomplete last rule", "A>1\nm\nx\nB<2\nm2\n", RuleFileState::Incomplete, {{"A>1", "m", "x"}}},
        {"one line", "A>1", RuleFileState::Incomplete, {}},
        {"a lone CR stays in the line", "A\r>1\nm\n\n", RuleFileState::Read, {{"A\r>1", "m", ""}}},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, so a reader that kept content by name would fail
        // here.
        machine.WriteFile("C:\\T\\R.RLT", c.bytes);
        const RuleFileContent content = ReadRuleFile("R.RLT", kFolder);
        EXPECT_EQ(content.State, c.state) << c.what;
        EXPECT_EQ(content.Rules, c.rules) << c.what;
    }
}

TEST_F(RuleFileTest, ReadsFormulaLinesWhole) {
    const std::string longLine(3000, 'Y');
    // One file mixes CR LF, a lone LF and a last line with no end; each must come back without its
    // line end.
    machine.WriteFile("C:\\T\\C.CMP", "[#1]|[#2]|=\r\n" + longLine + "\nlast");
    const FormulaLineContent content = ReadFormulaLineFile("C.CMP", kFolder);
    EXPECT_EQ(content.State, RuleFileState::Read);
    EXPECT_EQ(content.Lines, (std::vector<std::string>{"[#1]|[#2]|=", longLine, "last"}));
    EXPECT_EQ(ReadFormulaLineFile("NONE.CMP", kFolder).State, RuleFileState::Missing);
}

TEST_F(RuleFileTest, AMissingFileHasNoRules) {
    // The folder is made first, so that Missing is the answer for an absent file in a folder that
    // exists.
    std::filesystem::create_directories(machine.Drive('C') / "T");
    const RuleFileContent content = ReadRuleFile("NONE.RLT", kFolder);
    EXPECT_EQ(content.State, RuleFileState::Missing);
    EXPECT_TRUE(content.Rules.empty());
}

// A file there that does not read is not whole: were it taken for a missing one, its rules would
// go unchecked. Each read of the file fails in turn (a large file takes several).
TEST_F(RuleFileTest, AFileThatDoesNotReadIsNotTakenForNoRules) {
    // This makes about 600 KB, meant to be more than one read takes, so that failures after the
    // first read are tried too.
    std::string bytes;
    for (int n = 0; n < 30000; ++n) bytes += "A(1,1)<" + std::to_string(n) + "\r\nmsg\r\n\r\n";
    machine.WriteFile("C:\\T\\R.RLT", bytes);
    bool completed = false;
    // If loading takes k reads, passes 1 to k each fail at a different one. Pass k + 1 sets a
    // fault that is never reached, and that ends the loop.
    for (int nth = 1; !completed; ++nth) {
        SCOPED_TRACE(nth);
        files::FaultInjector::Clear();
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        const RuleFileContent rules = ReadRuleFile("R.RLT", kFolder);
        // The count is compared before Clear, and each pass needs it to start from zero: a total
        // kept over the passes would not stay below nth.
        completed = files::FaultInjector::Count(files::FileOp::Read) < nth;
        files::FaultInjector::Clear();
        if (completed) {
            EXPECT_EQ(rules.State, RuleFileState::Read);
            EXPECT_EQ(rules.Rules.size(), 30000u);
        } else {
            EXPECT_EQ(rules.State, RuleFileState::Incomplete);
            EXPECT_TRUE(rules.Rules.empty());
        }
    }
    // The line reader must follow the same rule: a failed read gives Incomplete and no lines, not
    // the part read so far.
    files::FaultInjector::FailNth(files::FileOp::Read, 1);
    const FormulaLineContent lines = ReadFormulaLineFile("R.RLT", kFolder);
    EXPECT_EQ(lines.State, RuleFileState::Incomplete);
    EXPECT_TRUE(lines.Lines.empty());
}

// A file past the limit is refused by its size: nothing of it is read (a sparse file, so the
// test writes nothing of it either).
TEST_F(RuleFileTest, AFileOverTheLimitIsRefusedBeforeItIsRead) {
    // The content starts with a whole rule and is then stretched to 67,108,865 bytes, one more
    // than 64 MiB, so that size is what gets it refused.
    machine.WriteFile("C:\\T\\BIG.RLT", "A>1\r\nm\r\n\r\n");
    std::filesystem::resize_file(machine.Drive('C') / "T" / "BIG.RLT", std::uintmax_t{64} * 1024 * 1024 + 1);
    // Clearing after the setup makes the read count below cover the call under test alone.
    files::FaultInjector::Clear();
    const FormulaLineContent lines = ReadFormulaLineFile("BIG.RLT", kFolder);
    EXPECT_EQ(files::FaultInjector::Count(files::FileOp::Read), 0);
    EXPECT_EQ(lines.State, RuleFileState::Incomplete);
    EXPECT_TRUE(lines.Lines.empty());
}

TEST_F(RuleFileTest, ReadsFromAFolderThatCannotBeWritten) {
    machine.WriteFile("C:\\T\\R.RLT", "A>1\r\nm\r\n\r\n");
    // Read and execute rights let files in the folder be found and opened but none be created, so
    // a reader that needs a work file beside the rule file would fail.
    std::filesystem::permissions(machine.Drive('C') / "T", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const RuleFileContent content = ReadRuleFile("R.RLT", kFolder);
    // The rights come back before the checks, so that the folder can be removed whatever they
    // find.
    std::filesystem::permissions(machine.Drive('C') / "T", std::filesystem::perms::owner_all);
    EXPECT_EQ(content.State, RuleFileState::Read);
    EXPECT_EQ(content.Rules.size(), 1u);
}

TEST_F(RuleFileTest, WritesWhatItReadsByteForByte) {
    // All lines end in CR LF because that is what the writer puts out; a file with lone LFs would
    // not come back byte for byte. The comment mark, the empty parts and the 5000 characters must
    // survive unchanged.
    const std::string bytes = "A>1\r\n//msg\r\n\r\n" + std::string(5000, 'Y') + "\r\n\r\nz\r\n";
    machine.WriteFile("C:\\T\\R.RLT", bytes);
    const RuleFileContent content = ReadRuleFile("R.RLT", kFolder);
    ASSERT_EQ(content.State, RuleFileState::Read);
    ASSERT_TRUE(WriteRuleFile("S.RLT", kFolder, content.Rules));
    EXPECT_EQ(machine.ReadFile("C:\\T\\S.RLT"), bytes);
}

TEST_F(RuleFileTest, AFailedWriteKeepsTheOldFile) {
    machine.WriteFile("C:\\T\\R.RLT", "OLD\r\n\r\n\r\n");
    files::FaultInjector::FailNth(files::FileOp::Write, 1, true);
    EXPECT_FALSE(WriteRuleFile("R.RLT", kFolder, {{"NEW", "", ""}}));
    files::FaultInjector::Clear();
    EXPECT_EQ(machine.ReadFile("C:\\T\\R.RLT"), "OLD\r\n\r\n\r\n");
    // The one entry allowed is R.RLT itself; a work file left beside it would make two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine.Drive('C') / "T"), {}), 1)
        << "no work file left";
}

// read-N- and incomplete-N-: the state and N whole rules; whatever the file holds, the rules
// written back read the same again.
TEST_F(RuleFileTest, DamagedFilesOnDisk) {
    for (const test::DamagedFile& file : test::DamagedFiles("rule-file")) {
        SCOPED_TRACE(file.name);
        machine.WriteFile("C:\\T\\R.RLT", file.bytes);
        const RuleFileContent content = ReadRuleFile("R.RLT", kFolder);
        const bool read = file.name.starts_with("read-");
        // The offsets 5 and 11 below are the lengths of these two prefixes, so a file named
        // otherwise must stop the test here.
        ASSERT_TRUE(read || file.name.starts_with("incomplete-"));
        EXPECT_EQ(content.State, read ? RuleFileState::Read : RuleFileState::Incomplete);
        // The conversion stops at the hyphen after N: "read-2-x" leaves "2-x", which gives 2.
        EXPECT_EQ(content.Rules.size(), std::stoul(file.name.substr(read ? 5 : 11)));
        for (const FormulaParts& rule : content.Rules) {
            // A line feed inside a part would split it in two when written, and shift each part
            // after it.
            for (const std::string& line : rule) EXPECT_EQ(line.find('\n'), std::string::npos);
        }
        // Only whole rules are written, so even an incomplete file must come back as Read. With no
        // rules the result is an empty file, which also counts as Read.
        ASSERT_TRUE(WriteRuleFile("S.RLT", kFolder, content.Rules));
        const RuleFileContent again = ReadRuleFile("S.RLT", kFolder);
        EXPECT_EQ(again.State, RuleFileState::Read);
        EXPECT_EQ(again.Rules, content.Rules);
    }
}

}  // namespace
}  // namespace qv
