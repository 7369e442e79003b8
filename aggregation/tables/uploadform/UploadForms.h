#pragma once
// Fills the main window's entries of 上报文件管理 (TDBSB) and 数据格式转换 (TDBZH).

namespace qv::sumbrant {

void RegisterUploadForms();

}  // namespace qv::sumbrant
