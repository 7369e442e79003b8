#pragma once
// A form whose long runs report to a progress window of its own unless a caller gave it one
// (tests, or a form that shows one itself and hands it on).

#include <memory>

#include "core/progress/Progress.h"
#include "platform/ui/TForm.h"

namespace qv {

class ProgressForm : public ui::TForm {
public:
    // Long runs report here instead of a progress window of the form's own; nullptr for the
    // window.
    void SetProgress(Progress* progress) { progress_ = progress; }

protected:
    explicit ProgressForm(QWidget* parent = nullptr);
    ~ProgressForm() override;

    // The caller's progress, else a new window of the form's own (captioned with the UTF-8
    // `caption` when given) that stays until EndProgress or the next RunProgress.
    Progress& RunProgress(const char* caption = nullptr);
    // The form's own window goes; a caller's progress is never the form's to end.
    void EndProgress() { ownProgress_.reset(); }
    // What the caller gave, for handing on to the forms this one opens; nullptr for none.
    Progress* CallerProgress() const { return progress_; }

private:
    Progress* progress_ = nullptr;
    std::unique_ptr<Progress> ownProgress_;
};

}  // namespace qv
