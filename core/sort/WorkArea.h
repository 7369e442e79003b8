#pragma once
// Memory for the record sort's large arrays. It is not filled by the program (every element is
// written before it is read) and asks for huge pages: faulting in a hundred megabytes page by
// page costs more than sorting them.

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace qv {

template <typename T>
class WorkArea {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    WorkArea() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    explicit WorkArea(std::size_t count) : count_(count) {
        if (count == 0) {
            return;
        }
        constexpr std::size_t kHugePage = std::size_t{2} << 20;
        // An area smaller than a huge page keeps small pages: the kernel would clear the whole
        // huge page for the few records of a short file.
        const bool huge = count * sizeof(T) >= kHugePage;
        bytes_ = huge ? (count * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage : count * sizeof(T);
        void* memory = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            throw std::bad_alloc();
        }
        if (huge) {
            ::madvise(memory, bytes_, MADV_HUGEPAGE);
        }
        data_ = static_cast<T*>(memory);
    }
    ~WorkArea() {
        if (data_ != nullptr) {
            ::munmap(data_, bytes_);
        }
    }
    WorkArea(WorkArea&& other) noexcept { *this = std::move(other); }
    WorkArea& operator=(WorkArea&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(count_, other.count_);
        std::swap(bytes_, other.bytes_);
        return *this;
    }
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return count_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }

private:
    T* data_ = nullptr;
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace qv
