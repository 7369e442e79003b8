/*
 * Asks for a result name, a condition and a comment and has ProduceStatistics add up the chosen
 * databases. ProduceStatisticsResult empties the state of an earlier run, keeps the database names
 * and calls AskSettings; TakeControls and ShowSettings move the texts between the edit rows and
 * settings_. CheckSettings, run as Accept, leaves the final name in settings_ and the compiled
 * condition in compiledCondition_, and Produce reads both, so it must follow a successful check.
 * The outcome of the run is turned into at most one message.
 */
#include "analysis/statisticsform/TTJB_CS.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "analysis/statistics/StatisticsRun.h"
#include "controls/small/GbEditRule.h"
#include "core/context/TaskContext.h"
#include "core/formula/cffx.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/TSTEP.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/files/OutsideName.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/retrievalform/RetrievalFormulas.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr int kTjbLabelWidth = 96;
constexpr int kTjbConditionCharacters = 1000;
constexpr int kTjbCommentCharacters = 98;
constexpr int kTjbNameCharacters = 8;

void TjbSay(int kind, const std::string& gbText) { qv::ShowCodedMessage(0, kind, "%s", gbText.c_str()); }

std::string TjbControlText(const QLineEdit* edit) { return qv::ui::FromQString(edit->text()); }

}  // namespace

TTJB_CS::TTJB_CS(QWidget* parent) : RetrievalSettingsForm(parent, 230) {
    SetCaption(Gb("产生统计结果"));
    SetBorderStyle(qv::ui::bsDialog);
    SetHelpContext(13510);
    Edit = AddEditRow("来源数据库", "Edit", 380, kTjbLabelWidth, "Label5");
    Edit->setReadOnly(true);
    FileName = AddEditRow("结果文件名", "FileName", 100, kTjbLabelWidth, "Label1");
    Txtj = AddEditRow("统 计 条件", "Txtj", 380, kTjbLabelWidth, "Label3");
    ZS = AddEditRow("注      释", "ZS", 380, kTjbLabelWidth, "Label4");
    auto* name = new qv::GbEditRule(*FileName);
    name->SetUpperCase(true);
    name->SetMaxLength(kTjbNameCharacters);
    auto* condition = new qv::GbEditRule(*Txtj);
    condition->SetUpperCase(true);
    condition->SetMaxLength(kTjbConditionCharacters);
    // No upper case here, unlike the name and the condition above: the comment keeps its letters
    // as typed.
    auto* comment = new qv::GbEditRule(*ZS);
    comment->SetMaxLength(kTjbCommentCharacters);
    AddButtons();
}

TTJB_CS::~TTJB_CS() = default;

// CheckSettings looks at settings_, not at the edit rows, so the texts have to be taken over
// before it runs.
void TTJB_CS::TakeControls() {
    PutFieldText(settings_.ResultName, TjbControlText(FileName));
    PutFieldText(settings_.Condition, TjbControlText(Txtj));
    PutFieldText(settings_.Comment, TjbControlText(ZS));
}

void TTJB_CS::ShowSettings() {
    FileName->setText(ToQString(FieldText(settings_.ResultName)));
    Txtj->setText(ToQString(FieldText(settings_.Condition)));
    ZS->setText(ToQString(FieldText(settings_.Comment)));
}

// Judges the name, then the definitions, then the condition, and stops at the first that fails.
// The final name goes into settings_ at the end, so a refused try leaves the typed name there.
bool TTJB_CS::CheckSettings() {
    std::string name = FieldText(settings_.ResultName);
    const qv::StatisticsNameCheck check = qv::CheckStatisticsName(name);
    if (check == qv::StatisticsNameCheck::Bad) {
        TjbSay(qv::kMessageError, Gb("结果文件名错,请检查"));
        return false;
    }
    std::string source = FieldText(settings_.Condition);
    // A copy to strip: it tells whether the condition is blank, while source goes to the compiler
    // with its blanks.
    std::string blank = source;
    // Drops what an earlier press of the button compiled; otherwise a condition since emptied
    // would still filter the units.
    compiledCondition_.clear();
    // The task's definitions are read with a condition or without: a run over tables that did
    // not read is named before it writes, and compiled without them a sound condition would be
    // called wrong.
    qv::cffx cx;
    cx.FormulaUse = qv::kPerUnitFormulaUse;
    if (!cx.LoadDefinitions(0)) {
        qv::ShowFileReadFault(cx.UnreadFile());
        return false;
    }
    if (qv::NormaliseBlanks(blank, qv::kBlanksRemoveAll) > 0) {
        // The compiled condition is kept whole here: a long one outgrows the record's field.
        if (cx.CompileFormula(source, compiledCondition_, qv::kConditionFormula) != 1) {
            compiledCondition_.clear();
            TjbSay(qv::kMessageError, Gb("统计条件错误,请检查"));
            return false;
        }
    }
    // In period 3 the default TJJG becomes TJJG03; in period 0 it stays TJJG.
    if (check == qv::StatisticsNameCheck::Default) name = qv::DefaultStatisticsName(qv::Context().CurrentPeriod);
    PutFieldText(settings_.ResultName, name);
    return true;
}

// One refused name ends the call before the dialog appears, so no result is made from a part of
// the list. An empty list ends it silently.
void TTJB_CS::ProduceStatisticsResult(const std::vector<std::string>& databases) {
    EnsureCreated();
    settings_ = qv::ConditionRecord{};
    compiledCondition_.clear();
    databases_.clear();
    for (const std::string& database : databases) {
        // Names come from the manager's list of DATA: one that could leave the folder is refused.
        if (!qv::files::IsSafeOutsideName(database)) {
            qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", database.c_str(), Gb("文件名错").c_str());
            return;
        }
        databases_.push_back(database);
    }
    if (databases_.empty()) return;
    // One database shows its name; with two, the row shows the first name followed by " ...".
    Edit->setText(ToQString(databases_.front() + (databases_.size() > 1 ? " ..." : "")));
    // Offered without the period; CheckSettings adds it when the name is left as it is.
    PutFieldText(settings_.ResultName, std::string(qv::kDefaultStatisticsName));
    if (!AskSettings()) return;
    Produce();
}

void TTJB_CS::Produce() {
    const qv::TaskContext& context = qv::Context();
    qv::StatisticsProduction run;
    run.Databases = databases_;
    run.DataFolder = context.DataFolder;
    // Taken from compiledCondition_, not from settings_; empty means that each unit counts.
    run.CompiledCondition = compiledCondition_;
    const std::string name = FieldText(settings_.ResultName);
    run.ResultFile = qv::StatisticsFileName(name);
    run.ResultFolder = context.JstjFolder;
    run.ProgressText = Gb("正在产生结果: ") + run.ResultFile;
    qv::StatisticsOutcome outcome;
    if (progress_ != nullptr) {
        outcome = qv::ProduceStatistics(run, *progress_);
    } else {
        auto step = qv::ui::NewForm<qv::TSTEP>();
        step->SetCaption(Gb("产生统计结果"));
        outcome = qv::ProduceStatistics(run, *step);
    }
    // A finished run and one stopped on the way both end without a message; the other outcomes say
    // why there is no result.
    switch (outcome.Status) {
        case qv::StatisticsStatus::Written:
        case qv::StatisticsStatus::Stopped:
            return;
        case qv::StatisticsStatus::NoneCounted:
            TjbSay(qv::kMessageInformation, Gb("没有满足条件的企业"));
            return;
        case qv::StatisticsStatus::NoDatabase:
            TjbSay(qv::kMessageError, Gb("来源数据库不存在"));
            return;
        case qv::StatisticsStatus::LayoutDiffers:
            TjbSay(qv::kMessageError, "(" + outcome.Name + ")" + Gb("数据库结构与第一个数据库不同,不能一起统计"));
            return;
        case qv::StatisticsStatus::TooManyValues:
            TjbSay(qv::kMessageError, "(" + outcome.Name + ")" + Gb("数据库指标太多,不能统计"));
            return;
        case qv::StatisticsStatus::NoMemory:
            qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError);
            return;
        case qv::StatisticsStatus::ReadFailed:
            TjbSay(qv::kMessageError, "(" + outcome.Name + ")" + Gb("数据库读错,没有产生结果"));
            return;
        case qv::StatisticsStatus::FormulaReadFailed:
            // outcome.Name is shown as it stands here, not as a database name in brackets.
            TjbSay(qv::kMessageError, outcome.Name);
            return;
        case qv::StatisticsStatus::DatabaseDamaged:
            TjbSay(qv::kMessageError, qv::FileDamagedText(qv::JoinPath(outcome.Name, context.DataFolder)));
            return;
        case qv::StatisticsStatus::Damaged:
        case qv::StatisticsStatus::WriteFailed:
            TjbSay(qv::kMessageError, run.ResultFile + Gb("写文件错!"));
            return;
    }
}

QV_REGISTER_FORM(TTJB_CS)

}  // namespace orvenda
