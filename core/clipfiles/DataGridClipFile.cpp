#include "core/clipfiles/DataGridClipFile.h"

#include <cstdio>

#include "core/clipfiles/CellNumbers.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_fopen.h"

namespace qv {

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

std::optional<DataGridClip> ReadDataGridClip(const std::string& winPath) {
    r_fopen file;
    std::FILE* stream = file.Open(winPath, "", "rb");
    if (stream == nullptr) return std::nullopt;
    std::uint8_t header[kDataGridClipHeaderSize];
    if (std::fread(header, 1, sizeof header, stream) != sizeof header) return std::nullopt;
    DataGridClip block;
    block.rows = le::GetInt32(header);
    block.cols = le::GetInt32(header + 4);
    if (block.rows < 0 || block.cols < 0) return std::nullopt;
    // The counts are believed only as far as the file holds values for them.
    const long long count = static_cast<long long>(block.rows) * block.cols;
    const long long size = file.Length();
    if (size < 0 || count > (size - kDataGridClipHeaderSize) / kDataGridClipValueSize) return std::nullopt;
    block.values.reserve(static_cast<std::size_t>(count));
    std::uint8_t value[kDataGridClipValueSize];
    for (long long k = 0; k < count; ++k) {
        if (std::fread(value, 1, sizeof value, stream) != sizeof value) return std::nullopt;
        block.values.push_back(le::GetDouble(value));
    }
    return block;
}

double CellLeadingNumber(std::string_view text) {
    std::size_t end = 0;
    return LeadingCellNumber(text, end).value_or(0);
}

}  // namespace qv
