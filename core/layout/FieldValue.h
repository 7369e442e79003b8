#pragma once
// Numbers in database records: reading a field as a double, and storing a value with the
// system's rounding.

#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>

#include "platform/text/RecordBytes.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

// floor(value x 10^d + 0.5001) / 10^d: the rounding every stored value goes through. The added
// 0.5001 makes halves round up even when the binary value lies just below the half, and for
// negative values too (-2.5 becomes -2).
double RoundToDecimals(double value, int decimals);

// 10^decimals, from a table for the decimals that fields have (the same exact doubles that pow
// gives): reading values is the hot path of every run over a database.
inline double PowerOfTen(int decimals) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return decimals >= 0 && decimals < static_cast<int>(std::size(kPowers)) ? kPowers[decimals]
                                                                            : std::pow(10.0, decimals);
}

// Whether a value field's bytes lie within a record of `length` bytes: its first and last byte,
// and the 4 bytes a scaled field reads (8 for every other).
inline bool ValueFieldInside(const FieldDescriptor& field, std::size_t length) {
    const std::size_t need = field.Type == kFieldScaled32 ? 4 : 8;
    return field.First >= 1 && field.Last >= field.First && field.Last <= length && field.First - 1U + need <= length;
}

// The value of one field of the record, read as GetFieldValue reads field k; 0 when the field's
// bytes lie outside the record.
inline double FieldValueAt(const FieldDescriptor& field, std::span<const std::uint8_t> record) {
    if (!ValueFieldInside(field, record.size())) return 0.0;
    const bool scaled = field.Type == kFieldScaled32;
    const std::uint8_t* bytes = record.data() + (field.First - 1U);
    if (!scaled) {
        return le::GetDouble(bytes);
    }
    const double number = le::GetInt32(bytes);
    return field.Decimals > 0 ? number / PowerOfTen(field.Decimals) : number;
}

// Field k (from 1) of the record: a type-5 field is the 32-bit integer divided by 10^decimals
// (when decimals is above 0); every other type is read as a double at the field's first byte.
// 0 when k or the field's bytes lie outside the descriptors or the record.
double GetFieldValue(int k, std::span<const FieldDescriptor> fields, std::span<const std::uint8_t> record);

// The text of a text field of the record: from its first byte (the record's first when First is
// 0) up to its zero, never past the field's last byte (its width and zero when Last is not set)
// nor the record's end.
std::string FieldTextAt(const FieldDescriptor& field, std::span<const std::uint8_t> record);

// Rounds the value to the field's decimals and stores it into field k: type 5 as the scaled
// 32-bit integer, every other type as a double. 1 when stored; 0, the record unchanged, when the
// value is not finite, does not fit a type-5 field, or the field's bytes cannot hold it.
int SetFieldValue(int k, double value, std::span<const FieldDescriptor> fields, std::span<std::uint8_t> record);

// The 32-bit integer a type-5 field of `decimals` stores `value` as, rounded as SetFieldValue
// rounds it; nullopt when it does not fit (or is not finite).
std::optional<std::int32_t> ScaledFieldInteger(double value, int decimals);
// The largest (or, without `largest`, the smallest) value a type-5 field of `decimals` holds.
double ScaledFieldLimit(int decimals, bool largest);
// Why a type-5 field of `decimals` cannot hold `value` (GB2312): "数值太大,该栏最大为<limit>", or
// for a value below zero "数值太小,该栏最小为<limit>".
std::string ScaledFieldRefusal(double value, int decimals);

}  // namespace qv
