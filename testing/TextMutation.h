#pragma once
// Mutations of a formula or command text for the compilers' random tests: one to four edits, each
// inserting, removing or replacing a byte (half the time one of the characters the grammar gives
// meaning to, else any byte) or repeating a piece of up to 8 bytes.

#include <random>
#include <string>
#include <string_view>

namespace qv::test {

inline std::string MutatedText(std::string text, std::string_view interesting, std::mt19937& random) {
    std::uniform_int_distribution<int> edits(1, 4);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> pickInteresting(0, interesting.size() - 1);
    for (int n = edits(random); n > 0 && !text.empty(); --n) {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
        const char c = byte(random) < 128 ? interesting[pickInteresting(random)] : static_cast<char>(byte(random));
        switch (byte(random) % 4) {
        case 0: text.insert(at, 1, c); break;
        case 1: text.erase(at, 1); break;
        case 2: text[at] = c; break;
        default: text.insert(at, text.substr(at, 8)); break;  // repeat a piece
        }
    }
    return text;
}

}  // namespace qv::test
