// The command catalogue against the sources: every sweep it names is a test there that runs the
// read-fault sweep, and every command either has a sweep or says why it reads no file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/CommandCatalogue.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// "Suite.Name" of every test in the sources, with the text of its body.
std::map<std::string, std::string> TestsInSources() {
    std::map<std::string, std::string> tests;
    const std::regex head(R"(\bTEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\))");
    const fs::path top = QV_SOURCE_DIR;
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.rfind("build", 0) == 0 || name[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || it->path().extension() != ".cpp" || it->path().parent_path().filename() != "tests") {
            continue;
        }
        std::ifstream in(it->path());
        const std::string source((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::pair<std::size_t, std::string>> found;
        for (std::sregex_iterator m(source.begin(), source.end(), head), end; m != end; ++m) {
            found.emplace_back(static_cast<std::size_t>(m->position()), (*m)[1].str() + "." + (*m)[2].str());
        }
        for (std::size_t i = 0; i < found.size(); ++i) {
            const std::size_t stop = i + 1 < found.size() ? found[i + 1].first : source.size();
            tests[found[i].second] = source.substr(found[i].first, stop - found[i].first);
        }
    }
    return tests;
}

std::vector<std::string> Words(std::string_view text) {
    std::istringstream in{std::string(text)};
    return {std::istream_iterator<std::string>(in), {}};
}

TEST(CommandCatalogueTest, EverySweepItNamesIsATestThatRunsTheSweep) {
    const auto tests = TestsInSources();
    ASSERT_FALSE(tests.empty()) << "no tests found under " << QV_SOURCE_DIR;
    const std::regex runsSweep(R"(\bsweep\b|Sweep\w*\(|RunReadFaultSweep)");
    for (const CatalogueCommand& command : CommandCatalogue()) {
        for (const std::string& name : Words(command.sweeps)) {
            const auto found = tests.find(name);
            if (found == tests.end()) {
                ADD_FAILURE() << command.path << ": no test " << name << " in the sources";
            } else if (!std::regex_search(found->second, runsSweep)) {
                ADD_FAILURE() << command.path << ": " << name << " runs no read-fault sweep";
            }
        }
    }
}

TEST(CommandCatalogueTest, EveryCommandIsSweptOrSaysWhyItReadsNoFile) {
    std::set<std::pair<int, std::string_view>> paths;
    for (const CatalogueCommand& command : CommandCatalogue()) {
        EXPECT_TRUE(paths.emplace(static_cast<int>(command.program), command.path).second)
            << command.path << " stands twice";
        const bool pressed = !command.button.empty() && command.sweeps.empty() && command.readsNoFile.empty();
        const bool swept = !command.sweeps.empty() || (command.menu != 0 && command.readsNoFile.empty()) || pressed;
        if (pressed) {
            EXPECT_FALSE(command.form.empty()) << command.path << ": the button's form is not named";
            EXPECT_NE(CommandOfButton(command), nullptr) << command.path << ": no main-window command opens its form";
            EXPECT_TRUE(command.readsNoFile.empty()) << command.path << " is pressed but said to read no file";
        }
        EXPECT_TRUE(swept || !command.readsNoFile.empty()) << command.path << ": no sweep runs it";
        EXPECT_FALSE(!command.sweeps.empty() && !command.readsNoFile.empty())
            << command.path << " names sweeps but says it reads no file";
    }
}

bool AnySays(const std::vector<std::string>& faults, const std::string& text) {
    return std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.find(text) != std::string::npos; });
}

// The check that holds the catalogue to the forms' buttons: a button that nothing in the
// catalogue holds fails naming it, and so does a row naming a button the forms lack; a check box
// a row ticks is neither.
TEST(CommandCatalogueTest, AFormButtonOutOfTheCatalogueOrARowWithoutItsButtonFails) {
    FormButtonsHeld held;
    const std::vector<std::string> extra = FormButtonFaults(
        CatalogueProgram::Dialbrant, {{"TDialUpGet", "Redial", "重拨"}, {"TDialUpGet", "Auto", "", true}}, held);
    EXPECT_TRUE(AnySays(extra, "the button Redial (重拨) of TDialUpGet is in no row"));
    EXPECT_FALSE(AnySays(extra, "Auto"));
    EXPECT_TRUE(AnySays(extra, "the row 确定 names the button OK of TDialUpGet, which no registered form of the program has"));
    EXPECT_TRUE(AnySays(extra, "names the button Exit of TPICKFILE, which no registered form"));

    // Each button counted by how it is held: 确定 and 取消 swept by their rows, 退出 said by a
    // declaration to read no file, and a form of the task sets that Dialbrant never shows.
    FormButtonFaults(CatalogueProgram::Dialbrant,
                     {{"TDialUpGet", "OK", "确定"}, {"TDialUpGet", "Exit", "取消"}, {"TPICKFILE", "Exit", "退出"}, {"TJGL", "OK", "确定"}},
                     held);
    EXPECT_EQ(held.swept, 2);
    EXPECT_EQ(held.readNoFile, 1);
    EXPECT_EQ(held.notShown, 1);
    EXPECT_EQ(held.All(), 4);
}

}  // namespace
}  // namespace qv::test
