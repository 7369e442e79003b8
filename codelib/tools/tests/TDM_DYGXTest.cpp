// The base code library form driven offscreen: from the main window's entry over a task of
// another year, the mappings typed, clicked and set by 全部对应 (F7), libraries converted one
// after another, bad mappings refused with their questions, and the context put back after a
// pick that chose nothing; either task's code structure that did not read named.

#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>

#include "codelib/tests/CodeLibraryBuilder.h"
#include "codelib/tools/TDM_DYGX.h"
#include "codelib/tools/TDM_SH.h"  // RegisterCodeLibraryTools
#include "controls/grid/TKvlInplaceEdit.h"
#include "controls/grid/TKvlStringGrid.h"
#include "controls/lists/TKvlAutoStringGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/shell/FormEntries.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/tasks/TaskPaths.h"
#include "platform/text/Gb2312.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/RecordingProgress.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TaskListBuilder.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;

// Two tasks stand side by side: the current one of 2004 with five code fields, and one of 2003
// with three. A conversion reads from the second and writes into the first, so the tests check
// both the resulting library and that the context points at the current task again.
class TDM_DYGXTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);  // 2004
        qv::test::WriteCodeStructure(
            {{"区码", 4, 0}, {"区码前", 4, 0}, {"代码", 6, 0}, {"名称", 10, 0}, {"备注", 4, 0}});
        other = qv::test::MakeTask("去年任务", 'C', "S", qv::kPeriodMonthly, "2003");
        qv::CreateTaskFolders(other);
        // Inside this scope the structure is written into the other task's folders and its code
        // folder is noted. The scope ends with SetUp, so each test body starts with the context on
        // the current task.
        qv::ScopedTaskFolders scope;
        ASSERT_TRUE(scope.PointAt(other));
        qv::test::WriteCodeStructure({{"地区", 6, 0}, {"简码", 4, 0}, {"名称", 10, 0}});
        otherCode = qv::Context().CodeFolder;
    }
    // The entry is global and outlives the fixture, so it is emptied here for tests that
    // registered it as well as those that did not.
    void TearDown() override { qv::orvenda::Forms().MapBaseCodeLibrary = nullptr; }

    // The widths 6, 4 and 10 match the 2003 structure. The folder is passed explicitly because the
    // context normally points at the current task when this is called.
    void Source(std::string_view name, const std::vector<qv::test::CodeUnit>& units) {
        qv::test::WriteCodeLibrary(name, {6, 4, 10}, units, otherCode);
    }
    static qv::TKvlAutoStringGrid& Mappings(TForm& f) { return Find<qv::TKvlAutoStringGrid>(f, "DQ_DMJG"); }
    static qv::TKvlStringGrid& Sources(TForm& f) { return Find<qv::TKvlStringGrid>(f, "LY_DMJG"); }
    // Writes the mapping column from row 1 down and leaves the rows past the given texts as they
    // were, so a later call with fewer texts keeps the earlier mappings.
    static void Type(TForm& f, const std::vector<std::string>& texts) {
        for (std::size_t i = 0; i < texts.size(); ++i) Mappings(f).SetCells(2, static_cast<int>(i + 1), texts[i]);
    }
    // Looks in the code folder of the context at the moment of the call, so it answers for the
    // current task only once the context is back.
    bool Exists(std::string_view name) const {
        return std::filesystem::exists(machine.Host(qv::Context().CodeFolder + std::string(name)));
    }
    void ExpectCurrentFolders() const {
        EXPECT_EQ(qv::Context().CodeFolder, std::string(qv::test::kUnitTaskCode));
        EXPECT_EQ(qv::Context().ParaFolder, std::string(qv::test::kUnitTaskPara));
        EXPECT_EQ(qv::Context().CurrentYearText, "2004");
    }

    qv::TaskRecord other;
    std::string otherCode;
    qv::test::RecordingProgress progress;
};

TEST_F(TDM_DYGXTest, LibrariesOfLastYearAreConvertedFromTheMainWindowsEntry) {
    Source("QY.03C", {{"410101", "4101", Gb("甲厂")}, {"41", "41", Gb("乙厂")}});
    Source("ZB.03C", {{"520101", "5201", Gb("丙厂")}});
    qv::test::WriteCodeLibrary("ZB.04C", {4, 4, 6, 10, 4}, {{"OLD"}});  // replaced without a question
    // A library of the current task that is never picked: it must be absent from the picker's list
    // and unchanged at the end.
    qv::test::WriteCodeLibrary("CUR.04C", {4, 4, 6, 10, 4}, {{"CUR"}});
    RegisterCodeLibraryTools();
    ASSERT_TRUE(static_cast<bool>(qv::orvenda::Forms().MapBaseCodeLibrary));
    int picks = 0;
    dialogs.OnForm("TPICK_DB", [&](TForm& f) {
        EXPECT_EQ(Utf8(f.Caption()), "取基础代码库--选择代码库");
        EXPECT_EQ(qv::Context().CodeFolder, otherCode) << "the source task's libraries are listed";
        EXPECT_EQ(qv::Context().CurrentYearText, "2003");
        auto& list = Find<qv::TMyStringGrid>(f, "XZDB");
        // One heading row and the two .03C libraries; the two .04C ones would make it five.
        EXPECT_EQ(list.RowCount(), 3);
        // The picker opens once for each OK on the mapping form, so the first pass takes QY.03C
        // and the second ZB.03C.
        list.SetRow(++picks == 1 ? 1 : 2);
        Click(f, "OK");
    });
    bool shown = false;
    dialogs.OnForm("TDM_DYGX", [&](TForm& form) {
        shown = true;
        auto& f = dynamic_cast<TDM_DYGX&>(form);
        f.SetProgress(&progress);
        EXPECT_EQ(Utf8(f.Caption()), "设置当前代码与来源代码的对应关系");
        EXPECT_EQ(Utf8(qv::test::Text(f, "HintPanel")), "当前任务:测试任务 <- 来源任务:去年任务");
        // A heading row plus one row for each of the five current fields; the source grid below
        // has four for its three fields.
        EXPECT_EQ(Mappings(f).RowCount(), 6);
        EXPECT_EQ(Utf8(Mappings(f).GetCells(1, 1)), "区码[4位]");
        EXPECT_EQ(Utf8(Mappings(f).GetCells(1, 4)), "名称[10位]");
        EXPECT_THAT(f.MappingTexts(), ElementsAre("0", "0", "0", "0", "0"));
        EXPECT_EQ(Sources(f).RowCount(), 4);
        EXPECT_EQ(Sources(f).GetCells(0, 2), "2");
        EXPECT_EQ(Utf8(Sources(f).GetCells(1, 2)), "简码[4位]");
        EXPECT_EQ(Mappings(f).Col(), 2);

        // Typed as a person does: each Enter moves down the mapping column.
        Mappings(f).SetRow(1);
        Mappings(f).setFocus();
        for (const char* typed : {"1", "1-", "2"}) {
            Mappings(f).ShowEditorChar(typed);
            ASSERT_NE(Mappings(f).InplaceEditor(), nullptr);
            qv::test::SendKey(*Mappings(f).InplaceEditor(), Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(Mappings(f).Row(), 4);
        EXPECT_EQ(Mappings(f).Col(), 2);
        Mappings(f).SetRow(4);
        // Clicking a source field puts its number into the mapping row that is current, here 3
        // into row 4, which is why both rows are set first.
        Sources(f).SetRow(3);
        f.LY_DMJGClick();
        EXPECT_THAT(f.MappingTexts(), ElementsAre("1", "1-", "2", "3", "0"));
        Click(f, "OK");
        // Traced for 410101: mapping 1 fills a four-character field with the last four, 0101,
        // while 1- takes the first four, 4101. Mapping 2 puts 4101 into six characters,
        // right-aligned behind two blanks, and 0 leaves the field empty. The code 41 is shorter
        // than the field, so both forms give 41.
        EXPECT_THAT(qv::test::ReadCodeLibrary("QY.04C"),
                    ElementsAre(ElementsAre("0101", "4101", "  4101", Gb("甲厂"), ""),
                                ElementsAre("41", "41", "  41", Gb("乙厂"), "")));
        ExpectCurrentFolders();

        Click(f, "OK");  // a second library with the same mappings
        EXPECT_THAT(qv::test::ReadCodeLibrary("ZB.04C"), ElementsAre(ElementsAre("0101", "5201", "  5201", Gb("丙厂"), "")));
        f.Close();
    });
    qv::orvenda::Forms().MapBaseCodeLibrary(other);
    EXPECT_TRUE(shown);
    EXPECT_EQ(picks, 2);
    EXPECT_TRUE(dialogs.Messages().empty());
    // Progress starts once for each converted library, so the second entry belongs to ZB.
    ASSERT_EQ(progress.starts.size(), 2U);
    EXPECT_EQ(Utf8(progress.starts[1].text), "正在产生代码库:ZB.03C-->ZB.04C");
    EXPECT_FALSE(progress.starts[1].canStop);
    EXPECT_THAT(qv::test::ReadCodeLibrary("CUR.04C"), ElementsAre(ElementsAre("CUR", "", "", "", "")));
    ExpectCurrentFolders();
}

TEST_F(TDM_DYGXTest, AllFieldsMappedByF7AndBadMappingsRefused) {
    Source("QY.03C", {{"410101", "4101", Gb("甲厂")}});
    auto form = qv::ui::NewForm<TDM_DYGX>();
    dialogs.OnForm("TDM_DYGX", [&](TForm& f) {
        // F7 pairs fields by position while the source has one, and the current fields left over
        // get 0.
        qv::test::SendKey(Mappings(f), Qt::Key_F7);
        EXPECT_THAT(form->MappingTexts(), ElementsAre("1", "2", "3", "0", "0")) << "5 current fields, 3 source fields";

        // Row 3 still holds the 3 set by F7, so only row 2 is out of range, and the cursor is
        // expected to land there.
        Type(f, {"1", "-2"});
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "OK");
        EXPECT_TRUE(f.isVisible()) << "Yes lets the mapping be corrected";
        EXPECT_EQ(Mappings(f).Row(), 2);

        // With zeros elsewhere, x does not count as a mapping, so the form reports that none is
        // set and stays open.
        Type(f, {"0", "0", "0", "0", "x"});
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "OK");

        // The source has fields 1 to 3, so 4 is just past the upper end.
        Type(f, {"4"});
        dialogs.Answer(qv::ui::mrNo);
        Click(f, "OK");  // No closes the form
    });
    EXPECT_EQ(form->Execute(other), 1);
    std::vector<std::string> said;
    for (const qv::test::ShownMessage& m : dialogs.Messages()) said.push_back(Utf8(m.Trimmed()));
    EXPECT_THAT(said, ElementsAre("第(2)行对应关系超界,修改吗?", "没有设置代码对应关系!", "第(1)行对应关系超界,修改吗?"));
    EXPECT_THAT(dialogs.Forms(), ElementsAre("TDM_DYGX")) << "no picker after a refusal";
    EXPECT_FALSE(Exists("QY.04C"));
}

TEST_F(TDM_DYGXTest, TheContextIsBackAfterAPickThatChoseNothing) {
    auto form = qv::ui::NewForm<TDM_DYGX>();
    dialogs.OnForm("TPICK_DB", [&](TForm& f) {
        EXPECT_EQ(qv::Context().CurrentYearText, "2003");
        f.Close();
    });
    dialogs.OnForm("TDM_DYGX", [&](TForm& f) {
        Type(f, {"1"});
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "OK");  // the source task has no library yet
        ExpectCurrentFolders();
        // Written between the two clicks, so the same form first meets an empty source folder and
        // then reaches the picker.
        Source("QY.03C", {{"410101", "4101", Gb("甲厂")}});
        Click(f, "OK");  // the picker left without a choice
        ExpectCurrentFolders();
        f.Close();
    });
    form->Execute(other);
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_EQ(Utf8(dialogs.Messages()[0].Trimmed()), "代码库不存在");
    EXPECT_THAT(dialogs.Forms(), ElementsAre("TDM_DYGX", "TPICK_DB"));
    EXPECT_FALSE(Exists("QY.04C"));
    ExpectCurrentFolders();
}

// A seam whose file picker fails as a broken form would.
class FailingPicker : public qv::test::ScriptedDialogs {
public:
    int RunForm(TForm& form) override {
        // Thrown before the base class sees the form, so the picker needs no script; other forms
        // still run theirs.
        if (form.ClassName() == "TPICK_DB") throw std::runtime_error("picker failed");
        return ScriptedDialogs::RunForm(form);
    }
};

TEST_F(TDM_DYGXTest, TheContextIsBackWhenThePickerFails) {
    Source("QY.03C", {{"410101", "4101", Gb("甲厂")}});
    FailingPicker failing;
    auto form = qv::ui::NewForm<TDM_DYGX>();
    bool thrown = false;
    failing.OnForm("TDM_DYGX", [&](TForm& f) {
        Type(f, {"1"});
        try {
            // Called directly rather than through a button click, because Qt does not support
            // exceptions passing through its signal and event delivery. The exception must reach
            // the catch below.
            form->OKClick();
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        ExpectCurrentFolders();
        // The form must still respond after the failure; closing it lets Execute return.
        qv::test::SendKey(Mappings(f), Qt::Key_Escape);  // Esc closes the form
    });
    form->Execute(other);
    EXPECT_TRUE(thrown);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(Exists("QY.04C"));
}

TEST_F(TDM_DYGXTest, ASourceLibraryOfAnotherLayoutIsRefused) {
    // Two fields of 6 and 4 characters against the three of 6, 4 and 10 that the 2003 structure
    // describes.
    qv::test::WriteCodeLibrary("BAD.03C", {6, 4}, {{"410101", "4101"}}, otherCode);
    auto form = qv::ui::NewForm<TDM_DYGX>();
    form->SetProgress(&progress);
    dialogs.OnForm("TPICK_DB", [&](TForm& f) { Click(f, "OK"); });
    dialogs.OnForm("TDM_DYGX", [&](TForm& f) {
        Type(f, {"1"});
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "OK");
        f.Close();
    });
    form->Execute(other);
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_EQ(Utf8(dialogs.Messages()[0].Trimmed()), "代码库与参数不符");
    EXPECT_FALSE(Exists("BAD.04C"));
    // The refusal comes before any conversion begins, so no progress was started and no target
    // file exists.
    EXPECT_TRUE(progress.starts.empty());
}

// Either task's code structure there but not read is named and the form is not shown: read as
// none, it would offer mappings to or from fields it does not know.
TEST_F(TDM_DYGXTest, ACodeStructureThatDidNotReadIsNamedAndTheFormNotShown) {
    std::string sourcePath;
    {
        // The block ends the scope before the loop, whose first path is then built from the
        // current task's folder and not from the source's.
        qv::ScopedTaskFolders scope;
        ASSERT_TRUE(scope.PointAt(other));
        sourcePath = qv::Context().ParaFolder + "DMJG.QVF";
    }
    for (const std::string& path : {qv::Context().ParaFolder + "DMJG.QVF", sourcePath}) {
        SCOPED_TRACE(path);
        const std::string whole = machine.ReadFile(path);
        // Ten bytes off the end leave a file that is present but incomplete. It is made whole
        // again after Execute, so the second pass has only the source task's structure damaged.
        machine.WriteFile(path, whole.substr(0, whole.size() - 10));
        // Messages accumulate over both passes, so each pass counts from here.
        const std::size_t said = dialogs.Messages().size();
        dialogs.Answer(qv::ui::mrOk);
        EXPECT_EQ(qv::ui::NewForm<TDM_DYGX>()->Execute(other), 1);
        machine.WriteFile(path, whole);
        ASSERT_EQ(dialogs.Messages().size(), said + 1);
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), path + Gb("读文件错!"));
        ExpectCurrentFolders();
    }
    // Checked after both passes, so neither damaged structure let the mapping form open.
    EXPECT_THAT(dialogs.Forms(), testing::IsEmpty());
}

}  // namespace
}  // namespace orvenda
