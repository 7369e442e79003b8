/*
 * Builds the rows that the basic-information preview prints, as fixed 66-byte records in a work
 * file that is created anew on each call. BasicInfoFields gives the byte positions both for
 * writing here and for whoever reads the file. For each code the name goes left, and the value,
 * with a looked-up meaning where one applies, goes right. A false return can leave a partly
 * written file behind.
 */
#include "printing/unitsheet/BasicInfoFile.h"

#include "core/context/TaskContext.h"
#include "core/layout/CodeLibrary.h"
#include "core/layout/FieldValue.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"

namespace orvenda {
namespace {

// First and Last are 1-based and span the width plus one byte for the terminator: "002" takes
// bytes 1 to 25, "003" bytes 26 to 66.
qv::FieldDescriptor TextField(std::string_view name, int width, int first) {
    qv::FieldDescriptor field;
    field.SetName(name);
    field.Type = qv::kFieldText;
    field.Width = static_cast<std::int16_t>(width);
    field.First = static_cast<std::uint16_t>(first);
    field.Last = static_cast<std::uint16_t>(first + width);
    return field;
}

}  // namespace

std::array<qv::FieldDescriptor, 2> BasicInfoFields() {
    return {TextField("002", kBasicInfoItemWidth, 1),
            TextField("003", kBasicInfoContentWidth, kBasicInfoItemWidth + 2)};
}

std::string BasicInfoWorkPath() { return qv::Context().CodeFolder + std::string(kBasicInfoWorkFile); }

bool WriteBasicInfoFile(const std::vector<qv::CodeStructureRecord>& codes, std::span<const std::uint8_t> record,
                        std::span<const qv::FieldDescriptor> fields, bool blank, std::string& meaningFault) {
    meaningFault.clear();
    qv::r_open file(kBasicInfoWorkFile, qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, kBasicInfoRecordLength,
                    qv::Context().CodeFolder);
    if (!file.IsOpen()) return false;
    const std::array<qv::FieldDescriptor, 2> layout = BasicInfoFields();
    std::array<std::uint8_t, kBasicInfoRecordLength> bytes{};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        // The buffer is reused, so without this a blank right column would repeat the text of the
        // row before.
        bytes.fill(0);
        const std::string item = qv::FormatText("%2d%s%s", k, qv::Gb("、").c_str(), codes[i].Name.c_str());
        qv::le::PutText(bytes.data() + layout[0].First - 1, kBasicInfoItemWidth + 1,
                        qv::text::CutAt(item, kBasicInfoItemWidth));
        if (!blank && i < fields.size()) {
            std::string content = qv::FieldTextAt(fields[i], record);
            if (codes[i].EnumerableDigits != 0 && k != 1) {
                std::string meaning;
                // Only a negative result is a fault. Otherwise an empty meaning is accepted, and
                // the row ends in a bare colon.
                const int looked = qv::LookupCodeMeaning(content, k, meaning);
                if (looked < 0) {
                    meaningFault = qv::CodeMeaningFaultText(k, looked);
                    return false;
                }
                content += ":" + meaning;
            }
            qv::le::PutText(bytes.data() + layout[1].First - 1, kBasicInfoContentWidth + 1,
                            qv::text::CutAt(content, kBasicInfoContentWidth));
        }
        if (file.WriteRecord(k, bytes.data()) != kBasicInfoRecordLength) return false;
    }
    // The close counts too, so a failure that shows only there still gives false.
    return file.Close() == 0;
}

}  // namespace orvenda
