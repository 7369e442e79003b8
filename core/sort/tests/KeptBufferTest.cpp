// A kept buffer is a vector to its owner, whatever buffers the thread's keep hands it: every
// element it keeps is the owner's own, and resize gives zeros where read-into resizing promises
// nothing. Random sequences of owners and sizes are held to plain vectors.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "core/sort/KeptBuffer.h"

namespace qv {
namespace {

struct Owner {
    std::unique_ptr<KeptBuffer<std::uint32_t>> Buffer = std::make_unique<KeptBuffer<std::uint32_t>>();
    std::vector<std::uint32_t> Model;
    std::vector<bool> Known;  // false: written by nobody since resize_for_overwrite
};

// Every element, or (with `random`) the ends and a sample between them.
void Check(const Owner& owner, std::mt19937* random = nullptr) {
    ASSERT_EQ(owner.Buffer->size(), owner.Model.size());
    const std::size_t n = owner.Model.size();
    const auto at = [&](std::size_t i) {
        if (owner.Known[i]) ASSERT_EQ((*owner.Buffer)[i], owner.Model[i]) << "element " << i;
    };
    if (random == nullptr || n <= 4096) {
        for (std::size_t i = 0; i < n; ++i) at(i);
        return;
    }
    for (std::size_t i = 0; i < 1024; ++i) {
        at(i);
        at(n - 1 - i);
        at((*random)() % n);
    }
}

TEST(KeptBufferTest, RandomOwnersKeepTheirOwnElements) {
    std::mt19937 random(20261215);
    // Sizes around the blocks the runs use, and now and then one past what the keep holds.
    const std::size_t sizes[] = {0, 1, 7, 4096, 65'536, 62'500, 250'000, 262'144};
    const std::size_t tooLarge = KeptBuffer<std::uint32_t>::kLargestKept / sizeof(std::uint32_t) + 1;
    std::vector<Owner> owners(4);
    std::uint32_t stamp = 1;
    for (int step = 0; step < 2000; ++step) {
        Owner& owner = owners[random() % owners.size()];
        const std::size_t n = random() % 64 == 0 ? tooLarge : sizes[random() % std::size(sizes)] + random() % 3;
        switch (random() % 4) {
        case 0:  // resize: old elements kept, new ones zero
            owner.Buffer->resize(n);
            owner.Known.resize(n, true);
            owner.Model.resize(n, 0);
            break;
        case 1:  // read-into resize: old elements kept, new ones unknown
            owner.Buffer->resize_for_overwrite(n);
            owner.Known.resize(n, false);
            owner.Model.resize(n, 0);
            break;
        case 2: {  // the owner writes its elements
            for (std::size_t i = 0; i < owner.Model.size(); i += 1 + random() % 512) {
                (*owner.Buffer)[i] = owner.Model[i] = stamp++;
                owner.Known[i] = true;
            }
            break;
        }
        default:  // the owner goes, its memory back to the keep, and a new one comes
            owner = Owner{};
            break;
        }
        Check(owner, &random);
        if (HasFatalFailure()) return;
    }
    for (const Owner& owner : owners) Check(owner);
}

TEST(KeptBufferTest, AMovedBufferKeepsItsElementsAndTheOldOwnerIsEmpty) {
    KeptBuffer<std::uint32_t> first;
    first.resize(1000);
    for (std::uint32_t i = 0; i < 1000; ++i) first[i] = i * 3;
    KeptBuffer<std::uint32_t> second = std::move(first);
    EXPECT_EQ(first.size(), 0u);
    ASSERT_EQ(second.size(), 1000u);
    for (std::uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(second[i], i * 3);
    first.resize(10);
    for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(first[i], 0u);
}

TEST(KeptBufferTest, ABufferOutlivingItsThreadsKeepIsFreed) {
    // A buffer made before a thread ends and destroyed after its keep: no use of the gone keep.
    std::thread([] {
        static thread_local KeptBuffer<std::uint32_t> late;
        late.resize(100);
        KeptBuffer<std::uint32_t> early;
        early.resize(50);
    }).join();
    SUCCEED();
}

}  // namespace
}  // namespace qv
