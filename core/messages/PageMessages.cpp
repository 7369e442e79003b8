#include "core/messages/PageMessages.h"

#include <string>

#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"

namespace qv {

int ShowRowFault(const char* utf8Format, int row) {
    ShowCodedMessage(kMsgNone, kMessageError, Gb(utf8Format).c_str(), row);
    return row;
}

void ShowDiskFault() { ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("硬盘错误/硬盘没有空间").c_str()); }

void ShowFileStructureFault(std::string_view winPath) {
    ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)文件的结构不对").c_str(), std::string(winPath).c_str());
}

void ShowFileReadFault(std::string_view winPath) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", (std::string(winPath) + Gb("读文件错!")).c_str());
}

void ShowFileOpenFault(std::string_view winPath, int opened) {
    if (opened == 0) {
        ShowFileStructureFault(winPath);
    } else {
        ShowFileReadFault(winPath);
    }
}

}  // namespace qv
