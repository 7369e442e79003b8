#include "core/sort/RecordSort.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/progress/Progress.h"
#include "core/sort/WorkArea.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr double kDoubleTolerance = 0.00001;
constexpr std::size_t kNumberBytes = 4;
constexpr std::size_t kMaxEntryLength = 65535;
constexpr std::size_t kPrefixBytes = 8;
// The file is read sequentially in blocks of about this many bytes.
constexpr std::size_t kReadBytes = std::size_t{1} << 20;
// Records gathered in key order from memory are asked for this many records before they are
// copied, so that the waits for the scattered records overlap.
constexpr std::size_t kGatherAhead = 16;

// Unread: the file being sorted did not read, told from the failures of the sort's own work.
enum class Outcome { Done, Stopped, Failed, Unread };

// Counts records and looks for a stop every kSortRunLength of them, or now.
class StopPoll {
public:
    explicit StopPoll(Progress& stop) : stop_(stop) {}
    bool Stopped() { return ++seen_ % kSortRunLength == 0 && StoppedNow(); }
    bool StoppedNow() { return !stop_.Step(0); }

private:
    Progress& stop_;
    std::int64_t seen_ = 0;
};

// The keys' places and their order. A work entry holds the keys made byte-comparable (up to the
// first double key, whose tolerance no byte order can express), then the caller's key entry: the
// key bytes in key order and the record's number.
class KeyOrder {
public:
    // False when the list holds no key or a key does not lie in the record or is too short for
    // its type. The list ends at its end or at an entry whose Last is 0.
    bool Build(std::span<const SortKey> keys, std::size_t recordLength, bool descending) {
        descending_ = descending;
        for (const SortKey& key : keys) {
            if (key.Last == 0) {
                break;
            }
            const std::size_t length = key.Last - key.First + 1U;
            if (key.First < 1 || key.Last < key.First || key.Last > recordLength || length < BytesNeeded(key.Type)) {
                return false;
            }
            if (key.Type == kFieldDouble && tailFrom_ == kNoTail) {
                tailFrom_ = places_.size();
            }
            KeyPlace place{key.First - 1U, keyLength_, sortLength_, length, key.Type, key.IgnoreCase};
            if (tailFrom_ == kNoTail) {
                sortLength_ += SortableBytes(key.Type, length);
            }
            places_.push_back(place);
            keyLength_ += length;
        }
        if (tailFrom_ == kNoTail) {
            tailFrom_ = places_.size();
        }
        return !places_.empty() && EntryLength() <= kMaxEntryLength;
    }

    std::size_t EntryLength() const { return keyLength_ + kNumberBytes; }
    std::size_t SortLength() const { return sortLength_; }
    std::size_t WorkLength() const { return sortLength_ + EntryLength(); }
    bool HasTail() const { return tailFrom_ < places_.size(); }
    // Where in a work entry the first key compared by value (not by its bytes) lies.
    std::size_t TailOffset() const { return HasTail() ? sortLength_ + places_[tailFrom_].entryOffset : 0; }

    void MakeWork(const std::uint8_t* record, std::int32_t number, std::uint8_t* work) const {
        std::uint8_t* entry = work + sortLength_;
        for (std::size_t i = 0; i < places_.size(); ++i) {
            const KeyPlace& place = places_[i];
            std::memcpy(entry + place.entryOffset, record + place.recordOffset, place.length);
            if (i < tailFrom_) {
                Sortable(place, record + place.recordOffset, work + place.sortOffset);
            }
        }
        le::PutInt32(entry + keyLength_, number);
        if (descending_) {
            for (std::size_t i = 0; i < sortLength_; ++i) {
                work[i] = static_cast<std::uint8_t>(~work[i]);
            }
        }
    }

    const std::uint8_t* Entry(const std::uint8_t* work) const { return work + sortLength_; }
    std::int32_t NumberOf(const std::uint8_t* work) const { return le::GetInt32(work + sortLength_ + keyLength_); }

    // The comparable key bytes from..from + 7 as a number, zero-filled past their end.
    std::uint64_t Prefix(const std::uint8_t* work, std::size_t from = 0) const {
        if (from + kPrefixBytes <= sortLength_) {
            std::uint64_t prefix = 0;
            std::memcpy(&prefix, work + from, kPrefixBytes);
            return __builtin_bswap64(prefix);
        }
        std::uint64_t prefix = 0;
        for (std::size_t i = from; i < from + kPrefixBytes; ++i) {
            prefix = (prefix << 8) | (i < sortLength_ ? work[i] : 0U);
        }
        return prefix;
    }

    // Below 0 when work entry a belongs before b by their keys (not their numbers), comparing
    // the comparable bytes from `from` on; 0 when every key is equal.
    int CompareKeys(const std::uint8_t* a, const std::uint8_t* b, std::size_t from = 0) const {
        if (from < sortLength_) {
            const int order = std::memcmp(a + from, b + from, sortLength_ - from);
            if (order != 0) {
                return order;
            }
        }
        for (std::size_t i = tailFrom_; i < places_.size(); ++i) {
            const KeyPlace& place = places_[i];
            const int order = ComparePlace(place, Entry(a) + place.entryOffset, Entry(b) + place.entryOffset);
            if (order != 0) {
                return descending_ ? -order : order;
            }
        }
        return 0;
    }

    // The same order as CompareKeys, for two records as they stand in the file.
    int CompareRecords(const std::uint8_t* a, const std::uint8_t* b) const {
        for (const KeyPlace& place : places_) {
            const int order = ComparePlace(place, a + place.recordOffset, b + place.recordOffset);
            if (order != 0) {
                return descending_ ? -order : order;
            }
        }
        return 0;
    }

private:
    static constexpr std::size_t kNoTail = static_cast<std::size_t>(-1);

    struct KeyPlace {
        std::size_t recordOffset;
        std::size_t entryOffset;
        std::size_t sortOffset;
        std::size_t length;
        std::uint8_t type;
        bool ignoreCase;
    };

    static bool IsText(std::uint8_t type) { return type >= 1 && type <= 3; }

    static std::size_t BytesNeeded(std::uint8_t type) {
        switch (type) {
        case kFieldInt16: return 2;
        case kFieldScaled32: return 4;
        case kFieldDouble: return 8;
        default: return 1;
        }
    }

    // Other types count as equal and take no bytes.
    static std::size_t SortableBytes(std::uint8_t type, std::size_t length) {
        if (IsText(type)) {
            return length;
        }
        return type == kFieldInt16 ? 2 : (type == kFieldScaled32 ? 4 : 0);
    }

    // Texts end at a zero byte, so what follows it is zero-filled; integers flip their sign bit
    // and go big-endian.
    static void Sortable(const KeyPlace& place, const std::uint8_t* field, std::uint8_t* out) {
        if (IsText(place.type)) {
            bool ended = false;
            for (std::size_t i = 0; i < place.length; ++i) {
                const std::uint8_t c = ended ? 0 : field[i];
                ended = c == 0;
                out[i] = place.ignoreCase ? text::UpperAscii(c) : c;
            }
        } else if (place.type == kFieldInt16) {
            const auto u = static_cast<std::uint16_t>(static_cast<std::uint16_t>(le::GetInt16(field)) ^ 0x8000U);
            out[0] = static_cast<std::uint8_t>(u >> 8);
            out[1] = static_cast<std::uint8_t>(u);
        } else if (place.type == kFieldScaled32) {
            const std::uint32_t u = static_cast<std::uint32_t>(le::GetInt32(field)) ^ 0x80000000U;
            for (int i = 0; i < 4; ++i) {
                out[i] = static_cast<std::uint8_t>(u >> (24 - 8 * i));
            }
        }
    }

    template <typename T>
    static int Order(T a, T b) {
        return a < b ? -1 : (b < a ? 1 : 0);
    }

    static int ComparePlace(const KeyPlace& place, const std::uint8_t* a, const std::uint8_t* b) {
        if (IsText(place.type)) {
            // Up to the key length, ending at a zero byte.
            for (std::size_t i = 0; i < place.length; ++i) {
                const std::uint8_t x = place.ignoreCase ? text::UpperAscii(a[i]) : a[i];
                const std::uint8_t y = place.ignoreCase ? text::UpperAscii(b[i]) : b[i];
                if (x != y) {
                    return x < y ? -1 : 1;
                }
                if (x == 0) {
                    break;
                }
            }
            return 0;
        }
        switch (place.type) {
        case kFieldInt16: return Order(le::GetInt16(a), le::GetInt16(b));
        case kFieldScaled32: return Order(le::GetInt32(a), le::GetInt32(b));
        case kFieldDouble: {
            const double x = le::GetDouble(a);
            const double y = le::GetDouble(b);
            return std::fabs(x - y) < kDoubleTolerance ? 0 : (x < y ? -1 : 1);
        }
        default: return 0;
        }
    }

    std::vector<KeyPlace> places_;
    std::size_t keyLength_ = 0;
    std::size_t sortLength_ = 0;
    std::size_t tailFrom_ = kNoTail;
    bool descending_ = false;
};

// Sorts one run of work entries: a stable radix sort on the first eight comparable bytes, then
// again on the next eight within each large group of entries that share them, and so on; small
// groups, and the keys no byte order expresses, are sorted by comparing. The record order breaks
// ties.
class RunSort {
public:
    struct Item {
        std::uint64_t prefix;
        std::uint32_t index;
    };

    explicit RunSort(const KeyOrder& order) : order_(order) {}

    // Room for runs of up to `n` entries.
    void Allocate(std::size_t n) {
        items_ = WorkArea<Item>(n);
        spare_ = WorkArea<Item>(n);
    }

    // The indexes of the `n` entries at `works` in key order.
    std::span<const Item> Sort(const std::uint8_t* works, std::uint32_t n) {
        works_ = works;
        width_ = order_.WorkLength();
        for (std::uint32_t i = 0; i < n; ++i) {
            items_[i].index = i;
        }
        struct Group {
            std::uint32_t begin;
            std::uint32_t end;
            std::size_t from;
        };
        std::vector<Group> pending{{0, n, 0}};
        while (!pending.empty()) {
            const Group group = pending.back();
            pending.pop_back();
            RadixPass(group.begin, group.end, group.from);
            const std::size_t next = std::min(group.from + kPrefixBytes, order_.SortLength());
            if (next == order_.SortLength() && !order_.HasTail()) {
                continue;  // the bytes sorted were the whole key
            }
            for (std::uint32_t g = group.begin; g < group.end;) {
                std::uint32_t h = g + 1;
                Prefetch(g + kAhead, group.end, next);
                while (h < group.end && items_[h].prefix == items_[g].prefix) {
                    Prefetch(h + kAhead, group.end, next);
                    ++h;
                }
                if (h - g >= kRadixGroup && next < order_.SortLength()) {
                    pending.push_back({g, h, next});
                } else if (h - g > 1) {
                    CompareSort(g, h, next);
                }
                g = h;
            }
        }
        return {items_.data(), n};
    }

    // The sorted indexes, kept after the sort's other memory is gone.
    WorkArea<Item> Release() {
        spare_ = WorkArea<Item>();
        return std::move(items_);
    }

private:
    // Groups at least this large go on by radix; a byte's counts cost more than comparing fewer.
    static constexpr std::uint32_t kRadixGroup = 256;
    // Groups up to this size are sorted by insertion, which needs no buffer.
    static constexpr std::uint32_t kInsertionGroup = 16;
    // Entries are taken in index order, scattered over the work area: each is asked of the
    // memory this many items before it is read, so that the waits overlap.
    static constexpr std::uint32_t kAhead = 16;

    void Prefetch(std::uint32_t i, std::uint32_t end, std::size_t from) const {
        if (i < end) {
            const std::uint8_t* work = works_ + items_[i].index * width_;
            __builtin_prefetch(work + std::min(from, width_ - 1));
            if (order_.HasTail()) {
                __builtin_prefetch(work + order_.TailOffset());
            }
        }
    }

    // Stable least-significant-byte-first passes over items begin..end - 1 by their comparable
    // bytes from..from + 7, skipping bytes that every item shares.
    void RadixPass(std::uint32_t begin, std::uint32_t end, std::size_t from) {
        std::array<std::array<std::uint32_t, 256>, kPrefixBytes> counts{};
        for (std::uint32_t i = begin; i < end; ++i) {
            Prefetch(i + kAhead, end, from);
            const std::uint64_t prefix = order_.Prefix(works_ + items_[i].index * width_, from);
            items_[i].prefix = prefix;
            for (std::size_t b = 0; b < kPrefixBytes; ++b) {
                ++counts[b][(prefix >> (8 * b)) & 0xFFU];
            }
        }
        const std::uint32_t n = end - begin;
        Item* in = items_.data() + begin;
        Item* out = spare_.data() + begin;
        for (std::size_t b = 0; b < kPrefixBytes; ++b) {
            auto& count = counts[b];
            if (n == 0 || count[(in[0].prefix >> (8 * b)) & 0xFFU] == n) {
                continue;  // every item has the same byte here
            }
            std::uint32_t sum = 0;
            for (auto& c : count) {
                const std::uint32_t here = c;
                c = sum;
                sum += here;
            }
            for (std::uint32_t i = 0; i < n; ++i) {
                out[count[(in[i].prefix >> (8 * b)) & 0xFFU]++] = in[i];
            }
            std::swap(in, out);
        }
        if (in != items_.data() + begin) {
            std::memcpy(items_.data() + begin, in, n * sizeof(Item));
        }
    }

    // Items begin..end - 1, which share their comparable bytes before `from`, stably sorted by
    // the rest of their keys.
    void CompareSort(std::uint32_t begin, std::uint32_t end, std::size_t from) {
        const auto before = [&](const Item& a, const Item& b) {
            return order_.CompareKeys(works_ + a.index * width_, works_ + b.index * width_, from) < 0;
        };
        if (end - begin > kInsertionGroup) {
            std::stable_sort(items_.begin() + begin, items_.begin() + end, before);
            return;
        }
        for (std::uint32_t i = begin + 1; i < end; ++i) {
            const Item item = items_[i];
            std::uint32_t j = i;
            for (; j > begin && before(item, items_[j - 1]); --j) {
                items_[j] = items_[j - 1];
            }
            items_[j] = item;
        }
    }

    const KeyOrder& order_;
    WorkArea<Item> items_;
    WorkArea<Item> spare_;
    const std::uint8_t* works_ = nullptr;
    std::size_t width_ = 0;
};

// Work entries in key order, one at a time; a pointer stays valid until the next call.
class OrderSource {
public:
    virtual ~OrderSource() = default;
    // nullptr at the end or when a read failed (Failed()).
    virtual const std::uint8_t* Next() = 0;
    virtual bool Failed() const { return false; }
    // The record number of the next entry; 0 at the end or when a read failed.
    virtual std::int32_t NextNumber(const KeyOrder& order) {
        const std::uint8_t* work = Next();
        return work != nullptr ? order.NumberOf(work) : 0;
    }
    // The record number `ahead` entries after the next, where the source knows it without
    // reading an entry (0 otherwise), so that the record can be asked of the memory early.
    virtual std::int32_t LaterNumber(std::size_t /*ahead*/) const { return 0; }
};

// The one run held in memory, whose work entry i is record i + 1: the numbers come from the
// sorted indexes without reading the scattered entries, which may be gone (`works` null: then
// only the numbers are given).
class MemoryRun : public OrderSource {
public:
    MemoryRun(const std::uint8_t* works, std::size_t width, std::span<const RunSort::Item> items)
        : works_(works), width_(width), items_(items) {}
    const std::uint8_t* Next() override {
        return works_ != nullptr && at_ < items_.size() ? works_ + items_[at_++].index * width_ : nullptr;
    }
    std::int32_t NextNumber(const KeyOrder& /*order*/) override {
        return at_ < items_.size() ? static_cast<std::int32_t>(items_[at_++].index) + 1 : 0;
    }
    std::int32_t LaterNumber(std::size_t ahead) const override {
        return at_ + ahead < items_.size() ? static_cast<std::int32_t>(items_[at_ + ahead].index) + 1 : 0;
    }

private:
    const std::uint8_t* works_;
    std::size_t width_;
    std::span<const RunSort::Item> items_;
    std::size_t at_ = 0;
};

// Reads one run of the run file (entries begin .. end - 1, from 0) a chunk at a time.
class RunReader {
public:
    RunReader(r_open& file, std::int64_t begin, std::int64_t end, std::size_t chunk, std::size_t width)
        : file_(file), next_(begin), end_(end), chunk_(chunk), width_(width) {}

    bool Allocate() {
        try {
            buffer_.resize(chunk_ * width_);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    const std::uint8_t* Head() {
        if (at_ == held_ && !Refill()) {
            return nullptr;
        }
        return buffer_.data() + static_cast<std::size_t>(at_) * width_;
    }
    void Pop() { ++at_; }
    bool Failed() const { return failed_; }

private:
    // Never reads past the run.
    bool Refill() {
        if (failed_ || next_ >= end_) {
            return false;
        }
        const auto wanted = static_cast<std::int32_t>(std::min<std::int64_t>(chunk_, end_ - next_));
        if (file_.ReadRecords(static_cast<std::int32_t>(next_ + 1), buffer_.data(), wanted) != wanted) {
            failed_ = true;
            return false;
        }
        next_ += wanted;
        held_ = wanted;
        at_ = 0;
        return true;
    }

    r_open& file_;
    std::int64_t next_;
    std::int64_t end_;
    std::size_t chunk_;
    std::size_t width_;
    std::vector<std::uint8_t> buffer_;
    std::int32_t held_ = 0;
    std::int32_t at_ = 0;
    bool failed_ = false;
};

// All runs of the run file merged at once through a heap of their heads; on equal keys the
// earlier run, whose records come first in the file, goes first.
class RunMerger : public OrderSource {
public:
    RunMerger(const KeyOrder& order, r_open& file, const std::vector<std::int64_t>& bounds, std::size_t budget)
        : order_(order) {
        const std::size_t runs = bounds.size() - 1;
        const std::size_t chunk = std::max<std::size_t>(1, budget / (runs * order.WorkLength()));
        for (std::size_t r = 0; r < runs; ++r) {
            readers_.emplace_back(file, bounds[r], bounds[r + 1], chunk, order.WorkLength());
        }
    }

    bool Start() {
        for (std::size_t r = 0; r < readers_.size(); ++r) {
            if (!readers_[r].Allocate()) {
                return false;
            }
            if (readers_[r].Head() != nullptr) {
                heap_.push_back(r);
                std::push_heap(heap_.begin(), heap_.end(), After());
            }
        }
        return !Failed();
    }

    const std::uint8_t* Next() override {
        if (started_ && !heap_.empty()) {
            std::pop_heap(heap_.begin(), heap_.end(), After());
            RunReader& last = readers_[heap_.back()];
            last.Pop();
            if (last.Head() != nullptr) {
                std::push_heap(heap_.begin(), heap_.end(), After());
            } else {
                heap_.pop_back();
            }
        }
        started_ = true;
        return heap_.empty() || Failed() ? nullptr : readers_[heap_.front()].Head();
    }

    bool Failed() const override {
        return std::any_of(readers_.begin(), readers_.end(), [](const RunReader& r) { return r.Failed(); });
    }

private:
    // The heap's order: true when run a's head goes after run b's.
    struct Later {
        RunMerger* merger;
        bool operator()(std::size_t a, std::size_t b) const {
            const int order = merger->order_.CompareKeys(merger->readers_[a].Head(), merger->readers_[b].Head());
            return order > 0 || (order == 0 && a > b);
        }
    };
    Later After() { return Later{this}; }

    const KeyOrder& order_;
    std::vector<RunReader> readers_;
    std::vector<std::size_t> heap_;
    bool started_ = false;
};

class RecordSorter {
public:
    RecordSorter(std::string_view name, std::string_view folder, std::size_t budget, Progress& stop)
        : name_(name), folder_(folder), budget_(std::max<std::size_t>(budget, 1)), runSort_(order_), poll_(stop) {}

    // Removes the work files, whatever happened.
    ~RecordSorter() {
        runFile_.Close();
        // Work files only: the next sort makes them afresh.
        (void)files::RemoveFile(WorkPath(kSortKeyWorkFile));
        (void)files::RemoveFile(WorkPath(kSortMergeWorkFile));
    }

    // After a failure handing the entries on: the key file failed (its look-up or the rename
    // into it), not the sort's own work file.
    bool KeyFileFailed() const { return keyFileFailed_; }

    Outcome Run(std::string_view keyFileName, std::span<const SortKey> keys, int direction) {
        // The key file never takes the place of the file being sorted.
        if (!keyFileName.empty() && text::UpperCase(keyFileName) == text::UpperCase(name_)) {
            return Outcome::Failed;
        }
        r_open file(name_, folder_, kAccessUpdate);
        if (!file.IsOpen() || file.RecordCount() < 0) {
            return Outcome::Unread;
        }
        if (file.IsFlagged() || !order_.Build(keys, file.RecordLength(), direction == kSortDescending)) {
            return Outcome::Failed;
        }
        count_ = file.RecordCount();
        recordLength_ = static_cast<std::size_t>(file.RecordLength());
        bool outOfOrder = false;
        try {
            if (keyFileName.empty()) {
                // A file already in order needs no work entries at all.
                if (const Outcome look = LookForOrder(file, outOfOrder); look != Outcome::Done || !outOfOrder) {
                    return look;
                }
            }
            const Outcome outcome = BuildRuns(file, outOfOrder);
            if (outcome != Outcome::Done) {
                return outcome;
            }
            std::unique_ptr<OrderSource> source;
            r_open runFile;
            if (bounds_.size() <= 2) {
                // The copy takes the record numbers from the sorted indexes alone, so the work
                // entries go before it reads the file: the two never hold memory together.
                if (keyFileName.empty()) {
                    works_ = WorkArea<std::uint8_t>();
                }
                source = std::make_unique<MemoryRun>(works_.data(), order_.WorkLength(),
                                                     std::span<const RunSort::Item>(sorted_.data(), sortedCount_));
            } else {
                works_ = WorkArea<std::uint8_t>();
                spill_ = WorkArea<std::uint8_t>();
                runSort_.Release();
                runFile = r_open(kSortKeyWorkFile, folder_, kAccessRead);
                if (!runFile.IsOpen() || runFile.RecordCount() != count_) {
                    return Outcome::Failed;
                }
                auto merger = std::make_unique<RunMerger>(order_, runFile, bounds_, budget_ / 2);
                if (!merger->Start()) {
                    return Outcome::Failed;
                }
                source = std::move(merger);
            }
            if (!keyFileName.empty()) {
                file.Close();
                return WriteKeyFile(*source, keyFileName);
            }
            return outOfOrder ? Rewrite(file, *source) : Outcome::Done;
        } catch (const std::bad_alloc&) {
            return Outcome::Failed;
        }
    }

private:
    std::string WorkPath(std::string_view workName) const { return files::JoinWindowsPath(folder_, workName); }

    // Records read at once: a block of kReadBytes, or the whole file when it is smaller (a short
    // file's sort must not clear a whole block for it).
    std::int32_t ReadBlockRecords() const {
        return static_cast<std::int32_t>(std::clamp<std::size_t>(kReadBytes / recordLength_, 1,
                                                                 static_cast<std::size_t>(std::max(count_, 1))));
    }

    // Records of the sorted copy that half the budget holds at once.
    std::int32_t WindowRecords() const {
        return static_cast<std::int32_t>(std::clamp<std::size_t>(
            budget_ / 2 / (recordLength_ + 2 * sizeof(std::uint64_t)), 1, static_cast<std::size_t>(std::max(count_, 1))));
    }

    // The whole file into `records`, a block at a time.
    Outcome ReadWhole(r_open& file, WorkArea<std::uint8_t>& records) {
        records = WorkArea<std::uint8_t>(static_cast<std::size_t>(count_) * recordLength_);
        for (std::int32_t first = 1; first <= count_; first += ReadBlockRecords()) {
            const std::int32_t n = std::min(ReadBlockRecords(), count_ - first + 1);
            if (poll_.StoppedNow()) {
                return Outcome::Stopped;
            }
            if (file.ReadRecords(first, records.data() + static_cast<std::size_t>(first - 1) * recordLength_, n) != n) {
                return Outcome::Unread;
            }
        }
        return poll_.StoppedNow() ? Outcome::Stopped : Outcome::Done;
    }

    // Compares each record with the one before it by the keys, up to the first out of order.
    Outcome LookForOrder(r_open& file, bool& outOfOrder) {
        std::vector<std::uint8_t> block(static_cast<std::size_t>(ReadBlockRecords()) * recordLength_);
        std::vector<std::uint8_t> previous(recordLength_);
        for (std::int32_t first = 1; first <= count_ && !outOfOrder;) {
            const std::int32_t n = std::min(ReadBlockRecords(), count_ - first + 1);
            if (file.ReadRecords(first, block.data(), n) != n) {
                return Outcome::Unread;
            }
            const std::uint8_t* before = first > 1 ? previous.data() : nullptr;
            for (std::int32_t i = 0; i < n && !outOfOrder; ++i) {
                if (poll_.Stopped()) {
                    return Outcome::Stopped;
                }
                const std::uint8_t* record = block.data() + static_cast<std::size_t>(i) * recordLength_;
                outOfOrder = before != nullptr && order_.CompareRecords(record, before) < 0;
                before = record;
            }
            std::memcpy(previous.data(), before, recordLength_);
            first += n;
        }
        return poll_.StoppedNow() ? Outcome::Stopped : Outcome::Done;
    }

    // Work entries of every record, read in order, sorted in runs as large as the budget allows;
    // when there is more than one run they go to the run file. Notes whether the file was out
    // of order.
    Outcome BuildRuns(r_open& file, bool& outOfOrder) {
        const std::size_t width = order_.WorkLength();
        const auto capacity = static_cast<std::int32_t>(std::clamp<std::size_t>(
            budget_ / 2 / (width + 2 * sizeof(RunSort::Item)), 1, static_cast<std::size_t>(std::max(count_, 1))));
        works_ = WorkArea<std::uint8_t>(static_cast<std::size_t>(capacity) * width);
        runSort_.Allocate(static_cast<std::size_t>(capacity));
        std::vector<std::uint8_t> block(static_cast<std::size_t>(ReadBlockRecords()) * recordLength_);
        std::vector<std::uint8_t> previous(width);
        bounds_ = {0};
        std::int32_t held = 0;
        for (std::int32_t first = 1; first <= count_;) {
            const std::int32_t n = std::min(ReadBlockRecords(), count_ - first + 1);
            if (file.ReadRecords(first, block.data(), n) != n) {
                return Outcome::Unread;
            }
            for (std::int32_t i = 0; i < n; ++i) {
                if (poll_.Stopped()) {
                    return Outcome::Stopped;
                }
                if (held == capacity) {
                    std::memcpy(previous.data(), works_.data() + (held - 1) * width, width);
                    if (const Outcome outcome = SpillRun(held); outcome != Outcome::Done) {
                        return outcome;
                    }
                    held = 0;
                }
                std::uint8_t* work = works_.data() + static_cast<std::size_t>(held) * width;
                order_.MakeWork(block.data() + static_cast<std::size_t>(i) * recordLength_, first + i, work);
                const std::uint8_t* before = held > 0 ? work - width : (first + i > 1 ? previous.data() : nullptr);
                outOfOrder = outOfOrder || (before != nullptr && order_.CompareKeys(work, before) < 0);
                ++held;
            }
            first += n;
        }
        if (poll_.StoppedNow()) {
            return Outcome::Stopped;
        }
        if (bounds_.size() > 1) {
            if (const Outcome outcome = SpillRun(held); outcome != Outcome::Done) {
                return outcome;
            }
            return runFile_.RecordCount() == count_ && runFile_.Close() == 0 ? Outcome::Done : Outcome::Failed;
        }
        if (outOfOrder) {
            runSort_.Sort(works_.data(), static_cast<std::uint32_t>(held));
            sorted_ = runSort_.Release();
        } else {
            sorted_ = WorkArea<RunSort::Item>(static_cast<std::size_t>(held));
            for (std::int32_t i = 0; i < held; ++i) {
                sorted_[static_cast<std::size_t>(i)] = {0, static_cast<std::uint32_t>(i)};
            }
        }
        sortedCount_ = static_cast<std::size_t>(held);
        bounds_.push_back(held);
        return Outcome::Done;
    }

    // Sorts the run in memory and appends it to the run file.
    Outcome SpillRun(std::int32_t held) {
        if (!runFile_.IsOpen()) {
            runFile_ = r_open(kSortKeyWorkFile, kModeCreate, kRecordVersion, kTypePlain,
                              static_cast<int>(order_.WorkLength()), folder_);
            if (!runFile_.IsOpen()) {
                return Outcome::Failed;
            }
        }
        if (poll_.StoppedNow()) {
            return Outcome::Stopped;
        }
        const std::size_t width = order_.WorkLength();
        const auto items = runSort_.Sort(works_.data(), static_cast<std::uint32_t>(held));
        if (spill_.size() == 0) {
            spill_ = WorkArea<std::uint8_t>(works_.size());
        }
        WorkArea<std::uint8_t>& out = spill_;
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::memcpy(out.data() + i * width, works_.data() + items[i].index * width, width);
        }
        const auto at = static_cast<std::int32_t>(bounds_.back());
        if (runFile_.WriteRecords(at + 1, out.data(), held) != held) {
            return Outcome::Failed;
        }
        bounds_.push_back(at + held);
        return Outcome::Done;
    }

    // The caller's key entries in key order, under its name, replacing a file of that name.
    Outcome WriteKeyFile(OrderSource& source, std::string_view keyFileName) {
        const std::size_t entryLength = order_.EntryLength();
        {
            r_open keys(kSortMergeWorkFile, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(entryLength),
                        folder_);
            if (!keys.IsOpen()) {
                return Outcome::Failed;
            }
            std::vector<std::uint8_t> area(kSortRunLength * entryLength);
            std::int32_t held = 0;
            std::int32_t written = 0;
            const auto flush = [&] {
                const bool ok = keys.WriteRecords(written + 1, area.data(), held) == held;
                written += held;
                held = 0;
                return ok;
            };
            for (const std::uint8_t* work = source.Next(); work != nullptr; work = source.Next()) {
                if (poll_.Stopped()) {
                    return Outcome::Stopped;
                }
                std::memcpy(area.data() + static_cast<std::size_t>(held) * entryLength, order_.Entry(work), entryLength);
                if (++held == kSortRunLength && !flush()) {
                    return Outcome::Failed;
                }
            }
            if (source.Failed() || (held > 0 && !flush()) || keys.RecordCount() != count_ || keys.Close() != 0) {
                return Outcome::Failed;
            }
        }
        const files::HostPath from = files::ToHostPath(WorkPath(kSortMergeWorkFile));
        const files::HostPath to = files::ToHostPath(WorkPath(keyFileName));
        if (from && to && files::RenameFile(from.path, to.path) == 0) return Outcome::Done;
        // The entries are whole: what failed is the key file they were to become.
        if (from) keyFileFailed_ = true;
        return Outcome::Failed;
    }

    // A copy of the file in key order, put in the file's place only when whole.
    Outcome Rewrite(r_open& file, OrderSource& source) {
        files::ReplaceFile replace(WorkPath(name_));
        r_open copy;
        const int made = copy.CreateLike(file, replace.WorkPath(), kAccessUpdate, "");
        if (made == kCreateSourceUnread) {
            return Outcome::Unread;
        }
        if (made <= 0 || (file.Key() != 0 && copy.NewKey() == 0) ||
            copy.SetUserInt(1, file.GetUserInt(1)) == 0) {
            return Outcome::Failed;
        }
        const std::int32_t windowRecords = WindowRecords();
        const Outcome outcome = count_ <= windowRecords ? CopyFromMemory(file, copy, source)
                                                        : CopyByWindows(file, copy, source, windowRecords);
        if (outcome != Outcome::Done) {
            return outcome;
        }
        if (source.NextNumber(order_) != 0 || source.Failed() || copy.RecordCount() != count_ || copy.Close() != 0) {
            return Outcome::Failed;
        }
        file.Close();
        return replace.Commit() ? Outcome::Done : Outcome::Failed;
    }

    // The next record number in key order, 0 when the source ends early or gives a number that
    // is not the file's.
    std::int32_t NextNumber(OrderSource& source) {
        const std::int32_t number = source.NextNumber(order_);
        return number >= 1 && number <= count_ ? number : 0;
    }

    // Writes `records` records at `data` to the copy from record `written` + 1 on, a block at a
    // time: one write of a hundred megabytes takes far longer than a hundred writes of one.
    bool WriteBlocks(r_open& copy, std::int32_t written, const std::uint8_t* data, std::int32_t records) const {
        for (std::int32_t at = 0; at < records; at += ReadBlockRecords()) {
            const std::int32_t n = std::min(ReadBlockRecords(), records - at);
            if (copy.WriteRecords(written + at + 1, data + static_cast<std::size_t>(at) * recordLength_, n) != n) {
                return false;
            }
        }
        return true;
    }

    // The whole file fits the memory: read once, its records are gathered in key order a block
    // at a time.
    Outcome CopyFromMemory(r_open& file, r_open& copy, OrderSource& source) {
        WorkArea<std::uint8_t> records;
        if (const Outcome read = ReadWhole(file, records); read != Outcome::Done) {
            return read;
        }
        std::vector<std::uint8_t> block(static_cast<std::size_t>(ReadBlockRecords()) * recordLength_);
        for (std::int32_t written = 0; written < count_;) {
            const std::int32_t n = std::min(ReadBlockRecords(), count_ - written);
            for (std::int32_t i = 0; i < n; ++i) {
                if (poll_.Stopped()) {
                    return Outcome::Stopped;
                }
                if (const std::int32_t later = source.LaterNumber(kGatherAhead); later >= 1 && later <= count_) {
                    const std::uint8_t* record = records.data() + static_cast<std::size_t>(later - 1) * recordLength_;
                    __builtin_prefetch(record);
                    __builtin_prefetch(record + recordLength_ - 1);
                }
                const std::int32_t number = NextNumber(source);
                if (number == 0) {
                    return Outcome::Failed;
                }
                std::memcpy(block.data() + static_cast<std::size_t>(i) * recordLength_,
                            records.data() + static_cast<std::size_t>(number - 1) * recordLength_, recordLength_);
            }
            if (!WriteBlocks(copy, written, block.data(), n)) {
                return Outcome::Failed;
            }
            written += n;
        }
        return Outcome::Done;
    }

    // A file larger than the memory: the records of each output window are gathered by one
    // sequential pass over the file.
    Outcome CopyByWindows(r_open& file, r_open& copy, OrderSource& source, std::int32_t windowRecords) {
        WorkArea<std::uint8_t> window(static_cast<std::size_t>(windowRecords) * recordLength_);
        // The window's record numbers with their places, grouped by the block of the file that
        // holds them.
        const std::int32_t blockRecords = ReadBlockRecords();
        const std::size_t blocks = static_cast<std::size_t>((count_ + blockRecords - 1) / blockRecords);
        WorkArea<std::uint64_t> wanted(static_cast<std::size_t>(windowRecords));  // number << 32 | place
        WorkArea<std::uint64_t> grouped(static_cast<std::size_t>(windowRecords));
        std::vector<std::uint32_t> starts(blocks + 1);
        std::vector<std::uint8_t> block(static_cast<std::size_t>(blockRecords) * recordLength_);
        std::int32_t written = 0;
        while (written < count_) {
            std::fill(starts.begin(), starts.end(), 0U);
            std::size_t held = 0;
            for (; held < static_cast<std::size_t>(windowRecords) && written + held < static_cast<std::size_t>(count_);
                 ++held) {
                if (poll_.Stopped()) {
                    return Outcome::Stopped;
                }
                const std::int32_t number = NextNumber(source);
                if (number == 0) {
                    return Outcome::Failed;
                }
                wanted[held] = static_cast<std::uint64_t>(number) << 32 | static_cast<std::uint32_t>(held);
                ++starts[static_cast<std::size_t>((number - 1) / blockRecords) + 1];
            }
            for (std::size_t b = 1; b <= blocks; ++b) {
                starts[b] += starts[b - 1];
            }
            std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
            for (std::size_t i = 0; i < held; ++i) {
                grouped[next[static_cast<std::size_t>(((wanted[i] >> 32) - 1) / blockRecords)]++] = wanted[i];
            }
            for (std::size_t b = 0; b < blocks; ++b) {
                if (starts[b] == starts[b + 1]) {
                    continue;
                }
                const auto first = static_cast<std::int32_t>(b) * blockRecords + 1;
                const std::int32_t n = std::min(blockRecords, count_ - first + 1);
                if (file.ReadRecords(first, block.data(), n) != n) {
                    return Outcome::Unread;
                }
                for (std::uint32_t i = starts[b]; i < starts[b + 1]; ++i) {
                    if (poll_.Stopped()) {
                        return Outcome::Stopped;
                    }
                    const auto number = static_cast<std::int32_t>(grouped[i] >> 32);
                    const auto slot = static_cast<std::uint32_t>(grouped[i]);
                    std::memcpy(window.data() + slot * recordLength_,
                                block.data() + static_cast<std::size_t>(number - first) * recordLength_,
                                recordLength_);
                }
            }
            const auto records = static_cast<std::int32_t>(held);
            if (!WriteBlocks(copy, written, window.data(), records)) {
                return Outcome::Failed;
            }
            written += records;
        }
        return Outcome::Done;
    }

    std::string name_;
    std::string folder_;
    std::size_t budget_;
    KeyOrder order_;
    RunSort runSort_;
    StopPoll poll_;
    std::int32_t count_ = 0;
    std::size_t recordLength_ = 0;
    WorkArea<std::uint8_t> works_;
    WorkArea<std::uint8_t> spill_;
    WorkArea<RunSort::Item> sorted_;
    std::size_t sortedCount_ = 0;
    std::vector<std::int64_t> bounds_;  // where each run begins in the run file, and the end
    r_open runFile_;
    bool keyFileFailed_ = false;
};

}  // namespace

int SortRecordFile(std::string_view name, std::string_view folder, std::string_view keyFileName,
                   std::span<const SortKey> keys, int direction, Progress& stop, std::size_t memoryBudget,
                   std::string* failedFile) {
    RecordSorter sorter(name, folder, memoryBudget, stop);
    switch (sorter.Run(keyFileName, keys, direction)) {
    case Outcome::Done: return kSortDone;
    case Outcome::Stopped: return kSortStopped;
    case Outcome::Unread: return kSortUnread;
    default:
        if (failedFile != nullptr) {
            *failedFile = std::string(sorter.KeyFileFailed() ? keyFileName
                                      : keyFileName.empty() ? name : kSortMergeWorkFile);
        }
        return kSortFailed;
    }
}

}  // namespace qv
