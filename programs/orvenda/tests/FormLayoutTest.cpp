// Every form of Orvenda on the screens its users have (ctest runs this once at 1024 x 768 and
// once at 1280 x 1024): each registered form as it is made, and the forms of the main road as
// they open on a task, fit the screen's work area, keep their controls inside their panels and
// keep visible neighbours from overlapping.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>

#include "codelib/CodeLibraryLayout.h"
#include "codelib/definition/TFHB_DMDY.h"
#include "codelib/editor/TDMBJ.h"
#include "codelib/tests/CodeLibraryFixture.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/shell/FormEntries.h"
#include "platform/ui/FormRegistry.h"
#include "programs/orvenda/OrvendaForms.h"
#include "tables/collect/TDB_SJ.h"
#include "tables/unitedit/TFHBBJ.h"
#include "testing/FormButtons.h"
#include "testing/FormGeometry.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda {
namespace {

using qv::test::LayoutFaults;
using qv::test::ScreenArea;
using qv::ui::TForm;

constexpr const char* kLibrary = "QY.04C";

class FormLayoutTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        ASSERT_TRUE(screen == QSize(1024, 768) || screen == QSize(1280, 1024))
            << "run through ctest, which sets the offscreen screen to each size users have";
        qv::test::MakeUnitTaskCurrent(3);
        qv::test::WriteSampleUnitTask();
        // An enumerable field, so that the code definition's meanings page opens too.
        qv::test::WriteCodeStructure({{"单位代码", 10, 0}, {"单位名称", 36, 0}, {"行业代码", 4, 4}});
        database = qv::test::WriteUnitDatabase("QY", 45, [](int unit, int field) { return unit * 10.0 + field; });
        const qv::CodeLibraryLayout layout = qv::CodeLibraryLayout::OfCurrentTask();
        qv::test::WriteCodeLibrary(qv::Context().CodeFolder, kLibrary, layout, {{"A01", "甲", "0101"}, {"A02", "乙", "0202"}});
        RegisterOrvendaForms();
    }

    // The faults of `form` now, one line each, under the form's name.
    static std::vector<std::string> Faults(const TForm& form, const std::string& state = {}) {
        std::vector<std::string> faults = LayoutFaults(form, ScreenArea());
        for (std::string& fault : faults) fault = form.ClassName() + (state.empty() ? "" : " (" + state + ")") + ": " + fault;
        return faults;
    }
    static void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
        to.insert(to.end(), more.begin(), more.end());
    }

    std::string database;
};

// The walk itself: what it must see on a small form of its own, and what it must let be.
TEST_F(FormLayoutTest, TheWalkSeesOverlapsCutOffControlsAndCutCaptions) {
    QWidget form;
    form.resize(300, 200);
    auto button = [&](QWidget* parent, const char* name, const char* caption, const QRect& where) {
        auto* b = new QPushButton(QString::fromUtf8(caption), parent);
        b->setObjectName(name);
        b->setGeometry(where);
        return b;
    };
    button(&form, "Left", "左", QRect(4, 4, 80, 28));
    button(&form, "Over", "上", QRect(60, 4, 80, 28));          // overlaps Left
    button(&form, "Hidden", "隐", QRect(4, 4, 80, 28))->hide();  // not seen: no overlap
    auto* panel = new QFrame(&form);
    panel->setObjectName("Panel");
    panel->setGeometry(4, 60, 100, 40);
    button(panel, "Out", "外", QRect(60, 4, 80, 28));           // past the panel's right edge
    button(&form, "Long", "一个很长很长的按钮文字", QRect(4, 120, 40, 28));  // caption cut
    // A page not shown now: what is cut on it shows cut once its tab is chosen.
    auto* page = new QFrame(&form);
    page->setObjectName("Page");
    page->setGeometry(150, 60, 100, 40);
    page->hide();
    button(page, "Beyond", "下", QRect(60, 4, 80, 28));
    button(page, "Under", "上", QRect(4, 4, 40, 28));
    button(page, "Stacked", "叠", QRect(4, 4, 40, 28))->hide();  // stands in for Under
    auto* list = new QComboBox(&form);
    list->setObjectName("List");
    list->setGeometry(150, 120, 60, 24);
    list->addItem(QStringLiteral("12-15-2026 19:59"));  // wider than its field
    const std::vector<std::string> faults = LayoutFaults(form, QRect(0, 0, 1024, 768));
    const std::string all = qv::test::FaultLines(faults);
    EXPECT_EQ(faults.size(), 5U) << all;
    EXPECT_NE(all.find("Left QPushButton [4,4 80x28] overlaps Over"), std::string::npos) << all;
    EXPECT_NE(all.find("Panel/Out: reaches out of its parent Panel"), std::string::npos) << all;
    EXPECT_NE(all.find("Long: the caption"), std::string::npos) << all;
    EXPECT_NE(all.find("Page/Beyond: reaches out of its parent Page"), std::string::npos) << all;
    EXPECT_NE(all.find("List: the entry \"12-15-2026 19:59\""), std::string::npos) << all;
    EXPECT_EQ(LayoutFaults(form, QRect(0, 0, 200, 150)).size(), 6U) << "a form larger than the screen";
}

// Each form as made and created, before any data fills it.
TEST_F(FormLayoutTest, EveryFormAsMadeFitsTheScreenWithItsControlsApart) {
    // The forms of the main road, to show the walk reaches the program's forms at all.
    for (const char* name : {"TQVF", "TDB_SJ", "TFHBBJ", "TDMBJ", "TFHB_DMDY", "TFHBDY", "TPreForm", "TDB_CX", "TDB_GL"}) {
        EXPECT_TRUE(qv::ui::FormRegistered(name)) << name << " is not among the registered forms";
    }
    const std::vector<std::string> faults = qv::test::RegisteredFormFaults();
    EXPECT_TRUE(faults.empty()) << qv::test::FaultLines(faults);
}

// The table editors that take the whole screen keep their window frame on it.
TEST_F(FormLayoutTest, TheScreenFillingEditorsKeepTheirFrameOnTheScreen) {
    std::vector<std::string> faults;
    for (const char* name : {"orvenda::TFHBBJ", "orvenda::TCSBBJ", "orvenda::TCSFBJ", "orvenda::TCSCBJ", "orvenda::TTJBBJ",
                             "orvenda::TJBBBJ", "orvenda::TDMBJ", "orvenda::TDM_HB"}) {
        const auto maker = qv::ui::RegisteredForms().find(name);
        if (maker == qv::ui::RegisteredForms().end()) {
            ADD_FAILURE() << name << " is not among the registered forms";
            continue;
        }
        std::unique_ptr<TForm> form = maker->second();
        form->EnsureCreated();
        for (const std::string& fault : qv::test::ScreenFillingFaults(*form)) faults.push_back(std::string(name) + ": " + fault);
    }
    EXPECT_TRUE(faults.empty()) << qv::test::FaultLines(faults);
}

// The road of a new user, each form open on the task: data collection on every tab, the unit
// table editor, the code editor and the code definition on every page.
TEST_F(FormLayoutTest, TheMainRoadsFormsOpenOnATaskFitTheScreen) {
    std::vector<std::string> faults;
    dialogs.OnForm("TDB_SJ", [&](TForm& f) {
        auto& tabs = qv::test::Find<qv::TCEOTabControl>(f, "DbglTab");
        for (int tab = 0; tab < tabs.TabCount(); ++tab) {
            tabs.TabBar()->setCurrentIndex(tab);
            Append(faults, Faults(f, "tab " + std::to_string(tab)));
        }
        f.Close();
    });
    qv::orvenda::Forms().CollectData(database);

    dialogs.OnForm("TFHBBJ", [&](TForm& f) {
        Append(faults, Faults(f));
        f.Close();
    });
    qv::ui::NewForm<TFHBBJ>()->EditUnitTables(1, true, database, 1);

    dialogs.OnForm("TDMBJ", [&](TForm& f) {
        Append(faults, Faults(f));
        f.Close();
    });
    qv::orvenda::Forms().EditCodeLibrary(kLibrary);

    dialogs.OnForm("TFHB_DMDY", [&](TForm& f) {
        auto& pages = qv::test::Find<qv::TCEOTabControl>(f, "DmPage");
        for (int page = 0; page < pages.TabCount(); ++page) {
            pages.TabBar()->setCurrentIndex(page);
            EXPECT_EQ(pages.TabBar()->currentIndex(), page) << "the page did not open";
            Append(faults, Faults(f, "page " + std::to_string(page)));
        }
        f.Close();
    });
    qv::orvenda::Forms().DefineCodes();

    EXPECT_TRUE(faults.empty()) << qv::test::FaultLines(faults);
    EXPECT_THAT(dialogs.Forms(), testing::ElementsAre("TDB_SJ", "TFHBBJ", "TDMBJ", "TFHB_DMDY"));
}

// Every button of every registered form stands in the command catalogue, swept or held otherwise;
// each said to read no file, pressed on its form, calls no file. Once, at one screen size.
TEST_F(FormLayoutTest, EveryButtonOfEveryFormIsInTheCatalogue) {
    if (QGuiApplication::primaryScreen()->size() != QSize(1024, 768)) GTEST_SKIP() << "held at 1024 x 768";
    qv::test::ExpectRegisteredFormButtonsHeld(qv::test::CatalogueProgram::Orvenda);
}

}  // namespace
}  // namespace orvenda
