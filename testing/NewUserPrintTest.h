#pragma once
// A test on the new user's machine root (testing/NewUserRoot.h) printing on a desktop without a
// printer: the shared printer writes a PDF to no file yet, so the first print asks where to print.

#include <QtPrintSupport/QPrinter>

#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "testing/MachineRoot.h"
#include "testing/NewUserRoot.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {

class NewUserPrintTest : public MachineRootTest {
protected:
    void SetUp() override {
        MachineRootTest::SetUp();
        UseNewUserRoot(machine);
        // A run of its own: no file and no choice of an earlier test's.
        QPrinter& printer = print::SharedPrinter();
        print::PrintIntoFile(printer, {});
        printer.setPageOrientation(QPageLayout::Portrait);
    }
    void TearDown() override { print::PrintIntoFile(print::SharedPrinter(), {}); }

    ScriptedDialogs dialogs;
};

}  // namespace qv::test
