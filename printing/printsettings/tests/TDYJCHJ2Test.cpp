// The multi-table print settings dialog driven offscreen: the record filled from every control,
// left untouched by 退出, Esc and the close box, a date held to the record's 23 bytes in whole
// characters, the controls a sheet print disables, and the printer set-up.

#include "printing/printsettings/TDYJCHJ2.h"

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "controls/small/TUpDown.h"
#include "platform/clock/Clock.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

using test::Click;
using test::Find;

// Expected texts are written here in UTF-8 while the form and the record hold GB2312, so
// comparisons of Chinese text go through this conversion.
std::string Utf8(std::string_view gb) { return text::ToUtf8(gb); }

// Keeps one dialog per test, so a test can call Run twice and see what survives between runs. The
// fixed clock makes the default date predictable, and the dialog, declared last, is destroyed
// before the clock and the scripted dialogs.
class TDYJCHJ2Test : public test::MachineRootTest {
protected:
    // Runs Execute with `script` driving the dialog; returns its result.
    int Run(PrintSettings& settings, const std::function<void(ui::TForm&)>& script) {
        // Capturing by reference works because Execute is modal: the handler runs before Run
        // returns, while `script` still exists.
        dialogs.OnForm("TDYJCHJ2", [&](ui::TForm& f) {
            script(f);
            // A script that leaves the form open would otherwise keep the modal loop, and with it
            // the test, from ending.
            if (f.isVisible()) f.Close();
        });
        return dialog->Execute(settings);
    }

    test::ScriptedDialogs dialogs;
    FixedClock clock{{2004, 12, 31, 9, 5, 0}};
    std::unique_ptr<TDYJCHJ2> dialog = ui::NewForm<TDYJCHJ2>();
};

TEST_F(TDYJCHJ2Test, ConfirmingFillsTheRecordFromEveryControl) {
    PrintSettings settings;
    // A value the run must replace, so a record that was not filled would show.
    settings.date = "old";
    const int result = Run(settings, [](ui::TForm& f) {
        EXPECT_EQ(Utf8(f.Caption()), "多表打印设置");
        EXPECT_EQ(test::Text(f, "COPYS"), "1");
        EXPECT_EQ(test::Text(f, "TOPROW"), "2");
        EXPECT_EQ(test::Text(f, "LEFTCHAR"), "0");
        EXPECT_EQ(test::Text(f, "DATE"), ShortDate(Now())) << "today in the short form";
        EXPECT_EQ(Find<QComboBox>(f, "ZBFS").count(), 6);
        // COPYS and LEFTCHAR are typed and TOPROW is stepped by its arrow from 2 to 3, which
        // covers both ways a position can change.
        test::SetText(f, "COPYS", "3");
        Find<TUpDown>(f, "TOPROW_UD").Click(btNext);
        test::SetText(f, "LEFTCHAR", "4");
        test::Choose(f, "ZBFS", Gb("仅打印数据"));
        test::Choose(f, "YMDYWZ", Gb("右下"));
        test::Choose(f, "RQDYWZ", Gb("左下角"));
        // Eight characters, 16 bytes, so the date passes uncut.
        test::SetText(f, "DATE", Gb("二〇〇四年十二月"));
        test::Choose(f, "BBWZ", Gb("居中"));
        test::Check(f, "YMLX", true);
        Click(f, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(settings.copies, 3);
    EXPECT_EQ(settings.topBlankRows, 3);
    EXPECT_EQ(settings.leftBlankCharacters, 4);
    EXPECT_EQ(settings.rulingStyle, 5) << "仅打印数据, which the preview's own list does not have";
    EXPECT_EQ(settings.pageNumberPosition, 2);
    EXPECT_EQ(settings.datePosition, 2);
    EXPECT_EQ(Utf8(settings.date), "二〇〇四年十二月");
    EXPECT_EQ(settings.tablePosition, 1);
    EXPECT_EQ(settings.pageNumbering, 1);

    // The same dialog again: the numbers stay, the lists start over, 页码连续 off gives 0.
    const int again = Run(settings, [](ui::TForm& f) {
        EXPECT_EQ(test::Text(f, "COPYS"), "3");
        EXPECT_EQ(Find<QComboBox>(f, "ZBFS").currentIndex(), 0);
        EXPECT_EQ(Find<QComboBox>(f, "BBWZ").currentIndex(), 0);
        // Unticked by hand, since Execute does not reset the check box and the tick of the first
        // run is still there.
        test::Check(f, "YMLX", false);
        Click(f, "OK");
    });
    EXPECT_EQ(again, 1);
    EXPECT_EQ(settings.pageNumbering, 0);
    EXPECT_EQ(settings.rulingStyle, 0);
    EXPECT_EQ(settings.tablePosition, 0);
    // The typed date of the first run is gone: Execute loads today's date each time.
    EXPECT_EQ(settings.date, ShortDate(Now()));
}

TEST_F(TDYJCHJ2Test, LeavingWithoutConfirmingReturnsZeroAndLeavesTheRecord) {
    const struct {
        const char* how;
        std::function<void(ui::TForm&)> leave;
    } cases[] = {
        {"退出", [](ui::TForm& f) { Click(f, "Exit"); }},
        {"Esc", [](ui::TForm& f) { test::SendKey(Find<QComboBox>(f, "ZBFS"), Qt::Key_Escape); }},
        {"close box", [](ui::TForm& f) { f.Close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        PrintSettings settings;
        settings.copies = 7;
        settings.date = "kept";
        const int result = Run(settings, [&](ui::TForm& f) {
            // The controls are changed before leaving, so a record filled in spite of the cancel
            // would show 9 copies instead of 7.
            test::Check(f, "YMLX", true);
            test::SetText(f, "COPYS", "9");
            c.leave(f);
            // Checked inside the script, before Run's own Close could hide a way out that does not
            // work.
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(settings.copies, 7);
        EXPECT_EQ(settings.date, "kept");
        EXPECT_EQ(settings.pageNumbering, 0);
    }
}

TEST_F(TDYJCHJ2Test, TheDateTakesAtMost23BytesInWholeCharacters) {
    PrintSettings settings;
    Run(settings, [](ui::TForm& f) {
        auto& date = Find<QLineEdit>(f, "DATE");
        test::SetText(f, "DATE", Gb("一二三四五六七八九十一"));  // 22 bytes
        // Puts the cursor at the end without selecting, so the inserts below append instead of
        // replacing.
        date.end(false);
        date.insert(ui::ToQString(Gb("二")));
        EXPECT_EQ(Utf8(test::Text(f, "DATE")), "一二三四五六七八九十一") << "a 24th byte would split the character";
        // One single-byte character still fits: 22 + 1 = 23. The next one, y, is refused.
        date.insert("x");
        EXPECT_EQ(test::Text(f, "DATE").size(), 23U);
        date.insert("y");
        EXPECT_EQ(test::Text(f, "DATE").size(), 23U);
        const std::string typed = test::Text(f, "DATE");
        test::SetText(f, "DATE", "123456789012345678901234567890");
        EXPECT_EQ(test::Text(f, "DATE"), "12345678901234567890123") << "a longer paste keeps what fits";
        // Puts the mixed text back, so the confirmed record is checked with a date that fills all
        // 23 bytes.
        test::SetText(f, "DATE", typed);
        Click(f, "OK");
    });
    EXPECT_EQ(Utf8(settings.date), "一二三四五六七八九十一x");
}

// Text outside the range, or none, does not move the position: 0 copies stays at 1, 250 rows stays
// at the default 2 instead of becoming 100, and an empty edit stays at 0. The down arrow on COPYS,
// already at its minimum, changes nothing either.
TEST_F(TDYJCHJ2Test, NumbersStayWithinTheirRanges) {
    PrintSettings settings;
    Run(settings, [](ui::TForm& f) {
        test::SetText(f, "COPYS", "0");
        test::SetText(f, "TOPROW", "250");
        test::SetText(f, "LEFTCHAR", "");
        Find<TUpDown>(f, "COPYS_UD").Click(btPrev);
        Click(f, "OK");
    });
    EXPECT_EQ(settings.copies, 1) << "at least one copy";
    EXPECT_EQ(settings.topBlankRows, 2) << "the arrows' maximum of 100 holds";
    EXPECT_EQ(settings.leftBlankCharacters, 0);
}

TEST_F(TDYJCHJ2Test, ASheetPrintDisablesTheTableControls) {
    // Called before the dialog is first shown, so the test also proves that Execute does not
    // enable the controls again.
    dialog->SetTableControlsEnabled(false);
    PrintSettings settings;
    Run(settings, [](ui::TForm& f) {
        for (const char* name : {"ZBFS", "YMDYWZ", "RQDYWZ", "YMLX"}) {
            EXPECT_FALSE(test::FindControl(f, name).isEnabled()) << name;
        }
        for (const char* name : {"COPYS", "TOPROW", "LEFTCHAR", "DATE", "BBWZ", "OK", "Exit", "PrnSetup"}) {
            EXPECT_TRUE(test::FindControl(f, name).isEnabled()) << name;
        }
        test::SetText(f, "COPYS", "2");
        Click(f, "OK");
    });
    EXPECT_EQ(settings.copies, 2);
    EXPECT_EQ(settings.pageNumbering, 0);
}

TEST_F(TDYJCHJ2Test, PrinterSetupIsOfferedAndItsAnswerChangesNothingHere) {
    PrintSettings settings;
    // One answer is queued for each of the two clicks below, so both outcomes of the printer
    // set-up are run through.
    dialogs.AnswerPrinterSetup(false);
    dialogs.AnswerPrinterSetup(true);
    const int result = Run(settings, [](ui::TForm& f) {
        Click(f, "PrnSetup");
        Click(f, "PrnSetup");
        EXPECT_TRUE(f.isVisible()) << "the dialog stays up";
        Click(f, "OK");
    });
    EXPECT_EQ(result, 1);
    ASSERT_EQ(dialogs.Dialogs().size(), 2U);
    EXPECT_EQ(dialogs.Dialogs()[0].kind, test::DialogKind::PrinterSetup);
}

}  // namespace
}  // namespace qv
