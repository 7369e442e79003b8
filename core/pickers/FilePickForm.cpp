/*
 * Lists the files anew at each showing and turns the chosen rows into names; the rows are filled
 * in the order of files_, so a row number serves as its index.
 */
#include "core/pickers/FilePickForm.h"

#include "core/picklists/FilePickList.h"

namespace qv {

void FilePickForm::FormShow() {
    PickListForm::FormShow();
    // Without this, leaving the form would still return the names of an earlier showing.
    chosen_.clear();
    files_ = ListFiles();
    std::vector<std::vector<std::string>> rows;
    rows.reserve(files_.size());
    for (const FileFindRecord& file : files_) {
        const auto texts = FileRowTexts(file);
        rows.emplace_back(texts.begin(), texts.end());
    }
    FillRows(rows, 1);
}

void FilePickForm::OKClick() {
    if (files_.empty()) return;
    chosen_.clear();
    for (int row : ChosenRows()) chosen_.push_back(files_[static_cast<std::size_t>(row)].name);
    if (chosen_.empty()) {
        SayNothingChosen();
        return;
    }
    Close();
}

}  // namespace qv
