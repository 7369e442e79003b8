#pragma once
// Where a print goes: a printer Qt knows, or a PDF file. On a desktop without a printer the
// program's printer has neither until the person chooses one, so every print asks first.

class QPrinter;

namespace qv::print {

// Whether `printer` has somewhere to print: a file named when it writes a PDF, else a printer
// Qt knows.
bool HasPrintTarget(const QPrinter& printer);

// Before a print starts: when `printer` has nowhere to print, the printer set-up is asked
// through the dialog seam (it offers the printers Qt knows and a PDF file). False when it was
// left without a place to print chosen.
bool EnsurePrintTarget(QPrinter& printer);

}  // namespace qv::print
