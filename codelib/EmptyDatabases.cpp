#include "codelib/EmptyDatabases.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "codelib/PartOutputs.h"
#include "core/context/TaskContext.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TypedFileName.h"
#include "core/helpers/WorkCopies.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "platform/text/Gb2312.h"
#include "core/database/MainCodes.h"
#include "core/database/DatabaseWriter.h"
#include "core/database/RecordStream.h"

namespace qv {

namespace {

struct Output {
    std::string Target;
    std::unique_ptr<DatabaseWriter> Writer;
};

void SayError(const std::string& text) { ShowCodedMessage(kMsgNone, kMessageError, "%s", text.c_str()); }

std::string TargetOf(std::string_view stem) {
    return text::UpperCase(stem) + "." + CurrentYearDigits() + PeriodLetter();
}

// The record numbers in the order 按位建库 takes them: each prefix's units together, in library
// order, the prefixes in the order they first appear. A library out of code order (one converted
// from another structure, one edited elsewhere) would otherwise start a second database of a
// prefix met again, which replaces the first and loses its units. Empty when the library is
// already in that order, or cannot be read (the build's own pass reports it).
std::vector<std::int32_t> PrefixOrder(r_open& library, const FieldDescriptor& mainCode, std::size_t digits) {
    const std::int32_t units = library.RecordCount();
    std::vector<int> groups(static_cast<std::size_t>(std::max(units, 0)));
    // Prefixes folded as SameMainCode compares them, by group number.
    std::unordered_map<std::string, int> known;
    bool grouped = true;
    int last = -1;
    RecordStream stream(library);
    for (std::int32_t i = 1; i <= units; ++i) {
        const std::span<const std::uint8_t> record = stream.Record(i);
        if (record.empty()) return {};
        std::string stem = text::CutAt(FieldTextView(mainCode, record), digits);
        for (char& c : stem) c = static_cast<char>(text::UpperAscii(static_cast<std::uint8_t>(c)));
        const auto [at, added] = known.try_emplace(std::move(stem), static_cast<int>(known.size()));
        if (!added && at->second != last) grouped = false;
        last = at->second;
        groups[static_cast<std::size_t>(i - 1)] = last;
    }
    if (grouped) return {};
    std::vector<std::int32_t> order(groups.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::int32_t>(k + 1);
    std::stable_sort(order.begin(), order.end(), [&groups](std::int32_t a, std::int32_t b) {
        return groups[static_cast<std::size_t>(a - 1)] < groups[static_cast<std::size_t>(b - 1)];
    });
    return order;
}

// Whether the library's record length is where its last field ends; nullopt when its fields did
// not read.
std::optional<bool> RecordLengthFitsFields(r_open& library) {
    const int count = library.FieldCount();
    if (count <= 0) return false;
    std::vector<FieldDescriptor> own(static_cast<std::size_t>(count));
    if (library.ReadFields(own.data()) <= 0) return std::nullopt;
    return own.back().Last == library.RecordLength();
}

}  // namespace

int BuildEmptyDatabases(r_open& library, int mode, std::string_view typed, std::span<const std::uint8_t> marks,
                        Progress& progress) {
    // Every output goes in place together at the end; each database asked about is held from
    // the question to that commit, so that no other program's save meanwhile goes under it.
    WorkCopies copies;
    if (mode == kBuildChosen && std::find_if(marks.begin(), marks.end(), [](std::uint8_t m) { return m != 0; }) ==
                                    marks.end()) {
        ShowCodedMessage(kMsgNothingSelected, kMessageError);
        return 0;
    }
    const std::string label = Gb("当前任务");
    const int total = CountDatabaseFields(kLayoutWhole, label);
    const int codeFields = total > 0 ? CountDatabaseFields(kLayoutCodeFieldsOnly, label) : 0;
    if (total <= 0 || codeFields <= 0) return 0;
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(total));
    const int count = BuildDatabaseFields(kLayoutWhole, fields, true, label);
    if (count < codeFields) return 0;
    fields.resize(static_cast<std::size_t>(count));

    // A record length its own fields do not end at is damage, not a library of another layout.
    if (const std::optional<bool> whole = RecordLengthFitsFields(library); !whole) {
        ShowFileReadFault(library.Path());
        return 0;
    } else if (!*whole) {
        ShowFileStructureFault(library.Path());
        return 0;
    }
    // The library must be the code part of this layout, or its codes would land in value fields.
    const std::size_t codeBytes = fields[static_cast<std::size_t>(codeFields - 1)].Last;
    if (library.RecordLength() != codeBytes) {
        SayError(Gb("代码库与参数不符"));
        return 0;
    }
    std::size_t digits = 0;
    if (mode == kBuildByDigits) {
        int n = 0;
        const auto parsed = std::from_chars(typed.data(), typed.data() + typed.size(), n);
        if (parsed.ec != std::errc() || parsed.ptr != typed.data() + typed.size() || n <= 0 || n > 8 ||
            n > fields[0].Width) {
            SayError(Gb("位数错"));
            return 0;
        }
        digits = static_cast<std::size_t>(n);
    } else {
        const std::string target = TargetOf(typed);
        if (!OutputNameAllowed(target) || !MayReplaceDatabase(target, copies)) return 0;
    }

    const std::int32_t units = library.RecordCount();
    const FieldDescriptor mainCode = fields[0];
    std::vector<Output> outputs;
    // A part whose database could not be looked up ends the run (said), as a refused name does:
    // the other parts are not written without it.
    bool lookUpFailed = false;
    PartOutputs parts([](const std::string& part) { return TargetOf(part); },
                      [&lookUpFailed, &copies](const std::string& target) {
                          return MayReplaceDatabase(target, copies, &lookUpFailed);
                      });
    bool stopped = false;
    bool ok = true;
    bool unread = false;  // a unit of the library did not read: said as such, not as a failed write
    if (mode != kBuildByDigits) outputs.push_back({TargetOf(typed), nullptr});
    const std::vector<std::int32_t> order =
        mode == kBuildByDigits ? PrefixOrder(library, mainCode, digits) : std::vector<std::int32_t>{};
    std::vector<std::uint8_t> unit(order.empty() ? 0 : static_cast<std::size_t>(library.RecordLength()));
    progress.Start(Gb("正在产生数据库：") + (outputs.empty() ? std::string() : outputs[0].Target), units, true);
    RecordStream stream(library);
    for (std::int32_t taken = 1; taken <= units && ok; ++taken) {
        if (!progress.Step()) {
            stopped = true;
            break;
        }
        const std::int32_t i = order.empty() ? taken : order[static_cast<std::size_t>(taken - 1)];
        std::span<const std::uint8_t> record;
        if (order.empty()) {
            record = stream.Record(i);
        } else if (library.ReadRecord(i, unit.data()) == static_cast<int>(unit.size())) {
            record = unit;
        }
        if (record.empty()) {
            unread = true;
            ok = false;
            break;
        }
        const std::string_view code = FieldTextView(mainCode, record);
        if (mode == kBuildMatching && !SameMainCode(text::CutAt(code, typed.size()), typed)) continue;
        if (mode == kBuildChosen && (static_cast<std::size_t>(i - 1) >= marks.size() || marks[i - 1] == 0)) continue;
        if (mode == kBuildByDigits) {
            const PartOutputs::Turn turn = parts.Next(text::CutAt(code, digits));
            if (turn == PartOutputs::Turn::Refused || lookUpFailed || (turn == PartOutputs::Turn::Skip && parts.FirstPart())) {
                return 0;  // the writers go, and their work files with them
            }
            if (turn == PartOutputs::Turn::Skip) continue;
            if (turn == PartOutputs::Turn::Start) {
                if (!outputs.empty() && outputs.back().Writer && !outputs.back().Writer->Finish()) ok = false;
                outputs.push_back({parts.Target(), nullptr});
                progress.Start(Gb("正在产生数据库：") + parts.Target(), units, true);
                progress.Step(taken - 1);
            }
        }
        Output& output = outputs.back();
        if (!output.Writer) {
            output.Writer = std::make_unique<DatabaseWriter>(Context().DataFolder, output.Target, fields, codeFields);
            if (!output.Writer->Ok()) {
                ok = false;
                break;
            }
        }
        output.Writer->Put(record);
    }
    progress.End();
    if (stopped) return 0;
    for (Output& output : outputs) {
        if (ok && output.Writer) ok = output.Writer->Finish();
    }
    if (!ok) {
        if (unread) {
            ShowFileReadFault(library.Path());
        } else {
            SayError("(" + (outputs.empty() ? std::string() : outputs.back().Target) + Gb(")数据库写盘失败,数据库未改变"));
        }
        return 0;
    }
    // Every output goes in place together, or none: a failed move puts back those moved before it.
    for (Output& output : outputs) {
        if (!output.Writer || output.Writer->Written() == 0) continue;
        if (!output.Writer->HandTo(copies.Fresh(JoinPath(output.Target, Context().DataFolder)))) {
            SayError("(" + output.Target + Gb(")数据库写盘失败,数据库未改变"));
            return 0;
        }
    }
    if (!copies.Commit()) {
        const std::string& failed = copies.FailedTarget();
        if (!ShowIfInUse(failed)) SayError("(" + failed.substr(failed.rfind('\\') + 1) + Gb(")数据库写盘失败,数据库未改变"));
        return 0;
    }
    return 1;
}

}  // namespace qv
