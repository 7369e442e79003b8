/*
 * Chooses where a form's long run reports: the caller's progress, which ignores `caption`, or a
 * fresh TSTEP.
 */
#include "core/progress/ProgressForm.h"

#include "core/progress/TSTEP.h"
#include "platform/text/Gb2312.h"

namespace qv {

ProgressForm::ProgressForm(QWidget* parent) : TForm(parent) {}

ProgressForm::~ProgressForm() = default;

Progress& ProgressForm::RunProgress(const char* caption) {
    if (progress_ != nullptr) return *progress_;
    auto window = ui::NewForm<TSTEP>();
    if (caption != nullptr) window->SetCaption(Gb(caption));
    // Destroys any window of an earlier run, so a reference returned before now dangles.
    ownProgress_ = std::move(window);
    return *ownProgress_;
}

}  // namespace qv
