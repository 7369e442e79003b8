#pragma once
// The main window's entries of Sumbrant's cross-unit forms: 打印工作表, 打印明细表 and 三维表编辑.

namespace qv::sumbrant {

void RegisterCrossUnitForms();

}  // namespace qv::sumbrant
