/*
 * Lets a person choose several result files of one single table and hands back their names. The
 * folder is listed before a form is made, so a failed listing and an empty one each get their own
 * message and end with 0.
 */
#include "aggregation/single/moveform/TPICK_DBJG.h"

#include "aggregation/core/messages/ShowPrompt.h"
#include "core/picklists/SingleTableFiles.h"
#include "core/context/TaskContext.h"
#include "core/messages/PageMessages.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

namespace {

// Widths and titles pair by index, so a column added to one array needs its partner in the other.
constexpr int kResultPickWidths[] = {40, 132, 98, 85, 69};
constexpr const char* kResultPickTitles[] = {"标志", "文件名", "文件大小", "日期", "时间"};

}  // namespace

TPICK_DBJG::TPICK_DBJG(QWidget* parent)
    : FilePickForm("XZDB", kResultPickWidths, kResultPickTitles, 460, parent) {
    SetCaption(Gb("选择文件"));
    SetHint(Gb("允许选择多个单表结果"));
    SetMultiSelect(true);
}

void TPICK_DBJG::FormShow() {
    SetMultiSelect(true);
    FilePickForm::FormShow();
}

std::vector<FileFindRecord> TPICK_DBJG::ListFiles() const {
    // A SING that did not list is said and offers nothing to choose.
    return ListSingleResultFiles(Context().SingFolder, table_).value_or(std::vector<FileFindRecord>{});
}

void TPICK_DBJG::SayNothingChosen() const {
    ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("没有选择文件！").c_str());
}

int PickSingleTableResults(int table, std::vector<std::string>& names, std::string_view caption) {
    // Cleared first, so that each early return of 0 also leaves the caller an empty list.
    names.clear();
    const FileListing listed = ListSingleResultFileRecords(Context().SingFolder, table);
    // A folder that did not list is said, not taken for one without results.
    if (listed.Failed()) {
        ShowFileReadFault(Context().SingFolder);
        return 0;
    }
    if (listed.files.empty()) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("结果不存在").c_str());
        return 0;
    }
    auto form = ui::NewForm<TPICK_DBJG>();
    form->SetCaption(caption);
    // Must come before ShowModal: ListFiles reads the table number, which is 0 until set here.
    form->SetTable(table);
    form->ShowModal();
    // ShowModal's result is not looked at; leaving without a choice shows as an empty list and so
    // returns 0.
    names = form->Chosen();
    return static_cast<int>(names.size());
}

QV_REGISTER_FORM(TPICK_DBJG)

}  // namespace qv::sumbrant
