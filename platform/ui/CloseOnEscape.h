#pragma once
// Escape closes a form that has no other use for the key.

namespace qv::ui {

class TForm;

// For a form's key-press handler: on Escape the key is taken and `form` closed.
void CloseOnEscape(TForm& form, char& key);

}  // namespace qv::ui
