#pragma once
// The condition and sort expression of a retrieval compiled against the current task's tables
// and code structure, as both retrieval dialogs check them.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "core/conditions/ConditionRecord.h"
#include "platform/text/Gb2312.h"

namespace orvenda {

// The text of a zero-terminated field of a condition set, and a text put into one (cut on a
// character boundary to leave room for its zero).
template <std::size_t N>
std::string FieldText(const std::array<char, N>& field) {
    return std::string(field.data(), ::strnlen(field.data(), N));
}
template <std::size_t N>
void PutFieldText(std::array<char, N>& field, std::string_view text) {
    field.fill(0);
    // The cut text is held here: a view of CutAt's result would outlive it.
    const std::string cut = qv::text::CutAt(text, N - 1);
    std::copy(cut.begin(), cut.end(), field.begin());
}

// Compiles the condition (blank: emptied, every unit) and the sort expression (blank: "Z1") of
// `settings`, writing the texts back as used. False after the message "检索条件错误,请检查" or
// "排序表达式错误,请检查".
bool CompileRetrievalFormulas(qv::ConditionRecord& settings, std::string& compiledCondition, std::string& compiledSort);

}  // namespace orvenda
