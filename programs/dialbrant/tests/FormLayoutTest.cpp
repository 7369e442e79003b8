// Every form of Dialbrant on the screens its users have (ctest runs this once at 1024 x 768 and
// once at 1280 x 1024): the answering window and the received-file list fit the screen's work
// area, keep their controls inside their panels and keep visible neighbours from overlapping.

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "dialserver/TDialUpGet.h"
#include "core/pickers/TPICKFILE.h"
#include "platform/ui/FormRegistry.h"
#include "testing/FormButtons.h"
#include "testing/FormGeometry.h"
#include "testing/FormTest.h"

namespace qv::dialbrant {
namespace {

class DialbrantFormLayoutTest : public test::FormTest {
protected:
    void SetUp() override {
        const QSize screen = QGuiApplication::primaryScreen()->size();
        ASSERT_TRUE(screen == QSize(1024, 768) || screen == QSize(1280, 1024))
            << "run through ctest, which sets the offscreen screen to each size users have";
    }
};

TEST_F(DialbrantFormLayoutTest, EveryFormAsMadeFitsTheScreenWithItsControlsApart) {
    // Naming the program's forms links them in, with their registrations.
    EXPECT_EQ(DialUpGet, nullptr);
    EXPECT_EQ(dialserver::PICKFILE, nullptr);
    const auto& forms = ui::RegisteredForms();
    for (const char* name : {"qv::dialbrant::TDialUpGet", "qv::dialserver::TPICKFILE"}) {
        EXPECT_TRUE(forms.count(name) != 0) << name << " is not among the registered forms";
    }
    const std::vector<std::string> faults = test::RegisteredFormFaults();
    EXPECT_TRUE(faults.empty()) << test::FaultLines(faults);
}

// Every button of every registered form stands in the command catalogue, swept or held otherwise;
// each said to read no file, pressed on its form, calls no file. Once, at one screen size.
TEST_F(DialbrantFormLayoutTest, EveryButtonOfEveryFormIsInTheCatalogue) {
    if (QGuiApplication::primaryScreen()->size() != QSize(1024, 768)) GTEST_SKIP() << "held at 1024 x 768";
    test::ExpectRegisteredFormButtonsHeld(test::CatalogueProgram::Dialbrant);
}

}  // namespace
}  // namespace qv::dialbrant
