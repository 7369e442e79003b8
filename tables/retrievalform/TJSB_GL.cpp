/*
 * Lets the user describe a retrieval over one or more databases and produces a named result with
 * its settings file. ProduceResult fills the dialog and waits; OK leads to Accept, which runs
 * JscsCheck and then takes holds on the files to be replaced. The base class's settings_ record
 * carries the values between the controls, the checks and the run. JscsCheck also leaves the
 * compiled formulas and the full result name behind, which ProduceResult reads only after the
 * dialog was accepted.
 */
#include "tables/retrievalform/TJSB_GL.h"

#include "tables/retrievalform/RetrievalFormulas.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QtWidgets/QLineEdit>

#include "controls/small/GbEditRule.h"
#include "core/context/TaskContext.h"
#include "core/database/DatabaseWriter.h"
#include "core/formula/cffx.h"
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/TSTEP.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/retrieval/ResultSettings.h"
#include "tables/retrieval/RetrievalRun.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr int kSortExpressionLimit = 511;

// The text goes through "%s" so that a percent sign in it is not taken for a format.
void Say(int kind, const std::string& gbText) { qv::ShowCodedMessage(0, kind, "%s", gbText.c_str()); }

std::string FromControl(const QLineEdit* edit) { return qv::ui::FromQString(edit->text()); }

}  // namespace

TJSB_GL::TJSB_GL(QWidget* parent) : RetrievalSettingsForm(parent, 318) {
    Edit = AddEditRow("来源数据库", "Edit", 396);
    Edit->setReadOnly(true);
    FileName = AddEditRow("结 果 文件名", "FileName", 120);
    FileName->setMaxLength(8);
    JSTJ = AddEditRow("检 索  条 件", "JSTJ", 396);
    JSTJ->setMaxLength(1000);
    PxBds = AddEditRow("排 序 表达式", "PxBds", 396);
    PxBds->setMaxLength(kSortExpressionLimit);
    // Names and formulas show in upper case as they are typed, as they are stored.
    for (QLineEdit* upper : {FileName, JSTJ, PxBds}) (new qv::GbEditRule(*upper))->SetUpperCase(true);
    AddDirectionRow();
    BLHS = AddEditRow("结果保留户数", "BLHS", 120);
    ZS = AddEditRow("注        释", "ZS", 396);
    ZS->setMaxLength(98);
    AddButtons();
}

TJSB_GL::~TJSB_GL() = default;

int TJSB_GL::ProduceResult(const std::vector<std::string>& databases, int resultFlag) {
    EnsureCreated();
    if (databases.empty()) return 0;
    ClearSettings();
    // One database shows as its name alone, several as the first name followed by " ...".
    Edit->setText(ToQString(databases.front() + (databases.size() > 1 ? " ..." : "")));
    // Regenerating a result offers the settings it was made with.
    const std::string& first = databases.front();
    // The cast matters: GB text has bytes above 127, which as negative char values would be
    // undefined input for isalpha. Where no settings can be read, the cleared ones stay.
    if (databases.size() == 1 && !first.empty() && std::isalpha(static_cast<unsigned char>(first[0]))) {
        if (const auto saved = qv::ReadResultSettings(qv::Context().DataFolder, first)) settings_ = *saved;
    }
    if (!AskSettings()) return 0;

    qv::RetrievalSpec spec;
    spec.Databases = databases;
    spec.Condition = compiledCondition_;
    spec.SortKey = compiledSort_;
    spec.Descending = settings_.Direction[0] != 'S';
    spec.UnitsKept = settings_.UnitsKept;
    spec.TextKeyBytes = qv::kResultTextKeyBytes;
    // By now JscsCheck has added the extension, so this is the full file name, for example TOP.043
    // where the user typed "top".
    const std::string resultName = FieldText(settings_.ResultName);

    qv::RetrievalOutcome outcome;
    {
        auto progress = qv::ui::NewForm<qv::TSTEP>();
        progress->SetCaption(Gb("产生检索结果 ") + resultName);
        outcome = qv::ProduceRetrievalResult(spec, resultName, settings_, *progress, &resultHolds_);
        progress->End();
    }
    // The holds are a member and outlive this call, so they are let go here whatever the outcome,
    // before a message can wait on the user.
    resultHolds_.Discard();
    return ReportOutcome(outcome, true) ? outcome.Selected : 0;
}

// Any flag other than 0 decodes. settings_ is assigned only after the record decoded, so a refused
// record leaves the form's settings as they were.
bool TJSB_GL::CsZh(std::uint8_t* record, int flag) {
    if (flag == 0) {
        qv::EncodeResultSettings(settings_, record);
        return true;
    }
    const auto decoded = qv::DecodeResultSettings(record);
    if (!decoded) return false;
    settings_ = *decoded;
    return true;
}

// The base class takes the controls both retrieval dialogs share; the name and comment boxes
// belong to this dialog and are added after it.
void TJSB_GL::TakeControls() {
    RetrievalSettingsForm::TakeControls();
    PutFieldText(settings_.ResultName, FromControl(FileName));
    PutFieldText(settings_.Comment, FromControl(ZS));
}

void TJSB_GL::ShowSettings() {
    FileName->setText(ToQString(FieldText(settings_.ResultName)));
    RetrievalSettingsForm::ShowSettings();
    ZS->setText(ToQString(FieldText(settings_.Comment)));
}

// Turns the typed name into the stored one: blanks are removed, letters raised, then the year
// digits and period letter added, so "to p" becomes TOP and then TOP.043 in a task whose suffix is
// 043. The suffix is written only once all checks have passed. Running this twice on the same
// settings fails, because the dot now in the name is refused; the name has to be taken from its
// box again first.
bool TJSB_GL::JscsCheck() {
    std::string name = FieldText(settings_.ResultName);
    qv::NormaliseBlanks(name, qv::kBlanksRemoveAll);
    if (name.empty()) return false;
    name = qv::text::UpperCase(name);
    // The range test also refuses a Chinese first character: its lead byte is below 'A' as a
    // signed char and above 'Z' as an unsigned one.
    if (name[0] < 'A' || name[0] > 'Z') {
        Say(qv::kMessageError, Gb("检索结果文件名第一位必须是字母,请修改"));
        return false;
    }
    // The character check gets its own copy, so the name stored below is the one built here.
    std::string checked = name;
    if (qv::CheckNameCharacters(checked) <= 0) {
        Say(qv::kMessageError, Gb("结果文件名错,请检查"));
        return false;
    }
    if (!CompileRetrievalFormulas(settings_, compiledCondition_, compiledSort_)) return false;
    PutFieldText(settings_.ResultName, name + "." + qv::CurrentYearDigits() + qv::PeriodLetter());
    return true;
}

// Runs on each press of OK, and false keeps the dialog open. An earlier press answered No may have
// left holds on another name, which is why they are dropped before the new look.
bool TJSB_GL::Accept() {
    if (!JscsCheck()) return false;
    const std::string result = FieldText(settings_.ResultName);
    const std::string& data = qv::Context().DataFolder;
    // The result and its settings are held from before the question to the run's commit, or
    // claimed where none is: another program's save, protection set or new file meanwhile is
    // refused, never lost under the new result. A result that may be there but could not be
    // looked up is said: whether it is protected cannot be told, so it is not offered for
    // overwriting.
    resultHolds_.Discard();
    const qv::TargetLook found = qv::LookToReplaceOrSay(qv::JoinPath(result, data), resultHolds_);
    if (found.Failed()) return false;
    // The settings file is held even when no result was found, since the run writes both.
    if (!qv::HoldDatabaseToReplace(qv::ResultSettingsName(result), data, resultHolds_)) return false;
    if (found.Found()) {
        // A result whose header is damaged may be protected: not offered for overwriting either.
        if (qv::RefusedAsProtected(result, data, Gb("检索结果已存在,并且加了保护,不能重新产生"), nullptr,
                                   &resultHolds_)) {
            return false;
        }
        // Any answer but Yes counts as No and returns to the dialog, where another name can be
        // typed.
        if (qv::ShowCodedMessage(0, qv::kMessageYesNo, Gb("(%s)检索结果已存在,是否覆盖?").c_str(), result.c_str()) !=
            qv::kAnswerYes) {
            return false;
        }
    }
    return true;
}

QV_REGISTER_FORM(TJSB_GL)

}  // namespace orvenda
