// The data collection form driven offscreen: the road from the main window's entry to the list,
// the paged list and the search box, a database that does not fit the task, deleting, editing a
// unit, 本库审核 and 多库审核 into the error list, compute, and the protection key.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/database/AuditReportFile.h"
#include "core/formula/RuleFile.h"
#include "core/formula/cffx.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/picklists/FilePickList.h"
#include "core/pickers/TPICK_DB.h"
#include "core/shell/FormEntries.h"
#include "core/store/r_open.h"
#include "platform/clock/Clock.h"
#include "platform/files/CommitRecovery.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "tables/collect/TDB_SJ.h"
#include "tables/unitdb/BatchRuns.h"
#include "testing/FormGeometry.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/OtherProgram.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ReadFaultWording.h"
#include "testing/RecordingProgress.h"
#include "testing/ScriptedDialogs.h"
#include "tables/unitdb/tests/UnitDbFixture.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;

// Drives the data collection form without a screen through scripted dialogs, on a sample task
// whose database QY holds 45 units. SetUp builds the task files and that database. Run registers a
// script for the form and then opens a database, and the script clicks, types and checks while the
// form is up. Handlers for pickers, editors and the error list have to be registered before the
// click that brings them up, and answers to message boxes likewise. Results are read from the grid
// and captions, from the messages gathered in dialogs, from the report captured into a member, or
// from the files on disk after the form has closed.
class TDB_SJTest : public qv::test::FormTest {
protected:
    // The task is made current first because the later helpers and the tests take their folders
    // from the current context. The main code is 10 wide, the number the search box's length limit
    // is checked against.
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        // Main codes typed freely: no enumerable digits to check against a meaning list.
        qv::test::WriteCodeStructure({{"单位代码", 10, 0}, {"单位名称", 36, 0}});
        // Value field 1 is the unit number times 10 and is what formulas call A(1,1); A(1,2) is
        // 12.5 and A(1,3) is 3 in every unit. So a rule A(1,1)<=20 is broken from unit 3 on, and
        // A(1,1)<=50 by units 6 to 45, which is 40 units.
        database = qv::test::WriteUnitDatabase("QY", 45, [](int unit, int field) {
            return field == 1 ? unit * 10.0 : field == 2 ? 12.5 : field == 3 ? 3.0 : 0.0;
        });
    }

    // Runs the form on `name`; `script` drives it while it is shown.
    void Run(const std::string& name, const std::function<void(TDB_SJ&)>& script) {
        // The script is registered before OpenDatabase, since that call is what shows the form. A
        // database that is refused never gets as far as showing it, which is why the tests for
        // refusals call OpenDatabase directly.
        Drive<TDB_SJ>("TDB_SJ", script);
        auto form = qv::ui::NewForm<TDB_SJ>();
        form->OpenDatabase(name);
    }

    static qv::TMyStringGrid& Grid(TDB_SJ& f) { return Find<qv::TMyStringGrid>(f, "SzTable"); }
    static bool Visible(TDB_SJ& f, const char* name) { return qv::test::FindControl(f, name).isVisible(); }
    static bool Enabled(TDB_SJ& f, const char* name) { return qv::test::FindControl(f, name).isEnabled(); }
    // Goes through the tab bar as a user would, so the form may refuse the change. A test that
    // depends on the new tab can check CurrentTab afterwards.
    static void ChooseTab(TDB_SJ& f, int tab) { Find<qv::TCEOTabControl>(f, "DbglTab").TabBar()->setCurrentIndex(tab); }

    static std::string Compiled(std::string_view source, int kind) { return qv::test::CompileForTask(source, kind); }
    // Writes a rule file with a single rule for one table. The condition is compiled first, the
    // message is turned into GB bytes, and the values are a list of cells parted by semicolons
    // that the report prints under a failing unit. A failed ASSERT here only leaves this helper,
    // not the test that called it.
    static void WriteAuditRule(int table, std::string_view condition, std::string_view utf8Message, std::string_view values) {
        ASSERT_TRUE(qv::WriteRuleFile(qv::FormulaCompiledFileName(qv::FormulaBlockKind::BaseAudit, table),
                                      qv::Context().ParaFolder,
                                      {{Compiled(condition, qv::kConditionFormula), Gb(utf8Message), std::string(values)}}));
    }

    // The next table picker takes every table and the inter-table entry.
    void PickAllTables() {
        dialogs.OnForm("TPICK_BB", [](TForm& form) {
            Click(form, "AllChiose");
            Click(form, "OK");
        });
    }
    // The error list's report, read while it is shown.
    void ReadReportWhenShown() {
        // The report has to be copied inside this handler, because the file is deleted once the
        // error list has been shown. Tests check the copy in the member and then that the file
        // itself is gone.
        dialogs.OnForm("TErrOut", [this](TForm& form) {
            report = ReportLines();
            form.Close();
        });
    }
    // Splits the report at CR LF and converts each line to UTF-8. Empty lines are kept, which the
    // check of the gaps between databases relies on, and text after the last CR LF is dropped.
    // Splitting the raw bytes first does no harm, as both bytes of a GB2312 character have the
    // high bit set and cannot be mistaken for CR or LF.
    std::vector<std::string> ReportLines() const {
        const std::string bytes = machine.ReadFile(qv::AuditReportFile::Path());
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < bytes.size();) {
            const std::size_t end = bytes.find("\r\n", start);
            if (end == std::string::npos) break;
            lines.push_back(Utf8(bytes.substr(start, end - start)));
            start = end + 2;
        }
        return lines;
    }
    bool ReportExists() const {
        return std::filesystem::exists(machine.Host(qv::AuditReportFile::Path()));
    }
    // Opens the file anew for reading, so it gives the protection mark as stored on disk and not
    // what a form believes. Call it when the form has closed.
    std::int32_t Flag(const std::string& name) const {
        qv::r_open file(name, qv::Context().DataFolder, qv::kAccessRead);
        return file.GetUserInt(qv::kDatabaseProtectedUserInt);
    }
    // Returns the messages of the whole test so far, not just those since the last step. Tests
    // that repeat an action note the count beforehand and look only at what was added.
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const qv::test::ShownMessage& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }

    // Fixes the time at 9:05 on 7 March 2004, so that report headings end in [2004年3月7日 09:05] and
    // can be compared as whole lines.
    qv::FixedClock clock{{2004, 3, 7, 9, 5, 0}};
    std::string database;
    std::vector<std::string> report;
};

// Follows the path the main window takes: the registered entry, the database picker, then the
// form. The picker is confirmed without choosing anything, so the name handed on is the one it
// offers by itself.
TEST_F(TDB_SJTest, FromTheMainWindowsEntryThroughThePickerToTheList) {
    RegisterDataCollection();
    ASSERT_TRUE(static_cast<bool>(qv::orvenda::Forms().CollectData));
    dialogs.OnForm("TPICK_DB", [](TForm& form) {
        EXPECT_EQ(Utf8(form.Caption()), "数据收集--选择数据库");
        Click(form, "OK");
    });
    // Expectations inside a handler prove nothing if the form never appears. The flag is set there
    // and checked at the end for that reason.
    bool shown = false;
    dialogs.OnForm("TDB_SJ", [&](TForm& form) {
        auto& f = dynamic_cast<TDB_SJ&>(form);
        shown = true;
        EXPECT_EQ(Utf8(f.Caption()), "数据库管理--当前数据库(QY.043 45户)");
        qv::TMyStringGrid& grid = Grid(f);
        EXPECT_EQ(Utf8(grid.GetCells(1, 0)), "企业主代码");
        EXPECT_EQ(grid.GetCells(1, 1), "U0001");
        EXPECT_EQ(Utf8(grid.GetCells(2, 40)), "单位40");
        EXPECT_EQ(Utf8(qv::test::Text(f, "OK")), "编辑");
        EXPECT_EQ(qv::test::Text(f, "Qydm"), "U0001") << "the first unit's code, without a search";
        EXPECT_FALSE(Visible(f, "Label1"));
        // Scrolling fills the rows the window now shows.
        grid.SetTopRow(6);
        EXPECT_EQ(grid.GetCells(1, 45), "U0045");
        EXPECT_EQ(grid.GetCells(1, 6), "U0006");
        qv::test::SendKey(grid, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible()) << "Esc closes the form";
    });
    std::string name;
    ASSERT_NE(qv::orvenda::PickOneFile(qv::kPickDatabases, name, Gb("数据收集--选择数据库")), 0);
    qv::orvenda::Forms().CollectData(name);
    EXPECT_TRUE(shown);
    // The entry was put into Forms(), which does not belong to the fixture, so it is emptied again
    // and does not carry over into another test.
    qv::orvenda::Forms().CollectData = nullptr;
}

// On every tab the buttons below the list stand apart: the mark panel once lay over 删除企业,
// which showed a garbled caption and took clicks only at its left edge.
TEST_F(TDB_SJTest, EveryTabsButtonsStandApartAndTheFormFitsTheScreen) {
    Run(database, [&](TDB_SJ& f) {
        for (int tab = 0; tab < 5; ++tab) {
            ChooseTab(f, tab);
            EXPECT_THAT(qv::test::LayoutFaults(f, qv::test::ScreenArea()), testing::IsEmpty()) << "tab " << tab;
        }
    });
}

// Typing moves to the first unit whose code begins with the text, whatever its case, while a click
// on the list only fills the box.
TEST_F(TDB_SJTest, TheSearchBoxFindsByCodeIgnoringCase) {
    Run(database, [&](TDB_SJ& f) {
        const struct {
            const char* typed;
            // The order of the cases matters, since each starts from the unit the one before left.
            // U004 is a prefix and lands on U0040, the first code that has it; XYZ matches nothing
            // and so stays on 40; empty text goes back to unit 1.
            std::int32_t unit;
        } cases[] = {{"u0007", 7}, {"U004", 40}, {"XYZ", 40}, {"", 1}, {"U0045", 45}};
        for (const auto& c : cases) {
            qv::test::SetText(f, "Qydm", c.typed);
            EXPECT_EQ(f.CurrentUnit(), c.unit) << c.typed;
        }
        EXPECT_EQ(Find<QLineEdit>(f, "Qydm").maxLength(), 10) << "the width of the main code";
        // A click writes the unit's code without searching.
        f.SetCurrentUnit(3);
        // Called directly after the unit was set by code. The box must take that unit's code, and
        // writing it there must not set off a search that moves the unit.
        f.SzTableClick();
        EXPECT_EQ(qv::test::Text(f, "Qydm"), "U0003");
        EXPECT_EQ(f.CurrentUnit(), 3);
    });
}

TEST_F(TDB_SJTest, ADatabaseThatDoesNotFitIsLabelledAndKeepsItsTab) {
    {
        // One value field's decimals changed on disk.
        qv::r_open file(database, qv::Context().DataFolder, qv::kAccessUpdate);
        // The field list starts with the two code fields, so index 2 is A(1,1) and index 3,
        // changed below, is A(1,2).
        std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(file.FieldCount()));
        EXPECT_EQ(file.ReadFields(fields.data()), file.FieldCount());
        std::vector<std::vector<std::uint8_t>> records;
        std::vector<std::uint8_t> record(file.RecordLength());
        for (int n = 1; n <= file.RecordCount(); ++n) {
            EXPECT_EQ(file.ReadRecord(n, record.data()), file.RecordLength());
            records.push_back(record);
        }
        // The handle must be closed here, because the same name is created anew two lines further
        // on.
        file.Close();
        // Only the number of decimals differs from the parameters, with names and field count as
        // before. The form must still notice it and name the decimals in its label.
        fields[3].Decimals = 4;
        qv::r_open odd(database, qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, static_cast<int>(record.size()),
                       qv::Context().DataFolder);
        odd.WriteFields(static_cast<int>(fields.size()), fields.data());
        // The number of leading code fields is kept in the file's user integers, not in the field
        // descriptors, so it has to be set again on the newly created file.
        odd.SetUserInt(qv::kDatabaseCodeFieldsUserInt, 2);
    }
    Run(database, [&](TDB_SJ& f) {
        EXPECT_FALSE(f.LayoutMatches());
        EXPECT_TRUE(Visible(f, "Label1"));
        EXPECT_EQ(Utf8(qv::test::Text(f, "Label1")), "数椐库与参数小数位不对应");
        EXPECT_FALSE(Visible(f, "StPanel"));
        EXPECT_FALSE(Visible(f, "ZhPanel"));
        ChooseTab(f, TDB_SJ::kAuditTab);
        EXPECT_EQ(f.CurrentTab(), TDB_SJ::kEntryTab) << "the tab cannot be changed";
        qv::test::SendKey(Grid(f), Qt::Key_Return);  // nothing: no editor
    });
    // The form itself is the only one that appeared, which proves that the Return key above opened
    // no editor on a database with the wrong layout.
    EXPECT_THAT(dialogs.Forms(), ElementsAre("TDB_SJ"));
}

TEST_F(TDB_SJTest, AddingUnitsFirstLastAndACodeDifferingOnlyInCase) {
    // One code for each time the dialog opens, taken in turn by the handler. A0001 sorts before
    // U0001 and Z9999 after U0045, so the units land at 1 and 47. The last differs from U0003 only
    // in case and must be refused as a duplicate.
    std::vector<const char*> codes = {"A0001", "Z9999", "u0003"};
    std::size_t next = 0;
    dialogs.OnForm("TDHDM", [&](TForm& form) {
        EXPECT_EQ(Utf8(form.Caption()), "增加一户企业");
        EXPECT_EQ(Utf8(qv::test::Text(form, "KnamEd")), "QY.043");
        qv::test::SetText(form, "Ed1", codes[next]);
        qv::test::SetText(form, "Ed2", Gb("新企业"));
        ++next;
        Click(form, "OK");
    });
    Run(database, [&](TDB_SJ& f) {
        Click(f, "ADD");
        EXPECT_EQ(f.CurrentUnit(), 1) << "smaller than every code: the first unit";
        EXPECT_EQ(qv::test::Text(f, "Qydm"), "A0001");
        Click(f, "ADD");
        EXPECT_EQ(f.CurrentUnit(), 47) << "greater than every code: the last";
        EXPECT_EQ(Utf8(f.Caption()), "数据库管理--当前数据库(QY.043 47户)");
        // The answer is set only before the third addition, the one that raises a message. The
        // count in the caption then stays at 47.
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "ADD");
        EXPECT_EQ(Utf8(f.Caption()), "数据库管理--当前数据库(QY.043 47户)");
    });
    EXPECT_THAT(Said(), ElementsAre("存在相同企业"));
}

// The new code U0020A would belong between U0020 and U0021, in the middle of the list. A stop from
// the progress display must then leave 45 units both in the caption and in the file.
TEST_F(TDB_SJTest, AStopWhileAddingLeavesTheDatabase) {
    dialogs.OnForm("TDHDM", [&](TForm& form) {
        qv::test::SetText(form, "Ed1", "U0020A");
        Click(form, "OK");
    });
    qv::test::RecordingProgress progress;
    progress.StopAfter(5);
    Run(database, [&](TDB_SJ& f) {
        f.SetProgress(&progress);
        Click(f, "ADD");
        EXPECT_EQ(Utf8(f.Caption()), "数据库管理--当前数据库(QY.043 45户)");
    });
    ASSERT_EQ(progress.starts.size(), 1U);
    EXPECT_EQ(Utf8(progress.starts[0].text), "正在增加企业");
    qv::r_open file(database, qv::Context().DataFolder, qv::kAccessRead);
    EXPECT_EQ(file.RecordCount(), 45);
}

TEST_F(TDB_SJTest, RecodingAUnitWritesItsCodesAndListsThemAgain) {
    dialogs.OnForm("TDHDM", [&](TForm& form) {
        EXPECT_EQ(Utf8(form.Caption()), "单户代码修改");
        EXPECT_FALSE(qv::test::FindControl(form, "Ed1").isEnabled()) << "the main code stays";
        qv::test::SetText(form, "Ed2", Gb("改名厂"));
        // The answer is set before OK is clicked, because the question comes up during that click.
        dialogs.Answer(qv::ui::mrYes);
        Click(form, "OK");
        // The dialog may stay open after OK, ready for more changes. Without this it would keep
        // the script from going on.
        if (form.isVisible()) form.Close();
    });
    Run(database, [&](TDB_SJ& f) {
        f.SetCurrentUnit(4);
        Click(f, "XGDM");
        EXPECT_EQ(Utf8(Grid(f).GetCells(2, 4)), "改名厂");
        EXPECT_EQ(f.CurrentUnit(), 4);
    });
}

// A code structure there but not read is named and the code editor stays closed, for a new
// unit and for a listed one's codes: read as none, the unit would be written without its codes.
TEST_F(TDB_SJTest, ACodeStructureThatDidNotReadIsNamedAndNoUnitIsCoded) {
    const std::string path = qv::Context().ParaFolder + "DMJG.QVF";
    const std::string whole = machine.ReadFile(path);
    const std::string before = machine.ReadFile(qv::Context().DataFolder + database);
    for (const char* button : {"ADD", "XGDM"}) {
        SCOPED_TRACE(button);
        // The messages add up over both rounds, so the count is noted to check that each button
        // adds exactly one.
        const std::size_t said = dialogs.Messages().size();
        Run(database, [&](TDB_SJ& f) {
            f.SetCurrentUnit(4);
            // The file is cut only after the form has opened, and made whole right after the
            // click, so the failure falls on the button alone and the next round opens on a good
            // file.
            machine.WriteFile(path, whole.substr(0, whole.size() - 10));
            dialogs.Answer(qv::ui::mrOk);
            Click(f, button);
            machine.WriteFile(path, whole);
        });
        ASSERT_EQ(dialogs.Messages().size(), said + 1);
        EXPECT_EQ(dialogs.Messages().back().Trimmed(), path + Gb("读文件错!"));
    }
    // No code editor may have come up for either button. Together with the unchanged bytes below,
    // this shows that the failure stops the action before anything is written.
    EXPECT_EQ(std::count(dialogs.Forms().begin(), dialogs.Forms().end(), "TDHDM"), 0);
    EXPECT_EQ(machine.ReadFile(qv::Context().DataFolder + database), before);
}

// Leaving the upload dialog by its exit button must keep the database the same byte for byte, not
// just keep its number of units.
TEST_F(TDB_SJTest, ReadingAnUploadIsCancelledWithoutAWrite) {
    bool shown = false;
    dialogs.OnForm("TRQYSJ", [&](TForm& form) {
        shown = true;
        EXPECT_EQ(Utf8(qv::test::Text(form, "Qymc")), "单位2");
        Click(form, "Exit");
    });
    const std::string before = machine.ReadFile(qv::Context().DataFolder + database);
    Run(database, [&](TDB_SJ& f) {
        f.SetCurrentUnit(2);
        Click(f, "DBF");
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(machine.ReadFile(qv::Context().DataFolder + database), before);
}

// The same button is pressed twice, first answered with No and then with Yes. Only the second
// changes the count, from 45 to 44, after which row 2 lists U0003 and the current unit is back at
// 1.
TEST_F(TDB_SJTest, DeletingAUnitAsksAndRewritesTheDatabase) {
    Run(database, [&](TDB_SJ& f) {
        f.SetCurrentUnit(2);
        dialogs.Answer(qv::ui::mrNo);
        Click(f, "DEL");
        EXPECT_EQ(Utf8(f.Caption()), "数据库管理--当前数据库(QY.043 45户)");
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "DEL");
        EXPECT_EQ(Utf8(f.Caption()), "数据库管理--当前数据库(QY.043 44户)");
        EXPECT_EQ(Grid(f).GetCells(1, 2), "U0003");
        EXPECT_EQ(f.CurrentUnit(), 1);
    });
    ASSERT_EQ(dialogs.Messages().size(), 2U);
    // Searching backwards from position 0 can only match at the very start, so this checks how the
    // question begins without fixing the rest of its text.
    EXPECT_EQ(Utf8(dialogs.Messages()[0].text).rfind("U0002 单位2\n\n该企业是否删除", 0), 0U);
    qv::r_open file(database, qv::Context().DataFolder, qv::kAccessRead);
    EXPECT_EQ(file.RecordCount(), 44);
}

// Return on the list opens the table editor for the current unit. Afterwards the form must stand
// on the same unit and be able to read its rows again.
TEST_F(TDB_SJTest, EditingAUnitOpensTheTableEditorAndComesBack) {
    std::string caption;
    int unit = 0;
    dialogs.OnForm("TFHBBJ", [&](TForm& form) {
        caption = Utf8(form.Caption());
        unit = 1;
        form.Close();
    });
    Run(database, [&](TDB_SJ& f) {
        f.SetCurrentUnit(5);
        qv::test::SendKey(Grid(f), Qt::Key_Return);
        EXPECT_EQ(f.CurrentUnit(), 5);
        EXPECT_EQ(Grid(f).GetCells(1, 5), "U0005") << "the database is open again";
    });
    EXPECT_EQ(caption, "分户报表编辑 -- QY.043");
    EXPECT_EQ(unit, 1);
}

// Two units are marked, and the rule lets one of them pass: unit 2 has A(1,1)=20, which is still
// within <=20, and unit 4 has 40. The report therefore counts two chosen units but only one with
// errors.
TEST_F(TDB_SJTest, AuditOfMarkedUnitsIsShownInTheErrorListAndDeleted) {
    WriteAuditRule(1, "A(1,1)<=20", "主营超限", "A(1,2);A(1,3)");
    PickAllTables();
    ReadReportWhenShown();
    Run(database, [&](TDB_SJ& f) {
        ChooseTab(f, TDB_SJ::kAuditTab);
        ASSERT_EQ(f.CurrentTab(), TDB_SJ::kAuditTab);
        EXPECT_TRUE(Visible(f, "XzPanel"));
        EXPECT_FALSE(Enabled(f, "BK")) << "until units are marked";
        // Marks are counted from 0 while units are counted from 1, so index 1 is unit 2 and index
        // 3 is unit 4.
        Grid(f).SetXzMark(1, 1);   // unit 2
        Grid(f).SetXzMark(3, 2);   // unit 4
        // Marks set by code do not go through a click, so the form is told of the change here.
        // This call brings up the count in the search box and enables the button.
        Grid(f).MyChangeXzNum();
        EXPECT_EQ(Utf8(qv::test::Text(f, "Qydm")), " 已选户数: 2");
        ASSERT_TRUE(Enabled(f, "BK"));
        Click(f, "BK");
        EXPECT_FALSE(Enabled(f, "BK"));
        EXPECT_EQ(Grid(f).XzNum(), 0);
    });
    const std::string kEquals(80, '=');
    const std::string kDashes(80, '-');
    EXPECT_THAT(report, ElementsAre(kEquals, "  分户数据审核 (QY.043: 45户 选择2户)[2004年3月7日 09:05]", kDashes,
                                    "U0004 单位4", "    经营情况: 主营超限", "          A(1,2)=12.5  A(1,3)=3  ", kDashes,
                                    "  QY.043: 1户有错", kEquals));
    EXPECT_FALSE(ReportExists()) << "deleted after the list was shown";
}

// The count of marked units is shown whole on every tab that marks several, wider than a main
// code; 确定 in the table picker with no table marked is said, and no run starts.
TEST_F(TDB_SJTest, TheMarkCountIsShownWholeAndNoTableChosenIsSaid) {
    // The size is chosen for the text it gives: with four digits the count line is 11 characters
    // long, one more than the box takes for a main code. A count of 999 would just fit and show
    // nothing about a line cut short.
    const std::string big = qv::test::WriteUnitDatabase("BIG", 1200, [](int unit, int) { return unit * 1.0; });
    int picks = 0;
    dialogs.OnForm("TPICK_BB", [&](TForm& form) {
        ++picks;
        // Clears the tables in the picker and still confirms it, so that the form receives an
        // empty choice and not a cancelled one.
        Click(form, "AllClear");
        Click(form, "OK");
    });
    Run(big, [&](TDB_SJ& f) {
        for (const int tab : {TDB_SJ::kAuditTab, TDB_SJ::kComputeTab, TDB_SJ::kPrintTab}) {
            SCOPED_TRACE(tab);
            ChooseTab(f, tab);
            Click(f, "AllChiose");
            EXPECT_EQ(Utf8(qv::test::Text(f, "Qydm")), " 已选户数: 1200");
        }
        // Going back to the entry tab must bring back the limit of 10, which the longer count line
        // cannot have been shown under.
        ChooseTab(f, TDB_SJ::kEntryTab);
        EXPECT_EQ(Find<QLineEdit>(f, "Qydm").maxLength(), 10) << "a code typed is as wide as the main code";
        for (const int tab : {TDB_SJ::kAuditTab, TDB_SJ::kComputeTab}) {
            SCOPED_TRACE(tab);
            ChooseTab(f, tab);
            Click(f, "AllChiose");
            dialogs.Answer(qv::ui::mrOk);
            Click(f, "BK");
            EXPECT_EQ(Grid(f).XzNum(), 1200) << "no run started: the marks stay";
        }
        ChooseTab(f, TDB_SJ::kPrintTab);
        Click(f, "AllChiose");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "OK");
    });
    EXPECT_EQ(picks, 3);
    EXPECT_EQ(Said(), (std::vector<std::string>{"没有选择报表", "没有选择报表", "没有选择报表"}));
    EXPECT_FALSE(ReportExists());
    EXPECT_EQ(dialogs.Forms(), (std::vector<std::string>{"TDB_SJ", "TPICK_BB", "TPICK_BB", "TPICK_BB"}));
}

// Three databases give three kinds of result. QY has 40 units above 50, QY2 has 99 in both of its
// units, and QY3 has nothing above the limit and so gets the line that all is correct.
TEST_F(TDB_SJTest, AuditOfThreeDatabasesInOneReport) {
    const std::string two = qv::test::WriteUnitDatabase("QY2", 2, [](int, int field) { return field == 1 ? 99.0 : 0.0; });
    const std::string three = qv::test::WriteUnitDatabase("QY3", 1);
    WriteAuditRule(1, "A(1,1)<=50", "超限", "");
    dialogs.OnForm("TPICK_DB", [](TForm& form) {
        EXPECT_EQ(Utf8(form.Caption()), "多库审核--选择数据库");
        Click(form, "AllChiose");
        Click(form, "OK");
    });
    PickAllTables();
    ReadReportWhenShown();
    Run(database, [&](TDB_SJ& f) {
        ChooseTab(f, TDB_SJ::kAuditTab);
        Click(f, "DK");
        EXPECT_EQ(f.DatabaseName(), database) << "back on the database it started on";
    });
    std::vector<std::string> headings;
    for (const std::string& line : report) {
        // Keeps only the heading and the closing line of each database, so the test does not
        // depend on the lines printed for single units.
        if (line.find("分户数据审核") != std::string::npos || line.find("有错") != std::string::npos ||
            line.find("全部正确") != std::string::npos) {
            headings.push_back(line);
        }
    }
    EXPECT_THAT(headings, ElementsAre("  分户数据审核 (QY.043: 45户)[2004年3月7日 09:05]", "  QY.043: 40户有错",
                                      "  分户数据审核 (QY2.043: 2户)[2004年3月7日 09:05]", "  QY2.043: 2户有错",
                                      "  分户数据审核 (QY3.043: 1户)[2004年3月7日 09:05]", "  全部正确"));
    int separated = 0;
    // Starts at 4 because each step looks four lines back. A rule of equals signs counts only when
    // four empty lines stand right before it, which happens before the second and third database
    // but not before the first.
    for (std::size_t i = 4; i < report.size(); ++i) {
        const bool fourEmpty = report[i - 1].empty() && report[i - 2].empty() && report[i - 3].empty() && report[i - 4].empty();
        separated += fourEmpty && report[i] == std::string(80, '=');
    }
    EXPECT_EQ(separated, 2) << "four empty lines before each further database";
    EXPECT_FALSE(ReportExists());
}

// The damaged file comes first in the report, so finding QY's closing line later on shows that the
// run went on after it. QY's count stays at 40 units.
TEST_F(TDB_SJTest, ADatabaseThatDoesNotOpenIsNamedInTheReport) {
    machine.WriteFile(qv::Context().DataFolder + "BAD.043", "not a database");
    WriteAuditRule(1, "A(1,1)<=50", "超限", "");
    dialogs.OnForm("TPICK_DB", [](TForm& form) {
        Click(form, "AllChiose");
        Click(form, "OK");
    });
    PickAllTables();
    ReadReportWhenShown();
    Run(database, [&](TDB_SJ& f) {
        ChooseTab(f, TDB_SJ::kAuditTab);
        Click(f, "DK");
    });
    ASSERT_GE(report.size(), 3U);
    EXPECT_EQ(report[0], std::string(80, '='));
    EXPECT_EQ(report[1], "  (BAD.043)文件已损坏 未审核");
    EXPECT_NE(std::find(report.begin(), report.end(), "  QY.043: 40户有错"), report.end()) << "the next one is audited";
}

TEST_F(TDB_SJTest, TheListOfDatabasesShowsTheOneOpened) {
    const std::string other = qv::test::WriteUnitDatabase("ZZ", 2);
    Run(other, [&](TDB_SJ& f) {
        auto& list = qv::test::Find<QComboBox>(f, "DbList");
        // The folder holds just QY and ZZ here. The list drops down exactly as many rows as there
        // are databases.
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(qv::test::Text(f, "DbList"), other);
        EXPECT_EQ(list.maxVisibleItems(), 2);
    });
}

TEST_F(TDB_SJTest, ChoosingAnotherDatabaseFollowsItOrComesBack) {
    const std::string other = qv::test::WriteUnitDatabase("ZZ", 2);
    machine.WriteFile(qv::Context().DataFolder + "BAD.043", "not a database");
    Run(database, [&](TDB_SJ& f) {
        qv::test::Choose(f, "DbList", other);
        EXPECT_EQ(Utf8(f.Caption()), "数据库管理--当前数据库(ZZ.043 2户)");
        EXPECT_EQ(Grid(f).GetCells(1, 2), "U0002");
        // Changing to ZZ must pass without a message, so an answer is supplied only now, for the
        // damaged file.
        dialogs.Answer(qv::ui::mrOk);
        qv::test::Choose(f, "DbList", "BAD.043");
        EXPECT_EQ(f.DatabaseName(), other) << "back on the database before";
        EXPECT_EQ(qv::test::Text(f, "DbList"), other);
    });
    EXPECT_THAT(Said(), ElementsAre("(BAD.043)文件已损坏"));
}

// A database cut inside its last record (a copy broken off) once opened with the header's count
// in the caption, listed the units before the cut and let a new unit be written into it.
TEST_F(TDB_SJTest, ADatabaseCutInsideARecordIsRefusedAndLeftAsItIs) {
    const std::string cut = qv::test::WriteUnitDatabase("CUT", 3);
    const std::string path = qv::Context().DataFolder + cut;
    std::string bytes = machine.ReadFile(path);
    {
        qv::r_open whole(cut, qv::Context().DataFolder, qv::kAccessRead);
        ASSERT_EQ(whole.RecordCount(), 3);
        // Half a record is taken off the end, so the header still counts three units while only
        // two are whole. The handle is closed at the end of this block, before the shortened bytes
        // are written back.
        bytes.resize(bytes.size() - whole.RecordLength() / 2);
    }
    machine.WriteFile(path, bytes);

    // Not shown: an unscripted form would fail the test.
    dialogs.Answer(qv::ui::mrOk);
    qv::ui::NewForm<TDB_SJ>()->OpenDatabase(cut);
    EXPECT_THAT(Said(), ElementsAre("(CUT.043)文件已损坏"));

    // Chosen from the list of another database's form: the same message, and back.
    Run(database, [&](TDB_SJ& f) {
        dialogs.Answer(qv::ui::mrOk);
        qv::test::Choose(f, "DbList", cut);
        EXPECT_EQ(f.DatabaseName(), database);
        EXPECT_EQ(Utf8(f.Caption()), "数据库管理--当前数据库(QY.043 45户)");
    });
    EXPECT_THAT(Said(), ElementsAre("(CUT.043)文件已损坏", "(CUT.043)文件已损坏"));
    EXPECT_EQ(machine.ReadFile(path), bytes) << "nothing is written into the cut file";
}

// 数据收集 on a database of three units, with each read failing in turn and each file of the task
// damaged: the form lists what a clean run lists, or it says which file did not read or is
// damaged (never a layout mismatch taken from descriptors that did not read, never a file to
// delete).
TEST_F(TDB_SJTest, OpeningADatabaseListsItsUnitsOrSaysWhichFileFailed) {
    // Takes away the large database so that only the small one lies in the folder. This keeps down
    // the number of reads and files the sweep has to go through.
    std::filesystem::remove(machine.Host(qv::Context().DataFolder + database));
    const std::string small = qv::test::WriteUnitDatabase("SW", 3, [](int unit, int field) { return unit * 10.0 + field; });
    RegisterDataCollection();
    qv::test::ReadFaultSweep sweep;
    qv::test::SweepFolders(sweep, {machine.Host(qv::Context().DataFolder), machine.Host(qv::Context().ParaFolder)});
    sweep.run = [&] {
        // Each run gets its own dialogs, so its messages are not mixed with those of earlier runs.
        // The form is scripted as one that may not appear, since a failing read can stop it from
        // being shown.
        qv::test::ScriptedDialogs run;
        run.AnswerEveryMessage(qv::ui::mrOk);
        // A run counts as failed until the form has been shown. The handler lifts that, and any
        // message sets it again further down.
        qv::test::SweepOutcome outcome{true, {}, ""};
        run.OnFormIfShown("TDB_SJ", [&](TForm& form) {
            auto& f = dynamic_cast<TDB_SJ&>(form);
            outcome.failed = false;
            // The caption, the label, whether the label is visible and the three listed rows make
            // up the result. A layout mismatch wrongly reported after a failed read would
            // therefore differ from a clean run.
            outcome.result = Utf8(f.Caption()) + "|" + Utf8(qv::test::Text(f, "Label1")) + "|" +
                             (Visible(f, "Label1") ? "mismatch" : "fits");
            for (int row = 1; row <= 3; ++row) outcome.result += "|" + Grid(f).GetCells(1, row) + " " + Grid(f).GetCells(2, row);
            f.Close();
        });
        qv::orvenda::Forms().CollectData(small);
        outcome.messages = qv::test::FaultWordingTexts(run.Messages());
        // A read that failed once the list stood (the search box's unit) is said: a failure too.
        outcome.failed = outcome.failed || !outcome.messages.empty();
        return outcome;
    };
    sweep.written = {machine.Host(qv::Context().DataFolder + small)};
    qv::test::RunReadFaultSweep(sweep);
    qv::orvenda::Forms().CollectData = nullptr;
}

TEST_F(TDB_SJTest, AStopDuringAnAuditEndsTheReport) {
    WriteAuditRule(1, "A(1,1)<=20", "主营超限", "");
    PickAllTables();
    ReadReportWhenShown();
    qv::test::RecordingProgress progress;
    // The stop comes well before the 45 marked units are through, so the run is cut off in the
    // middle of the database.
    progress.StopAfter(10);
    Run(database, [&](TDB_SJ& f) {
        f.SetProgress(&progress);
        ChooseTab(f, TDB_SJ::kAuditTab);
        Click(f, "AllChiose");
        Click(f, "BK");
    });
    ASSERT_GE(report.size(), 2U);
    // The line about the stop is the last but one, so the report still gets its closing line after
    // it.
    EXPECT_EQ(report[report.size() - 2], "  用户终止");
}

// One formula is computed over an open database and a protected one. 1.23456 must be stored as
// 1.23 in the first, while the protected one must keep its 0.
TEST_F(TDB_SJTest, ComputeRoundsAndSkipsProtectedDatabases) {
    const std::string locked = qv::test::WriteUnitDatabase("LOCK", 1);
    {
        qv::r_open file(locked, qv::Context().DataFolder, qv::kAccessUpdate);
        file.SetUserInt(qv::kDatabaseProtectedUserInt, 1);
    }
    qv::WriteRuleFile(qv::FormulaCompiledFileName(qv::FormulaBlockKind::BaseCompute, 1), qv::Context().ParaFolder, {});
    qv::test::MachineRoot& root = machine;
    // A compute file holds the compiled formula as a plain line ended by CR LF, so it is written
    // directly and replaces the file made just before.
    root.WriteFile(qv::Context().ParaFolder + qv::FormulaCompiledFileName(qv::FormulaBlockKind::BaseCompute, 1),
                   Compiled("A(1,2)=1.23456", qv::kComputeFormula) + "\r\n");
    dialogs.OnForm("TPICK_DB", [](TForm& form) {
        EXPECT_EQ(Utf8(form.Caption()), "多库运算--选择数据库");
        Click(form, "AllChiose");
        Click(form, "OK");
    });
    PickAllTables();
    Run(database, [&](TDB_SJ& f) {
        ChooseTab(f, TDB_SJ::kComputeTab);
        EXPECT_EQ(Utf8(qv::test::Text(f, "BK")), "本库运算");
        Click(f, "DK");
    });
    auto value = [&](const std::string& name) {
        qv::r_open file(name, qv::Context().DataFolder, qv::kAccessRead);
        std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(file.FieldCount()));
        EXPECT_EQ(file.ReadFields(fields.data()), file.FieldCount());
        std::vector<std::uint8_t> record(file.RecordLength());
        EXPECT_EQ(file.ReadRecord(1, record.data()), file.RecordLength());
        // Fields are numbered from 1 here: two codes, then A(1,1) as 3 and A(1,2) as 4, the cell
        // the formula sets.
        return qv::GetFieldValue(4, fields, record);
    };
    EXPECT_DOUBLE_EQ(value(database), 1.23);
    EXPECT_EQ(value(locked), 0.0) << "a protected database is skipped";
}

// 多库运算 over two databases computed each in turn: a read failing from some point on after the
// first was written left it computed and the second not, and running it again added A(1,1) to the
// first's A(1,2) twice. Every database is now as it was, or each is computed once.
TEST_F(TDB_SJTest, AMultiDatabaseComputeChangesEveryDatabaseOrNone) {
    const std::string second = qv::test::WriteUnitDatabase("QZ", 30, [](int unit, int field) {
        return field == 1 ? unit * 100.0 : field == 2 ? 0.5 : 0.0;
    });
    // The formula adds to its own cell, so a second run shows. In unit 1 of QY, 12.5 becomes 22.5
    // after one run and would become 32.5 after two.
    machine.WriteFile(qv::Context().ParaFolder + qv::FormulaCompiledFileName(qv::FormulaBlockKind::BaseCompute, 1),
                      Compiled("A(1,2)=A(1,2)+A(1,1)", qv::kComputeFormula) + "\r\n");
    const std::vector<std::string> names = {database, second};
    const auto bytes = [&] {
        std::vector<std::string> all;
        for (const std::string& name : names) all.push_back(machine.ReadFile(qv::Context().DataFolder + name));
        return all;
    };
    const std::vector<std::string> old = bytes();
    // Every database chosen, then every table; the reads fail from the `nth` after the pickers on.
    const auto compute = [&](int nth) {
        dialogs.OnForm("TPICK_DB", [](TForm& form) {
            Click(form, "AllChiose");
            Click(form, "OK");
        });
        dialogs.OnForm("TPICK_BB", [nth](TForm& form) {
            Click(form, "AllChiose");
            // The count of reads starts again here, after the pickers have done their own reading,
            // so nth counts from the start of the compute. With nth at 0 no read fails and the run
            // only counts them.
            qv::files::FaultInjector::Clear();
            if (nth > 0) qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, nth, true);
            Click(form, "OK");
        });
        Run(database, [&](TDB_SJ& f) {
            ChooseTab(f, TDB_SJ::kComputeTab);
            Click(f, "DK");
        });
        // The count is taken before the injector is cleared, and clearing it keeps the failing
        // reads from reaching the files read after this run.
        const int reads = qv::files::FaultInjector::Count(qv::files::FileOp::Read);
        qv::files::FaultInjector::Clear();
        return reads;
    };
    const int reads = compute(0);
    const std::vector<std::string> computed = bytes();
    // Both databases must really change in the clean run. Otherwise the old and the computed bytes
    // would be equal and the comparison below could not tell a half finished run from a whole one.
    ASSERT_NE(computed[0], old[0]);
    ASSERT_NE(computed[1], old[1]);
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    bool someFailed = false;
    // Tries about 16 points spread over the reads, not every one. With 100 reads the step is 6,
    // which gives 17 runs; below 16 reads the division gives 0, and the minimum of 1 keeps the
    // loop moving.
    for (int nth = 1; nth <= reads; nth += std::max(1, reads / 16)) {
        SCOPED_TRACE(nth);
        // Every round starts from the old bytes, since the formula adds up and a database computed
        // in an earlier round would match neither state.
        for (std::size_t i = 0; i < names.size(); ++i) machine.WriteFile(qv::Context().DataFolder + names[i], old[i]);
        const std::size_t before = Said().size();
        compute(nth);
        const std::vector<std::string> said = Said();
        const std::vector<std::string> now = bytes();
        ASSERT_TRUE(now == old || now == computed) << "the first database " << (now[0] == old[0] ? "old" : "computed")
                                                   << ", the second " << (now[1] == old[1] ? "old" : "computed")
                                                   << "; said "
                                                   << testing::PrintToString(std::vector<std::string>(
                                                          said.begin() + static_cast<std::ptrdiff_t>(before), said.end()));
        someFailed = someFailed || now == old;
    }
    // Guards against a loop that proves nothing: at least one failing read must have left both
    // databases as they were.
    EXPECT_TRUE(someFailed);
}

TEST_F(TDB_SJTest, TheKeyTogglesProtectionAndTheFormFollowsTheFile) {
    bool masked = false;
    auto typeKey = [&](const char* key) {
        // The key is captured by value, because the handler runs at a later click, when typeKey
        // has already returned and its parameter is gone.
        dialogs.OnForm("TGET_FILE_NAME", [&, key](TForm& form) {
            EXPECT_EQ(Utf8(form.Caption()), "数据库保护");
            masked = Find<QLineEdit>(form, "Edit").echoMode() == QLineEdit::Password;
            qv::test::SetText(form, "Edit", key);
            Click(form, "OK");
        });
    };
    Run(database, [&](TDB_SJ& f) {
        ChooseTab(f, TDB_SJ::kProtectTab);
        EXPECT_EQ(Utf8(qv::test::Text(f, "OK")), "开始");
        typeKey("x");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "OK");
        EXPECT_FALSE(f.Protected());
        // Blanks around the key and its case make no difference: it is typed here in small letters
        // between blanks, and as a capital further down.
        typeKey(" t ");
        Click(f, "OK");
        EXPECT_TRUE(masked);
        EXPECT_TRUE(f.Protected());
        EXPECT_EQ(Utf8(f.Caption()), "数据库管理--当前数据库(QY.043 45户 已保护)");
        ChooseTab(f, TDB_SJ::kComputeTab);
        // All units are marked first, so a missing mark cannot be the reason why the button is
        // disabled, only the protection.
        Click(f, "AllChiose");
        EXPECT_FALSE(Enabled(f, "BK")) << "本库运算 is not for a protected database";
        ChooseTab(f, TDB_SJ::kEntryTab);
        EXPECT_EQ(Utf8(qv::test::Text(f, "OK")), "查询");
        for (const char* name : {"ADD", "DBF", "XGDM", "DEL"}) EXPECT_FALSE(Enabled(f, name)) << name;
    });
    EXPECT_THAT(Said(), ElementsAre("密码错"));
    EXPECT_EQ(Flag(database), 1);

    // Opened again: protected, and the editor only shows.
    std::string editorCaption;
    dialogs.OnForm("TFHBBJ", [&](TForm& form) {
        editorCaption = Utf8(form.Caption());
        form.Close();
    });
    Run(database, [&](TDB_SJ& f) {
        EXPECT_TRUE(f.Protected());
        // The unit can still be opened while the database is protected. The caption checked below,
        // 查询 in place of 编辑, shows that the editor came up for viewing.
        Click(f, "OK");
        ChooseTab(f, TDB_SJ::kProtectTab);
        typeKey("T");
        Click(f, "OK");
        EXPECT_FALSE(f.Protected());
    });
    EXPECT_EQ(editorCaption, "分户报表查询 -- QY.043[已保护]");
    EXPECT_EQ(Flag(database), 0);
}

// The darkest grey in the middle of a button, where its caption is drawn (its frame left out).
int DarkestCaptionInk(QWidget& button) {
    const QImage image = button.grab().toImage();
    int darkest = 255;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
        for (int x = image.width() / 6; x < image.width() * 5 / 6; ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}

TEST_F(TDB_SJTest, AProtectedDatabasesUnitButtonsAreDisabledAndLookIt) {
    {
        qv::r_open file(database, qv::Context().DataFolder, qv::kAccessUpdate);
        file.SetUserInt(qv::kDatabaseProtectedUserInt, 1);
    }
    Run(database, [&](TDB_SJ& f) {
        f.show();
        auto& ok = Find<QPushButton>(f, "OK");
        ASSERT_TRUE(ok.isEnabled());
        // The enabled button of the same form serves as the measure, so the check holds whatever
        // colours the style uses. Disabled captions must be lighter by more than 40 grey levels.
        const int enabledInk = DarkestCaptionInk(ok);
        for (const char* name : {"ADD", "DBF", "XGDM", "DEL"}) {
            auto& button = Find<QPushButton>(f, name);
            EXPECT_FALSE(button.isEnabled()) << name;
            // The palette alone only says which colour is meant for the disabled state, so the
            // pixels are measured as well to see that it is really drawn.
            EXPECT_NE(button.palette().color(QPalette::Disabled, QPalette::ButtonText),
                      button.palette().color(QPalette::Active, QPalette::ButtonText))
                << name << ": its text is greyed";
            EXPECT_GT(DarkestCaptionInk(button), enabledInk + 40) << name << ": no text as dark as an enabled button's";
        }
    });
}

// A database another program has open (its data collection, which denies others the reading) is
// said in use, never as a read that failed, on every road that opens it: 数据收集 of it, and
// 多库审核 and 多库运算 over it.
TEST_F(TDB_SJTest, ADatabaseAnotherProgramHasOpenIsSaidInUseOnEveryRoad) {
    const std::string held = qv::test::WriteUnitDatabase("QZ", 2);
    WriteAuditRule(1, "A(1,1)<=50", "超限", "");
    machine.WriteFile(qv::Context().ParaFolder + qv::FormulaCompiledFileName(qv::FormulaBlockKind::BaseCompute, 1),
                      Compiled("A(1,2)=A(1,2)+A(1,1)", qv::kComputeFormula) + "\r\n");
    const std::string inUse = Utf8(held) + "正被其它程序使用";
    // Runs the given tab's button for several databases with every database and table chosen, so
    // the held one is always among them.
    const auto pressOver = [&](int tab) {
        dialogs.OnForm("TPICK_DB", [](TForm& form) {
            Click(form, "AllChiose");
            Click(form, "OK");
        });
        PickAllTables();
        Run(database, [&](TDB_SJ& f) {
            ChooseTab(f, tab);
            Click(f, "DK");
        });
    };
    const struct {
        const char* road;
        std::function<void()> run;
        bool inReport;  // said in the audit report, else in a message
    } roads[] = {
        {"数据收集", [&] { qv::ui::NewForm<TDB_SJ>()->OpenDatabase(held); }, false},  // never shown
        {"多库审核",
         [&] {
             ReadReportWhenShown();
             pressOver(TDB_SJ::kAuditTab);
         },
         true},
        {"多库运算", [&] { pressOver(TDB_SJ::kComputeTab); }, false},
    };
    // Read before the other program takes hold of the file, since nobody else can read it while it
    // is held.
    const std::string before = machine.ReadFile(qv::Context().DataFolder + held);
    qv::test::OtherProgram other(qv::test::HoldingOpen(machine.Host(qv::Context().DataFolder + held)));
    ASSERT_TRUE(other.WaitReady());
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        const std::size_t shown = dialogs.Messages().size();
        // Emptied so that a road which brings up no error list cannot be judged by the report of
        // the one before.
        report.clear();
        road.run();
        const std::vector<std::string> all = Said();
        const std::vector<std::string> said =
            road.inReport ? report : std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(shown), all.end());
        // One line has to name the database as in use and must not also speak of a failed read.
        // The report and the messages are searched in the same way.
        const bool named = std::any_of(said.begin(), said.end(), [&](const std::string& line) {
            return line.find(inUse) != std::string::npos && line.find("读文件错") == std::string::npos;
        });
        EXPECT_TRUE(named) << testing::PrintToString(said);
    }
    // The other program must let go first, or the comparison below could not read the file.
    other.Release();
    EXPECT_EQ(machine.ReadFile(qv::Context().DataFolder + held), before);
}

// 数据收集 of a database another program's commit is changing, that program stopped part way: held
// by the commit, or moved aside by it, the database is said in use (the commit may yet put it
// back), never as one that did not read or is not there.
TEST_F(TDB_SJTest, ADatabaseAnotherProgramsCommitIsChangingIsSaidInUse) {
    const std::string held = qv::test::WriteUnitDatabase("QZ", 2);
    const std::string path = qv::Context().DataFolder + held;
    const std::string beside = qv::Context().DataFolder + "X.TXT";
    const struct {
        const char* commit;
        std::function<void()> body;  // the other program's commit, stopped part way
    } cases[] = {
        {"replacing it",
         [&] {
             qv::files::FaultInjector::StopNth(qv::files::FileOp::Rename, 1);
             (void)qv::files::WriteFileReplacing(path, "whole");
         }},
        {"removing it",
         [&] {
             // The database stands first in the list of removals, so stopping at the second rename
             // leaves it already moved away from its name while X.TXT is still in place. This is
             // the case where the form finds no file at all.
             qv::files::FaultInjector::StopNth(qv::files::FileOp::Rename, 2);  // it moved aside, X.TXT not yet
             std::string failed;
             const std::vector<std::string> removes{path, beside};
             (void)qv::files::CommitWorkFiles({}, removes, failed);
         }},
    };
    const std::string whole = machine.ReadFile(path);
    dialogs.AnswerEveryMessage(qv::ui::mrOk);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commit);
        // Puts both files back before each case, because the stopped commit of the case before may
        // have left them moved.
        machine.WriteFile(path, whole);
        machine.WriteFile(beside, "x");
        qv::test::OtherProgram other(c.body);
        ASSERT_TRUE(other.WaitStopped());
        qv::files::ForgetTouchedFolders();
        const std::size_t shown = dialogs.Messages().size();
        qv::ui::NewForm<TDB_SJ>()->OpenDatabase(held);  // never shown
        const std::vector<std::string> said = Said();
        // Exactly one new message may come, so the wording checked below is not followed by a
        // second one about a failed read.
        ASSERT_EQ(said.size(), shown + 1);
        EXPECT_EQ(said.back(), Utf8(held) + "正被其它程序使用,不能读!");
        // The commit is stopped part way and will not finish by itself, so its program is ended
        // before the next case writes the files again.
        other.Kill();
    }
}

}  // namespace
}  // namespace orvenda
