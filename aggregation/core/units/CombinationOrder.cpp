/*
 * Turns the order numbers kept with the running units into a sequence of places, and writes new
 * numbers back. CombinationPlaces builds the whole sequence, gaps included, and CombinedUnits
 * filters that result. StoreCombinationOrders works on the file instead: it reads the list,
 * replaces the orders and writes it again, prompting and returning false if either step fails.
 */
#include "aggregation/core/units/CombinationOrder.h"

#include <algorithm>

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/AggregationFiles.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/text/Gb2312.h"

namespace qv {

std::vector<CombinationPlace> CombinationPlaces(std::span<const RunningUnitRecord> units) {
    int largest = 0;
    for (const RunningUnitRecord& unit : units) {
        // An order above the limit is passed over, so one wild value cannot stretch the list of
        // places; negative ones lose to the starting 0.
        if (unit.CombinationOrder <= kMaxRunningUnits) largest = std::max<int>(largest, unit.CombinationOrder);
    }
    std::vector<CombinationPlace> places;
    if (largest == 0) {
        for (std::size_t i = 0; i < units.size(); ++i) places.push_back({static_cast<int>(i) + 1, static_cast<int>(i) + 1});
        return places;
    }
    for (int k = 1; k <= largest; ++k) places.push_back({k, 0});
    for (std::size_t i = 0; i < units.size(); ++i) {
        const int order = units[i].CombinationOrder;
        // Orders 3, 0, 1 give places 1 to 3 held by units 3, none and 1.
        if (order >= 1 && order <= largest) places[static_cast<std::size_t>(order - 1)].Unit = static_cast<int>(i) + 1;
    }
    return places;
}

std::vector<CombinationPlace> CombinedUnits(std::span<const RunningUnitRecord> units) {
    std::vector<CombinationPlace> held;
    for (const CombinationPlace& place : CombinationPlaces(units)) {
        // With two units ordered 1 and 5, place 5 is held but exceeds the count of 2, so only
        // place 1 remains.
        if (place.Unit != 0 && place.Order <= static_cast<int>(units.size())) held.push_back(place);
    }
    return held;
}

bool StoreCombinationOrders(std::string_view folder, std::span<const int> orders, int heldFd) {
    RunningUnitList list = ReadRunningUnitFile(folder);
    if (list.State != UnitFileState::Read) {
        ShowPrompt(kPromptPlain, kMessageError, Gb("(%s)文件已损坏").c_str(),
                   JoinPath(kRunningUnitFile, folder).c_str());
        return false;
    }
    for (std::size_t i = 0; i < list.Units.size(); ++i) {
        list.Units[i].CombinationOrder = static_cast<std::int16_t>(i < orders.size() ? orders[i] : 0);
    }
    if (!WriteRunningUnitFile(folder, list.Units, heldFd)) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", FileWriteFaultText(JoinPath(kRunningUnitFile, folder)).c_str());
        return false;
    }
    return true;
}

}  // namespace qv
