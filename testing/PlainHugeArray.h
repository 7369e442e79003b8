#pragma once
// A large array as a careful hand-written program has it: not filled, in huge pages asked for
// with mmap and madvise (faulting in a hundred megabytes page by page costs more on this virtual
// machine than most of the work done in them). The baselines' own, sharing nothing with the
// engine's memory.

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace qv::bench {

template <typename T>
class HugeArray {
public:
    explicit HugeArray(std::size_t count) : bytes_(std::max<std::size_t>(count * sizeof(T), 1)) {
        void* memory = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            std::abort();
        }
        ::madvise(memory, bytes_, MADV_HUGEPAGE);
        data_ = static_cast<T*>(memory);
        end_ = data_ + count;
    }
    ~HugeArray() { ::munmap(data_, bytes_); }
    HugeArray(const HugeArray&) = delete;
    HugeArray& operator=(const HugeArray&) = delete;
    T* data() { return data_; }
    T* begin() { return data_; }
    T* end() { return end_; }
    T& operator[](std::size_t i) { return data_[i]; }

private:
    std::size_t bytes_;
    T* data_;
    T* end_;
};

}  // namespace qv::bench
