#pragma once
// Reading numbers and words from a typed text whose values may be separated by blanks or commas,
// as "5,7" or "ABC 1 20".

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace qv {

// One output of ScanFields. %d and %i read into an int or a long, %f, %e and %g into a double,
// %s into a std::string. A field width limits the bytes a conversion reads, as scanf's does.
class ScanOutput {
public:
    using Target = std::variant<int*, long*, double*, std::string*>;
    ScanOutput(int& value) : target_(&value) {}
    ScanOutput(long& value) : target_(&value) {}
    ScanOutput(double& value) : target_(&value) {}
    ScanOutput(std::string& value) : target_(&value) {}
    const Target& target() const { return target_; }

private:
    Target target_;
};

// Every output is cleared first (0, or an empty word). Commas in the text become blanks and the
// text is tidied (NormaliseBlanks mode 0) in place; when anything is left it is read with
// `format` as scanf reads, commas in the format counting as blanks. Outputs the text does not
// reach keep their cleared value; conversions beyond the outputs are not read. Returns 1.
// A conversion that does not suit its output's type throws std::invalid_argument.
int ScanFields(std::string& text, std::string_view format, std::span<const ScanOutput> outputs);

template <typename... Outputs>
    requires(sizeof...(Outputs) > 0)
int ScanFields(std::string& text, std::string_view format, Outputs&... outputs) {
    const ScanOutput list[] = {ScanOutput(outputs)...};
    return ScanFields(text, format, std::span<const ScanOutput>(list));
}

}  // namespace qv
