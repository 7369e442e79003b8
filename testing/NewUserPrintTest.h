#pragma once
// A test on the new user's machine root (testing/NewUserRoot.h) printing on a desktop without a
// printer: the shared printer writes a PDF to no file yet, so the first print asks where to print.

#include <QtPrintSupport/QPrinter>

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
        QPrinter& printer = print::SharedPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString());
        printer.setPageOrientation(QPageLayout::Portrait);
    }
    void TearDown() override { print::SharedPrinter().setOutputFileName(QString()); }

    ScriptedDialogs dialogs;
};

}  // namespace qv::test
