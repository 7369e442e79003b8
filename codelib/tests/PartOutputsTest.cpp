// Records cut into one output a part: where each record of a run goes as its part changes, the
// question asked once a part, and the parts whose names or files end the run.

#include "codelib/PartOutputs.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/MessageScript.h"

namespace qv {
namespace {

using Turn = PartOutputs::Turn;
// One record's part with the answers expected right after Next has taken it: the turn, and whether
// the run is still in its first part.
struct Step {
    std::string part;
    Turn turn;
    bool first;
};

TEST(PartOutputsTest, EachRecordGoesWhereItsPartSays) {
    test::MessageScript messages;
    messages.AcceptNotices();  // the refused name's message
    // The targets in kept are those the question declines to write; asked lists the questions in
    // the order they must come.
    const struct {
        const char* what;
        std::set<std::string> kept;
        std::vector<Step> steps;
        std::vector<std::string> asked;
    } cases[] = {
        {"two parts",
         {},
         {{"41", Turn::Start, true}, {"41", Turn::Write, true}, {"42", Turn::Start, false}, {"42", Turn::Write, false}},
         {"41.X", "42.X"}},
        {"case-blind: a part met in another case is the same part",
         {},
         {{"4a", Turn::Start, true}, {"4A", Turn::Write, true}},
         {"4a.X"}},
        {"a kept part's records are passed over, the next part starts again",
         {"42.X"},
         {{"41", Turn::Start, true}, {"42", Turn::Skip, false}, {"42", Turn::Skip, false}, {"43", Turn::Start, false}},
         {"41.X", "42.X", "43.X"}},
        {"a kept first part is for the caller to end on",
         {"41.X"},
         {{"41", Turn::Skip, true}},
         {"41.X"}},
        {"a part whose name is no file name ends the run before any question",
         {},
         {{"41", Turn::Start, true}, {"..\\..\\X", Turn::Refused, false}},
         {"41.X"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> asked;
        // The first callback turns a part into its target, 41 into 41.X. The second logs the
        // question and returns false for a kept target, which makes Next answer Skip.
        PartOutputs parts([](const std::string& part) { return part + ".X"; },
                          [&](const std::string& target) {
                              asked.push_back(target);
                              return c.kept.count(target) == 0;
                          });
        // The steps share one PartOutputs because an answer depends on the part before it.
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.part);
            EXPECT_EQ(parts.Next(step.part), step.turn);
            EXPECT_EQ(parts.FirstPart(), step.first);
            // The target keeps the spelling of the record that started the part.
            if (step.turn == Turn::Start) EXPECT_EQ(parts.Target(), step.part + ".X");
        }
        // Part 42 is skipped twice in the kept case but appears once here, so the refusal must be
        // remembered.
        EXPECT_EQ(asked, c.asked) << "one question a new part";
    }
    // The messages gather over the whole table, so this also shows that the other cases said
    // nothing.
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(..\\..\\X.X)指定错,没有存盘"});
}

}  // namespace
}  // namespace qv
