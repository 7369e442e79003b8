// The system's text at the widget edge: GB2312 shown as it is, damaged bytes marked rather than
// read as some other encoding.

#include "platform/ui/QtText.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/Gb2312.h"

namespace qv::ui {
namespace {

TEST(QtTextTest, ShowsGb2312AndMarksWhatIsNot) {
    const QString mark(QChar::ReplacementCharacter);
    struct Case {
        const char* what;
        std::string bytes;
        QString shown;
    };
    const Case cases[] = {
        {"GB2312 text", Gb("数据库A"), QString::fromUtf8("数据库A")},
        {"a byte that is no character", Gb("数据") + "\xFF" + "B", QString::fromUtf8("数据") + mark + "B"},
        {"a lead byte at the end", "A\x81", "A" + mark},
        {"empty", "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToQString(c.bytes), c.shown);
    }
}

TEST(QtTextTest, Utf8BytesAreNotTakenForUtf8) {
    // "€" in UTF-8: its first two bytes are a GB2312 character, the last is a lone lead byte.
    const QString shown = ToQString("\xE2\x82\xAC");
    EXPECT_NE(shown, QString::fromUtf8("€"));
    EXPECT_TRUE(shown.endsWith(QChar::ReplacementCharacter));
}

TEST(QtTextTest, BackToGb2312) {
    EXPECT_EQ(FromQString(QString::fromUtf8("任务")), Gb("任务"));
    std::string out = "kept";
    EXPECT_FALSE(TryFromQString(QString::fromUtf8("😀"), out));
    EXPECT_EQ(out, "kept");
    EXPECT_THROW(FromQString(QString::fromUtf8("😀")), text::ConversionError);
}

}  // namespace
}  // namespace qv::ui
