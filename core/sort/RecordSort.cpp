#include "core/sort/RecordSort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/helpers/StopKey.h"
#include "core/store/RecordBytes.h"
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
constexpr int kMergeHalf = kSortRunLength / 2;
// Records are read and written in blocks of at most this many bytes.
constexpr std::size_t kBlockBytes = 64000;

enum class Outcome { Done, Stopped, Failed };

// The keys' places in a key entry and their comparison.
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
            places_.push_back({key.First - 1U, keyLength_, length, key.Type});
            keyLength_ += length;
        }
        return !places_.empty() && EntryLength() <= kMaxEntryLength;
    }

    std::size_t EntryLength() const { return keyLength_ + kNumberBytes; }

    // The key entry of a record: its key bytes in key order, then its number.
    void MakeEntry(const std::uint8_t* record, std::int32_t number, std::uint8_t* entry) const {
        for (const KeyPlace& place : places_) {
            std::memcpy(entry + place.entryOffset, record + place.recordOffset, place.length);
        }
        le::PutInt32(entry + keyLength_, number);
    }

    std::int32_t NumberOf(const std::uint8_t* entry) const { return le::GetInt32(entry + keyLength_); }

    // Below 0 when entry a belongs before entry b in the sort's direction, 0 when every key is
    // equal, above 0 when it belongs after.
    int Compare(const std::uint8_t* a, const std::uint8_t* b) const {
        for (const KeyPlace& place : places_) {
            const int order = ComparePlace(place, a + place.entryOffset, b + place.entryOffset);
            if (order != 0) {
                return descending_ ? -order : order;
            }
        }
        return 0;
    }

private:
    struct KeyPlace {
        std::size_t recordOffset;
        std::size_t entryOffset;
        std::size_t length;
        std::uint8_t type;
    };

    static std::size_t BytesNeeded(std::uint8_t type) {
        switch (type) {
        case kFieldInt16: return 2;
        case kFieldScaled32: return 4;
        case kFieldDouble: return 8;
        default: return 1;
        }
    }

    template <typename T>
    static int Order(T a, T b) {
        return a < b ? -1 : (b < a ? 1 : 0);
    }

    static int ComparePlace(const KeyPlace& place, const std::uint8_t* a, const std::uint8_t* b) {
        switch (place.type) {
        case 1:
        case 2:
        case 3:
            // Texts: up to the key length, ending at a zero byte.
            for (std::size_t i = 0; i < place.length; ++i) {
                if (a[i] != b[i]) {
                    return a[i] < b[i] ? -1 : 1;
                }
                if (a[i] == 0) {
                    break;
                }
            }
            return 0;
        case kFieldInt16:
            return Order(le::GetInt16(a), le::GetInt16(b));
        case kFieldScaled32:
            return Order(le::GetInt32(a), le::GetInt32(b));
        case kFieldDouble: {
            const double x = le::GetDouble(a);
            const double y = le::GetDouble(b);
            return std::fabs(x - y) < kDoubleTolerance ? 0 : (x < y ? -1 : 1);
        }
        default:
            return 0;
        }
    }

    std::vector<KeyPlace> places_;
    std::size_t keyLength_ = 0;
    bool descending_ = false;
};

// The two buffer areas of the sort: the run being built (also the merge output), and the two
// halves that hold the heads of the runs being merged.
struct SortBuffers {
    std::vector<std::uint8_t> run;
    std::vector<std::uint8_t> halves;
    std::vector<std::uint8_t> records;  // a block of whole records
    std::vector<std::uint8_t> entry;    // the entry being placed
};

// Writes entries to the end of a key file, a full area at a time.
class EntryWriter {
public:
    EntryWriter(r_open& file, std::uint8_t* area, std::size_t entryLength)
        : file_(file), area_(area), entryLength_(entryLength) {}

    void Push(const std::uint8_t* entry) {
        std::memcpy(area_ + held_ * entryLength_, entry, entryLength_);
        if (++held_ == kSortRunLength) {
            Flush();
        }
    }

    // Writes what the area holds; false once any write failed.
    bool Flush() {
        if (held_ > 0 && ok_) {
            ok_ = file_.WriteRecords(next_, area_, held_) == held_;
            next_ += held_;
        }
        held_ = 0;
        return ok_;
    }

private:
    r_open& file_;
    std::uint8_t* area_;
    std::size_t entryLength_;
    std::int32_t held_ = 0;
    std::int32_t next_ = 1;
    bool ok_ = true;
};

// Reads one run of a key file (entries begin .. end - 1, from 0) through a half buffer.
class RunReader {
public:
    RunReader(r_open& file, std::int64_t begin, std::int64_t end, std::uint8_t* half, std::size_t entryLength)
        : file_(file), next_(begin), end_(end), half_(half), entryLength_(entryLength) {}

    // The run's next entry; nullptr at its end or when a read failed (Failed()).
    const std::uint8_t* Head() {
        if (at_ == held_ && !Refill()) {
            return nullptr;
        }
        return half_ + static_cast<std::size_t>(at_) * entryLength_;
    }
    void Pop() { ++at_; }
    bool Failed() const { return failed_; }

private:
    // Never reads past the run.
    bool Refill() {
        if (failed_ || next_ >= end_) {
            return false;
        }
        const auto wanted = static_cast<std::int32_t>(std::min<std::int64_t>(kMergeHalf, end_ - next_));
        if (file_.ReadRecords(static_cast<std::int32_t>(next_ + 1), half_, wanted) != wanted) {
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
    std::uint8_t* half_;
    std::size_t entryLength_;
    std::int32_t held_ = 0;
    std::int32_t at_ = 0;
    bool failed_ = false;
};

class RecordSorter {
public:
    RecordSorter(std::string_view name, std::string_view folder) : name_(name), folder_(folder) {}

    // Removes the work files, whatever happened.
    ~RecordSorter() {
        files::RemoveFile(WorkPath(kSortKeyWorkFile));
        files::RemoveFile(WorkPath(kSortMergeWorkFile));
    }

    Outcome Run(std::string_view keyFileName, std::span<const SortKey> keys, int direction) {
        // The key file never takes the place of the file being sorted.
        if (!keyFileName.empty() && text::UpperCase(keyFileName) == text::UpperCase(name_)) {
            return Outcome::Failed;
        }
        r_open file(name_, folder_, kAccessUpdate);
        if (!file.IsOpen() || file.IsFlagged() || file.RecordCount() < 0 ||
            !order_.Build(keys, file.RecordLength(), direction == kSortDescending) || !Allocate(file.RecordLength())) {
            return Outcome::Failed;
        }
        count_ = file.RecordCount();
        bool outOfOrder = false;
        Outcome outcome = BuildRuns(file, outOfOrder);
        for (std::int64_t runLength = kSortRunLength; outcome == Outcome::Done && outOfOrder && runLength < count_;
             runLength *= 2) {
            outcome = MergePass(runLength);
        }
        if (outcome != Outcome::Done) {
            return outcome;
        }
        if (!keyFileName.empty()) {
            file.Close();
            return HandOver(keyFileName);
        }
        return outOfOrder ? Rewrite(file) : Outcome::Done;
    }

private:
    std::string WorkPath(std::string_view workName) const { return files::JoinWindowsPath(folder_, workName); }

    bool Allocate(std::size_t recordLength) {
        const std::size_t entry = order_.EntryLength();
        try {
            buffers_.run.resize(kSortRunLength * entry);
            buffers_.halves.resize(kSortRunLength * entry);
            buffers_.records.resize(std::max<std::size_t>(1, kBlockBytes / recordLength) * recordLength);
            buffers_.entry.resize(entry);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    std::int32_t BlockRecords(const r_open& file) const {
        return static_cast<std::int32_t>(buffers_.records.size() / file.RecordLength());
    }

    // Sorted runs of 1000 key entries into the key file; notes whether the file was out of order.
    Outcome BuildRuns(r_open& file, bool& outOfOrder) {
        r_open keys(kSortKeyWorkFile, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(order_.EntryLength()),
                    folder_);
        if (!keys.IsOpen()) {
            return Outcome::Failed;
        }
        const std::size_t entryLength = order_.EntryLength();
        std::uint8_t* run = buffers_.run.data();
        std::uint8_t* entry = buffers_.entry.data();
        std::int32_t held = 0;
        std::int32_t written = 0;
        for (std::int32_t first = 1; first <= count_;) {
            const std::int32_t block = std::min(BlockRecords(file), count_ - first + 1);
            if (file.ReadRecords(first, buffers_.records.data(), block) != block) {
                return Outcome::Failed;
            }
            for (std::int32_t i = 0; i < block; ++i) {
                order_.MakeEntry(buffers_.records.data() + static_cast<std::size_t>(i) * file.RecordLength(), first + i,
                                 entry);
                if (held == kSortRunLength) {
                    if (PollStopKey()) {
                        return Outcome::Stopped;
                    }
                    outOfOrder |= order_.Compare(entry, run + (held - 1) * entryLength) < 0;
                    if (keys.WriteRecords(written + 1, run, held) != held) {
                        return Outcome::Failed;
                    }
                    written += held;
                    held = 0;
                }
                // After the entries it equals, so that equal records keep their order.
                std::int32_t low = 0;
                std::int32_t high = held;
                while (low < high) {
                    const std::int32_t middle = low + (high - low) / 2;
                    if (order_.Compare(entry, run + middle * entryLength) < 0) {
                        high = middle;
                    } else {
                        low = middle + 1;
                    }
                }
                outOfOrder |= low != held;
                std::memmove(run + (low + 1) * entryLength, run + low * entryLength, (held - low) * entryLength);
                std::memcpy(run + low * entryLength, entry, entryLength);
                ++held;
            }
            first += block;
        }
        if (held > 0 && keys.WriteRecords(written + 1, run, held) != held) {
            return Outcome::Failed;
        }
        return keys.RecordCount() == count_ && keys.Close() == 0 ? Outcome::Done : Outcome::Failed;
    }

    // Merges neighbouring runs of `runLength` entries of the key file into the merge file, which
    // then takes the key file's place.
    Outcome MergePass(std::int64_t runLength) {
        const std::size_t entryLength = order_.EntryLength();
        r_open in(kSortKeyWorkFile, folder_, kAccessRead);
        r_open out(kSortMergeWorkFile, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(entryLength), folder_);
        if (!in.IsOpen() || !out.IsOpen() || in.RecordCount() != count_) {
            return Outcome::Failed;
        }
        EntryWriter output(out, buffers_.run.data(), entryLength);
        for (std::int64_t start = 0; start < count_; start += 2 * runLength) {
            if (PollStopKey()) {
                return Outcome::Stopped;
            }
            const std::int64_t middle = std::min<std::int64_t>(start + runLength, count_);
            RunReader a(in, start, middle, buffers_.halves.data(), entryLength);
            RunReader b(in, middle, std::min<std::int64_t>(middle + runLength, count_),
                        buffers_.halves.data() + kMergeHalf * entryLength, entryLength);
            const std::uint8_t* headA = a.Head();
            const std::uint8_t* headB = b.Head();
            while (headA != nullptr || headB != nullptr) {
                // The earlier run's entry goes first when the two are equal.
                if (headB == nullptr || (headA != nullptr && order_.Compare(headB, headA) >= 0)) {
                    output.Push(headA);
                    a.Pop();
                    headA = a.Head();
                } else {
                    output.Push(headB);
                    b.Pop();
                    headB = b.Head();
                }
            }
            if (a.Failed() || b.Failed()) {
                return Outcome::Failed;
            }
        }
        if (!output.Flush() || out.RecordCount() != count_ || out.Close() != 0) {
            return Outcome::Failed;
        }
        in.Close();
        return files::RemoveFile(WorkPath(kSortKeyWorkFile)) &&
                       files::RenamePath(WorkPath(kSortMergeWorkFile), WorkPath(kSortKeyWorkFile))
                   ? Outcome::Done
                   : Outcome::Failed;
    }

    // The sorted key file under the caller's name, replacing a file of that name.
    Outcome HandOver(std::string_view keyFileName) {
        const files::HostPath from = files::ToHostPath(WorkPath(kSortKeyWorkFile));
        const files::HostPath to = files::ToHostPath(WorkPath(keyFileName));
        return from && to && files::RenameFile(from.path, to.path) == 0 ? Outcome::Done : Outcome::Failed;
    }

    // A copy of the file in key order, put in the file's place only when whole.
    Outcome Rewrite(r_open& file) {
        const std::size_t entryLength = order_.EntryLength();
        const std::size_t recordLength = file.RecordLength();
        files::ReplaceFile replace(WorkPath(name_));
        r_open copy(file, replace.WorkPath(), kAccessUpdate, "");
        r_open keys(kSortKeyWorkFile, folder_, kAccessRead);
        if (!copy.IsOpen() || !keys.IsOpen() || keys.RecordCount() != count_ ||
            (file.Key() != 0 && copy.NewKey() == 0) || copy.SetUserInt(1, file.GetUserInt(1)) == 0) {
            return Outcome::Failed;
        }
        const std::int32_t block = BlockRecords(file);
        std::int32_t held = 0;
        std::int32_t written = 0;
        for (std::int32_t first = 1; first <= count_; first += kSortRunLength) {
            if (PollStopKey()) {
                return Outcome::Stopped;
            }
            const std::int32_t entries = std::min(kSortRunLength, count_ - first + 1);
            if (keys.ReadRecords(first, buffers_.run.data(), entries) != entries) {
                return Outcome::Failed;
            }
            for (std::int32_t i = 0; i < entries; ++i) {
                const std::int32_t number = order_.NumberOf(buffers_.run.data() + i * entryLength);
                std::uint8_t* slot = buffers_.records.data() + held * recordLength;
                if (number < 1 || number > count_ ||
                    file.ReadRecord(number, slot) != static_cast<int>(recordLength)) {
                    return Outcome::Failed;
                }
                if (++held == block) {
                    if (copy.WriteRecords(written + 1, buffers_.records.data(), held) != held) {
                        return Outcome::Failed;
                    }
                    written += held;
                    held = 0;
                }
            }
        }
        if ((held > 0 && copy.WriteRecords(written + 1, buffers_.records.data(), held) != held) ||
            copy.RecordCount() != count_ || copy.Close() != 0) {
            return Outcome::Failed;
        }
        keys.Close();
        file.Close();
        return replace.Commit() ? Outcome::Done : Outcome::Failed;
    }

    std::string name_;
    std::string folder_;
    KeyOrder order_;
    SortBuffers buffers_;
    std::int32_t count_ = 0;
};

}  // namespace

int SortRecordFile(std::string_view name, std::string_view folder, std::string_view keyFileName,
                   std::span<const SortKey> keys, int direction) {
    RecordSorter sorter(name, folder);
    switch (sorter.Run(keyFileName, keys, direction)) {
    case Outcome::Done: return kSortDone;
    case Outcome::Stopped: return kSortStopped;
    default: return kSortFailed;
    }
}

}  // namespace qv
