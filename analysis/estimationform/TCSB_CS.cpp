/*
 * Collects the settings of an estimation run in a dialog and then drives the run over the chosen
 * tables and databases. ProduceResults filters the database names, shows the dialog, lets
 * MayProduce take hold of the target files, and hands the tables to run_, which calls back into
 * GenerateFixedTable or GenerateFloatingTable for each one. The dialog edits settings_, while run_
 * works from its own copy, taken once the settings are confirmed. CheckSettings writes the
 * compiled condition straight into run_, so it has to pass before any table is produced.
 */
#include "analysis/estimationform/TCSB_CS.h"

#include <cstdlib>

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimation/FixedTableGeneration.h"
#include "analysis/estimation/FloatingTableGeneration.h"
#include "controls/small/GbEditRule.h"
#include "core/context/TaskContext.h"
#include "core/formula/cffx.h"
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/TSTEP.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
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

constexpr int kLabelWidth = 180;
constexpr int kConditionBytes = 1023;
constexpr int kCommentCharacters = 30;
constexpr int kNameCharacters = 8;
constexpr int kEstimationFormulaUse = 30;

// The text goes in through "%s", so a percent sign inside it is not read as a format.
void Say(const std::string& gbText) { qv::ShowCodedMessage(0, qv::kMessageError, "%s", gbText.c_str()); }

std::string FromControl(const QLineEdit* edit) { return qv::ui::FromQString(edit->text()); }

// Cuts at the first dot: "AB.C.D" gives "AB". A name without a dot comes back whole, because find
// then returns npos.
std::string Stem(const std::string& database) { return database.substr(0, database.find('.')); }

}  // namespace

TCSB_CS::TCSB_CS(QWidget* parent) : RetrievalSettingsForm(parent, 270) {
    SetCaption(Gb("产生测算结果"));
    SetBorderStyle(qv::ui::bsDialog);
    SetHelpContext(13310);
    SetClientSize(592, 270);
    SetFont(qv::ui::MakeFont("宋体", -14));
    Edit = AddEditRow("来源数据库", "Edit", 380, kLabelWidth, "Label5");
    Edit->setReadOnly(true);
    // The label is looked up by the object name given to AddEditRow above; if it is not found,
    // only the bold font is lost.
    if (auto* label = findChild<QLabel*>("Label5")) {
        label->setFont(qv::ui::MakeFont("宋体", -16, qv::ui::fsBold).ToQFont());
    }
    FileName = AddEditRow("结 果 文件名", "FileName", 100, kLabelWidth, "Label1");
    Txtj = AddEditRow("挑 选  条 件", "Txtj", 380, kLabelWidth, "Label3");
    BLHS = AddEditRow("浮动表每口径结果保留户数", "BLHS", 100, kLabelWidth, "Label2");
    ZS = AddEditRow("注        释", "ZS", 380, kLabelWidth, "Label4");
    // Names and conditions show in upper case as they are typed, as they are stored.
    auto* name = new qv::GbEditRule(*FileName);
    name->SetUpperCase(true);
    name->SetMaxLength(kNameCharacters);
    auto* condition = new qv::GbEditRule(*Txtj);
    condition->SetUpperCase(true);
    condition->SetMaxLength(kConditionBytes);
    // QLineEdit counts characters, not bytes, so 30 Chinese characters pass this limit although
    // they take 60 bytes in GB2312.
    ZS->setMaxLength(kCommentCharacters);
    AddButtons();
}

TCSB_CS::~TCSB_CS() = default;

// strtol stops at the first character that is not part of a number, so "12a" is read as 12 and an
// empty box as 0. No message is given here for either.
void TCSB_CS::TakeControls() {
    PutFieldText(settings_.ResultName, FromControl(FileName));
    PutFieldText(settings_.Condition, FromControl(Txtj));
    settings_.UnitsKept = static_cast<std::int32_t>(std::strtol(FromControl(BLHS).c_str(), nullptr, 10));
    PutFieldText(settings_.Comment, FromControl(ZS));
}

// The reverse of TakeControls for the same four boxes. UnitsKept is written as a number even when
// it is 0, which is why ProduceResults empties that box afterwards.
void TCSB_CS::ShowSettings() {
    FileName->setText(ToQString(FieldText(settings_.ResultName)));
    Txtj->setText(ToQString(FieldText(settings_.Condition)));
    BLHS->setText(QString::number(settings_.UnitsKept));
    ZS->setText(ToQString(FieldText(settings_.Comment)));
}

// Works on copies of the name and the condition, so a refused entry leaves the typed name in
// settings_. The result name is written back only at the very end. settings_ keeps the condition
// as typed, while run_ receives the compiled form.
bool TCSB_CS::CheckSettings() {
    std::string name = FieldText(settings_.ResultName);
    std::string condition = FieldText(settings_.Condition);
    qv::NormaliseBlanks(name, qv::kBlanksRemoveAll);
    name = qv::text::UpperCase(name);
    // CSJG is the name ProduceResults fills in beforehand. Left unchanged it counts as no name, so
    // DefaultResultStem below is given an empty one together with the current period.
    if (name == "CSJG") name.clear();
    if (!name.empty() && name[0] == '*') {
        // Each database names its own result: its stem must be a name a result may have.
        for (const std::string& database : databases_) {
            if (!qv::IsValidResultStem(Stem(database))) {
                qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", database.c_str(), Gb("结果文件名错,请检查").c_str());
                return false;
            }
        }
    } else if (!name.empty() && !qv::IsValidResultStem(name)) {
        Say(Gb("结果文件名错,请检查"));
        return false;
    }

    // Blanks are stripped from a second copy just to see whether anything is left; the condition
    // itself goes to the compiler with its blanks intact.
    std::string blank = condition;
    if (qv::NormaliseBlanks(blank, qv::kBlanksRemoveAll) == 0) {
        settings_.Condition.fill(0);
        // Clears the compiled form along with the text, so that a condition from an earlier check
        // cannot still select units.
        run_.Condition.clear();
    } else {
        qv::cffx cx;
        cx.FormulaUse = kEstimationFormulaUse;
        if (!cx.LoadDefinitions(0)) {
            // Compiled without them, a sound condition would be called wrong.
            qv::ShowFileReadFault(cx.UnreadFile());
            return false;
        }
        if (cx.CompileFormula(condition, run_.Condition, qv::kConditionFormula) != 1) {
            Say(Gb("检索条件错误,请检查"));
            return false;
        }
    }
    // A name starting with '*' is stored unchanged, because MayProduce tests that first character
    // to tell results per database from one common name.
    if (name.empty() || name[0] != '*') name = qv::DefaultResultStem(name, qv::Context().CurrentPeriod);
    PutFieldText(settings_.ResultName, name);
    return true;
}

// The two branches differ in order. For '*' the question comes first and the files are held after
// a yes; for a common name the files are looked at first, since the question depends on what is
// found. On false, ProduceResults returns and its holds go with it.
bool TCSB_CS::MayProduce(const std::vector<int>& tables, qv::WorkCopies& holds) {
    const std::string name = FieldText(settings_.ResultName);
    if (!name.empty() && name[0] == '*') {
        if (qv::ShowCodedMessage(0, qv::kMessageYesNo, "%s", Gb("是否按测算结果组产生?").c_str()) != qv::kAnswerYes) {
            return false;
        }
        // Each database's result, replaced as that answer allows, is held from now to the run's
        // commit, and one not there claimed.
        for (int table : tables) {
            for (const std::string& database : databases_) {
                const std::string path =
                    qv::files::JoinWindowsPath(qv::Context().AnalFolder, qv::DatabaseResultName(database, table));
                // One look per pair of table and database: 3 tables and 4 databases make 12 paths,
                // and the first failure ends the whole run before anything is produced.
                if (qv::LookToReplaceOrSay(path, holds).Failed()) return false;
            }
        }
        return true;
    }
    // Every ticked table's result that is there is held from now to the run's commit, and one
    // not there claimed (another program's save or new file meanwhile would be lost under the
    // new result); the first there is asked about, and later ones are not replaced unasked either.
    std::string asked;
    for (int table : tables) {
        const std::string result = qv::ResultFileName(name, table);
        const std::string path = qv::files::JoinWindowsPath(qv::Context().AnalFolder, result);
        const qv::TargetLook found = qv::LookToReplaceOrSay(path, holds);
        if (found.Failed()) return false;
        // Only the first result found is named, and one answer covers all. For tables 2, 5 and 7
        // with results present for 5 and 7, the question names that of 5, and yes replaces both.
        if (found.Found() && asked.empty()) asked = result;
    }
    return asked.empty() ||
           qv::ShowCodedMessage(0, qv::kMessageYesNo, Gb("(%s)结果已存在,覆盖吗?").c_str(), asked.c_str()) == qv::kAnswerYes;
}

void TCSB_CS::ProduceResults(const std::vector<int>& tables, const std::vector<std::string>& databases) {
    EnsureCreated();
    run_.Begin();
    settings_ = qv::ResultSettingsRecord{};
    databases_.clear();
    for (const std::string& database : databases) {
        // Names come from the manager's list of DATA: one that could leave the folder is refused.
        if (!qv::files::IsSafeOutsideName(database)) {
            qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", database.c_str(), Gb("文件名错").c_str());
            return;
        }
        // Names beyond kMaxRunDatabases still go through the name check above but are left out of
        // the run. The order given is kept.
        if (databases_.size() < static_cast<std::size_t>(qv::kMaxRunDatabases)) databases_.push_back(database);
    }
    if (databases_.empty() || tables.empty()) return;
    Edit->setText(ToQString(databases_.front() + (databases_.size() > 1 ? " ..." : "")));
    PutFieldText(settings_.ResultName, "CSJG");
    ShowSettings();
    // ShowSettings has just put a number here; the box starts empty instead, and if it stays empty
    // TakeControls reads 0.
    BLHS->clear();
    if (!AskSettings()) return;
    // Declared here so that the holds last through ProduceTables, from the question about
    // replacing until the results are committed.
    qv::WorkCopies holds;
    if (!MayProduce(tables, holds)) return;
    // Must follow the dialog, which changes settings_, and precede ProduceTables, because
    // GenerateFloatingTable reads UnitsKept from run_.Settings.
    run_.Settings = settings_;
    run_.ProduceTables(
        tables,
        [&](int table, const qv::TableParamRecord& record) {
            // Types 'F' and 'C' both take the floating path; every other type is produced as a
            // fixed table. Both get databases_, the checked list, not the list passed in.
            const bool floating = record.Type == 'F' || record.Type == 'C';
            return floating ? GenerateFloatingTable(table, databases_) : GenerateFixedTable(table, databases_);
        },
        &holds);
}

// With a progress set by the caller, labels go to onLabel_, which may be empty. Otherwise a TSTEP
// window is made for this one piece of work, and its label shows the texts.
bool TCSB_CS::WithProgress(const std::function<bool(qv::Progress&)>& work) {
    if (progress_ != nullptr) {
        run_.OnLabel = onLabel_;
        return work(*progress_);
    }
    auto step = qv::ui::NewForm<qv::TSTEP>();
    // The window's text names the database in hand.
    auto* text = step->findChild<QLabel*>("Label1");
    run_.OnLabel = [text](std::string_view gbText) {
        if (text == nullptr) return;
        text->setText(ToQString(std::string(gbText)));
        text->adjustSize();
    };
    const bool done = work(*step);
    // The handler points at a label inside the window made above, so it is emptied before this
    // function returns; a later call through it would reach a label that may be gone.
    run_.OnLabel = {};
    return done;
}

// The common path of both table kinds. The work object is passed by pointer and belongs to the
// caller, whose stack keeps it alive until the run returns.
bool TCSB_CS::Generate(int table, const std::vector<std::string>& databases, bool floating, qv::TableWork& work) {
    return WithProgress(
        [&](qv::Progress& progress) { return run_.GenerateTable(table, databases, progress, floating, &work); });
}

bool TCSB_CS::GenerateFixedTable(int table, const std::vector<std::string>& databases) {
    qv::FixedTableGeneration work(table);
    return Generate(table, databases, false, work);
}

bool TCSB_CS::GenerateFloatingTable(int table, const std::vector<std::string>& databases) {
    // UnitsKept comes from the run's copy, not from settings_, so a call made without
    // ProduceResults uses whatever the run holds at that time.
    qv::FloatingTableGeneration work(table, run_.Settings.UnitsKept);
    return Generate(table, databases, true, work);
}

bool TCSB_CS::BuildMergedDatabases(const std::vector<std::string>& databases) {
    return WithProgress([&](qv::Progress& progress) { return run_.BuildMergedDatabases(databases, progress); });
}

QV_REGISTER_FORM(TCSB_CS)

}  // namespace orvenda
