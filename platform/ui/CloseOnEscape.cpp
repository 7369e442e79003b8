/*
 * Clears an Escape key press before closing the form; other keys stay unchanged.
 */
#include "platform/ui/CloseOnEscape.h"

#include "platform/ui/Keys.h"
#include "platform/ui/TForm.h"

namespace qv::ui {

void CloseOnEscape(TForm& form, char& key) {
    if (key != VK_ESCAPE) return;
    key = 0;
    form.Close();
}

}  // namespace qv::ui
