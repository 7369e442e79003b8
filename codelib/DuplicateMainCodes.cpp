/*
 * Looks for the first two neighbouring records with the same main code, optionally sorting the
 * library on disk beforehand. The file is opened and judged, closed for the sort and opened again,
 * then read in blocks while the previous code is carried along. Without the sort only neighbours
 * are compared, so the caller must know the file is already in order. An empty library ends with
 * None.
 */
#include "codelib/DuplicateMainCodes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "codelib/CodeLibraryLayout.h"
#include "core/progress/Progress.h"
#include "core/sort/RecordSort.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Records read at a time in the pass.
constexpr int kBlockBytes = 256 * 1024;

}  // namespace

DuplicateCheck FindDuplicateMainCode(std::string_view name, std::string_view folder, int mainWidth, bool sortFirst,
                                     Progress& progress, std::string_view gbProgressText) {
    DuplicateCheck check;
    if (mainWidth < 1) {
        check.Outcome = DuplicateCheck::Failed;
        return check;
    }
    r_open file;
    if (const int opened = file.Open(name, folder, kAccessRead); opened <= 0) {
        check.Outcome = opened < 0 && opened != -ENOENT ? DuplicateCheck::Unread : DuplicateCheck::Failed;
        return check;
    }
    if (file.IsFlagged() || file.RecordLength() < mainWidth + 1) {
        check.Outcome = DuplicateCheck::Failed;
        return check;
    }
    const std::int32_t count = file.RecordCount();
    // The window is up during the sort too: its stop button reaches the sort.
    progress.Start(gbProgressText, count, true);
    if (sortFirst) {
        // The sort rewrites the file under its name, so it must not be held open here.
        file.Close();
        const std::array<SortKey, 1> keys{
            SortKey{1, static_cast<std::uint32_t>(mainWidth + 1), kFieldText, true}};
        const int sorted = SortRecordFile(name, folder, "", keys, kSortAscending, progress);
        const int reopened = sorted == kSortDone ? file.Open(name, folder, kAccessRead) : 0;
        // A record count that differs after the sort ends the check, because `count` governs the
        // pass and the progress.
        if (sorted != kSortDone || reopened <= 0 || file.RecordCount() != count) {
            progress.End();
            check.Outcome = sorted == kSortStopped                    ? DuplicateCheck::Stopped
                            : sorted == kSortUnread || reopened < 0 ? DuplicateCheck::Unread
                                                                      : DuplicateCheck::Failed;
            return check;
        }
    }
    const int length = file.RecordLength();
    // At least one record, even if it is longer than a block; records of 100 bytes give 2621 at a
    // time.
    const std::int32_t block = std::max(1, kBlockBytes / length);
    std::vector<std::uint8_t> records(static_cast<std::size_t>(block) * static_cast<std::size_t>(length));
    std::string previous;
    std::string code;
    for (std::int32_t first = 1; first <= count; first += block) {
        const std::int32_t wanted = std::min(block, count - first + 1);
        if (file.ReadRecords(first, records.data(), wanted) != wanted) {
            check.Outcome = DuplicateCheck::Unread;
            break;
        }
        std::int32_t i = 0;
        for (; i < wanted; ++i) {
            code = CodeFieldText(records.data() + static_cast<std::size_t>(i) * length, 0, mainWidth);
            // Only the file's very first record has no predecessor. `previous` outlives the block,
            // so a pair split between two blocks is found too.
            if (first + i > 1 && SameMainCode(code, previous)) break;
            previous.swap(code);
        }
        const bool found = i < wanted;
        // Steps up to and including the duplicate when there is one. A stop noticed here wins over
        // a duplicate found in the same block, and the result is then Stopped with that record's
        // number.
        if (!progress.Step(found ? i + 1 : wanted)) {
            check.Outcome = DuplicateCheck::Stopped;
            check.Record = first + (found ? i : wanted - 1);
            break;
        }
        if (found) {
            check.Outcome = DuplicateCheck::Duplicate;
            check.Record = first + i;
            check.Code = code;
            break;
        }
    }
    progress.End();
    return check;
}

}  // namespace qv
