#pragma once
// The PDF file a print writes. The printer writes a work file beside it, and the file is
// replaced only once the work file is whole and on disk (platform/files ReplaceFile): a full disk
// or a failing write leaves the file that was there as it was, and no empty or cut-off PDF.
//
// A print that could not write its file is noted against its printer, so that whoever tells the
// person (ShowPrintFailed) names the file rather than blaming the printer.

#include <memory>
#include <string>

#include <QtCore/QString>

class QPrinter;

namespace qv::files {
class ReplaceFile;
}

namespace qv::print {

class PrintFile {
public:
    // When `printer` writes a PDF file, points it at a work file beside that file; any other
    // printer is left as it is. Forgets the last failure noted for the printer.
    explicit PrintFile(QPrinter& printer);
    // Points the printer back at its file; the work file goes unless committed.
    ~PrintFile();
    PrintFile(const PrintFile&) = delete;
    PrintFile& operator=(const PrintFile&) = delete;

    // Whether the printer writes a PDF file through this.
    bool ToFile() const { return replace_ != nullptr; }
    // False when the printer writes a PDF file beside which no work file can be named: the print
    // must not start (Commit(false) then notes the failure).
    bool Ready() const { return replace_ == nullptr || ready_; }
    // After the print's painter ended (`written`: it began and ended well): points the printer
    // back at its file and, for a PDF file, replaces the file by the work file when that is a
    // whole document. False, noting the failure for the file, when it is not.
    bool Commit(bool written);

private:
    QPrinter& printer_;
    std::unique_ptr<files::ReplaceFile> replace_;
    QString file_;       // the printer's file, given back when the print ends
    std::string shown_;  // the file as the person knows it (Windows path, else host path; GB2312)
    bool existed_ = false;
    bool ready_ = false;
    bool done_ = false;
};

// The file (as shown to the person) that the last print on `printer` could not write, or empty
// when its last print did not fail for its file.
std::string UnwrittenFile(const QPrinter& printer);

// Tells the person that the last print on `printer` (the program's printer when none is given)
// failed: the file it could not write, named, or else that the printer cannot start.
void ShowPrintFailed(const QPrinter* printer = nullptr);

// Whether `host` holds a whole PDF document: one that ends with its end-of-file mark, as a PDF
// cut short by a full disk does not.
bool IsWholePdf(const std::string& hostPath);

}  // namespace qv::print
