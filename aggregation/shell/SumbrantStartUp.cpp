/*
 * Sets the application's help file and title, prepares a new machine, then creates the long-lived
 * forms in a fixed order.
 */
#include "aggregation/shell/SumbrantStartUp.h"

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/shell/TDialUpGet.h"
#include "aggregation/shell/TPICK_RW.h"
#include "aggregation/shell/TQVH.h"
#include "core/errout/TErrOut.h"
#include "core/find/TKvlFind.h"
#include "core/find/TKvlReplace.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/tasks/FirstStart.h"
#include "exchange/netform/TDialUpNet.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

TDialUpGet* DialUpGet = nullptr;

void StartSumbrant() {
    ui::Application->SetHelpFile(kHelpFile);
    ui::Application->SetTitle(Gb("岚冈泰汇总报表系统"));
    // On a new machine the main window would find no drive to add a task on.
    PrepareFirstStart();
    // The main window must precede the picker, whose Owner() returns this pointer.
    ui::Application->CreateForm(QVH);
    ui::Application->CreateForm(PICK_RW);
    ui::Application->CreateForm(GET_FILE_NAME);
    ui::Application->CreateForm(KvlFind);
    ui::Application->CreateForm(KvlReplace);
    ui::Application->CreateForm(ErrOut);
    ui::Application->CreateForm(exchange::DialUpNet);
    // Sends dial-up messages through this program's own prompt. The text is passed as an argument
    // to "%s", so a percent sign in it is shown and not read as a format.
    DialUpPrompt() = [](int kind, const std::string& gbText) { ShowPrompt(kPromptPlain, kind, "%s", gbText.c_str()); };
    ui::Application->CreateForm(DialUpGet);
}

}  // namespace qv::sumbrant
