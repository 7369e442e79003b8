#pragma once
// The title fields of a table record on a form: 主标题, 副标题, 编制单位, 报表编号 and 金额单位,
// each typed through its GB2312 rule, and the 报表结构 list. The definition forms and the
// print-title editor show and read the texts alike; a form without a field leaves it null.

#include "core/layout/TableParamRecord.h"

class QComboBox;
class QLineEdit;

namespace qv {

class GbEditRule;

struct TitleFields {
    QLineEdit* BtZbt = nullptr;
    QLineEdit* BtFbt = nullptr;
    QLineEdit* BtBzdw = nullptr;
    QLineEdit* BtBbbh = nullptr;
    QComboBox* BtJedw = nullptr;
    QComboBox* BtBbjg = nullptr;
    GbEditRule* ZbtRule = nullptr;
    GbEditRule* FbtRule = nullptr;
    GbEditRule* BzdwRule = nullptr;
    GbEditRule* BbbhRule = nullptr;
    GbEditRule* JedwRule = nullptr;

    // The record's texts shown whole: the limits hold back typing only.
    void Show(const TableParamRecord& record) const;
    // The texts into the record, each cut to its field's width; the record's other fields kept.
    void ReadInto(TableParamRecord& record) const;
    // Every text empty or blank.
    bool Blank() const;
};

}  // namespace qv
