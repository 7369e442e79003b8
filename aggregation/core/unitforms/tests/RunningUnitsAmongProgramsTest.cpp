// The running-unit list PARA\YXDW.QVH beside another program of the machine (a forked child):
// the running-unit editor and the combination order dialog hold the list from their read to
// their save, so that another program's save meanwhile is refused rather than lost under theirs;
// a list the other program holds for writing is said to be in use and nothing is written over it.

#include <functional>
#include <string>

#include "aggregation/core/unitforms/TSET_YXDW.h"
#include "aggregation/core/unitforms/TZHSX.h"
#include "aggregation/core/unitforms/tests/UnitFormsFixture.h"
#include "controls/lists/TMyStringGrid.h"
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
    bool showsHeld;                          // shown over a held list (its save refused)
};

const Form kForms[] = {
    {"运行单位设置", "TSET_YXDW", [] { ui::NewForm<TSET_YXDW>()->ShowModal(); },
     [](ui::TForm& f) {
         auto& e = dynamic_cast<TSET_YXDW&>(f);
         e.SzTable->SetCells(TSET_YXDW::kNameColumn, 1, Gb("改名单位"));
         e.SzTable->SetMyModify(true);
         test::Click(e, "Save");
         e.SzTable->SetMyModify(false);  // a save refused asks nothing more on leaving
         e.Close();
     },
     true},
    {"设定组合顺序", "TZHSX", [] { ui::NewForm<TZHSX>()->ShowCombinationOrder(); },
     [](ui::TForm& f) {
         auto& d = dynamic_cast<TZHSX&>(f);
         d.XZDW->SetXzNum(1);
         test::Click(d, "OK");
     },
     false},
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

TEST_F(RunningUnitsAmongProgramsTest, AListAnotherProgramHoldsForWritingIsSaidToBeInUseAndKept) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.what);
        StoreUnits(Numbered(3));
        const std::string before = machine.ReadFile(list);
        const std::size_t from = Said().size();
        const std::filesystem::path host = Host(list);
        test::OtherProgram other([&] { (void)test::OpenAsWriter(host); });  // kept open until released
        ASSERT_TRUE(other.WaitReady());
        if (form.showsHeld) dialogs.OnForm(form.name, [&](ui::TForm& f) { form.change(f); });
        form.show();
        other.Release();
        EXPECT_EQ(machine.ReadFile(list), before);
        const std::vector<std::string> said = SaidSince(from);
        ASSERT_FALSE(said.empty());
        EXPECT_NE(said[0].find("YXDW.QVH正被其它程序使用"), std::string::npos) << said[0];
    }
}

}  // namespace
}  // namespace qv::sumbrant
