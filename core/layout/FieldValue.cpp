/*
 * Reads and writes numbers and text in the raw bytes of a database record, at places given by
 * descriptors that count bytes from 1. SetFieldValue has FieldBytes check the bounds, then rounds,
 * either directly for a double or through ScaledFieldInteger for a type-5 field. The bytes are
 * stored as the last step, so a refused value leaves the record as it was.
 */
#include "core/layout/FieldValue.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/text/RecordBytes.h"

namespace qv {

namespace {

// The excess over one half absorbs binary error: 1.005 x 100 comes out just below 100.5, and
// adding 0.5 would floor to 100, while 0.5001 gives 101.
constexpr double kHalfUp = 0.5001;
constexpr std::size_t kDoubleBytes = 8;
constexpr std::size_t kScaledBytes = 4;

// The field's bytes in the record when field k exists and they lie inside the record and hold
// at least `need` bytes; empty otherwise.
std::span<const std::uint8_t> FieldBytes(int k, std::span<const FieldDescriptor> fields,
                                         std::span<const std::uint8_t> record, std::size_t need,
                                         bool wholeField) {
    if (k < 1 || static_cast<std::size_t>(k) > fields.size()) {
        return {};
    }
    const FieldDescriptor& field = fields[static_cast<std::size_t>(k - 1)];
    if (field.First < 1 || field.Last < field.First || field.Last > record.size()) {
        return {};
    }
    const std::size_t start = field.First - 1U;
    // With wholeField the size comes from the descriptor, so a field too short for its value is
    // refused: First 5 and Last 8 give 4 bytes, enough for a scaled integer but not for a double.
    const std::size_t size = wholeField ? field.Last - start : need;
    if (size < need || start + size > record.size()) {
        return {};
    }
    return record.subspan(start, size);
}

}  // namespace

std::string FieldTextAt(const FieldDescriptor& field, std::span<const std::uint8_t> record) {
    const std::size_t first = field.First == 0 ? 0 : field.First - 1U;
    // Without a usable Last the end is the width plus one byte for the zero: First 11 and Width 8
    // read from index 10 up to, not including, 19. The next line cuts this at the record's end,
    // and a start past that end gives an empty text.
    std::size_t last = field.Last >= field.First && field.Last > 0 ? field.Last : first + field.Width + 1U;
    last = std::min<std::size_t>(last, record.size());
    std::string text;
    for (std::size_t i = first; i < last && record[i] != 0; ++i) {
        text.push_back(static_cast<char>(record[i]));
    }
    return text;
}

double RoundToDecimals(double value, int decimals) {
    const double scale = PowerOfTen(decimals);
    return std::floor(value * scale + kHalfUp) / scale;
}

double GetFieldValue(int k, std::span<const FieldDescriptor> fields, std::span<const std::uint8_t> record) {
    if (k < 1 || static_cast<std::size_t>(k) > fields.size()) {
        return 0.0;
    }
    return FieldValueAt(fields[static_cast<std::size_t>(k - 1)], record);
}

int SetFieldValue(int k, double value, std::span<const FieldDescriptor> fields, std::span<std::uint8_t> record) {
    if (!std::isfinite(value) || k < 1 || static_cast<std::size_t>(k) > fields.size()) {
        return 0;
    }
    const FieldDescriptor& field = fields[static_cast<std::size_t>(k - 1)];
    const bool scaled = field.Type == kFieldScaled32;
    // Never write beyond the field itself.
    const auto bytes = FieldBytes(k, fields, record, scaled ? kScaledBytes : kDoubleBytes, true);
    if (bytes.empty()) {
        return 0;
    }
    // FieldBytes returns a read-only view, so its offset is applied again to the writable record.
    std::uint8_t* out = record.data() + (bytes.data() - record.data());
    if (!scaled) {
        const double rounded = RoundToDecimals(value, field.Decimals);
        // A finite value can still overflow when multiplied by the power of ten.
        if (!std::isfinite(rounded)) {
            return 0;
        }
        le::PutDouble(out, rounded);
        return 1;
    }
    const std::optional<std::int32_t> stored = ScaledFieldInteger(value, field.Decimals);
    if (!stored) {
        return 0;
    }
    le::PutInt32(out, *stored);
    return 1;
}

std::optional<std::int32_t> ScaledFieldInteger(double value, int decimals) {
    const double rounded = RoundToDecimals(value, decimals);
    if (!std::isfinite(rounded)) {
        return std::nullopt;
    }
    // Multiplying the rounded value back may land just under the whole number: 0.29 x 100 gives
    // 28.999..., which floor alone would make 28; the added half restores 29.
    const double scaled =
        decimals > 0 ? std::floor(rounded * PowerOfTen(decimals) + kHalfUp) : std::floor(rounded + kHalfUp);
    // Checked before the cast, because converting a double outside the int32 range is undefined.
    if (!(scaled >= std::numeric_limits<std::int32_t>::min() && scaled <= std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(scaled);
}

// With 2 decimals the limits are 21474836.47 and -21474836.48.
double ScaledFieldLimit(int decimals, bool largest) {
    const double limit = largest ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
    return decimals > 0 ? limit / PowerOfTen(decimals) : limit;
}

std::string ScaledFieldRefusal(double value, int decimals) {
    const bool large = value > 0;
    return FormatText(Gb(large ? "数值太大,该栏最大为%.*f" : "数值太小,该栏最小为%.*f").c_str(), std::max(decimals, 0),
                      ScaledFieldLimit(decimals, large));
}

}  // namespace qv
