/*
 * Keeps two indexes, the page on display and the page holding unsaved changes, and derives the
 * lock, the panel text and the questions from them. An edit copies the first into the second, and
 * a save that reports success resets the second to kNoPage, which unlocks the other pages.
 */
#include "core/defpages/PageEditState.h"

#include <utility>

#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"

namespace qv {

PageEditState::PageEditState(std::vector<PageNames> pages) : pages_(std::move(pages)) {}

void PageEditState::SetCurrent(int page) {
    if (Valid(page)) current_ = page;
}

std::string PageEditState::PanelText() const {
    if (EditAllowed() || !Valid(modified_)) return Gb("允许编辑");
    return pages_[static_cast<std::size_t>(modified_)].Locked + Gb("正在修改,不能编辑!");
}

bool PageEditState::NoteEdit() {
    // With page 1 modified and page 0 on display, the edit is refused and modified_ stays 1.
    if (filling_ || !EditAllowed()) return false;
    modified_ = current_;
    return true;
}

void PageEditState::MarkModified() { modified_ = current_; }

void PageEditState::SetChangedName(int page, std::string gbName) {
    if (Valid(page)) pages_[static_cast<std::size_t>(page)].Changed = std::move(gbName);
}

std::string PageEditState::SaveQuestion(int page, bool asked) const {
    if (asked || !Valid(page)) return Gb("确实要存盘吗?");
    return pages_[static_cast<std::size_t>(page)].Changed + Gb("被修改,存盘吗?");
}

int PageEditState::SavePage(int page, bool asked, const std::function<int()>& save) {
    const int answer = ShowCodedMessage(kMsgNone, kMessageYesNoCancel, "%s", SaveQuestion(page, asked).c_str());
    if (answer != kAnswerYes) return answer;
    const int result = save();
    if (result != kAnswerYes) return result;
    // Reached only after a written save, so No, Cancel or a failed write keeps the lock; writing a
    // page other than the modified one keeps it too.
    if (page == modified_) modified_ = kNoPage;
    return kAnswerYes;
}

bool PageEditState::MayClose(const std::function<int(int page)>& save) {
    if (!AnyModified()) return true;
    const int page = modified_;
    return SavePage(page, false, [&] { return save(page); }) != kAnswerCancel;
}

bool PageEditState::ConfirmAbandon() {
    return ShowCodedMessage(kMsgNone, kMessageYesNo, "%s", Gb("数据被修改,是否放弃?").c_str()) == kAnswerYes;
}

}  // namespace qv
