#pragma once
// Checking one unit's codes before they are stored: the compiled code audit rules of the task
// (PARA\DMJGJG.RLT), then each enumerable field against its meaning list (PARA\DMJG.nnn).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tables/codecheck/UnitCodeLayout.h"

namespace qv {

// The message of the first check that fails on the code part of `record` (GB2312): the failing
// rule's message, or "Z%d不符和枚举范围" for a field outside its enumeration; nullopt when every
// check passes. A rule that cannot be evaluated is passed over; no rule file means no rules; a
// rule file cut inside a rule or unreadable to its end fails every unit with
// "(<path>)文件已损坏" rather than letting its lost rules pass, and a meaning list that did not
// read or is damaged with what happened to it, naming it.
std::optional<std::string> CheckUnitCodes(const UnitCodeLayout& layout, std::span<const std::uint8_t> record);

}  // namespace qv
