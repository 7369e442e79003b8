// The print-format checks: items normalised, the first faulty row named with its message, the
// level rules of the code table's header.

#include "codelib/PrintFormatCheck.h"
#include "codelib/tests/CodeLibraryFixture.h"

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"

namespace qv {
namespace {


// Z1 6 wide, 2 enumerable; Z2 20, none; Z3 2, 2.
std::vector<CodeStructureRecord> Structure() {
    // The second field is left without enumerable digits on purpose: $Z3 then passes as a meaning
    // reference while $Z2 is faulted for having no meaning texts.
    std::vector<CodeStructureRecord> fields(3);
    fields[0].Width = 6;
    fields[0].EnumerableDigits = 2;
    fields[1].Width = 20;
    fields[2].Width = 2;
    fields[2].EnumerableDigits = 2;
    return fields;
}

// Row 0 with an empty message stands for an accepted format; otherwise the row counts from 1.
struct Case {
    const char* name;
    std::vector<PrintLayoutItem> items;
    int row;
    const char* message;
};

TEST(PrintFormatCheckTest, CodePrintFormatFaultsNameTheirRow) {
    // A 'Z' item heads a group and needs items one level below it: with two level 2 items it
    // passes, but followed by another level 1 item, or by nothing, the head's own row is at fault.
    // Among the contents, R$(Z1,7) fails because Z1 is 6 wide, and Z4 because three fields are
    // saved.
    const Case cases[] = {
        {"title and a column", {test::LayoutItem("表", 0, 'T', 0), test::LayoutItem("代码", 1, 'C', 9, "z 1")}, 0, ""},
        {"group with two below, then level 1",
         {test::LayoutItem("企业", 1, 'Z', 0), test::LayoutItem("代码", 2, 'C', 6, "Z1"), test::LayoutItem("名称", 2, 'C', 20, "Z2"), test::LayoutItem("类", 1, 'C', 4, "$Z3")},
         0, ""},
        {"group head followed by level 1", {test::LayoutItem("企业", 1, 'Z', 0), test::LayoutItem("代码", 1, 'C', 6, "Z1")}, 1, "第(1)行属性/层次/错"},
        {"group head last", {test::LayoutItem("代码", 1, 'C', 6, "Z1"), test::LayoutItem("企业", 1, 'Z', 0)}, 2, "第(2)行属性/层次/错"},
        {"empty content", {test::LayoutItem("代码", 1, 'C', 6, "")}, 1, "第(1)打印内容错"},
        {"M$ is no reference here", {test::LayoutItem("代码", 1, 'C', 6, "M$(Z1,2,3)")}, 1, "第(1)打印内容错"},
        {"meaning of a field without", {test::LayoutItem("名称", 1, 'C', 6, "$Z2")}, 1, "第(1)行说明的含义文字不存在"},
        {"L$ without comma", {test::LayoutItem("x", 1, 'C', 6, "L$(Z1)")}, 1, "第(1)打印内容错"},
        {"L$ of 0", {test::LayoutItem("x", 1, 'C', 6, "L$(Z1,0)")}, 1, "第(1)打印内容错"},
        {"R$ wider than the field", {test::LayoutItem("x", 1, 'C', 6, "R$(Z1,7)")}, 1, "第(1)打印内容错"},
        {"field beyond the saved structure", {test::LayoutItem("x", 1, 'C', 6, "Z4")}, 1, "第(1)行栏目文字错"},
        {"level above 20", {test::LayoutItem("x", 21, 'C', 6, "Z1")}, 1, "第(1)行层次错"},
        {"letter", {test::LayoutItem("x", 1, 'N', 6, "Z1")}, 1, "第(1)行属性错"},
        {"first item below level 1", {test::LayoutItem("x", 2, 'C', 6, "Z1")}, 1, "第(1)行属性/层次/错"},
    };
    for (const Case& c : cases) {
        // The check rewrites the items it is given, so it works on a copy and the table stays
        // constant.
        std::vector<PrintLayoutItem> items = c.items;
        const FormatFault fault = CheckCodePrintFormat(items, 3, Structure());
        EXPECT_EQ(fault.Row, c.row) << c.name;
        EXPECT_EQ(text::ToUtf8(fault.Message), c.message) << c.name;
    }
}

TEST(PrintFormatCheckTest, CodePrintFormatIsNormalised) {
    // Lower-case letters, an odd width, an empty name and a blank inside the content are put in
    // together, to be corrected in one pass.
    std::vector<PrintLayoutItem> items = {test::LayoutItem("表", 0, 't', 0), test::LayoutItem("", 1, 'w', 9, "l$(z1, 2)")};
    ASSERT_EQ(CheckCodePrintFormat(items, 3, Structure()).Row, 0);
    EXPECT_EQ(items[0].Kind, 'T');
    // The letter w is accepted as input but stored as C.
    EXPECT_EQ(items[1].Kind, 'C');
    // The width 9 is raised to 10.
    EXPECT_EQ(items[1].Width, 10);
    EXPECT_EQ(items[1].Name, "  ");
    EXPECT_EQ(items[1].Content, "L$(Z1,2)");
    // A reference to a field the form holds but has not saved.
    std::vector<PrintLayoutItem> unsaved = {test::LayoutItem("x", 1, 'C', 6, "Z3")};
    // The count of 2 decides, not the three fields in the structure, so Z3 is refused.
    EXPECT_EQ(CheckCodePrintFormat(unsaved, 2, Structure()).Row, 1);
}

TEST(PrintFormatCheckTest, UnitPrintFormatAcceptsFreeContentAndItsOwnLetters) {
    // M$, A(1,1) and RQ pass here, as does empty content, which the code print format refuses.
    // References to fields are still checked: $Z2 has no meanings and Z9 lies beyond the three
    // fields. The group letter Z is no valid letter here.
    const Case cases[] = {
        {"free texts and cells", {test::LayoutItem("单位", 1, 'C', 12, "M$(Z1,2,3)"), test::LayoutItem("", 2, 's', 20, "A(1,1)"), test::LayoutItem("", 3, 'x', 8, "RQ")}, 0, ""},
        {"empty content", {test::LayoutItem("单位", 1, 'R', 12, "")}, 0, ""},
        {"meaning without", {test::LayoutItem("", 1, 'C', 12, "$Z2")}, 1, "第(1)行说明的含义文字不存在"},
        {"field beyond", {test::LayoutItem("", 1, 'N', 12, "Z9")}, 1, "第(1)行栏目文字错"},
        {"letter Z", {test::LayoutItem("", 1, 'Z', 12)}, 1, "第(1)行属性错"},
    };
    for (const Case& c : cases) {
        std::vector<PrintLayoutItem> items = c.items;
        const FormatFault fault = CheckUnitPrintFormat(items, 3, Structure());
        EXPECT_EQ(fault.Row, c.row) << c.name;
        EXPECT_EQ(text::ToUtf8(fault.Message), c.message) << c.name;
    }
}

}  // namespace
}  // namespace qv
