#pragma once
// Fills the main window's entries of the unload/load forms and the install form.

namespace orvenda {

void RegisterTransferForms();

}  // namespace orvenda
