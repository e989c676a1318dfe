// replay_test.cpp: recordings replayed: a state that agrees, and the ways a replay parts from one.
#include "record/replay.hpp"

#include "game_fixture.hpp"
#include "rules/game.hpp"
#include "text_file.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace cirkulon::testing {
namespace {

std::vector<std::string> g_dumps;

// The replay tool's start-up, from the same field every time: the runner starts play after it.
void new_game() {
    release_game();
    game_init();
}

void keep_dump(const std::string &state) {
    g_dumps.push_back(state);
}

struct replayed {
    replay_result result;
    std::vector<std::string> dumps; // the dump lines, and the state at the recording's end
};

replayed replay(const std::string &text) {
    std::istringstream in(text);
    const timeline script = timeline_parse(in);
    EXPECT_FALSE(script.error.has_value()) << script.error->message;
    g_dumps.clear();
    runner play;
    const replay_result result =
        replay_run(script, {new_game, nullptr, nullptr, nullptr, keep_dump, nullptr}, play);
    release_game();
    return {result, g_dumps};
}

// Two passes, Escape pressed in the second: the game ends there, as the end line says.
const std::string kPlay = "reads 0\n"     // 1
                          "start\n"       // 2
                          "reads 16 4\n"  // 3
                          "pass\n"        // 4
                          "keydown 27\n"  // 5
                          "pass\n"        // 6
                          "end escape\n"; // 7

TEST(ReplayTest, ARecordingWhoseStateAgreesEndsAsTheGameDid) {
    const replayed first = replay(kPlay);
    EXPECT_EQ(first.result.outcome, replay_outcome::ended);
    ASSERT_EQ(first.dumps.size(), 1u);
    const std::string state = first.dumps[0];
    EXPECT_EQ(state.rfind("{\"clock\":16,", 0), 0u) << state.substr(0, 80);

    const replayed again = replay(kPlay + "state " + state + "\n");
    EXPECT_EQ(again.result.outcome, replay_outcome::ended);
    EXPECT_EQ(again.result.status, 0);
    EXPECT_FALSE(again.result.fault.has_value());
    EXPECT_EQ(again.dumps, first.dumps);
}

// A replay handed back whenever the driver's pass must wait, in the middle of a pass line as
// before one, goes on where it stood: the same passes, the same end, as run in one go.
int g_pass_looks = 0;
bool every_other_pass_waits() {
    return ++g_pass_looks % 2 == 1;
}

TEST(ReplayTest, AReplayHandedBackAtEachWaitGoesOnWhereItStood) {
    const std::string text = "reads 0\nstart\nclock 16 1\npass 3\nkeydown 276\npass 4\n"
                             "keyup 276\nkeydown 27\npass\nend escape\n";
    const replayed whole = replay(text);
    ASSERT_EQ(whole.result.outcome, replay_outcome::ended);

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("cirkulon-replay-steps-" + std::to_string(getpid()) + ".rec"))
                                 .string();
    write_file(path, text);
    timeline_file file;
    ASSERT_FALSE(timeline_open(path, path, file).has_value());
    g_dumps.clear();
    g_pass_looks = 0;
    runner play;
    const replay_driver driver{
        new_game, nullptr, nullptr, nullptr, keep_dump, nullptr, every_other_pass_waits};
    const replay_under_way progress = replay_begin(file, driver, play);
    int handed_back = 0;
    std::optional<replay_result> result;
    while (!(result = replay_advance(*progress))) {
        ++handed_back;
    }
    release_game();
    std::filesystem::remove(path);
    EXPECT_EQ(handed_back, 8) << "once before each of the eight passes";
    EXPECT_EQ(result->outcome, whole.result.outcome);
    EXPECT_EQ(result->passes, whole.result.passes);
    EXPECT_EQ(g_dumps, whole.dumps);
}

// The state as version 0.2.0 wrote it: without the pause and the start of play.
std::string before_pause_fields(std::string state) {
    const std::size_t from = state.find("\"paused\":");
    const std::size_t to = state.find("\"remaining\":");
    EXPECT_NE(from, std::string::npos);
    EXPECT_NE(to, std::string::npos);
    return state.erase(from, to - from);
}

// A recording of 0.2.0 is checked on the fields it holds: the same state agrees, one that
// differs in any of them does not.
TEST(ReplayTest, AStateOfTheEarlierFormIsCheckedOnTheFieldsItHolds) {
    const std::string state = replay(kPlay).dumps.at(0);
    ASSERT_NE(state.find("\"start_tick\":0,"), std::string::npos) << state.substr(0, 160);
    const std::string earlier = before_pause_fields(state);
    EXPECT_EQ(earlier.find("pause"), std::string::npos);

    const replayed agreeing = replay(kPlay + "state " + earlier + "\n");
    EXPECT_EQ(agreeing.result.outcome, replay_outcome::ended);
    EXPECT_FALSE(agreeing.result.fault.has_value());
}

TEST(ReplayTest, AStateThatDiffersPartsAtTheStateLine) {
    const std::string state = replay(kPlay).dumps.at(0);
    for (const std::string &form : {state, before_pause_fields(state)}) {
        std::string changed = form;
        const std::size_t score = changed.find("\"score\":0,");
        ASSERT_NE(score, std::string::npos);
        changed.replace(score, 10, "\"score\":10,");
        std::string text = kPlay;
        text += "\n# the state\nstate " + changed + "\n";
        const replayed result = replay(text);
        EXPECT_EQ(result.result.outcome, replay_outcome::mismatch);
        ASSERT_TRUE(result.result.fault.has_value());
        EXPECT_EQ(result.result.fault->line, 10);
        EXPECT_EQ(result.result.fault->message, "the replayed state differs from the recorded one");
    }
}

// The recording and the replayed game disagree on when play ended: reported at the end line.
TEST(ReplayTest, AGameThatEndsElsewhereThanTheEndLinePartsThere) {
    struct part_case {
        const char *name;
        std::string text;
        int line;
        std::string message;
    };
    const std::vector<part_case> cases = {
        {"ends a pass line early",
         "reads 0\nstart\nkeydown 27\nreads 16 4\npass\npass\nend escape\n", 7,
         "the replayed game ended at line 5, before the recorded one"},
        {"ends in the first pass of a line of three", "start\nkeydown 27\npass 3\nend escape\n", 4,
         "the replayed game ended at line 3, before the recorded one"},
        {"goes on past the end", "reads 0\nstart\nreads 16 4\npass 2\nend window\n", 5,
         "the recorded game ended here (window), but the replayed game goes on"},
        {"ends with another status", "start\nkeydown 27\npass\nend failed\n", 4,
         "the replayed game ended with status 0, not as the recording says (failed)"},
    };
    for (const part_case &c : cases) {
        const replayed result = replay(c.text);
        EXPECT_EQ(result.result.outcome, replay_outcome::mismatch) << c.name;
        ASSERT_TRUE(result.result.fault.has_value()) << c.name;
        EXPECT_EQ(result.result.fault->line, c.line) << c.name;
        EXPECT_EQ(result.result.fault->message, c.message) << c.name;
        EXPECT_TRUE(result.dumps.empty()) << c.name;
    }
}

} // namespace
} // namespace cirkulon::testing
