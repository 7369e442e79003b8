// Code audit formulas and their compiled form: set-aside formulas stay in the source and leave
// the compiled file, an empty message takes the formula's text, a failing formula is named.

#include "codelib/CodeAuditFiles.h"
#include "core/formula/cffx.h"
#include "core/layout/tests/LayoutFixture.h"
#include "platform/files/FileIo.h"
#include "testing/FolderCrashSweep.h"

#include <filesystem>

namespace qv {
namespace {

using test::kPara;

// Takes audit formulas through building, writing and reading back, then through the save that
// replaces the source file and the compiled file as a pair. Build is handed its compile function:
// the first test passes one that just upper-cases and brackets the text, the others one that calls
// CompileFormula on a cffx whose code structure was loaded beforehand. Build answers 0 or the
// place of the formula that failed. The save tests lay down an old pair first and compare raw
// bytes with it after a failure.
class CodeAuditFilesTest : public test::LayoutFixture {};

TEST_F(CodeAuditFilesTest, SetAsideFormulasAndEmptyMessages) {
    const std::vector<FormulaParts> formulas = {
        {"z1<>''", "", ""},
        {"//Z2<>''", "//" + Gb("名称空"), "//x"},
        {"Z3>'1'", Gb("代码错"), "extra"},
    };
    std::vector<FormulaParts> compiled;
    const auto compile = [](std::string& source, std::string& out) {
        // Compiling may rewrite the source text, and an empty message is filled from the rewritten
        // text: z1<>'' gets the message Z1<>'', while the input list keeps its lower case.
        source = text::UpperCase(source);
        out = "[" + source + "]";
        return true;
    };
    ASSERT_EQ(CompiledCodeAuditFile::Build(formulas, compile, compiled), 0);
    EXPECT_EQ(compiled, (std::vector<FormulaParts>{{"[Z1<>'']", "Z1<>''", ""}, {"[Z3>'1']", Gb("代码错"), "extra"}}));

    ASSERT_TRUE(CodeAuditFormulaFile::Write(formulas));
    ASSERT_TRUE(CompiledCodeAuditFile::Write(compiled));
    // A formula takes three lines even when parts are empty, so the first one leaves two blank
    // lines behind it.
    EXPECT_EQ(machine.ReadFile(std::string(kPara) + "DMJG.RLT"),
              "z1<>''\r\n\r\n\r\n//Z2<>''\r\n//" + Gb("名称空") + "\r\n//x\r\nZ3>'1'\r\n" + Gb("代码错") + "\r\nextra\r\n");
    EXPECT_EQ(CodeAuditFormulaFile::Read().Rules, formulas);
    EXPECT_EQ(CompiledCodeAuditFile::Read().Rules, compiled);
    EXPECT_TRUE(CodeAuditFormulaFile::IsSetAside(formulas[1]));
}

TEST_F(CodeAuditFilesTest, AFormulaThatDoesNotCompileIsNamedByItsPlace) {
    WriteCodeStructure({8, 20});
    cffx cx;
    ASSERT_EQ(cx.LoadCodeStructure(true), 1);
    const auto compile = [&cx](std::string& source, std::string& out) { return cx.CompileFormula(source, out, kConditionFormula) == 1; };
    std::vector<FormulaParts> compiled;
    // Places count from 1 and include set-aside formulas: //bad(( is passed over uncompiled, yet
    // the Z9 formula is reported as 3, not 2.
    EXPECT_EQ(CompiledCodeAuditFile::Build({{"//bad((", "", ""}, {"Z1=\"A\"", "", ""}, {"Z9=\"A\"", "", ""}}, compile, compiled), 3);
    EXPECT_EQ(CompiledCodeAuditFile::Build({{"//bad((", "", ""}, {"Z1=\"A\"", "", ""}}, compile, compiled), 0);
    // The same vector went through the failed build above; a single entry shows that nothing from
    // that call remains.
    ASSERT_EQ(compiled.size(), 1u);
    EXPECT_FALSE(compiled[0][0].empty());
    EXPECT_EQ(compiled[0][1], "Z1=\"A\"");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

class CodeAuditSaveTest : public test::LayoutFixture {
protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        WriteCodeStructure({8, 20});
        ASSERT_EQ(cx.LoadCodeStructure(true), 1);
        ASSERT_TRUE(CodeAuditFormulaFile::Write({{"Z1<>\"\"", "", ""}}));
        ASSERT_TRUE(CompiledCodeAuditFile::Write({{"old", "Z1<>\"\"", ""}}));
        source = machine.ReadFile(std::string(kPara) + "DMJG.RLT");
        rules = machine.ReadFile(std::string(kPara) + "DMJGJG.RLT");
    }
    void TearDown() override {
        // The injector is static state, so a fault left armed would reach the base class's cleanup
        // and later tests.
        files::FaultInjector::Clear();
        LayoutFixture::TearDown();
    }
    // The returned function holds this fixture's cx, so it must not outlive the test.
    CompileCondition Compiler() {
        return [this](std::string& text, std::string& out) { return cx.CompileFormula(text, out, kConditionFormula) == 1; };
    }
    void ExpectOldPair() {
        EXPECT_EQ(machine.ReadFile(std::string(kPara) + "DMJG.RLT"), source);
        EXPECT_EQ(machine.ReadFile(std::string(kPara) + "DMJGJG.RLT"), rules);
        EXPECT_FALSE(std::filesystem::exists(machine.Host(Context().TempFolder + "LSGS")));
    }

    cffx cx;
    std::string source;
    std::string rules;
};

TEST_F(CodeAuditSaveTest, AFailingSecondFormulaWritesNeitherFile) {
    EXPECT_EQ(SaveCodeAuditFormulas({{"Z1=\"A\"", "", ""}, {"Z9=\"A\"", "", ""}}, Compiler()), 2);
    ExpectOldPair();
}

TEST_F(CodeAuditSaveTest, BothFilesReplacedTogetherOrNotAtAll) {
    const std::vector<FormulaParts> formulas = {{"Z1=\"A\"", Gb("错"), ""}, {"//Z2=\"\"", "", ""}};
    for (const files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        // The second rename fails after one has gone through, so the old pair must survive a
        // half-done replacement as well.
        files::FaultInjector::FailNth(op, op == files::FileOp::Rename ? 2 : 1);
        EXPECT_EQ(SaveCodeAuditFormulas(formulas, Compiler()), kAuditFormulasWriteFailed);
        files::FaultInjector::Clear();
        ExpectOldPair();
    }
    EXPECT_EQ(SaveCodeAuditFormulas(formulas, Compiler()), kAuditFormulasSaved);
    EXPECT_EQ(CodeAuditFormulaFile::Read().Rules, formulas);
    const RuleFileContent compiled = CompiledCodeAuditFile::Read();
    ASSERT_EQ(compiled.Rules.size(), 1U);
    EXPECT_EQ(compiled.Rules[0][1], Gb("错"));
}

// Ended before each write, flush, second name and rename: both files old, or both new.
TEST_F(CodeAuditSaveTest, ASaveCutAtAnyStepLeavesBothFilesOldOrNew) {
    const std::vector<FormulaParts> formulas = {{"Z1=\"A\"", Gb("错"), ""}};
    const int cuts = test::SweepFolders(machine, {std::string(kPara)}, [&] { (void)SaveCodeAuditFormulas(formulas, Compiler()); });
    // Guards against a sweep that interrupts nothing and so passes without testing the save.
    EXPECT_GT(cuts, 4);
}

}  // namespace
}  // namespace qv
