/*
 * Asks for a name in a shared prompt and has the saved work block written under it, or deletes the
 * work block when no name was accepted.
 */
#include "core/sources/WriteTempBlockFile.h"

#include "core/blocks/BlockFile.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"

namespace qv {

int WriteTempBlockFile(std::string_view extension) {
    if (GET_FILE_NAME == nullptr) ui::Application->CreateForm(GET_FILE_NAME);
    TGET_FILE_NAME& prompt = *GET_FILE_NAME;
    // The prompt form is kept between calls, so its limit and texts are set each time.
    prompt.SetMaxLength(kBlockNameLength);
    prompt.SetCaption(Gb("写临时文件"));
    prompt.SetPrompt(Gb("请输入文件名:"));
    prompt.ShowModal();
    if (prompt.AcceptedLength == 0) {
        DeleteFiles(kWorkBlockName, Context().TempFolder);
        return 0;
    }
    return WriteBlockFile(prompt.Text(), extension);
}

}  // namespace qv
