/*
 * Asks for the settings of a retrieval over one source database and has the engine write the
 * query's result list from them. Execute drives it: pressing OK in the dialog reaches JscsCheck
 * through Accept, which fills the compiled condition and sort key that Execute then copies into
 * the spec. The spec can therefore be built only after AskSettings has returned true. The hold on
 * the list is taken once the dialog is done and is handed to the run.
 */
#include "tables/retrievalform/TCX_QHJ.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "controls/small/GbEditRule.h"
#include "core/context/TaskContext.h"
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/WorkCopies.h"
#include "core/messages/CodedMessage.h"
#include "core/progress/TSTEP.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/retrieval/RetrievalRun.h"
#include "tables/retrievalform/RetrievalFormulas.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

TCX_QHJ::TCX_QHJ(QWidget* parent) : RetrievalSettingsForm(parent, 286) {
    Edit = AddEditRow("来源数据库", "Edit", 396);
    Edit->setReadOnly(true);
    TJKJ = AddComboRow("统 计  口 径", "TJKJ", {"合计"});
    JSTJ = AddEditRow("检 索  条 件", "JSTJ", 396);
    JSTJ->setMaxLength(1000);
    PxBds = AddEditRow("排 序 表达式", "PxBds", 396);
    PxBds->setMaxLength(511);
    // Formulas show in upper case as they are typed, as they are compiled.
    for (QLineEdit* upper : {JSTJ, PxBds}) (new qv::GbEditRule(*upper))->SetUpperCase(true);
    AddDirectionRow();
    BLHS = AddEditRow("结果保留户数", "BLHS", 120);
    AddButtons();
}

TCX_QHJ::~TCX_QHJ() = default;

// The caller's name is replaced in the last step, so each return of 0 leaves it naming the source
// database.
int TCX_QHJ::Execute(std::string& name) {
    EnsureCreated();
    ClearSettings();
    Edit->setText(ToQString(name));
    TJKJ->setCurrentIndex(0);
    if (!AskSettings()) return 0;
    // The list is held, or claimed where there is none, from before the run to its commit: one
    // another program saves or makes meanwhile is refused there as in use, never written over.
    qv::WorkCopies holds;
    if (const std::string fault = qv::HoldToReplace(qv::Context().DataFolder + std::string(qv::kQueryResultName), holds);
        !fault.empty()) {
        qv::ShowCodedMessage(0, qv::kMessageError, "%s", fault.c_str());
        return 0;
    }

    qv::RetrievalSpec spec;
    spec.Databases = {name};
    spec.Condition = compiledCondition_;
    spec.SortKey = compiledSort_;
    // Any first byte other than 'S' sorts descending.
    spec.Descending = settings_.Direction[0] != 'S';
    spec.UnitsKept = settings_.UnitsKept;
    spec.TextKeyBytes = qv::kQueryTextKeyBytes;
    spec.LabelEachDatabase = false;
    qv::RetrievalOutcome outcome;
    {
        // The block ends the progress form before ReportOutcome may show its message.
        auto progress = qv::ui::NewForm<qv::TSTEP>();
        progress->SetCaption(Gb("检索并产生统计结果 ") + name);
        outcome = qv::ProduceQueryRetrieval(spec, *progress, &holds);
        progress->End();
    }
    if (!ReportOutcome(outcome, false)) return 0;
    name = std::string(qv::kQueryResultName);
    return 1;
}

int TCX_QHJ::JscsCheck() {
    // This dialog has no box for the result name, so the fixed one is put into the settings here.
    PutFieldText(settings_.ResultName, qv::kQueryResultName);
    return CompileRetrievalFormulas(settings_, compiledCondition_, compiledSort_) ? 1 : 0;
}

QV_REGISTER_FORM(TCX_QHJ)

}  // namespace orvenda
