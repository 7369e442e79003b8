// Damaged text files: unbalanced quotes, NUL bytes, split GB2312 characters, huge lines and
// numbers, no line end. No crash (the sanitizer build sees any overrun); an import either
// replaces the target with records whose texts end inside their fields, or leaves it as it was.

#include <algorithm>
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

// What an import of `text` should give, found the plain way: a byte at a time, a quote turns the
// quoted state, a line end outside quotes ends a line (a CR before it dropped, empty lines
// skipped), every line end counts, a last line without its end is at fault. The records in the
// order read, or the number of the line at fault.
struct Expected {
    test::Records records;
    long faultLine = 0;
};

Expected ReadPlainly(const std::string& text, const std::vector<FieldDescriptor>& fields) {
    Expected out;
    std::vector<std::uint8_t> record(fields.back().Last);
    bool quoted = false;
    long lines = 0;
    long line = 1;
    std::size_t start = 0;
    const auto take = [&](std::string_view piece) {
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        if (piece.empty()) return true;
        int item = 0;
        if (ParseTextLine(piece, fields, record, item) != TextLineError::None) {
            out.faultLine = line;
            return false;
        }
        out.records.push_back(record);
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == '\n') {
            ++lines;
            if (quoted) continue;
            if (!take(std::string_view(text).substr(start, i - start))) return out;
            start = i + 1;
            line = lines + 1;
        }
    }
    // A last line without its end is a cut file, refused at that line.
    std::string_view rest = std::string_view(text).substr(start);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\x1a')) rest.remove_suffix(1);
    if (quoted || !rest.empty()) out.faultLine = line;
    return out;
}

TEST(DatabaseTextFuzz, LinesAreFoundAsAByteAtATimeFindsThem) {
    test::MachineRoot machine;
    test::MakeUnitTaskCurrent(3);
    const std::vector<FieldDescriptor> fields =
        test::MakeFields({{kFieldText, 8}, {kFieldText, 30}, {kFieldScaled32, 0, 2}, {kFieldDouble, 0, 4}});
    const test::Records old = {test::MakeRecord(fields, {"OLD", "old"}, {1, 2})};
    test::WriteDatabase("F.043", fields, 2, old);
    // Mostly sound lines, with quoted items holding commas, quotes and line ends, CR LF and LF,
    // empty lines, and now and then a damaged item.
    const std::string items[] = {"A1", "b2", "\"x,y\"", "\"say \"\"hi\"\"\"", "\"two\nlines\"", "\"\"", "12.5", "-3",
                                 "", " 7 ", "+4.25", "zz", "\"open"};
    const std::string ends[] = {"\r\n", "\n", "\r\n\r\n", "\n\n"};
    std::mt19937 random(4118);
    test::MessageScript messages;
    messages.AcceptNotices();
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(round);
        std::string text;
        // Some texts run past a read of a megabyte or two, so lines and quotes cross reads.
        const std::size_t lines = round % 10 == 0 ? 120000 : 1 + random() % 30;
        const bool sound = round % 3 != 0;
        for (std::size_t l = 0; l < lines; ++l) {
            const int count = 1 + static_cast<int>(random() % 5);
            for (int i = 0; i < count; ++i) {
                if (i > 0) text += ',';
                const std::size_t pick = random() % std::size(items);
                text += sound && pick >= std::size(items) - 2 ? "1" : items[pick];
            }
            text += ends[random() % std::size(ends)];
        }
        if (random() % 4 == 0) text.resize(text.size() - 1 - random() % 3);  // no line end at the last
        const Expected expected = ReadPlainly(text, fields);
        machine.WriteFile(Context().TempFolder + "F.ASI", text);
        messages.Clear();
        NoProgress none;
        const TextRun run = ImportDatabaseText("F.ASI", Context().TempFolder, "F.043", Context().DataFolder, fields, 2, none);
        test::Records now = test::ReadDatabase("F.043");
        if (expected.faultLine != 0) {
            ASSERT_EQ(run, TextRun::Failed);
            ASSERT_EQ(now, old);
            ASSERT_EQ(messages.Shown().size(), 1U);
            const std::string said = messages.TextsUtf8().front();
            EXPECT_NE(said.find("第" + std::to_string(expected.faultLine) + "行"), std::string::npos) << said;
            continue;
        }
        if (expected.records.empty()) {
            EXPECT_EQ(run, TextRun::Failed);
            continue;
        }
        ASSERT_EQ(run, TextRun::Done);
        // The import sorts by main code; the records are the same ones.
        test::Records want = expected.records;
        std::sort(want.begin(), want.end());
        std::sort(now.begin(), now.end());
        ASSERT_EQ(now, want);
        test::WriteDatabase("F.043", fields, 2, old);
    }
}

}  // namespace
}  // namespace qv
