// A database against the task's layout: one case per mismatch, in the order the check decides.

#include "tables/unitdb/UnitLayoutCheck.h"
#include "tables/unitdb/tests/UnitDbFixture.h"

namespace qv {
namespace {

// Checks how a database file is compared with the layout the task expects, and what the user is
// told about a difference. Each case changes a copy of the expected fields or the code field
// count, writes a real file from it, opens that file again and passes it to
// CheckUnitDatabaseLayout. The result then goes to ReportLayoutMismatch, which must return true
// and stay silent only when nothing differs.
class UnitLayoutCheckTest : public test::UnitDbTest {};

TEST_F(UnitLayoutCheckTest, EachMismatchIsFoundAndNamed) {
    struct Case {
        const char* what;
        std::function<void(std::vector<FieldDescriptor>&, int&)> change;
        LayoutMismatch mismatch;
    };
    // Where two things differ, one answer is expected: a wrong code field count is reported ahead
    // of a wrong total, and a changed width in field 1 ahead of changed decimals in field 2.
    const Case cases[] = {
        {"as the task lays it out", [](auto&, int&) {}, LayoutMismatch::None},
        {"one field less", [](auto& f, int&) { f.pop_back(); }, LayoutMismatch::FieldCount},
        {"a code field more", [](auto&, int& codes) { ++codes; }, LayoutMismatch::CodeFieldCount},
        {"both counts differ", [](auto& f, int& codes) { f.pop_back(); ++codes; }, LayoutMismatch::CodeFieldCount},
        {"a value field's decimals", [](auto& f, int&) { f[4].Decimals = 5; }, LayoutMismatch::Decimals},
        {"a value field's type", [](auto& f, int&) { f[3].Type = kFieldScaled32; }, LayoutMismatch::Precision},
        {"a code field's width", [](auto& f, int&) { f[1].Width = 20; }, LayoutMismatch::CodeWidth},
        {"decimals decide before a later width",
         [](auto& f, int&) { f[1].Width = 20; f[2].Decimals = 7; }, LayoutMismatch::CodeWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<FieldDescriptor> fields = expected_;
        int codes = codeFields_;
        c.change(fields, codes);
        {
            // The record length is summed from the changed fields, because a new type or width
            // alters the bytes a record takes.
            int length = 0;
            for (const FieldDescriptor& field : fields) length += FieldByteCount(field.Type, field.Width);
            r_open file("ODD.043", kModeCreate, kRecordVersion, kTypePlain, length, Context().DataFolder);
            ASSERT_TRUE(file.IsOpen());
            ASSERT_GT(file.WriteFields(static_cast<int>(fields.size()), fields.data()), 0);
            // The code field count is kept in the file header and not in the descriptors, so it
            // can differ while the fields all match. The block then closes the file before it is
            // opened for the check.
            file.SetUserInt(kDatabaseCodeFieldsUserInt, codes);
        }
        r_open database("ODD.043", Context().DataFolder, kAccessUpdate);
        ASSERT_TRUE(database.IsOpen());
        const LayoutMismatch found = CheckUnitDatabaseLayout(database, expected_, codeFields_);
        EXPECT_EQ(found, c.mismatch);
        // The batch runs' message for it.
        test::MessageScript messages;
        messages.AcceptNotices();
        EXPECT_EQ(ReportLayoutMismatch(found, "ODD.043"), found == LayoutMismatch::None);
        if (found != LayoutMismatch::None) {
            ASSERT_EQ(messages.Shown().size(), 1U);
            EXPECT_EQ(messages.Shown()[0].Trimmed(), "ODD.043 -- " + LayoutMismatchText(found) + Gb(",请调整"));
            EXPECT_EQ(messages.Shown()[0].icon, ui::MessageIcon::Stop);
        }
    }
    EXPECT_EQ(text::ToUtf8(LayoutMismatchText(LayoutMismatch::Decimals)), "数椐库与参数小数位不对应");
    EXPECT_EQ(text::ToUtf8(LayoutMismatchText(LayoutMismatch::Precision)), "数椐库与参数精度不对应");
    EXPECT_EQ(text::ToUtf8(LayoutMismatchText(LayoutMismatch::CodeWidth)), "数椐库与参数代码宽度不对应");
    EXPECT_EQ(text::ToUtf8(LayoutMismatchText(LayoutMismatch::FieldCount)), "数椐库与参数不对应");
}

}  // namespace
}  // namespace qv
