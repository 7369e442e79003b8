// The per-unit dialect of the formula parser: what names, range ends, extraction targets and
// the years and periods of a formula mean in Orvenda's formulas.

#include "core/formula/cffx.h"

#include <algorithm>

#include "core/context/TaskContext.h"
#include "core/formula/CompiledFormat.h"
#include "core/formula/FormulaNumbers.h"
#include "platform/text/Gb2312.h"

namespace qv {

using namespace formula;

cffx::cffx() : FormulaParser(FormulaLanguage::Unit) {
    Clear();
}

void cffx::Clear() {
    years_ = {};
    yearCount_ = 0;
    periods_ = {};
    periodCount_ = 0;
    mixed_ = false;
}

bool cffx::IsMonthlyTask() {
    return Context().CurrentTask.PeriodKind == kPeriodMonthly;
}

bool cffx::IsQuarterlyTask() {
    return Context().CurrentTask.PeriodKind == kPeriodQuarterly;
}

int cffx::CompileFormula(std::string& source, std::string& output, int kind) {
    error_ = 0;
    Clear();
    output.clear();
    if (!Parse(source, kind, kAreaComputeFormula)) {
        return 0;
    }
    output = out_;
    return 1;
}

bool cffx::CompileName(std::string& token) {
    const bool code = token.starts_with("VAL") || token[0] == 'Z' || token[0] == '$' ||
                      (token.size() > 1 && token[1] == '$');
    return code ? CompileCodeOperand(token) : CompileElement(token);
}

bool cffx::CheckRangeEnd(const std::string& end) {
    std::string check = end;
    const bool area = check.starts_with("AA") || check.starts_with("ST");
    return area ? CompileAreaElement(check) : CompileTableElement(check);
}

bool cffx::CheckBranchStart(bool first) {
    // An IF may begin an extraction formula; its branches each begin with their target.
    return kind_ != kAreaExtractFormula || (first && TokenIs(kIf)) || RequireAreaTarget();
}

bool cffx::CheckParsed() {
    if (ScopeCode % 1000 != 100) {
        if (yearCount_ > 1) {
            error_ = 29;
        } else if (periodCount_ > 1) {
            error_ = IsMonthlyTask() ? 30 : 31;
        }
    }
    return error_ == 0;
}

bool cffx::RequireAreaTarget() {
    // An estimation cell compiles to "[AA(...)]"; an operand typed in brackets passes as well.
    if (token_.size() > 2 && (token_[1] == 'A' || token_[2] == 'A')) {
        return true;
    }
    error_ = 8;
    return false;
}

void cffx::NoteYear(int year) {
    const int stored = std::min(yearCount_, kMaxDistinctYears);
    if (std::find(years_.begin(), years_.begin() + stored, year) != years_.begin() + stored) {
        return;
    }
    if (yearCount_ < kMaxDistinctYears) {
        years_[yearCount_] = year;
    }
    yearCount_ = std::min(yearCount_ + 1, kMaxDistinctYears + 1);
    mixed_ = mixed_ || yearCount_ > 1;
}

void cffx::NotePeriod(int period) {
    const int stored = std::min(periodCount_, kMaxDistinctPeriods);
    if (std::find(periods_.begin(), periods_.begin() + stored, period) != periods_.begin() + stored) {
        return;
    }
    if (periodCount_ < kMaxDistinctPeriods) {
        periods_[periodCount_] = period;
    }
    periodCount_ = std::min(periodCount_ + 1, kMaxDistinctPeriods + 1);
    mixed_ = mixed_ || periodCount_ > 1;
}

}  // namespace qv
