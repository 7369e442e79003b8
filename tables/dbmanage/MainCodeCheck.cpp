/*
 * Looks for a repeated main code by sorting the file on its first field and comparing each record
 * with the one before it, so a single remembered code is enough. The file is opened for its
 * header, closed again for the sort, and reopened for the walk.
 */
#include "tables/dbmanage/MainCodeCheck.h"

#include <cerrno>

#include "core/progress/Progress.h"
#include "core/sort/RecordSort.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "core/database/MainCodes.h"
#include "core/database/RecordStream.h"

namespace qv {

CodeCheck CheckMainCodes(std::string_view name, std::string_view folder, std::string_view database, Progress& progress,
                         std::int32_t& record, std::string& code) {
    record = 0;
    code.clear();
    FieldDescriptor field;
    std::int32_t count = 0;
    {
        r_open file;
        const int opened = file.Open(name, folder, kAccessRead);
        // A file that is missing or has no field to sort by is Failed; one that is there but
        // cannot be opened or read is Unread.
        if (opened == -ENOENT || (opened > 0 && file.FieldCount() < 1)) return CodeCheck::Failed;
        if (opened <= 0 || file.ReadField(1, field) <= 0) return CodeCheck::Unread;
        count = file.RecordCount();
    }
    if (count <= 0) return CodeCheck::Unique;
    progress.Start(FormatText(Gb("正在查重码: %s").c_str(), std::string(database).c_str()), count, true);
    // The sort and SameMainCode have to treat case alike, or codes differing only in case might
    // not end up side by side.
    const SortKey key{field.First, field.Last, kFieldText, true};
    // The sort looks at the stop button of the window that says what is being checked.
    const int sorted = SortRecordFile(name, folder, "", std::span<const SortKey>(&key, 1), kSortAscending, progress);
    if (sorted != kSortDone) {
        progress.End();
        return sorted == kSortStopped ? CodeCheck::Stopped : sorted == kSortUnread ? CodeCheck::Unread : CodeCheck::Failed;
    }
    r_open file(name, folder, kAccessRead);
    RecordStream stream(file);
    std::string previous;
    CodeCheck result = CodeCheck::Unique;
    for (std::int32_t n = 1; n <= count; ++n) {
        if (!progress.Step()) {
            result = CodeCheck::Stopped;
            break;
        }
        const std::span<std::uint8_t> bytes = stream.Record(n);
        if (bytes.empty()) {
            result = CodeCheck::Unread;
            break;
        }
        std::string current(FieldTextView(field, bytes));
        if (SameMainCode(current, previous)) {
            // The number is the place in the sorted file, not in the order before the sort. Sorted
            // codes A01, B02, b02 stop the walk at record 3; later duplicates are not looked for.
            record = n;
            code = std::move(current);
            result = CodeCheck::Duplicate;
            break;
        }
        previous = std::move(current);
    }
    progress.End();
    return result;
}

}  // namespace qv
