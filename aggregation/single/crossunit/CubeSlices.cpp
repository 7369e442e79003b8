#include "aggregation/single/crossunit/CubeSlices.h"

#include <algorithm>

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

std::vector<double> ReadCubeSlice(AggValueFile& file, CubeView view, int index, const CubeShape& shape) {
    const SliceSize size = CubeSliceSize(view, shape);
    std::vector<double> slice(static_cast<std::size_t>(std::max(size.rows, 0)) * static_cast<std::size_t>(std::max(size.columns, 0)));
    if (!InCube(view, index, shape)) return slice;
    std::vector<double> record(CubeCells(shape));
    const auto cell = [&record, &shape](int r, int c) { return record[static_cast<std::size_t>(r) * shape.columns + c]; };
    if (view == CubeView::Unit) {
        file.ReadUnitAs(index + 1, shape.rows, shape.columns, slice);
        return slice;
    }
    for (int u = 0; u < shape.units; ++u) {
        std::fill(record.begin(), record.end(), 0.0);
        if (!file.ReadUnitAs(u + 1, shape.rows, shape.columns, record)) continue;
        if (view == CubeView::Column) {
            for (int r = 0; r < shape.rows; ++r) slice[static_cast<std::size_t>(r) * shape.units + u] = cell(r, index);
        } else {
            for (int c = 0; c < shape.columns; ++c) slice[static_cast<std::size_t>(u) * shape.columns + c] = cell(index, c);
        }
    }
    return slice;
}

bool WriteCubeSlice(AggValueFile& file, CubeView view, int index, const CubeShape& shape, std::span<const double> values) {
    const SliceSize size = CubeSliceSize(view, shape);
    const std::size_t needed = static_cast<std::size_t>(std::max(size.rows, 0)) * static_cast<std::size_t>(std::max(size.columns, 0));
    // Positions of another shape would land in other cells of the file.
    if (!file.IsOpen() || file.Rows() != shape.rows || file.Columns() != shape.columns || values.size() < needed ||
        !InCube(view, index, shape)) {
        return false;
    }
    if (view == CubeView::Unit) return file.WriteUnit(index + 1, values.first(needed));
    std::vector<double> record(CubeCells(shape));
    for (int u = 0; u < shape.units; ++u) {
        if (!file.ReadUnit(u + 1, record)) return false;
        if (view == CubeView::Column) {
            for (int r = 0; r < shape.rows; ++r) {
                record[static_cast<std::size_t>(r) * shape.columns + index] = values[static_cast<std::size_t>(r) * shape.units + u];
            }
        } else {
            for (int c = 0; c < shape.columns; ++c) {
                record[static_cast<std::size_t>(index) * shape.columns + c] = values[static_cast<std::size_t>(u) * shape.columns + c];
            }
        }
        if (!file.WriteUnit(u + 1, record)) return false;
    }
    return true;
}

}  // namespace qv::sumbrant
