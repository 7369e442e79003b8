// The fixed-table editors beside another program of the machine (a forked child): 汇总表编辑
// shows a unit of a value file and the outside-data editor a block, and each writes what it shows
// back at 存盘. Another program that saves into the shown file meanwhile (in place or whole) or
// removes it keeps its change: the editor's save refuses, saying so, its typed figures still on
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

TEST_F(EditorsAmongProgramsTest, AChangeOfAnotherProgramSinceTheShowIsKeptAndTheSaveRefusedSayingSo) {
    const Form forms[] = {
        {"汇总表编辑",
         [] {
             WriteValues("HZBDATA.03A", 3, 2, 3, [](int n, int k) { return n * 10.0 + k; });
             return std::string(test::kEditData) + "HZBDATA.03A";
         },
         [this](const std::function<void(THZBBJ&)>& script) { Edit(1, 2, script); }, 2},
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
