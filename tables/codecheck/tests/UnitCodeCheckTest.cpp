// The codes of one unit against the task's compiled code audit rules and its meaning lists:
// the first failing rule's message, an enumeration named by its Z number, rules that cannot be
// evaluated passed over, and the checks still made in a task folder that cannot be written.

#include "tables/codecheck/UnitCodeCheck.h"

#include <filesystem>
#include <string>
#include <random>

#include <gtest/gtest.h>

#include "codelib/CodeAuditFiles.h"
#include "codelib/CodeMeaningFile.h"
#include "core/context/TaskContext.h"
#include "core/formula/cffx.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/Unprivileged.h"
#include "testing/UnitTaskBuilder.h"
#include "testing/SpoiledMeaningList.h"

namespace qv {
namespace {

class UnitCodeCheckTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MachineRootTest::SetUp();
        test::MakeUnitTaskCurrent(3);
        // Z1 the main code, Z2 the name, Z3 fully enumerable, Z4 enumerable in its first 2 digits.
        test::WriteCodeStructure({{"主代码", 6, 0}, {"名称", 20, 0}, {"行业", 2, 2}, {"地区", 6, 2}});
        ASSERT_EQ(CodeMeaningFile::Write(3, {{"01", Gb("农业")}, {"02", Gb("工业")}}).Result, CodeMeaningSave::Saved);
        ASSERT_EQ(CodeMeaningFile::Write(4, {{"11", Gb("北京")}, {"12", Gb("天津")}}).Result, CodeMeaningSave::Saved);
        layout = UnitCodeLayout(ReadCodeStructure(kAccessRead, kMaxCodeFields));
        ASSERT_EQ(layout.State(), UnitCodeLayoutState::Ready);
    }

    // Compiles `rules` (condition, message) into DMJGJG.RLT.
    void WriteRules(const std::vector<FormulaParts>& rules) {
        cffx cx;
        ASSERT_EQ(cx.LoadCodeStructure(true), 1);
        std::vector<FormulaParts> compiled;
        const auto compile = [&cx](std::string& source, std::string& out) {
            return cx.CompileFormula(source, out, kConditionFormula) == 1;
        };
        ASSERT_EQ(CompiledCodeAuditFile::Build(rules, compile, compiled), 0);
        ASSERT_TRUE(CompiledCodeAuditFile::Write(compiled));
    }

    std::vector<std::uint8_t> Record(const std::string& z1, const std::string& z3, const std::string& z4) {
        std::vector<std::uint8_t> record(layout.CodeBytes() + 24, 0);
        layout.SetText(record, 1, z1);
        layout.SetText(record, 2, Gb("某厂"));
        layout.SetText(record, 3, z3);
        layout.SetText(record, 4, z4);
        return record;
    }

    UnitCodeLayout layout{{}};
};

TEST_F(UnitCodeCheckTest, RulesFirstThenEnumerations) {
    WriteRules({{"Z1>=\"100000\"", Gb("主代码太小"), ""}, {"Z3<>\"02\"", "", ""}});
    struct Case {
        const char* z1;
        const char* z3;
        const char* z4;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {"123456", "01", "110101", std::nullopt},
        {"123456", "01", "12", std::nullopt},
        {"000001", "09", "99", Gb("主代码太小")},          // the first rule wins over everything
        {"123456", "02", "11", std::string("Z3<>\"02\"")},  // an empty message is the formula
        {"123456", "09", "11", Gb("Z3不符和枚举范围")},
        {"123456", "", "11", Gb("Z3不符和枚举范围")},
        {"123456", "01", "99", Gb("Z4不符和枚举范围")},
        {"123456", "01", "", Gb("Z4不符和枚举范围")},
        {"123456", "01", "x11", Gb("Z4不符和枚举范围")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckUnitCodes(layout, Record(c.z1, c.z3, c.z4)), c.message) << c.z1 << " " << c.z3 << " " << c.z4;
    }
}

// A rule on a code's meaning over a meaning list that is there and did not read, or is damaged:
// the unit is neither refused by the rule nor passed; the list is named as it failed.
TEST_F(UnitCodeCheckTest, ARuleOverAMeaningListThatDidNotReadNamesIt) {
    WriteRules({{"$Z3=\"" + Gb("农业") + "\"", Gb("只收农业"), ""}});
    EXPECT_EQ(CheckUnitCodes(layout, Record("123456", "01", "11")), std::nullopt);
    EXPECT_EQ(CheckUnitCodes(layout, Record("123456", "02", "11")), Gb("只收农业"));
    const std::string path = Context().ParaFolder + "DMJG.003";
    const std::string sound = machine.ReadFile(path);
    const std::vector<test::SpoiledFile> cases = test::SpoiledMeaningLists(machine, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine.WriteFile(path, sound);
        c.spoil();
        const auto said = CheckUnitCodes(layout, Record("123456", "01", "11"));
        files::FaultInjector::Clear();
        EXPECT_EQ(said, c.said);
    }
}

TEST_F(UnitCodeCheckTest, CodesMatchTheirMeaningsWithoutRegardToCase) {
    ASSERT_EQ(CodeMeaningFile::Write(3, {{"0A", Gb("甲")}, {"0B", Gb("乙")}}).Result, CodeMeaningSave::Saved);
    EXPECT_EQ(CheckUnitCodes(layout, Record("123456", "0b", "11")), std::nullopt);
}

TEST_F(UnitCodeCheckTest, NoRuleFileDamagedAndUnevaluableRules) {
    EXPECT_EQ(CheckUnitCodes(layout, Record("1", "01", "11")), std::nullopt) << "no rules";

    // A compiled text that is not one: passed over.
    const std::string path = std::string(test::kUnitTaskPara) + "DMJGJG.RLT";
    machine.WriteFile(path, "[#99999999\r\nbad\r\n\r\n@@@\r\n" + Gb("坏") + "\r\n\r\n");
    EXPECT_EQ(CheckUnitCodes(layout, Record("1", "01", "11")), std::nullopt);

    // A last rule without its lines: every unit is refused, the file named.
    WriteRules({{"Z1>=\"100000\"", Gb("主代码太小"), ""}, {"Z4<>\"99\"", "", ""}});
    std::string cut = machine.ReadFile(path);
    cut.resize(cut.rfind("\r\n", cut.size() - 3));
    machine.WriteFile(path, cut);
    const auto refused = CheckUnitCodes(layout, Record("123456", "01", "11"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find(Gb("DMJGJG.RLT)文件已损坏")), std::string::npos) << text::ToUtf8(*refused);

    // A record too short for the code part is not looked at.
    std::vector<std::uint8_t> shortRecord(5, 0);
    EXPECT_EQ(CheckUnitCodes(layout, shortRecord), std::nullopt);
}

// Seeded damage to DMJGJG.RLT and DMJG.003: cut, flipped and overlong lines, odd record lengths.
// No crash or read outside (the sanitizer build sees one), and the rules hold whatever became of
// the meaning list.
TEST_F(UnitCodeCheckTest, DamagedRuleAndMeaningFiles) {
    WriteRules({{"Z1>=\"100000\"", Gb("主代码太小"), ""}, {"Z4<>\"99\"", "", ""}});
    const std::string rules = machine.ReadFile(std::string(test::kUnitTaskPara) + "DMJGJG.RLT");
    const std::string meanings = machine.ReadFile(std::string(test::kUnitTaskPara) + "DMJG.003");
    std::mt19937 random(4110);
    const auto pick = [&](std::size_t bound) { return bound == 0 ? std::size_t{0} : static_cast<std::size_t>(random() % bound); };
    for (int round = 0; round < 300; ++round) {
        std::string r = rules;
        std::string m = meanings;
        switch (random() % 6) {
        case 0: r.resize(pick(r.size())); break;
        case 1: r[pick(r.size())] = static_cast<char>(random()); break;
        case 2: r.insert(pick(r.size()), std::string(5000, "[#]()Z9$"[pick(8)])); break;
        case 3: m.resize(pick(m.size())); break;
        case 4: m[pick(m.size())] = static_cast<char>(random()); break;
        default: m[96 + pick(m.size() - 96)] = '\xff'; break;
        }
        machine.WriteFile(std::string(test::kUnitTaskPara) + "DMJGJG.RLT", r);
        machine.WriteFile(std::string(test::kUnitTaskPara) + "DMJG.003", m);
        const auto low = CheckUnitCodes(layout, Record("000001", "01", "11"));
        const auto good = CheckUnitCodes(layout, Record("123456", "01", "11"));
        if (r == rules) {
            EXPECT_EQ(low, Gb("主代码太小")) << "whole rules still hold, round " << round;
        } else if (good && good->find(Gb("文件已损坏")) != std::string::npos) {
            EXPECT_EQ(low, good) << "a damaged rule file refuses every unit, round " << round;
        }
        if (r == rules && m == meanings) {
            EXPECT_EQ(good, std::nullopt) << round;
        }
    }
}

TEST_F(UnitCodeCheckTest, ATaskFolderThatCannotBeWrittenIsStillChecked) {
    WriteRules({{"Z1>=\"100000\"", Gb("主代码太小"), ""}});
    const auto para = files::ToHostPath(Context().ParaFolder).path;
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(para)) {
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    fs::permissions(para, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::vector<std::uint8_t> low = Record("000001", "01", "11");
    const std::vector<std::uint8_t> good = Record("123456", "01", "11");
    const std::vector<std::uint8_t> outside = Record("123456", "07", "11");
    test::RunUnprivileged(machine, [&] {
        EXPECT_EQ(CheckUnitCodes(layout, low), Gb("主代码太小"));
        EXPECT_EQ(CheckUnitCodes(layout, good), std::nullopt);
        EXPECT_EQ(CheckUnitCodes(layout, outside), Gb("Z3不符和枚举范围"));
    });
}

}  // namespace
}  // namespace qv
