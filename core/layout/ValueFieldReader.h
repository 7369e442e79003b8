#pragma once
// Value fields resolved once for a run over records of one length: where each lies and how it is
// read, so that the run's inner loop does one load and at most one division a value. Every value
// equals what FieldValueAt gives for the same field and record.

#include <cstdint>
#include <span>
#include <vector>

#include "core/layout/FieldValue.h"
#include "core/store/RecordFileFormat.h"
#include "platform/text/RecordBytes.h"

namespace qv {

class ValueFieldReader {
public:
    // The fields, in order, for records of `recordLength` bytes.
    ValueFieldReader(std::span<const FieldDescriptor> fields, std::size_t recordLength) : length_(recordLength) {
        fields_.reserve(fields.size());
        for (const FieldDescriptor& field : fields) {
            Resolved resolved;
            if (ValueFieldInside(field, recordLength)) {
                const bool scaled = field.Type == kFieldScaled32;
                resolved.Offset = field.First - 1U;
                resolved.How = scaled ? Reading::Scaled : Reading::Double;
                // Dividing by 1 gives the integer itself, as FieldValueAt's undivided branch does.
                resolved.Divisor = scaled && field.Decimals > 0 ? PowerOfTen(field.Decimals) : 1.0;
            }
            fields_.push_back(resolved);
        }
    }

    std::size_t RecordLength() const { return length_; }
    std::size_t Count() const { return fields_.size(); }

    // Value i (from 0) of a record of RecordLength() bytes.
    double Value(std::size_t i, const std::uint8_t* record) const { return Read(fields_[i], record); }

    // Adds every field's value of the record to sums[0..Count()), in order. A record of another
    // length goes through the general reader.
    void AddTo(double* sums, std::span<const std::uint8_t> record, std::span<const FieldDescriptor> fields) const {
        if (record.size() != length_) {
            for (const FieldDescriptor& field : fields) *sums++ += FieldValueAt(field, record);
            return;
        }
        const std::uint8_t* bytes = record.data();
        for (const Resolved& field : fields_) *sums++ += Read(field, bytes);
    }

private:
    enum class Reading : std::uint8_t { Outside, Double, Scaled };
    struct Resolved {
        std::uint32_t Offset = 0;
        Reading How = Reading::Outside;
        double Divisor = 1.0;
    };

    static double Read(const Resolved& field, const std::uint8_t* record) {
        const std::uint8_t* at = record + field.Offset;
        if (field.How == Reading::Scaled) return le::GetInt32(at) / field.Divisor;
        if (field.How == Reading::Double) return le::LoadDouble(at);
        return 0.0;
    }

    std::size_t length_;
    std::vector<Resolved> fields_;
};

}  // namespace qv
