// Forms on a high-density screen: the design's pixels scaled by one ratio, so that the form keeps
// its proportions and its texts fit; the screens of the tests are 96 dpi and leave forms alone.

#include "platform/ui/FormScale.h"

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TForm.h"

namespace qv::ui {
namespace {

// A form laid out in design pixels, as the task dialogs are.
class DesignedForm : public TForm {
public:
    DesignedForm() {
        SetFont(MakeFont("宋体", -12));
        SetClientSize(380, 200);
        Label = new QLabel(ToQString(Gb("任务名称")), this);
        Label->setGeometry(20, 48, 92, 22);
        Edit = new QLineEdit(this);
        Edit->setObjectName("Rwmc");
        Edit->setGeometry(120, 48, 240, 22);
        Drives = new QComboBox(this);
        Drives->setGeometry(120, 78, 90, 22);
        Group = new QGroupBox(this);
        Group->setGeometry(20, 110, 340, 48);
        Radio = new QRadioButton(ToQString(Gb("任务建在子目录")), Group);
        Radio->setGeometry(12, 14, 150, 24);
        Heading = new QLabel(ToQString(Gb("增 设 新 任 务")), this);
        Heading->setGeometry(0, 10, 380, 28);
        Heading->setFont(MakeFont("宋体", -20).ToQFont());
    }
    QLabel* Label;
    QLineEdit* Edit;
    QComboBox* Drives;
    QGroupBox* Group;
    QRadioButton* Radio;
    QLabel* Heading;
};

TEST(FormScaleTest, TestScreensKeepTheDesignSizes) {
    DesignedForm form;
    EXPECT_EQ(ScreenScale(form), 1.0);
    form.EnsureCreated();
    EXPECT_EQ(form.size(), QSize(380, 200));
    EXPECT_EQ(form.Edit->geometry(), QRect(120, 48, 240, 22));
}

TEST(FormScaleTest, TwiceTheResolutionDoublesTheFormItsPlacesAndItsFonts) {
    DesignedForm form;
    ScaleForm(form, 2.0);
    EXPECT_EQ(form.size(), QSize(760, 400));
    EXPECT_EQ(form.Label->geometry(), QRect(40, 96, 184, 44));
    EXPECT_EQ(form.Edit->geometry(), QRect(240, 96, 480, 44));
    EXPECT_EQ(form.Group->geometry(), QRect(40, 220, 680, 96));
    EXPECT_EQ(form.Radio->geometry(), QRect(24, 28, 300, 48)) << "inside the group box too";
    EXPECT_EQ(form.font().pixelSize(), 24);
    EXPECT_EQ(form.Heading->font().pixelSize(), 40);
    EXPECT_EQ(form.Label->font().pixelSize(), 24) << "inherited from the form";
    // The texts still fit their controls, as they did at the design size.
    EXPECT_LE(form.Label->sizeHint().width(), form.Label->width());
    EXPECT_LE(form.Heading->sizeHint().width(), form.Heading->width());
    EXPECT_LE(form.Radio->sizeHint().width(), form.Radio->width());
    EXPECT_LE(form.Label->sizeHint().height(), form.Label->height());
}

TEST(FormScaleTest, ControlsPlacedByALayoutAreLeftToItWithTheirFixedSizesScaled) {
    TForm form;
    form.SetClientSize(300, 100);
    auto* layout = new QVBoxLayout(&form);
    auto* bar = new QWidget(&form);
    bar->setFixedHeight(26);
    layout->addWidget(bar);
    auto* edit = new QLineEdit(&form);
    layout->addWidget(edit);
    edit->setGeometry(5, 5, 50, 20);
    ScaleForm(form, 1.5);
    EXPECT_EQ(form.size(), QSize(450, 150));
    EXPECT_EQ(bar->minimumHeight(), 39);
    EXPECT_EQ(bar->maximumHeight(), 39);
    EXPECT_EQ(edit->geometry(), QRect(5, 5, 50, 20)) << "the layout places it";
}

}  // namespace
}  // namespace qv::ui
