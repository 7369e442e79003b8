/*
 * Turns a block of doubles into the bytes of the data grid clip and back. Writer and reader share
 * the little-endian helpers and the two size constants, so their layouts must change together.
 * ReadDataGridClip opens the file, leaves the parsing to ReadBlock, and afterwards asks the file
 * whether a read failed, since an empty result alone does not tell why.
 */
#include "core/clipfiles/DataGridClipFile.h"

#include "core/clipfiles/CellNumbers.h"
#include "platform/files/FileInfo.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_fopen.h"

namespace qv {

namespace {

// The block from an open file; nullopt when it is damaged or a read failed.
std::optional<DataGridClip> ReadBlock(r_fopen& file) {
    std::uint8_t header[kDataGridClipHeaderSize];
    if (file.Read(header, sizeof header) != static_cast<long>(sizeof header)) return std::nullopt;
    DataGridClip block;
    block.rows = le::GetInt32(header);
    block.cols = le::GetInt32(header + 4);
    if (block.rows < 0 || block.cols < 0) return std::nullopt;
    // The counts are believed only as far as the file holds values for them.
    const long long count = static_cast<long long>(block.rows) * block.cols;
    const long long size = file.Length();
    // This must come before reserve, or a false header could ask for a huge allocation. Dividing
    // the remaining bytes counts whole values only: a 2 by 3 block needs 6, so a file of 56 bytes
    // passes with (56 - 8) / 8 = 6 and one of 55 gives 5 and is refused.
    if (size < 0 || count > (size - kDataGridClipHeaderSize) / kDataGridClipValueSize) return std::nullopt;
    block.values.reserve(static_cast<std::size_t>(count));
    std::uint8_t value[kDataGridClipValueSize];
    for (long long k = 0; k < count; ++k) {
        if (file.Read(value, sizeof value) != static_cast<long>(sizeof value)) return std::nullopt;
        block.values.push_back(le::GetDouble(value));
    }
    return block;
}

}  // namespace

// The length follows from values, but the header takes rows and cols as given. The caller must
// keep values.size() equal to rows * cols for the block to read back.
std::string EncodeDataGridClip(const DataGridClip& block) {
    std::string bytes(kDataGridClipHeaderSize + block.values.size() * kDataGridClipValueSize, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
    le::PutInt32(out, block.rows);
    le::PutInt32(out + 4, block.cols);
    out += kDataGridClipHeaderSize;
    for (double v : block.values) {
        le::PutDouble(out, v);
        out += kDataGridClipValueSize;
    }
    return bytes;
}

std::optional<DataGridClip> ReadDataGridClip(const std::string& winPath, bool* unread, bool* damaged) {
    r_fopen file;
    if (unread != nullptr) *unread = false;
    if (damaged != nullptr) *damaged = false;
    if (!file.Open(winPath, "", "rb")) {
        // One there that did not open is no missing clip.
        if (unread != nullptr) *unread = !files::LookUpPath(winPath).Missing();
        return std::nullopt;
    }
    std::optional<DataGridClip> block = ReadBlock(file);
    if (unread != nullptr) *unread = file.ReadFailed();
    // No block without a failed read means the content is at fault, so unread and damaged are
    // never both set.
    if (damaged != nullptr) *damaged = !block && !file.ReadFailed();
    return file.ReadFailed() ? std::nullopt : block;
}

// A result of 0 can mean "0" or a text such as "abc"; use CellWholeNumber where the difference
// matters.
double CellLeadingNumber(std::string_view text) {
    std::size_t end = 0;
    return LeadingCellNumber(text, end).value_or(0);
}

}  // namespace qv
