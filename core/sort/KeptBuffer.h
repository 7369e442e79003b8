#pragma once
// A work buffer whose memory outlives its owner: given back to the thread's keep when the owner
// goes, and taken again by the next owner that needs as much. A run that reads its files in blocks
// of a few hundred kilobytes would otherwise have them from the allocator anew every time, and a
// block that size comes back as fresh pages (the allocator maps it apart, or trims it off the heap
// when it is freed) whose first touch costs about 20 us a page on this virtual machine: more than
// a short run's own work, and more or less according to what ran before. A thread keeps a few
// buffers, none larger than a few megabytes (larger arrays are WorkArea's).

#include <algorithm>
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace qv {

template <typename T>
class KeptBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // Buffers a thread keeps, and the largest kept.
    static constexpr std::size_t kKept = 8;
    static constexpr std::size_t kLargestKept = std::size_t{8} << 20;

    KeptBuffer() = default;
    ~KeptBuffer() { Give(std::move(items_)); }
    KeptBuffer(KeptBuffer&& other) noexcept
        : items_(std::exchange(other.items_, {})), size_(std::exchange(other.size_, 0)) {}
    KeptBuffer& operator=(KeptBuffer&& other) noexcept {
        if (this != &other) {
            Give(std::exchange(items_, std::exchange(other.items_, {})));
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    KeptBuffer(const KeptBuffer&) = delete;
    KeptBuffer& operator=(const KeptBuffer&) = delete;

    // As std::vector's: the first min(size, n) elements kept, new ones zero.
    void resize(std::size_t n) {
        const std::size_t old = size_;
        resize_for_overwrite(n);
        if (n > old) std::fill(data() + old, data() + n, T{});
    }
    // The first min(size, n) elements kept, the others left as they are (for a buffer that is
    // read into): a buffer that has held as much is not written to.
    void resize_for_overwrite(std::size_t n) {
        if (n > items_.size()) {
            if (n > items_.capacity()) {
                std::vector<T> taken = Take(n);
                std::copy_n(items_.begin(), size_, taken.begin());
                Give(std::exchange(items_, std::move(taken)));
            } else {
                items_.resize(n);
            }
        }
        size_ = n;
    }
    void clear() { size_ = 0; }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return items_.data(); }
    const T* data() const { return items_.data(); }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + size_; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + size_; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    operator std::span<T>() { return {items_.data(), size_}; }
    operator std::span<const T>() const { return {items_.data(), size_}; }

private:
    struct Keep {
        std::vector<std::vector<T>> Buffers;
        ~Keep() { Gone() = true; }
    };
    // Set once the thread's keep is destroyed (a buffer that outlives it frees its memory).
    static bool& Gone() {
        thread_local bool gone = false;
        return gone;
    }
    static std::vector<std::vector<T>>* Buffers() {
        if (Gone()) return nullptr;
        thread_local Keep keep;
        return &keep.Buffers;
    }

    // The smallest kept buffer of room for at least n elements, n or more elements long (as
    // written by its last owner); a new one when none is.
    static std::vector<T> Take(std::size_t n) {
        std::vector<T> taken;
        if (std::vector<std::vector<T>>* buffers = Buffers(); buffers != nullptr) {
            auto best = buffers->end();
            for (auto it = buffers->begin(); it != buffers->end(); ++it) {
                if (it->capacity() >= n && (best == buffers->end() || it->capacity() < best->capacity())) best = it;
            }
            if (best != buffers->end()) {
                taken = std::move(*best);
                buffers->erase(best);
            }
        }
        if (taken.size() < n) taken.resize(n);
        return taken;
    }
    // Keeps `items` unless it is empty or too large; with the keep full, the smallest goes.
    static void Give(std::vector<T>&& items) {
        if (items.capacity() == 0 || items.capacity() * sizeof(T) > kLargestKept) return;
        std::vector<std::vector<T>>* buffers = Buffers();
        if (buffers == nullptr) return;
        if (buffers->size() >= kKept) {
            auto smallest = std::min_element(buffers->begin(), buffers->end(),
                                             [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
            if (smallest->capacity() >= items.capacity()) return;
            buffers->erase(smallest);
        }
        buffers->push_back(std::move(items));
    }

    std::vector<T> items_;  // as long as the most the buffer has held
    std::size_t size_ = 0;
};

}  // namespace qv
