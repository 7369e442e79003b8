/*
 * Checks the file, font and print dialogs without opening one. Filters and host paths are
 * converted directly, while the dialog calls are answered by a ScriptedDialogs object that must
 * exist, with its answers queued, before the first call. Answers are used up in the order given,
 * and each dialog asked for is recorded for the checks that follow.
 */
#include "platform/ui/CommonDialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>

#include "platform/text/Gb2312.h"
#include "platform/ui/TFont.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"

namespace qv::ui {
namespace {

TEST(CommonDialogsTest, FilterInTheFormsNotationBecomesQtsFilter) {
    // The patterns show once, those of the second part, after the caption.
    EXPECT_EQ(QtFileFilter(Gb("文本文件(*.TXT)|*.TXT;*.DAT|所有文件(*.*)|*.*")),
              QString::fromUtf8("文本文件 (*.TXT *.DAT);;所有文件 (*)"));
    // A caption that is nothing but its pattern stays as it is; one without a pattern, like Plain,
    // gets its own added in brackets.
    EXPECT_EQ(QtFileFilter("(*.RTF)|*.RTF|Plain|*.TXT"), QString("(*.RTF);;Plain (*.TXT)"));
    EXPECT_EQ(QtFileFilter(""), QString());
}

TEST(CommonDialogsTest, ChosenHostPathComesBackInWindowsForm) {
    test::MachineRoot machine;
    machine.WriteFile("C:\\QV3\\TEMP\\A.TXT", "x");
    const auto host = QString::fromStdString(machine.Host("C:\\QV3\\TEMP\\A.TXT").string());
    EXPECT_EQ(ChosenPath(host), std::optional<std::string>("C:\\QV3\\TEMP\\A.TXT"));
    // A path outside the machine root has no drive form and comes back unchanged.
    EXPECT_EQ(ChosenPath("/nowhere/b.txt"), std::optional<std::string>("/nowhere/b.txt"));
}

TEST(CommonDialogsTest, DialogsAreAnsweredFromTheScriptAndRecorded) {
    test::ScriptedDialogs dialogs;
    dialogs.AnswerFile(std::string("C:\\DATA\\X.TXT"));
    // An empty answer stands for a cancelled dialog.
    dialogs.AnswerFile(std::nullopt);
    TFont bold = MakeFont("宋体", -16, fsBold);
    dialogs.AnswerFont(bold);
    dialogs.AnswerPrint(PrintRange{1, 9, 2, 3, 2});
    dialogs.AnswerPrinterSetup(false);

    FileDialogSpec spec;
    spec.title = Gb("打开文件");
    EXPECT_EQ(OpenDialog(spec), std::optional<std::string>("C:\\DATA\\X.TXT"));
    EXPECT_EQ(SaveDialog({}), std::nullopt);
    TFont font;
    EXPECT_TRUE(FontDialog(font));
    EXPECT_EQ(font, bold);
    QPrinter printer;
    // The range goes in as 1 to 9 and comes back as 2 to 3; the copies are set on the printer
    // instead.
    PrintRange range{1, 9};
    EXPECT_TRUE(PrintDialog(printer, range));
    EXPECT_EQ(range.fromPage, 2);
    EXPECT_EQ(range.toPage, 3);
    EXPECT_EQ(printer.copyCount(), 2);
    EXPECT_FALSE(PrinterSetupDialog(printer));

    ASSERT_EQ(dialogs.Dialogs().size(), 5u);
    EXPECT_EQ(dialogs.Dialogs()[0].kind, test::DialogKind::Open);
    EXPECT_EQ(dialogs.Dialogs()[0].title, Gb("打开文件"));
    EXPECT_EQ(dialogs.Dialogs()[1].kind, test::DialogKind::Save);
    EXPECT_EQ(dialogs.Dialogs()[4].kind, test::DialogKind::PrinterSetup);
}

TEST(CommonDialogsTest, UnansweredDialogFailsTheTestAndCancels) {
    test::ScriptedDialogs dialogs;
    // Starts with a value, so that the empty result can only come from the cancelled dialog.
    std::optional<std::string> chosen = "x";
    const auto failures = test::CaptureFailures([&] { chosen = OpenDialog({}); });
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_EQ(failures.size(), 1u);
}

}  // namespace
}  // namespace qv::ui
