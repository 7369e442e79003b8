#pragma once
// One run of a table editor for a read-fault sweep (ReadFaultSweep.h): `open` shows the editor
// modally; once shown, what its grid "SzTable" shows is the result, `change` types into it and
// 存盘 saves. The run failed when the editor did not show or the save did not take.
//
//   sweep.run = [&] {
//       return test::EditAndSave<TFHBBJ>("TFHBBJ", [&] { NewForm<TFHBBJ>()->EditUnitTables(1, true, db, 2); },
//                                       [&](TFHBBJ& f) { Type(f, 3, 3, "31"); });
//   };
//
// EditAndWriteWorkbook runs the editor's 写文件 in place of the save: the result is what the
// grid shows and the cells of the workbook read back (a workbook's bytes carry the time it was
// made, so two equal ones differ).

#include <filesystem>
#include <functional>
#include <string>

#include "controls/grid/TKvlCustomGrid.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/ui/TForm.h"
#include "testing/GridText.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ScriptedDialogs.h"
#include "testing/XlsxCells.h"

namespace qv::test {

// Shows the editor through `open`, every message answered OK; once it shows, `script` runs on
// it, its grid "SzTable" and the dialogs, filling the outcome; the editor then closes, with no
// save question. The messages shown are the outcome's.
template <class Form>
SweepOutcome RunEditor(const std::string& className, const std::function<void()>& open,
                       const std::function<void(Form&, TKvlCustomGrid&, ScriptedDialogs&, SweepOutcome&)>& script) {
    ScriptedDialogs run;
    run.AnswerEveryMessage(ui::mrOk);
    SweepOutcome outcome{true, {}, ""};
    run.OnFormIfShown(className, [&](ui::TForm& shown) {
        auto& f = dynamic_cast<Form&>(shown);
        auto& grid = Find<TKvlCustomGrid>(f, "SzTable");
        script(f, grid, run, outcome);
        grid.SetMyModify(false);
        f.Close();
    });
    open();
    outcome.messages = MessageTexts(run.Messages());
    return outcome;
}

template <class Form>
SweepOutcome EditAndSave(const std::string& className, const std::function<void()>& open,
                         const std::function<void(Form&)>& change) {
    return RunEditor<Form>(className, open, [&](Form& f, TKvlCustomGrid& grid, ScriptedDialogs&, SweepOutcome& outcome) {
        outcome.result = GridText(grid);
        change(f);
        f.OKClick();
        outcome.failed = grid.MyModify();
    });
}

// The cells of a workbook read back, a line a cell, for comparing runs; "no workbook" when none
// is there.
inline std::string WorkbookText(const std::filesystem::path& host) {
    if (!std::filesystem::exists(host)) return "no workbook";
    const XlsxBook book = ReadXlsxCells(host);
    if (!book.opened) return "not a workbook: " + book.error;
    std::string text;
    for (const XlsxSheet& sheet : book.sheets) {
        text += "sheet " + sheet.name + '\n';
        for (const XlsxCell& c : sheet.cells) {
            text += std::to_string(c.column) + ',' + std::to_string(c.row) + ' ' + c.kind + ' ' + c.text + '\n';
        }
    }
    return text;
}

// Once the editor shows, `change` types into it and 写文件 writes `book` (GB2312 Windows path,
// `bookHost` on the host), the save dialog answered with it; the editor then closes unsaved.
// The run failed when no workbook was written.
template <class Form>
SweepOutcome EditAndWriteWorkbook(const std::string& className, const std::function<void()>& open,
                                  const std::function<void(Form&)>& change, const std::string& book,
                                  const std::filesystem::path& bookHost) {
    SweepOutcome outcome = RunEditor<Form>(
        className, open, [&](Form& f, TKvlCustomGrid& grid, ScriptedDialogs& run, SweepOutcome& shown) {
            change(f);
            shown.result = GridText(grid);
            run.AnswerFile(book);
            Click(f, "WriExcel");
        });
    outcome.failed = !std::filesystem::exists(bookHost);
    outcome.result += WorkbookText(bookHost);
    return outcome;
}

}  // namespace qv::test
