/*
 * Compiles the two texts of a retrieval with one cffx, condition first and sort second, stopping
 * at the first failure with a message. The record itself is adjusted on the way, so blank texts
 * reach the caller in the form that was really compiled. The outputs are usable after a true
 * result, since a failing sort leaves the condition already replaced.
 */
#include "tables/retrievalform/RetrievalFormulas.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/context/TaskContext.h"
#include "core/formula/cffx.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/layout/CodeStructure.h"
#include "platform/files/HostPath.h"
#include "core/messages/PageMessages.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace orvenda {

namespace {

// The text is taken by copy, so normalising it leaves the caller's string as typed.
bool Blank(std::string text) { return qv::NormaliseBlanks(text, qv::kBlanksRemoveAll) == 0; }

}  // namespace

bool CompileRetrievalFormulas(qv::ConditionRecord& settings, std::string& compiledCondition, std::string& compiledSort) {
    qv::cffx cx;
    // Compiled as the unit databases' own formulas, so that a reference may name another period.
    cx.FormulaUse = qv::kPerUnitFormulaUse;
    if (!cx.LoadDefinitions(0)) {
        // Compiled without the tables or code fields, every reference would be called wrong.
        qv::ShowFileReadFault(cx.UnreadFile());
        return false;
    }
    std::string condition = FieldText(settings.Condition);
    if (Blank(condition)) {
        settings.Condition.fill(0);
        compiledCondition.clear();
    } else if (cx.CompileFormula(condition, compiledCondition, qv::kConditionFormula) != 1) {
        qv::ShowCodedMessage(0, qv::kMessageError, "%s", qv::Gb("检索条件错误,请检查").c_str());
        return false;
    }
    std::string sort = FieldText(settings.SortExpression);
    if (Blank(sort)) {
        sort = "Z1";
        settings.SortExpression.fill(0);
        // The copy brings no terminator. The fill before it supplies one and removes old blanks,
        // so five spaces become "Z1" and not "Z1   ".
        std::copy(sort.begin(), sort.end(), settings.SortExpression.begin());
    }
    if (cx.CompileFormula(sort, compiledSort, qv::kValueFormula) != 1) {
        qv::ShowCodedMessage(0, qv::kMessageError, "%s", qv::Gb("排序表达式错误,请检查").c_str());
        return false;
    }
    return true;
}

}  // namespace orvenda
