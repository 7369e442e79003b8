// The answering window over AT modems on pseudo-terminals: the receive folders and modems it
// offers, 确定, 取消 and 应用 in both states, files received through a real call with the
// status and percentage they show, refused names and a dropped call leaving the folder as it
// was, manual answering, the watchdog, a modem pulled out and plugged in again, and BHDEV.QV3
// written back with the senders' number, never over another program's save since the show.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QtTest/QTest>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QSystemTrayIcon>

#include "controls/tray/TTrayComp.h"
#include "core/context/TaskContext.h"
#include "core/inout/InOutPaths.h"
#include "core/sources/RadioGroup.h"
#include "dialserver/TDialUpGet.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/pickers/TPICKFILE.h"
#include "exchange/modem/ModemSettings.h"
#include "exchange/modemline/TTapiDial.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/CommandCatalogue.h"
#include "testing/MachineRoot.h"
#include "testing/ModemSettingsMeanwhile.h"
#include "testing/ModemSimulator.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ReadFaultWording.h"
#include "testing/CommandSweep.h"
#include "testing/SecondProgramSweep.h"
#include "testing/ScriptedDialogs.h"

namespace qv::dialbrant {
namespace {

namespace fs = std::filesystem;
using exchange::TTapiDial;
using test::ModemSimulator;

constexpr int kDialLong = 20000;  // waits that are not about giving up

std::string DialContent(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Runs the event loop until `done` or `ms` passed; true when done. The line's thread waits on
// this thread for every notification, so the loop wakes for each one at once (a test wait that
// sleeps between rounds would hold every block of a transfer up).
bool DialAwait(const std::function<bool()>& done, int ms = kDialLong) {
    QDeadlineTimer deadline(ms);
    QTimer tick;  // wakes the wait now and then to look at the deadline and at `done`
    tick.start(20);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The notification area as the window asks it, kept outside the icon that owns the shell.
struct DialTrayLog {
    int adds = 0;
    int removes = 0;
    bool shown = false;
};

class DialTrayShell : public TrayShell {
public:
    explicit DialTrayShell(DialTrayLog& log) : log_(log) {}
    bool Add(const QIcon&, const QString&) override {
        ++log_.adds;
        log_.shown = true;
        return true;
    }
    void Modify(const QIcon&, const QString&) override {}
    void Remove() override {
        ++log_.removes;
        log_.shown = false;
    }
    void DoubleClick() { OnMouse(TrayMouse::LButtonDblClick); }

private:
    DialTrayLog& log_;
};

class TDialUpGetTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        sim = std::make_unique<ModemSimulator>(ModemSimulator::Options{0, 100, 60, 50});
        sending = sim->AddModem("1001");
        receiving = sim->AddModem("2002", true);
        sim->Start();
        Context() = TaskContext{};
        EXPECT_TRUE(files::MakeFolder("C:\\QV3\\TEMP\\"));
        EXPECT_TRUE(files::MakeFolder("C:\\SEND\\"));
        EXPECT_TRUE(files::MakeFolder("C:\\RECV\\"));
        ListModems({sim->Device(sending), sim->Device(receiving)});
    }

    void ListModems(const std::vector<std::string>& devices) {
        std::ofstream ini(machine.Root() / "modems.ini");
        ini << "# modems of this machine\n";
        for (const std::string& d : devices) ini << d << "\n";
    }

    static void SaveSettings(const std::string& device, const std::string& number) {
        modem::ModemSettingsRecords records;
        std::copy(device.begin(), device.end(), records.device.begin());
        std::copy(number.begin(), number.end(), records.number.begin());
        records.number[199] = 'z';
        ASSERT_TRUE(modem::WriteModemSettings("C:\\QV3\\", records));
    }

    // The window as made at start-up, shown, with the receiving modem chosen. With
    // `desktopTray` it uses the desktop's own notification area, which offscreen has none.
    std::unique_ptr<TDialUpGet> Window(bool desktopTray = false) {
        std::unique_ptr<DialTrayShell> shell;
        if (!desktopTray) {
            shell = std::make_unique<DialTrayShell>(tray);
            trayShell = shell.get();
        }
        auto form = ui::NewForm<TDialUpGet>(nullptr, std::move(shell));
        form->TDial->Timings.hangUp = comm::HangUpTimes{50, 50, 500};
        form->Show();
        return form;
    }

    static void ChooseDevice(TDialUpGet& form, const std::string& device) {
        form.Device->setCurrentIndex(form.Device->findText(ui::ToQString(device)));
    }

    // The window listening on the receiving modem, hidden to the notification area.
    std::unique_ptr<TDialUpGet> Listening(int answerMode = 0) {
        auto form = Window();
        ChooseDevice(*form, sim->Device(receiving));
        form->AnswerMode->SetItemIndex(answerMode);
        test::Click(*form, "JSMark1");
        test::Click(*form, "OK");
        EXPECT_TRUE(form->Listening());
        return form;
    }

    std::unique_ptr<TTapiDial> Sender(const std::string& prefix) {
        auto d = std::make_unique<TTapiDial>();
        d->Timings.hangUp = comm::HangUpTimes{50, 50, 500};
        d->Timings.transfer.senderStartPauseMs = 20;
        d->Timings.transfer.senderProgressMs = 1500;
        d->SetModemName(sim->Device(sending));
        d->SetFilePath("C:\\SEND\\");
        d->SetPhoneNumber("2002");
        d->SetFileNamePrefix(prefix);
        d->OnStopComm = [this](TTapiDial*, bool ok) { sentStops.push_back(ok); };
        EXPECT_TRUE(d->Open());
        return d;
    }

    // Dials the window, sends `names` in one call and hangs up once the sending ended.
    void Send(const std::string& prefix, const std::vector<std::string>& names) {
        auto sender = Sender(prefix);
        const std::size_t stops = sentStops.size();
        ASSERT_EQ(sender->Dial(), 1);
        ASSERT_TRUE(DialAwait([&] { return sender->Connected(); }));
        ASSERT_TRUE(sender->SandFile(names));
        ASSERT_TRUE(DialAwait([&] { return sentStops.size() > stops; }));
        sender->Close();
    }

    // The window shown under a read-fault sweep of the install root, `then` doing the rest of a
    // run on it and rendering its result; `written`: the files the run may write.
    void SweepTheWindow(std::vector<fs::path> written, const std::function<std::string(TDialUpGet&)>& then) {
        test::ReadFaultSweep sweep;
        test::SweepFolders(sweep, {machine.Host("C:\\QV3\\")});
        sweep.run = [&] {
            test::ScriptedDialogs run;
            run.AnswerEveryMessage(ui::mrOk);
            auto form = Window();
            test::SweepOutcome outcome;
            outcome.result = then(*form);
            outcome.failed = test::ErrorShown(run.Messages());
            // Whole: a write that failed is said naming its file.
            outcome.messages = test::MessageTexts(run.Messages());
            return outcome;
        };
        sweep.written = std::move(written);
        test::RunReadFaultSweep(sweep);
    }

    static std::string Status(const TDialUpGet& form) { return text::ToUtf8(ui::FromQString(form.LineTmp->text())); }

    std::vector<std::string> Folder(const char* sub) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(machine.Drive('C') / sub)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<ModemSimulator> sim;
    int sending = 0;
    int receiving = 0;
    DialTrayLog tray;
    DialTrayShell* trayShell = nullptr;
    std::vector<bool> sentStops;
    test::ScriptedDialogs dialogs;
};

TEST_F(TDialUpGetTest, ReceiveFoldersInRecordOrderElseTempAndAChangeTakesAtOnce) {
    {
        auto form = Window();
        ASSERT_EQ(form->DataPath->count(), 1);
        EXPECT_EQ(ui::FromQString(form->DataPath->currentText()), "C:\\QV3\\TEMP\\");
        EXPECT_EQ(form->TDial->FilePath(), "C:\\QV3\\TEMP\\");
        EXPECT_EQ(form->InstallRoot(), "C:\\QV3\\");
        EXPECT_FALSE(form->NoLink->isEnabled());
        EXPECT_EQ(form->JSMark->ItemIndex(), 0);
        EXPECT_EQ(form->AnswerMode->ItemIndex(), 0);
        EXPECT_FALSE(form->TDial->AutoAnswer);
        EXPECT_TRUE(form->TDial->ReadMark);
        EXPECT_EQ(form->TDial->RingNum(), 5);
        EXPECT_EQ(form->Tim->interval(), 30000);
        EXPECT_FALSE(form->Tim->isActive());
    }
    ASSERT_TRUE(WriteInOutPaths({"C:\\RECV\\", "C:\\OTHER\\", "D:\\THIRD\\"}));
    auto form = Window();
    std::vector<std::string> items;
    for (int i = 0; i < form->DataPath->count(); ++i) items.push_back(ui::FromQString(form->DataPath->itemText(i)));
    EXPECT_EQ(items, (std::vector<std::string>{"C:\\RECV\\", "C:\\OTHER\\", "D:\\THIRD\\"}));
    EXPECT_EQ(form->DataPath->currentIndex(), 0);
    EXPECT_EQ(form->TDial->FilePath(), "C:\\RECV\\");
    test::Choose(*form, "DataPath", "C:\\OTHER\\");
    EXPECT_EQ(form->TDial->FilePath(), "C:\\OTHER\\");
    // While listening too; a new show reads the list again.
    ChooseDevice(*form, sim->Device(receiving));
    test::Click(*form, "JSMark1");
    test::Click(*form, "Link");
    ASSERT_TRUE(form->Listening());
    test::Choose(*form, "DataPath", "D:\\THIRD\\");
    EXPECT_EQ(form->TDial->FilePath(), "D:\\THIRD\\");
    ASSERT_TRUE(WriteInOutPaths({"C:\\NEW\\"}));
    form->hide();
    form->Show();
    EXPECT_EQ(form->DataPath->count(), 1);
    EXPECT_EQ(form->TDial->FilePath(), "C:\\NEW\\");
}

// The window shown over a list of two folders, each read failing in turn and each file of the
// install root damaged: it offers the list's folders as a clean show does, or it says which file
// did not read or is damaged and where calls then land; never TEMP without a word.
TEST_F(TDialUpGetTest, AFolderListThatDidNotReadIsSaidWithWhereCallsThenLand) {
    ASSERT_TRUE(WriteInOutPaths({"C:\\RECV\\", "C:\\SEND\\"}));
    SweepTheWindow({machine.Host("C:\\QV3\\BRBULJ.QV3")}, [](TDialUpGet& form) {
        std::string result;
        for (int i = 0; i < form.DataPath->count(); ++i) result += ui::FromQString(form.DataPath->itemText(i)) + "|";
        return result + form.TDial->FilePath();
    });
}

TEST_F(TDialUpGetTest, SavedDeviceOfOtherCaseIsChosenAndTheNumberSurvivesARun) {
    SaveSettings(text::UpperCase(sim->Device(receiving)), "5551234");
    const modem::ModemSettingsRecords before = modem::ReadModemSettings("C:\\QV3\\");
    auto form = Window();
    ASSERT_EQ(form->Device->count(), 2);
    EXPECT_EQ(ui::FromQString(form->Device->currentText()), sim->Device(receiving));
    ChooseDevice(*form, sim->Device(sending));
    form->Close();
    EXPECT_FALSE(form->isVisible());
    const modem::ModemSettingsRecords after = modem::ReadModemSettings("C:\\QV3\\");
    EXPECT_EQ(modem::RecordText(after.device), sim->Device(sending));
    EXPECT_EQ(after.number, before.number);  // byte for byte, the bytes past the text too
}

// BHDEV.QV3 there but damaged or failing to open: it is named, and closing stores nothing over
// it, so that the senders keep the number they dial: the first close says so and keeps the window;
// the next closes it, storing nothing either, though the file reads by then.
TEST_F(TDialUpGetTest, ASettingsFileThatDidNotReadIsNamedAndNotWrittenOver) {
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "cut" : "its open failing");
        SaveSettings(sim->Device(receiving), "5551234");
        std::string bytes = machine.ReadFile("C:\\QV3\\BHDEV.QV3");
        if (cut) {
            bytes.resize(bytes.size() - 100);
            machine.WriteFile("C:\\QV3\\BHDEV.QV3", bytes);
        } else {
            files::FaultInjector::FailAt(files::FileOp::Open, files::FilePlace{machine.Host("C:\\QV3\\BHDEV.QV3")});
        }
        test::ScriptedDialogs shown;
        shown.AnswerEveryMessage(ui::mrOk);
        auto form = Window();
        files::FaultInjector::Clear();  // the open fails at the show only
        ASSERT_EQ(shown.Messages().size(), 1u);
        ChooseDevice(*form, sim->Device(sending));
        test::Click(*form, "Exit");
        EXPECT_TRUE(form->isVisible()) << "nothing stored: the window stays";
        ASSERT_EQ(shown.Messages().size(), 2u);
        for (const test::ShownMessage& m : shown.Messages()) {
            const std::string said = text::ToUtf8(m.text);
            EXPECT_NE(said.find("BHDEV.QV3"), std::string::npos) << said;
            EXPECT_NE(said.find(cut ? "文件已损坏" : "读文件错!"), std::string::npos) << said;
        }
        EXPECT_NE(text::ToUtf8(shown.Messages()[1].text).find("没有存盘"), std::string::npos);
        EXPECT_TRUE(machine.ReadFile("C:\\QV3\\BHDEV.QV3") == bytes);
        test::Click(*form, "Exit");
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(shown.Messages().size(), 2u) << "said once";
        EXPECT_TRUE(machine.ReadFile("C:\\QV3\\BHDEV.QV3") == bytes);
    }
}

// Another program's save of BHDEV.QV3 between the show and a close by 确定 or 取消 (a sender's
// number typed over its record in place, its own settings put in place whole, or the file
// removed): the close stores nothing over it and says so, naming the file, the window left open
// with the modem chosen; a second close stores that modem beside the number as the other program
// left it.
TEST_F(TDialUpGetTest, AClosingStoresNothingOverSettingsAnotherProgramSavedSinceTheShow) {
    const std::string path = "C:\\QV3\\BHDEV.QV3";
    int turn = 0;
    for (const test::ChangeMeanwhile how : test::kChangesMeanwhile) {
        const char* button = turn++ % 2 == 0 ? "OK" : "Exit";  // both close, in turn
        SCOPED_TRACE(std::string(button) + " " + std::to_string(static_cast<int>(how)));
        SaveSettings(sim->Device(receiving), "5551234");
        test::ScriptedDialogs shown;
        shown.AnswerEveryMessage(ui::mrOk);
        auto form = Window();
        ChooseDevice(*form, sim->Device(sending));
        ASSERT_EQ(test::ChangeModemSettingsMeanwhile(how, "C:\\QV3\\"), test::WriterSave::Saved);
        const bool removed = how == test::ChangeMeanwhile::Removed;
        const std::string theirs = removed ? "(none)" : machine.ReadFile(path);
        test::Click(*form, button);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(removed ? "(none)" : machine.ReadFile(path), theirs);
        ASSERT_EQ(shown.Messages().size(), 1u);
        EXPECT_EQ(text::ToUtf8(shown.Messages()[0].Trimmed()), test::RefusedMeanwhileText(how, path));
        EXPECT_EQ(ui::FromQString(form->Device->currentText()), sim->Device(sending));

        test::Click(*form, button);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(shown.Messages().size(), 1u);
        const modem::ModemSettingsRecords stored = modem::ReadModemSettings("C:\\QV3\\");
        EXPECT_EQ(modem::RecordText(stored.device), sim->Device(sending));
        EXPECT_EQ(modem::RecordText(stored.number), removed ? "" : test::kTheirNumber);
    }
}

// The window shown over stored settings and closed by 确定, or by 取消, with another modem chosen,
// each read failing in turn and each file of the install root damaged: the close stores the modem
// as a clean run does, or it names the file that did not read or is damaged (the modem list's
// too) and stores nothing over it.
TEST_F(TDialUpGetTest, ClosingSaysWhatDidNotReadOrStoresTheModemAsWithoutFaults) {
    SaveSettings(sim->Device(receiving), "5551234");
    for (const char* button : {"OK", "Exit"}) {
        SCOPED_TRACE(button);
        SweepTheWindow({machine.Host("C:\\QV3\\BHDEV.QV3")}, [&](TDialUpGet& form) {
            ChooseDevice(form, sim->Device(sending));
            test::Click(form, button);
            return std::string(form.isVisible() ? "open" : "closed");
        });
    }
}

TEST_F(TDialUpGetTest, OkAndCancelWithoutListeningEndTheWindowAndSaveTheDevice) {
    for (const char* button : {"OK", "Exit"}) {
        fs::remove(machine.Drive('C') / "QV3" / "BHDEV.QV3");
        auto form = Window();
        EXPECT_EQ(ui::FromQString(form->Device->currentText()), sim->Device(sending));  // none saved: the first
        test::Click(*form, button);
        EXPECT_FALSE(form->isVisible()) << button;
        const modem::ModemSettingsRecords saved = modem::ReadModemSettings("C:\\QV3\\");
        EXPECT_EQ(modem::RecordText(saved.device), sim->Device(sending)) << button;
        EXPECT_EQ(saved.number, modem::ModemSettingsRecords{}.number) << button;
        EXPECT_EQ(tray.adds, 0);
    }
}

TEST_F(TDialUpGetTest, WithoutANotificationAreaTheListeningWindowStaysToBeBroughtBackAndClosed) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    dialogs.AnswerEveryMessage(ui::mrOk);
    auto form = Window(true);
    ChooseDevice(*form, sim->Device(receiving));
    test::Click(*form, "JSMark1");
    test::Click(*form, "OK");
    EXPECT_TRUE(form->Listening());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(text::ToUtf8(dialogs.Messages()[0].text), "桌面没有通知区域, 窗口留在桌面上");
    EXPECT_EQ(text::ToUtf8(dialogs.Messages()[0].title), "提示信息");
    if (const char* look = std::getenv("QV_LOOK")) form->grab().save(QString(look) + "/TDialUpGet-notray.png");
    // 确定 and 取消 leave the window on the desktop: no icon would bring it back.
    for (const char* button : {"OK", "Exit"}) {
        test::Click(*form, button);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->isVisible()) << button;
        EXPECT_FALSE(form->isMinimized()) << button;
        EXPECT_TRUE(form->Listening()) << button;
    }
    EXPECT_EQ(dialogs.Messages().size(), 1u) << "said once";
    // Calls no longer allowed: 确定 closes the line and the program's window.
    test::Click(*form, "JSMark0");
    test::Click(*form, "OK");
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->Listening());
    EXPECT_FALSE(form->TDial->LineOpen());
}

TEST_F(TDialUpGetTest, OkWhileAllowingCallsListensAndWaitsInTheNotificationArea) {
    auto form = Listening();
    EXPECT_EQ(Status(*form), "正在监视");
    EXPECT_FALSE(form->AnswerMode->isEnabled());
    EXPECT_TRUE(form->NoLink->isEnabled());
    EXPECT_TRUE(form->TDial->LineOpen());
    EXPECT_TRUE(form->TDial->AutoAnswer);
    EXPECT_TRUE(tray.shown);
    EXPECT_FALSE(form->isVisible());
    // Back by a double click on the icon, still listening.
    form->JSMark->SetItemIndex(0);
    trayShell->DoubleClick();
    QTRY_VERIFY(form->isVisible());
    QTRY_COMPARE(form->JSMark->ItemIndex(), 1);  // on its activation
    // 取消 while listening only hides the window.
    test::Click(*form, "Exit");
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->Listening());
    EXPECT_TRUE(form->TDial->LineOpen());
    // 应用 with calls not allowed stops listening and removes the icon.
    trayShell->DoubleClick();
    QTRY_VERIFY(form->isVisible());
    test::Click(*form, "JSMark0");
    test::Click(*form, "Link");
    EXPECT_FALSE(form->Listening());
    EXPECT_FALSE(form->TDial->LineOpen());
    EXPECT_EQ(Status(*form), "");
    EXPECT_TRUE(form->AnswerMode->isEnabled());
    EXPECT_FALSE(form->NoLink->isEnabled());
    EXPECT_FALSE(tray.shown);
    EXPECT_TRUE(form->isVisible());
    // 应用 allowing calls listens with the window left where it is.
    test::Click(*form, "JSMark1");
    form->AnswerMode->SetItemIndex(1);
    test::Click(*form, "Link");
    EXPECT_TRUE(form->Listening());
    EXPECT_FALSE(form->TDial->AutoAnswer);
    EXPECT_TRUE(tray.shown);
    EXPECT_TRUE(form->isVisible());
    // Closing stops listening.
    form->Close();
    EXPECT_FALSE(form->TDial->LineOpen());
}

TEST_F(TDialUpGetTest, ALineThatCannotOpenChangesNothingAndSaysWhy) {
    ListModems({});
    auto form = Window();
    EXPECT_EQ(form->Device->count(), 0);
    test::Click(*form, "JSMark1");
    test::Click(*form, "OK");
    EXPECT_FALSE(form->Listening());
    EXPECT_EQ(Status(*form), "线路已关闭(端口被占用或没有调制解调)");
    EXPECT_TRUE(form->AnswerMode->isEnabled());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(dialogs.Messages().empty());
    // The saved device stays when no modem is listed.
    SaveSettings("/dev/ttyS7", "1234");
    form->hide();
    form->Show();
    form->Close();
    EXPECT_EQ(modem::RecordText(modem::ReadModemSettings("C:\\QV3\\").device), "/dev/ttyS7");
}

// A modem line another open still holds (a server killed mid-call leaves one so) does not open
// on 应用: said on the window, nothing listens, and once it is free 应用 answers calls again.
TEST_F(TDialUpGetTest, ALineHeldElsewhereIsNamedOnApplyAndListensOnceFree) {
    const std::string small = DialContent(300, 9);
    machine.WriteFile("C:\\SEND\\SMALL.DAT", small);
    auto other = std::make_unique<comm::SerialPort>();
    ASSERT_EQ(other->Open(sim->Device(receiving)), 0);
    auto form = Window();
    ChooseDevice(*form, sim->Device(receiving));
    test::Click(*form, "JSMark1");
    test::Click(*form, "Link");
    EXPECT_FALSE(form->Listening());
    EXPECT_FALSE(form->TDial->LineOpen());
    EXPECT_EQ(Status(*form), "线路已关闭(端口被占用或调制解调未应答)");
    EXPECT_FALSE(tray.shown);
    EXPECT_TRUE(form->AnswerMode->isEnabled());
    EXPECT_TRUE(dialogs.Messages().empty());

    other.reset();
    test::Click(*form, "Link");
    EXPECT_TRUE(form->Listening());
    EXPECT_EQ(Status(*form), "正在监视");
    Send("BJ", {"SMALL.DAT"});
    EXPECT_EQ(sentStops, std::vector<bool>{true});
    EXPECT_TRUE(machine.ReadFile("C:\\QV3\\TEMP\\BJSMALL.DAT") == small);
}

TEST_F(TDialUpGetTest, ThreeFilesOfACallLandInTheFirstFolderWithTheirTimes) {
    ASSERT_TRUE(WriteInOutPaths({"C:\\RECV\\", "C:\\OTHER\\"}));
    const std::vector<std::pair<std::string, std::string>> sent = {
        {"EMPTY.DAT", ""}, {"HALF.DAT", DialContent(480, 1)}, {"BIG.DAT", DialContent(100 * 1024, 2)}};
    std::uint32_t dos = ((2003u - 1980u) << 25) | (7u << 21) | (14u << 16) | (10u << 11) | (30u << 5);
    for (const auto& [name, bytes] : sent) {
        machine.WriteFile("C:\\SEND\\" + name, bytes);
        ASSERT_TRUE(files::SetFileDosDateTime("C:\\SEND\\" + name, dos += 1));
    }
    auto form = Listening();
    std::vector<std::string> shown;
    auto total = form->TDial->OnTotalByteNum;
    form->TDial->OnTotalByteNum = [&, total](TTapiDial* s, const std::string& name, std::int32_t n) {
        total(s, name, n);
        shown.push_back(Status(*form) + " " + text::ToUtf8(ui::FromQString(form->JD->text())));
    };
    auto stop = form->TDial->OnStopComm;
    form->TDial->OnStopComm = [&, stop](TTapiDial* s, bool ok) {
        shown.push_back("last " + text::ToUtf8(ui::FromQString(form->JD->text())));
        stop(s, ok);
        shown.push_back(Status(*form) + " [" + text::ToUtf8(ui::FromQString(form->JD->text())) + "]");
    };
    Send("BJ", {"EMPTY.DAT", "HALF.DAT", "BIG.DAT"});
    EXPECT_EQ(sentStops, std::vector<bool>{true});
    ASSERT_TRUE(DialAwait([&] { return Status(*form) == std::string("正在监视"); })) << Status(*form);
    ASSERT_TRUE(DialAwait([&] { return form->TDial->LineOpen() && !form->TDial->Transferring(); }));
    EXPECT_TRUE(form->Listening());
    // Each block counts 240 bytes, an empty last block too (480 bytes: three blocks); the
    // percentage stops at 100. The caller's hang-up may end one more attempt without a file.
    ASSERT_GE(shown.size(), 9u);
    shown.resize(9);
    EXPECT_EQ(shown, (std::vector<std::string>{"正在接收 BJEMPTY.DAT 0%", "last 100%", "接收成功 []",
                                               "正在接收 BJHALF.DAT 0%", "last 100%", "接收成功 []",
                                               "正在接收 BJBIG.DAT 0%", "last 99%", "接收成功 []"}));
    EXPECT_EQ(Folder("RECV"), (std::vector<std::string>{"BJBIG.DAT", "BJEMPTY.DAT", "BJHALF.DAT"}));
    for (const auto& [name, bytes] : sent) {
        EXPECT_TRUE(machine.ReadFile("C:\\RECV\\BJ" + name) == bytes) << name;
        EXPECT_EQ(files::GetFileInfo("C:\\RECV\\BJ" + name)->dosDateTime, files::GetFileInfo("C:\\SEND\\" + name)->dosDateTime) << name;
    }
    EXPECT_FALSE(fs::exists(machine.Drive('C') / "OTHER"));
}

TEST_F(TDialUpGetTest, ARefusedNameWritesNothingAndADroppedCallKeepsTheOlderFile) {
    machine.WriteFile("C:\\SEND\\EVIL.DAT", "evil");
    machine.WriteFile("C:\\SEND\\BIG.DAT", DialContent(60000, 3));
    machine.WriteFile("C:\\RECV\\BJBIG.DAT", "the older file");
    auto form = Listening();
    form->TDial->Timings.transfer.receiverProgressMs = 1500;
    std::vector<std::string> stops;
    auto stop = form->TDial->OnStopComm;
    form->TDial->OnStopComm = [&, stop](TTapiDial* s, bool ok) {
        stop(s, ok);
        stops.push_back(Status(*form));
    };
    Send("..\\", {"EVIL.DAT"});
    EXPECT_EQ(sentStops, std::vector<bool>{false});
    ASSERT_TRUE(DialAwait([&] { return !stops.empty(); }));
    EXPECT_EQ(stops.front(), "接收失败");
    ASSERT_TRUE(DialAwait([&] { return Status(*form) == std::string("正在监视"); })) << Status(*form);
    EXPECT_FALSE(fs::exists(machine.Drive('C') / "EVIL.DAT"));
    EXPECT_EQ(Folder("RECV"), std::vector<std::string>{"BJBIG.DAT"});

    // The caller's line drops a third of the way through the file.
    ASSERT_TRUE(DialAwait([&] { return form->TDial->LineOpen() && !form->TDial->Transferring(); }));
    test::RelayFaults faults;
    faults.hangUpAtByte = 20000;
    sim->SetFaults(sending, faults);
    auto sender = Sender("BJ");
    ASSERT_EQ(sender->Dial(), 1);
    ASSERT_TRUE(DialAwait([&] { return sender->Connected(); }));
    ASSERT_TRUE(sender->SandFile({"BIG.DAT"}));
    ASSERT_TRUE(DialAwait([&] { return !sentStops.empty() && sentStops.size() == 2; }));
    sender->Close();
    ASSERT_TRUE(DialAwait([&] { return form->TDial->LineOpen() && !form->TDial->Transferring() && !form->TDial->Connected(); }));
    ASSERT_TRUE(DialAwait([&] { return Status(*form) == std::string("正在监视"); })) << Status(*form);
    EXPECT_EQ(machine.ReadFile("C:\\RECV\\BJBIG.DAT"), "the older file");
    EXPECT_EQ(Folder("RECV"), std::vector<std::string>{"BJBIG.DAT"});
    EXPECT_TRUE(form->Listening());
}

TEST_F(TDialUpGetTest, ManualAnswerShowsNothingOnARingUntilAnswered) {
    auto form = Listening(1);
    EXPECT_FALSE(form->TDial->AutoAnswer);
    auto sender = Sender("");
    ASSERT_EQ(sender->Dial(), 1);
    ASSERT_TRUE(DialAwait([&] { return sim->Rings(receiving) >= 2; }));
    EXPECT_EQ(Status(*form), "正在监视");
    EXPECT_FALSE(form->CallerConnected());
    trayShell->DoubleClick();  // the user brings the window back to answer
    QTRY_VERIFY(form->isVisible());
    test::Click(*form, "NoLink");
    EXPECT_FALSE(form->Tim->isActive());  // no watchdog for a manual answer
    ASSERT_TRUE(DialAwait([&] { return form->CallerConnected(); }));
    ASSERT_TRUE(DialAwait([&] { return sender->Connected(); }));  // the caller's CONNECT comes on its own line
    // Pressed again while a caller is connected: nothing.
    const std::size_t commands = sim->Commands(receiving).size();
    test::Click(*form, "NoLink");
    EXPECT_EQ(sim->Commands(receiving).size(), commands);
    sender->Close();
    ASSERT_TRUE(DialAwait([&] { return Status(*form) == std::string("正在监视"); })) << Status(*form);
    EXPECT_FALSE(form->CallerConnected());
}

TEST_F(TDialUpGetTest, TheWatchdogResetsAnAnswerThatNeverConnects) {
    auto form = Listening();
    form->TDialCalling(form->TDial, Gb("正在连接 ..."));
    EXPECT_EQ(Status(*form), "正在连接 ...");
    EXPECT_TRUE(form->Tim->isActive());
    std::vector<std::string> seen;
    form->StopListening();
    seen.push_back(Status(*form));
    EXPECT_FALSE(form->TDial->LineOpen());
    form->TimTimer();
    seen.push_back(Status(*form));
    EXPECT_EQ(seen, (std::vector<std::string>{"", "正在监视"}));
    EXPECT_TRUE(form->Listening());
    EXPECT_TRUE(form->TDial->LineOpen());
    EXPECT_TRUE(form->Tim->isActive());  // it goes on until a call event comes
    // Any of the four call events stops it; text events of other kinds do not.
    struct Case {
        const char* what;
        std::function<void()> raise;
        bool stops;
    };
    const std::vector<Case> cases = {
        {"start", [&] { form->TDialStartComm(form->TDial, Gb("开始接收数据 ...")); }, false},
        {"connected", [&] { form->TDialConnected(form->TDial, Gb("电话已接通")); }, true},
        {"disconnect", [&] { form->TDialDisconnect(form->TDial, Gb("应答失败")); }, true},
        {"busy", [&] { form->TDialBusy(form->TDial, Gb("电话占线")); }, true},
    };
    for (const Case& c : cases) {
        form->Tim->start();
        c.raise();
        EXPECT_EQ(form->Tim->isActive(), !c.stops) << c.what;
    }
    EXPECT_EQ(Status(*form), "电话占线");
    form->TDialDisconnect(form->TDial, Gb("应答失败"));
    EXPECT_EQ(Status(*form), "正在监视");  // the line's own text is not shown
    // A manual answer starts no watchdog.
    form->Tim->stop();
    form->TDial->AutoAnswer = false;
    form->TDialCalling(form->TDial, Gb("正在连接 ..."));
    EXPECT_FALSE(form->Tim->isActive());
}

constexpr const char* kClosedNoAnswer = "线路已关闭(端口被占用或调制解调未应答)";

TEST_F(TDialUpGetTest, AModemPulledOutMidCallIsShownClosedAndAnswersAgainOnceItIsBack) {
    machine.WriteFile("C:\\SEND\\BIG.DAT", DialContent(60000, 4));
    const std::string small = DialContent(700, 5);
    machine.WriteFile("C:\\SEND\\SMALL.DAT", small);
    auto form = Listening();
    // Pulled out as the first file starts to arrive.
    bool pulled = false;
    auto total = form->TDial->OnTotalByteNum;
    form->TDial->OnTotalByteNum = [&, total](TTapiDial* s, const std::string& name, std::int32_t n) {
        total(s, name, n);
        if (!std::exchange(pulled, true)) sim->PullOut(receiving);
    };
    std::vector<std::string> stops;
    auto stop = form->TDial->OnStopComm;
    form->TDial->OnStopComm = [&, stop](TTapiDial* s, bool ok) {
        stop(s, ok);
        stops.push_back(Status(*form));
    };
    {
        auto sender = Sender("");
        ASSERT_EQ(sender->Dial(), 1);
        ASSERT_TRUE(DialAwait([&] { return sender->Connected(); }));
        ASSERT_TRUE(sender->SandFile({"BIG.DAT"}));
        ASSERT_TRUE(DialAwait([&] { return !sentStops.empty(); }));
        EXPECT_EQ(sentStops, std::vector<bool>{false});
    }
    ASSERT_TRUE(DialAwait([&] { return Status(*form) == kClosedNoAnswer; }, 5000)) << Status(*form);
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.front(), "接收失败");
    EXPECT_TRUE(form->Listening());  // calls are still wanted
    EXPECT_FALSE(form->TDial->LineOpen());
    EXPECT_TRUE(form->ReopenTim->isActive());
    EXPECT_EQ(form->ReopenTim->interval(), kLineReopenMs);
    EXPECT_EQ(form->JD->text(), "");
    EXPECT_FALSE(fs::exists(machine.Drive('C') / "QV3" / "TEMP" / "BIG.DAT"));

    // Still out: tried and still closed. Back in: the next try listens again.
    form->ReopenTimTimer();
    EXPECT_FALSE(form->TDial->LineOpen());
    EXPECT_EQ(Status(*form), kClosedNoAnswer);
    ASSERT_TRUE(sim->PlugIn(receiving));
    form->ReopenTimTimer();
    EXPECT_TRUE(form->TDial->LineOpen());
    EXPECT_EQ(Status(*form), "正在监视");
    EXPECT_FALSE(form->ReopenTim->isActive());

    // A later call is answered and its file received.
    Send("BJ", {"SMALL.DAT"});
    EXPECT_EQ(sentStops.back(), true);
    EXPECT_TRUE(machine.ReadFile("C:\\QV3\\TEMP\\BJSMALL.DAT") == small);
    ASSERT_TRUE(DialAwait([&] { return Status(*form) == std::string("正在监视"); })) << Status(*form);
    EXPECT_TRUE(form->Listening());
}

TEST_F(TDialUpGetTest, ALineThatStaysClosedIsTriedABoundedNumberOfTimesThenLeftToTheUser) {
    auto form = Listening();
    sim->PullOut(receiving);  // while waiting for calls
    ASSERT_TRUE(DialAwait([&] { return Status(*form) == kClosedNoAnswer; }, 5000)) << Status(*form);
    ASSERT_TRUE(form->ReopenTim->isActive());
    for (int i = 1; i < kLineReopenTries; ++i) form->ReopenTimTimer();
    EXPECT_TRUE(form->Listening());
    EXPECT_TRUE(form->ReopenTim->isActive());
    form->ReopenTimTimer();
    EXPECT_FALSE(form->Listening());
    EXPECT_FALSE(form->ReopenTim->isActive());
    EXPECT_EQ(Status(*form), kClosedNoAnswer);
    EXPECT_TRUE(form->AnswerMode->isEnabled());
    EXPECT_FALSE(form->NoLink->isEnabled());
    EXPECT_EQ(form->JSMark->ItemIndex(), 0);
    // The user, once the modem is back, allows calls again.
    ASSERT_TRUE(sim->PlugIn(receiving));
    trayShell->DoubleClick();
    QTRY_VERIFY(form->isVisible());
    ChooseDevice(*form, sim->Device(receiving));  // showing again chose the saved one (none)
    test::Click(*form, "JSMark1");
    test::Click(*form, "Link");
    EXPECT_TRUE(form->Listening());
    EXPECT_EQ(Status(*form), "正在监视");
    EXPECT_EQ(form->TDial->Device(), sim->Device(receiving));

    // The watchdog's reopen failing is shown the same way and tried again.
    ListModems({});
    form->TDialCalling(form->TDial, Gb("正在连接 ..."));
    form->TimTimer();
    EXPECT_EQ(Status(*form), "线路已关闭(端口被占用或没有调制解调)");
    EXPECT_TRUE(form->Listening());
    EXPECT_TRUE(form->ReopenTim->isActive());
    ListModems({sim->Device(sending), sim->Device(receiving)});
    form->ReopenTimTimer();
    EXPECT_TRUE(form->TDial->LineOpen());
    EXPECT_EQ(Status(*form), "正在监视");
    // "不允许" and "应用" end the tries with the listening.
    form->TDial->Close();
    form->TDialDisconnect(form->TDial, Gb("线路被断开"));
    EXPECT_TRUE(form->ReopenTim->isActive());
    test::Click(*form, "JSMark0");
    test::Click(*form, "Link");
    EXPECT_FALSE(form->ReopenTim->isActive());
    EXPECT_FALSE(form->Listening());
    EXPECT_EQ(Status(*form), "");
}

TEST_F(TDialUpGetTest, PercentagesShownWhileAFileArrives) {
    auto form = Window();
    struct Case {
        const char* what;
        std::int32_t size;
        int blocks;
        std::string last;
    };
    for (const Case& c : {Case{"100 bytes", 100, 1, "100%"}, Case{"1000 bytes", 1000, 3, "65%"}, Case{"100 KB", 102400, 4, "0%"}}) {
        form->TDialTotalByteNum(form->TDial, "BJA.DAT", c.size);
        EXPECT_EQ(Status(*form), "正在接收 BJA.DAT") << c.what;
        EXPECT_EQ(ui::FromQString(form->JD->text()), "0%") << c.what;
        for (int i = 0; i < c.blocks; ++i) form->TDialSendByteNum(form->TDial, 240);
        EXPECT_EQ(ui::FromQString(form->JD->text()), c.last) << c.what;
        form->TDialStopComm(form->TDial, true);
        EXPECT_EQ(Status(*form), "接收成功") << c.what;
        EXPECT_EQ(form->JD->text(), "") << c.what;
        form->TDialSendByteNum(form->TDial, 240);  // after the end: nothing
        EXPECT_EQ(form->JD->text(), "") << c.what;
    }
    form->TDialStopComm(form->TDial, false);
    EXPECT_EQ(Status(*form), "接收失败");
}

TEST_F(TDialUpGetTest, TheFileListShowsAndRefillsForTheCurrentFolder) {
    ASSERT_TRUE(WriteInOutPaths({"C:\\RECV\\", "C:\\OTHER\\"}));
    machine.WriteFile("C:\\RECV\\A.DAT", "a");
    machine.WriteFile("C:\\OTHER\\B.DAT", "b");
    auto list = ui::NewForm<dialserver::TPICKFILE>();
    dialserver::PICKFILE = list.get();
    auto form = Window();
    test::Click(*form, "LLFile");
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->ListedFolder(), "C:\\RECV\\");
    ASSERT_EQ(list->Files().size(), 1u);
    EXPECT_EQ(list->Files()[0].shownName, "A.DAT");
    test::Choose(*form, "DataPath", "C:\\OTHER\\");
    test::Click(*form, "LLFile");
    EXPECT_EQ(list->ListedFolder(), "C:\\OTHER\\");
    ASSERT_EQ(list->Files().size(), 1u);
    EXPECT_EQ(list->Files()[0].shownName, "B.DAT");
    EXPECT_EQ(ui::FromQString(list->Edit1->text()), "C:\\OTHER\\");
    dialserver::PICKFILE = nullptr;
}

// 查看 and 删除 in its list, each listing or look-up failing in turn: the folder that did not
// list is named and nothing is deleted, else the marked files go as in a clean run.
TEST_F(TDialUpGetTest, DeletingInTheFileListSaysWhatDidNotListOrDeletesAsWithoutFaults) {
    ASSERT_TRUE(WriteInOutPaths({"C:\\RECV\\"}));
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {machine.Host("C:\\QV3\\")});
    const std::vector<std::string> names = {"A.DAT", "B.DAT", "C.DAT"};
    const auto restoreQv3 = sweep.reset;
    sweep.reset = [&, restoreQv3] {
        restoreQv3();
        fs::remove_all(machine.Host("C:\\RECV\\"));
        for (const std::string& name : names) machine.WriteFile("C:\\RECV\\" + name, name);
    };
    sweep.run = [&] {
        test::ScriptedDialogs run;
        run.AnswerEveryMessageGoingOn();  // 确实要删除吗 answered Yes
        auto list = ui::NewForm<dialserver::TPICKFILE>();
        dialserver::PICKFILE = list.get();
        auto form = Window();
        test::Click(*form, "LLFile");
        for (int i = 0; i < static_cast<int>(list->Files().size()); ++i) {
            if (list->Files()[static_cast<std::size_t>(i)].shownName != "B.DAT") list->XZDB->SetXzMark(i, i + 1);
        }
        test::Click(*list, "OK");
        dialserver::PICKFILE = nullptr;
        test::SweepOutcome outcome;
        for (const auto& entry : fs::directory_iterator(machine.Host("C:\\RECV\\"))) {
            outcome.result += entry.path().filename().string() + "|";
        }
        outcome.failed = test::ErrorShown(run.Messages());
        outcome.messages = test::FaultWordingTexts(run.Messages());
        return outcome;
    };
    for (const std::string& name : names) sweep.written.push_back(machine.Host("C:\\RECV\\" + name));
    test::RunReadFaultSweep(sweep);
}

// The saves Dialbrant's rows still lose, not yet mended: row, way, file (below the machine root;
// a new file's folder ends in '/') and why. Each must still be lost, and its line goes once it is
// kept.
using enum test::SaveWay;
const std::vector<test::StillLosesASave> kStillLoseASave = {};

// Each button of the window that writes, and a call that lands a file, with another program saving
// beside it: in place and whole into what the window read as each button is pressed and each
// commit starts, and a new file in each folder a commit changes. Each save is on disk afterwards,
// refused while the window holds the file, or the window says the file is in use or was changed
// since it was shown.
TEST_F(TDialUpGetTest, NoSaveOfAnotherProgramIsLostBesideItsButtonsAndCalls) {
    ASSERT_TRUE(WriteInOutPaths({"C:\\RECV\\"}));
    SaveSettings(sim->Device(receiving), "5551234");
    machine.WriteFile("C:\\SEND\\HALF.DAT", DialContent(480, 1));
    const std::vector<fs::path> folders = {machine.Host("C:\\QV3\\"), machine.Host("C:\\RECV\\")};
    test::ReadFaultSweep image;
    test::SweepFolders(image, {machine.Host("C:\\QV3\\")});
    const auto reset = [&, restore = image.reset] {
        restore();
        fs::remove_all(machine.Host("C:\\RECV\\"));
        for (const char* name : {"A.DAT", "B.DAT", "BJHALF.DAT"}) machine.WriteFile(std::string("C:\\RECV\\") + name, name);
    };
    // A row's last press as the command sweep makes it: the second program saves first.
    const auto press = [](ui::TForm& form, const char* button) {
        test::BeforePressing(button);
        test::Click(form, button);
    };
    struct Row {
        const char* name;
        std::function<void()> work;
    };
    const std::vector<Row> rows = {
        {"确定", [&] {
             auto form = Window();
             ChooseDevice(*form, sim->Device(sending));
             press(*form, "OK");
         }},
        {"应用", [&] {
             auto form = Window();
             ChooseDevice(*form, sim->Device(receiving));
             test::Click(*form, "JSMark1");
             press(*form, "Link");
             form->Close();
         }},
        {"查看/删除", [&] {
             auto list = ui::NewForm<dialserver::TPICKFILE>();
             dialserver::PICKFILE = list.get();
             auto form = Window();
             test::BeforePressing("LLFile", false);
             test::Click(*form, "LLFile");
             for (int i = 0; i < static_cast<int>(list->Files().size()); ++i) {
                 if (list->Files()[static_cast<std::size_t>(i)].shownName != "B.DAT") list->XZDB->SetXzMark(i, i + 1);
             }
             press(*list, "OK");
             dialserver::PICKFILE = nullptr;
         }},
        {"应答", [&] {
             auto form = Listening();
             Send("BJ", {"HALF.DAT"});
             ASSERT_TRUE(DialAwait([&] { return form->TDial->LineOpen() && !form->TDial->Transferring(); }));
             form->Close();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::SecondProgramSweep sweep;
        sweep.reset = reset;
        sweep.run = [&] {
            test::ScriptedDialogs run;
            run.AnswerEveryMessageGoingOn();
            row.work();
            return test::SweepOutcome{false, test::MessageTexts(run.Messages()), {}, {}};
        };
        sweep.folders = folders;
        sweep.name = row.name;
        sweep.stillLoses = kStillLoseASave;
        const test::SecondProgramSummary summary = test::RunSecondProgramSweep(sweep);
        EXPECT_GT(summary.commits + summary.presses, 0) << "the row wrote nothing";
    }
}

// Every button of the window stands in the command catalogue, so a button added later cannot be
// left out of it.
TEST_F(TDialUpGetTest, EveryButtonStandsInTheCommandCatalogue) {
    auto form = Window();
    std::vector<std::string> captions;
    for (const QPushButton* button : form->findChildren<QPushButton*>()) captions.push_back(button->text().toStdString());
    for (const QToolButton* button : form->findChildren<QToolButton*>()) captions.push_back(button->text().toStdString());
    ASSERT_FALSE(captions.empty());
    for (const std::string& caption : captions) {
        const auto catalogue = test::CommandCatalogue();
        EXPECT_TRUE(std::any_of(catalogue.begin(), catalogue.end(), [&](const test::CatalogueCommand& c) {
            return c.program == test::CatalogueProgram::Dialbrant && c.path == caption;
        })) << caption << " is not in the catalogue";
    }
}

}  // namespace
}  // namespace qv::dialbrant
