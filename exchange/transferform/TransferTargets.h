#pragma once
// What the unload/load forms and the install form offer as targets and sources, and how a
// chosen one is taken: "A:\" and "B:\" when those drives are present, then the in/out folders;
// only drive A: carries a floppy set, everything else a package or a folder.

#include <optional>
#include <string>
#include <vector>

namespace orvenda {

// Kinds of CheckTransferTarget.
inline constexpr int kTargetRefused = 0;
inline constexpr int kTargetFloppySet = 1;
inline constexpr int kTargetFolder = 2;

// "A:\", "B:\" (when present) and, with `inOutPaths`, every path of BRBULJ.QV3 (none when it
// is not there). nullopt, after saying so and naming it, when BRBULJ.QV3 may be there but did
// not read (its look-up, open or a read failed) or is damaged: a form then offers nothing and
// is not shown, so nothing goes to or comes from a folder guessed without the list.
std::optional<std::vector<std::string>> TransferTargets(bool inOutPaths);

// `text` checked by CheckTargetPath in `mode` (0 a change of choice, 1 before a load, 2 before
// an unload), into `checked`: kTargetRefused after its message, kTargetFloppySet for drive A:,
// else kTargetFolder.
int CheckTransferTarget(const std::string& text, int mode, std::string& checked);

// What a form says (GB2312) when it has no target at all: no floppy drive and, for a form that
// offers them (`inOutPaths`), no in/out folder, with where each is set.
std::string NoTransferTargetText(bool inOutPaths);

}  // namespace orvenda
