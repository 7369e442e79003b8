#pragma once
// Numbers in database records: reading a field as a double, and storing a value with the
// system's rounding.

#include <cstdint>
#include <span>

#include "core/store/RecordFileFormat.h"

namespace qv {

// floor(value x 10^d + 0.5001) / 10^d: the rounding every stored value goes through. The added
// 0.5001 makes halves round up even when the binary value lies just below the half, and for
// negative values too (-2.5 becomes -2).
double RoundToDecimals(double value, int decimals);

// Field k (from 1) of the record: a type-5 field is the 32-bit integer divided by 10^decimals
// (when decimals is above 0); every other type is read as a double at the field's first byte.
// 0 when k or the field's bytes lie outside the descriptors or the record.
double GetFieldValue(int k, std::span<const FieldDescriptor> fields, std::span<const std::uint8_t> record);

// Rounds the value to the field's decimals and stores it into field k: type 5 as the scaled
// 32-bit integer, every other type as a double. 1 when stored; 0, the record unchanged, when the
// value is not finite, does not fit a type-5 field, or the field's bytes cannot hold it.
int SetFieldValue(int k, double value, std::span<const FieldDescriptor> fields, std::span<std::uint8_t> record);

}  // namespace qv
