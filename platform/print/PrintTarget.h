#pragma once
// Where a print goes: a printer Qt knows, or a PDF file. On a desktop without a printer the
// program's printer has neither until the person chooses one, so every print asks first.
//
// A PDF file the person names is the file of one print only: the printer stays set to PDF, and
// every later print asks for its own file, so that no print overwrites an earlier one unasked.

class QPrinter;

namespace qv::print {

// Whether `printer` has somewhere to print: a file named when it writes a PDF, else a printer
// Qt knows.
bool HasPrintTarget(const QPrinter& printer);

// The printer set-up through the dialog seam (the printers Qt knows and a PDF file, with paper
// and orientation). A PDF file newly named there is the file of the next print. False when the
// set-up was left without OK.
bool ChoosePrinter(QPrinter& printer);

// Before a print starts, the place it goes: when `printer` has nowhere to print, the printer
// set-up is asked (ChoosePrinter); when it prints to a PDF file the person named and a print
// has written that file since, the file of this print is asked with a free name proposed in the
// same folder, and an existing file chosen is replaced only when the person agrees. False when
// no place to print was chosen: nothing is written then.
bool EnsurePrintTarget(QPrinter& printer);

}  // namespace qv::print
