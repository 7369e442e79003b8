#pragma once
// One run of a table editor for a read-fault sweep (ReadFaultSweep.h): `open` shows the editor
// modally; once shown, what its grid "SzTable" shows is the result, `change` types into it and
// 存盘 saves. The run failed when the editor did not show or the save did not take.
//
//   sweep.run = [&] {
//       return test::EditAndSave<TFHBBJ>("TFHBBJ", [&] { NewForm<TFHBBJ>()->EditUnitTables(1, true, db, 2); },
//                                       [&](TFHBBJ& f) { Type(f, 3, 3, "31"); });
//   };

#include <functional>
#include <string>

#include "controls/grid/TKvlCustomGrid.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/ui/TForm.h"
#include "testing/GridText.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {

template <class Form>
SweepOutcome EditAndSave(const std::string& className, const std::function<void()>& open,
                         const std::function<void(Form&)>& change) {
    ScriptedDialogs run;
    run.AnswerEveryMessage(ui::mrOk);
    SweepOutcome outcome{true, {}, ""};
    run.OnFormIfShown(className, [&](ui::TForm& shown) {
        auto& f = dynamic_cast<Form&>(shown);
        auto& grid = Find<TKvlCustomGrid>(f, "SzTable");
        outcome.result = GridText(grid);
        change(f);
        f.OKClick();
        outcome.failed = grid.MyModify();
        grid.SetMyModify(false);  // no save question on closing
        f.Close();
    });
    open();
    outcome.messages = MessageTexts(run.Messages());
    return outcome;
}

}  // namespace qv::test
