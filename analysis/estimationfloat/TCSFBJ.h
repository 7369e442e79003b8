#pragma once
// 测算表编辑 of a type-F estimation table: one enterprise (or group head) per grid row, the
// columns from the table's horizontal header. The grid keeps a window of 40 rows.

#include "analysis/estimationfloat/FloatingEstimationEditor.h"

namespace orvenda {

class TCSFBJ : public FloatingEstimationEditor {
public:
    explicit TCSFBJ(QWidget* parent = nullptr);
};

}  // namespace orvenda
