/*
 * Prepares the application object and then a new machine before creating any form, so that the
 * main window and the forms after it come up on a ready installation.
 */
#include "core/shell/OrvendaStartUp.h"

#include "core/errout/TErrOut.h"
#include "core/find/TKvlFind.h"
#include "core/find/TKvlReplace.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/shell/FormEntries.h"
#include "core/shell/TPICK_RW.h"
#include "core/shell/TQVF.h"
#include "core/tasks/FirstStart.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"

namespace qv::orvenda {

void StartOrvenda() {
    ui::Application->SetHelpFile(kHelpFile);
    ui::Application->SetTitle(Gb("岚冈泰vizezu"));
    // On a new machine the main window would find no drive to add a task on.
    PrepareFirstStart();
    ui::Application->CreateForm(QVF);
    ui::Application->CreateForm(KvlFind);
    ui::Application->CreateForm(KvlReplace);
    ui::Application->CreateForm(PICK_RW);
    ui::Application->CreateForm(GET_FILE_NAME);
    ui::Application->CreateForm(ErrOut);
    // Both dialogs are optional: an empty entry is skipped rather than called, and the start goes
    // on without that form.
    if (Forms().CreateDialUpNet) Forms().CreateDialUpNet();
    if (Forms().CreateModemDialog) Forms().CreateModemDialog();
}

}  // namespace qv::orvenda
