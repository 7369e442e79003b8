// Every form of Sumbrant on the screens its users have (ctest runs this once at 1024 x 768 and
// once at 1280 x 1024): each registered form as it is made, its own and those it shares with
// Orvenda, fits the screen's work area, keeps its controls inside their panels and keeps visible
// neighbours from overlapping.

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "platform/ui/FormRegistry.h"
#include "programs/sumbrant/SumbrantForms.h"
#include "testing/FormButtons.h"
#include "testing/FormGeometry.h"
#include "testing/FormTest.h"

namespace sumbrant {
namespace {

class SumbrantFormLayoutTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        ASSERT_TRUE(screen == QSize(1024, 768) || screen == QSize(1280, 1024))
            << "run through ctest, which sets the offscreen screen to each size users have";
        RegisterSumbrantForms();
    }
};

TEST_F(SumbrantFormLayoutTest, EveryFormAsMadeFitsTheScreenWithItsControlsApart) {
    // Sumbrant's own forms beside the Orvenda forms of the same class names they derive from.
    const auto& forms = qv::ui::RegisteredForms();
    for (const char* name : {"qv::sumbrant::TQVH", "qv::sumbrant::TJGL", "qv::sumbrant::TRWGL", "qv::sumbrant::TPICK_RW",
                             "qv::sumbrant::TSET_YXDW", "qv::sumbrant::TViewYXDW", "qv::sumbrant::TPICK_DW",
                             "qv::sumbrant::TZHSX", "qv::orvenda::TJGL"}) {
        EXPECT_TRUE(forms.count(name) != 0) << name << " is not among the registered forms";
    }
    const std::vector<std::string> faults = qv::test::RegisteredFormFaults();
    EXPECT_TRUE(faults.empty()) << qv::test::FaultLines(faults);
}

// The table editors that take the whole screen keep their window frame on it.
TEST_F(SumbrantFormLayoutTest, TheScreenFillingEditorsKeepTheirFrameOnTheScreen) {
    std::vector<std::string> faults;
    for (const char* name : {"qv::sumbrant::THZBBJ", "qv::sumbrant::THZCBJ", "qv::sumbrant::THZFBJ",
                             "qv::sumbrant::TDB_BJ", "qv::sumbrant::TSWBBJ"}) {
        const auto maker = qv::ui::RegisteredForms().find(name);
        if (maker == qv::ui::RegisteredForms().end()) {
            ADD_FAILURE() << name << " is not among the registered forms";
            continue;
        }
        std::unique_ptr<qv::ui::TForm> form = maker->second();
        form->EnsureCreated();
        for (const std::string& fault : qv::test::ScreenFillingFaults(*form)) faults.push_back(std::string(name) + ": " + fault);
    }
    EXPECT_TRUE(faults.empty()) << qv::test::FaultLines(faults);
}

// Every button of every registered form stands in the command catalogue, swept or held otherwise;
// each said to read no file, pressed on its form, calls no file. Once, at one screen size.
TEST_F(SumbrantFormLayoutTest, EveryButtonOfEveryFormIsInTheCatalogue) {
    if (QGuiApplication::primaryScreen()->size() != QSize(1024, 768)) GTEST_SKIP() << "held at 1024 x 768";
    qv::test::ExpectRegisteredFormButtonsHeld(qv::test::CatalogueProgram::Sumbrant);
}

}  // namespace
}  // namespace sumbrant
