#include "core/helpers/StopKey.h"

#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include "core/progress/TSTEP.h"
#include "platform/text/Gb2312.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

// The stop button of a progress window stops a loop that polls through PollStopKey.
TEST(StopKeyWindowTest, EnterOrAClickOnTheStopButtonStopsTheLoop) {
    for (bool byKey : {false, true}) {
        auto step = ui::NewForm<TSTEP>();
        step->StartProgress(Gb("正在读取数据库及排序"), 1000, true);
        StopWindowScope scope(*step);
        int done = 0;
        for (; done < 1000; ++done) {
            if (PollStopKey()) break;
            if (done == 10) {
                auto& stop = test::Find<QPushButton>(*step, "Exit");
                byKey ? test::PostKey(stop, Qt::Key_Return) : test::PostClick(stop);
            }
        }
        EXPECT_EQ(done, 11) << byKey;
    }
}

}  // namespace
}  // namespace qv
