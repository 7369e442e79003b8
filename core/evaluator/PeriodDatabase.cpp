#include "core/evaluator/PeriodDatabase.h"

#include "core/context/TaskContext.h"
#include "core/evaluator/FormulaText.h"

namespace qv {

int PeriodDatabase::Open(std::string_view name) {
    count_ = 0;
    looked_ = false;
    lastMatch_ = 0;
    FieldDescriptor code;
    if (file_.Open(name, Context().DataFolder, kAccessRead) <= 0 || file_.RecordCount() <= 0 ||
        file_.RecordLength() == 0 || file_.ReadField(1, code) <= 0 || code.First < 1 || code.Last < code.First ||
        code.Last > file_.RecordLength()) {
        file_.Close();
        return 0;
    }
    record_.assign(file_.RecordLength(), 0);
    codeFirst_ = code.First;
    codeLast_ = code.Last;
    count_ = file_.RecordCount();
    return count_;
}

std::string_view PeriodDatabase::MainCode(std::span<const std::uint8_t> record) const {
    std::string_view code;
    RecordText(record, codeFirst_, codeLast_, code);
    return code;
}

bool PeriodDatabase::Matches(std::int32_t n, std::string_view mainCode, int& order) {
    lastProbed_ = n;
    if (file_.ReadRecord(n, record_.data()) <= 0) {
        order = 0;
        return false;
    }
    order = CompareNoCase(mainCode, MainCode(record_));
    return order == 0;
}

bool PeriodDatabase::Find(std::string_view mainCode, std::int32_t& lastProbed) {
    if (!IsOpen()) {
        lastProbed = 0;
        return false;
    }
    if (looked_ && mainCode == lastCode_) {
        lastProbed = lastProbed_;
        return lastFound_;
    }
    looked_ = true;
    lastCode_.assign(mainCode);
    lastFound_ = false;
    int order = 0;
    if (lastMatch_ > 0 && lastMatch_ < count_ && Matches(lastMatch_ + 1, mainCode, order)) {
        lastFound_ = true;
    } else {
        std::int32_t low = 1;
        std::int32_t high = count_;
        while (low <= high) {
            const std::int32_t middle = low + (high - low) / 2;
            if (Matches(middle, mainCode, order)) {
                lastFound_ = true;
                break;
            }
            if (order == 0) {  // the record could not be read
                break;
            }
            if (order < 0) {
                high = middle - 1;
            } else {
                low = middle + 1;
            }
        }
    }
    if (lastFound_) {
        lastMatch_ = lastProbed_;
    }
    lastProbed = lastProbed_;
    return lastFound_;
}

bool PeriodDatabase::Find(std::string_view mainCode) {
    std::int32_t lastProbed = 0;
    return Find(mainCode, lastProbed);
}

}  // namespace qv
