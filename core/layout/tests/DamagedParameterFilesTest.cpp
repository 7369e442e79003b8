// The damaged table directories and header item files of tests/corpus, each put in place of one
// file of a sound task and replayed through the database layout: a layout of the sound part, or
// the refusal with its message (a file that is damaged named as such, never taken for missing
// or incomplete parameters); never a field outside the record.

#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>

#include "core/layout/DatabaseLayout.h"
#include "core/layout/TableHeaders.h"
#include "core/layout/tests/LayoutFixture.h"
#include "platform/text/Gb2312.h"
#include "testing/DamagedFiles.h"

namespace qv {
namespace {

using test::kPara;

class DamagedParameterFilesTest : public test::LayoutFixture {
protected:
    // Two code fields; table A: 3 rows (one a caption row) and 2 value columns beside a label
    // column; table B not defined; table C: 1 row, 1 column. 2 + 2 x 2 + 1 = 7 fields.
    void SetUp() override {
        LayoutFixture::SetUp();
        WriteCodeStructure({6, 10});
        WriteTables({Table(3, 2), Table(0, 0, 0), Table(1, 1)});
        WriteColumns('A', {Column('Z'), Column('N', 2), Column('F', 0)});
        WriteRows('A', {Row("1", 0, 0), Row("0", 0, 0), Row("3", 3, 2)});
        WriteColumns('C', {Column('N', 1)});
        WriteRows('C', {Row("1", 0, 1)});
    }

    // Puts each file of the corpus at `winPath`, counts and lays the database out. builds-N-: N
    // fields back to back and nothing said; refused-: no fields and `refusal(name)` (UTF-8) said
    // once.
    template <typename Refusal>
    void Replay(std::string_view format, const std::string& winPath, Refusal refusal) {
        const std::string label = Gb("当前任务");
        for (const test::DamagedFile& file : test::DamagedFiles(format)) {
            SCOPED_TRACE(file.name);
            machine.WriteFile(winPath, file.bytes);
            messages.Clear();
            const int counted = CountDatabaseFields(kLayoutWhole, label);
            std::vector<FieldDescriptor> fields(static_cast<std::size_t>(counted));
            // As the callers do: no layout is built once the count refused.
            const int built = counted > 0 ? BuildDatabaseFields(kLayoutWhole, fields, false, label) : 0;
            r_open directory(kBaseTableDirectory, kPara, kAccessRead);
            TableParamRecord tableA;
            (void)ReadTableParams(directory, 1, tableA);  // a damaged directory may not read: tableA is blank then
            const int complete = TableHeadersComplete(kTableKindBase, 1, tableA);
            EXPECT_TRUE(complete == 0 || complete == 1);
            if (file.name.starts_with("refused-")) {
                EXPECT_EQ(built, 0);
                ASSERT_EQ(messages.Shown().size(), 1u);
                EXPECT_EQ(text::ToUtf8(messages.Shown()[0].Trimmed()), refusal(file.name));
                continue;
            }
            ASSERT_TRUE(file.name.starts_with("builds-"));
            EXPECT_EQ(built, std::stoi(file.name.substr(7)));
            EXPECT_LE(built, counted);
            EXPECT_TRUE(messages.Shown().empty());
            std::size_t next = 1;
            for (int f = 0; f < built; ++f) {
                EXPECT_EQ(fields[f].First, next) << f;
                EXPECT_GE(fields[f].Last, fields[f].First) << f;
                next = fields[f].Last + 1u;
            }
            EXPECT_LE(next - 1, 65535u);
        }
    }
};

// A file that is not what its kind must be is named as damaged; one that is sound but lacks
// what the task needs is the task's refusal.
std::string Damaged(const std::string& winPath) { return "(" + text::ToUtf8(winPath) + ")文件已损坏"; }

TEST_F(DamagedParameterFilesTest, TableDirectories) {
    const std::string path = std::string(kPara) + std::string(kBaseTableDirectory);
    Replay("table-directory", path, [&](const std::string& name) {
        if (name == "refused-no-base-tables-no-records.FHB") return std::string("当前任务没有基层报表参数");
        for (const char* damage : {"refused-no-base-tables", "record-length", "record-cut", "count-beyond-the-file", "count-huge"}) {
            if (name.find(damage) != std::string::npos) return Damaged(path);
        }
        const char letter = static_cast<char>(name[std::string_view("refused-table-").size()] - 'a' + 'A');
        return std::string("当前任务(") + letter + ")表报表参数不全";
    });
}

TEST_F(DamagedParameterFilesTest, ColumnHeaders) {
    const std::string path = std::string(kPara) + BaseColumnHeaderName("04", 'A');
    Replay("column-header", path, [&](const std::string&) { return Damaged(path); });
}

TEST_F(DamagedParameterFilesTest, RowHeaders) {
    const std::string path = std::string(kPara) + BaseRowHeaderName("04", 'A');
    Replay("row-header", path, [&](const std::string&) { return Damaged(path); });
}

}  // namespace
}  // namespace qv
