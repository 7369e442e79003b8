#pragma once
// The period box ("YFXZ") of Sumbrant's table choices: the current period's data, then one entry
// per period result of the task. The chosen result is read from the entry on screen whenever it
// is asked for, so no signal, blocked or missed, can leave the value file behind the choice.

#include <string>

#include <QtWidgets/QComboBox>

#include "aggregation/tables/data/AggPeriodList.h"

namespace qv::sumbrant {

class AggPeriodBox : public QComboBox {
public:
    explicit AggPeriodBox(QWidget* parent = nullptr);

    // Offers `periods` with entry `item` (from 0; 0 when outside the list) chosen, announcing
    // nothing; hidden when there are none (a task without periods).
    void SetPeriods(AggPeriodList periods, int item = 0);
    bool Offered() const { return !periods_.entries.empty(); }
    // The chosen entry's result name ("01-03"): empty for the current period and without entries.
    std::string ResultName() const;
    // The chosen entry, from 0; 0 without entries.
    int Item() const;

private:
    AggPeriodList periods_;
};

}  // namespace qv::sumbrant
