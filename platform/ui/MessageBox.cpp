/*
 * Copies both texts into a MessageSpec and returns the answer of whichever dialog seam is in
 * force.
 */
#include "platform/ui/MessageBox.h"

#include <string>

#include "platform/ui/DialogSeam.h"

namespace qv::ui {

int MessageBox(std::string_view gbText, std::string_view gbTitle, MessageButtons buttons, MessageIcon icon) {
    return Seam().RunMessage(MessageSpec{std::string(gbText), std::string(gbTitle), buttons, icon});
}

}  // namespace qv::ui
