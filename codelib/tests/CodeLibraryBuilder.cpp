/*
 * Builds record files from plain field widths and reads them back as strings through the field
 * table stored in the file, so a test can check a library without a layout object. Writer and
 * reader fall back to the same unit-task folder when no folder is given, which lets them be used
 * as a pair. The rule compiler needs a code structure that loads before it can compile and write
 * its file.
 */
#include "codelib/tests/CodeLibraryBuilder.h"

#include <cstring>

#include <gtest/gtest.h>

#include "codelib/CodeAuditFiles.h"
#include "core/evaluator/FormulaText.h"
#include "core/formula/cffx.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::test {

void WriteCodeLibrary(std::string_view name, const std::vector<int>& widths, const std::vector<CodeUnit>& units,
                      std::string_view folder) {
    std::vector<FieldDescriptor> fields;
    int length = 0;
    for (std::size_t k = 0; k < widths.size(); ++k) {
        FieldDescriptor field;
        field.SetName(FormatText("Z%zu", k + 1));
        field.Type = kFieldText;
        field.Width = static_cast<std::uint8_t>(widths[k]);
        // Each field takes its width plus one byte for a closing zero: widths {6, 10, 2} give
        // records of 7 + 11 + 3 = 21 bytes.
        length += widths[k] + 1;
        fields.push_back(field);
    }
    r_open file(name, kModeCreate, kRecordVersion, kTypePlain, length, folder.empty() ? kUnitTaskCode : folder);
    ASSERT_TRUE(file.IsOpen()) << name;
    ASSERT_TRUE(file.WriteFields(static_cast<int>(fields.size()), fields.data()));
    std::int32_t n = 0;
    for (const CodeUnit& unit : units) {
        std::vector<std::uint8_t> record(static_cast<std::size_t>(length), 0);
        int at = 0;
        for (std::size_t k = 0; k < widths.size(); ++k) {
            if (k < unit.size()) {
                // The copy stops at the width, so the zero after it survives a text that is too
                // long. A unit with fewer texts than widths leaves its later fields zero.
                std::memcpy(record.data() + at, unit[k].data(), std::min<std::size_t>(unit[k].size(), widths[k]));
            }
            at += widths[k] + 1;
        }
        ASSERT_EQ(file.WriteRecord(++n, record.data()), length);
    }
    file.Close();
}

void WriteCompiledCodeRules(const std::vector<FormulaParts>& rules) {
    cffx cx;
    ASSERT_EQ(cx.LoadCodeStructure(true), 1);
    std::vector<FormulaParts> compiled;
    const auto compile = [&cx](std::string& source, std::string& out) {
        return cx.CompileFormula(source, out, kConditionFormula) == 1;
    };
    ASSERT_EQ(CompiledCodeAuditFile::Build(rules, compile, compiled), 0);
    ASSERT_TRUE(CompiledCodeAuditFile::Write(compiled));
}

std::vector<CodeUnit> ReadCodeLibrary(std::string_view name, std::string_view folder) {
    std::vector<CodeUnit> units;
    r_open file(name, folder.empty() ? kUnitTaskCode : folder, kAccessRead);
    // A library that does not open gives the same empty list as one without records.
    if (!file.IsOpen()) return units;
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(file.FieldCount()));
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
    // function returns one.
    if (!fields.empty()) EXPECT_EQ(file.ReadFields(fields.data()), file.FieldCount());
    std::vector<std::uint8_t> record(file.RecordLength());
    for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
        EXPECT_EQ(file.ReadRecord(n, record.data()), file.RecordLength());
        CodeUnit& unit = units.emplace_back();
        for (const FieldDescriptor& field : fields) {
            std::string_view text;
            RecordText(record, field.First, field.Last, text);
            unit.emplace_back(text);
        }
    }
    return units;
}

}  // namespace qv::test
