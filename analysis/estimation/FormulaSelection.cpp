// Which compiled extraction lines and criteria serve which participating task and period: task
// headers ("//set.year.periods:") and the year and period parts of references decide.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "analysis/estimation/EstimationRun.h"
#include "analysis/estimation/EstimationTables.h"
#include "core/context/TaskContext.h"
#include "core/formula/RuleFile.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Decides, for one task and period, which formula lines a pass uses and which periods the task
// runs through. Both walks over the extraction lines keep a header's effect and its set, year and
// period in force until the next header, so line order matters. Failures go back through Error,
// Unread and Damaged, which ShowError turns into a message.
constexpr std::string_view kHeaderMark = "//";

bool IsHeader(std::string_view line) { return line.starts_with(kHeaderMark); }

bool SameTextIgnoringCase(std::string_view a, std::string_view b) { return text::UpperCase(a) == text::UpperCase(b); }

int CurrentYear() { return qv::Context().CurrentTask.YearNumber(); }

bool Contains(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// Keeps first-seen order and drops repeats, so a period named by several lines gives one pass.
void AddNew(std::vector<int>& list, int value) {
    if (!Contains(list, value)) list.push_back(value);
}

}  // namespace

// What a header line did to the lines after it, with the task it names and its periods.
struct EstimationRun::HeaderRead {
    // NoTask: the header did not resolve to a participating task. Unmatched: it did, but to
    // another task or, where periods are checked, to none equal to the task's own.
    enum Effect { Matched, Unmatched, NoTask };
    Effect State = Matched;
    ParticipatingTask Named;
    PeriodList Periods{};
    int Count = 0;
};

EstimationRun::HeaderRead EstimationRun::ReadHeader(const std::string& line, const ParticipatingTask& task,
                                                    bool checkPeriod) const {
    HeaderRead read;
    // MatchTaskHeader cuts the header off its text, so it works on a copy.
    std::string text = line;
    read.Named = task;
    bool resolved = false;
    read.Count = MatchTaskHeader(text, read.Named, checkPeriod, read.Periods, &resolved);
    read.State = !resolved ? HeaderRead::NoTask : read.Count > 0 ? HeaderRead::Matched : HeaderRead::Unmatched;
    return read;
}

// The running set identifier, year and default period that fill the omitted parts of a line's
// references.
struct EstimationRun::LineContext {
    std::string SetId;
    int Year = 0;
    int Period = 0;

    // The context in force before the first header: parts left out of a reference mean the current
    // task and period.
    static LineContext Current() {
        const TaskContext& context = qv::Context();
        return {context.CurrentTask.SetId, CurrentYear(), context.CurrentPeriod};
    }
    static LineContext Of(const ParticipatingTask& task, int period) { return {task.Task.SetId, task.Task.YearNumber(), period}; }
};

// Returns the number of periods, or 0 with text and task untouched. On success text keeps what
// follows the first colon, or nothing when there is no colon.
int EstimationRun::ResolveTaskHeader(std::string& text, ParticipatingTask& task, PeriodList& periods) const {
    if (!IsHeader(text)) return 0;
    std::string line = text.substr(kHeaderMark.size());
    std::string setId;
    int year = 0;
    int count = 0;
    if (NormaliseCrossTaskHeader(line, setId, year, count, periods) != 1) return 0;
    const auto found = std::find_if(Tasks.begin(), Tasks.end(), [&](const ParticipatingTask& t) {
        return SameTextIgnoringCase(t.Task.SetId, setId) && t.Task.YearNumber() == year;
    });
    // A header that names no participating task serves no pass.
    if (found == Tasks.end()) return 0;
    task = *found;
    // A header without periods stands for the current period, so a resolved header counts at least
    // one and 0 can mean failure.
    if (count == 0) {
        periods = PeriodList{};
        periods[0] = qv::Context().CurrentPeriod;
        count = 1;
    }
    const std::size_t colon = line.find(':');
    text = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    return count;
}

// A result of 0 has two meanings, which resolved tells apart: no participating task, or one that
// does not match. In the second case text and task have already been replaced, and ReadHeader
// relies on that to learn the named task.
int EstimationRun::MatchTaskHeader(std::string& text, ParticipatingTask& task, bool checkPeriod, PeriodList& periods,
                                   bool* resolved) const {
    ParticipatingTask named;
    const int count = ResolveTaskHeader(text, named, periods);
    if (resolved) *resolved = count > 0;
    if (count == 0) return 0;
    const bool same = named.Task.SetId == task.Task.SetId && named.Task.Year == task.Task.Year;
    // Saved first, because the assignment below overwrites the period that the check needs.
    const int period = task.Period;
    task = named;
    if (!same) return 0;
    if (checkPeriod && std::find(periods.begin(), periods.begin() + count, period) == periods.begin() + count) return 0;
    return count;
}

// Gives one (year, period) pair per reference that parses, repeats included. A part parsed as 0
// was omitted and takes the default: with defaults 2023 and 3, a parsed year 0 and period 5 become
// (2023, 5).
std::vector<std::pair<int, int>> EstimationRun::CollectReferences(std::string_view line, int defaultPeriod,
                                                                  int defaultYear) const {
    std::vector<std::pair<int, int>> references;
    for (std::size_t at = line.find("[#"); at != std::string_view::npos; at = line.find("[#", at + 2)) {
        int year = 0;
        int period = 0;
        if (ParseTableRef(line.substr(at), year, period) == 0) continue;
        references.emplace_back(year == 0 ? defaultYear : year, period == 0 ? defaultPeriod : period);
    }
    return references;
}

// Demands the task's year of every reference but its period of just one. For year 2023 and period
// 2, the pairs (2023,1) and (2023,2) match; adding (2022,2) makes the line fail. A line without
// references fails too, so callers that accept such lines test for them first.
bool EstimationRun::MatchLineToTask(std::string_view line, const ParticipatingTask& task, int defaultPeriod,
                                    int defaultYear) const {
    const auto references = CollectReferences(line, defaultPeriod, defaultYear);
    if (references.empty()) return false;
    const int year = task.Task.YearNumber();
    bool period = false;
    for (const auto& [y, p] : references) {
        if (y != year) return false;
        period = period || p == task.Period;
    }
    return period;
}

std::vector<int> EstimationRun::CollectLinePeriods(std::string_view line, const ParticipatingTask& task,
                                                   int defaultPeriod, int defaultYear) const {
    std::vector<int> periods;
    for (const auto& [y, p] : CollectReferences(line, defaultPeriod, defaultYear)) {
        if (y == task.Task.YearNumber()) AddNew(periods, p);
    }
    return periods;
}

// Collects the periods from headers naming this task and from references in its year. An empty
// list means no pass, or a failed read when Error is set, so the caller checks Error after the
// call.
std::vector<int> EstimationRun::CollectTaskPeriods(const ParticipatingTask& task) {
    const int current = qv::Context().CurrentPeriod;
    if (current == 0 || Scope < kScopePeriods) return {current};
    // Reads CSBGETJG even in the same-enterprise mode, where LoadFormulaLines takes the CSBGET##
    // work file.
    const std::optional<std::vector<std::string>> lines =
        ReadFormulaFile(EstimationFileName("CSBGETJG", Table), kMsgNoExtractionFormula);
    if (!lines) return {};
    std::vector<int> periods;
    LineContext context = LineContext::Current();
    auto state = HeaderRead::Matched;
    for (const std::string& line : *lines) {
        if (IsHeader(line)) {
            const HeaderRead header = ReadHeader(line, task, false);
            state = header.State;
            // The old context stays, but the lines below are skipped until a header resolves.
            if (state == HeaderRead::NoTask) continue;
            // Under a header with several periods, a reference without one takes the first.
            context = LineContext::Of(header.Named, header.Periods[0]);
            // Count is 0 for another task's header, so its periods are not added here.
            for (int k = 0; k < header.Count; ++k) AddNew(periods, header.Periods[k]);
            continue;
        }
        if (state == HeaderRead::NoTask || context.SetId != task.Task.SetId) continue;
        for (int p : CollectLinePeriods(line, task, context.Period, context.Year)) AddNew(periods, p);
    }
    return periods;
}

// Returns the lines only when the file was read and properly ended; otherwise sets Error to the
// caller's code. Unread or Damaged, when also set, take precedence over it in ShowError.
std::optional<std::vector<std::string>> EstimationRun::ReadFormulaFile(const std::string& name, int missing) {
    FormulaLineContent file = ReadFormulaLineFile(name, qv::Context().AnalFolder);
    if (file.State == RuleFileState::Read && file.Ended) return std::move(file.Lines);
    Error = missing;
    // Not the message of a missing file for one there that did not read; every line is written
    // with its line break, so a last one without it was cut and would compute something else.
    if (file.State == RuleFileState::Incomplete) Unread = JoinPath(name, qv::Context().AnalFolder);
    if (file.State == RuleFileState::Read) Damaged = JoinPath(name, qv::Context().AnalFolder);
    return std::nullopt;
}

std::string EstimationRun::FormulaFileName(int kind) const {
    const bool extraction = kind == kExtractionLines;
    if (Simultaneous || SameEnterprise) {
        return WorkFileName(qv::Context().AnalFolder, EstimationFileName(extraction ? "CSBGET##" : "CSBSTT##", Table));
    }
    return EstimationFileName(extraction ? "CSBGETJG" : "CSBSTTJG", Table);
}

// Fills Formulas or Criteria and returns the number of entries, or 0 with Error set. A failed read
// leaves the previous list in place, since clearing comes after it.
int EstimationRun::LoadFormulaLines(int kind, const ParticipatingTask& task) {
    const bool extraction = kind == kExtractionLines;
    const int missing = extraction ? kMsgNoExtractionFormula : kMsgNoScope;
    // A file that cannot be read to its end is refused, and named: a cut line would compute
    // something else.
    const std::optional<std::vector<std::string>> lines = ReadFormulaFile(FormulaFileName(kind), missing);
    if (!lines) return 0;
    std::vector<std::string>& loaded = extraction ? Formulas : Criteria;
    loaded.clear();
    if (extraction) {
        LineContext context = LineContext::Current();
        auto state = HeaderRead::Matched;
        for (const std::string& line : *lines) {
            if (IsHeader(line)) {
                // Below this scope headers are ignored: state stays Matched and the lines are
                // judged by the current task's context.
                if (Scope < kScopePeriods) continue;
                const HeaderRead header = ReadHeader(line, task, true);
                state = header.State;
                // The default period is the one held in the named task's entry, not the header's
                // first as in CollectTaskPeriods.
                context = LineContext::Of(header.Named, header.Named.Period);
                continue;
            }
            if (line.empty() || state == HeaderRead::NoTask) continue;
            // Under a matching header a line without references serves as well. Under an unmatched
            // one, a line still serves if the set is the same and its own references reach this
            // task's year and period, as when a header for period 1 precedes a line that refers to
            // period 2.
            const bool serves =
                state == HeaderRead::Matched
                    ? CollectReferences(line, context.Period, context.Year).empty() ||
                          MatchLineToTask(line, task, context.Period, context.Year)
                    : context.SetId == task.Task.SetId && MatchLineToTask(line, task, context.Period, context.Year);
            if (serves) loaded.push_back(line);
        }
    } else {
        for (const std::string& line : *lines) {
            if (loaded.size() >= static_cast<std::size_t>(kMaxCriteriaLines)) break;
            // Each line read yields one entry, never-true if no piece serves, so a criterion keeps
            // its line's position. Extraction lines, by contrast, are dropped when they do not
            // serve.
            std::string criterion(kNeverTrueCriterion);
            std::size_t start = 0;
            // Tries the pieces between semicolons until one decides. In "//H:A;//K:B", 11 bytes
            // long, the first piece ends at 5 and the next starts at 6; that one ends at 11, start
            // becomes 12 and the loop stops.
            for (bool first = true; start <= line.size(); first = false) {
                const std::size_t end = std::min(line.find(';', start), line.size());
                std::string piece = line.substr(start, end - start);
                start = end + 1;
                if (!IsHeader(piece)) {
                    // Only a leading piece without a header is a criterion of every pass.
                    if (first) criterion = piece;
                    break;
                }
                if (Scope < kScopePeriods) break;
                // MatchTaskHeader overwrites the task it is given, so each piece is tested against
                // a fresh copy.
                ParticipatingTask copy = task;
                PeriodList periods{};
                if (MatchTaskHeader(piece, copy, true, periods) > 0) {
                    // By now the piece has lost its header and holds the bare criterion.
                    criterion = piece;
                    break;
                }
            }
            loaded.push_back(std::move(criterion));
        }
    }
    // Also reached when the file was read but is empty or no extraction line serves this pass; it
    // is reported like a missing file.
    if (loaded.empty()) {
        Error = missing;
        return 0;
    }
    return static_cast<int>(loaded.size());
}

}  // namespace qv
