#pragma once
// Records in order of a leading part of their main code cut into one output a part (按位建库,
// 按位存盘 of a merge): a new part, as SameMainCode compares them, starts an output named after
// it, unless its name may not be written or the person keeps the file already there.

#include <functional>
#include <string>

namespace qv {

class PartOutputs {
public:
    enum class Turn {
        Write,    // the record belongs to the current output
        Start,    // the record starts a new output, named Target()
        Skip,     // the record's part is kept as it is: pass the record over
        Refused,  // the new part's name may not be written: the run ends, writing nothing
    };

    // `targetOf` names a part's output; `mayReplace` asks whether an output already there may be
    // written over (false keeps it).
    PartOutputs(std::function<std::string(const std::string& part)> targetOf,
                std::function<bool(const std::string& target)> mayReplace);

    // Where the next record, of `part`, goes.
    Turn Next(const std::string& part);
    // True while the current part is the run's first.
    bool FirstPart() const { return first_; }
    const std::string& Target() const { return target_; }

private:
    std::function<std::string(const std::string&)> targetOf_;
    std::function<bool(const std::string&)> mayReplace_;
    std::string part_;
    std::string target_;
    bool started_ = false;
    bool first_ = false;
    bool skipping_ = false;
};

}  // namespace qv
