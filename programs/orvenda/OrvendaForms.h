#pragma once
// Orvenda's subsystems fill the main window's form entries: the one place that names every
// subsystem the program is made of, so that its tests link and reach the same forms.

namespace orvenda {

void RegisterOrvendaForms();
// The subsystems registered, then the program started: its main window shown.
void StartOrvendaProgram();

}  // namespace orvenda
