// The aggregation formula page's window commands: formulas of another aggregation task read into
// the page's editor, and the page written out as a text block.

#include "aggregation/core/sources/AggFormulaPageCommands.h"

#include <gtest/gtest.h>

#include "aggregation/core/sources/tests/AggSourceFixture.h"
#include "aggregation/single/DB_GS.h"
#include "aggregation/tables/HZ_GS.h"
#include "controls/richedit/KvlRichEdit.h"
#include "core/blocks/TextLines.h"
#include "core/defpageui/EditorLines.h"
#include "core/sources/tests/SourceDialogScript.h"

namespace qv::sumbrant {
namespace {

using namespace ui;
using Lines = std::vector<std::string>;

class AggFormulaPageCommandsTest : public test::AggSourceFixture {
protected:
    void SetUp() override {
        AggSourceFixture::SetUp();
        TableParamRecord a = Table("甲");
        a.Rows = 3;
        a.Columns = 2;
        // The page's own task and the second one both get a BT.HZB, with different titles.
        WriteTables(test::kHzPara, "BT.HZB", {a});
        WriteTables(test::kHz2Para, "BT.HZB", {Table("二甲")});
        // An audit formula takes three lines here: the formula, its first message and its second
        // message, which is empty in this case.
        machine.WriteFile("C:\\HZ2.QH3\\PARA\\HZBRLT.06A", "A(1,1)>0\nMUST\n\n");
        page.Load(1, a);
        page.Attach(lines);
    }

    Lines EditorText() const {
        Lines text;
        edit.GetGbLines(text);
        return text;
    }

    KvlRichEdit edit;
    // Holds on to edit, so it must be declared after it; page, attached to lines, comes after both
    // and is destroyed first.
    EditorLines lines{edit};
    HZ_GS page{410};
    test::ScriptedDialogs dialogs;
};

TEST_F(AggFormulaPageCommandsTest, FormulasOfAnotherTaskComeIntoThePageAndGoOutAsABlock) {
    dialogs.OnForm("TREAD_GS", [](TForm& f) {
        test::Choose(f, "HZRW", Gb("汇总任务二"));
        test::ChooseListRow(f, 2);
        test::Click(f, "OK");
    });
    ASSERT_TRUE(GetFromSource(page));
    // The first message gains the "2:" prefix in the editor, and the empty second message brings
    // no "3:" line.
    EXPECT_EQ(EditorText(), (Lines{"A(1,1)>0", "2:MUST"}));

    dialogs.OnForm("TGET_FILE_NAME", [](TForm& f) {
        test::SetText(f, "Edit", "F1");
        test::Click(f, "OK");
    });
    EXPECT_EQ(WriteTempFile(page), 1);
    // Going out, the formula is three lines again below the block's heading line: "2:MUST" loses
    // its prefix and the missing second message returns as an empty line.
    EXPECT_EQ(ReadTextLines("F1.LST", test::kTemp), (Lines{"//SHGS.$$$", "A(1,1)>0", "MUST", ""}));

    // Leaving by Exit copies nothing, so the result is false and the text read earlier must still
    // stand.
    dialogs.OnForm("TREAD_GS", [](TForm& f) { test::Click(f, "Exit"); });
    EXPECT_FALSE(GetFromSource(page));
    EXPECT_EQ(EditorText(), (Lines{"A(1,1)>0", "2:MUST"}));
}

// A single table's extraction page: another task's formulas read in, the page written out as
// a block without being checked (a block may hold lines that do not compile yet).
TEST_F(AggFormulaPageCommandsTest, SingleTableFormulasOfAnotherTaskComeIntoThePageAndGoOutAsABlock) {
    WriteTables(test::kHz2Sing, "BT.DBB", {Table("单一")});
    // Extraction formulas take one line each, with no message lines, so the two lines stored here
    // are the two expected in the editor.
    machine.WriteFile("C:\\HZ2.QH3\\SING\\DBBGET.001", "T1.1=[1]\nT2.1=#1T1.1\n");
    DB_GS single(DB_GS::kExtractionKind);
    single.Load(1, TableParamRecord());
    KvlRichEdit singleEdit;
    // A local editor with its own EditorLines keeps this page apart from the fixture's audit page.
    EditorLines singleLines{singleEdit};
    single.Attach(singleLines);
    dialogs.OnForm("TREAD_DB_GS", [](TForm& f) {
        test::Choose(f, "HZRW", Gb("汇总任务二"));
        test::ChooseListRow(f, 1);
        test::Click(f, "OK");
    });
    ASSERT_TRUE(GetFromSource(single));
    Lines text;
    singleEdit.GetGbLines(text);
    EXPECT_EQ(text, (Lines{"T1.1=[1]", "T2.1=#1T1.1"}));

    // Lower case and a blank line are put in on purpose, to show what saving does to the text.
    singleEdit.SetGbLines({"t1.1=t2.2", "", "t3.1=[3]"});
    dialogs.OnForm("TGET_FILE_NAME", [](TForm& f) {
        test::SetText(f, "Edit", "S1");
        test::Click(f, "OK");
    });
    EXPECT_EQ(WriteTempFile(single), 1);
    // The formulas come out in upper case, the blank line is gone, and unlike the audit block
    // there is no "//SHGS.$$$" heading.
    EXPECT_EQ(ReadTextLines("S1.LST", test::kTemp), (Lines{"T1.1=T2.2", "T3.1=[3]"}));
}

}  // namespace
}  // namespace qv::sumbrant
