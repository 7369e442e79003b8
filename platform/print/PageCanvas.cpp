/*
 * Records drawn pages as pictures and prints them, or lets a caller draw straight onto the
 * printer. BeginDoc, NewPage and EndDoc open and close pages through StartPage and FinishPage,
 * where direct_ decides between a new picture and the printer's painter. Print replays the
 * recorded pages, while PrintDirect calls its render function with direct_ set. Both get their
 * painter from StartPrinting, which joins a running PrintRun or prepares a document of its own.
 */
#include "platform/print/PageCanvas.h"

#include <QtPrintSupport/QPrinter>

#include "platform/print/PrintFile.h"
#include "platform/print/PrintRun.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TFont.h"

namespace qv::print {

PageCanvas::PageCanvas(QPrinter* printer) : printer_(printer != nullptr ? printer : &SharedPrinter()) {
    canvas_.Brush.Style = ui::bsClear;
    canvas_.Font.Color = ui::clBlack;
    canvas_.Font.Name = Gb("宋体");
    // Font heights are stored negative and scaled from kPixelsPerInch to the printer: at six times
    // that resolution, 12 becomes 72 and is stored as -72.
    canvas_.Font.Height = -ui::MulDiv(12, PixelsPerInch(), ui::kPixelsPerInch);
}

PageCanvas::~PageCanvas() { FinishPage(); }

int PageCanvas::PixelsPerInch() const { return printer_->resolution(); }

int PageCanvas::PageWidth() const { return printer_->pageLayout().paintRectPixels(PixelsPerInch()).width(); }

int PageCanvas::PageHeight() const { return printer_->pageLayout().paintRectPixels(PixelsPerInch()).height(); }

void PageCanvas::Clear() {
    // The painter may still be recording into the last picture, so it must end before the pages
    // are destroyed.
    FinishPage();
    pages_.clear();
    Changed();
}

void PageCanvas::StartPage() {
    if (direct_ != nullptr) {
        NextPrinterPage(directPages_);
        canvas_.Begin(*direct_, ui::TRect{0, 0, PageWidth(), PageHeight()});
        directPageOpen_ = true;
        return;
    }
    // Held by pointer, so a picture keeps its address when the vector grows.
    pages_.push_back(std::make_unique<QPicture>());
    painter_.begin(pages_.back().get());
    canvas_.Begin(painter_, ui::TRect{0, 0, PageWidth(), PageHeight()});
}

void PageCanvas::FinishPage() {
    // In a direct print the painter belongs to the whole print, so only the canvas ends here. The
    // flag keeps a second call from ending it twice.
    if (direct_ != nullptr) {
        if (directPageOpen_) canvas_.End();
        directPageOpen_ = false;
        return;
    }
    if (!painter_.isActive()) return;
    canvas_.End();
    painter_.end();
}

// Pages recorded earlier stay and the new ones follow them; Clear removes them.
void PageCanvas::BeginDoc() {
    FinishPage();
    StartPage();
}

void PageCanvas::EndDoc() {
    FinishPage();
    // A direct print leaves nothing to show.
    if (direct_ == nullptr) Changed();
}

void PageCanvas::NewPage() {
    FinishPage();
    StartPage();
}

void PageCanvas::Changed() {
    if (onChanged_) onChanged_();
}

void PageCanvas::SetFont(const PrintFont& font) {
    // Assigning a fresh TFont resets the colour too, so it is carried over.
    const ui::TColor color = canvas_.Font.Color;
    canvas_.Font = ui::TFont{};
    // A font without a family cannot be recorded into a picture.
    canvas_.Font.Name = font.name.empty() ? Gb("宋体") : font.name;
    canvas_.Font.Color = color;
    canvas_.Font.Style = (font.bold ? ui::fsBold : 0u) | (font.italic ? ui::fsItalic : 0u);
    // The sign is dropped and 0 becomes 13, so -16 and 16 give the same size.
    const int height = font.height < 0 ? -font.height : (font.height > 0 ? font.height : 13);
    canvas_.Font.Height = -ui::MulDiv(height, PixelsPerInch(), ui::kPixelsPerInch);
}

int PageCanvas::FontHeight() const { return -canvas_.Font.Height; }

void PageCanvas::SetFontHeight(int pixels) { canvas_.Font.Height = -(pixels > 0 ? pixels : 1); }

void PageCanvas::TextOut(int x, int y, std::string_view gbText) {
    if (canvas_.Drawing()) canvas_.TextOut(x, y, gbText);
}

int PageCanvas::TextWidth(std::string_view gbText) { return canvas_.TextWidth(gbText); }

void PageCanvas::MoveTo(int x, int y) { canvas_.MoveTo(x, y); }

void PageCanvas::LineTo(int x, int y) {
    if (canvas_.Drawing()) {
        canvas_.LineTo(x, y);
    } else {
        // With no page open nothing is drawn, but the position still moves to where the line would
        // have ended.
        canvas_.MoveTo(x, y);
    }
}

void PageCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (canvas_.Drawing()) canvas_.Rectangle(left, top, right, bottom);
}

const QPicture& PageCanvas::Page(int n) const {
    static const QPicture empty;
    // Pages count from 1; a number out of range gives the shared empty picture.
    return n >= 1 && n <= PageCount() ? *pages_[static_cast<std::size_t>(n - 1)] : empty;
}

void DrawPage(QPainter& painter, const QPicture& page, double scale) {
    // A picture plays back scaled from its own resolution to the device's; the pages are
    // recorded in device pixels already, so that scaling is taken out again. Every picture has
    // the same resolution; asking a recorded page for it would checksum its whole recording.
    static const QPicture kAnyPicture;
    const QPaintDevice* device = painter.device();
    // With a picture at 96 dpi and a printer at 600, playback enlarges by 6.25; scaling by 96 /
    // 600 = 0.16 cancels that, leaving only `scale`.
    const double x = scale * kAnyPicture.logicalDpiX() / device->logicalDpiX();
    const double y = scale * kAnyPicture.logicalDpiY() / device->logicalDpiY();
    painter.save();
    painter.scale(x, y);
    painter.drawPicture(0, 0, page);
    painter.restore();
}

QPainter* PageCanvas::StartPrinting(QPainter& own) {
    printerFailed_ = false;
    run_ = PrintRun::For(*printer_);
    if (run_ != nullptr) return run_->Join(ui::ToQString(title_));
    // Returns null with printerFailed_ still false, unlike a print that could not be started
    // below.
    if (!EnsurePrintTarget(*printer_)) return nullptr;
    // Copies are printed here, collated, so the printer must not repeat them.
    printer_->setCopyCount(1);
    printer_->setDocName(ui::ToQString(title_));
    file_ = std::make_unique<PrintFile>(*printer_);
    if (file_->Ready() && own.begin(printer_)) return &own;
    file_->Commit(false);
    file_.reset();
    printerFailed_ = true;
    return nullptr;
}

void PageCanvas::NextPrinterPage(int& started) {
    if (run_ != nullptr) {
        // In a run the pages belong to the run's document, so `started` is not counted.
        run_->NextPage();
    } else if (started++ > 0) {
        // Beginning the painter already opens the first page, so a new one is needed only from the
        // second on: two copies of three pages make five calls.
        printer_->newPage();
    }
}

bool PageCanvas::FinishPrinting(QPainter& own) {
    // The run's document stays open for the next print.
    if (run_ != nullptr) {
        run_ = nullptr;
        return true;
    }
    // The painter must end before the commit, since ending completes the document; Commit is told
    // whether that worked.
    const bool ended = own.end();
    const bool written = file_ != nullptr ? file_->Commit(ended) : ended;
    file_.reset();
    if (written) return true;
    printerFailed_ = true;
    return false;
}

bool PageCanvas::Print() {
    FinishPage();
    // Nothing recorded counts as success, and the printer is not touched.
    if (pages_.empty()) return true;
    QPainter own;
    QPainter* painter = StartPrinting(own);
    if (painter == nullptr) return false;
    int started = 0;
    for (int copy = 0; copy < copies_; ++copy) {
        for (const auto& page : pages_) {
            NextPrinterPage(started);
            DrawPage(*painter, *page, 1.0);
        }
    }
    return FinishPrinting(own);
}

// `render` is called once per copy and must draw the whole document each time; returning false
// stops the remaining copies and abandons the print. Recorded pages are dropped first.
bool PageCanvas::PrintDirect(const std::function<bool()>& render) {
    FinishPage();
    pages_.clear();
    QPainter own;
    QPainter* painter = StartPrinting(own);
    if (painter == nullptr) {
        Changed();
        return false;
    }
    // Back to recording however the drawing ends (an exception reaches the caller's box).
    struct DirectScope {
        PageCanvas& canvas;
        ~DirectScope() {
            // Must run while direct_ is still set; otherwise FinishPage would take the recording
            // branch and leave the canvas open on the printer's painter.
            canvas.FinishPage();
            canvas.direct_ = nullptr;
        }
    };
    bool rendered = true;
    {
        direct_ = painter;
        directPages_ = 0;
        // Ends before Changed and before the painter is finished, so the canvas has let go of the
        // painter by then.
        const DirectScope scope{*this};
        for (int copy = 0; copy < copies_ && rendered; ++copy) rendered = render();
    }
    Changed();
    if (rendered) return FinishPrinting(own);
    AbandonPrinting(own);
    return false;
}

void PageCanvas::AbandonPrinting(QPainter& own) {
    if (run_ != nullptr) {
        run_->Abandon();
        run_ = nullptr;
        return;
    }
    // The printer's job is aborted only when the output does not go to a file.
    if (file_ == nullptr || !file_->ToFile()) printer_->abort();
    if (own.isActive()) own.end();
    // Uncommitted, the work file goes and the file is left as it was.
    file_.reset();
}

}  // namespace qv::print
