#pragma once
// A set of flags of one enumeration, with the set operations the controls' properties use
// (shift states, grid options): Contains, << to add, >> to remove.

#include <initializer_list>

namespace qv::ui {

// `Mask` keeps FromBits to the flags the enumeration defines.
template <class Flag, unsigned Mask = ~0u>
class FlagSet {
public:
    constexpr FlagSet() = default;
    constexpr FlagSet(Flag flag) : bits_(static_cast<unsigned>(flag) & Mask) {}
    constexpr FlagSet(std::initializer_list<Flag> flags) {
        for (Flag f : flags) bits_ |= static_cast<unsigned>(f);
        bits_ &= Mask;
    }
    static constexpr FlagSet FromBits(unsigned bits) {
        FlagSet set;
        set.bits_ = bits & Mask;
        return set;
    }
    constexpr bool Contains(Flag flag) const { return (bits_ & static_cast<unsigned>(flag)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr FlagSet& operator<<(Flag flag) {
        bits_ = (bits_ | static_cast<unsigned>(flag)) & Mask;
        return *this;
    }
    constexpr FlagSet& operator>>(Flag flag) {
        bits_ &= ~static_cast<unsigned>(flag);
        return *this;
    }
    constexpr unsigned Bits() const { return bits_; }
    friend constexpr bool operator==(FlagSet, FlagSet) = default;

private:
    unsigned bits_ = 0;
};

}  // namespace qv::ui
