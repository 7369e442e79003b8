// The text conversion as a person drives it: only fixed tables listed, the width from the
// arrows, a unit's table written as text and read back after the text was changed.

#include "aggregation/tables/uploadform/TDBZH.h"

#include <QtWidgets/QComboBox>

#include "aggregation/tables/uploadform/UploadForms.h"
#include "aggregation/tables/uploadform/tests/UploadFormsFixture.h"
#include "controls/small/TMultiBaseEdit.h"
#include "controls/small/TUpDown.h"
#include "testing/Keyboard.h"
#include "testing/ReadFaultSweep.h"

namespace qv::sumbrant {
namespace {

using ::testing::ElementsAre;

class TDBZHTest : public test::UploadFormsTest {
protected:
    void SetUp() override {
        UploadFormsTest::SetUp();
        RegisterUploadForms();
    }
    void Run(const std::function<void(TDBZH&)>& script) {
        dialogs.OnForm("TDBZH", [&](ui::TForm& f) {
            auto& d = dynamic_cast<TDBZH&>(f);
            script(d);
            test::Click(d, "Exit");
        });
        Forms().FormatConversion();
    }
};

TEST_F(TDBZHTest, AUnitsFixedTableGoesToTextAndComesBack) {
    Run([&](TDBZH& d) {
        EXPECT_THAT(Column(d, "XZBB", 1), ElementsAre(::testing::StartsWith(" A.H01 工业表")));
        EXPECT_THAT(Column(d, "XZDW", 1), ElementsAre(::testing::StartsWith(" 001. 一厂"), ::testing::StartsWith(" 002. 二 厂"),
                                                      ::testing::StartsWith(" 003. 三厂")));
        EXPECT_EQ(d.ZFWS_UP->Position(), 18);
        EXPECT_EQ(d.GS->currentIndex(), 0);
        d.ZFWS_UP->SetPosition(20);
        ChooseRow(d, "XZDW", 1, text::ToUtf8(d.XZDW->GetCells(1, 3)));
        Mark(*d.XZBB, {1});
        test::Click(d, "Start");
    });
    const std::string text = DataFile("QVMSA003.TXT");
    ASSERT_EQ(text.size(), 2u * 61);
    EXPECT_EQ(text.substr(0, 20), "              301.50");

    machine.WriteFile(Context().DataFolder + "QVMSA003.TXT", "1,2,3\n4.25\n");
    Run([&](TDBZH& d) {
        d.GS->setCurrentIndex(1);
        ChooseRow(d, "XZDW", 1, text::ToUtf8(d.XZDW->GetCells(1, 3)));
        Mark(*d.XZBB, {1});
        test::Click(d, "Start");
    });
    EXPECT_EQ(UnitValues(3), (std::vector<double>{1, 2, 3, 4.25, 305.5, 306.5}));
    EXPECT_EQ(UnitValues(1), Cells(1));
}

// Opened, the first table shows chosen and is marked, so that 开始 converts it without a click on
// it; with every mark taken off 开始 says that no table is chosen. The width is typed into its box
// as well as set by the arrows; a number outside 8..20 typed is not taken, and the box shows the
// width again once the typing ends (Enter, or the box left).
TEST_F(TDBZHTest, StartConvertsTheTableShownChosenAtTheWidthTyped) {
    dialogs.AnswerEveryMessage(ui::mrOk);
    Run([&](TDBZH& d) {
        EXPECT_EQ(d.XZBB->GetXzMark(0), 1) << "the row shown chosen is marked";
        d.ZFWS->setFocus();
        d.ZFWS->selectAll();
        test::TypeOnForm(d, "12");
        EXPECT_EQ(d.ZFWS_UP->Position(), 12);
        test::Click(d, "Start");
        EXPECT_EQ(d.LastConverted(), 1);

        d.ZFWS->selectAll();
        test::TypeOnForm(d, "30");
        EXPECT_EQ(d.ZFWS_UP->Position(), 12) << "outside the range: not taken";
        test::PressOnForm(d, Qt::Key_Return);
        EXPECT_EQ(d.ZFWS->text(), "12") << "the width shown again once the typing ends";

        Mark(*d.XZBB, {});
        const std::size_t said = Said().size();
        test::Click(d, "Start");
        EXPECT_EQ(d.LastConverted(), 0);
        EXPECT_EQ(Said().size(), said + 1);
        EXPECT_EQ(Said().back(), "没有选择报表");
    });
    const std::string text = DataFile("QVMSA001.TXT");
    ASSERT_EQ(text.size(), 2u * (3 * 12 + 1));
    EXPECT_EQ(text.substr(0, 12), "      101.50");
}

// A table directory whose signature is overwritten is named as damaged, in the words every reader
// of it uses, and neither form opens on a list that is not the directory's.
TEST_F(TDBZHTest, TheUploadFormsNameADamagedTableDirectoryAsDamaged) {
    const std::string path = Context().ParaFolder + std::string(kAggregationTableDirectory);
    std::string bytes = machine.ReadFile(path);
    bytes.replace(2, 10, "XXXXXXXXXX");
    machine.WriteFile(path, bytes);
    dialogs.AnswerEveryMessage(ui::mrOk);
    const struct {
        const char* form;
        std::function<void()> open;
    } cases[] = {{"TDBZH", Forms().FormatConversion}, {"TDBSB", Forms().UploadFiles}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const std::size_t said = Said().size();
        c.open();
        ASSERT_EQ(Said().size(), said + 1);
        EXPECT_EQ(Said().back(), "(" + Utf8(path) + ")文件已损坏");
    }
    EXPECT_TRUE(dialogs.Forms().empty());
    EXPECT_EQ(machine.ReadFile(path), bytes);
}

// Both directions over two fixed tables of unit 1, as the person starts them, with each read
// failing in turn and each file of the task damaged: a table that did not read is named and no
// table converted (neither text nor value file written), or every table converts as in the clean
// run. A table is never passed over unsaid.
TEST_F(TDBZHTest, ConvertingSaysWhatDidNotReadAndConvertsAllOrNone) {
    std::vector<TableParamRecord> records = TableRecords();
    records.push_back(records[0]);
    records[2].ReportNumber = "H03";
    records[2].Rows = 1;
    records[2].Columns = 2;
    test::WriteItems(Context().ParaFolder, kAggregationTableDirectory, kTableParamLength, records);
    ASSERT_EQ(AggValueFile::Fit(1, 2, 3, "HZBDATA.03C", Context().DataFolder), 1);
    {
        AggValueFile values;
        ASSERT_EQ(values.Open("HZBDATA.03C", Context().DataFolder, true), AggValueFile::State::Open);
        ASSERT_TRUE(values.WriteUnit(1, std::vector<double>{7.5, 8.5}));
        ASSERT_TRUE(values.Close());
    }
    machine.WriteFile(Context().DataFolder + "QVMSA001.TXT", "1,2,3\n4.25\n");
    machine.WriteFile(Context().DataFolder + "QVMSC001.TXT", "9,10\n");
    const std::filesystem::path data = machine.Host(Context().DataFolder);
    for (const int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        test::ReadFaultSweep sweep;
        test::SweepFolders(sweep, {data, machine.Host(Context().ParaFolder)});
        sweep.run = [&] {
            test::ScriptedDialogs run;
            run.AnswerEveryMessageGoingOn();
            test::SweepOutcome outcome{true, {}, ""};
            run.OnFormIfShown("TDBZH", [&](ui::TForm& f) {
                auto& d = dynamic_cast<TDBZH&>(f);
                d.GS->setCurrentIndex(direction);
                Mark(*d.XZBB, {1, 2});
                test::Click(d, "Start");
                outcome.failed = d.LastConverted() != 2;
                test::Click(d, "Exit");
            });
            Forms().FormatConversion();
            outcome.messages = test::MessageTexts(run.Messages());
            return outcome;
        };
        sweep.written = {data / "QVMSA001.TXT", data / "QVMSC001.TXT", data / "HZBDATA.03A", data / "HZBDATA.03C"};
        EXPECT_GT(test::RunReadFaultSweep(sweep).saidFailed, 0);
    }
}

}  // namespace
}  // namespace qv::sumbrant
