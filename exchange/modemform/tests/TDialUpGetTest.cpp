#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include "core/context/TaskContext.h"
#include "core/progress/TSTEP.h"
#include "core/store/r_open.h"
#include "exchange/modemform/TDialUpGet.h"
#include "exchange/modemline/TTapiDial.h"
#include "platform/comm/ModemList.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/CommandSweep.h"
#include "testing/MachineRoot.h"
#include "testing/ModemSettingsMeanwhile.h"
#include "testing/ModemSimulator.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ReadFaultWording.h"
#include "testing/ScriptedDialogs.h"
#include "testing/SecondProgramSweep.h"

namespace qv::exchange {
namespace {

namespace fs = std::filesystem;
using test::ModemSimulator;

constexpr int kLong = 20000;  // waits that are not about giving up

std::string Content(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Names in the 80-byte slots the transfer dialog passes.
std::vector<char> Slots(const std::vector<std::string>& names) {
    std::vector<char> bytes(names.size() * kNameSlot, 0);
    for (std::size_t i = 0; i < names.size(); ++i) std::copy(names[i].begin(), names[i].end(), bytes.begin() + static_cast<std::ptrdiff_t>(i * kNameSlot));
    return bytes;
}

class TDialUpGetTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        sending = sim.AddModem("1001");
        receiving = sim.AddModem("2002");
        sim.Start();
        Context().InstallRoot = "C:\\QV3\\";
        ASSERT_TRUE(files::MakeFolder("C:\\QV3\\"));
        ASSERT_TRUE(files::MakeFolder("C:\\SEND\\"));
        ASSERT_TRUE(files::MakeFolder("C:\\RECV\\"));
    }

    void ListModems(const std::vector<std::string>& devices) {
        std::ofstream ini(machine.Root() / "modems.ini");
        for (const std::string& d : devices) ini << d << "\n";
    }

    static void WriteSettings(const std::string& modem, const std::string& number) {
        r_open file(kModemSettingsFile, kModeCreate, kRecordVersion, kTypePlain, kModemSettingsLength, "C:\\QV3\\");
        std::vector<char> record(kModemSettingsLength, 0);
        std::copy(modem.begin(), modem.end(), record.begin());
        file.WriteRecord(1, record.data());
        std::fill(record.begin(), record.end(), 0);
        std::copy(number.begin(), number.end(), record.begin());
        file.WriteRecord(2, record.data());
    }

    static std::vector<std::string> ReadSettings() {
        r_open file(kModemSettingsFile, "C:\\QV3\\", kAccessRead);
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.RecordLength(), kModemSettingsLength);
        EXPECT_EQ(file.RecordCount(), 2);
        std::vector<std::string> texts;
        for (int n = 1; n <= 2; ++n) {
            std::vector<char> record(kModemSettingsLength, 0);
            EXPECT_EQ(file.ReadRecord(n, record.data()), kModemSettingsLength);
            texts.emplace_back(record.data());
            EXPECT_TRUE(std::all_of(record.begin() + static_cast<std::ptrdiff_t>(texts.back().size()), record.end(), [](char c) { return c == 0; }));
        }
        return texts;
    }

    std::unique_ptr<TDialUpGet> Dialog() {
        auto form = ui::NewForm<TDialUpGet>();
        form->TDial->Timings.hangUp = comm::HangUpTimes{50, 50, 500};
        form->TDial->Timings.transfer.senderStartPauseMs = 20;
        return form;
    }

    // The receiving side, its line open, answering into C:\RECV\.
    std::unique_ptr<TTapiDial> Receiver() {
        auto d = std::make_unique<TTapiDial>();
        d->Timings.hangUp = comm::HangUpTimes{50, 50, 500};
        d->ReadMark = true;
        d->SetFilePath("C:\\RECV\\");
        d->SetModemName(sim.Device(receiving));
        EXPECT_TRUE(d->Open()) << text::ToUtf8(d->LastError());
        return d;
    }

    // Shows the dialog, dials `number` on it and waits for it to close itself.
    void DialFrom(TDialUpGet& form, const std::string& number) {
        dialogs.OnForm("TDialUpGet", [number](ui::TForm& f) {
            test::SetText(f, "PhoNumber", number);
            test::Click(f, "OK");
            QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), kLong);
        });
        EXPECT_TRUE(form.ShowDialog());
    }

    std::vector<std::string> Received() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(machine.Drive('C') / "RECV")) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ModemSimulator sim;
    int sending = 0;
    int receiving = 0;
    test::ScriptedDialogs dialogs;
};

TEST_F(TDialUpGetTest, ListsTheModemsAndTakesTheChoiceOfBhdev) {
    ListModems({sim.Device(sending), sim.Device(receiving)});
    WriteSettings(text::UpperCase(sim.Device(receiving)), "2002");
    auto form = Dialog();
    std::vector<std::string> items;
    dialogs.OnForm("TDialUpGet", [&](ui::TForm& f) {
        auto& device = test::Find<QComboBox>(f, "Device");
        for (int i = 0; i < device.count(); ++i) items.push_back(ui::FromQString(device.itemText(i)));
        EXPECT_EQ(test::Text(f, "Device"), sim.Device(receiving));
        EXPECT_EQ(test::Text(f, "PhoNumber"), "2002");
        EXPECT_EQ(test::Text(f, "LineTmp"), "");
        test::SetText(f, "PhoNumber", "0,86-2002");
        test::Click(f, "Exit");
    });
    EXPECT_TRUE(form->ShowDialog());
    EXPECT_EQ(items, (std::vector<std::string>{sim.Device(sending), sim.Device(receiving)}));
    // Closing wrote the choice back, each text zero-filled to 200 bytes.
    EXPECT_EQ(ReadSettings(), (std::vector<std::string>{sim.Device(receiving), "0,86-2002"}));

    // A stored modem that is gone leaves the first one chosen.
    WriteSettings("/dev/gone", "3003");
    dialogs.OnForm("TDialUpGet", [&](ui::TForm& f) {
        EXPECT_EQ(test::Text(f, "Device"), sim.Device(sending));
        EXPECT_EQ(test::Text(f, "PhoNumber"), "3003");
        test::Click(f, "Exit");
    });
    form->ShowDialog();
    EXPECT_EQ(ReadSettings(), (std::vector<std::string>{sim.Device(sending), "3003"}));
}

TEST_F(TDialUpGetTest, WithNoModemListedClosingKeepsTheStoredModem) {
    ListModems({});
    WriteSettings("/dev/ttyS1", "2002");
    auto form = Dialog();
    dialogs.OnForm("TDialUpGet", [&](ui::TForm& f) {
        EXPECT_EQ(test::Find<QComboBox>(f, "Device").count(), 0);
        // "开始" opens no line: the failure is shown.
        test::Click(f, "OK");
        EXPECT_EQ(text::ToUtf8(test::Text(f, "LineTmp")), "端口被占用或没有调制解调");
        test::SetText(f, "PhoNumber", "5551234");
        test::Click(f, "Exit");
    });
    form->ShowDialog();
    EXPECT_EQ(ReadSettings(), (std::vector<std::string>{"/dev/ttyS1", "5551234"}));
}

// BHDEV.QV3 there but damaged, or failing to open: it is named, no number is offered from it,
// and closing stores nothing over it (the receiving program reads the modem from it too): the
// first close says so and keeps the dialog, so the number typed is not taken for stored; the
// next closes it.
TEST_F(TDialUpGetTest, ASettingsFileThatDidNotReadIsNamedAndNotWrittenOver) {
    ListModems({sim.Device(sending)});
    const struct {
        const char* what;
        bool cut;      // else its open fails
        const char* said;  // UTF-8, what is said after the file's name
    } cases[] = {{"cut inside its second record", true, "文件已损坏"}, {"its open failing", false, "读文件错!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(sim.Device(sending), "2002");
        const fs::path file = machine.Host("C:\\QV3\\BHDEV.QV3");
        std::string bytes = machine.ReadFile("C:\\QV3\\BHDEV.QV3");
        if (c.cut) {
            bytes.resize(bytes.size() - 100);
            machine.WriteFile("C:\\QV3\\BHDEV.QV3", bytes);
        } else {
            files::FaultInjector::FailAt(files::FileOp::Open, files::FilePlace{file});
        }
        auto form = Dialog();
        test::ScriptedDialogs shown;
        shown.AnswerEveryMessage(ui::mrOk);
        bool kept = false;
        shown.OnForm("TDialUpGet", [&](ui::TForm& f) {
            EXPECT_EQ(test::Text(f, "PhoNumber"), "");
            test::SetText(f, "PhoNumber", "5551234");
            test::Click(f, "Exit");
            kept = f.isVisible();
            test::Click(f, "Exit");
        });
        form->ShowDialog();
        files::FaultInjector::Clear();
        EXPECT_TRUE(kept) << "the first close stored nothing: the dialog stays";
        ASSERT_EQ(shown.Messages().size(), 2u) << "the show, the first close";
        for (const test::ShownMessage& m : shown.Messages()) {
            const std::string said = text::ToUtf8(m.text);
            EXPECT_NE(said.find("BHDEV.QV3"), std::string::npos) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_EQ(m.icon, ui::MessageIcon::Stop);
        }
        EXPECT_NE(text::ToUtf8(shown.Messages()[1].text).find("没有存盘"), std::string::npos);
        EXPECT_TRUE(machine.ReadFile("C:\\QV3\\BHDEV.QV3") == bytes);
    }
}

// Another program's change of BHDEV.QV3 between the show and a close (a number typed over its
// record in place, its own settings put in place whole, or the file removed), the close by 结束
// or by a call that came up, in turn: nothing is stored over it, said naming the file. 结束
// leaves the dialog open with the modem and number chosen, and a second 结束 stores them; a call
// closes it all the same.
TEST_F(TDialUpGetTest, AClosingStoresNothingOverSettingsAnotherProgramSavedSinceTheShow) {
    ListModems({sim.Device(sending), sim.Device(receiving)});
    const std::string path = "C:\\QV3\\BHDEV.QV3";
    auto receiver = Receiver();
    int turn = 0;
    for (const test::ChangeMeanwhile how : test::kChangesMeanwhile) {
        const bool byCall = turn++ % 2 == 1;
        SCOPED_TRACE(std::to_string(static_cast<int>(how)) + (byCall ? " call" : " 结束"));
        WriteSettings(sim.Device(sending), "3003");
        auto form = Dialog();
        test::ScriptedDialogs shown;
        shown.AnswerEveryMessage(ui::mrOk);
        const bool removed = how == test::ChangeMeanwhile::Removed;
        std::string theirs;
        shown.OnForm("TDialUpGet", [&](ui::TForm& f) {
            test::SetText(f, "PhoNumber", "2002");
            ASSERT_EQ(test::ChangeModemSettingsMeanwhile(how, "C:\\QV3\\"), test::WriterSave::Saved);
            theirs = removed ? "(none)" : machine.ReadFile(path);
            test::Click(f, byCall ? "OK" : "Exit");
            if (byCall) {
                QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), kLong);
                return;
            }
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(removed ? "(none)" : machine.ReadFile(path), theirs);
            EXPECT_EQ(test::Text(f, "PhoNumber"), "2002");
            test::Click(f, "Exit");
            EXPECT_FALSE(f.isVisible());
        });
        ASSERT_TRUE(form->ShowDialog());
        ASSERT_EQ(shown.Messages().size(), 1u);
        EXPECT_EQ(text::ToUtf8(shown.Messages()[0].Trimmed()), test::RefusedMeanwhileText(how, path));
        if (byCall) {
            EXPECT_TRUE(form->Connected());
            EXPECT_EQ(removed ? "(none)" : machine.ReadFile(path), theirs);
        } else {
            EXPECT_EQ(ReadSettings(), (std::vector<std::string>{sim.Device(sending), "2002"}));
        }
    }
}

// A store that failed leaves the file as it was and is said as a write fault naming BHDEV.QV3;
// the dialog closes as asked.
TEST_F(TDialUpGetTest, AStoreThatFailedIsSaidNamingTheFile) {
    ListModems({sim.Device(sending)});
    WriteSettings(sim.Device(sending), "3003");
    const std::string before = machine.ReadFile("C:\\QV3\\BHDEV.QV3");
    auto form = Dialog();
    test::ScriptedDialogs shown;
    shown.Answer(ui::mrOk);
    shown.OnForm("TDialUpGet", [&](ui::TForm& f) {
        test::SetText(f, "PhoNumber", "2002");
        files::FaultInjector::FailNth(files::FileOp::Write, 1);
        test::Click(f, "Exit");
        files::FaultInjector::Clear();
        EXPECT_FALSE(f.isVisible());
    });
    ASSERT_TRUE(form->ShowDialog());
    ASSERT_EQ(shown.Messages().size(), 1u);
    EXPECT_EQ(text::ToUtf8(shown.Messages()[0].Trimmed()), "C:\\QV3\\BHDEV.QV3写文件错!");
    EXPECT_EQ(shown.Messages()[0].icon, ui::MessageIcon::Stop);
    EXPECT_TRUE(machine.ReadFile("C:\\QV3\\BHDEV.QV3") == before);
}

// A modem list that did not read is said naming it, and is no machine without modems to the
// close: the stored modem stays beside the number typed.
TEST_F(TDialUpGetTest, AModemListThatDidNotReadIsSaidAndTheStoredModemStays) {
    ListModems({sim.Device(sending)});
    WriteSettings(sim.Device(receiving), "3003");
    auto form = Dialog();
    test::ScriptedDialogs shown;
    shown.Answer(ui::mrOk);
    shown.OnForm("TDialUpGet", [&](ui::TForm& f) {
        EXPECT_EQ(test::Find<QComboBox>(f, "Device").count(), 0);
        test::SetText(f, "PhoNumber", "2002");
        test::Click(f, "Exit");
    });
    files::FaultInjector::FailAt(files::FileOp::Open, files::FilePlace{machine.Root() / "modems.ini"});
    form->ShowDialog();
    files::FaultInjector::Clear();
    ASSERT_EQ(shown.Messages().size(), 1u);
    EXPECT_EQ(shown.Messages()[0].Trimmed(), comm::ModemListPath().string() + Gb("读文件错!"));
    EXPECT_EQ(ReadSettings(), (std::vector<std::string>{sim.Device(receiving), "2002"}));
}

// The dialog shown over stored settings and closed by 结束 with another number typed, each read
// failing in turn and each file of the install root damaged: the close stores the choice as a
// clean run does, or it names the file that did not read or is damaged and stores nothing over it.
TEST_F(TDialUpGetTest, EndingSaysWhatDidNotReadOrStoresTheChoiceAsWithoutFaults) {
    ListModems({sim.Device(sending), sim.Device(receiving)});
    WriteSettings(sim.Device(receiving), "3003");
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {machine.Host("C:\\QV3\\")});
    sweep.run = [&] {
        test::ScriptedDialogs run;
        run.AnswerEveryMessage(ui::mrOk);
        auto form = Dialog();
        form->show();
        test::SetText(*form, "PhoNumber", "2002");
        test::Click(*form, "Exit");
        test::SweepOutcome outcome;
        outcome.result = form->isVisible() ? "open" : "closed";
        outcome.failed = test::ErrorShown(run.Messages());
        // Whole: a write that failed is said naming its file.
        outcome.messages = test::MessageTexts(run.Messages());
        return outcome;
    };
    sweep.written = {machine.Host("C:\\QV3\\BHDEV.QV3")};
    test::RunReadFaultSweep(sweep);
}

// The dialog closed by 结束 with another program saving beside it: in place and whole into
// BHDEV.QV3 as the button is pressed and as the store starts. Each save is on disk afterwards, or
// the dialog says the file was changed since it was shown.
TEST_F(TDialUpGetTest, NoSaveOfAnotherProgramIsLostAtItsEnd) {
    ListModems({sim.Device(sending), sim.Device(receiving)});
    WriteSettings(sim.Device(receiving), "3003");
    test::ReadFaultSweep image;
    test::SweepFolders(image, {machine.Host("C:\\QV3\\")});
    test::SecondProgramSweep sweep;
    sweep.reset = image.reset;
    sweep.run = [&] {
        test::ScriptedDialogs run;
        run.AnswerEveryMessageGoingOn();
        auto form = Dialog();
        form->show();
        test::SetText(*form, "PhoNumber", "2002");
        test::BeforePressing("Exit");
        test::Click(*form, "Exit");
        return test::SweepOutcome{false, test::MessageTexts(run.Messages()), {}, {}};
    };
    sweep.folders = {machine.Host("C:\\QV3\\")};
    sweep.name = "结束";
    const test::SecondProgramSummary summary = test::RunSecondProgramSweep(sweep);
    EXPECT_GT(summary.presses, 0) << "the close was not pressed";
}

TEST_F(TDialUpGetTest, AnEmptyNumberDialsNothingAndAFailedOpenShowsWhy) {
    ListModems({sim.Device(sending)});
    auto form = Dialog();
    comm::SerialPort other;  // another program holds the modem
    ASSERT_EQ(other.Open(sim.Device(sending)), 0);
    dialogs.OnForm("TDialUpGet", [&](ui::TForm& f) {
        test::SetText(f, "PhoNumber", "");
        test::Click(f, "OK");
        EXPECT_FALSE(form->Dialling());
        EXPECT_FALSE(form->TDial->LineOpen());
        test::SetText(f, "PhoNumber", "2002");
        test::Click(f, "OK");
        EXPECT_EQ(text::ToUtf8(test::Text(f, "LineTmp")), "端口被占用或调制解调未应答");
        EXPECT_TRUE(f.isVisible());
        test::Click(f, "Exit");
    });
    form->ShowDialog();
    EXPECT_FALSE(form->Dialling());
    EXPECT_TRUE(sim.Commands(sending).empty());
}

TEST_F(TDialUpGetTest, DiallingConnectsClosesTheDialogAndSendsWithProgress) {
    ListModems({sim.Device(sending), sim.Device(receiving)});
    machine.WriteFile("C:\\SEND\\FIRST.04D", Content(1000, 1));
    machine.WriteFile("C:\\SEND\\EMPTY.04D", "");
    machine.WriteFile("C:\\SEND\\THIRD.04D", Content(300, 3));
    auto receiver = Receiver();
    auto form = Dialog();
    DialFrom(*form, "2002");
    ASSERT_TRUE(form->Connected());
    EXPECT_EQ(text::ToUtf8(ui::FromQString(form->LineTmp->text())), "电话已接通");
    // Connected: the dialog is not shown again.
    EXPECT_FALSE(form->ShowDialog());

    const std::vector<char> names = Slots({"FIRST.04D", "EMPTY.04D", "THIRD.04D"});
    ASSERT_TRUE(form->SendFiles(3, names.data(), "BJ", "C:\\SEND\\"));
    EXPECT_TRUE(form->Sending());
    EXPECT_TRUE(form->Started());
    EXPECT_EQ(form->ProgressText(), "FIRST.04D ...");
    EXPECT_EQ(form->Total(), 1300u);
    ASSERT_NE(TransferProgress, nullptr);
    EXPECT_EQ(TransferProgress->Caption(), Gb("数据传输"));
    std::vector<std::string> texts;
    QObject::connect(form->TDial, &QObject::destroyed, [] {});
    dialogs.Answer(ui::mrOk);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.Messages().empty(), kLong);
    EXPECT_EQ(text::ToUtf8(dialogs.Messages()[0].text).substr(0, 12), "传输成功");
    EXPECT_EQ(dialogs.Messages()[0].icon, ui::MessageIcon::Information);
    EXPECT_EQ(TransferProgress, nullptr);
    EXPECT_FALSE(form->Sending());
    EXPECT_TRUE(form->Connected());  // the call stays
    EXPECT_EQ(Received(), (std::vector<std::string>{"BJFIRST.04D", "BJTHIRD.04D"}));
    EXPECT_TRUE(machine.ReadFile("C:\\RECV\\BJTHIRD.04D") == Content(300, 3));

    // Files all missing or empty: nothing is sent or shown.
    const std::vector<char> none = Slots({"NONE.04D", "EMPTY.04D"});
    EXPECT_FALSE(form->SendFiles(2, none.data(), "BJ", "C:\\SEND\\"));
    EXPECT_FALSE(form->Sending());

    // The dialog going (the program ending) closes the line: the receiver waits for the next call.
    form.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!receiver->Connected() && receiver->LineOpen() && !receiver->Transferring(), kLong);
    QTRY_VERIFY_WITH_TIMEOUT(!sim.InCall(sending), kLong);
}

// A file of the send that does not read ends the send at once, and the failure names it.
TEST_F(TDialUpGetTest, AFileThatDoesNotReadIsNamedInTheFailure) {
    ListModems({sim.Device(sending), sim.Device(receiving)});
    machine.WriteFile("C:\\SEND\\FIRST.04D", Content(1000, 1));
    auto receiver = Receiver();
    receiver->Timings.transfer.receiverProgressMs = 500;  // gives the begun file up soon
    auto form = Dialog();
    DialFrom(*form, "2002");
    ASSERT_TRUE(form->Connected());
    files::FaultInjector::FailNth(files::FileOp::Read, 1);
    const std::vector<char> names = Slots({"FIRST.04D"});
    ASSERT_TRUE(form->SendFiles(1, names.data(), "BJ", "C:\\SEND\\"));
    dialogs.Answer(ui::mrOk);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.Messages().empty(), kLong);
    files::FaultInjector::Clear();
    EXPECT_TRUE(text::ToUtf8(dialogs.Messages()[0].text).starts_with("(FIRST.04D)不能读,没有发送\n传输失败"))
        << text::ToUtf8(dialogs.Messages()[0].text);
    EXPECT_EQ(dialogs.Messages()[0].icon, ui::MessageIcon::Stop);
    // No last frame was sent: the receiver never has the file, and drops what it began.
    QTRY_VERIFY_WITH_TIMEOUT(Received().empty(), kLong);
    EXPECT_TRUE(form->Connected());  // the call stays
}

// A file of the send whose look-up fails may well be there: it is named and nothing goes,
// never sent without it as if it were missing.
TEST_F(TDialUpGetTest, AFileThatCannotBeLookedUpIsNamedAndNothingIsSent) {
    machine.WriteFile("C:\\SEND\\FIRST.04D", Content(100, 1));
    machine.WriteFile("C:\\SEND\\SECOND.04D", Content(100, 2));
    auto form = Dialog();
    files::FaultInjector::FailNth(files::FileOp::List, 2);
    dialogs.Answer(ui::mrOk);
    const std::vector<char> names = Slots({"FIRST.04D", "SECOND.04D"});
    EXPECT_FALSE(form->SendFiles(2, names.data(), "BJ", "C:\\SEND\\"));
    files::FaultInjector::Clear();
    EXPECT_FALSE(form->Sending());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(text::ToUtf8(dialogs.Messages()[0].text).starts_with("(SECOND.04D)不能读,没有发送"))
        << text::ToUtf8(dialogs.Messages()[0].text);
    EXPECT_EQ(TransferProgress, nullptr);
}

TEST_F(TDialUpGetTest, ADisconnectReturnsTheDialogToIdle) {
    ListModems({sim.Device(sending), sim.Device(receiving)});
    auto receiver = Receiver();
    auto form = Dialog();
    DialFrom(*form, "2002");
    ASSERT_TRUE(form->Connected());
    receiver->Close();  // the far side hangs up
    QTRY_VERIFY_WITH_TIMEOUT(!form->Connected(), kLong);
    EXPECT_EQ(text::ToUtf8(ui::FromQString(form->LineTmp->text())), "电话挂断");
    EXPECT_FALSE(form->TDial->LineOpen());
}

}  // namespace
}  // namespace qv::exchange
