#pragma once
// StatisticsResultFile: fixed table T accumulated over periods aa to bb, DATA\<aa>-<bb>.HZ<T>, in
// tasks with periods only. Its layout is the AggValueFile's. The five characters "aa-bb" are the
// result's name; a task's results are the names of its DATA\*.HZA (the files of table A), and a
// name so found serves every fixed table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class StatisticsResultFile {
public:
    // At most this many results are listed.
    static constexpr int kMostListed = 200;

    // "01-03": the result name of periods first .. last.
    static std::string ResultName(int first, int last);
    // "01-03.HZB": the file of table `letter` ("%02d-%02d.HZ%c").
    static std::string Name(int first, int last, char letter);
    // Whether `name` is a result name as ResultName makes it: "nn-nn".
    static bool IsResultName(std::string_view name);
    // The result names in `dataFolder` (the names "nn-nn" before ".HZA"; other files are no
    // results), sorted without regard to case, the first kMostListed; nullopt when the folder did
    // not list (its results are not known, which is not none).
    static std::optional<std::vector<std::string>> List(std::string_view dataFolder);
};

}  // namespace qv
