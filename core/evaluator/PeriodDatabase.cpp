#include "core/evaluator/PeriodDatabase.h"

#include <algorithm>

#include "core/context/TaskContext.h"
#include "core/evaluator/FormulaText.h"

namespace qv {

namespace {

// A block read takes about this many bytes, and at least kBlockRecords records.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::int32_t kBlockRecords = 256;
// A lookup walks through at most this many fresh blocks before it searches the rest.
constexpr std::uint64_t kWalkBlocks = 2;

}  // namespace

int PeriodDatabase::Open(std::string_view name) {
    count_ = 0;
    looked_ = false;
    walk_ = 0;
    walkable_ = true;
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

const std::uint8_t* PeriodDatabase::Held(std::int32_t n) const {
    for (const Block& block : blocks_) {
        if (block.First > 0 && n >= block.First && n < block.First + block.Count) {
            return block.Bytes.data() + static_cast<std::size_t>(n - block.First) * record_.size();
        }
    }
    return nullptr;
}

bool PeriodDatabase::InBlock(std::int32_t n) const {
    return Held(n) != nullptr;
}

bool PeriodDatabase::Walks(std::string_view mainCode) const {
    return walkable_ && looked_ && walk_ > 0 && CompareNoCase(mainCode, lastCode_) > 0;
}

bool PeriodDatabase::FindReadsBlock(std::string_view mainCode) const {
    // As Find goes: the last code again reads nothing, nor does a search (single records); a
    // walk reads a block when it goes past the records in memory.
    if (!IsOpen() || (looked_ && mainCode == lastCode_) || !Walks(mainCode)) {
        return false;
    }
    for (std::int32_t n = walk_; n <= count_; ++n) {
        const std::uint8_t* record = Held(n);
        if (record == nullptr) {
            return true;
        }
        if (CompareNoCase(mainCode, MainCode({record, record_.size()})) <= 0) {
            return false;
        }
    }
    return false;
}

const std::uint8_t* PeriodDatabase::Read(std::int32_t n, bool sequential) {
    const std::size_t length = record_.size();
    if (const std::uint8_t* held = Held(n); held != nullptr) {
        return held;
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

bool PeriodDatabase::Walk(std::string_view mainCode) {
    const std::uint64_t generation = generation_;
    for (std::int32_t n = walk_; n <= count_; ++n) {
        if (generation_ - generation >= kWalkBlocks && !InBlock(n)) {
            Search(mainCode, n);  // a long jump
            return true;
        }
        int order = 0;
        if (Matches(n, mainCode, order, true)) {
            lastFound_ = true;
            walk_ = n + 1;
            return true;
        }
        if (order == 0) {  // the record could not be read
            return false;
        }
        const std::string_view code = MainCode(Record());
        if (n > walk_ && CompareNoCase(code, passed_) < 0) {
            // Not in main-code order: only the search's answers hold for this database.
            walkable_ = false;
            return false;
        }
        if (order < 0) {
            walk_ = n;
            return true;
        }
        passed_.assign(code);
    }
    walk_ = count_ + 1;
    return true;
}

void PeriodDatabase::Search(std::string_view mainCode, std::int32_t low) {
    std::int32_t high = count_;
    int order = 0;
    while (low <= high) {
        const std::int32_t middle = low + (high - low) / 2;
        if (Matches(middle, mainCode, order, false)) {
            lastFound_ = true;
            walk_ = middle + 1;
            return;
        }
        if (order == 0) {  // the record could not be read
            walk_ = 0;
            return;
        }
        if (order < 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    walk_ = low;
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
    const bool walks = Walks(mainCode);
    looked_ = true;
    lastCode_.assign(mainCode);
    lastFound_ = false;
    if (!walks || !Walk(mainCode)) {
        Search(mainCode, 1);
    }
    lastProbed = lastProbed_;
    return lastFound_;
}

bool PeriodDatabase::Find(std::string_view mainCode) {
    std::int32_t lastProbed = 0;
    return Find(mainCode, lastProbed);
}

}  // namespace qv
