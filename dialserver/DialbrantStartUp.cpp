/*
 * Puts the paths into the shared context, prepares the first start, then creates the two forms,
 * the answering window first.
 */
#include "dialserver/DialbrantStartUp.h"

#include "core/context/TaskContext.h"
#include "core/tasks/FirstStart.h"
#include "dialserver/TDialUpGet.h"
#include "core/pickers/TPICKFILE.h"
#include "platform/files/DriveTable.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"

namespace qv::dialbrant {

void StartDialbrant() {
    ui::Application->SetTitle(Gb("拨号传输服务器"));
    const char drive = files::DriveTable::Instance().ProgramDrive();
    Context().InstallRoot = std::string(1, drive) + ":\\QV3\\";
    Context().TempFolder = std::string(1, drive) + ":\\QV3\\TEMP\\";
    // TEMP is the receive folder when no in/out folder is set.
    PrepareFirstStart();
    ui::Application->CreateForm(DialUpGet);
    ui::Application->CreateForm(dialserver::PICKFILE);
}

}  // namespace qv::dialbrant
