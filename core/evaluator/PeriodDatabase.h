#pragma once
// The database of another period of the same task, opened for reading while a run evaluates
// period-qualified operands: the same enterprise's record is found by its main code (the first
// code field), the file being sorted by main code. A run over a database in main-code order asks
// for the records one after the other, so those are read in large blocks (a merge-join of the two
// databases); other probes read one record.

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
    // and closed, when the file is missing, holds no records or has no first code field.
    int Open(std::string_view name);
    bool IsOpen() const { return count_ > 0; }
    int Count() const { return count_; }

    // The main code of a record of this database's layout: the text of its first code field,
    // cut where `record` ends.
    std::string_view MainCode(std::span<const std::uint8_t> record) const;

    // Looks the main code up (ignoring case). True when found: Record() then holds the
    // enterprise's record. `lastProbed` is the match, or the last record the search read.
    // A second lookup of the same code reads nothing. While the codes asked for rise, the
    // database is walked forward from the last lookup in blocks (a merge-join of the two
    // databases, whatever share of the enterprises is missing from either); a code that breaks
    // that order, and a jump of more than a few blocks, is searched for.
    bool Find(std::string_view mainCode, std::int32_t& lastProbed);
    bool Find(std::string_view mainCode);

    // The record of the last lookup (the match, or the last record read). It stays where it is
    // until the next lookup reads a record outside the blocks in memory; a block read counts up
    // Generation(), and the block read before it stays too (two blocks are kept).
    // True when looking `mainCode` up would read a block (and so let go of the older of the two).
    bool FindReadsBlock(std::string_view mainCode) const;

    std::span<const std::uint8_t> Record() const { return {current_, record_.size()}; }
    std::uint64_t Generation() const { return generation_; }
    // True when Record() lies in the one-record buffer that the next lookup overwrites.
    bool RecordIsSingle() const { return current_ == record_.data(); }

private:
    struct Block {
        std::vector<std::uint8_t> Bytes;
        std::int32_t First = 0;  // its first record; 0 none
        std::int32_t Count = 0;
    };

    bool Matches(std::int32_t n, std::string_view mainCode, int& order, bool sequential);
    // The lookup may go on from walk_: the code comes after the last one asked for.
    bool Walks(std::string_view mainCode) const;
    // The forward walk; false when it hands the lookup to Search.
    bool Walk(std::string_view mainCode);
    // The binary search over records low .. count_ (those before low come before the code).
    void Search(std::string_view mainCode, std::int32_t low);
    // Record n when it is in a block; nullptr when not.
    const std::uint8_t* Held(std::int32_t n) const;
    // Record n, from a block when it is in one or `sequential` asks for a block read; nullptr when
    // it cannot be read.
    const std::uint8_t* Read(std::int32_t n, bool sequential);
    bool InBlock(std::int32_t n) const;

    r_open file_;
    std::vector<std::uint8_t> record_;
    const std::uint8_t* current_ = nullptr;
    Block blocks_[2];
    int newest_ = 0;
    std::uint64_t generation_ = 0;
    std::int32_t count_ = 0;
    std::uint16_t codeFirst_ = 0;  // bytes of the first code field, from 1
    std::uint16_t codeLast_ = 0;
    std::string lastCode_;         // the code of the last lookup and its outcome
    bool lastFound_ = false;
    bool looked_ = false;
    std::int32_t lastProbed_ = 0;
    // Every record before walk_ comes before the last code asked for, or is its match (0: no
    // such place known). walkable_ until the walk meets a record out of order.
    std::int32_t walk_ = 0;
    bool walkable_ = true;
    std::string passed_;  // the code of the record the walk passed last
};

}  // namespace qv
