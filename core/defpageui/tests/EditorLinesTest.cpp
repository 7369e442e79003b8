// The line interface on a real rich edit.

#include <gtest/gtest.h>

#include "controls/richedit/KvlRichEdit.h"
#include "core/defpageui/EditorLines.h"

namespace qv {
namespace {

TEST(EditorLinesTest, LinesAndCaretGoThroughTheEditor) {
    KvlRichEdit edit;
    EditorLines lines(edit);
    // The second line holds bytes above ASCII, which must come back unchanged.
    lines.SetLines({"A1=B1", "\xD6\xD0\xCE\xC4", "C3"});
    std::vector<std::string> read;
    ASSERT_TRUE(lines.GetLines(read));
    EXPECT_EQ(read, (std::vector<std::string>{"A1=B1", "\xD6\xD0\xCE\xC4", "C3"}));
    lines.SetCaret(1, 2);
    EXPECT_EQ(lines.CaretLine(), 1);
    EXPECT_EQ(lines.CaretColumn(), 2);
    lines.SetCaret(9, 0);
    EXPECT_EQ(lines.CaretLine(), 2);
}

}  // namespace
}  // namespace qv
