#include "core/clipfiles/DataGridClipFile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/store/RecordBytes.h"
#include "core/store/r_fopen.h"

namespace qv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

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
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') number += '-';
        ++i;
    }
    const std::size_t digitsFrom = i;
    while (i < text.size() && IsDigit(text[i])) number += text[i++];
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && IsDigit(text[i])) number += text[i++];
    }
    if (i - digitsFrom == 0 || (i - digitsFrom == 1 && number.back() == '.')) return 0;
    // An exponent counts only with at least one digit after its sign.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) exponent += text[j++];
            number += exponent;
        }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    return error == std::errc() && std::isfinite(value) ? value : 0;
}

}  // namespace qv
