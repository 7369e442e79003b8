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
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/sort/RecordSort.h"
#include "platform/files/FileInfo.h"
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

// A file of CODE (a library or a work file) whose records or fields did not read.
void SayUnread(std::string_view name) { ShowFileReadFault(JoinPath(name, Folder())); }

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

// Nullopt when the record did not read: no code, not the empty one.
std::optional<std::string> MainCodeAt(r_open& file, const CodeMerge& merge, std::int32_t n,
                                      std::vector<std::uint8_t>& record) {
    if (!ReadMergedUnit(file, merge, n, record)) return std::nullopt;
    return std::string(MainCodeOf(merge, record));
}

// Sorts NEW by `key` with `file` closed around it (kept open again afterwards). No window shows
// a stop button during these sorts.
int SortClosed(r_open& file, std::string_view keyFile, const SortKey& key, std::string* failed = nullptr) {
    file.Close();
    NoProgress noStop;
    const int sorted = SortRecordFile(kCodeMergeWorkFile, Folder(), keyFile, std::span<const SortKey>(&key, 1),
                                      kSortAscending, noStop, kSortMemoryBudget, failed);
    // NEW there but not opened again is one that did not read.
    if (file.Open(kCodeMergeWorkFile, Folder(), kAccessRead) <= 0) return kSortUnread;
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
        first.resize(static_cast<std::size_t>(std::max(0, library.FieldCount())));
        // Fields that did not read are no structure to call wrong.
        if (!first.empty() && library.ReadFields(first.data()) <= 0) {
            SayUnread(names[0]);
            return CodeMergeBuild::Refused;
        }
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
    std::string unopened;  // a library that did not open, or
    std::string unread;    // did not read: nothing is merged without it
    {
        r_open out(kCodeMergeWorkFile, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(outLength), Folder());
        ok = out.IsOpen() && out.WriteFields(static_cast<int>(merge.Fields.size()), merge.Fields.data()) > 0;
        progress.Start(Gb("正在读取代码库及排序"), static_cast<int>(std::min<std::int64_t>(total, 1 << 30)), true);
        const auto perBlock = static_cast<std::int32_t>(std::max<std::size_t>(1, kBlockBytes / outLength));
        std::vector<std::uint8_t> in(static_cast<std::size_t>(perBlock) * length);
        std::vector<std::uint8_t> block(static_cast<std::size_t>(perBlock) * outLength);
        std::int32_t written = 0;
        for (const std::string& name : names) {
            if (!ok || stopped || !unopened.empty() || !unread.empty()) break;
            r_open library(name, Folder(), kAccessRead);
            if (!library.IsOpen()) {
                unopened = name;
                break;
            }
            const std::int32_t count = library.RecordCount();
            for (std::int32_t at = 1; ok && !stopped && at <= count; at += perBlock) {
                const std::int32_t take = std::min(perBlock, count - at + 1);
                if (library.ReadRecords(at, in.data(), take) != take) {
                    unread = name;
                    break;
                }
                std::fill(block.begin(), block.end(), 0);
                for (std::int32_t k = 0; k < take; ++k) {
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
    if (!unopened.empty() || !unread.empty()) {
        progress.End();
        DeleteFiles(kCodeMergeWorkFile, Folder());
        if (!unopened.empty()) {
            Say("(" + unopened + Gb(")代码库打不开,没有合并"));
        } else {
            SayUnread(unread);
        }
        return CodeMergeBuild::Refused;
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
    // NEW read back: numbered in place, it is read and written at once; a read that failed is
    // said as one, not as a failed write.
    bool numbered = true;
    bool numberUnread = false;
    if (ok && !stopped) {
        r_open file(kCodeMergeWorkFile, Folder(), kAccessUpdate);
        numberUnread = !file.IsOpen();
        merge.Groups = numberUnread ? -1 : NumberDuplicateRuns(file, merge.Field(1), merge.LibraryLength, &numberUnread);
        numbered = file.Close() == 0 && merge.Groups >= 0;
        merge.Groups = std::max(0, merge.Groups);
    }
    progress.End();
    if (stopped || !ok || !numbered) {
        DeleteFiles(kCodeMergeWorkFile, Folder());
        if (sorted == kSortUnread || numberUnread) {
            SayUnread(kCodeMergeWorkFile);
        } else if (!ok || !numbered) {
            SayWriteFailed(kCodeMergeWorkFile);
        }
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

namespace {

// The main codes of NEW's records looked at one by one; a record that did not read ends the look
// (`unread`).
class CodeWalk {
public:
    CodeWalk(r_open& file, const CodeMerge& merge, bool& unread) : file_(file), merge_(merge), unread_(unread) {
        unread_ = false;
    }
    // Record n's main code; nullopt (and unread) when it did not read.
    std::optional<std::string> At(std::int32_t n) {
        std::optional<std::string> code = MainCodeAt(file_, merge_, n, record_);
        if (!code) unread_ = true;
        return code;
    }
    // Whether record n's main code is `code`; false when it did not read.
    bool Same(std::int32_t n, const std::string& code) {
        const std::optional<std::string> other = At(n);
        return other && SameMainCode(*other, code);
    }

private:
    r_open& file_;
    const CodeMerge& merge_;
    bool& unread_;
    std::vector<std::uint8_t> record_;
};

}  // namespace

std::optional<std::pair<std::int32_t, std::int32_t>> NextDuplicateRun(r_open& file, const CodeMerge& merge,
                                                                      std::int32_t from, bool& unread) {
    CodeWalk walk(file, merge, unread);
    const std::int32_t count = file.RecordCount();
    std::optional<std::string> code = walk.At(from);
    if (!code) return std::nullopt;
    bool seenOther = false;
    for (std::int32_t i = from + 1; i <= count; ++i) {
        std::optional<std::string> current = walk.At(i);
        if (!current) return std::nullopt;
        if (!SameMainCode(*current, *code)) {
            code = std::move(current);
            seenOther = true;
        } else if (seenOther) {
            std::int32_t last = i;
            while (last < count && walk.Same(last + 1, *code)) ++last;
            if (unread) return std::nullopt;
            return std::make_pair(i - 1, last);
        }
    }
    return std::nullopt;
}

std::optional<std::pair<std::int32_t, std::int32_t>> PreviousDuplicateRun(r_open& file, const CodeMerge& merge,
                                                                          std::int32_t from, bool& unread) {
    CodeWalk walk(file, merge, unread);
    const std::optional<std::string> code = walk.At(from);
    if (!code) return std::nullopt;
    std::int32_t i = from - 1;
    while (i >= 1 && walk.Same(i, *code)) --i;
    if (unread || i < 2) return std::nullopt;
    std::optional<std::string> below = walk.At(i);
    if (!below) return std::nullopt;
    for (; i >= 2; --i) {
        std::optional<std::string> above = walk.At(i - 1);
        if (!above) return std::nullopt;
        if (SameMainCode(*above, *below)) {
            std::int32_t first = i - 1;
            while (first > 1 && walk.Same(first - 1, *below)) --first;
            if (unread) return std::nullopt;
            return std::make_pair(first, i);
        }
        below = std::move(above);
    }
    return std::nullopt;
}

std::optional<std::vector<std::int32_t>> RepeatedMarks(r_open& file, const CodeMerge& merge,
                                                       std::span<const std::int32_t> marked) {
    std::vector<std::int32_t> repeated;
    bool unread = false;
    CodeWalk walk(file, merge, unread);
    std::string previous;
    bool first = true;
    for (const std::int32_t n : marked) {
        std::optional<std::string> code = walk.At(n);
        if (!code) return std::nullopt;
        if (!first && SameMainCode(*code, previous)) {
            repeated.push_back(n);
        } else {
            previous = std::move(*code);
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
    std::string failed;
    if (const int sorted = SortClosed(file, kCodeMergeKeyFile, KeyOf(main), &failed); sorted != kSortDone) {
        DeleteFiles(kCodeMergeKeyFile, Folder());
        if (sorted == kSortUnread) {
            SayUnread(kCodeMergeWorkFile);
        } else {
            // Handing the codes on, the sort writes its own work file, which then becomes INX.
            ShowFileWriteFault(JoinPath(failed, Folder()));
        }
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
    // The sorted codes just written that did not read back.
    if (result == SaveCheck::Failed) SayUnread(kCodeMergeKeyFile);
    DeleteFiles(kCodeMergeKeyFile, Folder());
    return result;
}

MayReplace MayReplaceCodeLibrary(const std::string& target, WorkCopies& holds) {
    // Held from before the question to the run's commit, or claimed where none is: another
    // program's save or new file meanwhile would be lost under the new library. A look-up that
    // failed tells neither that the library is there nor that it is not.
    const TargetLook look = LookToReplaceOrSay(JoinPath(target, Folder()), holds);
    if (look.Failed()) return MayReplace::Unread;
    if (look.Missing()) return MayReplace::Yes;
    return ShowCodedMessage(kMsgNone, kMessageYesNo, Gb("(%s)代码库已存在,覆盖吗?").c_str(), target.c_str()) ==
                   kAnswerYes
               ? MayReplace::Yes
               : MayReplace::No;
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
    // Every library goes in place together at the end; each one asked about is held from the
    // question to that commit.
    WorkCopies copies;
    bool unlooked = false;  // a target that could not be looked up ends the run, writing nothing
    PartOutputs parts([](const std::string& part) { return text::UpperCase(part) + Extension(); },
                      [&unlooked, &copies](const std::string& target) {
                          const MayReplace may = MayReplaceCodeLibrary(target, copies);
                          unlooked = unlooked || may == MayReplace::Unread;
                          return may == MayReplace::Yes;
                      });
    bool stopped = false;
    bool ok = true;
    std::string unread;  // NEW, or the first library whose fields the outputs take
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
                unread = kCodeMergeWorkFile;
                ok = false;
                break;
            }
            if (mode == kSaveMarkedUnits && (static_cast<std::size_t>(i) > marks.size() || marks[i - 1] == 0)) continue;
            const PartOutputs::Turn turn = parts.Next(stemOf(record));
            if (turn == PartOutputs::Turn::Refused || unlooked ||
                (turn == PartOutputs::Turn::Skip && parts.FirstPart())) {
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
                if (outputs.back().Writer->SourceUnread()) unread = merge.FirstLibrary;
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
        if (!unread.empty()) {
            SayUnread(unread);
        } else if (!stopped) {
            SayWriteFailed(outputs.empty() ? std::string(kCodeMergeWorkFile) : outputs.back().Target);
        }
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
    // Every library goes in place together, or none: a library made while the next one failed
    // would stand for a split that did not happen.
    for (Output& output : outputs) {
        if (output.Writer->Written() == 0) continue;
        if (!output.Writer->HandTo(copies.Fresh(JoinPath(output.Target, Folder())))) {
            SayWriteFailed(output.Target);
            return 0;
        }
    }
    if (!copies.Commit()) {
        const std::string& failed = copies.FailedTarget();
        if (!ShowIfInUse(failed)) SayWriteFailed(failed.substr(failed.find_last_of('\\') + 1));
        return 0;
    }
    return 1;
}

}  // namespace qv
