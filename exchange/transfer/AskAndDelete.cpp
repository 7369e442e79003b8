#include "exchange/transfer/AskAndDelete.h"

#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/taskops/DesktopTrash.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {

DeleteOutcome AskAndDelete(const std::vector<std::string>& names, const std::string& folder, bool toTrash) {
    const char* question = toTrash ? "确实要将文件放入回收站吗?" : "确实要将文件删除吗?";
    if (ShowCodedMessage(kMsgNone, kMessageYesNo, "%s", Gb(question).c_str()) != kAnswerYes) return DeleteOutcome::Declined;
    std::string left;
    for (const std::string& name : names) {
        const std::string path = JoinPath(name, folder);
        if (!(toTrash ? files::MoveToTrash(path) : files::RemoveFile(path))) left += (left.empty() ? "" : ",") + name;
    }
    if (left.empty()) return DeleteOutcome::Deleted;
    ShowCodedMessage(kMsgNone, kMessageError, "%s", ("(" + left + ")" + Gb("不能删除")).c_str());
    return DeleteOutcome::Failed;
}

}  // namespace qv
