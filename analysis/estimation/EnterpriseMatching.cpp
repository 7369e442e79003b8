// Enterprise matching: for tables that need one enterprise's values from several periods or
// years at once, every chosen database gets a merged database in DATA (a work file of the run)
// holding, per enterprise found in every participating source, the values the formulas read; the
// formulas, criteria and condition are rewritten to read those merged fields.

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "analysis/estimation/EstimationRun.h"
#include "analysis/estimation/EstimationTables.h"
#include "core/context/TaskContext.h"
#include "core/database/DatabaseWriter.h"
#include "core/database/MainCodes.h"
#include "core/database/RecordStream.h"
#include "core/evaluator/UnitPass.h"
#include "core/formula/RuleFile.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/messages/CodedMessage.h"
#include "core/progress/Progress.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// In the extraction file a line starting with this sets the year and periods for the lines below
// it; in the criteria file it starts a piece that carries its own task header.
constexpr std::string_view kHeaderMark = "//";

// The lines as a text file (CR LF ends), written through a work file.
bool WriteLines(std::string_view name, const std::vector<std::string>& lines) {
    std::string bytes;
    // The last line gets its line break too, so a file cut short can be told from a whole one.
    for (const std::string& line : lines) bytes += line + "\r\n";
    return files::WriteFileReplacing(files::JoinWindowsPath(qv::Context().AnalFolder, name), bytes);
}

int CurrentYear() { return qv::Context().CurrentTask.YearNumber(); }

// One source record's code fields copied one by one into a merged record laid out by `to`: each
// text taken by the source's own layout and cut on a character boundary to the merged width.
void CopyCodes(std::span<const FieldDescriptor> from, std::span<const std::uint8_t> source,
               std::span<const FieldDescriptor> to, std::span<std::uint8_t> merged) {
    // Fields are paired by position, not by name; merged code fields beyond the source's count
    // keep what they held.
    const std::size_t count = std::min(from.size(), to.size());
    for (std::size_t i = 0; i < count; ++i) {
        const FieldDescriptor& field = to[i];
        if (field.First < 1 || field.Last > merged.size() || field.Last < field.First) continue;
        std::uint8_t* out = merged.data() + field.First - 1;
        // First and Last are inclusive and count from 1, and one byte is kept for the closing
        // zero. A code of width 10 at bytes 1 to 11 has room 11: a text of 10 bytes is copied
        // whole, one of 11 or more is cut to at most 10.
        const std::size_t room = field.Last - field.First + 1U;
        // Clearing first matters when a record already holds codes: a shorter text would otherwise
        // keep the tail of the longer one before it.
        std::memset(out, 0, room);
        const std::string_view text = FieldTextView(from[i], source);
        if (text.size() < room) {
            std::memcpy(out, text.data(), text.size());
        } else {
            const std::string cut = text::CutAt(text, room - 1);
            std::memcpy(out, cut.data(), cut.size());
        }
    }
}

// A chosen database's merged records in memory while its sources are read, back to back.
struct MergedDatabase {
    // Count records of equal length; the length is not kept here but passed along by MatchUnits.
    std::vector<std::uint8_t> Records;
    std::int32_t Count = 0;
    // How many sources an enterprise must be found in to stay. It is compared with the counter
    // field at the end of each merged record.
    int Expected = 0;
};

// A merged field a source supplies: the source's field and the merged record's byte (from 0).
struct PutValue {
    // Null stands for a field number before the source's first field, and is stored as 0.
    const FieldDescriptor* Field = nullptr;
    std::size_t At = 0;
};

// The first source's records put in main code order when that source was not, equal codes
// keeping their order.
void SortByMainCode(MergedDatabase& target, std::size_t length, const FieldDescriptor& main) {
    auto code = [&](std::int32_t i) {
        return FieldTextView(main, {target.Records.data() + static_cast<std::size_t>(i) * length, length});
    };
    // Indexes are sorted rather than records, and whole records are then copied once in the new
    // order. Three records whose codes rank third, first and second give the order {1, 2, 0}.
    // MatchUnits depends on this order, as it walks the merged records and each later source side
    // by side in one pass.
    std::vector<std::int32_t> order(static_cast<std::size_t>(target.Count));
    for (std::int32_t i = 0; i < target.Count; ++i) order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::int32_t a, std::int32_t b) { return CompareMainCodes(code(a), code(b)) < 0; });
    std::vector<std::uint8_t> sorted(target.Records.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::memcpy(sorted.data() + i * length, target.Records.data() + static_cast<std::size_t>(order[i]) * length,
                    length);
    }
    target.Records.swap(sorted);
}

}  // namespace

// Replaces each table reference by the number of a merged field, adding to Merged whatever year,
// period and field it has not met yet. The same three values give the same number in formulas,
// criteria and condition as long as Merged is not cleared between the calls. The first field met,
// say field 5 of 2020 period 3, becomes [#001], or [#001.2020.03] under SameEnterprise, or
// [#001.2020] there when the current period is 0.
std::string EstimationRun::RewriteReferences(std::string_view line, int defaultPeriod, int defaultYear) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t ref = line.find("[#"); ref != std::string_view::npos; ref = line.find("[#", at)) {
        const std::size_t close = line.find(']', ref);
        if (close == std::string_view::npos) break;  // an unclosed reference stays as it is
        out.append(line.substr(at, ref - at));
        // Moved past the bracket before the reference is judged, so the branches that copy it
        // unchanged also go on behind it.
        at = close + 1;
        int year = 0;
        int period = 0;
        const int field = ParseTableRef(line.substr(ref, close + 1 - ref), year, period);
        if (field <= 0) {
            out.append(line.substr(ref, close + 1 - ref));
            continue;
        }
        // Zero means the reference names no year or period of its own, so the caller's default
        // applies.
        year = year == 0 ? defaultYear : year;
        period = period == 0 ? defaultPeriod : period;
        auto found = std::find_if(Merged.begin(), Merged.end(), [&](const MergedField& m) {
            return m.Year == year && m.Period == period && m.SourceField == field;
        });
        if (found == Merged.end()) {
            if (Merged.size() >= static_cast<std::size_t>(kMaxMergedFields)) {
                // The text is still completed with the reference unchanged; callers learn of the
                // overflow from Error and must test it before using the result.
                Error = kMergedFieldsOverflow;
                out.append(line.substr(ref, close + 1 - ref));
                continue;
            }
            // Number is the position in Merged counted from 1. MatchUnits finds the merged field
            // by this number, so entries must not be removed or reordered afterwards.
            Merged.push_back({year, period, static_cast<int>(Merged.size()) + 1, field});
            // Taken again because push_back may move the vector and leave the old iterator
            // invalid.
            found = Merged.end() - 1;
        }
        if (!SameEnterprise) {
            out += FormatText("[#%03d]", found->Number);
        } else if (qv::Context().CurrentPeriod == 0) {
            out += FormatText("[#%03d.%04d]", found->Number, year);
        } else {
            out += FormatText("[#%03d.%04d.%02d]", found->Number, year, period);
        }
    }
    out.append(line.substr(std::min(at, line.size())));
    return out;
}

// Rewrites the extraction formulas, then the criteria, then the condition, all against one Merged
// list, and leaves the first two as work files in ANAL. The condition is changed in place. The
// result is the number of merged fields; 0 means there is nothing to merge or a step failed, and
// Error tells of an overflow or a work file that was not written.
int EstimationRun::RewriteFormulasForMerge(std::string& condition, const TableParamRecord& record) {
    const std::string& anal = qv::Context().AnalFolder;
    const int currentPeriod = qv::Context().CurrentPeriod;
    const std::string& currentSet = qv::Context().CurrentTask.SetId;
    // Year and period are running defaults for references that name none; header lines and the
    // period loops below change them.
    int year = CurrentYear();
    int period = currentPeriod;
    std::vector<int> list{currentPeriod};
    // Numbering starts again at 1 for this table; entries of an earlier table would take up room
    // and add fields to the merged record.
    Merged.clear();

    const std::optional<std::vector<std::string>> extraction =
        ReadFormulaFile(EstimationFileName("CSBGETJG", Table), kMsgNoExtractionFormula);
    if (!extraction) return 0;
    std::vector<std::string> out;
    for (const std::string& line : *extraction) {
        if (line.empty()) continue;
        if (line.starts_with(kHeaderMark)) {
            if (SameEnterprise) out.push_back(line);
            std::string text = line;
            ParticipatingTask task;
            PeriodList periods{};
            const int count = ResolveTaskHeader(text, task, periods);
            if (count > 0) {
                year = task.Task.YearNumber();
                list.assign(periods.begin(), periods.begin() + count);
            } else {
                list = {currentPeriod};
            }
            continue;
        }
        // Without a reference the line is the same for all periods, so it is written once instead
        // of once per period.
        if (line.find("[#") == std::string::npos) {
            out.push_back(line);
            continue;
        }
        // One line becomes one per period: under a header with periods 1, 2 and 3, a line with a
        // single undated reference gives three lines reading three different merged fields.
        for (int p : list) {
            period = p;
            out.push_back(RewriteReferences(line, period, year));
        }
    }
    const std::string extractionName = WorkFileName(anal, EstimationFileName("CSBGET##", Table));
    // Tested before writing, so that an overflow in the extraction formulas leaves no work file
    // behind.
    if (Error == kMergedFieldsOverflow) return 0;
    if (!WriteLines(extractionName, out)) {
        Error = kMsgNoExtractionFormula;
        return 0;
    }

    if (record.Type != 'X') {
        const std::optional<std::vector<std::string>> criteria =
            ReadFormulaFile(EstimationFileName("CSBSTTJG", Table), kMsgNoScope);
        if (!criteria) {
            // The extraction work file is already written at this point and has no use without its
            // criteria, so it is taken away again.
            DeleteFiles(extractionName, anal);
            return 0;
        }
        out.clear();
        for (const std::string& line : *criteria) {
            if (line.empty() || !line.starts_with(kHeaderMark)) {
                // Unlike the extraction formulas, empty criteria lines are kept: each line read
                // gives exactly one line written, so a criterion keeps its position in the file.
                out.push_back(line.empty() ? line : RewriteReferences(line, period, year));
                continue;
            }
            year = CurrentYear();
            period = currentPeriod;
            if (Simultaneous || Scope < kScopePeriods) {
                // The line is replaced, not dropped, which keeps the later criteria at their
                // positions.
                out.emplace_back(kNeverTrueCriterion);
                continue;
            }
            std::string joined;
            std::vector<int> pieceList{currentPeriod};
            std::size_t start = 0;
            while (start <= line.size()) {
                // Without a further semicolon find gives npos, and min turns that into the line's
                // end. For "A;B" the pieces start at 0 and 2; start then becomes 4, past the
                // length of 3, and the loop ends. A closing semicolon gives an empty piece, which
                // is skipped.
                const std::size_t end = std::min(line.find(';', start), line.size());
                std::string piece = line.substr(start, end - start);
                start = end + 1;
                if (piece.empty()) continue;
                year = CurrentYear();
                period = currentPeriod;
                if (piece.starts_with(kHeaderMark)) {
                    ParticipatingTask task;
                    PeriodList periods{};
                    const int count = ResolveTaskHeader(piece, task, periods);
                    if (count == 0) continue;  // a piece naming no participating task serves no pass
                    year = task.Task.YearNumber();
                    pieceList.assign(periods.begin(), periods.begin() + count);
                }
                for (int p : pieceList) {
                    period = p;
                    const std::string text = RewriteReferences(piece, period, year);
                    // Each period gets its own piece, headed by the current set and closed by a
                    // semicolon: periods 1 and 2 of 2020 in set S give
                    // "//S.2020.01:...;//S.2020.02:...;". With a current period of 0 the period is
                    // left out and the year is followed by a bare point.
                    joined += currentPeriod == 0
                                  ? FormatText("//%s.%04d.:%s;", currentSet.c_str(), year, text.c_str())
                                  : FormatText("//%s.%04d.%02d:%s;", currentSet.c_str(), year, period, text.c_str());
                }
            }
            out.push_back(joined);
        }
        if (Error == kMergedFieldsOverflow || !WriteLines(WorkFileName(anal, EstimationFileName("CSBSTT##", Table)), out)) {
            DeleteFiles(extractionName, anal);
            // An overflow already reported must not be replaced by the message for missing
            // criteria.
            if (Error == 0) Error = kMsgNoScope;
            return 0;
        }
    }
    condition = RewriteReferences(condition, period, year);
    if (Error == kMergedFieldsOverflow) return 0;
    return static_cast<int>(Merged.size());
}

bool EstimationRun::BuildMergedDatabases(const std::vector<std::string>& databases, Progress& progress) {
    std::vector<MatchSource> sources;
    // A source keeps the task's index, so Tasks must stay unchanged until MatchUnits is done. The
    // order counts as well: the first source with records supplies the list of enterprises that
    // the later ones are matched against.
    for (std::size_t t = 0; t < Tasks.size(); ++t) {
        for (int p : CollectTaskPeriods(Tasks[t])) sources.push_back({t, p});
    }
    return MatchUnits(databases, sources, Gb("产生测算结果--正在进行企业对照"), progress);
}

// Lays out one merged record, fills it from the sources one after another and writes the
// enterprises found in all that take part. The first source with records becomes the base in
// memory; each later one adds its values and raises a counter where the main code matches. Nothing
// is written until the sources have been read, so a failed read leaves no half-matched database.
bool EstimationRun::MatchUnits(const std::vector<std::string>& databases, const std::vector<MatchSource>& sources,
                               std::string_view gbCaption, Progress& progress) {
    // Read before any switch to another task's context, since both come from the context in force.
    const int currentYear = CurrentYear();
    const int currentPeriod = qv::Context().CurrentPeriod;

    // The records of every source, counted under each task's own year text.
    std::int64_t total = 0;
    for (const MatchSource& s : sources) {
        if (s.Task >= Tasks.size()) continue;
        // The file name and the data folder are formed while the task's context is in force, and
        // the switch lasts to the end of this pass.
        const TaskContextSwitch in = SwitchTaskContext(Tasks[s.Task]);
        for (const std::string& database : databases) {
            r_open file(TaskDatabaseName(database, Tasks[s.Task].Task, s.Period), qv::Context().DataFolder,
                        kAccessRead);
            if (file.IsOpen()) total += std::max<std::int32_t>(file.RecordCount(), 0);
        }
    }

    bool unread = false;
    const std::vector<CodeStructureRecord> codes = ReadCodeStructure(kAccessRead, kMaxCodeFields, &unread);
    if (codes.empty()) {
        Error = kMsgNoCodeStructure;
        // There but not read: named in the error's place, not called missing.
        if (unread) Unread = CodeStructurePath();
        return false;
    }
    std::vector<FieldDescriptor> fields;
    // The next free byte, counted from 1. One code of width 9 and one merged field give bytes 1 to
    // 10 for the code, 11 to 18 for the value and 19 to 22 for the counter; next is then 23 and
    // the record length 22.
    std::uint32_t next = 1;
    auto add = [&](const std::string& name, std::uint8_t type, int width, int bytes) {
        FieldDescriptor field;
        field.SetName(name);
        field.Type = type;
        field.Width = static_cast<std::int16_t>(width);
        field.First = static_cast<std::uint16_t>(next);
        field.Last = static_cast<std::uint16_t>(next + bytes - 1);
        next += static_cast<std::uint32_t>(bytes);
        fields.push_back(field);
    };
    const int k = static_cast<int>(codes.size());
    const std::size_t codeBytes = [&] {
        std::size_t sum = 0;
        for (const CodeStructureRecord& code : codes) sum += (code.Width & 0xFF) + 1U;
        return sum;
    }();
    // Field positions are stored in 16 bits, so the whole record, with 8 bytes per value and 4 for
    // the counter, must end at byte 65535 or before. It is tested before add narrows the
    // positions.
    if (codeBytes + 8 * Merged.size() + 4 > 0xFFFF) {
        Error = kMsgNoMemory;
        return false;
    }
    for (int i = 0; i < k; ++i) add(FormatText("Z%d", i + 1), kFieldText, codes[i].Width & 0xFF, (codes[i].Width & 0xFF) + 1);
    for (std::size_t i = 0; i < Merged.size(); ++i) add(FormatText("%03d", static_cast<int>(i) + 1), kFieldDouble, 8, 8);
    // Counts the sources that supplied this enterprise; it must stay the last field, as
    // counterField is taken from the back.
    add("000", kFieldScaled32, 4, 4);
    const std::size_t length = next - 1;
    // The span and the reference below point into fields, so no field may be added from here on.
    const std::span<const FieldDescriptor> codeFields(fields.data(), static_cast<std::size_t>(k));
    const FieldDescriptor& counterField = fields.back();

    progress.Start(gbCaption, static_cast<int>(std::min<std::int64_t>(total, INT32_MAX)), false);
    std::vector<MergedDatabase> merged(databases.size());
    std::vector<PutValue> puts;
    std::string previousCode;
    bool readFailed = false;
    for (const MatchSource& s : sources) {
        if (s.Task >= Tasks.size()) continue;
        const ParticipatingTask& task = Tasks[s.Task];
        const int year = task.Task.YearNumber();
        // The codes of the current year and period take precedence over those of the base source.
        const bool current = year == currentYear && s.Period == currentPeriod;
        for (std::size_t d = 0; d < databases.size(); ++d) {
            MergedDatabase& target = merged[d];
            // Counted in advance and taken back where a source is passed over. A source that opens
            // but has no records still counts, so no enterprise can reach the full number and the
            // merged database ends up empty.
            target.Expected += 1;
            const std::string name = TaskDatabaseName(databases[d], task.Task, s.Period);
            Label(Gb("数据库：") + name);
            TaskContextSwitch in = SwitchTaskContext(task);
            const std::string path = JoinPath(name, qv::Context().DataFolder);
            r_open file;
            const int opened = file.Open(name, qv::Context().DataFolder, kAccessRead);
            // The context goes back before anything else is done; the path was formed above
            // because it needs the task's data folder.
            in.End();
            // A source that is not there is passed over: it is not expected to supply anyone.
            if (!file.IsOpen() && opened == -ENOENT) {
                target.Expected -= 1;
                continue;
            }
            // One that is there but does not open, read its fields or hold together is no source
            // without enterprises: passing it over would keep enterprises it would have dropped.
            const int fieldCount = file.IsOpen() ? file.FieldCount() : 0;
            const int c = file.IsOpen() ? file.GetUserInt(kDatabaseCodeFieldsUserInt) : 0;
            if (!file.IsOpen() || !DatabaseCodeFieldsSound(c, fieldCount) || !file.HoldsItsRecords()) {
                // A header the store refused, or one that does not hold together, is damage.
                if (file.IsOpen() || opened == 0) {
                    Damaged = path;
                } else {
                    Unread = path;
                }
                readFailed = true;
                break;
            }
            std::vector<FieldDescriptor> sourceFields(static_cast<std::size_t>(fieldCount));
            if (file.ReadFields(sourceFields.data()) != fieldCount) {
                Unread = path;
                readFailed = true;
                break;
            }
            // A file with record marks cannot be read in blocks and is passed over.
            const std::int32_t count = std::max(file.RecordCount(), 0);
            if (count > 0 && file.IsFlagged()) {
                target.Expected -= 1;
                continue;
            }
            // The sources are read a block at a time: whole, they were the run's largest cost.
            RecordStream stream(file);
            std::int32_t at = 0;  // from 0
            std::span<const std::uint8_t> record;
            auto readAt = [&](std::int32_t i) {
                // The stream counts records from 1. An empty span means the record did not read,
                // which the test after the matching loop relies on.
                record = stream.Record(i + 1);
                return !record.empty();
            };
            const std::span<const FieldDescriptor> sourceCodes(sourceFields.data(), static_cast<std::size_t>(c));
            const FieldDescriptor& sourceMain = sourceFields[0];
            puts.clear();
            for (const MergedField& m : Merged) {
                // A field beyond the end of the source is left out, and its place in the merged
                // record keeps the 0 it was filled with.
                if (m.Year != year || m.Period != s.Period || m.SourceField > fieldCount - c) continue;
                // A field number before the first field reads as 0, as a value out of range does.
                const int field = c + m.SourceField;
                // Source and merged layout each have their own number of code fields. With c = 3
                // and k = 4, source field 5 is sourceFields[7], and merged number 2 is fields[5].
                puts.push_back({field < 1 ? nullptr : &sourceFields[static_cast<std::size_t>(field - 1)],
                                fields[static_cast<std::size_t>(k + m.Number - 1)].First - 1U});
            }
            // Stored as the source gives it: a merged field has no decimals of its own.
            auto putValues = [&](std::uint8_t* to) {
                for (const PutValue& put : puts) {
                    le::PutDouble(to + put.At, put.Field == nullptr ? 0.0 : FieldValueAt(*put.Field, record));
                }
            };
            // Holds for the first source and also after sources without records, since those leave
            // the count at 0.
            if (target.Count == 0) {
                target.Records.assign(static_cast<std::size_t>(count) * length, 0);
                bool disorder = false;
                previousCode.clear();
                for (; at < count; ++at) {
                    progress.Step();
                    if (!readAt(at)) break;
                    std::uint8_t* out = target.Records.data() + static_cast<std::size_t>(at) * length;
                    CopyCodes(sourceCodes, record, codeFields, {out, length});
                    putValues(out);
                    le::PutInt32(out + counterField.First - 1, 1);
                    const std::string_view code = FieldTextView(sourceMain, record);
                    // Noted while reading, so that a source already in order is spared the sort.
                    if (at > 0 && CompareMainCodes(previousCode, code) > 0) disorder = true;
                    previousCode.assign(code);
                }
                if (at < count) {
                    target.Records.clear();
                    Unread = path;
                    readFailed = true;
                    break;
                }
                target.Count = count;
                if (disorder) SortByMainCode(target, length, fields[0]);
                continue;
            }
            bool warned = false;
            bool have = count > 0 && readAt(0);
            previousCode.clear();
            // Both sides move forward only. With A, B, D merged and A, C, D in the source, A
            // matches, B stops at C, and for D the C is skipped before D matches. The counters end
            // at 2, 1 and 2, so with two sources expected B is dropped.
            for (std::int32_t r = 0; r < target.Count && have; ++r) {
                progress.Step();
                std::uint8_t* out = target.Records.data() + static_cast<std::size_t>(r) * length;
                // This view lies in the merged record itself, so it must not be used once
                // CopyCodes has rewritten that record; the loop is left after a match for this
                // reason too.
                const std::string_view code = FieldTextView(fields[0], {out, length});
                while (have) {
                    const std::string_view sourceCode = FieldTextView(sourceMain, record);
                    // Said once per source, and matching goes on; a code lying behind its place
                    // may then miss its enterprise.
                    if (!warned && at > 0 && CompareMainCodes(sourceCode, previousCode) < 0) {
                        warned = true;
                        ShowCodedMessage(kMsgNone, kMessageError, "%s", (name + Gb(" 主代码无序,结果可能不对.\r\n请用“数据库整理”对其整理,")).c_str());
                    }
                    const int order = CompareMainCodes(sourceCode, code);
                    // The source is ahead: its record is kept for the next merged record, and this
                    // enterprise gets nothing from it.
                    if (order > 0) break;
                    if (order == 0) {
                        if (current) CopyCodes(sourceCodes, record, codeFields, {out, length});
                        putValues(out);
                        le::PutInt32(out + counterField.First - 1, le::GetInt32(out + counterField.First - 1) + 1);
                    }
                    // The code is kept before the block it lies in may be read over.
                    previousCode.assign(sourceCode);
                    ++at;
                    have = at < count && readAt(at);
                    // One source record serves one merged record, so equal codes are paired in
                    // turn: two merged records A and one A in the source leave the second without
                    // a match.
                    if (order == 0) break;
                }
            }
            // Records may be left over simply because the merged side ran out, and then the last
            // span is not empty; an empty one is a failed read.
            if (at < count && record.empty()) {
                Unread = path;
                readFailed = true;
                break;
            }
        }
        if (readFailed) break;
    }

    // Only the enterprises every expected source supplied stay.
    bool written = !readFailed;
    for (std::size_t d = 0; d < databases.size() && written; ++d) {
        DatabaseWriter writer(qv::Context().DataFolder, MergedDatabaseName(databases[d]), fields, k);
        for (std::int32_t r = 0; r < merged[d].Count; ++r) {
            const std::span<const std::uint8_t> out(merged[d].Records.data() + static_cast<std::size_t>(r) * length,
                                                    length);
            if (le::GetInt32(out.data() + counterField.First - 1) == merged[d].Expected) writer.Put(out);
        }
        // A failed commit ends the loop, so the databases after it are not written.
        written = writer.Commit();
    }
    progress.End();
    // A source that did not read is named in the error's place; a merged database not written is
    // the old shortage of room.
    if (!written) Error = readFailed ? kMsgDatabaseEmpty : kMsgNoMemory;
    return written;
}

}  // namespace qv
