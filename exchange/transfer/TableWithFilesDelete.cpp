/*
 * Deletes a table in two steps around the caller's question: Hold takes the directory first and
 * the matching files second, and Run, valid only after Hold returned true, commits both through
 * the same work_.
 */
#include "exchange/transfer/TableWithFilesDelete.h"

#include "core/layout/TableDirectory.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"

namespace qv {

TableWithFilesDelete::TableWithFilesDelete(std::string_view name, std::string_view folder, int n, std::string_view filesPattern)
    : name_(name), folder_(folder), n_(n), pattern_(filesPattern) {}

bool TableWithFilesDelete::Hold(const TableParamRecord* shown) {
    if (!HoldTableDirectory(name_, folder_, n_, work_, holdsTable_, shown)) {
        work_.Discard();
        return false;
    }
    bool unlisted = false;
    if (files_.TakeMatching(pattern_, folder_, unlisted)) return true;
    // When unlisted stays false, the refusal gets no message here.
    if (unlisted) ShowCodedMessage(kMsgNone, kMessageError, "%s", (folder_ + Gb("读文件错!")).c_str());
    work_.Discard();
    return false;
}

bool TableWithFilesDelete::Run() {
    files_.RemoveWith(work_);
    return CommitTableRemoval(name_, folder_, n_, work_, holdsTable_);
}

}  // namespace qv
