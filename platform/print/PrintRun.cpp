#include "platform/print/PrintRun.h"

#include <QtPrintSupport/QPrinter>

#include "platform/print/PrintFile.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"

namespace qv::print {

namespace {

// The run that is open; runs are made and ended on the window thread only.
PrintRun* gOpenRun = nullptr;
const QPrinter* gOpenRunPrinter = nullptr;

}  // namespace

PrintRun::PrintRun(QPrinter* printer) : printer_(printer != nullptr ? printer : &SharedPrinter()) {
    if (gOpenRun != nullptr && gOpenRunPrinter == printer_) return;  // joins the outer run
    outer_ = gOpenRun;
    gOpenRun = this;
    gOpenRunPrinter = printer_;
}

PrintRun::~PrintRun() {
    if (gOpenRun == this) {
        gOpenRun = outer_;
        gOpenRunPrinter = outer_ != nullptr ? outer_->printer_ : nullptr;
    }
    Finish();
}

bool PrintRun::Finish() {
    if (painter_.isActive() && !painter_.end()) failed_ = true;
    if (file_ != nullptr && !file_->Commit(!failed_)) failed_ = true;
    file_.reset();
    closed_ = true;
    return !failed_;
}

void PrintRun::Abandon() {
    abandoned_ = true;
    closed_ = true;
    if (painter_.isActive()) {
        if (file_ == nullptr || !file_->ToFile()) printer_->abort();
        painter_.end();
    }
    // Uncommitted, the work file goes and the file is left as it was.
    file_.reset();
}

PrintRun* PrintRun::For(const QPrinter& printer) { return gOpenRunPrinter == &printer ? gOpenRun : nullptr; }

QPainter* PrintRun::Join(const QString& docName) {
    if (failed_ || closed_) return nullptr;
    if (!started_) {
        started_ = true;
        if (!EnsurePrintTarget(*printer_)) {
            failed_ = true;
            left_ = true;
            return nullptr;
        }
        // Copies are printed by the canvases, collated, so the printer must not repeat them.
        printer_->setCopyCount(1);
        printer_->setDocName(docName);
        file_ = std::make_unique<PrintFile>(*printer_);
        if (!file_->Ready() || !painter_.begin(printer_)) {
            failed_ = true;
            file_->Commit(false);
            file_.reset();
            return nullptr;
        }
    }
    return &painter_;
}

void PrintRun::NextPage() {
    if (pages_++ > 0) printer_->newPage();
}

}  // namespace qv::print
