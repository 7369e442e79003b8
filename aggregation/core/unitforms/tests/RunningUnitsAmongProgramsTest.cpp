// The running-unit list PARA\YXDW.QVH beside another program of the machine (a forked child):
// the running-unit editor and the combination order dialog hold the list from their read to
// their save, so that another program's save meanwhile is refused rather than lost under theirs;
// a list the other program holds for writing is said to be in use, no form opens over it and
// nothing is written over it.

#include <functional>
#include <string>

#include "aggregation/core/unitforms/TSET_YXDW.h"
#include "aggregation/core/unitforms/TZHSX.h"
#include "aggregation/core/unitforms/tests/UnitFormsFixture.h"
#include "controls/lists/TMyStringGrid.h"
#include "platform/text/Gb2312.h"
#include "testing/OtherProgram.h"

namespace qv::sumbrant {
namespace {

using test::WriterSave;

const std::string kMarker = "<saved by another program>";

struct Form {
    const char* what;
    const char* name;
    std::function<void()> show;
    std::function<void(ui::TForm&)> change;  // the person's change and its save
};

const Form kForms[] = {
    {"运行单位设置", "TSET_YXDW", [] { ui::NewForm<TSET_YXDW>()->ShowRunningUnits(); },
     [](ui::TForm& f) {
         auto& e = dynamic_cast<TSET_YXDW&>(f);
         e.SzTable->SetCells(TSET_YXDW::kNameColumn, 1, Gb("改名单位"));
         e.SzTable->SetMyModify(true);
         test::Click(e, "Save");
         e.SzTable->SetMyModify(false);  // a save refused asks nothing more on leaving
         e.Close();
     }},
    {"设定组合顺序", "TZHSX", [] { ui::NewForm<TZHSX>()->ShowCombinationOrder(); },
     [](ui::TForm& f) {
         auto& d = dynamic_cast<TZHSX&>(f);
         d.XZDW->SetXzNum(1);
         test::Click(d, "OK");
     }},
};

class RunningUnitsAmongProgramsTest : public test::UnitFormsTest {};

TEST_F(RunningUnitsAmongProgramsTest, ASaveOfAnotherProgramWhileAFormStandsIsRefusedNotLost) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.what);
        StoreUnits(Numbered(3));
        WriterSave save = WriterSave::Failed;
        dialogs.OnForm(form.name, [&](ui::TForm& f) {
            save = test::SaveAsAnotherProgram(Host(list), kMarker);
            form.change(f);
        });
        form.show();
        EXPECT_NE(save, WriterSave::Failed);
        if (save == WriterSave::Saved) {
            EXPECT_NE(machine.ReadFile(list).find(kMarker), std::string::npos) << "the other program's save is gone";
        }
        EXPECT_EQ(StoredUnits().size(), 3u) << "the form's own save went in";
    }
}

// A list another program holds for writing opens no form over it (an empty list would look like
// no units, and be saved as none): it is said in use, nothing written; once that program let go,
// the form opens on the list and its save goes in.
TEST_F(RunningUnitsAmongProgramsTest, AListAnotherProgramHoldsForWritingIsSaidInUseAndNoFormOpensUntilItLetsGo) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.what);
        StoreUnits(Numbered(3));
        const std::string before = machine.ReadFile(list);
        const std::size_t from = Said().size();
        const std::size_t shown = dialogs.Forms().size();
        const std::filesystem::path host = Host(list);
        test::OtherProgram other([&] { (void)test::OpenAsWriter(host); });  // kept open until released
        ASSERT_TRUE(other.WaitReady());
        form.show();
        other.Release();
        EXPECT_EQ(dialogs.Forms().size(), shown) << "no form over a list it could not hold";
        EXPECT_EQ(machine.ReadFile(list), before);
        EXPECT_EQ(SaidSince(from), std::vector<std::string>{text::ToUtf8(list) + "正被其它程序使用,不能打开!"});

        const std::size_t after = Said().size();
        dialogs.OnForm(form.name, [&](ui::TForm& f) { form.change(f); });
        form.show();
        EXPECT_EQ(dialogs.Forms().size(), shown + 1);
        EXPECT_TRUE(SaidSince(after).empty()) << "saved as without the other program";
        EXPECT_NE(machine.ReadFile(list), before) << "the form's save went in";
        EXPECT_EQ(StoredUnits().size(), 3u);
    }
}

}  // namespace
}  // namespace qv::sumbrant
