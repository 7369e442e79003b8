// The print title editor: what 确定 writes back, what it leaves alone, and texts longer than the
// edits' limits.

#include "printing/printedits/TXGBT.h"

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>

#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/ScriptedDialogs.h"

namespace orvenda {
namespace {

using qv::Gb;

// Holds a record whose type, counts and values are all set to something other than zero, so that a
// field lost or reset by the editor shows up in a comparison.
class TXGBTTest : public qv::test::FormTest {
protected:
    TXGBTTest() {
        record.MainTitle = Gb("工业企业经营表");
        record.Subtitle = Gb("二〇二六年");
        record.ReportNumber = Gb("企01表");
        record.CompilingUnit = Gb("统计局");
        record.MoneyUnit = Gb("千元");
        record.Structure = 'Y';
        record.Type = 'Q';
        record.Rows = 12;
        record.Columns = 4;
        record.ValueA = 7;
        record.ValueB = 9;
    }

    // Registers the script that will drive the form, then runs a new form on the fixture's record.
    // The record is edited in place, so a second Run in the same test starts from what the first
    // one left.
    bool Run(const std::function<void(qv::ui::TForm&)>& script) {
        dialogs.OnForm("TXGBT", script);
        auto form = qv::ui::NewForm<TXGBT>();
        return form->Execute(record);
    }

    qv::TableParamRecord record;
};

TEST_F(TXGBTTest, ConfirmedEditsRewriteTheTitlesAndKeepTheOtherFields) {
    qv::TableParamRecord before = record;
    ASSERT_TRUE(Run([](qv::ui::TForm& f) {
        EXPECT_EQ(f.Caption(), Gb("修改打印标题"));
        EXPECT_EQ(qv::test::Text(f, "BtZbt"), Gb("工业企业经营表"));
        EXPECT_EQ(qv::test::Text(f, "BtJedw"), Gb("千元"));
        EXPECT_EQ(qv::test::Find<QComboBox>(f, "BtBbjg").currentIndex(), 0);
        qv::test::SetText(f, "BtZbt", Gb("经营简表"));
        qv::test::SetText(f, "BtFbt", Gb("上半年"));
        qv::test::SetText(f, "BtBzdw", Gb("某市统计局"));
        qv::test::SetText(f, "BtBbbh", Gb("企02表"));
        qv::test::SetText(f, "BtJedw", Gb("万元"));
        qv::test::Choose(f, "BtBbjg", Gb("N:非并列结构,不打印数据栏号"));
        qv::test::Click(f, "OK");
    }));
    EXPECT_EQ(record.MainTitle, Gb("经营简表"));
    EXPECT_EQ(record.Subtitle, Gb("上半年"));
    EXPECT_EQ(record.CompilingUnit, Gb("某市统计局"));
    EXPECT_EQ(record.ReportNumber, Gb("企02表"));
    EXPECT_EQ(record.MoneyUnit, Gb("万元"));
    EXPECT_EQ(record.Structure, 'N');
    // The six fields the editor may write are carried over into the old copy; comparing whole
    // records then fails on a change to any other field.
    before.MainTitle = record.MainTitle;
    before.Subtitle = record.Subtitle;
    before.CompilingUnit = record.CompilingUnit;
    before.ReportNumber = record.ReportNumber;
    before.MoneyUnit = record.MoneyUnit;
    before.Structure = 'N';
    EXPECT_EQ(record, before) << "type, counts and values are not touched";
}

// Tries three ways out: 确定 with nothing changed, 放弃 after an edit, and Escape after an edit. Each
// must return false and leave the record equal to the copy taken at the start.
TEST_F(TXGBTTest, NothingIsWrittenWithoutAChangeOrWhenAbandoned) {
    const qv::TableParamRecord before = record;
    EXPECT_FALSE(Run([](qv::ui::TForm& f) { qv::test::Click(f, "OK"); })) << "确定 without a change";
    EXPECT_EQ(record, before);
    EXPECT_FALSE(Run([](qv::ui::TForm& f) {
        qv::test::SetText(f, "BtZbt", Gb("另一个标题"));
        qv::test::Click(f, "Cancel");
    }));
    EXPECT_EQ(record, before);
    EXPECT_FALSE(Run([](qv::ui::TForm& f) {
        qv::test::SetText(f, "BtFbt", Gb("另一个副标题"));
        qv::test::SendKey(f, Qt::Key_Escape);
    }));
    EXPECT_EQ(record, before);
}

// Checks that the stored letter survives when the list is left alone, although 'B' and 'K' are
// displayed as the 'Y' entry, and that an explicit pick replaces it.
TEST_F(TXGBTTest, AParallelOrFoldedTableKeepsItsStructureUnlessOneIsPicked) {
    struct Case {
        char stored;
        const char* picked;  // nullptr: the list is not touched
        char written;
    };
    // In the third case the list already stands at entry 0 for 'B'. Picking that same entry must
    // still turn the letter into 'Y', so the editor cannot decide by comparing indexes.
    const Case cases[] = {{'B', nullptr, 'B'},
                          {'K', nullptr, 'K'},
                          {'B', "Y:非并列结构,打印数据栏号", 'Y'},
                          {'K', "N:非并列结构,不打印数据栏号", 'N'},
                          {'N', nullptr, 'N'},
                          {'Y', nullptr, 'Y'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        record.Structure = c.stored;
        ASSERT_TRUE(Run([&](qv::ui::TForm& f) {
            // Only 'N' is shown at index 1; 'Y', 'B' and 'K' share index 0.
            EXPECT_EQ(qv::test::Find<QComboBox>(f, "BtBbjg").currentIndex(), c.stored == 'N' ? 1 : 0);
            qv::test::SetText(f, "BtZbt", Gb("新标题"));
            if (c.picked != nullptr) {
                // A person picking from the list, also the entry already shown.
                auto& list = qv::test::Find<QComboBox>(f, "BtBbjg");
                qv::test::Choose(f, "BtBbjg", Gb(c.picked));
                // Qt sends activated only for a user's action, so the test emits it. For 'B' with
                // the 'Y' entry the index stays 0 and currentIndexChanged is silent, which leaves
                // this signal alone to mark the pick.
                Q_EMIT list.activated(list.currentIndex());
            }
            qv::test::Click(f, "OK");
        }));
        EXPECT_EQ(record.Structure, c.written);
    }
}

TEST_F(TXGBTTest, LimitsHoldBackTypingButAStoredLongerTextIsShownAndKeptWhole) {
    // 40 characters of subtitle are stored; the edit takes 30 typed bytes.
    const std::string longSubtitle = Gb("一二三四五六七八九十一二三四五六七八九十");
    // Twenty characters of two GB2312 bytes each make 40 bytes, ten more than the subtitle edit
    // lets a user type.
    ASSERT_EQ(longSubtitle.size(), 40U);
    record.Subtitle = longSubtitle;
    ASSERT_TRUE(Run([&](qv::ui::TForm& f) {
        EXPECT_EQ(qv::test::Text(f, "BtFbt"), longSubtitle);
        qv::test::SetText(f, "BtBbbh", std::string(21, 'X'));
        EXPECT_EQ(qv::test::Text(f, "BtBbbh"), std::string(20, 'X')) << "of a change past the limit what fits is kept";
        // 19 bytes plus a two-byte character make 21, one over the limit of 20. The whole
        // character is dropped, leaving 19 bytes and not 20 with a split character.
        qv::test::SetText(f, "BtBbbh", std::string(19, 'Y') + Gb("表"));
        EXPECT_EQ(qv::test::Text(f, "BtBbbh"), std::string(19, 'Y')) << "never half a character";
        // Exactly 20 bytes is still accepted, and this is the value expected in the record.
        qv::test::SetText(f, "BtBbbh", std::string(20, 'X'));
        qv::test::Click(f, "OK");
    }));
    // The subtitle was never edited, yet it is written back with the other titles, so this also
    // proves that reading the control does not cut it to 30 bytes.
    EXPECT_EQ(record.Subtitle, longSubtitle);
    EXPECT_EQ(record.ReportNumber, std::string(20, 'X'));
}

}  // namespace
}  // namespace orvenda
