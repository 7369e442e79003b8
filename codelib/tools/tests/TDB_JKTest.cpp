// The empty-database form driven offscreen from the main window's entry: the audit that refuses
// a library with a unit failing a rule or a range, 匹配建库, 挑选建库 of marked rows over a paged list, 按位建库 with the database
// of one prefix refused, and a library of another record length.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "codelib/CodeMeaningFile.h"
#include "codelib/EmptyDatabases.h"
#include "codelib/tests/CodeLibraryBuilder.h"
#include "codelib/tools/TDB_JK.h"
#include "codelib/tools/TDM_SH.h"  // RegisterCodeLibraryTools
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/shell/FormEntries.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/RecordingProgress.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;
using testing::IsEmpty;

// Drives the form through the main window's entry over one library file, L.04C. A test writes the
// library, queues its replies with Type and dialogs.Answer before the click that needs them, and
// lets Run show the form. Afterwards DataFiles, Codes, Said and prompts tell what was written,
// what the databases hold and what the user was shown.
class TDB_JKTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        qv::test::WriteCodeStructure({{"单位代码", 10, 0}, {"单位名称", 36, 0}});
        // The rule makes a unit with main code 999999 fail the audit; the other codes used in
        // these tests pass it.
        qv::test::WriteCompiledCodeRules({{"Z1<>\"999999\"", Gb("停用代码"), "Z1"}});
        RegisterCodeLibraryTools();
    }
    // Takes back the entry filled in SetUp, so that it does not carry over into other tests.
    void TearDown() override { qv::orvenda::Forms().MakeEmptyDatabase = nullptr; }

    // The default widths match the structure written in SetUp. Each call writes L.04C anew, so a
    // test can change the library between runs.
    void Library(const std::vector<qv::test::CodeUnit>& units, std::vector<int> widths = {10, 36}) {
        qv::test::WriteCodeLibrary("L.04C", widths, units);
    }
    // Runs the entry over L.04C; `script` drives the form while it is shown.
    void Run(const std::function<void(TDB_JK&, qv::TMyStringGrid&)>& script) {
        // The handler has to be queued first, because the entry below returns only after the form
        // has closed.
        dialogs.OnForm("TDB_JK", [&](TForm& f) {
            script(dynamic_cast<TDB_JK&>(f), Find<qv::TMyStringGrid>(f, "SzTable"));
            // A script may have closed the form itself, as with Esc; otherwise it is closed here
            // so that the entry can return.
            if (f.isVisible()) f.Close();
        });
        qv::orvenda::Forms().MakeEmptyDatabase("L.04C");
    }
    // Queues the reply to the next name prompt, so it must be called before the click that opens
    // it. The prompt's caption is kept, which lets a test check which command asked and how many
    // times.
    void Type(const char* typed) {
        dialogs.OnForm("TGET_FILE_NAME", [this, typed](TForm& form) {
            prompts.push_back(Utf8(form.Caption()));
            qv::test::SetText(form, "Edit", typed);
            Click(form, "OK");
        });
    }
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine.Host(qv::Context().DataFolder))) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Main codes of a database; `zero` tells whether every value field reads 0.
    std::vector<std::string> Codes(const std::string& name, bool* zero = nullptr) const {
        qv::r_open file(name, qv::Context().DataFolder, qv::kAccessRead);
        std::vector<std::string> codes;
        // A database that does not open gives an empty list and leaves `zero` as the caller set
        // it.
        if (!file.IsOpen()) return codes;
        std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(file.FieldCount()));
        EXPECT_EQ(file.ReadFields(fields.data()), file.FieldCount());
        const int codeFields = file.GetUserInt(qv::kDatabaseCodeFieldsUserInt);
        std::vector<std::uint8_t> record(file.RecordLength());
        // Starts true only with two code fields and at least one value field after them, so a
        // database without value fields cannot pass as all zero.
        if (zero != nullptr) *zero = codeFields == 2 && fields.size() > 2;
        for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
            EXPECT_EQ(file.ReadRecord(n, record.data()), file.RecordLength());
            codes.push_back(qv::FieldTextAt(fields[0], record));
            // Value fields follow the code fields, so the check starts at index codeFields; one
            // nonzero value in a record clears the flag.
            for (std::size_t k = static_cast<std::size_t>(codeFields); k < fields.size(); ++k) {
                if (zero != nullptr && qv::FieldValueAt(fields[k], record) != 0) *zero = false;
            }
        }
        return codes;
    }
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const qv::test::ShownMessage& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }

    std::vector<std::string> prompts;
};

// Of the four codes, 410101 and 4101ab begin with 4101, while 410201 and 420101 do not. The code
// with letters shows that the match is on text, not on numbers.
TEST_F(TDB_JKTest, MatchingBuildsOneDatabaseOfTheUnitsThatBeginWithTheText) {
    Library({{"410101", Gb("甲厂")}, {"410201", Gb("乙厂")}, {"4101ab", Gb("丙厂")}, {"420101", Gb("丁厂")}});
    bool shown = false;
    Run([&](TDB_JK& f, qv::TMyStringGrid& grid) {
        shown = true;
        EXPECT_EQ(Utf8(f.Caption()), "建立空数据库--来源代码库(L.04C 共4户)");
        EXPECT_EQ(Utf8(grid.GetCells(1, 0)), "企业主代码");
        ASSERT_EQ(grid.AvRow(), 4);
        EXPECT_EQ(grid.GetCells(1, 3), "4101ab");
        EXPECT_EQ(Utf8(grid.GetCells(2, 3)), "丙厂");
        // The space typed inside the text is dropped: the database is named 4101 and matched by
        // 4101.
        Type("41 01");
        Click(f, "Ppjk");
        qv::test::SendKey(grid, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible()) << "Esc closes the form";
    });
    EXPECT_TRUE(shown);
    EXPECT_THAT(prompts, ElementsAre("匹配建库"));
    bool zero = false;
    EXPECT_THAT(Codes("4101.043", &zero), ElementsAre("410101", "4101ab"));
    EXPECT_TRUE(zero) << "every value field reads 0";
    EXPECT_THAT(DataFiles(), ElementsAre("4101.043")) << "no work file is left";
    EXPECT_THAT(Said(), IsEmpty());
}

TEST_F(TDB_JKTest, ChosenBuildsTheMarkedRowsOfAPagedList) {
    std::vector<qv::test::CodeUnit> units;
    // Codes run from 410100 to 410159, so grid row n holds 410099 + n and row 60 holds 410159.
    for (int i = 0; i < 60; ++i) units.push_back({std::to_string(410100 + i), Gb("厂")});
    Library(units);
    Run([&](TDB_JK& f, qv::TMyStringGrid& grid) {
        // Nothing marked: refused before any name is asked for.
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Txjk");
        grid.SetTopRow(41);
        f.SzTableTopLeftChanged();
        EXPECT_EQ(grid.GetCells(1, 60), "410159") << "the page below is read on scrolling";
        // Marks count from 0 where grid rows count from 1: marks 1 and 44 are the units 410101 and
        // 410144 expected below, in grid rows 2 and 45. They lie more than forty rows apart, so
        // the build has to take units from different pages.
        grid.SetXzMark(1, 1);
        grid.SetXzMark(44, 1);
        grid.DisplayMark();
        grid.MyChangeXzNum();
        EXPECT_EQ(qv::test::Text(f, "Edit"), " 2");
        Type("pick");
        Click(f, "Txjk");
        EXPECT_EQ(grid.XzNum(), 0) << "the marks are cleared after a build";
        Click(f, "AllChiose");
        EXPECT_EQ(grid.XzNum(), 60);
        Click(f, "AllClear");
        EXPECT_EQ(grid.XzNum(), 0);
    });
    // One prompt for two clicks on Txjk: the first click, with nothing marked, was refused before
    // a name was asked.
    EXPECT_THAT(prompts, ElementsAre("挑选建库"));
    EXPECT_THAT(Codes("PICK.043"), ElementsAre("410101", "410144")) << "the name is upper-cased";
    EXPECT_THAT(Said(), ElementsAre("没有选择"));
}

// Splitting by two characters sends 410101 and 410102 to 41 and 420101 to 42. When 42 is refused
// because it is protected or the user says no, 41 is still built; a prefix that cannot be a file
// name leaves nothing at all, not even 41.
TEST_F(TDB_JKTest, ByDigitsWithTheDatabaseOfOnePrefixRefused) {
    struct Case {
        const char* what;
        std::vector<std::string> codes;
        bool protect42;  // an existing 42 database, protected
        int answer;      // to the question about replacing 42 (0: none asked)
        std::vector<std::string> files;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"protected 42", {"410101", "410102", "420101"}, true, 0, {"41.043", "42.043"},
         {"(42.043)数据库已保护,不能覆盖"}},
        {"42 not replaced", {"410101", "410102", "420101"}, false, qv::ui::mrNo, {"41.043", "42.043"},
         {"(42.043)数据库已存在,覆盖吗?"}},
        {"a name that is no file name", {"410101", "410102", "4/0101"}, false, 0, {}, {"(4/.043)指定错,没有存盘"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty data folder, so databases of the case before do not count
        // as existing ones.
        std::filesystem::remove_all(machine.Host(qv::Context().DataFolder));
        std::filesystem::create_directories(machine.Host(qv::Context().DataFolder));
        // Builds the existing 42 database from a one-unit library. Its code 429999 occurs in no
        // case's own list, so finding it afterwards proves that the file was not replaced.
        if (c.protect42 || c.answer != 0) {
            Library({{"429999", ""}});
            qv::r_open library("L.04C", qv::Context().CodeFolder, qv::kAccessRead);
            qv::NoProgress quiet;
            ASSERT_EQ(qv::BuildEmptyDatabases(library, qv::kBuildMatching, "42", {}, quiet), 1);
            qv::r_open built("42.043", qv::Context().DataFolder, qv::kAccessUpdate);
            if (c.protect42) built.SetUserInt(qv::kDatabaseProtectedUserInt, 1);
        }
        std::vector<qv::test::CodeUnit> units;
        for (const std::string& code : c.codes) units.push_back({code, ""});
        Library(units);
        // Messages pile up over the cases, so only those from this index on belong to the current
        // one.
        const std::size_t before = dialogs.Messages().size();
        Run([&](TDB_JK& f, qv::TMyStringGrid&) {
            Type("2");
            // The reply goes to the replace question where one is asked, and otherwise closes the
            // message about the protected database or the bad name.
            dialogs.Answer(c.answer != 0 ? c.answer : qv::ui::mrOk);
            Click(f, "Awjk");
        });
        EXPECT_EQ(DataFiles(), c.files);
        if (!c.files.empty()) {
            EXPECT_THAT(Codes("41.043"), ElementsAre("410101", "410102"));
            EXPECT_THAT(Codes("42.043"), ElementsAre("429999")) << "the refused database is unchanged";
        }
        std::vector<std::string> said;
        for (std::size_t i = before; i < dialogs.Messages().size(); ++i) {
            said.push_back(Utf8(dialogs.Messages()[i].Trimmed()));
        }
        EXPECT_EQ(said, c.said);
    }
}

// Goes through the refusals at opening in turn: a unit failing a rule, a code out of range, a
// stopped audit and a missing structure. The message list grows through the whole test, so the
// later counts include the earlier refusals.
TEST_F(TDB_JKTest, ALibraryWithAWrongUnitIsRefused) {
    Library({{"410101", ""}, {"999999", ""}, {"420101", ""}});
    dialogs.Answer(qv::ui::mrOk);
    qv::orvenda::Forms().MakeEmptyDatabase("L.04C");  // the form is not shown
    EXPECT_THAT(Said(), ElementsAre("代码库有错误,不能建立空数据库"));

    // A code outside its enumeration range, until it is corrected.
    qv::test::WriteCodeStructure({{"单位代码", 10, 0}, {"单位名称", 36, 0}, {"行业", 2, 2}});
    // Only 01 is given a meaning for the third field, so 07 in the second unit is out of range.
    ASSERT_EQ(qv::CodeMeaningFile::Write(3, {{"01", Gb("农业")}}).Result, qv::CodeMeaningSave::Saved);
    Library({{"410101", "", "01"}, {"420101", "", "07"}}, {10, 36, 2});
    dialogs.Answer(qv::ui::mrOk);
    qv::orvenda::Forms().MakeEmptyDatabase("L.04C");
    EXPECT_EQ(Said().size(), 2u);
    // The same two units with 07 corrected to 01 pass, and the form opens.
    Library({{"410101", "", "01"}, {"420101", "", "01"}}, {10, 36, 2});
    Run([&](TDB_JK& f, qv::TMyStringGrid& grid) {
        EXPECT_EQ(grid.AvRow(), 2);
        Type("42");
        Click(f, "Ppjk");
    });
    EXPECT_THAT(Codes("42.043"), ElementsAre("420101"));
    // Removed so that the check for an empty data folder at the end covers the refusals alone.
    std::filesystem::remove(machine.Host(qv::Context().DataFolder + "42.043"));
    // Back to two fields, or the libraries of widths 10 and 36 below would not fit the structure.
    qv::test::WriteCodeStructure({{"单位代码", 10, 0}, {"单位名称", 36, 0}});

    // A stop during the audit says nothing and shows nothing.
    Library({{"410101", ""}, {"420101", ""}});
    qv::test::RecordingProgress progress;
    progress.StopAfter(1);
    // Made directly instead of through the entry, so that a progress which stops the run can be
    // set before Execute.
    auto form = qv::ui::NewForm<TDB_JK>();
    form->SetProgress(&progress);
    form->Execute("L.04C");
    EXPECT_EQ(Utf8(progress.starts.at(0).text), "正在审核代码库：L.04C");
    // Still the two earlier refusals: the stop added no message.
    EXPECT_EQ(dialogs.Messages().size(), 2u);

    // Without this file the task has no code structure, which is refused with a message of its
    // own.
    std::filesystem::remove(machine.Host(std::string(qv::test::kUnitTaskPara) + "DMJG.QVF"));
    dialogs.Answer(qv::ui::mrOk);
    qv::orvenda::Forms().MakeEmptyDatabase("L.04C");
    EXPECT_THAT(Said(), ElementsAre("代码库有错误,不能建立空数据库", "代码库有错误,不能建立空数据库", "没有代码库结构"));
    EXPECT_THAT(DataFiles(), IsEmpty());
}

// Widths 8 and 36 give records of 44 bytes where the structure asks for 46. The form still opens
// and lists the unit; the mismatch is refused when a build is asked for, after the name was typed.
TEST_F(TDB_JKTest, ALibraryOfAnotherRecordLengthIsRefused) {
    Library({{"410101", ""}}, {8, 36});
    Run([&](TDB_JK& f, qv::TMyStringGrid& grid) {
        EXPECT_EQ(grid.GetCells(1, 1), "410101");
        Type("41");
        dialogs.Answer(qv::ui::mrOk);
        Click(f, "Ppjk");
    });
    EXPECT_THAT(Said(), ElementsAre("代码库与参数不符"));
    EXPECT_THAT(DataFiles(), IsEmpty());
}

}  // namespace
}  // namespace orvenda
