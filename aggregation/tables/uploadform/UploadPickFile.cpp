/*
 * Sets up the file viewer's variant and runs it modally; the folder has to be set before
 * ShowModal, which returns only once the viewer is closed.
 */
#include "aggregation/tables/uploadform/UploadPickFile.h"

#include <string>

#include "aggregation/core/messages/ShowPrompt.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {

dialserver::PickFileVariant AggregationPickFile() {
    dialserver::PickFileVariant variant;
    variant.confirmDelete = [] { return ShowPrompt(kPromptPlain, kMessageYesNo, "%s", Gb("确实要删除吗?").c_str()) == kAnswerYes; };
    variant.focusGridAfterFill = true;
    return variant;
}

void ShowUploadFolder(std::string_view folder) {
    std::string shown(folder);
    // C:\NOPE becomes C:\NOPE\, while an empty folder stays empty instead of turning into a lone
    // backslash.
    if (!shown.empty() && shown.back() != '\\') shown.push_back('\\');
    auto viewer = ui::NewForm<dialserver::TPICKFILE>(nullptr, AggregationPickFile());
    viewer->SetFolder(shown);
    viewer->ShowModal();
}

}  // namespace qv::sumbrant
