// Taking the code library out of a scrambled database: the code part of every record stored
// plain under the library's name, a stop or a failing disk leaving an old library as it was,
// and a missing database or a code-field count the database does not have.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/layout/CodeExtraction.h"
#include "core/layout/DatabaseLayout.h"
#include "core/messages/PageMessages.h"
#include "core/layout/tests/LayoutFixture.h"
#include "testing/RecordingProgress.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using test::kCode;

constexpr std::string_view kData = "C:\\T.QF3\\DATA\\";

FieldDescriptor Field(const char* name, std::uint8_t type, int width, int first) {
    FieldDescriptor field;
    field.SetName(name);
    field.Type = type;
    field.Width = static_cast<std::int16_t>(width);
    field.First = static_cast<std::uint16_t>(first);
    field.Last = static_cast<std::uint16_t>(first + FieldByteCount(type, width) - 1);
    return field;
}

class CodeExtractionTest : public test::LayoutFixture {
protected:
    // ABC.031: code fields Z1 (4 wide) and Z2 (2 wide), then a value; `codes` records.
    void WriteDatabase(const std::vector<std::string>& codes, int codeFields = 2, const char* name = "ABC.031") {
        std::vector<FieldDescriptor> fields{Field("Z1", kFieldText, 4, 1), Field("Z2", kFieldText, 2, 6),
                                            Field("V1", kFieldDouble, 12, 9)};
        r_open database(name, kModeCreate, kRecordVersion, kTypePlain, 16, kData);
        ASSERT_TRUE(database.IsOpen());
        ASSERT_NE(database.Key(), 0);  // databases in DATA are stored scrambled
        ASSERT_GT(database.WriteFields(3, fields.data()), 0);
        database.SetUserInt(kDatabaseCodeFieldsUserInt, codeFields);
        for (std::size_t i = 0; i < codes.size(); ++i) {
            std::array<char, 16> record{};
            std::copy(codes[i].begin(), codes[i].end(), record.begin());
            record[15] = 'V';
            ASSERT_EQ(database.WriteRecord(static_cast<std::int32_t>(i + 1), record.data()), 16);
        }
        ASSERT_EQ(database.Close(), 0);
    }
    // The records of a library as strings of its record length.
    static std::vector<std::string> Library(const char* name = "ABC.03C") {
        r_open library(name, kCode, kAccessRead);
        std::vector<std::string> records;
        if (!library.IsOpen()) return records;
        EXPECT_EQ(library.Key(), 0);
        for (std::int32_t n = 1; n <= library.RecordCount(); ++n) {
            std::string record(library.RecordLength(), '\0');
            EXPECT_EQ(library.ReadRecord(n, record.data()), library.RecordLength());
            records.push_back(record);
        }
        return records;
    }
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const test::ShownMessage& m : messages.Shown()) texts.push_back(text::ToUtf8(m.Trimmed()));
        return texts;
    }

    test::RecordingProgress progress;
};

const std::string kCodes1 = std::string("0001\0" "A\0\0", 8);
const std::string kCodes2 = std::string("0002\0" "BB\0", 8);

TEST_F(CodeExtractionTest, CodePartsOfEveryRecordStoredPlain) {
    WriteDatabase({kCodes1, kCodes2});
    EXPECT_EQ(CodeLibraryNameOf("ABC.031"), "ABC.03C");
    ASSERT_EQ(ExtractCodeLibrary("ABC.031", progress), 1);
    EXPECT_THAT(Library(), ElementsAre(kCodes1, kCodes2));
    r_open library("ABC.03C", kCode, kAccessRead);
    EXPECT_EQ(library.GetUserInt(1), 1);
    EXPECT_EQ(library.FieldCount(), 2);
    EXPECT_EQ(library.Header().FileType, 1);
    EXPECT_NE(machine.ReadFile("C:\\T.QF3\\CODE\\ABC.03C").find("0002"), std::string::npos);
    ASSERT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(text::ToUtf8(progress.starts[0].text), "正在产生代码库");
    EXPECT_EQ(progress.starts[0].total, 2);
    EXPECT_TRUE(progress.starts[0].canStop);
    EXPECT_EQ(progress.steps, 2);
    EXPECT_EQ(progress.ends, 1);
    EXPECT_THAT(Names(kCode), ElementsAre("ABC.03C"));
}

TEST_F(CodeExtractionTest, AStopLeavesNoNewLibraryAndAnOldOneAsItWas) {
    std::vector<std::string> many;
    for (int i = 0; i < 5000; ++i) many.push_back(kCodes2);
    WriteDatabase(many);
    progress.StopAfter(4000);
    EXPECT_EQ(ExtractCodeLibrary("ABC.031", progress), 1);
    EXPECT_TRUE(progress.stopped);
    EXPECT_TRUE(Names(kCode).empty());

    WriteDatabase({kCodes1}, 2, "ABC.032");
    ASSERT_EQ(ExtractCodeLibrary("ABC.032", progress), 1);
    const std::string old = machine.ReadFile("C:\\T.QF3\\CODE\\ABC.03C");
    progress.StopAfter(10);
    EXPECT_EQ(ExtractCodeLibrary("ABC.031", progress), 1);
    EXPECT_EQ(machine.ReadFile("C:\\T.QF3\\CODE\\ABC.03C"), old);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(CodeExtractionTest, MissingDatabaseOrCodeFieldsItDoesNotHave) {
    EXPECT_EQ(ExtractCodeLibrary("NONE.031", progress), 0);
    for (int codeFields : {0, 4, -1}) {
        WriteDatabase({kCodes1}, codeFields);
        EXPECT_EQ(ExtractCodeLibrary("ABC.031", progress), 0) << codeFields;
    }
    // A database whose fields were never written.
    {
        r_open database("ODD.031", kModeCreate, kRecordVersion, kTypePlain, 16, kData);
        database.SetUserInt(kDatabaseCodeFieldsUserInt, 1);
    }
    EXPECT_EQ(ExtractCodeLibrary("ODD.031", progress), 0);
    // A count of code fields the database cannot have, or descriptors never written, is damage
    // of that file, named; nobody is sent to delete it.
    const std::string abc = text::ToUtf8(FileDamagedText(std::string(kData) + "ABC.031"));
    EXPECT_THAT(Said(), ElementsAre("数据库[NONE.031]不存在", abc, abc, abc,
                                    text::ToUtf8(FileDamagedText(std::string(kData) + "ODD.031"))));
    EXPECT_TRUE(Names(kCode).empty());
}

TEST_F(CodeExtractionTest, ADatabaseShorterThanItsCountLeavesNoLibrary) {
    WriteDatabase({kCodes1, kCodes2});
    {
        r_open database("ABC.031", kData, kAccessUpdate);
        ASSERT_TRUE(database.IsOpen());
    }
    std::string bytes = machine.ReadFile("C:\\T.QF3\\DATA\\ABC.031");
    bytes[13] = '\x40';  // a record count of 64
    machine.WriteFile("C:\\T.QF3\\DATA\\ABC.031", bytes);
    EXPECT_EQ(ExtractCodeLibrary("ABC.031", progress), 0);
    EXPECT_THAT(Said(), ElementsAre(text::ToUtf8(FileDamagedText(std::string(kData) + "ABC.031"))));
    EXPECT_TRUE(Names(kCode).empty());
}

TEST_F(CodeExtractionTest, AFailingDiskLeavesTheOldLibraryWhole) {
    WriteDatabase({kCodes1}, 2, "ABC.032");
    ASSERT_EQ(ExtractCodeLibrary("ABC.032", progress), 1);
    const std::string old = machine.ReadFile("C:\\T.QF3\\CODE\\ABC.03C");
    WriteDatabase({kCodes1, kCodes2, kCodes2});
    for (files::FileOp op : {files::FileOp::Read, files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            messages.Clear();
            machine.WriteFile("C:\\T.QF3\\CODE\\ABC.03C", old);
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const int result = ExtractCodeLibrary("ABC.031", progress);
            const bool fired = files::FaultInjector::Count(op) >= nth;
            files::FaultInjector::Clear();
            if (!fired) break;
            if (result == 1) {
                // A fault the extraction survived (a header written again) gives the new library.
                EXPECT_THAT(Library(), ElementsAre(kCodes1, kCodes2, kCodes2));
                continue;
            }
            EXPECT_EQ(machine.ReadFile("C:\\T.QF3\\CODE\\ABC.03C"), old) << static_cast<int>(op) << " " << nth;
            // Named: the database for a read that failed, the library for a write.
            ASSERT_FALSE(messages.Shown().empty()) << static_cast<int>(op) << " " << nth;
            EXPECT_THAT(Said().front(), ::testing::HasSubstr(op == files::FileOp::Read ? "ABC.031" : "ABC.03C"))
                << static_cast<int>(op) << " " << nth;
        }
    }
    EXPECT_THAT(Names(kCode), ElementsAre("ABC.03C"));
}

}  // namespace
}  // namespace qv
