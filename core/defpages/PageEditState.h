#pragma once
// Which page of a definition form may be edited. A form with several pages (the base-table and
// the code definition forms) lets at most one page hold unsaved changes: while one does, every
// other page can be looked at but not edited until its changes are saved or abandoned. This
// keeps that rule, the text of the form's `Panel` and the questions of saving, closing and
// abandoning; the form shows what it says on its controls.

#include <functional>
#include <string>
#include <vector>

namespace qv {

class PageEditState {
public:
    static constexpr int kNoPage = -1;

    // Per page, GB2312: the name the lock text gives ("横表头" in "横表头正在修改,不能编辑!")
    // and the name the closing question gives ("标题" in "标题被修改,存盘吗?").
    struct PageNames {
        std::string Locked;
        std::string Changed;
    };

    explicit PageEditState(std::vector<PageNames> pages);

    int PageCount() const { return static_cast<int>(pages_.size()); }
    // The page on display (from 0).
    int Current() const { return current_; }
    void SetCurrent(int page);
    // The page holding unsaved changes, or kNoPage.
    int Modified() const { return modified_; }
    bool AnyModified() const { return modified_ != kNoPage; }

    // While a form fills its controls, their change events mark nothing.
    bool Filling() const { return filling_; }
    void SetFilling(bool on) { filling_ = on; }

    // A page may be edited while no page is modified or while it is the modified one.
    bool EditAllowed(int page) const { return modified_ == kNoPage || modified_ == page; }
    bool EditAllowed() const { return EditAllowed(current_); }
    // 放弃 is offered on the modified page only.
    bool CancelEnabled() const { return modified_ != kNoPage && modified_ == current_; }
    // "允许编辑", or what holds the page: "横表头正在修改,不能编辑!".
    std::string PanelText() const;

    // A change event of the page on display: marks it modified unless the form is filling or the
    // page is locked. True when it did.
    bool NoteEdit();
    // A command that changed the page on display (a grid edit, a header command, a taken
    // source): marks it modified whatever else holds.
    void MarkModified();
    // The modified page was saved or abandoned.
    void ClearModified() { modified_ = kNoPage; }

    // A question name that changes while the form is open ("(Z3)的含义文字").
    void SetChangedName(int page, std::string gbName);
    // "确实要存盘吗?" when the person asked for the save, else "<page>被修改,存盘吗?".
    std::string SaveQuestion(int page, bool asked) const;

    // Saving a page: the question (Yes/No/Cancel); on Yes `save` runs and gives kAnswerYes when
    // written, kAnswerCancel when it failed (after its own message) or kAnswerNo when there was
    // nothing it could save. Returns 'Y', 'N' or 'C'; a written page is no longer modified.
    int SavePage(int page, bool asked, const std::function<int()>& save);
    // Closing the form: the modified page's question. True when the form may close: nothing
    // modified, No, or Yes and the page written.
    bool MayClose(const std::function<int(int page)>& save);
    // 放弃's question "数据被修改,是否放弃?"; true on Yes.
    static bool ConfirmAbandon();

private:
    bool Valid(int page) const { return page >= 0 && page < PageCount(); }

    std::vector<PageNames> pages_;
    int current_ = 0;
    int modified_ = kNoPage;
    bool filling_ = false;
};

}  // namespace qv
