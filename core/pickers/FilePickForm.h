#pragma once
// What the file pickers "选择文件" share: the files listed anew at each showing with their size,
// date and time, and the names confirmed with 确定.

#include <string>
#include <vector>

#include "core/helpers/FileList.h"
#include "core/pickers/PickListForm.h"

namespace qv {

class FilePickForm : public PickListForm {
public:
    // The names chosen by the last confirmation, in list order; empty when the form was left.
    const std::vector<std::string>& Chosen() const { return chosen_; }

protected:
    using PickListForm::PickListForm;

    // The files to list, at each showing.
    virtual std::vector<FileFindRecord> ListFiles() const = 0;
    // Said when 确定 finds no file chosen; the form stays.
    virtual void SayNothingChosen() const = 0;

    void FormShow() override;
    void OKClick() override;

private:
    std::vector<FileFindRecord> files_;
    std::vector<std::string> chosen_;
};

}  // namespace qv
