#pragma once
// The entries of the running-unit forms: 运行单位设置 (TSET_YXDW) and 设定组合顺序 (TZHSX), each
// made for one call and freed when it returns, and the unit picker (PickRunningUnit) that other
// forms ask for a unit with.

namespace qv::sumbrant {

void RegisterRunningUnitForms();

}  // namespace qv::sumbrant
