#pragma once
// 测算表编辑 of a type-C estimation table: one enterprise (or group head) per grid column, the
// rows from the table's vertical header (text rows take no values). The grid keeps a window of
// 10 columns.

#include "analysis/estimationfloat/FloatingEstimationEditor.h"

namespace orvenda {

class TCSCBJ : public FloatingEstimationEditor {
public:
    explicit TCSCBJ(QWidget* parent = nullptr);
};

}  // namespace orvenda
