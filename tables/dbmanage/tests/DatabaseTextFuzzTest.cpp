// Damaged text files: unbalanced quotes, NUL bytes, split GB2312 characters, huge lines and
// numbers, no line end. No crash (the sanitizer build sees any overrun); an import either
// replaces the target with records whose texts end inside their fields, or leaves it as it was.

#include <random>

#include <gtest/gtest.h>

#include "core/progress/Progress.h"
#include "core/text/FormatText.h"
#include "tables/dbmanage/DatabaseText.h"
#include "tables/dbmanage/tests/TextFixture.h"
#include "testing/MessageScript.h"

namespace qv {
namespace {

TEST(DatabaseTextFuzz, DamagedTextFiles) {
    test::MachineRoot machine;
    test::MakeUnitTaskCurrent(3);
    const std::vector<FieldDescriptor> fields =
        test::MakeFields({{kFieldText, 8}, {kFieldText, 12}, {kFieldScaled32, 0, 2}, {kFieldDouble, 0, 4}});
    const test::Records old = {test::MakeRecord(fields, {"OLD", "old"}, {1, 2})};
    test::WriteDatabase("F.043", fields, 2, old);
    const std::string pieces[] = {"A1", ",", "\"", "\"\"", "\r\n", "\n", "\r", std::string(1, '\0'), Gb("某厂"), "\xB1",
                                  "\xFE", "12.5", "-3", "1e308", "99999999999999999999", std::string(70000, '9'),
                                  std::string(100000, 'x'), " ", "+", "."};
    std::mt19937 random(4117);
    test::MessageScript messages;
    messages.AcceptNotices();
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            const std::string& piece = pieces[random() % std::size(pieces)];
            text += piece.size() > 1000 && random() % 4 != 0 ? piece.substr(0, 50) : piece;
        }
        machine.WriteFile(Context().TempFolder + "F.ASI", text);
        NoProgress none;
        const TextRun run = ImportDatabaseText("F.ASI", Context().TempFolder, "F.043", Context().DataFolder, fields, 2, none);
        const test::Records now = test::ReadDatabase("F.043");
        if (run != TextRun::Done) {
            ASSERT_EQ(now, old) << round;
            continue;
        }
        for (const auto& record : now) {
            ASSERT_EQ(record.size(), fields.back().Last);
        }
        test::WriteDatabase("F.043", fields, 2, old);
    }
}

}  // namespace
}  // namespace qv
