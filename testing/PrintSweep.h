#pragma once
// The runs of a print for a read-fault sweep (ReadFaultSweep.h): `scripts` registers what drives
// the forms that may show (OnFormIfShown), `start` opens the print; every message is answered
// with OK. The result is the text of the PDF the printer writes, after the pages the previews
// showed where `scripts` adds them (ShownPage). A run failed when it wrote no PDF or said
// something (a print may be whole before a later redraw finds a read failing); a PDF it wrote
// must then read as the clean run's, never as one printed from what did not read. A PDF's bytes
// differ from run to run (its creation time): it is compared by its text, not listed among the
// files written.
//
//   sweep.run = test::PrintSweepRun(pdf, [&](test::ScriptedDialogs& d) { d.OnFormIfShown(...); },
//                                   [&] { Forms().WorksheetPrint(); });

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtGui/QPicture>

#include "controls/small/TUpDown.h"
#include "platform/print/PageCanvas.h"
#include "platform/print/PagePreview.h"
#include "platform/ui/TForm.h"
#include "printing/preview/PreviewForm.h"
#include "testing/PdfText.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {

// The sweep's inputs and reset for a print over `folders`: each folder put back as it was, and no
// PDF left from the run before.
inline void PrintSweepFolders(ReadFaultSweep& sweep, const std::vector<std::filesystem::path>& folders,
                              std::filesystem::path pdf) {
    SweepFolders(sweep, folders);
    sweep.reset = [restore = sweep.reset, pdf] {
        restore();
        std::filesystem::remove(pdf);
    };
}

// `scripts` may add the pages the previews show (ShownPage) to `shown`: they stand in the run's
// result ahead of the PDF's text.
inline std::function<SweepOutcome()> PrintSweepRun(std::filesystem::path pdf,
                                                   std::function<void(ScriptedDialogs&, std::string& shown)> scripts,
                                                   std::function<void()> start) {
    auto clean = std::make_shared<std::string>();
    auto first = std::make_shared<bool>(true);
    return [=] {
        ScriptedDialogs run;
        run.AnswerEveryMessage(ui::mrOk);
        std::string shown;
        scripts(run, shown);
        start();
        SweepOutcome outcome;
        outcome.messages = MessageTexts(run.Messages());
        const bool printed = std::filesystem::exists(pdf);
        const std::string printedText = printed ? PdfText(pdf) : std::string();
        outcome.result = shown + printedText;
        outcome.printed = PdfPagesOf(printedText);
        outcome.failed = !printed || !outcome.messages.empty();
        if (*first) {
            *first = false;
            *clean = printedText;
        } else if (printed) {
            EXPECT_EQ(printedText, *clean) << "a PDF printed from what did not read";
        }
        return outcome;
    };
}

inline std::function<SweepOutcome()> PrintSweepRun(std::filesystem::path pdf,
                                                   std::function<void(ScriptedDialogs&)> scripts,
                                                   std::function<void()> start) {
    return PrintSweepRun(
        std::move(pdf), [scripts = std::move(scripts)](ScriptedDialogs& d, std::string&) { scripts(d); }, std::move(start));
}

// The page a preview shows now, as a digest of the page drawn, for a run's result: a page drawn
// from what did not read, with no word said, is told from the clean run's though the print
// after it reads whole. Nothing once the preview closed.
inline std::string ShownPage(ui::TForm& f) {
    auto* preview = dynamic_cast<PreviewForm*>(&f);
    if (preview == nullptr || !f.isVisible()) return {};
    const QPicture& page = preview->Canvas().Page(preview->Preview().PageNumber());
    const QByteArray bytes(page.data(), static_cast<qsizetype>(page.size()));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toStdString() + "\n";
}

// Presses `buttons` of a preview in turn, as a person does: nothing more once it closed over a
// page that did not read. 打印属性 (PreSetup) is answered Cancel. `shown`: each page the preview
// shows after a press (ShownPage) is added to it.
inline void PressWhileShown(ScriptedDialogs& d, ui::TForm& f, std::initializer_list<std::string_view> buttons,
                            std::string* shown = nullptr) {
    for (const std::string_view button : buttons) {
        if (!f.isVisible()) break;
        if (button == "PreSetup") d.AnswerPrinterSetup(false);
        Click(f, button);
        if (shown != nullptr) *shown += ShownPage(f);
    }
}

// Turns a preview's pages as a person does, each drawn again from its values: `perPage` units or
// rows on a page (typed beside 页单位数 one more, then its down arrow pressed), so that there are
// pages to turn (0 leaves it), then the next page and the one before. Nothing more once it closed
// over a page that did not read. `shown`: each page shown is added to it (ShownPage).
inline void TurnPreviewPages(ui::TForm& f, int perPage, std::string* shown = nullptr) {
    if (perPage > 0 && f.isVisible()) {
        auto& spin = Find<TUpDown>(f, "PLNum_UD");
        spin.SetPosition(perPage + 1);
        Click(spin, "Down");
        if (shown != nullptr) *shown += ShownPage(f);
    }
    for (const std::string_view arrow : {"Up", "Down"}) {
        if (!f.isVisible()) break;
        Click(FindControl(f, "C_Page"), arrow);
        if (shown != nullptr) *shown += ShownPage(f);
    }
}

}  // namespace qv::test
