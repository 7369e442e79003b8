#include "core/evaluator/PeriodDatabase.h"

#include <algorithm>
#include <cerrno>

#include "core/context/TaskContext.h"
#include "core/evaluator/FormulaText.h"

namespace qv {

namespace {

// A block read takes about this many bytes, and at least kBlockRecords records.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::int32_t kBlockRecords = 256;
// A run reads a block when the records it needs start at most this many blocks past the last
// lookup's; past that it jumps, and reads single records.
constexpr std::int64_t kNearBlocks = 2;

}  // namespace

int PeriodDatabase::Open(std::string_view name) {
    count_ = 0;
    looked_ = false;
    depth_ = 0;
    lastProbed_ = 0;
    lastUnread_ = false;
    fileName_ = Context().DataFolder + std::string(name);
    FieldDescriptor code;
    const int opened = file_.Open(name, Context().DataFolder, kAccessRead);
    // Not there, or no records: no other period. There but not to be read: no answer at all.
    openUnread_ = opened <= 0 ? opened != -ENOENT
                              : file_.RecordCount() > 0 &&
                                    (file_.RecordLength() == 0 || file_.ReadField(1, code) <= 0 || code.First < 1 ||
                                     code.Last < code.First || code.Last > file_.RecordLength());
    if (opened <= 0 || openUnread_ || file_.RecordCount() <= 0) {
        file_.Close();
        return 0;
    }
    const std::size_t length = file_.RecordLength();
    record_.assign(length, 0);
    probe_.assign(length, 0);
    current_ = record_.data();
    for (Block& block : blocks_) {
        block = Block{};
    }
    blockRecords_ = std::max<std::int32_t>(kBlockRecords, static_cast<std::int32_t>(kBlockBytes / length));
    blockReads_ = !file_.IsFlagged();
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

const std::uint8_t* PeriodDatabase::Fetch(std::int32_t n, std::int32_t low, std::int32_t high, bool later,
                                          bool mayReadBlock, bool& blockRead) {
    blockRead = false;
    if (const std::uint8_t* held = Held(n); held != nullptr) {
        return held;
    }
    // A block when the rest of the search lies in it: from the first record of low .. high not in
    // memory (n is one), so that a run reads the database once, block after block.
    if (blockReads_ && later && high - low < blockRecords_) {
        std::int32_t start = low;
        for (bool moved = true; moved;) {
            moved = false;
            for (const Block& block : blocks_) {
                if (block.First > 0 && start >= block.First && start < block.First + block.Count) {
                    start = block.First + block.Count;
                    moved = true;
                }
            }
        }
        if (start <= static_cast<std::int64_t>(lastProbed_) + kNearBlocks * blockRecords_) {
            blockRead = true;
            if (!mayReadBlock) {
                return nullptr;
            }
            // No more than the file counts (a small database wants no megabyte of buffer).
            const std::int32_t wanted = std::min<std::int32_t>(blockRecords_, count_ - start + 1);
            Block& block = blocks_[1 - newest_];
            if (block.Bytes.size() < static_cast<std::size_t>(wanted) * record_.size()) {
                block.Bytes.resize(static_cast<std::size_t>(wanted) * record_.size());
            }
            block.First = start;
            block.Count = file_.ReadRecords(start, block.Bytes.data(), wanted);
            newest_ = 1 - newest_;
            ++generation_;
            if (block.Count <= 0) {
                block.First = 0;
            }
            if (const std::uint8_t* held = Held(n); held != nullptr) {
                return held;
            }
            // A file cut short: the record is read on its own, as a lookup alone reads it.
        }
    }
    return file_.ReadRecord(n, probe_.data()) > 0 ? probe_.data() : nullptr;
}

void PeriodDatabase::NotFound(bool unread) {
    lastFound_ = false;
    lastUnread_ = unread;
    // No enterprise's record: the block the last one found lay in may be read over or let go.
    std::fill(record_.begin(), record_.end(), std::uint8_t{0});
    current_ = record_.data();
}

std::size_t PeriodDatabase::Shared(std::string_view mainCode, bool later) const {
    // The codes compare as a total order, so a code after the last one goes where it went at
    // every probe where that one came after the record, and needs comparing only where it came
    // before; the least of those codes stands for them all. A run's lookups part where its
    // neighbours in the database do, near the end: looked for from there.
    int compared = -1;
    bool same = false;
    for (std::size_t level = depth_; level-- > 0;) {
        const Probe& probe = path_[level];
        if (!probe.Read || probe.Order == 0) {
            continue;  // the last probe, where the last search stopped
        }
        const int bound = later ? probe.Least : probe.Greatest;
        if (bound < 0) {
            return level + 1;
        }
        if (bound != compared) {
            const int order = CompareNoCase(mainCode, path_[static_cast<std::size_t>(bound)].Code);
            same = later ? order < 0 : order > 0;
            compared = bound;
        }
        if (same) {
            return level + 1;
        }
    }
    return 0;
}

void PeriodDatabase::Keep(std::size_t first, std::size_t fresh, bool kept) {
    if (path_.size() < first + fresh) {
        path_.resize(first + fresh);
    }
    for (std::size_t i = 0; i < fresh; ++i) {
        const std::size_t level = first + i;
        Probe& probe = path_[level];
        Probe& from = fresh_[i];
        probe.Low = from.Low;
        probe.High = from.High;
        probe.Order = from.Order;
        probe.Read = from.Read;
        if (i > 0 || !kept) {
            probe.Code.swap(from.Code);
        }
        probe.Least = level > 0 ? path_[level - 1].Least : -1;
        probe.Greatest = level > 0 ? path_[level - 1].Greatest : -1;
        if (!probe.Read) {
            continue;
        }
        const int self = static_cast<int>(level);
        if (probe.Order < 0 &&
            (probe.Least < 0 || CompareNoCase(probe.Code, path_[static_cast<std::size_t>(probe.Least)].Code) < 0)) {
            probe.Least = self;
        }
        if (probe.Order > 0 && (probe.Greatest < 0 ||
                                CompareNoCase(probe.Code, path_[static_cast<std::size_t>(probe.Greatest)].Code) > 0)) {
            probe.Greatest = self;
        }
    }
    depth_ = first + fresh;
}

bool PeriodDatabase::Search(std::string_view mainCode, bool withoutBlock) {
    std::size_t level = 0;
    std::int32_t low = 1;
    std::int32_t high = count_;
    bool later = false;
    // After a read that failed the search starts afresh: its probes are no answer to go on from.
    if (looked_ && !lastUnread_ && depth_ > 0) {
        const int relation = CompareNoCase(mainCode, lastCode_);
        if (relation == 0) {
            return true;  // every probe compares as it did for the last code: the same answer
        }
        later = relation > 0;
        level = Shared(mainCode, later);
        if (level == depth_) {
            // The last search ended between two records, and this one ends there too.
            const Probe& last = path_[depth_ - 1];
            NotFound(false);
            lastProbed_ = last.Low + (last.High - last.Low) / 2;
            return true;
        }
        low = path_[level].Low;
        high = path_[level].High;
    }
    // The first probe that may go another way keeps its record's code from the last search.
    const std::size_t first = level;
    const bool kept = level < depth_ && path_[level].Read;
    std::size_t fresh = 0;
    std::int32_t middle = 0;
    bool blockRead = false;
    while (low <= high) {
        middle = low + (high - low) / 2;
        if (fresh_.size() <= fresh) {
            fresh_.resize(fresh + 1);
        }
        Probe& probe = fresh_[fresh++];
        probe.Low = low;
        probe.High = high;
        const bool reuse = kept && level == first;
        const std::uint8_t* record = nullptr;
        std::string_view code;
        if (reuse) {
            code = path_[level].Code;
        } else {
            record = Fetch(middle, low, high, later, !withoutBlock, blockRead);
            if (blockRead && withoutBlock) {
                return false;
            }
            if (record == nullptr) {
                probe.Read = false;
                probe.Order = 0;
                break;
            }
            code = MainCode({record, record_.size()});
        }
        probe.Order = CompareNoCase(mainCode, code);
        probe.Read = true;
        if (!reuse) {
            probe.Code.assign(code);
        }
        if (probe.Order == 0) {
            if (reuse) {
                record = Fetch(middle, low, high, later, !withoutBlock, blockRead);
                if (blockRead && withoutBlock) {
                    return false;
                }
                probe.Read = record != nullptr;
            }
            Keep(first, fresh, kept);
            lastProbed_ = middle;
            if (record == nullptr) {
                NotFound(true);
            } else {
                lastFound_ = true;
                lastUnread_ = false;
                // A record read on its own is kept apart from the probes of later lookups.
                if (record == probe_.data()) {
                    std::copy(probe_.begin(), probe_.end(), record_.begin());
                    record = record_.data();
                }
                current_ = record;
            }
            return true;
        }
        if (probe.Order < 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
        ++level;
    }
    Keep(first, fresh, kept);
    NotFound(fresh > 0 && !fresh_[fresh - 1].Read);
    lastProbed_ = middle;
    return true;
}

bool PeriodDatabase::FindWithoutBlock(std::string_view mainCode, bool& found) {
    found = false;
    if (!IsOpen()) {
        return true;
    }
    if (!looked_ || lastUnread_ || mainCode != lastCode_) {
        if (!Search(mainCode, true)) {
            return false;
        }
        looked_ = true;
        lastCode_.assign(mainCode);
    }
    found = lastFound_;
    return true;
}

bool PeriodDatabase::Find(std::string_view mainCode, std::int32_t& lastProbed) {
    if (!IsOpen()) {
        lastProbed = 0;
        return false;
    }
    if (!looked_ || lastUnread_ || mainCode != lastCode_) {
        (void)Search(mainCode, false);  // a read that failed is kept in lastUnread_ for the caller
        looked_ = true;
        lastCode_.assign(mainCode);
    }
    lastProbed = lastProbed_;
    return lastFound_;
}

bool PeriodDatabase::Find(std::string_view mainCode) {
    std::int32_t lastProbed = 0;
    return Find(mainCode, lastProbed);
}

}  // namespace qv
