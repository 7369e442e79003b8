#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <algorithm>
#include <memory>
#include <string>

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "exchange/netform/TDialUpNet.h"
#include "exchange/netform/tests/StoredSettingsText.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "platform/comm/PppPeer.h"
#include "platform/comm/TDialUp.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/FormTest.h"
#include "testing/PppdStandIn.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ReadFaultWording.h"
#include "testing/ScriptedDialogs.h"

namespace qv::exchange {
namespace {

using ui::NewForm;

constexpr std::string_view kRoot = "C:\\QV3\\";
constexpr int kLong = 20000;


class TDialUpNetTest : public test::FormTest {
protected:
    void SetUp() override {
        Context().InstallRoot = std::string(kRoot);
        EXPECT_TRUE(files::MakeFolder(std::string(kRoot)));
        NetworkSettingsRecord r = NetworkSettingsRecord::Defaults();
        r.SetText(net::kUserId, "bjtj");
        r.SetText(net::kPhoneNumber, "2633");
        ASSERT_TRUE(WriteNetworkSettings(kRoot, r));
        comm::PppPeer peer;
        peer.device = "/dev/ttyS0";
        peer.number = "2633";
        peer.user = "bjtj";
        ASSERT_TRUE(comm::WritePppPeer(peer));
    }

    static NetworkSettingsRecord Stored() {
        NetworkSettingsRecord r;
        EXPECT_EQ(ReadNetworkSettings(kRoot, r), SettingsRead::Read);
        return r;
    }

    // Shows the logon form, types the password, ticks "保存密码" or not and presses "连接";
    // `then` runs on the open form after that.
    void Logon(TDialUpNet& form, const std::string& password, bool save, std::function<void(TDialUpNet&)> then) {
        Drive<TDialUpNet>("TDialUpNet", [=](TDialUpNet& f) {
            EXPECT_EQ(test::Text(f, "UserId"), "bjtj");
            EXPECT_EQ(test::Text(f, "PhoNumber"), "2633");
            test::SetText(f, "PassWord", password);
            test::Check(f, "MMCheck", save);
            test::Click(f, "OK");
            then(f);
        });
        form.ShowModal();
    }

    test::PppdStandIn pppd{machine};
};

TEST_F(TDialUpNetTest, TheSettingsAreReadOnceWhenTheFormIsMade) {
    auto with = NewForm<TDialUpNet>();
    EXPECT_TRUE(with->SettingsLoaded());
    EXPECT_EQ(with->Settings().Text(net::kUserId), "bjtj");
    EXPECT_FALSE(with->Connected());
    machine.WriteFile("C:\\QV3\\NETLOG.QV3", "not a record file");
    auto damaged = NewForm<TDialUpNet>();
    EXPECT_FALSE(damaged->SettingsLoaded());
    EXPECT_EQ(damaged->Settings(), NetworkSettingsRecord());
    ::unlink(machine.Host("C:\\QV3\\NETLOG.QV3").c_str());
    auto without = NewForm<TDialUpNet>();
    EXPECT_FALSE(without->SettingsLoaded());
    EXPECT_EQ(without->Settings(), NetworkSettingsRecord());
    // Settings read with the form stay: the file going later changes nothing.
    EXPECT_TRUE(with->SettingsLoaded());
}

TEST_F(TDialUpNetTest, SettingsWrittenAfterTheFormWasMadeAreTakenWhenNextAskedFor) {
    const std::string written = machine.ReadFile("C:\\QV3\\NETLOG.QV3");
    ::unlink(machine.Host("C:\\QV3\\NETLOG.QV3").c_str());
    auto form = NewForm<TDialUpNet>();  // at start-up, before any settings were confirmed
    EXPECT_FALSE(form->SettingsLoaded());
    // The other program's settings form writes them.
    machine.WriteFile("C:\\QV3\\NETLOG.QV3", written);
    EXPECT_TRUE(form->SettingsLoaded());
    EXPECT_EQ(form->Settings().Text(net::kPhoneNumber), "2633");
    Drive<TDialUpNet>("TDialUpNet", [](TDialUpNet& f) {
        EXPECT_EQ(test::Text(f, "UserId"), "bjtj");
        test::Click(f, "Exit");
    });
    form->ShowModal();
}

TEST_F(TDialUpNetTest, TheConnectionComingUpClosesTheFormWithoutHangingUp) {
    pppd.Script({"say Serial connection established.", "say local  IP address 10.0.0.5", "wait"});
    auto form = NewForm<TDialUpNet>();
    Logon(*form, "pw", false, [](TDialUpNet& f) {
        EXPECT_EQ(test::Text(f, "Status"), Gb("正在连接 ..."));
        QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), kLong);
    });
    EXPECT_TRUE(form->Connected());
    EXPECT_TRUE(form->DialUp->Active());
    EXPECT_EQ(test::Text(*form, "Status"), "local  IP address 10.0.0.5");
    const std::vector<std::string> args = pppd.Arguments();
    EXPECT_NE(std::find(args.begin(), args.end(), "bjtj"), args.end());
    EXPECT_NE(std::find(args.begin(), args.end(), comm::ChatCommand("2633")), args.end());

    form->HangUp();
    EXPECT_FALSE(form->Connected());
    EXPECT_FALSE(form->DialUp->Active());
}

TEST_F(TDialUpNetTest, CancelAfterDiallingHangsUp) {
    pppd.Script({"say Serial connection established.", "wait"});
    auto form = NewForm<TDialUpNet>();
    pid_t pid = 0;
    Logon(*form, "pw", false, [&](TDialUpNet& f) {
        QTRY_VERIFY_WITH_TIMEOUT(test::Text(f, "Status") == std::string("Serial connection established."), kLong);
        pid = f.DialUp->Pid();
        test::Click(f, "Exit");
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_FALSE(form->Connected());
    EXPECT_FALSE(form->DialUp->Active());
    EXPECT_EQ(::kill(pid, 0), -1);  // ended and reaped
}

// 连接 with the password kept, each read, open, listing and look-up failing in turn and the
// stored settings damaged: the file that did not read is named and nothing stored over it, else
// what is stored is what a clean run stores.
TEST_F(TDialUpNetTest, ConnectingSaysWhatDidNotReadOrStoresAsWithoutFaults) {
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {machine.Host(kRoot)});
    sweep.run = [&] {
        test::ScriptedDialogs run;
        run.AnswerEveryMessage(ui::mrOk);
        pppd.Script({"exit 8"});
        auto form = NewForm<TDialUpNet>();
        run.OnForm("TDialUpNet", [](ui::TForm& f) {
            test::SetText(f, "PassWord", "pw");
            test::Check(f, "MMCheck", true);
            test::Click(f, "OK");
            QTRY_VERIFY_WITH_TIMEOUT(test::Text(f, "Status") == Gb("连接出错") || !f.isVisible(), kLong);
            if (f.isVisible()) test::Click(f, "Exit");
        });
        form->ShowModal();
        test::SweepOutcome outcome;
        outcome.failed = test::ErrorShown(run.Messages());
        outcome.messages = test::MessageTexts(run.Messages());  // a failed write of the settings is theirs to say
        // Read around the fault seam, which the run's faults must not reach.
        outcome.result = test::StoredSettingsText(machine.ReadFile("C:\\QV3\\NETLOG.QV3"));
        return outcome;
    };
    sweep.written = {machine.Host("C:\\QV3\\NETLOG.QV3")};
    test::RunReadFaultSweep(sweep);
}

TEST_F(TDialUpNetTest, AFailedCallSaysSoAndTheFormStays) {
    pppd.Script({"say Connect script failed", "exit 8"});
    auto form = NewForm<TDialUpNet>();
    Logon(*form, "pw", false, [](TDialUpNet& f) {
        QTRY_VERIFY_WITH_TIMEOUT(test::Text(f, "Status") == Gb("连接出错"), kLong);
        EXPECT_TRUE(f.isVisible());
        test::Click(f, "Exit");
    });
    EXPECT_FALSE(form->Connected());
}

TEST_F(TDialUpNetTest, AComponentErrorIsTheStatus) {
    auto form = NewForm<TDialUpNet>();
    Drive<TDialUpNet>("TDialUpNet", [](TDialUpNet& f) {
        test::SetText(f, "PhoNumber", "26'33");
        test::Click(f, "OK");
        EXPECT_EQ(test::Text(f, "Status"), "The telephone number is not valid");
        EXPECT_FALSE(f.DialUp->Active());
        test::Click(f, "Exit");
    });
    form->ShowModal();
}

// Settings another program stored since the form read them (in place, or whole through its own
// commit), or its removal of them: the password's save says so, naming the file, and writes
// nothing over what the other program left; the call goes on. The file is read anew: one whole
// that is no settings file is said damaged, and nothing of it taken.
TEST_F(TDialUpNetTest, ThePasswordIsNotSavedOverSettingsAnotherProgramStoredSinceTheyWereRead) {
    const std::string path = "C:\\QV3\\NETLOG.QV3";
    const std::string stored = machine.ReadFile(path);
    for (const test::ChangeMeanwhile how : test::kChangesMeanwhile) {
        SCOPED_TRACE(static_cast<int>(how));
        machine.WriteFile(path, stored);
        auto form = NewForm<TDialUpNet>();
        ASSERT_TRUE(form->SettingsLoaded());
        ASSERT_EQ(test::ChangeInAnotherProgram(how, path, machine.Host(path), "<saved by another program>"),
                  test::WriterSave::Saved);
        const std::string left = std::filesystem::exists(machine.Host(path)) ? machine.ReadFile(path) : "(none)";
        const bool damaged = how == test::ChangeMeanwhile::SavedWhole;
        const std::size_t from = dialogs.Messages().size();
        dialogs.Answer(ui::mrOk);
        if (damaged) dialogs.Answer(ui::mrOk);
        pppd.Script({"exit 8"});
        Logon(*form, "Pw-7788", true, [](TDialUpNet& f) {
            QTRY_VERIFY_WITH_TIMEOUT(test::Text(f, "Status") == Gb("连接出错"), kLong);
            test::Click(f, "Exit");
        });
        EXPECT_EQ(std::filesystem::exists(machine.Host(path)) ? machine.ReadFile(path) : "(none)", left);
        ASSERT_EQ(dialogs.Messages().size(), from + (damaged ? 2 : 1));
        EXPECT_EQ(text::ToUtf8(dialogs.Messages()[from].Trimmed()), test::RefusedMeanwhileText(how, path));
        if (damaged) EXPECT_EQ(text::ToUtf8(dialogs.Messages()[from + 1].Trimmed()), "(" + path + ")文件已损坏");
        EXPECT_EQ(form->SettingsLoaded(), how == test::ChangeMeanwhile::SavedInPlace);
    }
}

// Another program stores its settings while the form shows them (in place into the record, or
// whole): the first 连接's save of the password is refused, said; the form then reads them anew,
// shows and dials their user and number, and the next 连接 stores the password over them,
// keeping all else they stored.
TEST_F(TDialUpNetTest, AfterARefusedSaveTheFormShowsAndStoresOverWhatAnotherProgramStored) {
    const std::string path = "C:\\QV3\\NETLOG.QV3";
    const std::string ours = machine.ReadFile(path);
    NetworkSettingsRecord theirs = Stored();
    theirs.SetText(net::kUserId, "tjbj");
    theirs.SetText(net::kPhoneNumber, "5566");
    theirs.SetText(net::kSender, "unit@tj.cn");
    theirs.SetText(net::kPassword, "theirs");
    for (const test::ChangeMeanwhile how : {test::ChangeMeanwhile::SavedInPlace, test::ChangeMeanwhile::SavedWhole}) {
        SCOPED_TRACE(static_cast<int>(how));
        machine.WriteFile(path, ours);
        auto form = NewForm<TDialUpNet>();
        ASSERT_EQ(test::RunAsAnotherProgram([&] {
                      if (how == test::ChangeMeanwhile::SavedWhole) {
                          return WriteNetworkSettings(kRoot, theirs) ? test::WriterSave::Saved : test::WriterSave::Failed;
                      }
                      r_open file(kNetworkSettingsFile, kRoot, kAccessUpdateShared);
                      return file.WriteRecord(1, theirs.Bytes().data()) == kNetworkSettingsLength && file.Close() == 0
                                 ? test::WriterSave::Saved
                                 : test::WriterSave::Failed;
                  }),
                  test::WriterSave::Saved);
        const std::size_t from = dialogs.Messages().size();
        dialogs.Answer(ui::mrOk);
        pppd.Script({"exit 8"});
        Logon(*form, "Pw-7788", true, [&](TDialUpNet& f) {
            QTRY_VERIFY_WITH_TIMEOUT(test::Text(f, "Status") == Gb("连接出错"), kLong);
            EXPECT_EQ(test::Text(f, "UserId"), "tjbj");
            EXPECT_EQ(test::Text(f, "PhoNumber"), "5566");
            EXPECT_EQ(ui::FromQString(f.PassWord->text()), "Pw-7788");
            EXPECT_TRUE(f.MMCheck->isChecked());
            f.Status->clear();
            test::Click(f, "OK");
            QTRY_VERIFY_WITH_TIMEOUT(test::Text(f, "Status") == Gb("连接出错"), kLong);
            test::Click(f, "Exit");
        });
        ASSERT_EQ(dialogs.Messages().size(), from + 1);
        EXPECT_EQ(text::ToUtf8(dialogs.Messages().back().Trimmed()), test::RefusedMeanwhileText(how, path));
        const std::vector<std::string> args = pppd.Arguments();
        EXPECT_NE(std::find(args.begin(), args.end(), "tjbj"), args.end());
        EXPECT_NE(std::find(args.begin(), args.end(), comm::ChatCommand("5566")), args.end());
        NetworkSettingsRecord kept = theirs;
        kept.SetText(net::kPassword, "Pw-7788");
        EXPECT_TRUE(Stored() == kept);
        EXPECT_TRUE(form->Settings() == kept);
    }
}

TEST_F(TDialUpNetTest, ThePasswordIsSavedForItsOwnerOnlyClearedAndNeverInArgumentsOrEntry) {
    const std::string secret = "Pw-7788";
    pppd.Script({"say local  IP address 10.0.0.5", "wait"});
    auto form = NewForm<TDialUpNet>();
    Logon(*form, secret, true, [](TDialUpNet& f) { QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), kLong); });
    EXPECT_EQ(Stored().Text(net::kPassword), secret);
    struct stat st {};
    ASSERT_EQ(::stat(machine.Host("C:\\QV3\\NETLOG.QV3").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    EXPECT_EQ(pppd.Password(), secret);  // through the password pipe
    for (const std::string& a : pppd.Arguments()) EXPECT_EQ(a.find(secret), std::string::npos) << a;
    EXPECT_EQ(pppd.PeerFile().find(secret), std::string::npos);
    EXPECT_EQ(test::Text(*form, "Status").find(secret), std::string::npos);
    form->HangUp();

    // Shown again: the saved password and the box ticked. Unticked, the password goes.
    pppd.Script({"exit 8"});
    Drive<TDialUpNet>("TDialUpNet", [&](TDialUpNet& f) {
        EXPECT_EQ(ui::FromQString(f.PassWord->text()), secret);
        EXPECT_EQ(f.PassWord->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(f.MMCheck->isChecked());
        test::Check(f, "MMCheck", false);
        test::Click(f, "OK");
        QTRY_VERIFY_WITH_TIMEOUT(test::Text(f, "Status") == Gb("连接出错"), kLong);
        test::Click(f, "Exit");
    });
    form->ShowModal();
    EXPECT_EQ(Stored().Text(net::kPassword), "");
    EXPECT_EQ(Stored().Text(net::kUserId), "bjtj");

    // With no password saved and the box unticked the file is not touched.
    const std::string before = machine.ReadFile("C:\\QV3\\NETLOG.QV3");
    ASSERT_EQ(::chmod(machine.Host("C:\\QV3\\NETLOG.QV3").c_str(), 0400), 0);
    pppd.Script({"exit 8"});
    Logon(*form, "other", false, [](TDialUpNet& f) {
        QTRY_VERIFY_WITH_TIMEOUT(test::Text(f, "Status") == Gb("连接出错"), kLong);
        test::Click(f, "Exit");
    });
    struct stat after {};
    ASSERT_EQ(::stat(machine.Host("C:\\QV3\\NETLOG.QV3").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0400);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\NETLOG.QV3"), before);
}

}  // namespace
}  // namespace qv::exchange
