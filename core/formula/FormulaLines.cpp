/*
 * Converts formulas between their stored three-part form and marked editor lines, and reads the
 * table references, period ranges and cross-task prefixes written in them. FormatFormulaParts and
 * ReadFormulaFromEditor are the two directions of one line format, so a change to the marks in one
 * needs the same change in the other. Both period readers pass their numbers through
 * FromCurrentPeriod, which makes relative periods absolute. NormaliseCrossTaskHeader splits its
 * prefix with local lambdas and leaves the period part to ParsePeriodRange. Defaults come from the
 * task context, so results depend on the task that is current during the call.
 */
#include "core/formula/FormulaLines.h"

#include <cstdio>
#include <optional>

#include "core/context/TaskContext.h"
#include "core/formula/FormulaNumbers.h"
#include "core/text/TextHelpers.h"

namespace qv {

using formula::IsAsciiDigit;
using formula::IsAsciiLetter;
using formula::LeadingInt;

namespace {

constexpr std::string_view kCommentMark = "//";

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Any kind other than monthly and quarterly counts as annual here, including a kind added later.
bool IsAnnualTask() {
    const char kind = Context().CurrentTask.PeriodKind;
    return kind != kPeriodMonthly && kind != kPeriodQuarterly;
}

// A period counted back from the current one never lies before the first.
int FromCurrentPeriod(int v) {
    // With current period 5, -2 becomes 3; with current period 1, -1 becomes 0 and the clamp below
    // makes it 1. A plain 0 also ends as 1.
    if (v < 0) {
        v += Context().CurrentPeriod;
    }
    return v <= 0 ? 1 : v;
}

// One end of a period range: "MM", "00" or a number with an optional leading '-'.
bool ReadRangeEnd(std::string_view text, int& period) {
    if (text.size() == 2 && (text[0] == 'M' || text[0] == 'm') && (text[1] == 'M' || text[1] == 'm')) {
        period = Context().CurrentPeriod;
    } else if (text == "00") {
        // An offset, not yet a period: with current period 5, FromCurrentPeriod below turns it
        // into 4.
        period = -1;
    } else {
        std::size_t digits = text.substr(0, 1) == "-" ? 1 : 0;
        // An empty text or a lone '-' has to stop here: LeadingInt would return 0 and
        // FromCurrentPeriod would turn that into period 1.
        if (digits == text.size()) {
            return false;
        }
        for (std::size_t i = digits; i < text.size(); ++i) {
            if (!IsAsciiDigit(text[i])) {
                return false;
            }
        }
        period = LeadingInt(text);
    }
    period = FromCurrentPeriod(period);
    return true;
}

}  // namespace

int FormatFormulaParts(FormulaParts& formula) {
    // Packing may shift part 3 into the second slot, so the lines are built apart from the parts
    // still being read.
    FormulaParts lines;
    int count = 0;
    // Part 1 takes its slot even when it is empty, which is why the count is at least 1.
    lines[count++] = formula[0];
    for (int part = 1; part < 3; ++part) {
        const std::string& text = formula[part];
        if (text.empty()) {
            continue;
        }
        const std::string mark = std::to_string(part + 1) + ":";
        lines[count++] = StartsWith(text, kCommentMark)
                             ? std::string(kCommentMark) + mark + text.substr(kCommentMark.size())
                             : mark + text;
    }
    formula = std::move(lines);
    return count;
}

int ReadFormulaFromEditor(int start, std::span<const std::string> lines, FormulaParts& formula) {
    formula = FormulaParts{};
    bool started = false;
    int consumed = 0;
    for (std::size_t i = static_cast<std::size_t>(std::max(start, 0)); i < lines.size(); ++i) {
        std::string line = lines[i];
        NormaliseBlanks(line, kBlanksTidy);
        if (line.empty()) {
            ++consumed;
            continue;
        }
        const std::size_t at = StartsWith(line, kCommentMark) ? kCommentMark.size() : 0;
        int part = 0;
        // For "//2:abc" the mark is looked for at index 2: part becomes 1 and the erase leaves
        // "//abc", the stored form again. An unmarked line keeps part 0.
        if (line.size() >= at + 2 && line[at] >= '1' && line[at] <= '3' && line[at + 1] == ':') {
            part = line[at] - '1';
            line.erase(at, 2);
        }
        // A further part 1 line belongs to the next formula. It is left uncounted, so a start of 0
        // or more plus the returned count is the line where the next formula begins.
        if (part == 0 && started) {
            break;
        }
        formula[part] = std::move(line);
        started = true;
        ++consumed;
    }
    return consumed;
}

int ParseTableRef(std::string_view ref, int& year, int& period) {
    year = 0;
    period = 0;
    // For "[#12.2023.05]" the cut drops the "]", the first dot leaves "2023.05" for year 2023 and
    // period 5, and the return line reads 12 behind "[#".
    ref = ref.substr(0, ref.find(']'));
    const std::size_t dot = ref.find('.');
    if (dot != std::string_view::npos) {
        const std::string_view rest = ref.substr(dot + 1);
        const std::size_t second = rest.find('.');
        std::optional<std::string_view> periodText;
        if (second != std::string_view::npos) {
            year = LeadingInt(rest.substr(0, second));
            periodText = rest.substr(second + 1);
        } else if (rest.size() == 4) {
            // Without a second dot only the length tells the two apart: ".2023" is a year, ".05" a
            // period.
            year = LeadingInt(rest);
        } else {
            periodText = rest;
        }
        if (periodText) {
            if (StartsWith(*periodText, "00")) {
                period = -1;
            } else if (StartsWith(*periodText, "MM")) {
                period = Context().CurrentPeriod;
            } else {
                period = LeadingInt(*periodText);
            }
            period = FromCurrentPeriod(period);
        }
    }
    return ref.size() > 2 ? LeadingInt(ref.substr(2)) : 0;
}

int ParsePeriodRange(std::string_view range, PeriodList& periods) {
    const int highest = Context().CurrentTask.PeriodKind == kPeriodMonthly ? 12 : 4;
    const std::size_t tilde = range.find('~');
    int first = 0;
    int last = 0;
    if (!ReadRangeEnd(range.substr(0, tilde), first)) {
        return 0;
    }
    if (tilde == std::string_view::npos) {
        last = first;
    } else if (!ReadRangeEnd(range.substr(tilde + 1), last) || last < first) {
        return 0;
    }
    // first is at least 1 after FromCurrentPeriod, so with last no higher than 12 the loop stays
    // within the slots of PeriodList. A saturated number is refused here too.
    if (last > highest) {
        return 0;
    }
    int count = 0;
    for (int p = first; p <= last; ++p) {
        periods[count++] = p;
    }
    return count;
}

// "S1.2023.1~3:X" gives set S1, year 2023, periods 1, 2, 3 and the line "//S1.2023.1~3:X". The
// line and the outputs are rewritten even when 0 is returned, so the result has to be checked
// before they are used.
int NormaliseCrossTaskHeader(std::string& line, std::string& setId, int& year, int& periodCount,
                             PeriodList& periods) {
    setId.clear();
    year = 0;
    periodCount = 0;
    periods = PeriodList{};
    // A set or year named alone does not reach ParsePeriodRange; a periodCount of 1 then refers to
    // this entry.
    periods[0] = Context().CurrentPeriod;
    const int alone = IsAnnualTask() ? 0 : 1;  // periods of a set or year named alone
    std::string rangeText;
    bool valid = true;

    const std::size_t colon = line.find(':');
    const std::string head = line.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : line.substr(colon + 1);

    auto readRange = [&](std::string_view text) {
        // Kept as typed: "MM" or "-1" stays relative in the rewritten line, while periods holds
        // the resolved numbers.
        rangeText = text;
        periodCount = ParsePeriodRange(text, periods);
        valid = valid && periodCount > 0;
    };
    auto readYear = [&](std::string_view text) {
        year = LeadingInt(text);
        valid = valid && year >= 1980 && year <= 3000;
    };
    // "year.range", a four-digit year alone, or a range alone.
    auto readYearAndRange = [&](std::string_view text) {
        const std::size_t dot = text.find('.');
        if (dot != std::string_view::npos) {
            readYear(text.substr(0, dot));
            if (dot + 1 == text.size()) {
                periodCount = alone;
            } else {
                readRange(text.substr(dot + 1));
            }
        } else if (text.size() == 4 && IsNumericText(text)) {
            readYear(text);
            periodCount = alone;
        } else {
            readRange(text);
        }
    };

    const std::size_t dot = head.find('.');
    if (dot != std::string::npos) {
        const std::string_view before = std::string_view(head).substr(0, dot);
        // A numeric first piece is a year, so the whole head is read as year and range. Otherwise
        // the piece is the set, and "2023.1~3", "2023" or "5" may follow it.
        if (IsNumericText(before)) {
            readYearAndRange(head);
        } else {
            setId = before;
            readYearAndRange(std::string_view(head).substr(dot + 1));
        }
    } else if (!head.empty() && IsAsciiLetter(head[0]) &&
               !(head.size() == 2 && (head[0] == 'M' || head[0] == 'm') && (head[1] == 'M' || head[1] == 'm'))) {
        // "MM" also begins with a letter but is excluded above, so it is read as the current
        // period and not as a set name.
        setId = head;
        periodCount = alone;
    } else {
        readYearAndRange(head);
    }

    if (setId.empty()) {
        setId = Context().CurrentTask.SetId;
    }
    if (year == 0) {
        year = LeadingInt(Context().CurrentYearText);
    }
    char yearText[16];
    std::snprintf(yearText, sizeof yearText, "%04d", year);
    line = std::string(kCommentMark) + setId + "." + yearText + "." + rangeText + ":" + rest;
    return valid ? 1 : 0;
}

}  // namespace qv
