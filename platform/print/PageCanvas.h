#pragma once
// The paged print canvas: every page is recorded as a QPicture in the printer's device pixels,
// so the preview can show any page at any zoom and Print replays the same pages on the printer
// (or into a PDF file). A print of many pages draws them straight onto the printer instead
// (PrintDirect), in the same device pixels.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QtGui/QPainter>
#include <QtGui/QPicture>

#include "platform/print/PrintCanvas.h"
#include "platform/ui/TCanvas.h"

class QPrinter;

namespace qv::print {

class PrintFile;
class PrintRun;

class PageCanvas : public PrintCanvas {
public:
    // Draws for `printer` (its page and resolution); SharedPrinter() when none is given.
    explicit PageCanvas(QPrinter* printer = nullptr);
    ~PageCanvas() override;
    PageCanvas(const PageCanvas&) = delete;
    PageCanvas& operator=(const PageCanvas&) = delete;

    void Clear() override;
    void BeginDoc() override;
    void EndDoc() override;
    void NewPage() override;
    void SetTitle(std::string_view gbTitle) override { title_ = std::string(gbTitle); }
    int PageWidth() const override;
    int PageHeight() const override;

    void SetFont(const PrintFont& font) override;
    int FontHeight() const override;
    void SetFontHeight(int pixels) override;
    int PenWidth() const override { return canvas_.Pen.Width; }
    void SetPenWidth(int pixels) override { canvas_.Pen.Width = pixels; }

    void TextOut(int x, int y, std::string_view gbText) override;
    int TextWidth(std::string_view gbText) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int left, int top, int right, int bottom) override;

    const std::string& Title() const { return title_; }
    int PixelsPerInch() const;
    QPrinter& Printer() const { return *printer_; }

    // Pages recorded so far; a page still being drawn counts.
    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Page n from 1; an empty picture outside the range.
    const QPicture& Page(int n) const;

    int Copies() const { return copies_; }
    void SetCopies(int copies) { copies_ = copies < 1 ? 1 : copies; }

    // Replays every recorded page, Copies() times, on the printer under the title. A printer with
    // nowhere to print is set up first (EnsurePrintTarget). A PDF file is replaced only by a whole
    // document (PrintFile). False when nothing was printed: the printer cannot start, the PDF
    // file could not be written, or no place to print was chosen.
    bool Print();
    // Prints what `render` draws, Copies() times, straight onto the printer: its pages are not
    // recorded (the canvas holds none afterwards), which spares recording and replaying a long
    // print. False as Print. A render that returns false (what it was to print did not read)
    // abandons the print: a PDF file stays as it was, a printer's job is aborted, a print run is
    // abandoned whole (PrintRun::Abandon); false, and no printer failure to tell.
    bool PrintDirect(const std::function<bool()>& render);
    // Whether the last print found the printer unable to start or could not write its PDF file,
    // outside a print run (whose owner says it once for the whole run): the caller tells the
    // person (ShowPrintFailed). A print left without a place to print chosen is no failure to tell.
    bool PrinterFailed() const { return printerFailed_; }

    // Called after the pages changed (a document ended, the canvas was cleared).
    void SetOnChanged(std::function<void()> onChanged) { onChanged_ = std::move(onChanged); }

private:
    void StartPage();
    void FinishPage();
    void Changed();
    // The painter a print draws on: the open print run's (platform/print/PrintRun.h), or `own`
    // begun on the printer under the title; nullptr when the printer cannot start.
    QPainter* StartPrinting(QPainter& own);
    // Starts a page of the print; `started` counts the pages begun on a job of its own.
    void NextPrinterPage(int& started);
    bool FinishPrinting(QPainter& own);
    // Throws away what the print drew (see PrintDirect).
    void AbandonPrinting(QPainter& own);

    QPrinter* printer_;
    PrintRun* run_ = nullptr;  // while a print joins an open run
    std::unique_ptr<PrintFile> file_;  // while a job of its own writes a PDF file
    std::vector<std::unique_ptr<QPicture>> pages_;
    QPainter painter_;
    // While PrintDirect runs: the painter on the printer, the pages begun on it, and whether a
    // page is being drawn.
    QPainter* direct_ = nullptr;
    int directPages_ = 0;
    bool directPageOpen_ = false;
    ui::TCanvas canvas_;
    std::string title_;
    int copies_ = 1;
    bool printerFailed_ = false;
    std::function<void()> onChanged_;
};

// Draws a recorded page with `painter`, `scale` device pixels of the painter's device to one
// page pixel.
void DrawPage(QPainter& painter, const QPicture& page, double scale);

}  // namespace qv::print
