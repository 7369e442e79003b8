/*
 * Runs the modal editing of one floating table's results, for row-wise and column-wise grids
 * alike. EditTable picks a result, reads the table's parameters, builds the grid, loads the result
 * and only then shows the form, since each step uses what the one before left in table_,
 * resultName_, record_ or the grid. Switching the list saves the old result before loading the new
 * one, and computing or saving first commits the window into model_. The type_ letter decides
 * which grid, shape and print methods run.
 */
#include "analysis/estimationfloat/FloatingEstimationEditor.h"

#include <algorithm>
#include <cerrno>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "analysis/estimation/ComputeFormulas.h"
#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimationmanager/ManagerLists.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/TableParamRecord.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;

namespace {

void FloatEditorStop(const std::string& gb) { qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", gb.c_str()); }

// " CSJG.001        1234 12-14-26": name, size and the last write's month, day and year.
std::string ResultListLine(const qv::FileFindRecord& file) {
    // A DOS date packs the day in bits 0-4, the month in bits 5-8 and the years since 1980 above
    // them. For 0x5D8E that gives day 14, month 12 and 46 years, so 2026, shown as 12-14-26.
    const int day = file.dosDate & 0x1F;
    const int month = (file.dosDate >> 5) & 0x0F;
    const int year = 1980 + (file.dosDate >> 9);
    return qv::FormatText(" %-12s %8ld %02d-%02d-%02d", file.name.c_str(), static_cast<long>(file.size), month, day,
                          year % 100);
}

// A name with no dot is kept whole, because find then returns npos. Upper-casing makes the match
// ignore case: "csjg.001" and "CSJG.002" both give "CSJG".
std::string StemOf(const std::string& name) { return qv::text::UpperCase(name.substr(0, name.find('.'))); }

// Designated initialisers have to follow the order in which the struct declares its fields, so a
// new entry goes in at its declared place, not at the end.
constexpr qv::FloatingEditorProfile kEstimationProfile{.Work = &qv::FloatingResultModel::kEstimationWork,
                                                       .Caption = "测算表编辑",
                                                       .HelpContext = 13320,
                                                       .AddTitle = "测算表编辑",
                                                       .ListName = "JGList",
                                                       .SaveName = "OK",
                                                       .ListOnLeft = false,
                                                       .FramedTitles = false,
                                                       .ScaleColumnRows = false,
                                                       .Dialect = qv::RowColDialect::Unit,
                                                       .AuditX = -1,
                                                       .ComputeX = 4,
                                                       .PrintX = 58,
                                                       .AddX = 112,
                                                       .DelX = 166,
                                                       .SaveX = 236,
                                                       .ExitX = 290};

}  // namespace

FloatingEstimationEditor::FloatingEstimationEditor(char type, QWidget* parent)
    : FloatingTableEditor(type, kEstimationProfile, parent) {}

FloatingEstimationEditor::~FloatingEstimationEditor() = default;

void FloatingEstimationEditor::EditTable(int /*kind*/, int table, const std::string& name) {
    EnsureCreated();
    // Both are set before FillResultList, which lists by table_ and looks for the stem of
    // resultName_.
    table_ = table;
    resultName_ = name;
    // An ANAL that did not list (said) is no table without results: the editor does not open.
    if (!FillResultList()) return;
    {
        // A directory that is there but did not read gives no table to lay out: said, naming it.
        qv::r_open directory;
        // Table numbers count from 1. A directory file that does not exist (-ENOENT) is no fault,
        // and neither is a number past its last record: with 12 records, table 13 is simply not
        // held and the editor goes on.
        const int opened = directory.Open(qv::kEstimationTableDirectory, qv::Context().AnalFolder, qv::kAccessRead);
        const bool held = directory.IsOpen() && table >= 1 && table <= directory.RecordCount();
        if ((!directory.IsOpen() && opened != -ENOENT) || (held && qv::ReadTableParams(directory, table, record_) != 1)) {
            qv::ShowFileReadFault(qv::JoinPath(qv::kEstimationTableDirectory, qv::Context().AnalFolder));
            return;
        }
        // Clears what an earlier table may have left in record_, so the grid and the titles are
        // not laid out from another table's parameters.
        if (!held) record_ = qv::TableParamRecord{};
    }
    ShowTableName();
    if (!BuildGrid()) return;
    // A result that did not load (said) is not opened as an empty table to type into.
    if (!LoadResult()) {
        model_.Close();
        return;
    }
    // Recorded only after the load succeeded, so listIndex_ stands for the result on screen.
    // ListChange compares with it and goes back to it. It is -1 when the list is empty.
    listIndex_ = List->currentIndex();
    ShowModal();
    model_.Close();
}

// Only 'C' selects columns. Every other type letter falls to the row grid, here and in the shape
// and print methods below.
bool FloatingEstimationEditor::BuildGrid() { return type_ == 'C' ? BuildColumnGrid() : BuildRowGrid(); }

void FloatingEstimationEditor::ShapeForRecords() {
    if (type_ == 'C') {
        ShapeColumns();
    } else {
        ShapeRows();
    }
}

void FloatingEstimationEditor::ShapeForNoResult() {
    if (type_ == 'C') {
        ShapeNoColumns();
    } else {
        ShapeNoRows();
    }
}

void FloatingEstimationEditor::PRNClick() {
    if (type_ == 'C') {
        PrintColumns();
    } else {
        PrintRows();
    }
}

void FloatingEstimationEditor::ShowTableName() {
    BBList->setText(qv::ui::ToQString(
        qv::EstimationTableLine(table_, record_, qv::Context().CurrentYearText, qv::Context().CurrentPeriod)));
}

void FloatingEstimationEditor::ShowResultTitles() {
    // Works on a copy, because NormaliseBlanks edits its argument and record_ must keep the unit
    // as it was read.
    std::string money = record_.MoneyUnit;
    qv::NormaliseBlanks(money, qv::kBlanksRemoveAll);
    ShowTitles(money);
}

bool FloatingEstimationEditor::FillResultList() {
    // A floating table gets no default result: without one the editor shows the headers only.
    std::optional<std::vector<qv::FileFindRecord>> listed = qv::ListTableResults(table_);
    if (!listed) return false;
    results_ = std::move(*listed);
    List->clear();
    const std::string wanted = StemOf(resultName_);
    int found = -1;
    int lastDefault = -1;
    for (std::size_t i = 0; i < results_.size(); ++i) {
        List->addItem(qv::ui::ToQString(ResultListLine(results_[i])));
        const std::string stem = StemOf(results_[i].name);
        // The first result with the wanted stem wins. The extension plays no part in the match.
        if (found < 0 && stem == wanted) found = static_cast<int>(i);
        // A prefix test, so CSJGA counts as well as CSJG, and the last such entry is kept.
        if (stem.rfind("CSJG", 0) == 0) lastDefault = static_cast<int>(i);
    }
    // The order of choice is the result asked for, then the last CSJG one, then the first listed,
    // then none. With ABJG, CSJG and CSJGA listed and XX wanted, index 2 is chosen; with CSJG
    // wanted, index 1.
    const int chosen = found >= 0 ? found : lastDefault >= 0 ? lastDefault : results_.empty() ? -1 : 0;
    if (chosen >= 0) {
        List->setCurrentIndex(chosen);
        resultName_ = results_[static_cast<std::size_t>(chosen)].name;
    } else {
        // With nothing listed, resultName_ still gets a file name for this table, built from the
        // wanted stem or from CSJG, so LoadResult has a name to work with.
        resultName_ = qv::ResultFileName(wanted.empty() ? "CSJG" : wanted, table_);
    }
    return true;
}

namespace {

// Shared by the column and row headers, which differ only in item type and reader. An empty vector
// alone does not tell a missing header from a faulty one; a caller that needs the difference
// passes `unread`.
template <class Item>
std::vector<Item> HeaderOrSay(qv::HeaderRead (*read)(std::string_view, std::string_view, std::vector<Item>&),
                              const std::string& name, int none, bool* unread) {
    const std::string& anal = qv::Context().AnalFolder;
    std::vector<Item> items;
    const qv::HeaderRead got = read(name, anal, items);
    if (unread != nullptr) *unread = got == qv::HeaderRead::Unread;
    if (got == qv::HeaderRead::Unread) {
        qv::ShowFileReadFault(qv::JoinPath(name, anal));
        // Drops items read before the fault, so no grid is built from part of a header.
        items.clear();
    } else if (items.empty() && none != 0) {
        qv::ShowCodedMessage(none, qv::kMessageError);
    }
    return items;
}

}  // namespace

std::vector<qv::HeaderColumnItem> FloatingEstimationEditor::ColumnHeader(const char* prefix, int none, bool* unread) {
    return HeaderOrSay<qv::HeaderColumnItem>(&qv::ReadHeaderColumnItems, qv::EstimationFileName(prefix, table_), none,
                                             unread);
}

std::vector<qv::HeaderRowItem> FloatingEstimationEditor::RowHeader(const char* prefix, int none, bool* unread) {
    return HeaderOrSay<qv::HeaderRowItem>(&qv::ReadHeaderRowItems, qv::EstimationFileName(prefix, table_), none, unread);
}

// Returns true when the editor may stay open, which includes showing headers only, so callers must
// not take true to mean that model_ is loaded. Each path that loads nothing shapes the grid for no
// result and clears the modified flag.
bool FloatingEstimationEditor::LoadResult() {
    model_.Close();
    // Decimals run across the direction that does not float: one per column for type F, one per
    // row for type C.
    const int n = type_ == 'F' ? record_.Columns : record_.Rows;
    std::string unread;
    decimals_ = qv::FloatingValueDecimals(table_, type_, n, unread);
    // Brings the list to exactly n entries: with n = 5 and three read, the last two become 0. The
    // clamp matters because a negative n cast to size_t would ask for an enormous vector.
    decimals_.resize(static_cast<std::size_t>(std::max(n, 0)), 0);
    std::vector<qv::FloatingGroup> groups = qv::ReadFloatingGroups(table_, type_, unread);
    // Both reads above report into the same string, so this one test covers the decimals and the
    // groups.
    if (!unread.empty()) {
        // Values shown with decimals or groups that did not read would be saved altered.
        qv::ShowFileReadFault(qv::JoinPath(unread, qv::Context().AnalFolder));
        ShapeForNoResult();
        SetModified(false);
        return false;
    }
    // Held from before its read to each save: another program's save meanwhile is refused rather
    // than lost under the editor's. One another program holds is said in use, not shown.
    if (!shown_.TakeOrSay(qv::JoinPath(resultName_, qv::Context().AnalFolder))) {
        ShapeForNoResult();
        SetModified(false);
        return false;
    }
    const qv::FloatingResultModel::Load load = model_.Open(resultName_, n, std::move(groups));
    // Becomes true for the outcomes that leave a usable headers-only editor: no heads, a missing
    // result or an empty one. The faults leave it false, and EditTable then does not open the
    // form.
    bool shown = false;  // nothing to load: the headers only
    switch (load) {
    case qv::FloatingResultModel::Load::Loaded:
        ShapeForRecords();
        SetModified(false);
        ShowWindow();
        return true;
    case qv::FloatingResultModel::Load::NoHeads:
        qv::ShowCodedMessage(type_ == 'F' ? qv::kMsgNoVerticalHeader : qv::kMsgNoHorizontalHeader, qv::kMessageError);
        shown = true;
        break;
    case qv::FloatingResultModel::Load::Missing:
        FloatEditorStop(Gb("结果不存在"));
        shown = true;
        break;
    case qv::FloatingResultModel::Load::Damaged:
        qv::ShowFileStructureFault(qv::JoinPath(resultName_, qv::Context().AnalFolder));
        break;
    case qv::FloatingResultModel::Load::Mismatch:
        FloatEditorStop("(" + qv::JoinPath(resultName_, qv::Context().AnalFolder) + ")" + Gb("结果文件与参数不符"));
        break;
    case qv::FloatingResultModel::Load::Failed: qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError); break;
    case qv::FloatingResultModel::Load::NotWritten:
        FloatEditorStop(qv::JoinPath(model_.NotWrittenFile(), qv::Context().AnalFolder) + Gb("写文件错!"));
        break;
    case qv::FloatingResultModel::Load::Unread:
        qv::ShowFileReadFault(qv::JoinPath(resultName_, qv::Context().AnalFolder));
        break;
    case qv::FloatingResultModel::Load::Empty: shown = true; break;
    }
    ShapeForNoResult();
    SetModified(false);
    return shown;
}

int FloatingEstimationEditor::SaveResult(const std::string& name, bool ask) {
    if (!model_.IsLoaded()) return 0;
    const bool print = name == qv::files::kPrintCopyName;
    if (!print) {
        if (!Modified()) return 0;
        if (ask) {
            const int answer = qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNoCancel, "(%s)%s", name.c_str(),
                                                    Gb("被修改,存盘吗?").c_str());
            // Both 'N' and 'C' leave here without saving. The caller tells them apart: ListChange
            // stops on cancel only, so 'N' lets the switch go on and the edits are dropped.
            if (answer != qv::kAnswerYes) return answer;
        }
    }
    // A window or a work file that did not read is said and nothing is saved: the result stays.
    if (!CommitWindow()) return qv::kAnswerCancel;
    // The result goes in under its hold; one another program removed or replaced meanwhile is
    // said, and the edits stay. The print's copy is the editor's own.
    const qv::WriteBackFile::Saved saved =
        print ? (model_.Save(name) ? qv::WriteBackFile::Saved::Yes : qv::WriteBackFile::Saved::Failed)
              : shown_.Save([&] { return model_.Save(name); });
    if (saved == qv::WriteBackFile::Saved::Refused) return qv::kAnswerCancel;
    if (saved != qv::WriteBackFile::Saved::Yes) {
        // An empty UnreadFile means the writing failed, not the reading of a work file.
        // ShowIfInUse speaks first when another program holds the file, and the general write
        // message follows only if it did not.
        if (model_.UnreadFile().empty()) {
            const std::string path = qv::JoinPath(name, qv::Context().AnalFolder);
            if (!qv::ShowIfInUse(path)) FloatEditorStop(path + Gb("写文件错!"));
        } else {
            TellModelFault(qv::kMsgNone);
        }
        return qv::kAnswerCancel;
    }
    // A print copy leaves the flag set, since the result's own file still lacks the edits.
    if (!print) SetModified(false);
    return 0;
}

void FloatingEstimationEditor::ListChange() {
    const int chosen = List->currentIndex();
    // The equality test also ends any call that the setCurrentIndex(listIndex_) lines below bring
    // about, so putting the selection back does not save or load again.
    if (chosen == listIndex_ || chosen < 0 || static_cast<std::size_t>(chosen) >= results_.size()) return;
    // Must run while resultName_ still names the old result, or the edits would go into the newly
    // chosen file.
    if (SaveResult(resultName_, true) == qv::kAnswerCancel) {
        List->setCurrentIndex(listIndex_);
        return;
    }
    const std::string previous = resultName_;
    resultName_ = results_[static_cast<std::size_t>(chosen)].name;
    if (LoadResult()) {
        // Moves only after a successful load. If the list goes from 0 to 2 and the load fails, it
        // is still 0, so the selection and the reload below both return to the first result.
        listIndex_ = chosen;
    } else {
        // The chosen result did not load (said): the one shown before comes back, and when it
        // does not load either the editor closes rather than show an empty table.
        resultName_ = previous;
        List->setCurrentIndex(listIndex_);
        if (!LoadResult()) {
            Close();
            return;
        }
    }
    ReturnToGrid();
}

void FloatingEstimationEditor::CMPClick() {
    // Committing first brings values just typed in the window into the computation. If the commit
    // fails, nothing is computed.
    if (!model_.IsLoaded() || !CommitWindow()) return;
    qv::ComputeFormulas formulas;
    // No formula file: nothing is computed; one there that did not read is said.
    if (!formulas.Read(table_) && formulas.SayUnread()) return;
    qv::BdsQz evaluator;
    if (!model_.Compute(evaluator, formulas, decimals_)) TellModelFault(qv::kMsgNoMemory);
    ShowWindow();
    // Set whatever Compute returned, so leaving this result afterwards asks about saving.
    SetModified(true);
}

}  // namespace orvenda
