/*
 * Carries the title texts between a table record and a form's edit rules. Showing and reading walk
 * one binding table in opposite directions, and a null rule is passed over.
 */
#include "core/defpageui/TitleFields.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "controls/small/GbEditRule.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Each rule with its record field and the field's width (its last byte the terminator).
template <class Fields, class Record>
auto Bindings(Fields& f, Record& record) {
    using Field = std::pair<GbEditRule*, std::pair<decltype(&record.MainTitle), int>>;
    // For a const record the field pointers become pointers to const text, so Show and ReadInto
    // can share this table.
    return std::array<Field, 5>{{
        {f.ZbtRule, {&record.MainTitle, TableParamRecord::kMainTitleWidth}},
        {f.FbtRule, {&record.Subtitle, TableParamRecord::kSubtitleWidth}},
        {f.BzdwRule, {&record.CompilingUnit, TableParamRecord::kCompilingUnitWidth}},
        {f.BbbhRule, {&record.ReportNumber, TableParamRecord::kReportNumberWidth}},
        {f.JedwRule, {&record.MoneyUnit, TableParamRecord::kMoneyUnitWidth}},
    }};
}

}  // namespace

void TitleFields::Show(const TableParamRecord& record) const {
    for (const auto& [rule, field] : Bindings(*this, record)) {
        if (rule != nullptr) rule->SetLoadedText(*field.first);
    }
}

void TitleFields::ReadInto(TableParamRecord& record) const {
    for (const auto& [rule, field] : Bindings(*this, record)) {
        // The last byte is the terminator's: a width of 11 keeps at most 10 bytes.
        if (rule != nullptr) *field.first = text::CutAt(rule->Text(), static_cast<std::size_t>(field.second - 1));
    }
}

bool TitleFields::Blank() const {
    // A missing field counts as blank, so a form without rules is blank too.
    for (const GbEditRule* rule : {ZbtRule, FbtRule, BzdwRule, BbbhRule, JedwRule}) {
        if (rule != nullptr && !text::Trim(rule->Text()).empty()) return false;
    }
    return true;
}

}  // namespace qv
