#pragma once
// The aggregation program's parameter form ("基层参数卸出、装入与删除" with the tabs 汇总参数卸出,
// 汇总参数装入 and 汇总参数删除): the per-unit program's parameter form run over the current
// aggregation task, its tables listed from BT.HZB, its floppy sets "QH3PARA" and its packages
// "<folder id>.HPR".

#include "exchange/transferform/TJCCSZX.h"

namespace qv::sumbrant {

class THZBBZX : public ::orvenda::TJCCSZX {
public:
    explicit THZBBZX(QWidget* parent = nullptr);
};

}  // namespace qv::sumbrant
