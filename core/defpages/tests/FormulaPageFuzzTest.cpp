// Formula pages fed with damaged source files and random texts: whatever arrives, loading,
// compiling and saving end with a result and whole files, never a crash.

#include <random>

#include <gmock/gmock.h>

#include "core/defpages/FH_BDSM.h"
#include "core/defpages/FH_GS.h"
#include "core/defpages/FH_KJ.h"
#include "core/defpages/MemoryCells.h"
#include "core/defpages/MemoryLines.h"
#include "core/defpages/tests/PageFixture.h"
#include "testing/DamagedFiles.h"

namespace qv {
namespace {

// Pushes damaged files and random formula texts through load, compile and save, and checks only
// what must hold for any input: results within range, lines that stay whole and unreadable sources
// left untouched. The four kinds listed here share one path, in which a page is loaded, attached
// to an in-memory editor and then saved, with tableA as the record for the base kinds and the
// estimation record for the others. A message handler answers every prompt, so no run waits for a
// user.
constexpr FormulaBlockKind kFormulaKinds[] = {FormulaBlockKind::BaseAudit, FormulaBlockKind::BaseCompute,
                                              FormulaBlockKind::EstimationExtraction,
                                              FormulaBlockKind::EstimationCompute};

class FormulaPageFuzzTest : public test::PageFixture {
protected:
    // The base fixture is set up first. The handler captures this object, so it must not outlive
    // the test; TearDown puts the previous one back before the base fixture is taken down.
    void SetUp() override {
        PageFixture::SetUp();
        // Whatever the texts provoke is answered: errors with OK, formula errors with No.
        previous_ = ui::SetMessageHandler([this](const ui::MessageSpec& message) {
            ++shown_;
            // A message with OK as its only button gets OK; whatever offers a choice gets No.
            return message.buttons == ui::MessageButtons::Ok ? ui::mrOk : ui::mrNo;
        });
        estimation = test::BaseTable("测算", 3, 3, 'Y');
        estimation.Type = 'X';
        estimation.ValueA = 1000;
    }
    void TearDown() override {
        ui::SetMessageHandler(std::move(previous_));
        PageFixture::TearDown();
    }

    // Loads a source file of `bytes` into a page of `kind`, compiles and saves it both ways.
    void Exercise(FormulaBlockKind kind, const std::string& bytes) {
        const std::string folder = PageFolder(kind);
        machine.WriteFile(folder + FormulaSourceFileName(kind, 1), bytes);
        FH_GS page(kind);
        const TableParamRecord& record = kind == FormulaBlockKind::BaseAudit || kind == FormulaBlockKind::BaseCompute
                                             ? tableA
                                             : estimation;
        page.Load(1, record);
        MemoryLines editor;
        page.Attach(editor);
        const int result = page.Save(false);
        EXPECT_GE(result, 0);
        // The result is 0 or a line number, so it cannot exceed the number of lines. The maximum
        // with 1 leaves room for an error reported on a text without lines, where the bound would
        // otherwise be 0.
        EXPECT_LE(result, std::max<int>(1, static_cast<int>(page.SourceLines().size())));
        // Saving with true gives 1 even for a text that did not compile.
        EXPECT_EQ(page.Save(true), 1);
        // Only a successful save has written a source worth reloading. Reading it back may lose
        // lines but must not add any.
        if (result == 0) {
            FH_GS again(kind);
            again.Load(1, record);
            EXPECT_EQ(again.SourceLines().size() <= page.SourceLines().size(), true);
        }
    }

    TableParamRecord estimation;
    ui::MessageHandler previous_;
    int shown_ = 0;
};

TEST_F(FormulaPageFuzzTest, DamagedSourceFilesLoadCompileAndSave) {
    for (const test::DamagedFile& file : test::DamagedFiles("formulas")) {
        SCOPED_TRACE(file.name);
        for (const FormulaBlockKind kind : kFormulaKinds) {
            SCOPED_TRACE(static_cast<int>(kind));
            Exercise(kind, file.bytes);
        }
        machine.WriteFile(Para("FHBBDS.04A"), file.bytes);
        FH_BDSM foot(DefinitionPageKind::BaseTable);
        foot.Load(1, tableA);
        MemoryLines editor;
        foot.Attach(editor);
        // A text cut inside its last line is damaged: named, and never saved over.
        const bool cut = !file.bytes.empty() && file.bytes.back() != '\n';
        EXPECT_EQ(foot.SourceUnread(), cut);
        EXPECT_EQ(foot.Save(false), cut ? 1 : 0);
        if (cut) EXPECT_EQ(Read(Para("FHBBDS.04A")), file.bytes);

        machine.WriteFile(Context().JstjFolder + "JBBGET.001", file.bytes);
        FH_KJ extraction(FormulaBlockKind::SimpleExtraction);
        extraction.Load(1, test::BaseTable("简表", 0, 3, 'Y'));
        MemoryCells cells;
        extraction.ShowInGrid(96, cells);  // no header: said, empty rows
        EXPECT_EQ(extraction.CompileExtraction(), 0) << "no named item, nothing compiled";
    }
}

TEST_F(FormulaPageFuzzTest, RandomTextsNeverBreakTheCompilation) {
    // Mostly fragments that are incomplete alone, such as open brackets, half conditions and a
    // lone byte above ASCII, so that joining them gives both near-valid and broken formulas. None
    // holds a line break, which the last check relies on.
    static constexpr std::string_view kPieces[] = {
        "A(", "*", ",*", ")", "{", "}", "~", "(*/0", "(**999999999", "(*+", "(*-", "AA(", "ST(", "=", ">", "<", ">=",
        "&", "\"", ";", "$$", "S1.2004.3:", "1:", "2:", "3:", "//", "IF", "THEN", "ELSE", "AND", "1", "12", "0",
        "99999", " ", "甲", "\xb5", "2003:", "A00(", "[", "]", "Z1",
    };
    std::mt19937 random(20040302);
    // Both bounds are inclusive, hence the size less one. The ranges below start at 0, so empty
    // lines and a text with no lines occur too.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> lineCount(0, 5);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> lines;
        for (int l = lineCount(random); l > 0; --l) {
            std::string line;
            for (int n = length(random); n > 0; --n) line += kPieces[pick(random)];
            lines.push_back(line);
        }
        // The kinds take turns: round 5 uses index 1, and 300 rounds give each of the four kinds
        // 75 texts.
        const FormulaBlockKind kind = kFormulaKinds[static_cast<std::size_t>(round) % std::size(kFormulaKinds)];
        // The trace carries the round and its lines, so a failure shows the text that caused it.
        SCOPED_TRACE(::testing::Message() << round << " " << ::testing::PrintToString(lines));
        FH_GS page(kind);
        page.Load(1, kind == FormulaBlockKind::BaseAudit || kind == FormulaBlockKind::BaseCompute ? tableA : estimation);
        MemoryLines editor;
        page.Attach(editor);
        // Set after Attach, so that these lines are what the save compiles.
        editor.SetLines(lines);
        const int result = page.Save(false);
        EXPECT_GE(result, 0);
        EXPECT_LE(result, std::max<int>(1, static_cast<int>(lines.size())));
        if (result == 0) {
            for (const std::string& compiled : page.Compiled()) {
                // No piece contains a line break, so one found here would have been added by the
                // compilation and would split a formula in two.
                EXPECT_EQ(compiled.find('\n'), std::string::npos);
            }
        }
    }
}

}  // namespace
}  // namespace qv
