// A form's long runs: the caller's progress when one was given, otherwise a window of the form's
// own that goes when the run ends.

#include "core/progress/ProgressForm.h"

#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include "core/progress/TSTEP.h"
#include "platform/text/Gb2312.h"
#include "testing/RecordingProgress.h"

namespace qv {
namespace {

class RunningForm : public ProgressForm {
public:
    // A run of three steps; the window it reported to, when it was the form's own.
    QPointer<TSTEP> Run(const char* caption) {
        Progress& progress = RunProgress(caption);
        progress.Start(Gb("正在复制"), 3, true);
        for (int i = 0; i < 3; ++i) progress.Step();
        progress.End();
        return QPointer<TSTEP>(dynamic_cast<TSTEP*>(&progress));
    }
    using ProgressForm::CallerProgress;
    using ProgressForm::EndProgress;
};

TEST(ProgressFormTest, ACallersProgressIsUsedAndKept) {
    RunningForm form;
    test::RecordingProgress caller;
    form.SetProgress(&caller);
    EXPECT_EQ(form.CallerProgress(), &caller);
    EXPECT_TRUE(form.Run("审核代码库").isNull());
    form.EndProgress();
    EXPECT_EQ(caller.steps, 3);
    EXPECT_EQ(caller.ends, 1);
    EXPECT_EQ(form.CallerProgress(), &caller);
}

TEST(ProgressFormTest, WithoutOneTheFormsOwnWindowIsCaptionedAndGoesAtTheEnd) {
    RunningForm form;
    EXPECT_EQ(form.CallerProgress(), nullptr);
    QPointer<TSTEP> window = form.Run("审核代码库");
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->Caption(), Gb("审核代码库"));
    form.EndProgress();
    EXPECT_TRUE(window.isNull());

    // A run without a caption keeps the window's own.
    window = form.Run(nullptr);
    ASSERT_FALSE(window.isNull());
    EXPECT_NE(window->Caption(), Gb("审核代码库"));
    form.EndProgress();
    EXPECT_TRUE(window.isNull());
}

}  // namespace
}  // namespace qv
