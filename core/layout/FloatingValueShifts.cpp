/*
 * Edits a flat array of doubles that holds the records one after another, n values each. The menu
 * code is first sorted into a kind of step, and a shift goes ahead only if that sorting calls it
 * one. Copy and paste work on a rectangle in grid terms and turn it into record and value for the
 * table type. The number of records is not passed in but taken from the array's size and n, and a
 * type other than 'C' is handled as F.
 */
#include "core/layout/FloatingValueShifts.h"

#include <cmath>

namespace qv {

namespace {

// With five values per record, value 3 of record 2 is at 2 * 5 + 3 = 13. Both factors are widened
// first, so the product is not formed in int.
std::size_t FloatingPlace(int record, int n, int value) {
    return static_cast<std::size_t>(record) * static_cast<std::size_t>(n) + static_cast<std::size_t>(value);
}

}  // namespace

FloatingMenuStep FloatingMenuStepOf(char type, int code) {
    const bool f = type != 'C';
    switch (code) {
        case 1: return f ? FloatingMenuStep::DeleteEnterprise : FloatingMenuStep::Shift;
        case 2: return f ? FloatingMenuStep::AddEnterprise : FloatingMenuStep::Shift;
        case 3: return f ? FloatingMenuStep::Shift : FloatingMenuStep::DeleteEnterprise;
        case 4: return f ? FloatingMenuStep::Shift : FloatingMenuStep::AddEnterprise;
        case 5:
        case 6:
        case 7:
        case 8: return FloatingMenuStep::Shift;
        case 9: return FloatingMenuStep::Copy;
        case 10: return FloatingMenuStep::Paste;
        case 11: return FloatingMenuStep::Clear;
        case 12: return FloatingMenuStep::RowColCommand;
        default: return FloatingMenuStep::None;
    }
}

// The checks come before the first write, so a false return leaves the array as it was. An n of 0
// or less gives a count of 0, which refuses every record.
bool ShiftFloatingValues(std::span<double> all, int n, char type, int code, int record, int value) {
    const int count = n > 0 ? static_cast<int>(all.size() / static_cast<std::size_t>(n)) : 0;
    if (FloatingMenuStepOf(type, code) != FloatingMenuStep::Shift || record < 0 || record >= count || value < 0 ||
        value >= n) {
        return false;
    }
    enum { DeleteValue, InsertValue, RecordsUp, RecordsDown, ValuesLeft, ValuesRight } kind;
    const bool f = type != 'C';
    // Of codes 1 to 4 only 3 and 4 get here for F tables and only 1 and 2 for C tables, the other
    // pair being enterprise steps, so the two deletes and the two inserts can share a case.
    switch (code) {
        case 1:
        case 3: kind = DeleteValue; break;
        case 2:
        case 4: kind = InsertValue; break;
        // A C grid is turned on its side: moving up there goes along one record, while in an F
        // grid it goes from record to record.
        case 5: kind = f ? RecordsUp : ValuesLeft; break;
        case 6: kind = f ? RecordsDown : ValuesRight; break;
        case 7: kind = f ? ValuesLeft : RecordsUp; break;
        default: kind = f ? ValuesRight : RecordsDown; break;
    }
    const auto at = [&](int r, int k) -> double& { return all[FloatingPlace(r, n, k)]; };
    // Runs upward so that each value is read before it is overwritten: a b c d from place 1
    // becomes a c d 0.
    const auto moveLeft = [&](int r, int from) {
        for (int k = from; k + 1 < n; ++k) at(r, k) = at(r, k + 1);
        at(r, n - 1) = 0.0;
    };
    // Runs downward, since going upward would spread the first value over the whole rest: a b c d
    // from place 1 becomes a 0 b c, and d is lost.
    const auto moveRight = [&](int r, int from) {
        for (int k = n - 1; k > from; --k) at(r, k) = at(r, k - 1);
        at(r, from) = 0.0;
    };
    switch (kind) {
        case DeleteValue:
            for (int r = 0; r < count; ++r) moveLeft(r, value);
            break;
        case InsertValue:
            for (int r = 0; r < count; ++r) moveRight(r, value);
            break;
        case ValuesLeft: moveLeft(record, value); break;
        case ValuesRight: moveRight(record, value); break;
        case RecordsUp:
            // Just this one value place moves; the other values stay with their records.
            for (int r = record; r + 1 < count; ++r) at(r, value) = at(r + 1, value);
            at(count - 1, value) = 0.0;
            break;
        case RecordsDown:
            for (int r = count - 1; r > record; --r) at(r, value) = at(r - 1, value);
            at(record, value) = 0.0;
            break;
    }
    return true;
}

std::vector<double> CopyFloatingBlock(std::span<const double> all, int n, char type, std::span<const int> lines,
                                      std::span<const int> across) {
    const int count = n > 0 ? static_cast<int>(all.size() / static_cast<std::size_t>(n)) : 0;
    const bool f = type != 'C';
    std::vector<double> block(lines.size() * across.size(), 0.0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = 0; j < across.size(); ++j) {
            const int record = f ? lines[i] : across[j];
            const int value = f ? across[j] : lines[i];
            // Skipping keeps the 0 the block was filled with, and later places keep their position
            // in it.
            if (record < 0 || record >= count || value < 0 || value >= n) continue;
            block[i * across.size() + j] = all[FloatingPlace(record, n, value)];
        }
    }
    return block;
}

void PasteFloatingBlock(std::span<double> all, int n, char type, int record, int value, int rows, int cols,
                        std::span<const double> block) {
    const int count = n > 0 ? static_cast<int>(all.size() / static_cast<std::size_t>(n)) : 0;
    if (record < 0 || value < 0 || rows < 0 || cols < 0 ||
        block.size() < static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols)) {
        return;
    }
    const bool f = type != 'C';
    const int lineEnd = f ? count : n;
    const int acrossEnd = f ? n : count;
    const int line0 = f ? record : value;
    const int across0 = f ? value : record;
    // With three records of four values, a 2 x 3 block pasted into an F table at record 2, value 2
    // stores only the first two values of its first row.
    for (int i = 0; i < rows && line0 + i < lineEnd; ++i) {
        for (int j = 0; j < cols && across0 + j < acrossEnd; ++j) {
            // The step from row to row is the block's full width, even where the row is clipped at
            // the table's edge.
            const double v = block[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(j)];
            // The place under such a value keeps what it held.
            if (!std::isfinite(v)) continue;
            const int r = f ? line0 + i : across0 + j;
            const int k = f ? across0 + j : line0 + i;
            all[FloatingPlace(r, n, k)] = v;
        }
    }
}

}  // namespace qv
