/*
 * Gathers the records of several databases into one work file sorted by code, reads pages of it
 * back, and writes chosen records out as new databases. BuildMergeWork comes first: it fills the
 * MergeWork whose positions and counts the other functions need to decode a work record. A work
 * record holds only the leading bytes plus the source name and record number, so SaveMergeRecords
 * goes back to the sources for whole records, and those numbers hold only while the sources stay
 * as they were. Outputs are finished under work names and reach their targets in a single commit.
 */
#include "tables/dbmanage/MergeWork.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>

#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TypedFileName.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/sort/RecordSort.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "core/database/MainCodes.h"
#include "core/database/DatabaseWriter.h"
#include "core/database/RecordStream.h"

namespace qv {

namespace {

// The database's descriptors; nullopt when they did not read (no layout to compare).
std::optional<std::vector<FieldDescriptor>> FieldsOf(r_open& file) {
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size. A file without fields gives an empty list, not nullopt; the size check on the first
    // database refuses it.
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(std::max(0, file.FieldCount())));
    if (!fields.empty() && file.ReadFields(fields.data()) <= 0) return std::nullopt;
    return fields;
}

bool SameLayout(const std::vector<FieldDescriptor>& a, const std::vector<FieldDescriptor>& b) {
    // Only type, decimals and byte positions are compared, since they decide whether a record's
    // bytes mean the same in both. With both ends given, std::equal also answers false for lists
    // of different length.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FieldDescriptor& x, const FieldDescriptor& y) {
        return x.Type == y.Type && x.Decimals == y.Decimals && x.First == y.First && x.Last == y.Last;
    });
}

std::string_view SourceOf(std::span<const std::uint8_t> record, std::size_t length) {
    // Descriptor positions count from 1 and include the last byte: with L = 46 the name lies in
    // bytes 47 to 59, which are offsets 46 to 58. The view points into the record, so it must be
    // copied before the buffer is reused.
    return FieldTextView(FieldDescriptor{{}, kFieldText, kMergeSourceNameBytes - 1, 0,
                                         static_cast<std::uint16_t>(length + 1),
                                         static_cast<std::uint16_t>(length + kMergeSourceNameBytes)},
                         record);
}

void SayWriteFailed(std::string_view name) {
    ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)数据库写盘失败,数据库未改变").c_str(), std::string(name).c_str());
}

std::string Extension() { return "." + CurrentYearDigits() + PeriodLetter(); }

}  // namespace

MergeBuild BuildMergeWork(std::span<const std::string> names, Progress& progress, MergeWork& work) {
    // Cleared before any return, so that no counts or positions of an earlier build survive in it.
    work = {};
    if (names.empty()) return MergeBuild::NotOpened;
    std::vector<FieldDescriptor> first;
    {
        r_open database;
        if (const int opened = database.Open(names[0], Context().DataFolder, kAccessRead); opened <= 0) {
            ShowFileOpenFault(names[0], opened);
            return MergeBuild::NotOpened;
        }
        std::optional<std::vector<FieldDescriptor>> fields = FieldsOf(database);
        // Descriptors that did not read are no layout to refuse as wrong.
        if (!fields) {
            ShowFileReadFault(names[0]);
            return MergeBuild::Failed;
        }
        first = std::move(*fields);
    }
    // A work record takes over one run of bytes from the start of the source record, so the code
    // must begin at byte 1 and the name must end after it. A code in 1 to 10 and a name in 11 to
    // 46 give L = 46.
    if (first.size() < 2 || first[0].First != 1 || first[1].Last <= first[0].Last) {
        ShowCodedMessage(kMsgDatabaseLayoutWrong, kMessageError, "(%s)", names[0].c_str());
        return MergeBuild::Failed;
    }
    work.Code = first[0];
    work.Name = first[1];
    work.Length = first[1].Last;
    // Every database is checked before anything is read: all or none are merged.
    std::int64_t total = 0;
    int codeFields = 0;
    for (const std::string& name : names) {
        r_open database;
        if (const int opened = database.Open(name, Context().DataFolder, kAccessRead); opened <= 0) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s%s", FileOpenFaultText(name, opened).c_str(), Gb(",没有合并").c_str());
            return MergeBuild::Failed;
        }
        const std::optional<std::vector<FieldDescriptor>> fields = FieldsOf(database);
        if (!fields) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s%s", FileReadFaultText(name).c_str(), Gb(",没有合并").c_str());
            return MergeBuild::Failed;
        }
        // The outputs take their header from a source: a number of code fields that cannot be one
        // is damage, which is not passed on into them.
        const int codes = DatabaseCodeFields(database);
        if (codes < 0) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s%s", FileDamagedText(Context().DataFolder + name).c_str(),
                             Gb(",没有合并").c_str());
            return MergeBuild::Failed;
        }
        // 0 means not yet known: the first database sets the number and the others must match it.
        if (codeFields == 0) codeFields = codes;
        if (!SameLayout(*fields, first) || codes != codeFields) {
            ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)数据库结构与(%s)不同,没有合并").c_str(), name.c_str(),
                             names[0].c_str());
            return MergeBuild::Failed;
        }
        // Summed in 64 bits, as several 32-bit record counts together can pass the int range; the
        // progress total is capped at 1 << 30 for the same reason.
        total += database.RecordCount();
    }
    const std::size_t length = work.Length + kMergeExtraBytes;
    r_open out(kMergeWorkFile, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(length), Context().DataFolder);
    if (!out.IsOpen()) {
        SayWriteFailed(kMergeWorkFile);
        return MergeBuild::Failed;
    }
    progress.Start(Gb("正在读取数据库及排序"), static_cast<int>(std::min<std::int64_t>(total, 1 << 30)), true);
    bool stopped = false;
    bool ok = true;
    std::string unread;  // a file that did not open or read: said as such, not as a failed write
    std::vector<std::uint8_t> block;
    std::int32_t written = 0;
    for (const std::string& name : names) {
        r_open database(name, Context().DataFolder, kAccessRead);
        // Checked above, but it may have gone since: its units are not passed over unsaid.
        if (!database.IsOpen()) {
            unread = Context().DataFolder + name;
            ok = false;
            break;
        }
        const std::size_t sourceLength = database.RecordLength();
        std::vector<std::uint8_t> record(sourceLength);
        for (std::int32_t i = 1; ok && !stopped && i <= database.RecordCount(); ++i) {
            if (!progress.Step()) {
                stopped = true;
                break;
            }
            // After a failed read the buffer is still appended below, but that does no harm: ok
            // ends both loops, the block is not written, and the work file is deleted.
            ok = database.ReadRecord(i, record.data()) > 0;
            if (!ok) unread = Context().DataFolder + name;
            const std::size_t at = block.size();
            // The new bytes are zero, which ends the source name and leaves the group number at 0
            // until the duplicates are numbered.
            block.resize(at + length, 0);
            // The smaller length guards the read from the source buffer, should the database have
            // been replaced by one with shorter records since the check.
            std::memcpy(block.data() + at, record.data(), std::min(work.Length, sourceLength));
            // At most 12 bytes are copied, so the 13th stays zero. With L = 46 the name starts at
            // offset 46, the record number at 59 and the group at 63.
            std::memcpy(block.data() + at + work.Length, name.data(), std::min<std::size_t>(name.size(), kMergeSourceNameBytes - 1));
            le::PutInt32(block.data() + at + work.Length + kMergeSourceNameBytes, i);
            // Records are written in batches, not one by one. At 67 bytes each, the block goes out
            // after 3913 records (262171 bytes), the first whole record at or past 262144.
            if (block.size() >= 256 * 1024) {
                const auto count = static_cast<std::int32_t>(block.size() / length);
                ok = ok && out.WriteRecords(written + 1, block.data(), count) == count;
                written += count;
                block.clear();
            }
        }
        if (!ok || stopped) break;
    }
    // The last, partly filled batch; after a stop or a failure it is dropped, as the file is
    // deleted anyway.
    if (ok && !stopped && !block.empty()) {
        const auto count = static_cast<std::int32_t>(block.size() / length);
        ok = out.WriteRecords(written + 1, block.data(), count) == count;
        written += count;
    }
    // Close stands first so that it runs even when ok is already false; a failed close counts as a
    // failed write.
    ok = out.Close() == 0 && ok;
    int sorted = kSortDone;
    // Sorting brings equal codes next to each other, which the numbering of duplicate runs below
    // depends on. A file of one record or none is in order already.
    if (ok && !stopped && written > 1) {
        // The sort looks at the progress window's stop button between its steps.
        const SortKey key{work.Code.First, work.Code.Last, kFieldText, true};
        sorted = SortRecordFile(kMergeWorkFile, Context().DataFolder, "", std::span<const SortKey>(&key, 1), kSortAscending,
                                progress);
    }
    if (sorted == kSortStopped) stopped = true;
    if (sorted != kSortDone && sorted != kSortStopped) ok = false;
    if (sorted == kSortUnread) unread = Context().DataFolder + std::string(kMergeWorkFile);
    if (ok && !stopped) {
        r_open file(kMergeWorkFile, Context().DataFolder, kAccessUpdate);
        bool groupsUnread = !file.IsOpen();
        work.Count = file.RecordCount();
        // The group number goes at L + 17, the last four bytes of the record. A negative result
        // means failure; it is tested for ok first and only then raised to 0.
        work.Groups = groupsUnread ? -1 : NumberDuplicateRuns(file, work.Code, work.Length + kMergeSourceNameBytes + 4,
                                                              &groupsUnread);
        ok = file.Close() == 0 && work.Groups >= 0;
        work.Groups = std::max(0, work.Groups);
        // The work file as it was made did not read back: no failed write.
        if (groupsUnread) unread = Context().DataFolder + std::string(kMergeWorkFile);
    }
    progress.End();
    work.CodeFields = codeFields;
    if (stopped || !ok) {
        DeleteFiles(kMergeWorkFile, Context().DataFolder);
        // A file that could not be read is named before a write failure is assumed. When a stop
        // and a failure coincide, the message is still shown but the result is Stopped.
        if (!ok && !unread.empty()) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s%s", FileReadFaultText(unread).c_str(), Gb(",没有合并").c_str());
        } else if (!ok) {
            SayWriteFailed(kMergeWorkFile);
        }
        return stopped ? MergeBuild::Stopped : MergeBuild::Failed;
    }
    return MergeBuild::Built;
}

std::vector<MergeRow> ReadMergeRows(r_open& file, const MergeWork& work, std::int32_t top, int rows) {
    std::vector<MergeRow> out;
    const std::size_t length = work.Length + kMergeExtraBytes;
    std::vector<std::uint8_t> record(length);
    // The sum is made in 64 bits so that a large top cannot overflow. With 8 records, top 5 and 10
    // rows give records 5 to 8; a top below 1 starts at record 1 but keeps its computed end, so
    // top -2 with 5 rows gives records 1 and 2.
    const std::int32_t last = std::min<std::int64_t>(file.RecordCount(), std::int64_t{top} + rows - 1);
    for (std::int32_t n = std::max(1, top); n <= last; ++n) {
        // The row is added before the read, so an unreadable record keeps its place and the rows
        // after it still match their record numbers.
        MergeRow& row = out.emplace_back();
        if (file.ReadRecord(n, record.data()) <= 0) {
            row.Read = false;
            continue;
        }
        row.Code = std::string(FieldTextView(work.Code, record));
        row.Name = std::string(FieldTextView(work.Name, record));
        row.Source = std::string(SourceOf(record, work.Length));
        row.Record = le::GetInt32(record.data() + work.Length + kMergeSourceNameBytes);
        row.Group = le::GetInt32(record.data() + work.Length + kMergeSourceNameBytes + 4);
    }
    return out;
}

TakenDuplicate FindTakenDuplicate(r_open& file, const MergeWork& work, std::span<const std::int32_t> taken,
                                  std::string& code) {
    // Only neighbours are compared, so equal codes are found only if the taken numbers follow the
    // sorted order. Starting from the empty code makes an empty first code count as Found.
    std::string previous;
    for (const std::int32_t n : taken) {
        const std::vector<MergeRow> rows = ReadMergeRows(file, work, n, 1);
        // A record that did not read is no empty code: taken as one, it hid a duplicate or made one.
        if (rows.empty() || !rows[0].Read) return TakenDuplicate::Unread;
        const std::string& current = rows[0].Code;
        if (SameMainCode(current, previous)) {
            // The later of the two codes is handed back: for A01 followed by a01 the caller gets
            // a01.
            code = current;
            return TakenDuplicate::Found;
        }
        previous = current;
    }
    return TakenDuplicate::None;
}

namespace {

// One output of a save: the target's name and its writer, finished when its records are in.
struct Output {
    std::string Target;
    // Null until the output's first record is at hand, because the writer is made from that
    // record's source database.
    std::unique_ptr<DatabaseWriter> Writer;
};

}  // namespace

int SaveMergeRecords(r_open& file, const MergeWork& work, std::span<const std::int32_t> taken, int mode,
                     std::string_view typed, Progress& progress) {
    // The taken numbers must be in row order: a new output starts whenever the stem changes, so
    // records sharing a stem have to follow each other, or the same target would be started twice.
    if (taken.empty()) {
        ShowCodedMessage(kMsgNothingSelected, kMessageError);
        return 0;
    }
    // Every output goes in place together at the end; each database asked about is held from
    // the question to that commit, so that no other program's save meanwhile goes under it.
    WorkCopies copies;
    std::size_t digits = 0;
    if (mode == kSaveByDigits) {
        int d = 0;
        const auto result = std::from_chars(typed.data(), typed.data() + typed.size(), d);
        // The whole text must be one number from 1 to 8: an empty text, 3x, 0 and 9 are all
        // refused.
        if (result.ec != std::errc() || result.ptr != typed.data() + typed.size() || d < 1 || d > 8) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("位数错").c_str());
            return 0;
        }
        digits = static_cast<std::size_t>(d);
    }
    const auto targetFor = [&](std::string_view stem) {
        return text::UpperCase(text::CutAt(stem, mode == kSaveByDigits ? digits : stem.size())) + Extension();
    };
    std::vector<Output> outputs;
    // Each source is opened once and kept open for the whole save, since records sorted by code
    // can switch between sources at every step.
    std::map<std::string, r_open> sources;
    const std::size_t length = work.Length + kMergeExtraBytes;
    std::vector<std::uint8_t> workRecord(length);
    std::vector<std::uint8_t> record;
    std::string prefix;   // the current output's stem, upper case
    // Needed beside prefix: an empty first stem equals the empty prefix, and without this flag no
    // output would be started for it.
    bool started = false;
    bool skipping = false;
    bool ok = true;
    std::string unread;  // the file a record of which did not read: said as such, not as a write
    std::string damaged;  // a source whose header changed into damage since the work file was built
    progress.Start("", static_cast<int>(taken.size()), false);
    for (const std::int32_t n : taken) {
        // The result is not looked at, so a save, unlike the build, is not stopped halfway.
        progress.Step();
        if (file.ReadRecord(n, workRecord.data()) <= 0) {
            unread = Context().DataFolder + std::string(kMergeWorkFile);
            ok = false;
            break;
        }
        const std::string code(FieldTextView(work.Code, workRecord));
        // With 2 digits the codes 0101, 0102 and 0201 give the stems 01, 01 and 02, hence two
        // outputs. In the other mode the stem is the typed name for every record, so one output
        // takes them all.
        const std::string stem = mode == kSaveByDigits ? text::UpperCase(text::CutAt(code, digits)) : std::string(typed);
        if (!started || !SameMainCode(stem, prefix)) {
            started = true;
            if (!outputs.empty() && outputs.back().Writer && !outputs.back().Writer->Finish()) {
                ok = false;
                break;
            }
            prefix = stem;
            const std::string target = targetFor(stem);
            // Leaving here writes no target at all: outputs already filled are handed over only
            // after the loop.
            if (!OutputNameAllowed(target)) return 0;
            bool lookUpFailed = false;
            skipping = !MayReplaceDatabase(target, copies, &lookUpFailed);
            if (lookUpFailed) return 0;  // said: no part is written without it
            // A No to the only output ends the save. By digits it passes over just the records of
            // that stem, and the next stem is asked about in its turn.
            if (skipping && mode == kSaveChosen) return 0;
            if (!skipping) outputs.push_back({target, nullptr});
        }
        if (skipping) continue;
        const std::string source(SourceOf(workRecord, work.Length));
        auto [it, added] = sources.try_emplace(source);
        if (added) (void)it->second.Open(source, Context().DataFolder, kAccessRead);  // IsOpen() below
        r_open& database = it->second;
        if (!database.IsOpen()) {
            unread = Context().DataFolder + source;
            ok = false;
            break;
        }
        // The output's header comes from a source, so the number checked when the work file was
        // built is checked again before the source is used.
        if (DatabaseCodeFields(database) != work.CodeFields) {
            damaged = Context().DataFolder + source;
            ok = false;
            break;
        }
        Output& output = outputs.back();
        if (!output.Writer) {
            // The first source met serves as the model for the whole output; any of them would do,
            // as the build accepted only databases of the same layout.
            output.Writer = std::make_unique<DatabaseWriter>(Context().DataFolder, output.Target, database);
            if (!output.Writer->Ok()) {
                if (output.Writer->SourceUnread()) unread = Context().DataFolder + source;
                ok = false;
                break;
            }
        }
        // Sized to this source and zeroed, so nothing of the record before is carried over.
        record.assign(database.RecordLength(), 0);
        if (database.ReadRecord(le::GetInt32(workRecord.data() + work.Length + kMergeSourceNameBytes), record.data()) <= 0) {
            unread = Context().DataFolder + source;
            ok = false;
            break;
        }
        output.Writer->Put(record);
    }
    progress.End();
    for (Output& output : outputs) {
        // Once one output fails, the remaining ones are not finished, because nothing will be put
        // in place.
        if (ok && output.Writer) ok = output.Writer->Finish();
    }
    if (!ok) {
        if (!damaged.empty()) {
            ShowFileStructureFault(damaged);
        } else if (!unread.empty()) {
            ShowFileReadFault(unread);
        } else {
            SayWriteFailed(outputs.empty() ? std::string() : outputs.back().Target);
        }
        return 0;
    }
    // Every output goes in place together, or none: a failed move puts back those moved before it.
    int produced = 0;
    for (Output& output : outputs) {
        // An output without records is passed over, so its target stays as it is.
        if (!output.Writer || output.Writer->Written() == 0) continue;
        if (!output.Writer->HandTo(copies.Fresh(JoinPath(output.Target, Context().DataFolder)))) {
            SayWriteFailed(output.Target);
            return 0;
        }
        ++produced;
    }
    if (!copies.Commit()) {
        const std::string& failed = copies.FailedTarget();
        // The failed target is a full path, and only the part after its last backslash is shown.
        // Without a backslash, npos + 1 wraps to 0 and the whole text is kept.
        if (!ShowIfInUse(failed)) SayWriteFailed(failed.substr(failed.rfind('\\') + 1));
        return 0;
    }
    // When every database was answered with No, nothing was produced and the result is 0 without a
    // message.
    return produced > 0 ? 1 : 0;
}

}  // namespace qv
