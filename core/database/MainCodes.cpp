/*
 * Cuts main codes out of fixed-length records, orders them without regard to ASCII case and
 * numbers the groups of equal neighbours in an open file. The numbering takes records from a
 * RecordStream and compares each code with the one just before it. Equal codes that do not stand
 * next to each other are therefore not found, so the file has to be in code order first.
 */
#include "core/database/MainCodes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/database/RecordStream.h"

#include "platform/text/Gb2312.h"

namespace qv {

std::string_view FieldTextView(const FieldDescriptor& field, std::span<const std::uint8_t> record) {
    // First and Last count from 1, both inclusive. A field that reaches past the record is cut:
    // First 3 and Last 6 in a 5-byte record give bytes 2 to 4. The view points into the record and
    // lives no longer than it.
    if (field.First < 1 || field.First > record.size()) return {};
    const std::size_t first = field.First - 1U;
    const std::size_t last = std::min<std::size_t>(std::max<std::size_t>(field.Last, field.First), record.size());
    const auto* begin = reinterpret_cast<const char*>(record.data()) + first;
    const std::size_t room = last - first;
    const auto* zero = static_cast<const char*>(std::memchr(begin, 0, room));
    return {begin, zero != nullptr ? static_cast<std::size_t>(zero - begin) : room};
}

int CompareMainCodes(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so the bytes of Chinese characters sort after ASCII.
        const std::uint8_t x = text::UpperAscii(static_cast<std::uint8_t>(a[i]));
        const std::uint8_t y = text::UpperAscii(static_cast<std::uint8_t>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

std::int32_t NumberDuplicateRuns(r_open& file, const FieldDescriptor& code, std::size_t groupAt, bool* unread) {
    const auto readFailed = [unread] {
        if (unread != nullptr) *unread = true;
        return -1;
    };
    const std::int32_t count = file.RecordCount();
    // Records without room for the number are not the file as it was made: it did not read back.
    if (groupAt + 4 > file.RecordLength()) return readFailed();
    // The numbers are found in one pass and stored in a second: a run's first record lies behind
    // the stream once its second is read.
    std::vector<std::int32_t> groups(static_cast<std::size_t>(std::max(0, count)) + 1, 0);
    std::int32_t runs = 0;
    {
        RecordStream stream(file);
        std::string previous;
        for (std::int32_t n = 1; n <= count; ++n) {
            const std::span<std::uint8_t> record = stream.Record(n);
            if (record.empty()) return readFailed();
            // A copy, because a view would point into a block that the next Record call may
            // overwrite.
            std::string current(FieldTextView(code, record));
            if (n > 1 && SameMainCode(current, previous)) {
                // Codes A, a, B, C, C get 1, 1, 0, 2, 2: the second record of a run numbers the
                // first as well, and a third finds it numbered already.
                if (groups[static_cast<std::size_t>(n) - 1] == 0) groups[static_cast<std::size_t>(n) - 1] = ++runs;
                groups[static_cast<std::size_t>(n)] = runs;
            }
            previous = std::move(current);
        }
    }
    if (runs == 0) return 0;
    RecordStream stream(file);
    for (std::int32_t n = 1; n <= count; ++n) {
        if (groups[static_cast<std::size_t>(n)] == 0) continue;
        const std::span<std::uint8_t> record = stream.Record(n);
        if (record.empty()) return readFailed();
        le::PutInt32(record.data() + groupAt, groups[static_cast<std::size_t>(n)]);
        stream.Changed();
    }
    // Flush counts the failed writes of earlier blocks too.
    return stream.Flush() == 0 ? runs : -1;
}

}  // namespace qv
