#include "codelib/CodeLibraryMerge.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>

#include "codelib/PartOutputs.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TypedFileName.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/progress/Progress.h"
#include "core/sort/RecordSort.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "core/database/MainCodes.h"
#include "core/database/DatabaseWriter.h"
#include "core/database/RecordStream.h"

namespace qv {

namespace {

// Bytes read or written at a time while the libraries are gathered.
constexpr std::size_t kBlockBytes = 256 * 1024;

const std::string& Folder() { return Context().CodeFolder; }

void Say(const std::string& gbText) { ShowCodedMessage(kMsgNone, kMessageError, "%s", gbText.c_str()); }

void SayWriteFailed(std::string_view name) {
    Say("(" + std::string(name) + Gb(")代码库写盘失败,代码库未改变"));
}

std::vector<FieldDescriptor> FieldsOf(r_open& file) {
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(std::max(0, file.FieldCount())));
    if (!fields.empty() && file.ReadFields(fields.data()) <= 0) fields.clear();
    return fields;
}

// A library's fields lie inside its record, the main code first, and leave room for CHBZ.
bool LibraryFields(const std::vector<FieldDescriptor>& fields, std::size_t length) {
    if (fields.empty() || length < 1 || length + 4 > 0xFFFF) return false;
    return std::all_of(fields.begin(), fields.end(), [&](const FieldDescriptor& f) {
        return f.First >= 1 && f.Last >= f.First && f.Last <= length;
    });
}

// Fields compare as text without regard to letter case, whatever their type: the order
// libraries keep for the main code, and the order in which leading parts of any column form
// one run each.
SortKey KeyOf(const FieldDescriptor& field) { return SortKey{field.First, field.Last, kFieldText, true}; }

std::string Extension() { return "." + CurrentYearDigits() + "C"; }

std::string MainCodeAt(r_open& file, const CodeMerge& merge, std::int32_t n, std::vector<std::uint8_t>& record) {
    if (!ReadMergedUnit(file, merge, n, record)) return {};
    return std::string(MainCodeOf(merge, record));
}

// Sorts NEW by `key` with `file` closed around it (kept open again afterwards). No window shows
// a stop button during these sorts.
int SortClosed(r_open& file, std::string_view keyFile, const SortKey& key) {
    file.Close();
    NoProgress noStop;
    const int sorted = SortRecordFile(kCodeMergeWorkFile, Folder(), keyFile, std::span<const SortKey>(&key, 1),
                                      kSortAscending, noStop);
    if (file.Open(kCodeMergeWorkFile, Folder(), kAccessRead) <= 0) return kSortFailed;
    return sorted;
}

struct Output {
    std::string Target;
    std::unique_ptr<DatabaseWriter> Writer;
};

}  // namespace

CodeMergeBuild BuildCodeMerge(std::span<const std::string> names, Progress& progress, CodeMerge& merge) {
    merge = {};
    if (names.empty()) return CodeMergeBuild::Refused;
    std::vector<FieldDescriptor> first;
    std::size_t length = 0;
    {
        r_open library(names[0], Folder(), kAccessRead);
        if (!library.IsOpen()) {
            Say("(" + names[0] + Gb(")代码库打不开,没有合并"));
            return CodeMergeBuild::Refused;
        }
        first = FieldsOf(library);
        length = library.RecordLength();
    }
    if (!LibraryFields(first, length)) {
        Say("(" + names[0] + Gb(")代码库结构错,没有合并"));
        return CodeMergeBuild::Refused;
    }
    // Every library is looked at before anything is read: all or none are merged. Records of
    // another length would put their codes in other fields than the first library's.
    std::int64_t total = 0;
    for (const std::string& name : names) {
        r_open library(name, Folder(), kAccessRead);
        if (!library.IsOpen()) {
            Say("(" + name + Gb(")代码库打不开,没有合并"));
            return CodeMergeBuild::Refused;
        }
        if (library.RecordLength() != length) {
            Say("(" + name + Gb(")代码库与(") + names[0] + Gb(")记录长度不同,没有合并"));
            return CodeMergeBuild::Refused;
        }
        total += library.RecordCount();
    }
    FieldDescriptor group;
    group.SetName(kCodeMergeGroupField);
    group.Type = kFieldScaled32;
    group.Width = 4;
    group.First = static_cast<std::uint16_t>(length + 1);
    group.Last = static_cast<std::uint16_t>(length + 4);
    merge.Fields = first;
    merge.Fields.push_back(group);
    merge.FirstLibrary = names[0];
    merge.LibraryLength = length;
    const std::size_t outLength = merge.RecordLength();

    bool ok = true;
    bool stopped = false;
    {
        r_open out(kCodeMergeWorkFile, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(outLength), Folder());
        ok = out.IsOpen() && out.WriteFields(static_cast<int>(merge.Fields.size()), merge.Fields.data()) > 0;
        progress.Start(Gb("正在读取代码库及排序"), static_cast<int>(std::min<std::int64_t>(total, 1 << 30)), true);
        const auto perBlock = static_cast<std::int32_t>(std::max<std::size_t>(1, kBlockBytes / outLength));
        std::vector<std::uint8_t> in(static_cast<std::size_t>(perBlock) * length);
        std::vector<std::uint8_t> block(static_cast<std::size_t>(perBlock) * outLength);
        std::int32_t written = 0;
        for (const std::string& name : names) {
            if (!ok || stopped) break;
            r_open library(name, Folder(), kAccessRead);
            const std::int32_t count = library.RecordCount();
            for (std::int32_t at = 1; ok && !stopped && at <= count; at += perBlock) {
                const std::int32_t take = std::min(perBlock, count - at + 1);
                ok = library.ReadRecords(at, in.data(), take) == take;
                std::fill(block.begin(), block.end(), 0);
                for (std::int32_t k = 0; ok && k < take; ++k) {
                    std::memcpy(block.data() + static_cast<std::size_t>(k) * outLength,
                                in.data() + static_cast<std::size_t>(k) * length, length);
                }
                ok = ok && out.WriteRecords(written + 1, block.data(), take) == take;
                written += take;
                if (!progress.Step(take)) stopped = true;
            }
        }
        ok = out.Close() == 0 && ok;
        merge.Count = written;
    }
    int sorted = kSortDone;
    if (ok && !stopped && merge.Count > 1) {
        // The sort looks at the progress window's stop button between its steps.
        const SortKey key = KeyOf(merge.Field(1));
        sorted = SortRecordFile(kCodeMergeWorkFile, Folder(), "", std::span<const SortKey>(&key, 1), kSortAscending,
                                progress);
    }
    if (sorted == kSortStopped) stopped = true;
    if (sorted != kSortDone && sorted != kSortStopped) ok = false;
    if (ok && !stopped) {
        r_open file(kCodeMergeWorkFile, Folder(), kAccessUpdate);
        merge.Groups = file.IsOpen() ? NumberDuplicateRuns(file, merge.Field(1), merge.LibraryLength) : -1;
        ok = file.Close() == 0 && merge.Groups >= 0;
        merge.Groups = std::max(0, merge.Groups);
    }
    progress.End();
    if (stopped || !ok) {
        DeleteFiles(kCodeMergeWorkFile, Folder());
        if (!ok) SayWriteFailed(kCodeMergeWorkFile);
        return stopped ? CodeMergeBuild::Stopped : CodeMergeBuild::Failed;
    }
    return CodeMergeBuild::Built;
}

bool ReadMergedUnit(r_open& file, const CodeMerge& merge, std::int32_t n, std::vector<std::uint8_t>& record) {
    record.assign(merge.RecordLength(), 0);
    return n >= 1 && n <= file.RecordCount() && file.ReadRecord(n, record.data()) > 0;
}

std::string_view MainCodeOf(const CodeMerge& merge, std::span<const std::uint8_t> record) {
    return FieldTextOf(merge, record, 1);
}

std::int32_t GroupOf(const CodeMerge& merge, std::span<const std::uint8_t> record) {
    if (record.size() < merge.RecordLength()) return 0;
    return le::GetInt32(record.data() + merge.LibraryLength);
}

std::string_view FieldTextOf(const CodeMerge& merge, std::span<const std::uint8_t> record, int k) {
    if (k < 1 || k > merge.CodeFields()) return {};
    return FieldTextView(merge.Field(k), record);
}

int SortCodeMerge(r_open& file, CodeMerge& merge, int column) {
    if (column < 1 || column > merge.CodeFields()) return kSortFailed;
    const int sorted = SortClosed(file, "", KeyOf(merge.Field(column)));
    if (sorted == kSortDone) merge.SortColumn = column;
    return sorted;
}

std::optional<std::pair<std::int32_t, std::int32_t>> NextDuplicateRun(r_open& file, const CodeMerge& merge,
                                                                      std::int32_t from) {
    std::vector<std::uint8_t> record;
    const std::int32_t count = file.RecordCount();
    std::string code = MainCodeAt(file, merge, from, record);
    bool seenOther = false;
    for (std::int32_t i = from + 1; i <= count; ++i) {
        std::string current = MainCodeAt(file, merge, i, record);
        if (!SameMainCode(current, code)) {
            code = std::move(current);
            seenOther = true;
        } else if (seenOther) {
            std::int32_t last = i;
            while (last < count && SameMainCode(MainCodeAt(file, merge, last + 1, record), code)) ++last;
            return std::make_pair(i - 1, last);
        }
    }
    return std::nullopt;
}

std::optional<std::pair<std::int32_t, std::int32_t>> PreviousDuplicateRun(r_open& file, const CodeMerge& merge,
                                                                          std::int32_t from) {
    std::vector<std::uint8_t> record;
    const std::string code = MainCodeAt(file, merge, from, record);
    std::int32_t i = from - 1;
    while (i >= 1 && SameMainCode(MainCodeAt(file, merge, i, record), code)) --i;
    if (i < 2) return std::nullopt;
    std::string below = MainCodeAt(file, merge, i, record);
    for (; i >= 2; --i) {
        std::string above = MainCodeAt(file, merge, i - 1, record);
        if (SameMainCode(above, below)) {
            std::int32_t first = i - 1;
            while (first > 1 && SameMainCode(MainCodeAt(file, merge, first - 1, record), below)) --first;
            return std::make_pair(first, i);
        }
        below = std::move(above);
    }
    return std::nullopt;
}

std::vector<std::int32_t> RepeatedMarks(r_open& file, const CodeMerge& merge, std::span<const std::int32_t> marked) {
    std::vector<std::int32_t> repeated;
    std::vector<std::uint8_t> record;
    std::string previous;
    bool first = true;
    for (const std::int32_t n : marked) {
        std::string code = MainCodeAt(file, merge, n, record);
        if (!first && SameMainCode(code, previous)) {
            repeated.push_back(n);
        } else {
            previous = std::move(code);
        }
        first = false;
    }
    return repeated;
}

SaveCheck CheckUnitsToSave(r_open& file, CodeMerge& merge, int mode, std::span<const std::uint8_t> marks,
                           std::string& code) {
    const auto taken = [&](std::int32_t n) {
        return mode == kSaveByLeading || (n >= 1 && static_cast<std::size_t>(n) <= marks.size() && marks[n - 1] != 0);
    };
    // The main codes in their order, whatever order NEW is in: the sorted keys with their record
    // numbers, so codes equal but for case are neighbours and NEW stays as it is.
    const FieldDescriptor& main = merge.Field(1);
    const std::size_t keyLength = main.Last - main.First + 1U;
    if (SortClosed(file, kCodeMergeKeyFile, KeyOf(main)) != kSortDone) {
        DeleteFiles(kCodeMergeKeyFile, Folder());
        SayWriteFailed(kCodeMergeWorkFile);
        return SaveCheck::Failed;
    }
    SaveCheck result = SaveCheck::NothingChosen;
    {
        r_open keys(kCodeMergeKeyFile, Folder(), kAccessRead);
        if (!keys.IsOpen() || keys.RecordLength() != keyLength + 4) result = SaveCheck::Failed;
        RecordStream stream(keys);
        std::string previous;
        const FieldDescriptor keyField{{}, kFieldText, main.Width, 0, 1, static_cast<std::uint16_t>(keyLength)};
        for (std::int32_t i = 1; result == SaveCheck::NothingChosen || result == SaveCheck::Ready; ++i) {
            if (i > keys.RecordCount()) break;
            const std::span<std::uint8_t> entry = stream.Record(i);
            if (entry.empty()) {
                result = SaveCheck::Failed;
                break;
            }
            if (!taken(le::GetInt32(entry.data() + keyLength))) continue;
            // The first taken code is compared with the empty code: a unit without a main code
            // is never saved.
            std::string current(FieldTextView(keyField, entry));
            if (SameMainCode(current, previous)) {
                code = current;
                result = SaveCheck::Duplicate;
                break;
            }
            previous = std::move(current);
            result = SaveCheck::Ready;
        }
    }
    DeleteFiles(kCodeMergeKeyFile, Folder());
    if (result == SaveCheck::Failed) SayWriteFailed(kCodeMergeWorkFile);
    return result;
}

bool MayReplaceCodeLibrary(const std::string& target) {
    if (!FileExistsIn(target, Folder())) return true;
    return ShowCodedMessage(kMsgNone, kMessageYesNo, Gb("(%s)代码库已存在,覆盖吗?").c_str(), target.c_str()) ==
           kAnswerYes;
}

int SaveCodeMergeUnits(r_open& file, CodeMerge& merge, int mode, std::string_view typed,
                       std::span<const std::uint8_t> marks, Progress& progress) {
    const FieldDescriptor& by = merge.Field(merge.SortColumn);
    std::size_t digits = 0;
    if (mode == kSaveByLeading) {
        int n = 0;
        const auto parsed = std::from_chars(typed.data(), typed.data() + typed.size(), n);
        if (parsed.ec != std::errc() || parsed.ptr != typed.data() + typed.size() || n <= 0 ||
            n > kMaxSplitDigits || n > by.Last - by.First) {
            Say(Gb("位数错"));
            return 0;
        }
        digits = static_cast<std::size_t>(n);
    }
    r_open layout(merge.FirstLibrary, Folder(), kAccessRead);
    if (!layout.IsOpen()) {
        Say("(" + merge.FirstLibrary + Gb(")代码库打不开,没有存盘"));
        return 0;
    }
    // Mode 2 groups by the first n bytes; the case-blind sort keeps each such part together.
    const auto stemOf = [&](std::span<const std::uint8_t> record) {
        if (mode == kSaveMarkedUnits) return std::string(typed);
        const std::string_view text = FieldTextOf(merge, record, merge.SortColumn);
        return std::string(text.substr(0, std::min(text.size(), digits)));
    };
    std::vector<Output> outputs;
    PartOutputs parts([](const std::string& part) { return text::UpperCase(part) + Extension(); }, MayReplaceCodeLibrary);
    bool stopped = false;
    bool ok = true;
    progress.Start(Gb("正在产生代码库："), merge.Count, true);
    {
        RecordStream stream(file);
        for (std::int32_t i = 1; i <= merge.Count && ok; ++i) {
            if (!progress.Step()) {
                stopped = true;
                break;
            }
            const std::span<const std::uint8_t> record = stream.Record(i);
            if (record.empty()) {
                ok = false;
                break;
            }
            if (mode == kSaveMarkedUnits && (static_cast<std::size_t>(i) > marks.size() || marks[i - 1] == 0)) continue;
            const PartOutputs::Turn turn = parts.Next(stemOf(record));
            if (turn == PartOutputs::Turn::Refused || (turn == PartOutputs::Turn::Skip && parts.FirstPart())) {
                progress.End();
                return 0;  // the writers go, and their work files with them
            }
            if (turn == PartOutputs::Turn::Skip) continue;
            if (turn == PartOutputs::Turn::Start) {
                if (!outputs.empty() && outputs.back().Writer && !outputs.back().Writer->Finish()) {
                    ok = false;
                    break;
                }
                const std::string& target = parts.Target();
                outputs.push_back({target, std::make_unique<DatabaseWriter>(Folder(), target, layout)});
                ok = outputs.back().Writer->Ok();
                progress.Start(Gb("正在产生代码库：") + target, merge.Count, true);
                progress.Step(i - 1);
                if (!ok) continue;
            }
            outputs.back().Writer->Put(record.first(merge.LibraryLength));
        }
    }
    layout.Close();
    if (stopped || !ok) {
        progress.End();
        if (!stopped) SayWriteFailed(outputs.empty() ? std::string(kCodeMergeWorkFile) : outputs.back().Target);
        return 0;
    }
    // The window stays up through the sorts below: its stop button reaches them, and a stop
    // there, as during the pass, leaves no output.
    for (Output& output : outputs) {
        DatabaseWriter& writer = *output.Writer;
        ok = writer.Finish();
        // Outputs cut from another order are stored in main-code order, as libraries are.
        int sorted = kSortDone;
        if (ok && merge.SortColumn != 1 && writer.Written() > 1) {
            const SortKey key = KeyOf(merge.Field(1));
            sorted = SortRecordFile(writer.WorkName(), writer.WorkFolder(), "", std::span<const SortKey>(&key, 1),
                                    kSortAscending, progress);
        }
        if (sorted == kSortStopped) {
            progress.End();
            return 0;
        }
        if (!ok || sorted != kSortDone) {
            progress.End();
            SayWriteFailed(output.Target);
            return 0;
        }
    }
    progress.End();
    for (Output& output : outputs) {
        if (output.Writer->Written() == 0) continue;
        if (!output.Writer->Commit()) SayWriteFailed(output.Target);
    }
    return 1;
}

}  // namespace qv
