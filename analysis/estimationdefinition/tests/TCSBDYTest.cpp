// The estimation-table definition form driven offscreen with scripted dialogs: a new table held
// on its title until saved, the criteria page's refusals, a header modified and left saved on
// closing as typed, a blank title deleting the table with every file of it, a scope change
// told, the criteria recompiled (or their stale compiled file removed) after an extraction save,
// and the blank table of a C table.

#include <algorithm>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>

#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimationdefinition/TCSBDY.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/store/r_open.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/ui/QtText.h"
#include "printing/preview/TPreForm.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FormTest.h"
#include "testing/PdfText.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using namespace qv::test::form_names;

class TCSBDYTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        tasks = qv::test::MakeEstimationTasks(3);
        dialogs.AnswerEveryMessage(qv::ui::mrOk);  // notices; questions are answered where they come
    }

    bool Run(int table, int startPage, const std::function<void(TCSBDY&)>& script) {
        Drive<TCSBDY>("TCSBDY", script);
        record = Record(table);
        auto form = qv::ui::NewForm<TCSBDY>();
        return form->Execute(table, record, startPage);
    }

    static qv::TableParamRecord Record(int table) {
        qv::TableParamRecord r;
        qv::r_open directory(qv::kEstimationTableDirectory, qv::Context().AnalFolder, qv::kAccessRead);
        if (directory.IsOpen()) (void)qv::ReadTableParams(directory, table, r);  // a table not there stays blank
        return r;
    }
    static int DirectoryRecords() {
        qv::r_open directory(qv::kEstimationTableDirectory, qv::Context().AnalFolder, qv::kAccessRead);
        return directory.IsOpen() ? directory.RecordCount() : -1;
    }
    static void ChooseTab(TCSBDY& f, int tab) {
        Find<qv::TCEOTabControl>(f, "CsdyTab").TabBar()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    static std::string PanelText(TCSBDY& f) { return Utf8(qv::ui::FromQString(Find<QLabel>(f, "Panel").text())); }
    static void TypeInGrid(TCSBDY& f, int col, int row, const char* text) {
        auto& grid = Find<qv::ParaEditGrid>(f, "SzTable");
        grid.FocusCell(col, row, true);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    std::string Anal(std::string_view name) const { return qv::Context().AnalFolder + std::string(name); }
    bool Exists(std::string_view name) const { return std::filesystem::exists(machine.Host(Anal(name))); }
    std::vector<std::string> Said() {
        std::vector<std::string> texts;
        for (const qv::test::ShownMessage& m : dialogs.Messages()) texts.push_back(Utf8(m.Trimmed()));
        return texts;
    }

    qv::test::EstimationTasks tasks;
    qv::TableParamRecord record;
};

// 读文件 on the header page of a new table opens the source dialog on the base tables, whose
// headers a new table most often takes; on the estimation tables this table, without a header
// yet, comes first: 确定 on it says there is nothing to copy and leaves the dialog open for
// another choice; the page stays as it was.
TEST_F(TCSBDYTest, ReadingAHeaderFromATableWithoutOneSaysSo) {
    bool stayed = false;
    Run(1, 2, [&](TCSBDY& f) {
        qv::test::SetText(f, "BtZbt", Gb("新表"));
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        ChooseTab(f, TCSBDY::kColumnsPage);
        ASSERT_EQ(f.CurrentPage(), TCSBDY::kColumnsPage);
        dialogs.OnForm("TDataSour", [&](TForm& d) {
            auto& tabs = Find<qv::TCEOTabControl>(d, "BlockRead");
            EXPECT_EQ(tabs.TabIndex(), 0) << "基 层 表";
            QTest::mouseClick(tabs.TabBar(), Qt::LeftButton, {}, tabs.TabBar()->tabRect(2).center());
            ASSERT_EQ(tabs.TabIndex(), 2) << "测 算 表";
            Click(d, "OK");
            stayed = d.isVisible();
            Click(d, "Exit");
        });
        Click(f, "Getfile");
        EXPECT_FALSE(f.EditState().AnyModified());
    });
    EXPECT_TRUE(stayed) << "the dialog waits for another choice";
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "所选来源没有可读入的内容"));
    EXPECT_FALSE(Exists("CSBHBT.001"));
}

// 读文件 on the title page opens 标题来源 on the base tables too, whose titles an estimation table
// most often takes, not on the estimation tables.
TEST_F(TCSBDYTest, ReadingTitlesStartsOnTheBaseTables) {
    int shownTab = -1;
    Run(1, 2, [&](TCSBDY& f) {
        ASSERT_EQ(f.CurrentPage(), TCSBDY::kTitlePage);
        dialogs.OnForm("TREAD_BT", [&](TForm& d) {
            shownTab = Find<qv::TCEOTabControl>(d, "BlockRead").TabIndex();
            Click(d, "Exit");
        });
        Click(f, "Getfile");
    });
    EXPECT_EQ(shownTab, 0) << "基 层 表";
}

// Another program saves a table's title into BT.CSB while the form shows table 1: over table 1's,
// the title save writes nothing and says so, the table keeping the other's title and the page the
// typed one; over table 2's, the save goes in beside it.
TEST_F(TCSBDYTest, TitlesAnotherProgramSavedSinceTheShowAreKeptOnlyTheShownTablesRefusingTheSave) {
    struct Case {
        int changed;
        bool refused;
    };
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.changed);
        qv::test::WriteEstimationTable(1, qv::test::BaseTable("一", 2, 2));
        qv::test::WriteEstimationTable(2, qv::test::BaseTable("二", 2, 2));
        std::vector<std::string> said;
        Run(1, TCSBDY::kTitlePage, [&](TCSBDY& f) {
            qv::test::SetText(f, "BtZbt", Gb("一二"));
            ASSERT_EQ(qv::test::SaveTableTitleAsAnotherProgram(qv::kEstimationTableDirectory, qv::Context().AnalFolder, c.changed,
                                                               Gb("别的")),
                      qv::test::WriterSave::Saved);
            const std::size_t before = Said().size();
            dialogs.Answer(qv::ui::mrYes);
            Click(f, "Save");
            said = Said();
            said.erase(said.begin(), said.begin() + static_cast<std::ptrdiff_t>(before));
            EXPECT_EQ(Utf8(qv::test::Text(f, "BtZbt")), "一二") << "the typed title stays on the page";
            if (c.refused) dialogs.Answer(qv::ui::mrNo);  // leaving drops it
        });
        if (c.refused) {
            EXPECT_THAT(said, ElementsAre("确实要存盘吗?", "(" + Utf8(Anal("BT.CSB")) + ")显示后已被其它程序改变,没有存盘"));
            EXPECT_EQ(Record(1).MainTitle, Gb("别的")) << "the other program's save is kept";
        } else {
            EXPECT_THAT(said, ElementsAre("确实要存盘吗?"));
            EXPECT_EQ(Record(1).MainTitle, Gb("一二"));
            EXPECT_EQ(Record(2).MainTitle, Gb("别的")) << "the other program's save is kept";
        }
    }
}

TEST_F(TCSBDYTest, ANewTableStartsAsYAndLAndStaysOnItsTitleUntilSaved) {
    const bool changed = Run(1, 2, [&](TCSBDY& f) {
        EXPECT_EQ(f.CurrentPage(), TCSBDY::kTitlePage) << "no structure: the start page waits";
        EXPECT_EQ(Utf8(f.Caption()), "测算报表定义--001.");
        EXPECT_EQ(Find<QComboBox>(f, "BtBbjg").currentIndex(), 0);
        EXPECT_EQ(Find<QComboBox>(f, "BtBblx").currentIndex(), 1);
        EXPECT_EQ(PanelText(f), "允许编辑");
        ChooseTab(f, TCSBDY::kColumnsPage);
        EXPECT_EQ(f.CurrentPage(), TCSBDY::kTitlePage);
        qv::test::SetText(f, "BtZbt", Gb("&1年测算"));
        Find<QComboBox>(f, "BtBblx").setCurrentIndex(2);  // H
        Find<QRadioButton>(f, "Knd").click();
        Find<QCheckBox>(f, "KThbz").click();
        EXPECT_EQ(f.EditState().Modified(), TCSBDY::kTitlePage);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified());
        EXPECT_EQ(Utf8(f.Caption()), "测算报表定义--001.2004年测算");
        ChooseTab(f, TCSBDY::kColumnsPage);
        EXPECT_EQ(f.CurrentPage(), TCSBDY::kColumnsPage);
        EXPECT_EQ(f.HelpContext(), 13355);
        EXPECT_EQ(Utf8(qv::test::Text(f, "Printfile")), "打印横表头");
    });
    EXPECT_TRUE(changed);
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?"));
    const qv::TableParamRecord stored = Record(1);
    EXPECT_EQ(stored.Structure, 'Y');
    EXPECT_EQ(stored.Type, 'H');
    EXPECT_EQ(stored.ValueA, 21100) << "cross-year, 同户, saved in a period";
    EXPECT_EQ(stored.ValueB, 1);
    EXPECT_EQ(record, stored) << "the caller gets the working record";
}

TEST_F(TCSBDYTest, TheCriteriaPageIsRefusedWhereItHasNothingToShow) {
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('X', 2, 2, 0));
    qv::test::WriteEstimationTable(2, qv::test::EstimationTable('L', 2, 2, 1000));
    qv::test::WriteEstimationTable(3, qv::test::EstimationTable('U', 2, 2, 0));
    std::filesystem::remove(machine.Host(Anal("CSBZBT.003")));
    qv::test::WriteEstimationTable(4, qv::test::EstimationTable('H', 2, 2, 0));
    Run(1, 7, [&](TCSBDY& f) {
        EXPECT_EQ(f.CurrentPage(), TCSBDY::kTitlePage) << "an X table has no criteria page";
        ChooseTab(f, TCSBDY::kCriteriaPage);
        EXPECT_EQ(f.CurrentPage(), TCSBDY::kTitlePage);
    });
    Run(2, 1, [&](TCSBDY& f) {
        ChooseTab(f, TCSBDY::kCriteriaPage);
        EXPECT_EQ(f.CurrentPage(), TCSBDY::kTitlePage);
    });
    Run(3, 1, [&](TCSBDY& f) {
        ChooseTab(f, TCSBDY::kCriteriaPage);
        EXPECT_EQ(f.CurrentPage(), TCSBDY::kTitlePage);
    });
    Run(4, 7, [&](TCSBDY& f) {
        EXPECT_EQ(f.CurrentPage(), TCSBDY::kCriteriaPage);
        EXPECT_EQ(f.HelpContext(), 13359);
        EXPECT_EQ(Find<qv::ParaEditGrid>(f, "SzTable").GetCells(1, 2), Gb("行2"));
        EXPECT_FALSE(qv::test::FindControl(f, "Page_Add").isEnabled());
    });
    ASSERT_EQ(dialogs.Messages().size(), 3u);
    EXPECT_EQ(Said()[0], "(X)类报表不用设统计口径");
    EXPECT_EQ(Said()[1], "公式中没有跨任务说明,请检查");
    EXPECT_EQ(Said()[2], "没有纵表头");
}

TEST_F(TCSBDYTest, AHeaderModifiedAndLeftIsSavedOnClosingAsTyped) {
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('H', 2, 2, 0));
    Run(1, 2, [&](TCSBDY& f) {
        ASSERT_EQ(f.CurrentPage(), TCSBDY::kColumnsPage);
        TypeInGrid(f, 1, 2, "X");
        ASSERT_EQ(f.EditState().Modified(), TCSBDY::kColumnsPage);
        ChooseTab(f, TCSBDY::kRowsPage);
        EXPECT_EQ(PanelText(f), "横表头正在修改,不能编辑!");
        EXPECT_FALSE(qv::test::FindControl(f, "Up").isEnabled());
        ChooseTab(f, TCSBDY::kExtractionPage);
        EXPECT_TRUE(Find<qv::KvlRichEdit>(f, "GsBox").isReadOnly());
        dialogs.Answer(qv::ui::mrYes);
        f.Close();
    });
    EXPECT_THAT(Said(), ElementsAre("横表头被修改,存盘吗?"));
    qv::r_open header("CSBHBT.001", qv::Context().AnalFolder, qv::kAccessRead);
    std::vector<std::uint8_t> bytes(qv::kHeaderColumnItemLength);
    ASSERT_EQ(header.ReadRecord(2, bytes.data()), qv::kHeaderColumnItemLength);
    EXPECT_EQ(Utf8(qv::HeaderColumnItem::Decode(bytes.data()).Caption), "X");
}

TEST_F(TCSBDYTest, BlankTitlesDeleteTheTableWithItsResultsAfterAsking) {
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('H', 2, 2, 0));
    qv::test::WriteEstimationTable(2, qv::test::EstimationTable('H', 2, 2, 0));
    qv::test::WriteAnalLines("CSJG03.002", {"x"});
    qv::test::WriteAnalLines("CSBGET.002", {"A"});
    const auto blank = [&](TCSBDY& f) {
        for (const char* name : {"BtZbt", "BtFbt", "BtBzdw", "BtBbbh"}) qv::test::SetText(f, name, "");
        Find<QComboBox>(f, "BtJedw").setEditText(QString());
    };
    // No keeps the table and shows its stored title again.
    Run(2, 1, [&](TCSBDY& f) {
        blank(f);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrNo);
        Click(f, "Save");
        EXPECT_EQ(f.Record(), Record(2));
    });
    EXPECT_TRUE(Exists("CSJG03.002"));
    // The first table goes in the middle: its slot is zeroed.
    Run(1, 1, [&](TCSBDY& f) {
        blank(f);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
    });
    EXPECT_EQ(DirectoryRecords(), 2);
    EXPECT_FALSE(Exists("CSBHBT.001"));
    // The last one takes the empty slot before it and the directory with it.
    const bool changed = Run(2, 1, [&](TCSBDY& f) {
        blank(f);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
        EXPECT_EQ(f.Record(), qv::TableParamRecord{});
        ChooseTab(f, TCSBDY::kColumnsPage);
        EXPECT_EQ(f.CurrentPage(), TCSBDY::kTitlePage);
    });
    EXPECT_TRUE(changed);
    for (const char* name : {"CSJG03.002", "CSBGET.002", "CSBHBT.002", "CSBZBT.002", "BT.CSB"}) {
        EXPECT_FALSE(Exists(name)) << name;
    }
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "确实要删除吗?", "确实要存盘吗?", "确实要删除吗?", "确实要存盘吗?",
                                    "确实要删除吗?"));
}

// What the delete takes is held from before its question: another program's save into one of the
// table's files while it is asked is refused in place (the table goes), or, saved whole, stops the
// delete said in use, the save kept and the table still there.
TEST_F(TCSBDYTest, AnotherProgramsSaveWhileTheDeleteIsAskedIsNeverLost) {
    for (const qv::test::OtherChange way : {qv::test::OtherChange::InPlace, qv::test::OtherChange::Whole}) {
        SCOPED_TRACE(qv::test::OtherChangeName(way));
        qv::test::WriteEstimationTable(1, qv::test::EstimationTable('H', 2, 2, 0));
        const std::string before = machine.ReadFile(Anal("CSBHBT.001"));
        bool made = false;
        Run(1, 1, [&](TCSBDY& f) {
            for (const char* name : {"BtZbt", "BtFbt", "BtBzdw", "BtBbbh"}) qv::test::SetText(f, name, "");
            Find<QComboBox>(f, "BtJedw").setEditText(QString());
            dialogs.Answer(qv::ui::mrYes);
            dialogs.AnswerAfter([&] { made = qv::test::ChangeAsAnotherProgram(way, machine.Host(Anal("CSBHBT.001")), "<saved>"); },
                                qv::ui::mrYes);
            Click(f, "Save");
            if (way == qv::test::OtherChange::Whole) dialogs.Answer(qv::ui::mrNo);  // the blank titles not saved on closing
        });
        if (way == qv::test::OtherChange::InPlace) {
            EXPECT_FALSE(made) << "a save into a held file would go with it, told done";
            EXPECT_FALSE(Exists("CSBHBT.001"));
            EXPECT_FALSE(Record(1).IsDefined());
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(machine.ReadFile(Anal("CSBHBT.001")), before + "<saved>") << "the other program's save is kept";
        EXPECT_TRUE(Record(1).IsDefined()) << "nothing deleted";
        const std::vector<std::string> said = Said();
        EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                                [&](const std::string& text) { return text.find(Utf8(Anal("CSBHBT.001")) + "正被其它程序使用") != std::string::npos; }))
            << ::testing::PrintToString(said);
    }
}

TEST_F(TCSBDYTest, AChangedScopeIsToldAfterTheSave) {
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('H', 2, 2, 0));
    Run(1, 1, [&](TCSBDY& f) {
        EXPECT_TRUE(Find<QCheckBox>(f, "Kybz").isEnabled());
        EXPECT_EQ(Utf8(qv::ui::FromQString(Find<QCheckBox>(f, "Kybz").text())), "跨月");
        Find<QRadioButton>(f, "Knd").click();
        EXPECT_FALSE(Find<QCheckBox>(f, "Kybz").isEnabled());
        EXPECT_TRUE(Find<QCheckBox>(f, "KThbz").isEnabled());
        dialogs.Answer(qv::ui::mrYes);
        Click(f, "Save");
    });
    EXPECT_THAT(Said(), ElementsAre("确实要存盘吗?", "标题已修改,请检查提取公式和统计口径"));
    EXPECT_EQ(Record(1).ValueA, 21000);
}

TEST_F(TCSBDYTest, CriteriaThatNoLongerCompileAfterAnExtractionSaveLoseTheirCompiledFile) {
    const qv::TableParamRecord table = qv::test::EstimationTable('H', 2, 2, 20000);
    qv::test::WriteEstimationTable(1, table);
    ASSERT_EQ(qv::test::SaveExtractionFormulas(1, table, {"$$S1.2003.3:", "AA(1,1)=A(1,1)", "$$2004.3:", "AA(1,1)=A(1,2)"}), 0);
    ASSERT_EQ(qv::test::SaveCriteria(1, table, {"$$S1.2003.3:A(1,1)>0", "A(1,1)<=0"}), 0);
    ASSERT_TRUE(Exists("CSBSTTJG.001"));
    // The criteria read last year's task, which the new extraction formulas no longer declare.
    Run(1, 5, [&](TCSBDY& f) {
        ASSERT_EQ(f.CurrentPage(), TCSBDY::kExtractionPage);
        EXPECT_TRUE(qv::test::FindControl(f, "XzRw").isVisible()) << "a cross-task table declares its tasks";
        Find<qv::KvlRichEdit>(f, "GsBox").setPlainText("$$2004.3:\nAA(1,1)=A(1,2)");
        ASSERT_EQ(f.EditState().Modified(), TCSBDY::kExtractionPage);
        dialogs.Answer(qv::ui::mrYes);
        dialogs.Answer(qv::ui::mrNo);  // the failing criterion's box
        Click(f, "Save");
        EXPECT_FALSE(f.EditState().AnyModified()) << "the extraction formulas themselves were saved";
    });
    EXPECT_FALSE(Exists("CSBSTTJG.001"));
    EXPECT_TRUE(Exists("CSBSTT.001")) << "the criteria as typed stay for the person to mend";
    ASSERT_EQ(dialogs.Messages().size(), 2u) << "the failing criterion is shown";
    EXPECT_EQ(Said()[0], "确实要存盘吗?");
    EXPECT_EQ(Said()[1].rfind("(1)行:", 0), 0u) << Said()[1];
}

// The criteria compiled again after an extraction save hold what that compile read until its
// outcome is written, as every save's compile does: another program's save of a definition it
// read, while the failing criterion is shown, is refused (in use at its side).
TEST_F(TCSBDYTest, TheCriteriaCompiledAgainHoldTheDefinitionsTheyReadUntilTheirOutcomeIsWritten) {
    const qv::TableParamRecord table = qv::test::EstimationTable('H', 2, 2, 20000);
    qv::test::WriteEstimationTable(1, table);
    ASSERT_EQ(qv::test::SaveExtractionFormulas(1, table, {"$$S1.2003.3:", "AA(1,1)=A(1,1)", "$$2004.3:", "AA(1,1)=A(1,2)"}), 0);
    ASSERT_EQ(qv::test::SaveCriteria(1, table, {"$$S1.2003.3:A(1,1)>0", "A(1,1)<=0"}), 0);
    const std::string definition = qv::Context().ParaFolder + std::string(qv::kBaseTableDirectory);
    ASSERT_TRUE(std::filesystem::exists(machine.Host(definition)));
    const std::string before = machine.ReadFile(definition);
    qv::test::WriterSave theirs = qv::test::WriterSave::Failed;
    Run(1, 5, [&](TCSBDY& f) {
        Find<qv::KvlRichEdit>(f, "GsBox").setPlainText("$$2004.3:\nAA(1,1)=A(1,2)");
        dialogs.Answer(qv::ui::mrYes);
        dialogs.AnswerAfter([&] { theirs = qv::test::SaveAsAnotherProgram(machine.Host(definition), "<theirs>"); },
                            qv::ui::mrNo);  // the failing criterion's box
        Click(f, "Save");
    });
    EXPECT_FALSE(Exists("CSBSTTJG.001")) << "the criteria no longer compile";
    EXPECT_EQ(theirs, qv::test::WriterSave::Refused);
    EXPECT_EQ(machine.ReadFile(definition), before);
}

TEST_F(TCSBDYTest, TheBlankTableOfACTableHasTenEmptyColumns) {
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('C', 2, 1, 0));
    const std::filesystem::path pdf = machine.Root() / "blank.pdf";
    QPrinter& printer = qv::print::SharedPrinter();
    qv::print::PrintIntoFile(printer, pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    int columns = 0;
    Run(1, 1, [&](TCSBDY& f) {
        dialogs.OnForm("TPreForm", [&](TForm& p) {
            auto& preview = dynamic_cast<TPreForm&>(p);
            columns = static_cast<int>(preview.Pages().columns.size());
            preview.OKClick();
            p.Close();
        });
        Click(f, "DKBB");
    });
    EXPECT_EQ(columns, 11) << "the label column and ten value columns";
    const std::string all = qv::test::PdfText(pdf);
    EXPECT_NE(all.find("行1"), std::string::npos);
    EXPECT_NE(all.find("项目"), std::string::npos);
}

}  // namespace
}  // namespace orvenda
