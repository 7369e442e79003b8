// The code library merge and split form driven offscreen through the main window's entry: two
// libraries holding A and B merged into two coloured groups, the groups visited, 全选, 剔重户 and
// 挑选存盘 saving one copy of each; 按位存盘 by two characters of the main code and of another
// column after 排序; a library of another record length refused; a code structure that did not
// read named.

#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtWidgets/QPushButton>

#include "codelib/tests/CodeLibraryBuilder.h"
#include "codelib/tools/TDM_HB.h"
#include "codelib/tools/TDM_SH.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/shell/FormEntries.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TColor.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::Gb;
using qv::test::Click;
using qv::test::Find;
using qv::ui::TForm;
using testing::ElementsAre;

const std::vector<int> kWidths = {6, 10, 2};

class TDM_HBTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteCodeStructure({{"主代码", 6, 0}, {"名称", 10, 0}, {"行业", 2, 2}});
        RegisterCodeLibraryTools();
    }
    void TearDown() override { qv::orvenda::Forms().MergeCodeLibraries = nullptr; }

    // Runs the entry over `names` with `script` on the form; whether the form was shown.
    bool Run(const std::vector<std::string>& names, std::function<void(TDM_HB&, qv::TMyStringGrid&)> script) {
        bool shown = false;
        dialogs.OnForm("TDM_HB", [&](TForm& form) {
            shown = true;
            auto& f = dynamic_cast<TDM_HB&>(form);
            script(f, Find<qv::TMyStringGrid>(f, "SzTable"));
            f.Close();
        });
        qv::orvenda::Forms().MergeCodeLibraries(names);
        return shown;
    }
    void TypeName(const char* typed) {
        dialogs.OnForm("TGET_FILE_NAME", [typed](TForm& form) {
            qv::test::SetText(form, "Edit", typed);
            Click(form, "OK");
        });
    }
    std::vector<std::string> Codes(std::string_view name) const {
        std::vector<std::string> codes;
        for (const qv::test::CodeUnit& unit : qv::test::ReadCodeLibrary(name)) codes.push_back(unit[0]);
        return codes;
    }
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const qv::test::ShownMessage& m : dialogs.Messages()) texts.push_back(qv::text::ToUtf8(m.Trimmed()));
        return texts;
    }
    bool WorkLibraryExists() const {
        return std::filesystem::exists(machine.Host(qv::Context().CodeFolder + "NEW"));
    }

};

TEST_F(TDM_HBTest, TwoGroupsColouredVisitedAndSavedOnceEach) {
    qv::test::WriteCodeLibrary("A.04C", kWidths, {{"A", Gb("甲"), "01"}, {"B", Gb("乙"), "02"}});
    qv::test::WriteCodeLibrary("B.04C", kWidths, {{"B", Gb("乙二"), "02"}, {"a", Gb("甲二"), "01"}});
    const bool shown = Run({"A.04C", "B.04C"}, [&](TDM_HB& f, qv::TMyStringGrid& grid) {
        EXPECT_EQ(qv::text::ToUtf8(f.Caption()), "企业代码合并分离");
        EXPECT_TRUE(WorkLibraryExists());
        ASSERT_EQ(grid.AvRow(), 4);
        EXPECT_EQ(grid.ColCount(), 4);
        EXPECT_EQ(grid.GetCells(0, 0), Gb("标志") + "\r") << "行业 is longer than its field: two lines";
        EXPECT_EQ(grid.GetCells(1, 1), "A");
        EXPECT_EQ(grid.GetCells(1, 2), "a") << "codes equal but for case are one group";
        EXPECT_EQ(grid.GetCells(2, 2), Gb("甲二"));
        EXPECT_EQ(grid.GetCells(3, 4), "02");
        EXPECT_THAT((std::vector<qv::ui::TColor>{grid.GetColorRow(1), grid.GetColorRow(2), grid.GetColorRow(3),
                                                 grid.GetColorRow(4)}),
                    ElementsAre(qv::ui::clTeal, qv::ui::clTeal, qv::ui::clGray, qv::ui::clGray));
        EXPECT_EQ(grid.GetColorCol(1), grid.SelectColor()) << "the sort column";
        for (const char* name : {"spdbtnup", "spdbtndown", "DelCH"}) EXPECT_TRUE(Find<QPushButton>(f, name).isEnabled());

        grid.SetRow(1);
        Click(f, "spdbtndown");
        EXPECT_EQ(grid.Row(), 3);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "spdbtndown");
        Click(f, "spdbtnup");
        EXPECT_EQ(grid.Row(), 1);
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "spdbtnup");

        Click(f, "AllChiose");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Txjk");  // both of a pair: refused before any name is asked
        EXPECT_EQ(grid.XzNum(), 0) << "marks are cleared after a save";
        Click(f, "AllChiose");
        Click(f, "DelCH");
        EXPECT_EQ(grid.XzNum(), 2);
        EXPECT_EQ(grid.GetXzMark(0), 1);
        EXPECT_EQ(grid.GetXzMark(2), 1);
        EXPECT_EQ(qv::test::Text(f, "Edit"), " 2");
        TypeName("hb");
        Click(f, "Txjk");
    });
    EXPECT_TRUE(shown);
    EXPECT_THAT(Said(), ElementsAre("重户查找完毕,下面已经没有重户！", "重户查找完毕,上面已经没有重户！",
                                    "有重码,请剔除--a"));
    const std::vector<qv::test::CodeUnit> saved = qv::test::ReadCodeLibrary("HB.04C");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], (qv::test::CodeUnit{"A", Gb("甲"), "01"}));
    EXPECT_EQ(saved[1], (qv::test::CodeUnit{"B", Gb("乙"), "02"}));
    EXPECT_FALSE(WorkLibraryExists()) << "the work library goes with the form";
    EXPECT_THAT(Codes("B.04C"), ElementsAre("B", "a")) << "the chosen libraries are unchanged";
}

TEST_F(TDM_HBTest, SplitByTwoCharactersOfTheMainCodeOrOfTheSortColumn) {
    qv::test::WriteCodeLibrary("A.04C", kWidths, {{"4201", "", "01"}, {"4101", "", "02"}});
    qv::test::WriteCodeLibrary("B.04C", kWidths, {{"4102", "", "01"}});
    const bool shown = Run({"A.04C", "B.04C"}, [&](TDM_HB& f, qv::TMyStringGrid& grid) {
        for (const char* name : {"spdbtnup", "spdbtndown", "DelCH"}) EXPECT_FALSE(Find<QPushButton>(f, name).isEnabled());
        TypeName("9");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Awjk");
        TypeName("2");
        Click(f, "Awjk");
        // 排序 on 行业: rows follow it, no group colour, and it becomes the sort column.
        grid.SetCol(3);
        Click(f, "Px");
        EXPECT_EQ(f.Merge().SortColumn, 3);
        EXPECT_EQ(grid.GetCells(1, 1), "4102");
        EXPECT_EQ(grid.GetCells(1, 2), "4201");
        EXPECT_EQ(grid.GetCells(1, 3), "4101");
        EXPECT_EQ(grid.GetColorCol(3), grid.SelectColor());
        EXPECT_NE(grid.GetColorCol(1), grid.SelectColor());
        TypeName("1");
        Click(f, "Awjk");
    });
    EXPECT_TRUE(shown);
    EXPECT_THAT(Said(), ElementsAre("位数错"));
    EXPECT_THAT(Codes("41.04C"), ElementsAre("4101", "4102"));
    EXPECT_THAT(Codes("42.04C"), ElementsAre("4201"));
    EXPECT_THAT(Codes("0.04C"), ElementsAre("4101", "4102", "4201")) << "stored in main-code order";
}

TEST_F(TDM_HBTest, ALibraryOfAnotherRecordLengthIsRefusedByName) {
    qv::test::WriteCodeLibrary("A.04C", kWidths, {{"1"}});
    qv::test::WriteCodeLibrary("OLD.04C", {6, 20, 2}, {{"2"}});
    dialogs.Answer(qv::ui::mrOk);
    // The form is not shown: nothing is scripted for it, so showing it would fail.
    qv::orvenda::Forms().MergeCodeLibraries({"A.04C", "OLD.04C"});
    EXPECT_THAT(dialogs.Forms(), testing::IsEmpty());
    EXPECT_THAT(Said(), ElementsAre("(OLD.04C)代码库与(A.04C)记录长度不同,没有合并"));
    EXPECT_FALSE(WorkLibraryExists());
}

// A code structure there but not read is named and nothing is merged: read as none, the units
// would be listed without their codes.
TEST_F(TDM_HBTest, ACodeStructureThatDidNotReadIsNamedAndNothingIsMerged) {
    qv::test::WriteCodeLibrary("A.04C", kWidths, {{"A"}});
    qv::test::WriteCodeLibrary("B.04C", kWidths, {{"B"}});
    const std::string path = qv::Context().ParaFolder + "DMJG.QVF";
    const std::string whole = machine.ReadFile(path);
    machine.WriteFile(path, whole.substr(0, whole.size() - 10));
    dialogs.Answer(qv::ui::mrOk);
    qv::orvenda::Forms().MergeCodeLibraries({"A.04C", "B.04C"});
    EXPECT_THAT(dialogs.Forms(), testing::IsEmpty());
    EXPECT_THAT(Said(), ElementsAre(path + "读文件错!"));
    EXPECT_FALSE(WorkLibraryExists());
}

}  // namespace
}  // namespace orvenda
