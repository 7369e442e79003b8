#include "core/evaluator/PeriodDatabase.h"

#include <algorithm>

#include "core/context/TaskContext.h"
#include "core/evaluator/FormulaText.h"

namespace qv {

namespace {

// A block read takes about this many bytes, and at least kBlockRecords records.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::int32_t kBlockRecords = 256;

}  // namespace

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
    current_ = record_.data();
    for (Block& block : blocks_) {
        block = Block{};
    }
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

bool PeriodDatabase::InBlock(std::int32_t n) const {
    for (const Block& block : blocks_) {
        if (block.First > 0 && n >= block.First && n < block.First + block.Count) {
            return true;
        }
    }
    return false;
}

bool PeriodDatabase::FindReadsBlock(std::string_view mainCode) const {
    // As Find goes: the last code again reads nothing; the record after the last match is read
    // with its block; a binary search reads single records.
    return IsOpen() && !(looked_ && mainCode == lastCode_) && lastMatch_ > 0 && lastMatch_ < count_ &&
           !InBlock(lastMatch_ + 1);
}

const std::uint8_t* PeriodDatabase::Read(std::int32_t n, bool sequential) {
    const std::size_t length = record_.size();
    for (const Block& block : blocks_) {
        if (block.First > 0 && n >= block.First && n < block.First + block.Count) {
            return block.Bytes.data() + static_cast<std::size_t>(n - block.First) * length;
        }
    }
    if (sequential) {
        Block& block = blocks_[1 - newest_];
        const std::int32_t records =
            std::max<std::int32_t>(kBlockRecords, static_cast<std::int32_t>(kBlockBytes / length));
        block.Bytes.resize(static_cast<std::size_t>(records) * length);
        block.First = n;
        block.Count = file_.ReadRecords(n, block.Bytes.data(), records);
        if (block.Count > 0) {
            newest_ = 1 - newest_;
            ++generation_;
            return block.Bytes.data();
        }
        block.First = 0;  // a flagged file, or a failed read: one record at a time
    }
    return file_.ReadRecord(n, record_.data()) > 0 ? record_.data() : nullptr;
}

bool PeriodDatabase::Matches(std::int32_t n, std::string_view mainCode, int& order, bool sequential) {
    lastProbed_ = n;
    const std::uint8_t* record = Read(n, sequential);
    if (record == nullptr) {
        current_ = record_.data();
        order = 0;
        return false;
    }
    current_ = record;
    order = CompareNoCase(mainCode, MainCode({record, record_.size()}));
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
    if (lastMatch_ > 0 && lastMatch_ < count_ && Matches(lastMatch_ + 1, mainCode, order, true)) {
        lastFound_ = true;
    } else {
        std::int32_t low = 1;
        std::int32_t high = count_;
        while (low <= high) {
            const std::int32_t middle = low + (high - low) / 2;
            if (Matches(middle, mainCode, order, false)) {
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
