/*
 * Supplies the inherited parameter form with its captions, table list and carriers.
 */
#include "aggregation/core/transferform/THZBBZX.h"

#include "core/picklists/TablePickList.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

namespace {

const ::orvenda::ParameterFormProfile& AggParameterForm() {
    // Static because the function returns a reference, which must outlive the call.
    static const ::orvenda::ParameterFormProfile profile{
        {"汇总参数卸出", "汇总参数装入", "汇总参数删除"}, kPickAggTables, AggParameterCarriers()};
    return profile;
}

}  // namespace

THZBBZX::THZBBZX(QWidget* parent) : TJCCSZX(parent, AggParameterForm()) {}

QV_REGISTER_FORM(THZBBZX)

}  // namespace qv::sumbrant
