#pragma once
// A per-column or per-row rule list: index -> an optional entry. A missing index, an index past
// the end or an empty slot all read as unset, so a lookup falls back to the grid's default.

#include <optional>
#include <vector>

#include "controls/grid/GridTypes.h"

namespace qv {

template <class T>
class AttributeList {
public:
    T Get(int index, T fallback) const {
        const T* entry = Find(index);
        return entry != nullptr ? *entry : fallback;
    }
    // The entry, or nullptr when unset.
    const T* Find(int index) const {
        if (index < 0 || index >= Count()) return nullptr;
        const auto& item = items_[static_cast<std::size_t>(index)];
        return item.has_value() ? &*item : nullptr;
    }

    // Grows the list with empty slots up to `index` when needed.
    void Set(int index, T value) { Slot(index) = std::move(value); }
    // Empties one slot; nothing to do past the end.
    void Reset(int index) {
        if (index < 0) throw EListError(index);
        if (index < Count()) items_[static_cast<std::size_t>(index)].reset();
    }
    // Empties every slot; the list keeps its length.
    void Clear() {
        for (auto& item : items_) item.reset();
    }
    // Opens an empty slot at `index` (0..Count()), moving the later entries one place on.
    void Insert(int index) {
        if (index < 0 || index > Count()) throw EListError(index);
        items_.insert(items_.begin() + index, std::nullopt);
    }
    int Count() const { return static_cast<int>(items_.size()); }

    // The entry at `index` for writing, created empty when needed.
    std::optional<T>& Slot(int index) {
        if (index < 0) throw EListError(index);
        if (index >= Count()) items_.resize(static_cast<std::size_t>(index) + 1);
        return items_[static_cast<std::size_t>(index)];
    }

private:
    std::vector<std::optional<T>> items_;
};

}  // namespace qv
