#include "core/store/Scramble.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <span>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace qv {

namespace {

inline void RotateWord(std::uint8_t* p, unsigned amount) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) {
        v = __builtin_bswap32(v);
    }
    v = std::rotl(v, static_cast<int>(amount));
    if constexpr (std::endian::native == std::endian::big) {
        v = __builtin_bswap32(v);
    }
    std::memcpy(p, &v, 4);
}

// The words of a group share one rotation, so a group turns in a few vector steps: 16-byte
// vectors everywhere, 32- or 64-byte ones where the processor has them (the kernel is chosen
// once, at load time). Every width gives the same bytes.
using Lanes4 = std::uint32_t __attribute__((vector_size(16)));
using Lanes8 = std::uint32_t __attribute__((vector_size(32)));
using Lanes16 = std::uint32_t __attribute__((vector_size(64)));

// Turns the words of one vector at p left by `left` (32 - `left` right): one amount for every
// lane, or an amount per lane.
template <typename Vector, typename Amount>
[[gnu::always_inline]] inline void TurnLanes(std::uint8_t* p, const Amount& left, const Amount& right) {
    Vector v;
    std::memcpy(&v, p, sizeof v);
    v = (v << left) | (v >> right);
    std::memcpy(p, &v, sizeof v);
}

// `words` words of each of `count` records turn, the first at `first` in the record; word k by
// amounts[k / kGroupWords % kCycle].
using TurnRecordsKernel = void (*)(std::uint8_t* first, std::size_t recordLength, std::size_t count, int words,
                                   const std::uint8_t* amounts);

template <typename Vector>
[[gnu::always_inline]] inline void TurnRecordsWith(std::uint8_t* first, std::size_t recordLength, std::size_t count,
                                                   int words, const std::uint8_t* amounts) {
    constexpr int lanes = sizeof(Vector) / 4;
    constexpr int kCycle = RecordScramble::kCycle;
    constexpr int kGroupWords = RecordScramble::kGroupWords;
    // Each amount and its complement; for wide vectors put in every lane, so that a group's steps
    // take them from memory as they are (16-byte vectors shift by one scalar amount).
    using Amount = std::conditional_t<(lanes > 4), Vector, unsigned>;
    Amount left[kCycle];
    Amount right[kCycle];
    for (int j = 0; j < kCycle; ++j) {
        left[j] = Amount{} + amounts[j];
        right[j] = Amount{} + (32u - amounts[j]);
    }
    const int groups = words / kGroupWords;
    const int rest = words % kGroupWords;
    const int lastCycle = groups % kCycle;
    const unsigned last = amounts[lastCycle];
    for (std::size_t r = 0; r < count; ++r) {
        std::uint8_t* p = first + r * recordLength;
        for (int g = 0; g < groups; g += kCycle) {
            const int n = groups - g < kCycle ? groups - g : kCycle;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < kGroupWords / lanes; ++i, p += sizeof(Vector)) {
                    TurnLanes<Vector>(p, left[j], right[j]);
                }
            }
        }
        int leftover = rest;
        for (; leftover >= lanes; leftover -= lanes, p += sizeof(Vector)) {
            TurnLanes<Vector>(p, left[lastCycle], right[lastCycle]);
        }
        if constexpr (lanes > 8) {
            if (leftover >= 8) {
                TurnLanes<Lanes8>(p, Lanes8{} + last, Lanes8{} + (32u - last));
                leftover -= 8;
                p += 32;
            }
        }
        if constexpr (lanes > 4) {
            if (leftover >= 4) {
                TurnLanes<Lanes4>(p, last, 32u - last);
                leftover -= 4;
                p += 16;
            }
        }
        for (; leftover > 0; --leftover, p += 4) {
            RotateWord(p, last);
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QV_WIDER_VECTORS 1
[[gnu::target("avx512f")]] void TurnRecords16(std::uint8_t* first, std::size_t recordLength, std::size_t count,
                                              int words, const std::uint8_t* amounts) {
    TurnRecordsWith<Lanes16>(first, recordLength, count, words, amounts);
}

[[gnu::target("avx2")]] void TurnRecords8(std::uint8_t* first, std::size_t recordLength, std::size_t count, int words,
                                          const std::uint8_t* amounts) {
    TurnRecordsWith<Lanes8>(first, recordLength, count, words, amounts);
}
#endif

void TurnRecords4(std::uint8_t* first, std::size_t recordLength, std::size_t count, int words,
                  const std::uint8_t* amounts) {
    TurnRecordsWith<Lanes4>(first, recordLength, count, words, amounts);
}

// Records whose length is a multiple of 4 put every word of a block on one grid of 4-byte steps,
// so the block turns as one run of vectors, each lane by its own word's amount, and the vectors
// can start on a 64-byte boundary: no store then splits a cache line, which costs more than the
// turning itself.
//
// The amounts of such a run: each word of a record (0 for the word that straddles two records
// when the words start past a record's first byte), then its first 16 again, so the lanes of a
// vector that crosses into the next record read on without wrapping; and the amounts of whole
// vectors from one word phase on, for as many words as it takes the lanes to meet the same amounts
// again (the least common multiple of the period and the lanes). Walking that cycle spares each
// vector the wrap of its phase and an unaligned load of its amounts, which cost more than the
// turn itself; it starts on a 64-byte line so no load of it splits one. Making the tables costs
// about what turning a few hundred records does, and a stream of reads turns every block by the
// same ones, so each thread keeps the last it made.
class RunAmounts {
public:
    using Amounts = std::array<std::uint8_t, RecordScramble::kCycle>;

    // Makes the word amounts anew only where the amounts, the first word or the length changed.
    void Use(const Amounts& amounts, int start, int recordLength) {
        if (amounts == amounts_ && start == start_ && recordLength == recordLength_) {
            return;
        }
        amounts_ = amounts;
        start_ = start;
        recordLength_ = recordLength;
        period_ = recordLength / 4;
        const int words = (recordLength - start) / 4;
        constexpr int kGroupWords = RecordScramble::kGroupWords;
        perWord_.assign(static_cast<std::size_t>(period_ + kGroupWords), 0);
        for (int k = 0; k < period_ + kGroupWords; ++k) {
            const int q = k % period_;
            if (q < words) perWord_[static_cast<std::size_t>(k)] = amounts[(q / kGroupWords) % RecordScramble::kCycle];
        }
        cycleLanes_ = 0;
    }

    const std::uint32_t* PerWord() const { return perWord_.data(); }
    int Period() const { return period_; }

    // The cycle from word phase `q` on for vectors of `lanes` words; empty where it would be too
    // long to stay in the first-level cache or the run of `wordsLeft` words too short to walk it.
    std::span<const std::uint32_t> Cycle(int q, int lanes, std::size_t wordsLeft) {
        if (q != cycleQ_ || lanes != cycleLanes_) {
            cycleQ_ = q;
            cycleLanes_ = lanes;
            cycleWords_ = static_cast<std::size_t>(std::lcm(period_, lanes));
            if (cycleWords_ <= kMostWords) {
                for (std::size_t k = 0; k < cycleWords_; ++k) {
                    cycle_[k] = perWord_[static_cast<std::size_t>(q)];
                    if (++q == period_) q = 0;
                }
            }
        }
        if (cycleWords_ > kMostWords || wordsLeft < cycleWords_) {
            return {};
        }
        return {cycle_.data(), cycleWords_};
    }

private:
    static constexpr std::size_t kMostWords = 4096;  // 16 KB: stays in the first-level cache
    Amounts amounts_{};
    int start_ = -1;
    int recordLength_ = 0;
    int period_ = 0;
    std::vector<std::uint32_t> perWord_;
    int cycleQ_ = 0;
    int cycleLanes_ = 0;  // 0: no cycle made for these amounts
    std::size_t cycleWords_ = 0;
    alignas(64) std::array<std::uint32_t, kMostWords> cycle_{};
};

using TurnRunKernel = void (*)(std::uint8_t* first, std::size_t words, RunAmounts& amounts);

[[gnu::always_inline]] inline void TurnWordBy(std::uint8_t* p, std::uint32_t amount) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    v = std::rotl(v, static_cast<int>(amount));
    std::memcpy(p, &v, 4);
}

// Where a kernel stands in its run: word m, whose amount is the q-th of the period.
struct RunPlace {
    std::uint8_t* const first;
    const std::uint32_t* const perWord;
    const int period;
    std::size_t m = 0;
    int q = 0;  // m mod period

    RunPlace(std::uint8_t* runFirst, const RunAmounts& run)
        : first(runFirst), perWord(run.PerWord()), period(run.Period()) {}

    std::uint8_t* Word() const { return first + 4 * m; }
    // Word m turned on its own, and on to the next.
    [[gnu::always_inline]] void TurnOne() {
        TurnWordBy(Word(), perWord[q]);
        ++m;
        if (++q == period) q = 0;
    }
    // Past `n` words turned together, n no more than the period.
    [[gnu::always_inline]] void Advance(int n) {
        m += static_cast<std::size_t>(n);
        q += n;
        if (q >= period) q -= period;
    }
    // Past `n` words turned through a cycle.
    void AdvanceMany(std::size_t n) {
        m += n;
        q = static_cast<int>((static_cast<std::size_t>(q) + n) % static_cast<std::size_t>(period));
    }
};

#ifdef QV_WIDER_VECTORS
// One rotate instruction a vector: two shifts and an or take about twice as long.
[[gnu::target("avx512f")]] void TurnRun16(std::uint8_t* first, std::size_t words, RunAmounts& run) {
    RunPlace at(first, run);
    if ((reinterpret_cast<std::uintptr_t>(first) & 3) == 0) {
        while (at.m < words && (reinterpret_cast<std::uintptr_t>(at.Word()) & 63) != 0) at.TurnOne();
    }
    const auto cycle = run.Cycle(at.q, 16, words - at.m);
    const std::uint32_t* amounts = cycle.data();
    const std::size_t n = cycle.size();
    for (; n > 0 && at.m + n <= words; at.m += n) {
        std::uint8_t* p = at.Word();
        for (std::size_t i = 0; i < n; i += 16) {
            _mm512_storeu_si512(p + 4 * i, _mm512_maskz_rolv_epi32(0xFFFF, _mm512_loadu_si512(p + 4 * i),
                                                                 _mm512_loadu_si512(amounts + i)));
        }
    }
    for (; at.m + 16 <= words; at.Advance(16)) {
        std::uint8_t* p = at.Word();
        _mm512_storeu_si512(p, _mm512_maskz_rolv_epi32(0xFFFF, _mm512_loadu_si512(p),
                                                       _mm512_loadu_si512(at.perWord + at.q)));
    }
    while (at.m < words) at.TurnOne();
}

// The words of a line that begin s bytes in, gathered from it and the next line, each turned by
// its amount.
[[gnu::target("avx512f,avx512bw,avx512vbmi"), gnu::always_inline]] inline __m512i GatherAndTurn(
    __m512i line, __m512i next, __m512i gatherIndex, const std::uint32_t* amounts) {
    return _mm512_maskz_rolv_epi32(0xFFFF, _mm512_permutex2var_epi8(line, gatherIndex, next),
                                   _mm512_loadu_si512(amounts));
}

// Words that do not lie on 4-byte steps of memory (a buffer at an odd address, or a key whose
// words start 1 to 3 bytes into each record) would make every vector straddle two cache lines.
// With byte permutes the block still moves in whole 64-byte lines: each line's words are gathered
// from it and the next, turned, and put back in place.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void TurnRun16Shifted(std::uint8_t* first, std::size_t words,
                                                                       RunAmounts& run) {
    const auto address = reinterpret_cast<std::uintptr_t>(first);
    const int s = static_cast<int>(address & 3);
    if (s == 0) {
        TurnRun16(first, words, run);
        return;
    }
    RunPlace at(first, run);
    // Whole words up to the first line whose first word begins s bytes in; at least one, so the
    // bytes of the line before that word belong to a word already turned.
    do {
        at.TurnOne();
    } while (at.m < words && ((address + 4 * at.m) & 63) != static_cast<std::uintptr_t>(s));
    std::uint8_t* line = at.Word() - s;  // 64-byte aligned
    const std::uint8_t* end = first + 4 * words;
    if (at.m >= words || line + 128 > end) {
        while (at.m < words) at.TurnOne();
        return;
    }
    alignas(64) std::uint8_t gather[64];   // word bytes of a line and the next, from s on
    alignas(64) std::uint8_t scatter[64];  // the line from the last s bytes of one turned vector and the next's first
    alignas(64) std::uint8_t carry[64];    // the line's first s bytes to the end of a vector
    for (int i = 0; i < 64; ++i) {
        gather[i] = static_cast<std::uint8_t>(i + s);
        scatter[i] = static_cast<std::uint8_t>(i < s ? 64 - s + i : 64 + i - s);
        carry[i] = static_cast<std::uint8_t>((i + s) & 63);
    }
    const __m512i gatherIndex = _mm512_load_si512(gather);
    const __m512i scatterIndex = _mm512_load_si512(scatter);
    __m512i current = _mm512_load_si512(line);
    __m512i before = _mm512_maskz_permutexvar_epi8(~0ULL, _mm512_load_si512(carry), current);
    __m512i turned = before;
    const auto cycle = run.Cycle(at.q, 16, words - at.m);
    if (!cycle.empty()) {
        // One run over every line but the last (each needs the one after it), the place in the
        // cycle wrapping at its end: a loop over each cycle's lines inside a loop over the cycles
        // took a tenth longer. Two lines a step: a block just read lies in the second-level
        // cache, and loading two lines before storing either keeps more of them on their way.
        const std::uint32_t* amounts = cycle.data();
        const std::size_t cycleWords = cycle.size();
        auto after = [cycleWords](std::size_t at) { return at + 16 == cycleWords ? 0 : at + 16; };
        const std::size_t steps = static_cast<std::size_t>(end - line) / 64 - 1;
        std::size_t j = 0;
        std::size_t k = 0;
        for (; k + 2 <= steps; k += 2, line += 128) {
            const __m512i second = _mm512_load_si512(line + 64);
            const __m512i third = _mm512_load_si512(line + 128);
            const std::size_t j2 = after(j);
            const __m512i turnedFirst = GatherAndTurn(current, second, gatherIndex, amounts + j);
            turned = GatherAndTurn(second, third, gatherIndex, amounts + j2);
            _mm512_store_si512(line, _mm512_permutex2var_epi8(before, scatterIndex, turnedFirst));
            _mm512_store_si512(line + 64, _mm512_permutex2var_epi8(turnedFirst, scatterIndex, turned));
            before = turned;
            current = third;
            j = after(j2);
        }
        for (; k < steps; ++k, line += 64) {
            const __m512i next = _mm512_load_si512(line + 64);
            turned = GatherAndTurn(current, next, gatherIndex, amounts + j);
            _mm512_store_si512(line, _mm512_permutex2var_epi8(before, scatterIndex, turned));
            before = turned;
            current = next;
            j = after(j);
        }
        at.AdvanceMany(16 * steps);
    }
    for (; line + 128 <= end; line += 64) {
        const __m512i next = _mm512_load_si512(line + 64);
        turned = GatherAndTurn(current, next, gatherIndex, at.perWord + at.q);
        _mm512_store_si512(line, _mm512_permutex2var_epi8(before, scatterIndex, turned));
        before = turned;
        current = next;
        at.Advance(16);
    }
    // The last turned vector's final s bytes begin the next line.
    alignas(64) std::uint8_t last[64];
    _mm512_store_si512(last, turned);
    std::memcpy(line, last + 64 - s, static_cast<std::size_t>(s));
    while (at.m < words) at.TurnOne();
}

// Eight words each turned left by its own amount: AVX2 is the first to shift each lane by its own
// count, and a count of 32 shifts a word out whole, so an amount of 0 leaves its word as it is.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i TurnedEight(__m256i words, const std::uint32_t* amounts) {
    const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(amounts));
    const __m256i right = _mm256_sub_epi32(_mm256_set1_epi32(32), left);
    return _mm256_or_si256(_mm256_sllv_epi32(words, left), _mm256_srlv_epi32(words, right));
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i LoadEight(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2"), gnu::always_inline]] inline void StoreEight(std::uint8_t* p, __m256i words) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), words);
}

// One loop over the block with the cycle's place wrapping, two vectors a step (a loop over each
// cycle inside a loop over the cycles took a sixth longer).
[[gnu::target("avx2")]] void TurnRun8(std::uint8_t* first, std::size_t words, RunAmounts& run) {
    RunPlace at(first, run);
    // Single words up to the first 64-byte boundary, where the words lie on 4-byte steps.
    if ((reinterpret_cast<std::uintptr_t>(first) & 3) == 0) {
        while (at.m < words && (reinterpret_cast<std::uintptr_t>(at.Word()) & 63) != 0) at.TurnOne();
    }
    const auto cycle = run.Cycle(at.q, 8, words - at.m);
    if (!cycle.empty()) {
        const std::uint32_t* amounts = cycle.data();
        const std::size_t cycleWords = cycle.size();
        auto after = [cycleWords](std::size_t at) { return at + 8 == cycleWords ? 0 : at + 8; };
        const std::size_t vectors = (words - at.m) / 8;
        std::uint8_t* p = at.Word();
        std::size_t j = 0;
        std::size_t k = 0;
        for (; k + 2 <= vectors; k += 2, p += 64) {
            const __m256i one = LoadEight(p);
            const __m256i two = LoadEight(p + 32);
            const std::size_t j2 = after(j);
            StoreEight(p, TurnedEight(one, amounts + j));
            StoreEight(p + 32, TurnedEight(two, amounts + j2));
            j = after(j2);
        }
        for (; k < vectors; ++k, p += 32) {
            StoreEight(p, TurnedEight(LoadEight(p), amounts + j));
            j = after(j);
        }
        at.AdvanceMany(8 * vectors);
    }
    for (; at.m + 8 <= words; at.Advance(8)) {
        StoreEight(at.Word(), TurnedEight(LoadEight(at.Word()), at.perWord + at.q));
    }
    while (at.m < words) at.TurnOne();
}
#endif

// After a system call, such as the read that filled a block, each page of the block may need its
// address translated anew (where the kernel's page tables are kept apart from the program's, and
// in a virtual machine every translation is a long walk). A pass that goes line by line waits for
// each page's translation in turn; asking for every page first lets the walks run side by side,
// and halves the time a block just read takes to turn.
void TouchPages(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::size_t kPageBytes = 4096;
    if (size < 4 * kPageBytes) {
        return;
    }
    for (std::size_t at = 0; at < size; at += kPageBytes) {
        __builtin_prefetch(bytes + at);
    }
    __builtin_prefetch(bytes + size - 1);
}

struct Kernels {
    TurnRecordsKernel records;
    TurnRunKernel run;  // none where vectors cannot shift each lane by its own amount
};

// The widest kernels of at most `bytes` bytes a vector that the processor runs.
Kernels KernelsUpTo(int bytes) {
#ifdef QV_WIDER_VECTORS
    __builtin_cpu_init();
    if (bytes >= 64 && __builtin_cpu_supports("avx512f")) {
        const bool permutes = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
        return {TurnRecords16, permutes ? TurnRun16Shifted : TurnRun16};
    }
    if (bytes >= 32 && __builtin_cpu_supports("avx2")) {
        return {TurnRecords8, TurnRun8};
    }
#endif
    return {TurnRecords4, nullptr};
}

// The 16-byte form until this file's start-up has run, so a record turned before then is right too.
std::atomic<TurnRecordsKernel> gTurnRecords{TurnRecords4};
std::atomic<TurnRunKernel> gTurnRun{nullptr};
void UseKernelsUpTo(int bytes) {
    const Kernels kernels = KernelsUpTo(bytes);
    gTurnRecords.store(kernels.records, std::memory_order_relaxed);
    gTurnRun.store(kernels.run, std::memory_order_relaxed);
}
const bool gWidened = (UseKernelsUpTo(64), true);

}  // namespace

void RecordScramble::LimitVectorBytes(int bytes) {
    UseKernelsUpTo(bytes);
}

RecordScramble::RecordScramble(std::int32_t key) {
    if (key == 0) {
        return;
    }
    active_ = true;
    // Nine decimal digits, most significant first; a key from a damaged file may be anything.
    std::uint32_t value = key < 0 ? 0u - static_cast<std::uint32_t>(key) : static_cast<std::uint32_t>(key);
    value %= 1000000000u;
    std::array<int, 9> digit{};
    for (int i = 8; i >= 0; --i) {
        digit[i] = static_cast<int>(value % 10);
        value /= 10;
    }
    // Every digit weighs in every amount, so keys that differ in one digit differ everywhere.
    int weighted = 0;
    for (int i = 0; i < 9; ++i) {
        weighted += digit[i] * (i + 1);
    }
    start_ = weighted % 4;
    for (int j = 0; j < kCycle; ++j) {
        left_[j] = static_cast<std::uint8_t>(1 + (digit[j % 9] * 7 + digit[(j + 4) % 9] * 3 + weighted + 5 * j) % 31);
        inverse_[j] = static_cast<std::uint8_t>(32 - left_[j]);
    }
}

void RecordScramble::Scramble(std::uint8_t* bytes, int from, int to) const {
    RotateRange(bytes, from, to, left_);
}

void RecordScramble::Unscramble(std::uint8_t* bytes, int from, int to) const {
    RotateRange(bytes, from, to, inverse_);
}

void RecordScramble::ScrambleRecords(std::uint8_t* bytes, int recordLength, std::size_t count) const {
    RotateRecords(bytes, recordLength, count, left_);
}

void RecordScramble::UnscrambleRecords(std::uint8_t* bytes, int recordLength, std::size_t count) const {
    RotateRecords(bytes, recordLength, count, inverse_);
}

void RecordScramble::RotateRange(std::uint8_t* bytes, int from, int to, const Amounts& amounts) const {
    if (!active_ || from < 1 || to < from) {
        return;
    }
    const int first = from - 1;  // record offsets [first, to)
    int k = first <= start_ ? 0 : (first - start_ + 3) / 4;
    for (int offset = start_ + 4 * k; offset + 4 <= to; offset += 4, ++k) {
        RotateWord(bytes + (offset - first), amounts[(k / kGroupWords) % kCycle]);
    }
}

void RecordScramble::RotateRecords(std::uint8_t* bytes, int recordLength, std::size_t count,
                                   const Amounts& amounts) const {
    if (!active_ || recordLength < start_ + 4) {
        return;
    }
    const int words = (recordLength - start_) / 4;
    TouchPages(bytes, count * static_cast<std::size_t>(recordLength));
    if constexpr (std::endian::native == std::endian::little) {
        const TurnRunKernel run = gTurnRun.load(std::memory_order_relaxed);
        const int period = recordLength / 4;
        // A run pays for its tables when it spans a few records; each thread keeps the last ones made.
        if (run != nullptr && recordLength % 4 == 0 && period >= kGroupWords && count >= 4) {
            thread_local RunAmounts last;
            last.Use(amounts, start_, recordLength);
            // Whole records minus the straddling word at the very end.
            const std::size_t total = (count * static_cast<std::size_t>(recordLength) - static_cast<std::size_t>(start_)) / 4;
            run(bytes + start_, total, last);
            return;
        }
        const TurnRecordsKernel turn = gTurnRecords.load(std::memory_order_relaxed);
        turn(bytes + start_, static_cast<std::size_t>(recordLength), count, words, amounts.data());
        return;
    }
    for (std::size_t r = 0; r < count; ++r) {
        std::uint8_t* word = bytes + r * static_cast<std::size_t>(recordLength) + start_;
        for (int k = 0; k < words; ++k) {
            RotateWord(word + 4 * k, amounts[(k / kGroupWords) % kCycle]);
        }
    }
}

}  // namespace qv
