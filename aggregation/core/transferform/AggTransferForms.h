#pragma once
// The entries of the aggregation program's unload and load forms: 汇总参数装卸 (THZBBZX) and
// 汇总数据装卸 (THZDBZX), each made for one call and freed when it returns.

namespace qv::sumbrant {

void RegisterAggTransferForms();

}  // namespace qv::sumbrant
