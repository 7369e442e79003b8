#pragma once
// With QV_END_AFTER_FIRST_PAINT set, the program ends as soon as its first window has been
// painted: the start-up benchmark times a program from its start to the first window a user
// would see, and nothing after.

namespace qv {

// Call once the application object exists, before any window is shown.
void EndAfterFirstPaintWhenAsked();

}  // namespace qv
