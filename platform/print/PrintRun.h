#pragma once
// One print job for a run of prints: while a PrintRun is alive, every canvas that prints to its
// printer adds its pages to the one document the run keeps open, instead of starting a job of
// its own. A run over many tables is then one job on the printer, and printed to a file it
// keeps every table rather than only the last one written.

#include <memory>

#include <QtGui/QPainter>

class QPrinter;

namespace qv::print {

class PrintFile;

class PrintRun {
public:
    // A run on `printer` (SharedPrinter() when none is given). Runs do not nest: an inner run on
    // the same printer joins the outer one.
    explicit PrintRun(QPrinter* printer = nullptr);
    // Ends the document (Finish) when it was begun.
    ~PrintRun();
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;

    // The run printing to `printer`, or nullptr.
    static PrintRun* For(const QPrinter& printer);

    // The painter on the printer for the next print's pages, the document begun under `docName`
    // on first use (a printer with nowhere to print is set up first, EnsurePrintTarget); nullptr
    // when the printer cannot start or no place to print was chosen (then every later print of
    // the run fails too).
    QPainter* Join(const QString& docName);
    // Starts the next page of the document (the first page is the one Join began on).
    void NextPage();
    QPrinter& Printer() const { return *printer_; }
    int Pages() const { return pages_; }
    // False when the printer could not start or the document could not be finished (its PDF
    // file not written whole: ShowPrintFailed names it).
    bool Succeeded() const { return !failed_; }
    // Whether the run printed nothing because the person chose no place to print.
    bool Left() const { return left_; }
    // Ends the document; later prints of the run fail. Succeeded() afterwards.
    bool Finish();
    // Throws the document away, when a print of the run found that what it was to print did not
    // read: a PDF file stays as it was, a printer's job is aborted. Later prints of the run
    // print nothing; Finish() then has nothing to end and no failure to report.
    void Abandon();
    bool Abandoned() const { return abandoned_; }

private:
    QPrinter* printer_;
    PrintRun* outer_ = nullptr;
    QPainter painter_;
    std::unique_ptr<PrintFile> file_;  // while the document is written to a PDF file
    bool started_ = false;
    bool failed_ = false;
    bool left_ = false;
    bool closed_ = false;
    bool abandoned_ = false;
    int pages_ = 0;
};

}  // namespace qv::print
