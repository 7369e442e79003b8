/*
 * Names the aggregation files and writes floating tables as record files. The four public writers
 * all end in WriteFloatingPieces, which checks its arguments, then fills the work file of a
 * ReplaceFile with header integers and records and closes it. The WriteFloatingTableFile forms own
 * that ReplaceFile and commit it after a successful write; the WriteFloatingTableWork forms leave
 * the commit to their caller.
 */
#include "core/layout/AggregationFiles.h"

#include <algorithm>

#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

namespace {

constexpr int kMaxAggTables = 26;
constexpr int kMaxUnit = 999;
constexpr int kMaxPeriod = 12;
constexpr std::size_t kFloatingWriteBlockBytes = 1 << 20;

}  // namespace

char AggTableLetter(int n) { return n >= 1 && n <= kMaxAggTables ? static_cast<char>('A' + n - 1) : 0; }

std::string AggValueFileName(int period, char letter) {
    return period == 0 ? FormatText("HZBDATA.%c", letter) : FormatText("HZBDATA.%02d%c", period, letter);
}

std::string FloatingTableFileName(char type, int unit, int period, char letter) {
    // The ranges also keep the name's shape: a unit fills exactly three digits and a period two.
    if ((type != 'F' && type != 'C') || unit < 1 || unit > kMaxUnit || period < 0 || period > kMaxPeriod) return {};
    return period == 0 ? FormatText("HZB%c%03d.%c", type, unit, letter)
                       : FormatText("HZB%c%03d.%02d%c", type, unit, period, letter);
}

std::array<std::int32_t, 4> FloatingTableUserInts(char type, int values) {
    // Element i is header integer i + 1: type 'C' with 12 values gives {0, 12, 0, 0}, type 'F'
    // gives {0, 0, 12, 0}.
    return {0, type == 'C' ? values : 0, type == 'F' ? values : 0, 0};
}

namespace {

// Writes the records of `pieces` (`stride` bytes apart in each) as one floating table file into
// the work file of `replace`, closed but not put in place.
bool WriteFloatingPieces(files::ReplaceFile& replace, char type, int values,
                         std::span<const std::span<const std::uint8_t>> pieces, std::size_t stride) {
    const int length = FloatingTableLayout::RecordLength(values);
    // The limit works out at (65535 - 65) / 8 = 8183 values, a record of 65529 bytes. Past this
    // test stride is at least 73, so the remainder below never divides by zero.
    if ((type != 'F' && type != 'C') || values < 1 || values > FloatingTableLayout::kMaxValues ||
        stride < static_cast<std::size_t>(length)) {
        return false;
    }
    for (const auto& piece : pieces) {
        // Every piece is checked before the work file is created. An empty piece passes and adds
        // no records.
        if (piece.size() % stride != 0) return false;
    }
    {
        r_open out(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, length, "");
        if (!out.IsOpen()) return false;
        const std::array<std::int32_t, 4> userInts = FloatingTableUserInts(type, values);
        for (int n = 1; n <= 4; ++n) {
            if (out.SetUserInt(n, userInts[static_cast<std::size_t>(n - 1)]) == 0) return false;
        }
        // The count runs on across pieces: after a first piece of 3 records the second starts at
        // record 4.
        std::int32_t n = 0;  // records written
        for (const auto& records : pieces) {
            if (stride == static_cast<std::size_t>(length)) {
                // Records lying one after the other go out in blocks of about a megabyte.
                const auto perBlock = static_cast<std::int32_t>(std::max<std::size_t>(1, kFloatingWriteBlockBytes / stride));
                // With one value a record has 73 bytes, so a block takes 1048576 / 73 = 14364
                // records.
                const auto total = static_cast<std::int32_t>(records.size() / stride);
                for (std::int32_t done = 0; done < total;) {
                    const std::int32_t k = std::min(perBlock, total - done);
                    if (out.WriteRecords(n + 1, records.data() + static_cast<std::size_t>(done) * stride, k) != k) return false;
                    done += k;
                    n += k;
                }
            } else {
                for (std::size_t at = 0; at < records.size(); at += stride) {
                    // WriteRecord answers with bytes, WriteRecords above with records, hence the
                    // different comparisons. The bytes between length and stride are skipped.
                    if (out.WriteRecord(++n, records.data() + at) != length) return false;
                }
            }
        }
        // Closing can fail too, and then the caller must not commit.
        if (out.Close() != 0) return false;
    }
    return true;
}

}  // namespace

bool WriteFloatingTableFile(std::string_view name, std::string_view folder, char type, int values,
                            std::span<const std::uint8_t> records, std::size_t stride) {
    files::ReplaceFile replace(files::JoinWindowsPath(folder, name));
    // The single run of records is passed as a list of one piece. Commit is reached only after a
    // full write.
    return WriteFloatingPieces(replace, type, values, std::span(&records, 1), stride) && replace.Commit();
}

bool WriteFloatingTableWork(files::ReplaceFile& replace, char type, int values, std::span<const std::uint8_t> records,
                            std::size_t stride) {
    return WriteFloatingPieces(replace, type, values, std::span(&records, 1), stride);
}

bool WriteFloatingTableWork(files::ReplaceFile& replace, char type, int values,
                            std::span<const std::span<const std::uint8_t>> pieces) {
    // The stride equals the record length, so pieces always take the block path.
    return WriteFloatingPieces(replace, type, values, pieces,
                               static_cast<std::size_t>(FloatingTableLayout::RecordLength(values)));
}

bool WriteFloatingTableFile(std::string_view name, std::string_view folder, char type, int values,
                            std::span<const std::span<const std::uint8_t>> pieces) {
    files::ReplaceFile replace(files::JoinWindowsPath(folder, name));
    return WriteFloatingTableWork(replace, type, values, pieces) && replace.Commit();
}

}  // namespace qv
