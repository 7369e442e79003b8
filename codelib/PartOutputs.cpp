/*
 * Decides where each record of a part-ordered run goes, asking for a name and for leave to replace
 * only when the part changes.
 */
#include "codelib/PartOutputs.h"

#include <utility>

#include "core/database/MainCodes.h"
#include "core/helpers/TypedFileName.h"

namespace qv {

PartOutputs::PartOutputs(std::function<std::string(const std::string& part)> targetOf,
                         std::function<bool(const std::string& target)> mayReplace)
    : targetOf_(std::move(targetOf)), mayReplace_(std::move(mayReplace)) {}

PartOutputs::Turn PartOutputs::Next(const std::string& part) {
    if (started_ && SameMainCode(part, part_)) return skipping_ ? Turn::Skip : Turn::Write;
    first_ = !started_;
    started_ = true;
    part_ = part;
    target_ = targetOf_(part);
    // The run must end here: `part_` already holds the refused part, while `skipping_` is still
    // the previous one's.
    if (!OutputNameAllowed(target_)) return Turn::Refused;
    skipping_ = !mayReplace_(target_);
    return skipping_ ? Turn::Skip : Turn::Start;
}

}  // namespace qv
