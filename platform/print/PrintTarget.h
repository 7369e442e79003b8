#pragma once
// Where a print goes: a printer Qt knows, or a PDF file. On a desktop without a printer the
// program's printer has neither until the person chooses one, so the first print asks first.
//
// Every print to a PDF file asks for its own file, proposing a name: the file named under
// 打印属性 for the first print after it, then a free name beside the last print's, so that no
// print overwrites an earlier one unasked. A PDF setting the person did not choose in this run
// (one a dialog filled in on its own, or left from before) is asked for under 打印属性 first.

#include <filesystem>
#include <string>

class QPrinter;

namespace qv::print {

// Whether `printer` has somewhere to print: a file named when it writes a PDF, else a printer
// Qt knows.
bool HasPrintTarget(const QPrinter& printer);

// The printer set-up through the dialog seam (the printers Qt knows and a PDF file, with paper
// and orientation). A PDF file named there is proposed for the next print. False when the
// set-up was left without OK.
bool ChoosePrinter(QPrinter& printer);

// Before a print starts, the place it goes: when `printer` has nowhere to print, or writes a PDF
// the person did not choose in this run, the printer set-up is asked (ChoosePrinter); when it
// prints to a PDF, the file of this print is asked with a name proposed, and an existing file
// chosen is replaced only when the person agrees. False when no place to print was chosen:
// nothing is written then.
bool EnsurePrintTarget(QPrinter& printer);

// The program itself names the file `pdf` that `printer` writes (a test, a benchmark): every
// print goes there without asking, until the printer is given another file.
void PrintIntoFile(QPrinter& printer, const std::filesystem::path& pdf);

// The name proposed beside `own`, a file the person named: the name with a number of the
// program's added, the first one free ("报表.pdf" -> "报表1.pdf", "报表2.pdf", ...). A name that
// ends in a number of its own keeps it and gets the program's after a '-' ("unit1002.pdf" ->
// "unit1002-1.pdf"), so that it does not read as another number. A name without an extension
// gets ".pdf".
std::filesystem::path FreePdfNameBeside(const std::filesystem::path& own);

// A host path as the dialogs and message boxes show it: its Windows form under a drive, else
// the host path itself (GB2312).
std::string ShownPdfPath(const std::filesystem::path& host);

}  // namespace qv::print
