#include "aggregation/single/crossunit/CubeSlices.h"

#include <algorithm>

#include "core/helpers/WorkCopies.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace qv::sumbrant {

namespace {

std::size_t CubeCells(const CubeShape& shape) {
    return static_cast<std::size_t>(std::max(shape.rows, 0)) * static_cast<std::size_t>(std::max(shape.columns, 0));
}

bool InCube(CubeView view, int index, const CubeShape& shape) {
    switch (view) {
        case CubeView::Unit:
            return index >= 0 && index < shape.units;
        case CubeView::Column:
            return index >= 0 && index < shape.columns;
        case CubeView::Row:
            return index >= 0 && index < shape.rows;
    }
    return false;
}

// Reads the file's units a block at a time, about a megabyte of records a call, and hands each
// unit's record to visit(u from 0, its cells) for the cube's units; with `out` every block, the
// file's units past the cube's too, is written there after. False when a block did not read
// whole (`unread` set) or a write failed.
template <class Visit>
bool ForUnitRecords(AggValueFile& file, const CubeShape& shape, AggValueFile* out, bool& unread, Visit&& visit) {
    constexpr std::size_t kBlockBytes = std::size_t(1) << 20;
    const std::size_t cells = CubeCells(shape);
    const int units = out != nullptr ? std::max<int>(shape.units, file.Units()) : shape.units;
    const int block = static_cast<int>(std::clamp<std::size_t>(kBlockBytes / (std::max<std::size_t>(cells, 1) * sizeof(double)), 1,
                                                               static_cast<std::size_t>(std::max(units, 1))));
    std::vector<double> records(static_cast<std::size_t>(block) * cells);
    unread = false;
    for (int first = 0; first < units; first += block) {
        const int k = std::min(block, units - first);
        // A block cut short would come back as zeros, and written back as zeros.
        if (file.ReadUnits(first + 1, k, records) != file.HeldUnits(first + 1, k)) {
            unread = true;
            return false;
        }
        for (int u = first; u < std::min(first + k, shape.units); ++u) visit(u, &records[static_cast<std::size_t>(u - first) * cells]);
        if (out != nullptr && !out->WriteUnits(first + 1, k, records)) return false;
    }
    return true;
}

// Calls put(cell in unit u's record, place in the slice) for each of unit u's cells in the slice:
// every cell of the unit a unit slice shows, none of another unit.
template <class Put>
void ForUnitCells(CubeView view, int index, const CubeShape& shape, int u, Put&& put) {
    const auto columns = static_cast<std::size_t>(shape.columns);
    if (view == CubeView::Unit) {
        if (u != index) return;
        for (std::size_t cell = 0; cell < CubeCells(shape); ++cell) put(cell, cell);
    } else if (view == CubeView::Column) {
        for (int r = 0; r < shape.rows; ++r) {
            put(static_cast<std::size_t>(r) * columns + index, static_cast<std::size_t>(r) * shape.units + u);
        }
    } else {
        for (int c = 0; c < shape.columns; ++c) {
            put(static_cast<std::size_t>(index) * columns + c, static_cast<std::size_t>(u) * columns + c);
        }
    }
}

// Unit u's cells of a column or row slice, from its record laid out as the table.
void TakeFromRecord(CubeView view, int index, const CubeShape& shape, int u, const double* record, std::vector<double>& slice) {
    ForUnitCells(view, index, shape, u, [&](std::size_t cell, std::size_t at) { slice[at] = record[cell]; });
}

}  // namespace

SliceSize CubeSliceSize(CubeView view, const CubeShape& shape) {
    switch (view) {
        case CubeView::Unit:
            return {shape.rows, shape.columns};
        case CubeView::Column:
            return {shape.rows, shape.units};
        case CubeView::Row:
            return {shape.units, shape.columns};
    }
    return {};
}

std::vector<double> ReadCubeSlice(AggValueFile& file, CubeView view, int index, const CubeShape& shape, bool* whole) {
    const SliceSize size = CubeSliceSize(view, shape);
    std::vector<double> slice(static_cast<std::size_t>(std::max(size.rows, 0)) * static_cast<std::size_t>(std::max(size.columns, 0)));
    bool read = true;
    if (InCube(view, index, shape)) {
        if (view == CubeView::Unit) {
            read = file.ReadUnitAs(index + 1, shape.rows, shape.columns, slice);
        } else if (file.IsOpen() && file.Rows() == shape.rows && file.Columns() == shape.columns) {
            // The file has the table's shape: its records are read a block of units at a time.
            bool unread = false;
            ForUnitRecords(file, shape, nullptr, unread,
                           [&](int u, double* record) { TakeFromRecord(view, index, shape, u, record, slice); });
            read = !unread;
        } else {
            // Another shape: each unit's cells laid into the table's.
            std::vector<double> record(CubeCells(shape));
            for (int u = 0; u < shape.units; ++u) {
                if (!file.ReadUnitAs(u + 1, shape.rows, shape.columns, record)) {
                    // A closed file holds nothing to read; an open one failed.
                    if (file.IsOpen()) read = false;
                    continue;
                }
                TakeFromRecord(view, index, shape, u, record.data(), slice);
            }
        }
    }
    if (whole != nullptr) *whole = read;
    return slice;
}

SliceWrite WriteCubeSlice(std::string_view name, std::string_view folder, CubeView view, int index, const CubeShape& shape,
                          std::span<const double> values, int heldFd) {
    const SliceSize size = CubeSliceSize(view, shape);
    const std::size_t needed = static_cast<std::size_t>(std::max(size.rows, 0)) * static_cast<std::size_t>(std::max(size.columns, 0));
    // Held from this read to the commit: another program's save in between would be lost under
    // it. The open reads through the run's own hold (one denying others the reading is refused
    // by it).
    const std::string target = files::JoinWindowsPath(folder, name);
    WorkCopies hold;
    if (heldFd >= 0) hold.Hold(target, heldFd);
    switch (hold.Keep(target)) {
        case WorkCopies::Made::Ready: break;
        case WorkCopies::Made::Missing: return SliceWrite::Refused;
        case WorkCopies::Made::Held: return SliceWrite::Held;
        case WorkCopies::Made::Unread:
        case WorkCopies::Made::NotWritten: return SliceWrite::Unread;
    }
    AggValueFile file;
    const AggValueFile::State opened = file.Open(name, folder, false);
    // The file is there but did not open to be written over: said as a read fault, not a full disk.
    if (opened == AggValueFile::State::Damaged) return SliceWrite::Unread;
    // Positions of another shape would land in other cells of the file.
    if (opened != AggValueFile::State::Open || file.Rows() != shape.rows ||
        file.Columns() != shape.columns || values.size() < needed || !InCube(view, index, shape)) {
        return SliceWrite::Refused;
    }
    // The new file is made beside the old one and replaces it only when whole, a unit's slice
    // too: written in place, its record went in before the header, and a header write that
    // failed left the cells changed under a save that said it failed. Units the file does not
    // hold yet read as zeros and come after the ones it does.
    files::ReplaceFile replace(target);
    replace.HoldsTarget(hold.HoldOf(target));
    AggValueFile out;
    if (!out.Create(replace.WorkPath(), "", shape.rows, shape.columns)) return SliceWrite::NotWritten;
    bool unread = false;
    const bool copied = ForUnitRecords(file, shape, &out, unread, [&](int u, double* record) {
        ForUnitCells(view, index, shape, u, [&](std::size_t cell, std::size_t at) { record[cell] = values[at]; });
    });
    file.Close();
    if (!out.Close() || !copied) return unread ? SliceWrite::Unread : SliceWrite::NotWritten;
    return replace.Commit() ? SliceWrite::Written : SliceWrite::NotWritten;
}

ShownPart::Now CubeSliceNow(std::string_view name, std::string_view folder, CubeView view, int index, const CubeShape& shape) {
    using Is = ShownPart::Now::Is;
    AggValueFile file;
    if (auto fault = OpenShownValueFile(file, name, folder)) return *fault;
    bool whole = true;
    const std::vector<double> slice = ReadCubeSlice(file, view, index, shape, &whole);
    if (!whole) return {Is::Unread, {}};
    return {Is::Read, ShownUnitBytes(file.Rows(), file.Columns(), slice)};
}

}  // namespace qv::sumbrant

