/*
 * Drives the dialog against a simulated pair of modems: one test looks at its window flags, tab
 * order and fonts, the other sends a file through to a TTapiDial receiver. The fixture starts the
 * simulator, lists both devices in modems.ini and makes the folders before a test builds its form.
 * Outcomes come back through DialUpPrompt, which the fixture points at its own vectors, so the
 * sending test waits on them before it compares the received bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "aggregation/core/dialup/SumbrantDialUpGet.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "exchange/modemline/TTapiDial.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/ModemSimulator.h"
#include "testing/ScriptedDialogs.h"

namespace qv::sumbrant {
namespace {

constexpr int kLong = 20000;  // waits that are not about giving up

class SumbrantDialUpGetTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        sending = sim.AddModem("1001");
        receiving = sim.AddModem("2002");
        sim.Start();
        std::ofstream(machine.Root() / "modems.ini") << sim.Device(sending) << "\n" << sim.Device(receiving) << "\n";
        Context().InstallRoot = "C:\\QV3\\";
        EXPECT_TRUE(files::MakeFolder("C:\\QV3\\"));
        EXPECT_TRUE(files::MakeFolder("C:\\QH3\\DATA\\DATA\\"));
        EXPECT_TRUE(files::MakeFolder("C:\\RECV\\"));
        DialUpPrompt() = [this](int kind, const std::string& gbText) {
            prompts.push_back(text::ToUtf8(gbText));
            kinds.push_back(kind);
        };
    }
    // The function is a static that captures this fixture; left set, it would outlive the test and
    // write to destroyed vectors.
    void TearDown() override { DialUpPrompt() = nullptr; }

    test::ModemSimulator sim;
    int sending = 0;
    int receiving = 0;
    test::ScriptedDialogs dialogs;
    std::vector<std::string> prompts;
    std::vector<int> kinds;
};

TEST_F(SumbrantDialUpGetTest, ItsProfileBorderTabOrderAndFonts) {
    auto form = ui::NewForm<TDialUpGet>();
    EXPECT_EQ(form->ClassName(), "TDialUpGet");
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    std::vector<std::string> order;
    // Walks the focus chain from OK, passing over widgets that take no focus, so that just the
    // first four tab stops are compared.
    QWidget* w = form->OK;
    for (int i = 0; i < 4; ++i, w = w->nextInFocusChain()) {
        while (w->focusPolicy() == Qt::NoFocus) w = w->nextInFocusChain();
        order.push_back(w->objectName().toStdString());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"OK", "Exit", "Device", "PhoNumber"}));
    EXPECT_NE(form->Device->font(), form->font());
}

TEST_F(SumbrantDialUpGetTest, AFileSentArrivesUnderItsOwnNameAndTheEndOfTheProgramClosesTheLine) {
    machine.WriteFile("C:\\QH3\\DATA\\DATA\\HZ0104.DAT", std::string(700, 'h'));
    exchange::TTapiDial receiver;
    receiver.Timings.hangUp = comm::HangUpTimes{50, 50, 500};
    receiver.ReadMark = true;
    receiver.SetFilePath("C:\\RECV\\");
    receiver.SetModemName(sim.Device(receiving));
    ASSERT_TRUE(receiver.Open());

    auto form = ui::NewForm<TDialUpGet>();
    form->TDial->Timings.hangUp = comm::HangUpTimes{50, 50, 500};
    form->TDial->Timings.transfer.senderStartPauseMs = 20;
    // Registered before ShowDialog, because the script acts on the form while it is up: it dials,
    // then waits until the form hides.
    dialogs.OnForm("TDialUpGet", [](ui::TForm& f) {
        test::SetText(f, "PhoNumber", "2002");
        test::Click(f, "OK");
        QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), kLong);
    });
    ASSERT_TRUE(form->ShowDialog());
    ASSERT_TRUE(form->Connected());
    // One full name slot, matching the count of 1 below; the initializer fills the rest with
    // zeros.
    char names[exchange::kNameSlot] = "HZ0104.DAT";
    ASSERT_TRUE(form->SendFiles(1, names, "", "C:\\QH3\\DATA\\DATA\\"));
    EXPECT_EQ(form->ProgressText(), "HZ0104.DAT");
    // The outcome may come after SendFiles has returned, so it is awaited with Qt events still
    // being processed.
    QTRY_VERIFY_WITH_TIMEOUT(!prompts.empty(), kLong);
    EXPECT_EQ(prompts, std::vector<std::string>{"传输成功"});
    EXPECT_EQ(kinds, std::vector<int>{kMessageInformation});
    EXPECT_TRUE(dialogs.Messages().empty());  // Sumbrant's own message, not the per-unit one
    EXPECT_EQ(machine.ReadFile("C:\\RECV\\HZ0104.DAT"), std::string(700, 'h'));

    form.reset();  // FormDestroy at the end of the program
    // The simulator hears the hang-up on its own thread.
    QTRY_VERIFY_WITH_TIMEOUT(!sim.InCall(sending), kLong);
    // The receiver has to see the call end yet keep its own line open.
    QTRY_VERIFY_WITH_TIMEOUT(!receiver.Connected() && receiver.LineOpen(), kLong);
}

}  // namespace
}  // namespace qv::sumbrant
