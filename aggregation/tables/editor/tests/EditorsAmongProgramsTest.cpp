// The fixed-table editors beside another program of the machine (a forked child): 汇总表编辑
// shows a unit of a value file and the outside-data editor a block, and each writes what it shows
// back at 存盘. Another program's save of another unit of the value file meanwhile goes in beside
// the editor's; one that changes what the editor shows (the unit's record, the block) or removes
// the file keeps its change: the editor's save refuses, saying so, its typed figures still on
// screen to be saved; its own saves before go in.

#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "aggregation/tables/data/OutsideDataBlockFile.h"
#include "aggregation/tables/data/tests/AnotherProgramsUnitSave.h"
#include "aggregation/tables/editor/THZBWJBJ.h"
#include "aggregation/tables/editor/tests/AggEditorFixture.h"
#include "testing/OtherProgram.h"

namespace qv::sumbrant {
namespace {

using test::OtherChange;

const std::string kMarker = "<saved by another program>";

class EditorsAmongProgramsTest : public test::AggEditorFixture {
protected:
    // The block editor on table 1 over block `name` in TEMP, typed at its name prompt.
    void EditBlock(const std::string& name, const std::function<void(THZBBJ&)>& script) {
        dialogs.OnForm("TGET_FILE_NAME", [name](ui::TForm& prompt) {
            test::SetText(prompt, "Edit", name);
            test::Click(prompt, "OK");
        });
        dialogs.OnForm("THZBWJBJ", [&](ui::TForm& f) {
            auto& editor = dynamic_cast<THZBWJBJ&>(f);
            script(editor);
            if (f.isVisible()) f.Close();
        });
        ui::NewForm<THZBWJBJ>()->ShowOutsideDataEditor(1);
    }

    struct Form {
        const char* what;
        std::function<std::string()> made;  // the shown file, made anew
        std::function<void(const std::function<void(THZBBJ&)>&)> show;
        int row;  // the grid's first row of values
    };
};

TEST_F(EditorsAmongProgramsTest, AChangeOfTheShownBlockSinceTheShowIsKeptAndTheSaveRefusedSayingSo) {
    const Form forms[] = {
        {"外部数据",
         [] {
             const std::string path = Context().TempFolder + "BLOCK";
             EXPECT_TRUE(OutsideDataBlockFile::Write(path, 3, 2, std::vector<double>{1, 2, 3, 4, 5, 6}, false));
             return path;
         },
         [this](const std::function<void(THZBBJ&)>& script) { EditBlock("BLOCK", script); }, 3},
    };
    dialogs.AnswerEveryMessage(ui::mrOk);
    for (const Form& form : forms) {
        for (const OtherChange way : test::kOtherChanges) {
            SCOPED_TRACE(std::string(form.what) + ", " + test::OtherChangeName(way));
            const std::string path = form.made();
            const std::filesystem::path host = machine.Host(path);
            std::string theirs;
            std::size_t said = 0;
            form.show([&](THZBBJ& f) {
                // The editor's own save goes in, and so does its next one.
                Type(f, 3, form.row, "77");
                test::Click(f, "OK");
                ASSERT_FALSE(Grid(f).MyModify()) << "its own save went in";
                Type(f, 3, form.row + 1, "99");
                ASSERT_TRUE(test::ChangeAsAnotherProgram(way, host, kMarker));
                theirs = way == OtherChange::Removed ? std::string() : machine.ReadFile(path);
                said = dialogs.Messages().size();
                test::Click(f, "OK");
                EXPECT_TRUE(Grid(f).MyModify()) << "the typed figures stay, still to be saved";
                EXPECT_EQ(Grid(f).GetCells(3, form.row + 1), "99");
                Grid(f).SetMyModify(false);
            });
            test::ExpectOtherChangeKept(way, host, theirs, [&] { return machine.ReadFile(path); });
            ASSERT_EQ(dialogs.Messages().size(), said + 1);
            EXPECT_EQ(text::ToUtf8(dialogs.Messages().back().Trimmed()), test::RefusedOverChangeText(way, text::ToUtf8(path)));
        }
    }
}

std::vector<double> Cells(double first) { return {first, first + 1, first + 2, first + 3, first + 4, first + 5}; }

// Two clerks at one table: another program's write of another unit between this editor's show
// and its save (a second editor's save, 数据汇总 into its target unit) goes in beside the save of
// the unit shown, at the first save and at the next one.
TEST_F(EditorsAmongProgramsTest, AnotherProgramsWriteOfAnotherUnitStaysBesideTheShownUnitsSave) {
    dialogs.AnswerEveryMessage(ui::mrOk);
    for (const test::UnitWrite way : test::kUnitWrites) {
        SCOPED_TRACE(test::UnitWriteName(way));
        WriteValues("HZBDATA.03A", 3, 2, 3, [](int n, int k) { return n * 10.0 + k; });
        const std::size_t said = dialogs.Messages().size();
        Edit(1, 1, [&](THZBBJ& f) {
            Type(f, 3, 2, "77");
            ASSERT_TRUE(test::WriteUnitInAnotherProgram(way, "HZBDATA.03A", test::kEditData, 2, Cells(1)));
            test::Click(f, "OK");
            EXPECT_FALSE(Grid(f).MyModify()) << "saved";
            Type(f, 2, 3, "88");
            ASSERT_TRUE(test::WriteUnitInAnotherProgram(way, "HZBDATA.03A", test::kEditData, 3, Cells(101)));
            test::Click(f, "OK");
            EXPECT_FALSE(Grid(f).MyModify()) << "saved again";
        });
        EXPECT_EQ(dialogs.Messages().size(), said) << "nothing refused";
        EXPECT_EQ(ReadValues("HZBDATA.03A", 1), (std::vector<double>{11, 77, 88, 14, 15, 16}));
        EXPECT_EQ(ReadValues("HZBDATA.03A", 2), Cells(1)) << "the other program's unit is kept";
        EXPECT_EQ(ReadValues("HZBDATA.03A", 3), Cells(101));
    }
}

// The shown unit's own record changed by another program (its save of the unit, in place or
// whole) or the file removed: the save refuses, keeping theirs, and says what to do; the typed
// figures stay on screen.
TEST_F(EditorsAmongProgramsTest, AChangeOfTheShownUnitIsKeptAndTheSaveRefusedSayingWhatToDo) {
    const std::string path = std::string(test::kEditData) + "HZBDATA.03A";
    const std::filesystem::path host = machine.Host(path);
    dialogs.AnswerEveryMessage(ui::mrOk);
    for (const OtherChange way : {OtherChange::InPlace, OtherChange::Whole, OtherChange::Removed}) {
        SCOPED_TRACE(test::OtherChangeName(way));
        WriteValues("HZBDATA.03A", 3, 2, 3, [](int n, int k) { return n * 10.0 + k; });
        std::string theirs;
        std::size_t said = 0;
        Edit(1, 2, [&](THZBBJ& f) {
            Type(f, 3, 2, "77");
            if (way == OtherChange::Removed) {
                ASSERT_TRUE(test::ChangeAsAnotherProgram(way, host, kMarker));
            } else {
                const auto write = way == OtherChange::InPlace ? test::UnitWrite::InPlace : test::UnitWrite::Whole;
                ASSERT_TRUE(test::WriteUnitInAnotherProgram(write, "HZBDATA.03A", test::kEditData, 2, Cells(1)));
                theirs = machine.ReadFile(path);
            }
            said = dialogs.Messages().size();
            test::Click(f, "OK");
            EXPECT_TRUE(Grid(f).MyModify()) << "the typed figures stay, still to be saved";
            EXPECT_EQ(Grid(f).GetCells(3, 2), "77");
            Grid(f).SetMyModify(false);
        });
        test::ExpectOtherChangeKept(way, host, theirs, [&] { return machine.ReadFile(path); });
        ASSERT_EQ(dialogs.Messages().size(), said + 1);
        EXPECT_EQ(text::ToUtf8(dialogs.Messages().back().Trimmed()),
                  test::RefusedOverChangeText(way, text::ToUtf8(path)) + "。重新打开即显示其它程序改变后的数据,请在其上再修改");
    }
}

// Opened while another program's save holds the value file in its commit, 汇总表编辑 shows no
// form and says the file is in use (not that it did not write); once that save is over it opens
// on the figures saved.
TEST_F(EditorsAmongProgramsTest, AValueFileHeldInAnotherProgramsCommitIsSaidInUseAndOpensAfter) {
    const std::string path = std::string(test::kEditData) + "HZBDATA.03A";
    dialogs.AnswerEveryMessage(ui::mrOk);
    const auto other = test::EditorAtItsSave("HZBDATA.03A", test::kEditData, 2, std::vector<double>(6, 55));
    const std::size_t said = dialogs.Messages().size();
    const std::size_t forms = dialogs.Forms().size();
    ui::NewForm<THZBBJ>()->ShowAggTableEditor(1, 2, {});
    EXPECT_EQ(dialogs.Forms().size(), forms) << "no form over a file it could not fit";
    ASSERT_EQ(dialogs.Messages().size(), said + 1);
    EXPECT_EQ(text::ToUtf8(dialogs.Messages().back().Trimmed()), text::ToUtf8(path) + "正被其它程序使用,不能打开!");
    test::FinishSave(*other);
    bool shown = false;
    Edit(1, 2, [&](THZBBJ& f) {
        shown = true;
        EXPECT_EQ(Grid(f).GetCells(2, 2), "55.00");
    });
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace qv::sumbrant
