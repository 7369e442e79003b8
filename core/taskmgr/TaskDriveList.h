#pragma once
// The drive list of the add and modify task dialogs.

class QComboBox;

namespace qv::orvenda {

// Fills a drive list with the drives the task dialogs of family `which` offer ("C:"), and `keep`
// too when it is missing (so that a task on another drive is not moved by just opening the
// dialog); selects `select` (the first drive when it is not listed).
void FillDriveList(QComboBox& list, char keep, char select, int which);
// The drive letter chosen in a drive list; 0 when none.
char ChosenDrive(const QComboBox& list);

}  // namespace qv::orvenda
