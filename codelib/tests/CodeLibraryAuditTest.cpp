// The code library audit: the report's exact lines for failing rules, values lines and
// enumeration ranges, the frame and heading, the stop, the check without report, and rule
// files from elsewhere (overlong, damaged, incomplete).

#include "codelib/CodeLibraryAudit.h"

#include <filesystem>
#include <string>
#include <random>

#include <gtest/gtest.h>

#include "codelib/CodeAuditFiles.h"
#include "codelib/CodeMeaningFile.h"
#include "codelib/tests/CodeLibraryBuilder.h"
#include "core/context/TaskContext.h"
#include "core/database/AuditReportFile.h"
#include "core/formula/cffx.h"
#include "core/store/r_open.h"
#include "platform/clock/Clock.h"
#include "platform/files/FileIo.h"
#include "platform/files/FileInfo.h"
#include "core/messages/PageMessages.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/RecordingProgress.h"
#include "testing/UnitTaskBuilder.h"
#include "testing/SpoiledMeaningList.h"

namespace qv {
namespace {

const std::string kLib = "A.04C";

class CodeLibraryAuditTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MachineRootTest::SetUp();
        test::MakeUnitTaskCurrent(3);
        test::WriteCodeStructure({{"主代码", 6, 0}, {"名称", 20, 0}, {"行业", 2, 2}, {"地区", 6, 0}});
        ASSERT_EQ(CodeMeaningFile::Write(3, {{"01", Gb("农业")}, {"02", Gb("工业")}}).Result, CodeMeaningSave::Saved);
    }

    static void WriteRules(const std::vector<FormulaParts>& rules) { test::WriteCompiledCodeRules(rules); }

    void WriteLibrary(const std::vector<test::CodeUnit>& units) { test::WriteCodeLibrary(kLib, {6, 20, 2, 6}, units); }

    CodeAuditResult Audit(test::RecordingProgress& progress) {
        r_open library(kLib, Context().CodeFolder, kAccessRead);
        EXPECT_TRUE(library.IsOpen());
        return AuditCodeLibrary(library, kLib, progress);
    }

    std::vector<std::string> ReportLines() {
        const std::string text = machine.ReadFile(AuditReportFile::Path());
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            lines.push_back(text.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 2;
        }
        return lines;
    }

    FixedClock clock{DateTime{2004, 3, 7, 9, 5, 0}};
};

TEST_F(CodeLibraryAuditTest, ReportLinesOfFailingRulesAndRanges) {
    WriteRules({{"Z1>=\"200000\"", Gb("主代码太小"), "Z1;Z4"},
                {"Z4<>\"110000\"", Gb("地区不对"), ""},
                {"Z1<>\"999999\"", Gb("不会错"), "Z1"}});
    WriteLibrary({{"100001", Gb("甲厂"), "09", "110000"},   // two rules and the range
                  {"300001", Gb("乙厂"), "01", "120000"},   // correct
                  {"300002", Gb("丙厂"), "0", "120000"}});  // only the range
    test::RecordingProgress progress;
    const CodeAuditResult result = Audit(progress);
    EXPECT_EQ(result.Run, CodeAuditRun::Done);
    EXPECT_EQ(result.FailingUnits, 2);
    const std::vector<std::string> expected = {
        "", "", "", "",
        std::string(80, '='),
        Gb("  企业代码审核 (A.04C: 3户)[2004年3月7日 09:05]"),
        std::string(80, '-'),
        Gb("100001 甲厂"),
        Gb("    主代码太小"),
        "     Z1=100001  Z4=110000  ",
        Gb("    地区不对"),
        "     ",
        Gb("     行业=09 不符合枚举范围"),
        Gb("300002 丙厂"),
        Gb("     行业=0 不符合枚举范围"),
        std::string(80, '-'),
        Gb("  A.04C: 2户有错"),
        std::string(80, '='),
    };
    EXPECT_EQ(ReportLines(), expected);
    ASSERT_EQ(progress.starts.size(), 1u);
    EXPECT_EQ(progress.starts[0].text, Gb("正在审核代码库：A.04C"));
    EXPECT_EQ(progress.starts[0].total, 3);
    EXPECT_TRUE(progress.starts[0].canStop);
}

TEST_F(CodeLibraryAuditTest, AllCorrectAndStopped) {
    WriteLibrary({{"100001", "", "01", ""}, {"100002", "", "02", ""}, {"100003", "", "02", ""}});
    test::RecordingProgress progress;
    EXPECT_EQ(Audit(progress).Run, CodeAuditRun::Done) << "no rule file: ranges only";
    std::vector<std::string> lines = ReportLines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[8], Gb("  全部正确"));

    progress.StopAfter(1);
    EXPECT_EQ(Audit(progress).Run, CodeAuditRun::Stopped);
    lines = ReportLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], Gb("  用户终止"));
}

TEST_F(CodeLibraryAuditTest, NoStructureAndNoReport) {
    WriteLibrary({{"100001", "", "09", ""}});
    test::MessageScript messages;
    messages.AcceptNotices();
    {
        // A report that cannot be created: nothing audited, said.
        std::filesystem::create_directories(machine.Host(AuditReportFile::Path()));
        test::RecordingProgress progress;
        EXPECT_EQ(Audit(progress).Run, CodeAuditRun::NoReport);
        EXPECT_TRUE(progress.starts.empty());
        std::filesystem::remove(machine.Host(AuditReportFile::Path()));
    }
    machine.WriteFile(std::string(test::kUnitTaskPara) + "DMJG.QVF", "");
    test::RecordingProgress progress;
    EXPECT_EQ(Audit(progress).Run, CodeAuditRun::NoStructure);
    EXPECT_TRUE(progress.starts.empty());
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), FileWriteFaultText(AuditReportFile::Path()) + Gb("未审核"));
    EXPECT_EQ(messages.Shown()[1].Trimmed(), Gb("没有代码库结构"));
}

// A code structure there but not read (cut inside its last field, a read of it failing) is named
// and nothing is audited, by the audit and by the check: it is no library without a structure,
// nor one whose units all pass.
TEST_F(CodeLibraryAuditTest, ACodeStructureThatDidNotReadIsNamedAndNothingIsAudited) {
    WriteLibrary({{"100001", "", "09", ""}});
    WriteRules({{"Z1>=\"200000\"", Gb("主代码太小"), ""}});
    const std::string path = std::string(test::kUnitTaskPara) + "DMJG.QVF";
    const std::string whole = machine.ReadFile(path);
    test::MessageScript messages;
    messages.AcceptNotices();
    for (const bool check : {false, true}) {
        // 0: the file cut; otherwise the nth read fails: the library's field descriptors are read
        // first, then the structure's header and its first field.
        for (const int failing : {0, 2, 3}) {
            SCOPED_TRACE(testing::Message() << (check ? "check" : "audit") << ", read failing " << failing);
            machine.WriteFile(path, failing == 0 ? whole.substr(0, whole.size() - 20) : whole);
            messages.Clear();
            r_open library(kLib, Context().CodeFolder, kAccessRead);
            ASSERT_TRUE(library.IsOpen());
            test::RecordingProgress progress;
            if (failing > 0) files::FaultInjector::FailNth(files::FileOp::Read, failing);
            if (check) {
                EXPECT_EQ(CheckCodeLibrary(library, kLib, progress), CodeLibraryCheck::NoStructure);
            } else {
                EXPECT_EQ(AuditCodeLibrary(library, kLib, progress).Run, CodeAuditRun::NoStructure);
            }
            if (failing > 0) EXPECT_EQ(files::FaultInjector::FailedFile().filename(), "DMJG.QVF");
            files::FaultInjector::Clear();
            EXPECT_TRUE(progress.starts.empty());
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].Trimmed(), path + Gb("读文件错!"));
        }
    }
    EXPECT_FALSE(std::filesystem::exists(machine.Host(AuditReportFile::Path())));
}

// The library's own field descriptors that did not read are named, by the audit and by the
// check: read as none, every unit would pass with blank codes.
TEST_F(CodeLibraryAuditTest, LibraryFieldsThatDidNotReadAreNamedAndNothingIsAudited) {
    WriteLibrary({{"100001", "", "09", ""}});
    WriteRules({{"Z1>=\"200000\"", Gb("主代码太小"), ""}});
    test::MessageScript messages;
    messages.AcceptNotices();
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "check" : "audit");
        messages.Clear();
        r_open library(kLib, Context().CodeFolder, kAccessRead);
        ASSERT_TRUE(library.IsOpen());
        test::RecordingProgress progress;
        files::FaultInjector::FailNth(files::FileOp::Read, 1);  // the descriptors, read first
        if (check) {
            EXPECT_EQ(CheckCodeLibrary(library, kLib, progress), CodeLibraryCheck::NoStructure);
        } else {
            EXPECT_EQ(AuditCodeLibrary(library, kLib, progress).Run, CodeAuditRun::NoStructure);
        }
        EXPECT_EQ(files::FaultInjector::FailedFile().filename(), kLib);
        files::FaultInjector::Clear();
        EXPECT_TRUE(progress.starts.empty());
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Trimmed(), library.Path() + Gb("读文件错!"));
        EXPECT_NE(library.Path().find(kLib), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(machine.Host(AuditReportFile::Path())));
}

// A rule on a code's meaning over a meaning list that is there and did not read, or is damaged:
// the audit and the check name the list as it failed, leave no report and fail no unit.
TEST_F(CodeLibraryAuditTest, ARuleOverAMeaningListThatDidNotReadIsNamed) {
    WriteLibrary({{"300001", "", "01", ""}, {"300002", "", "02", ""}});
    WriteRules({{"$Z3=\"" + Gb("农业") + "\"", Gb("只收农业"), ""}});
    const std::string path = Context().ParaFolder + "DMJG.003";
    const std::string sound = machine.ReadFile(path);
    {
        test::RecordingProgress progress;
        r_open library(kLib, Context().CodeFolder, kAccessRead);
        EXPECT_EQ(CheckCodeLibrary(library, kLib, progress), CodeLibraryCheck::Failed);
        EXPECT_EQ(progress.steps, 2) << "the second unit is not in farming";
    }
    const std::vector<test::SpoiledFile> cases = test::SpoiledMeaningLists(machine, 3);
    test::MessageScript messages;
    messages.AcceptNotices();
    for (const auto& c : cases) {
        for (const bool check : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (check ? ", check" : ", audit"));
            machine.WriteFile(path, sound);
            (void)files::RemoveFile(AuditReportFile::Path());
            messages.Clear();
            c.spoil();
            test::RecordingProgress progress;
            r_open library(kLib, Context().CodeFolder, kAccessRead);
            if (check) {
                EXPECT_EQ(CheckCodeLibrary(library, kLib, progress), CodeLibraryCheck::Unread);
            } else {
                EXPECT_EQ(AuditCodeLibrary(library, kLib, progress).Run, CodeAuditRun::Unread);
            }
            files::FaultInjector::Clear();
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].Trimmed(), c.said);
            EXPECT_FALSE(std::filesystem::exists(machine.Host(AuditReportFile::Path())));
        }
    }
}

TEST_F(CodeLibraryAuditTest, CheckStopsAtTheFirstFailingUnit) {
    WriteRules({{"Z1>=\"200000\"", Gb("主代码太小"), ""}});
    struct Case {
        std::vector<test::CodeUnit> units;
        CodeLibraryCheck result;
        int steps;
    };
    const std::vector<Case> cases = {
        {{{"300001", "", "01"}, {"300002", "", "02"}}, CodeLibraryCheck::Passed, 2},
        {{{"300001", "", "01"}, {"100002", "", "02"}, {"300003", "", "02"}}, CodeLibraryCheck::Failed, 2},
        {{{"300001", "", "05"}, {"300002", "", "02"}}, CodeLibraryCheck::Failed, 1},  // range alone
        {{{"300001", "", "01"}, {"300002", "", "02"}}, CodeLibraryCheck::Passed, 2},
    };
    for (const Case& c : cases) {
        WriteLibrary(c.units);
        test::RecordingProgress progress;
        r_open library(kLib, Context().CodeFolder, kAccessRead);
        EXPECT_EQ(CheckCodeLibrary(library, kLib, progress), c.result);
        EXPECT_EQ(progress.steps, c.steps);
    }
    WriteLibrary({{"300001", "", "01"}, {"300002", "", "02"}});
    test::RecordingProgress progress;
    progress.StopAfter(1);
    r_open library(kLib, Context().CodeFolder, kAccessRead);
    EXPECT_EQ(CheckCodeLibrary(library, kLib, progress), CodeLibraryCheck::Stopped);
}

// A compiled line longer than any fixed line buffer stays one rule: the rules after it keep
// their messages.
TEST_F(CodeLibraryAuditTest, LongRuleLinesKeepLaterRulesAligned) {
    std::string longMessage;
    for (int i = 0; i < 300; ++i) longMessage += Gb("长");
    WriteRules({{"Z1>=\"200000\"", longMessage, ""}, {"Z1>=\"300000\"", Gb("主代码太小"), ""}});
    WriteLibrary({{"100001", Gb("甲厂"), "01", ""}});
    test::RecordingProgress progress;
    Audit(progress);
    const std::vector<std::string> lines = ReportLines();
    ASSERT_GE(lines.size(), 13u);
    EXPECT_EQ(lines[7], Gb("100001 甲厂"));
    EXPECT_EQ(lines[8], "    " + longMessage);
    EXPECT_EQ(lines[9], "     ");
    EXPECT_EQ(lines[10], Gb("    主代码太小"));
    EXPECT_EQ(lines[11], "     ");
    EXPECT_EQ(lines[12], std::string(80, '-'));
}

// A compiled rule file that lacks lines is refused by both audits: run in part it would pass
// units that its lost rules fail.
TEST_F(CodeLibraryAuditTest, RuleFileCutInsideARuleIsRefused) {
    WriteRules({{"Z1>=\"200000\"", Gb("主代码太小"), ""}, {"Z3<>\"02\"", "", ""}});
    const std::string path = std::string(test::kUnitTaskPara) + "DMJGJG.RLT";
    std::string rules = machine.ReadFile(path);
    rules.resize(rules.rfind("\r\n", rules.size() - 3));  // the last rule loses a line
    machine.WriteFile(path, rules);
    WriteLibrary({{"100001", "", "02", ""}});
    test::MessageScript messages;
    messages.AcceptNotices();
    {
        test::RecordingProgress progress;
        EXPECT_EQ(Audit(progress).Run, CodeAuditRun::RulesDamaged);
        EXPECT_TRUE(progress.starts.empty());
        EXPECT_FALSE(std::filesystem::exists(machine.Host(AuditReportFile::Path())));
    }
    {
        r_open library(kLib, Context().CodeFolder, kAccessRead);
        test::RecordingProgress progress;
        EXPECT_EQ(CheckCodeLibrary(library, kLib, progress), CodeLibraryCheck::RulesDamaged);
    }
    ASSERT_EQ(messages.Shown().size(), 2u);
    for (const auto& shown : messages.Shown()) EXPECT_NE(shown.Trimmed().find(Gb("DMJGJG.RLT)文件已损坏")), std::string::npos);
}

// Damaged rule files from elsewhere: cut, flipped, overlong lines. No crash, no read outside
// (the sanitizer build sees one), and the report is always closed.
TEST_F(CodeLibraryAuditTest, DamagedRuleFiles) {
    WriteRules({{"Z1>=\"200000\"", Gb("主代码太小"), "Z1;Z3;LEN(Z2)"}, {"Z3<>\"02\"", "", "Z9"}});
    const std::string path = std::string(test::kUnitTaskPara) + "DMJGJG.RLT";
    const std::string rules = machine.ReadFile(path);
    WriteLibrary({{"100001", Gb("甲厂"), "02", ""}, {"300001", "", "01", ""}});
    test::MessageScript messages;
    messages.AcceptNotices();
    std::mt19937 random(4109);
    const auto pick = [&](std::size_t bound) { return bound == 0 ? std::size_t{0} : static_cast<std::size_t>(random() % bound); };
    for (int round = 0; round < 200; ++round) {
        std::string r = rules;
        switch (random() % 4) {
        case 0: r.resize(pick(r.size())); break;
        case 1: r[pick(r.size())] = static_cast<char>(random()); break;
        case 2: r.insert(pick(r.size()), std::string(3000, "[#]()Z9$;\""[pick(10)])); break;
        default: r += std::string(pick(40), '\n'); break;
        }
        machine.WriteFile(path, r);
        std::filesystem::remove(machine.Host(AuditReportFile::Path()));
        test::RecordingProgress progress;
        const CodeAuditResult result = Audit(progress);
        // A file cut inside a rule is refused; anything else is audited to a closed report.
        if (result.Run == CodeAuditRun::RulesDamaged) {
            EXPECT_FALSE(std::filesystem::exists(machine.Host(AuditReportFile::Path())));
            continue;
        }
        EXPECT_EQ(result.Run, CodeAuditRun::Done);
        const std::vector<std::string> lines = ReportLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), std::string(80, '='));
    }
}

}  // namespace
}  // namespace qv
