// The text conversion as a person drives it: only fixed tables listed, the width from the
// arrows, a unit's table written as text and read back after the text was changed.

#include "aggregation/tables/uploadform/TDBZH.h"

#include <QtWidgets/QComboBox>

#include "aggregation/tables/uploadform/UploadForms.h"
#include "aggregation/tables/uploadform/tests/UploadFormsFixture.h"
#include "controls/small/TUpDown.h"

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

}  // namespace
}  // namespace qv::sumbrant
