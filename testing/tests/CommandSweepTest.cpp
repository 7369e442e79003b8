// The command sweep's answers to the dialogs a command meets: a file chosen in an open dialog
// and a print confirmed reach the reads behind them, and what was printed is held to the clean
// run's, so a fault planted behind a dialog is caught.

#include "testing/CommandSweep.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "platform/files/WholeFile.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/print/PrintFile.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TForm.h"
#include "testing/MachineRoot.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {
namespace {

// How the reading form takes a read that failed.
enum class Habit {
    Sound,             // says it, naming the file, and shows and prints nothing from it
    ShowsFailedEmpty,  // the file chosen in the open dialog shows empty when its read failed
    PrintsFailedEmpty, // the print behind the print dialog prints zeros, saying nothing
    SaysButPrints,     // says the print's read failed, naming the file, and prints zeros all the same
    SaysButPrintsBlank,  // says the print's read failed, naming the file, and prints a blank page
    PrintsWhatItKept,    // as Sound, and prints the file it read as well, none when its read failed
};

constexpr std::string_view kPrinted = "C:\\QV3\\P.TXT";

// Reads `winPath` whole, a file whole when it ends in '.'; a failed read is said naming the file,
// unless `silent`, a damaged file always. False when either.
bool ReadNamed(const std::string& winPath, std::string& bytes, bool silent) {
    const auto say = [&](const char* what) {
        ui::MessageBox(winPath + Gb(what), "", ui::MessageButtons::Ok, ui::MessageIcon::Stop);
        return false;
    };
    if (!files::ReadWholeFile(winPath, bytes)) {
        bytes.clear();
        if (!silent) say("读文件错!");
        return false;
    }
    if (bytes.empty() || bytes.back() != '.') {
        bytes.clear();
        return say("已损坏!");
    }
    return true;
}

// A form with 读文件 (a file chosen in an open dialog, shown) and 打印 (after the print dialog,
// P.TXT printed), as the programs' forms put reads behind their dialogs; with `ownPrinter` it
// prints on a printer of its own, as the error list does, not on the shared one.
void ShowReadingForm(Habit habit, bool ownPrinter = false) {
    QPrinter own;
    auto form = ui::NewForm<ui::TForm>();
    auto* shown = new QLabel(form.get());
    shown->setObjectName("Shown");
    auto* read = new QPushButton("Read", form.get());
    read->setObjectName("Read");
    QObject::connect(read, &QPushButton::clicked, [habit, shown] {
        ui::FileDialogSpec spec;
        spec.folder = "C:\\QV3";
        const std::optional<std::string> chosen = ui::OpenDialog(spec);
        if (!chosen) return;
        std::string bytes;
        if (!ReadNamed(*chosen, bytes, habit == Habit::ShowsFailedEmpty) && habit != Habit::ShowsFailedEmpty) return;
        shown->setText(ui::ToQString(bytes));
    });
    auto* print = new QPushButton("Print", form.get());
    print->setObjectName("Print");
    QObject::connect(print, &QPushButton::clicked, [habit, ownPrinter, &own, shown] {
        QPrinter& printer = ownPrinter ? own : print::SharedPrinter();
        ui::PrintRange range;
        if (!ui::PrintDialog(printer, range) || !print::EnsurePrintTarget(printer)) return;
        std::string bytes;
        if (!ReadNamed(std::string(kPrinted), bytes, habit == Habit::PrintsFailedEmpty) &&
            (habit == Habit::Sound || habit == Habit::PrintsWhatItKept)) {
            return;
        }
        if (habit == Habit::PrintsWhatItKept) bytes += " " + ui::FromQString(shown->text());
        // A read that failed taken for zeros, or for nothing, as a fault would take it.
        if (bytes.empty() && habit != Habit::SaysButPrintsBlank) bytes = "printed 0.";
        print::PrintFile file(printer);
        QPainter painter;
        if (!file.Ready() || !painter.begin(&printer)) {
            file.Commit(false);
            print::ShowPrintFailed(&printer);
            return;
        }
        painter.drawText(200, 200, ui::ToQString(bytes));
        if (!file.Commit(painter.end())) print::ShowPrintFailed(&printer);
    });
    form->ShowModal();
}

class CommandSweepTest : public MachineRootTest {
protected:
    // The failures the sweep of the form reports, one text: Read and Print pressed, the dialogs
    // answered as `dialogs` says.
    std::string Caught(Habit habit, std::string_view dialogs, bool ownPrinter, std::string_view pagesMayDiffer) {
        machine.WriteFile("C:\\QV3\\X.TXT", "chosen 1234.");
        machine.WriteFile(kPrinted, "printed 5678.");
        const std::vector<std::string> failures = CaptureFailures([&] {
            ReadFaultSweep sweep;
            SweepCommandFolders(sweep, {machine.Host("C:\\QV3\\")});
            sweep.run = CommandSweepRun([habit, ownPrinter] { ShowReadingForm(habit, ownPrinter); }, "TForm TForm",
                                        "Read Print", dialogs);
            sweep.pagesMayDiffer = pagesMayDiffer;
            RunReadFaultSweep(sweep);
        });
        std::string all;
        for (const std::string& failure : failures) all += failure + "\n";
        return all;
    }
};

TEST_F(CommandSweepTest, AFaultBehindAnAnsweredDialogIsCaughtAndASoundFormPasses) {
    struct Case {
        Habit habit;
        std::string_view dialogs;
        std::string_view caught;  // empty: the sweep passes
        bool ownPrinter = false;  // the form prints on a printer of its own
        std::string_view pagesMayDiffer = {};
    };
    const Case cases[] = {
        {Habit::Sound, "C:\\QV3\\X.TXT print", ""},
        {Habit::Sound, "C:\\QV3\\X.TXT print", "", true},
        // Cancelled, the open dialog hides the fault from the sweep; answered, it is caught.
        {Habit::ShowsFailedEmpty, "C:\\QV3\\X.TXT print", "went on as if nothing failed"},
        {Habit::PrintsFailedEmpty, "C:\\QV3\\X.TXT print", "went on as if nothing failed"},
        {Habit::SaysButPrints, "C:\\QV3\\X.TXT print", "a print made from what did not read"},
        {Habit::SaysButPrintsBlank, "C:\\QV3\\X.TXT print", "a print made from what did not read"},
        {Habit::SaysButPrints, "C:\\QV3\\X.TXT print", "a print made from what did not read", true},
        // A file that did not read left out of the print rightly, where that is declared; words
        // the clean run never printed are still caught, and a declaration no run needs goes.
        {Habit::PrintsWhatItKept, "C:\\QV3\\X.TXT print", "a print made from what did not read"},
        {Habit::PrintsWhatItKept, "C:\\QV3\\X.TXT print", "", false, "the file not read is left out"},
        {Habit::SaysButPrints, "C:\\QV3\\X.TXT print", ", with 0.", false, "the file not read is left out"},
        {Habit::Sound, "C:\\QV3\\X.TXT print", "the declaration goes", false, "the file not read is left out"},
        // Answers the clean run never used are no sweep of what they were for.
        {Habit::Sound, "C:\\QV3\\X.TXT C:\\QV3\\Y.TXT print", "did not ask for every file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.habit)) + " " + std::string(c.dialogs) +
                     (c.ownPrinter ? " on its own printer" : "") +
                     (c.pagesMayDiffer.empty() ? "" : " with pages that may differ"));
        const std::string caught = Caught(c.habit, c.dialogs, c.ownPrinter, c.pagesMayDiffer);
        if (c.caught.empty()) {
            EXPECT_EQ(caught, "");
        } else {
            EXPECT_NE(caught.find(c.caught), std::string::npos) << caught;
        }
    }
}

TEST_F(CommandSweepTest, WithoutAPrintAnsweredNothingIsPrinted) {
    // The default cancels the print dialog: the read behind it never comes, and no page either.
    machine.WriteFile(kPrinted, "printed 5678.");
    machine.WriteFile("C:\\QV3\\X.TXT", "chosen 1234.");
    const auto run = CommandSweepRun([] { ShowReadingForm(Habit::Sound); }, "TForm TForm", "Read Print",
                                     "C:\\QV3\\X.TXT");
    const SweepOutcome outcome = run();
    EXPECT_FALSE(outcome.failed);
    EXPECT_NE(outcome.result.find("chosen 1234."), std::string::npos) << outcome.result;
    EXPECT_EQ(outcome.result.find("printed"), std::string::npos) << outcome.result;
}

}  // namespace
}  // namespace qv::test
