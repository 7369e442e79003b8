/*
 * Fills a combo box from a period list and keeps that list, so the index on screen is also the
 * index into its results. Other answers are derived on demand from the list and the current index.
 */
#include "aggregation/tables/pickers/AggPeriodBox.h"

#include <algorithm>

#include <QtCore/QSignalBlocker>

#include "platform/ui/QtText.h"

namespace qv::sumbrant {

AggPeriodBox::AggPeriodBox(QWidget* parent) : QComboBox(parent) { setObjectName("YFXZ"); }

void AggPeriodBox::SetPeriods(AggPeriodList periods, int item) {
    periods_ = std::move(periods);
    {
        // Clearing and adding entries both move the current index, which would otherwise run the
        // owner's change handler.
        const QSignalBlocker quiet(this);
        clear();
        for (const std::string& entry : periods_.entries) addItem(ui::ToQString(entry));
        if (item < 0 || item >= count()) item = 0;
        setCurrentIndex(Offered() ? item : -1);
    }
    setVisible(Offered());
}

std::string AggPeriodBox::ResultName() const {
    const int item = currentIndex();
    if (item < 0 || item >= static_cast<int>(periods_.results.size())) return {};
    return periods_.results[static_cast<std::size_t>(item)];
}

int AggPeriodBox::Item() const { return Offered() ? std::max(currentIndex(), 0) : 0; }

}  // namespace qv::sumbrant
