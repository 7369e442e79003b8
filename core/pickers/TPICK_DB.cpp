/*
 * Shows a list of the current task's files of one kind and returns the names chosen. The drivers
 * check first that there is something to list and say so if not, without making a form; then Run
 * makes one, sets its kind and selection mode, shows it modally and takes the names. The form
 * lists the files again through ListFiles, with the kind and table that SetKind stored.
 */
#include "core/pickers/TPICK_DB.h"

#include "core/messages/CodedMessage.h"
#include "core/picklists/FilePickList.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"

namespace qv::orvenda {

using namespace ui;

namespace {

constexpr int kColumnWidths[] = {40, 170, 101, 90, 81};
constexpr const char* kColumnTitles[] = {"标志", "文件名", "文件大小", "日期", "时间"};

const char* KindWord(int mode) {
    switch (mode) {
        case kPickDatabases: return "数据库";
        case kPickCodeLibraries: return "代码库";
        case kPickStatisticsResults: return "统计结果";
        case kPickRetrievalResults: return "检索结果";
        default: return "测算结果";
    }
}

std::string Hint(int mode, bool single) { return Gb(single ? "仅能选择一个" : "允许选择多个") + Gb(KindWord(mode)); }

// Shows the form and returns what was chosen (nothing when it was left).
std::vector<std::string> Run(int mode, int table, bool single, std::string_view caption) {
    auto form = NewForm<TPICK_DB>();
    form->SetCaption(caption);
    form->SetKind(mode, table);
    // Must follow SetKind: SetSingle builds the hint from mode_, which would otherwise still be 0.
    form->SetSingle(single);
    form->ShowModal();
    return form->Chosen();
}

// True, after saying so, when the current task has no file of the kind or its folder did not
// list.
bool NothingToChoose(int mode) {
    // Table 0 is passed because the drivers that call this pick by kind alone; PickResultFiles
    // makes its own check with its table.
    const std::optional<std::vector<FileFindRecord>> files = ListPickFilesOrSay(mode, 0);
    if (!files) return true;
    if (!files->empty()) return false;
    // Only the noun is given; the coded message supplies the rest, as in 数据库不存在.
    const char* what = mode == kPickDatabases ? "数据库" : mode == kPickCodeLibraries ? "代码库" : "结果";
    ShowCodedMessage(kMsgNotFound, kMessageError, "%s", Gb(what).c_str());
    return true;
}

}  // namespace

TPICK_DB::TPICK_DB(QWidget* parent) : FilePickForm("XZDB", kColumnWidths, kColumnTitles, 500, parent) {
    SetCaption(Gb("选择文件"));
    SetHint(Gb("仅能选择一个数据库"));
    SetMultiSelect(false);
}

void TPICK_DB::SetKind(int mode, int table) {
    mode_ = mode;
    table_ = table;
}

void TPICK_DB::SetSingle(bool single) {
    SetMultiSelect(!single);
    SetHint(Hint(mode_, single));
}

std::vector<FileFindRecord> TPICK_DB::ListFiles() const {
    // A folder that did not list is said and offers nothing to choose.
    return ListPickFilesOrSay(mode_, table_).value_or(std::vector<FileFindRecord>{});
}

void TPICK_DB::SayNothingChosen() const { ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("没有选择").c_str()); }

int PickOneFile(int mode, std::string& name, std::string_view caption) {
    if (NothingToChoose(mode)) return 0;
    const std::vector<std::string> chosen = Run(mode, 0, true, caption);
    if (chosen.empty()) return 0;
    name = chosen.front();
    return 1;
}

int PickFiles(int mode, std::vector<std::string>& names, std::string_view caption) {
    if (NothingToChoose(mode)) return 0;
    // Overwrites names even when the form was left, so the caller gets an empty list; the return
    // above leaves names as it was.
    names = Run(mode, 0, false, caption);
    return static_cast<int>(names.size());
}

int PickResultFiles(int kind, int table, std::vector<std::string>& names, std::string_view caption) {
    const std::optional<std::vector<FileFindRecord>> files = ListPickFilesOrSay(kind, table);
    if (!files) return 0;
    if (files->empty()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("结果不存在").c_str());
        return 0;
    }
    names = Run(kind, table, false, caption);
    return static_cast<int>(names.size());
}

QV_REGISTER_FORM(TPICK_DB)

}  // namespace qv::orvenda
