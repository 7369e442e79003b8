// Code audit formulas and their compiled form: set-aside formulas stay in the source and leave
// the compiled file, an empty message takes the formula's text, a failing formula is named.

#include "codelib/CodeAuditFiles.h"
#include "core/formula/cffx.h"
#include "core/layout/tests/LayoutFixture.h"

namespace qv {
namespace {

using test::kPara;

class CodeAuditFilesTest : public test::LayoutFixture {};

TEST_F(CodeAuditFilesTest, SetAsideFormulasAndEmptyMessages) {
    const std::vector<FormulaParts> formulas = {
        {"z1<>''", "", ""},
        {"//Z2<>''", "//" + Gb("名称空"), "//x"},
        {"Z3>'1'", Gb("代码错"), "extra"},
    };
    std::vector<FormulaParts> compiled;
    const auto compile = [](std::string& source, std::string& out) {
        source = text::UpperCase(source);
        out = "[" + source + "]";
        return true;
    };
    ASSERT_EQ(CompiledCodeAuditFile::Build(formulas, compile, compiled), 0);
    EXPECT_EQ(compiled, (std::vector<FormulaParts>{{"[Z1<>'']", "z1<>''", ""}, {"[Z3>'1']", Gb("代码错"), "extra"}}));

    ASSERT_TRUE(CodeAuditFormulaFile::Write(formulas));
    ASSERT_TRUE(CompiledCodeAuditFile::Write(compiled));
    EXPECT_EQ(machine.ReadFile(std::string(kPara) + "DMJG.RLT"),
              "z1<>''\r\n\r\n\r\n//Z2<>''\r\n//" + Gb("名称空") + "\r\n//x\r\nZ3>'1'\r\n" + Gb("代码错") + "\r\nextra\r\n");
    EXPECT_EQ(CodeAuditFormulaFile::Read().Rules, formulas);
    EXPECT_EQ(CompiledCodeAuditFile::Read().Rules, compiled);
    EXPECT_TRUE(CodeAuditFormulaFile::IsSetAside(formulas[1]));
}

TEST_F(CodeAuditFilesTest, AFormulaThatDoesNotCompileIsNamedByItsPlace) {
    WriteCodeStructure({8, 20});
    cffx cx;
    cx.LoadCodeStructure(true);
    const auto compile = [&cx](std::string& source, std::string& out) { return cx.CompileFormula(source, out, kConditionFormula) == 1; };
    std::vector<FormulaParts> compiled;
    EXPECT_EQ(CompiledCodeAuditFile::Build({{"//bad((", "", ""}, {"Z1=\"A\"", "", ""}, {"Z9=\"A\"", "", ""}}, compile, compiled), 3);
    EXPECT_EQ(CompiledCodeAuditFile::Build({{"//bad((", "", ""}, {"Z1=\"A\"", "", ""}}, compile, compiled), 0);
    ASSERT_EQ(compiled.size(), 1u);
    EXPECT_FALSE(compiled[0][0].empty());
    EXPECT_EQ(compiled[0][1], "Z1=\"A\"");
}

}  // namespace
}  // namespace qv
