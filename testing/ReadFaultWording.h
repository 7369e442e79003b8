#pragma once
// What a sweep is told, held to the system's two wordings for a file that failed: it did not
// read ("<file>读文件错!") or it is damaged ("(<file>)文件已损坏"). A message that names the file
// in a wording that misleads after a failed read (sent to delete the only copy, a full disk, a
// write that failed, a layout mismatch, parameters, formulas or a previous period missing) is
// kept as that wording alone, so it names no file and the sweep takes the fault for one not
// said:
//
//   return test::SweepOutcome{!ok, test::FaultWordingTexts(messages.Shown()), RenderResult()};

#include <cstddef>
#include <string>
#include <vector>

#include "testing/MessageScript.h"

namespace qv::test {

// The texts of `shown` from `first` on (GB2312), each misleading one cut to its wording.
std::vector<std::string> FaultWordingTexts(const std::vector<ShownMessage>& shown, std::size_t first = 0);

// Whether a command run from a form said it failed: a form's command has no result of its own,
// and says a failure in an error box (questions and notices are its answers).
bool ErrorShown(const std::vector<ShownMessage>& shown);

}  // namespace qv::test
