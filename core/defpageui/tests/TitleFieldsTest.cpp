// The title fields shown from a record and read back into it: each text cut to its field's
// width without splitting a character, a field the form does not have leaving the record's
// text alone, and blank titles told from typed ones.

#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>

#include <memory>
#include <string>
#include <vector>

#include "controls/small/GbEditRule.h"
#include "core/defpageui/TitleFields.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

class TitleFieldsTest : public test::MachineRootTest {
protected:
    // Title fields on plain edits; `withUnit` false leaves 编制单位 out, as the base tables do.
    TitleFields Fields(bool withUnit) {
        TitleFields f;
        f.ZbtRule = Rule(50);
        f.FbtRule = Rule(40);
        if (withUnit) f.BzdwRule = Rule(40);
        f.BbbhRule = Rule(20);
        f.JedwRule = Rule(20);
        return f;
    }

private:
    GbEditRule* Rule(int limit) {
        edits_.push_back(std::make_unique<QLineEdit>());
        rules_.push_back(std::make_unique<GbEditRule>(*edits_.back()));
        rules_.back()->SetMaxLength(limit);
        return rules_.back().get();
    }

    std::vector<std::unique_ptr<QLineEdit>> edits_;
    std::vector<std::unique_ptr<GbEditRule>> rules_;
};

TEST_F(TitleFieldsTest, TextsGoBackIntoTheirFieldsCutToTheRecordWidths) {
    TableParamRecord loaded;
    // Longer than every field: loaded texts are shown whole, the record keeps width - 1 bytes.
    loaded.MainTitle = Gb(std::string(35, 'A') + "工业企业经营情况表");
    loaded.Subtitle = std::string(45, 'S');
    loaded.CompilingUnit = Gb("某某市统计局");
    loaded.ReportNumber = "NO-1234567890123456789";
    loaded.MoneyUnit = Gb("万元");
    const TitleFields f = Fields(true);
    f.Show(loaded);
    EXPECT_EQ(f.ZbtRule->Text(), loaded.MainTitle) << "a loaded text is shown whole";

    TableParamRecord read;
    f.ReadInto(read);
    EXPECT_EQ(read.MainTitle, text::CutAt(loaded.MainTitle, TableParamRecord::kMainTitleWidth - 1));
    EXPECT_EQ(read.MainTitle.size(), 49U) << "the cut keeps whole characters";
    EXPECT_EQ(read.Subtitle, std::string(TableParamRecord::kSubtitleWidth - 1, 'S'));
    EXPECT_EQ(read.CompilingUnit, loaded.CompilingUnit);
    EXPECT_EQ(read.ReportNumber, loaded.ReportNumber.substr(0, TableParamRecord::kReportNumberWidth - 1));
    EXPECT_EQ(read.MoneyUnit, loaded.MoneyUnit);
}

TEST_F(TitleFieldsTest, AFieldTheFormHasNotLeavesTheRecordsTextAlone) {
    TableParamRecord loaded;
    loaded.MainTitle = Gb("基层表");
    loaded.CompilingUnit = Gb("原来的单位");
    const TitleFields f = Fields(false);
    f.Show(loaded);
    TableParamRecord read = loaded;
    read.CompilingUnit = Gb("别处的单位");
    f.ReadInto(read);
    EXPECT_EQ(read.MainTitle, loaded.MainTitle);
    EXPECT_EQ(read.CompilingUnit, Gb("别处的单位"));
}

TEST_F(TitleFieldsTest, BlankMeansEveryFieldTheFormHasIsEmptyOrSpaces) {
    const struct {
        const char* name;
        std::string mainTitle;
        std::string moneyUnit;
        bool blank;
    } cases[] = {
        {"all empty", "", "", true},
        {"spaces only", "   ", " ", true},
        {"a title", "  T ", "", false},
        {"only the money unit", "", Gb("元"), false},
    };
    for (const auto& c : cases) {
        TableParamRecord record;
        record.MainTitle = c.mainTitle;
        record.MoneyUnit = c.moneyUnit;
        const TitleFields f = Fields(false);
        f.Show(record);
        EXPECT_EQ(f.Blank(), c.blank) << c.name;
    }
}

}  // namespace
}  // namespace qv
