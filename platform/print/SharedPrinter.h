#pragma once
// The one printer of the program: the printer set-up dialog changes it, every print goes to it,
// and a test points it at a PDF file to read the printed pages back.

class QPrinter;

namespace qv::print {

// Made on first use at the printer's full resolution, A4 portrait.
QPrinter& SharedPrinter();

}  // namespace qv::print
