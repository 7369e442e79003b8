#pragma once
// The buttons of every registered form of the program (FormRegistry.h) and the catalogue held to
// them (CommandCatalogue.h): each push, tool or speed button on the form or any of its tab pages,
// by the form's class and the button's object name.

#include <string>
#include <vector>

#include "testing/CommandCatalogue.h"

namespace qv::test {

// Every button of every registered form as it is made and created, each once (check boxes and
// radio buttons as choices), but for the parts a control makes of its own (a tab bar's arrows, an
// edit's "…"). A button with no object name is listed under its caption, so that the catalogue's
// check names it.
std::vector<FormButton> RegisteredFormButtons();

// Holds the catalogue to the program's registered forms (ExpectFormButtonsHeld) and prints how
// many buttons it holds; then makes each form whose buttons are said to read no file, presses
// each such button with every question answered No and every dialog and form cancelled, and
// fails for one after which the file layer counted a call.
void ExpectRegisteredFormButtonsHeld(CatalogueProgram program);

}  // namespace qv::test
