#pragma once
// The database of another period of the same task, opened for reading while a run evaluates
// period-qualified operands: the same enterprise's record is found by its main code (the first
// code field) with a halving search, the file being kept in main-code order. Every lookup gives
// what a lookup of that code alone gives, whatever order the file is in (units added by hand,
// repeated codes, a damaged file): the search on an unsorted file answers by the records it
// happens to probe, and a batch must show the editor's figures. A run asks for the codes of a
// database in the same order one after the other; each lookup goes on from the probes of the one
// before, which it shares but for the last few, and reads the records near them in large blocks.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/r_open.h"

namespace qv {

class PeriodDatabase {
public:
    // Opens `name` in the current task's DATA folder (read-only, shared). The record count; 0,
    // and closed, when the file is missing, holds no records or could not be opened (ReadFault).
    [[nodiscard]] int Open(std::string_view name);
    bool IsOpen() const { return count_ > 0; }
    // The file when it is there but its header or code field did not read, or the last lookup
    // stopped at a record that did not read: its "not found" is no answer. Empty otherwise.
    std::string_view ReadFault() const {
        return openUnread_ || lastUnread_ ? std::string_view(fileName_) : std::string_view();
    }
    int Count() const { return count_; }

    // The main code of a record of this database's layout: the text of its first code field,
    // cut where `record` ends.
    std::string_view MainCode(std::span<const std::uint8_t> record) const;

    // Looks the main code up (ignoring case) by halving the records 1 .. Count(): true when found,
    // and Record() then holds the enterprise's record. `lastProbed` is the match, or the last
    // record the search probed. The answer, and `lastProbed`, are those of the same search in a
    // database opened for it alone, on any file. A second lookup of the same code reads nothing;
    // the probes a lookup shares with the one before are not read again.
    [[nodiscard]] bool Find(std::string_view mainCode, std::int32_t& lastProbed);
    [[nodiscard]] bool Find(std::string_view mainCode);

    // The record of the last lookup that found its enterprise; after one that found none, zeros.
    // It stays where it is until the next lookup that finds another or none, or reads a record
    // outside the blocks in memory; a block read counts up Generation(), and the block read
    // before it stays too (two blocks are kept).
    // Find, unless the lookup would read a block (and so let go of the older of the two): then
    // false, and nothing is looked up: Record() and the answer stay the last lookup's.
    [[nodiscard]] bool FindWithoutBlock(std::string_view mainCode, bool& found);

    std::span<const std::uint8_t> Record() const { return {current_, record_.size()}; }
    std::uint64_t Generation() const { return generation_; }
    // True when Record() lies in the one-record buffer that the next lookup that is answered
    // overwrites.
    bool RecordIsSingle() const { return current_ == record_.data(); }

private:
    struct Block {
        std::vector<std::uint8_t> Bytes;
        std::int32_t First = 0;  // its first record; 0 none
        std::int32_t Count = 0;
    };

    // One probe of the last lookup's search, the first at [0].
    struct Probe {
        std::int32_t Low = 0;  // the records searched when it was made; it read the middle one
        std::int32_t High = 0;
        int Order = 0;      // the code looked up against the record's: < 0 before it, > 0 after
        bool Read = false;  // false: the record could not be read, and the search stopped there
        // Of this probe and those before it, the one with the least code the code looked up came
        // before, and the one with the greatest it came after (-1: none). A later code after the
        // last one goes the same way through the probes up to this one if it comes before the
        // least; a code before the last one, if it comes after the greatest.
        int Least = -1;
        int Greatest = -1;
        std::string Code;
    };

    // The search for `mainCode`, going on from the last lookup's probes; its answer is kept.
    // `withoutBlock`: false, and the probes and answer left as they were, where it would read a
    // block.
    [[nodiscard]] bool Search(std::string_view mainCode, bool withoutBlock);
    // How many of the last lookup's probes a code goes through the same way; `later` when it
    // comes after the last code, else before it.
    std::size_t Shared(std::string_view mainCode, bool later) const;
    // The search's new probes from path_[first] on (its code kept there when `kept`).
    void Keep(std::size_t first, std::size_t fresh, bool kept);
    // Record n, probed while the search stands at low .. high: from a block when it is in one,
    // or a block is read when a run goes on past the blocks in memory (`later`), else one record.
    // Where a block would be read and `mayReadBlock` is false: nullptr, `blockRead` true.
    // nullptr when it cannot be read.
    const std::uint8_t* Fetch(std::int32_t n, std::int32_t low, std::int32_t high, bool later, bool mayReadBlock,
                              bool& blockRead);
    // Record n when it is in a block; nullptr when not.
    const std::uint8_t* Held(std::int32_t n) const;
    // The answer of a lookup that found nothing (`unread`: it stopped at a record that did not
    // read); Record() zeros.
    void NotFound(bool unread);

    r_open file_;
    std::string fileName_;
    bool openUnread_ = false;
    bool lastUnread_ = false;
    std::vector<std::uint8_t> record_;  // the record found when it was read on its own
    std::vector<std::uint8_t> probe_;   // records read on their own while searching
    const std::uint8_t* current_ = nullptr;
    Block blocks_[2];
    int newest_ = 0;
    std::uint64_t generation_ = 0;
    std::int32_t count_ = 0;
    std::int32_t blockRecords_ = 0;
    bool blockReads_ = false;  // a plain file: blocks are read in one call
    std::uint16_t codeFirst_ = 0;  // bytes of the first code field, from 1
    std::uint16_t codeLast_ = 0;
    std::string lastCode_;  // the code of the last lookup and its outcome
    bool lastFound_ = false;
    bool looked_ = false;
    std::int32_t lastProbed_ = 0;
    std::vector<Probe> path_;  // the last lookup's probes: path_[0 .. depth_)
    std::size_t depth_ = 0;
    std::vector<Probe> fresh_;  // a search's new probes until it ends
};

}  // namespace qv
