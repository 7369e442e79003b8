#pragma once
// Sumbrant's parts fill the main window's form entries: the one place that names every part the
// program is made of, so that its tests link and reach the same forms.

namespace sumbrant {

void RegisterSumbrantForms();
// The parts registered, then the program started: its main window shown.
void StartSumbrantProgram();

}  // namespace sumbrant
