// The main of the form and control tests: the application object of the programs, and a dialog
// seam with no scripts so that any dialog a test did not script fails it instead of waiting; the
// clock is fixed (TestClock.h).

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include "platform/ui/TApplication.h"
#include "testing/ScriptedDialogs.h"
#include "testing/TestClock.h"

namespace {

// The offscreen platform warns about window-manager features it lacks; those say nothing here.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith("This plugin does not support")) return;
    qt_message_output(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    qv::ui::TApplication app(argc, argv);
    qv::test::ScriptedDialogs unscripted;
    qv::FixedClock clock(qv::test::kTestNow);
    return RUN_ALL_TESTS();
}
