// options_test.cpp: the command line: every option, their values, and what is refused.
#include "options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cirkulon {
namespace {

options_result parse(std::vector<const char *> words) {
    words.insert(words.begin(), "cirkulon");
    return options_parse(static_cast<int>(words.size()), words.data());
}

TEST(OptionsTest, EachOptionSetsItsChoice) {
    struct row {
        std::vector<const char *> words;
        options expected;
    };
    const row rows[] = {
        {{}, {}},
        {{"--help"}, {true, false, 0, "", false, ""}},
        {{"-h"}, {true, false, 0, "", false, ""}},
        {{"--version"}, {false, true, 0, "", false, ""}},
        {{"--fullscreen"}, {false, false, 1, "", false, ""}},
        {{"-f"}, {false, false, 1, "", false, ""}},
        {{"--record", "game.rec"}, {false, false, 0, "game.rec", false, ""}},
        {{"--record=game.rec", "--force"}, {false, false, 0, "game.rec", true, ""}},
        {{"--force", "--record", "game.rec", "-f"}, {false, false, 1, "game.rec", true, ""}},
        {{"--play", "game.rec"}, {false, false, 0, "", false, "game.rec"}},
        {{"--play=game.rec", "--fullscreen"}, {false, false, 1, "", false, "game.rec"}},
        // A file name may start with a dash: it follows its option.
        {{"--record", "-odd"}, {false, false, 0, "-odd", false, ""}},
        // Help and version win over everything else.
        {{"--record", "x", "--play", "y", "--help"}, {true, false, 0, "x", false, "y"}},
    };
    for (const row &r : rows) {
        const options_result result = parse(r.words);
        ASSERT_FALSE(result.error) << *result.error;
        const options &got = result.chosen;
        EXPECT_EQ(got.help, r.expected.help);
        EXPECT_EQ(got.version, r.expected.version);
        EXPECT_EQ(got.fullscreen, r.expected.fullscreen);
        EXPECT_EQ(got.record_path, r.expected.record_path);
        EXPECT_EQ(got.force, r.expected.force);
        EXPECT_EQ(got.play_path, r.expected.play_path);
    }
}

TEST(OptionsTest, WhatIsRefusedSaysWhyWithTheUsageOnOneLine) {
    struct row {
        std::vector<const char *> words;
        const char *reason;
    };
    const row rows[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"-hf"}, "unknown option '-hf'"},
        {{"game.rec"}, "unexpected argument 'game.rec'"},
        {{"--record"}, "--record needs a FILE"},
        {{"--record="}, "--record needs a FILE"},
        {{"--play"}, "--play needs a FILE"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--record", "a", "--play", "b"}, "--record and --play do not go together"},
        {{"--force"}, "--force goes with --record"},
    };
    for (const row &r : rows) {
        const options_result result = parse(r.words);
        ASSERT_TRUE(result.error) << r.reason;
        EXPECT_EQ(*result.error,
                  std::string("cirkulon: ") + r.reason + " (" + options_usage() + ")");
        EXPECT_EQ(result.error->find('\n'), std::string::npos);
    }
}

TEST(OptionsTest, HelpNamesEveryOptionAndThePauseKey) {
    const std::string help = options_help();
    for (const char *word : {"--fullscreen", "-f,", "--record FILE", "--force", "--play FILE",
                             "--help", "-h,", "--version", "P, Pause", "4096 balls"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

} // namespace
} // namespace cirkulon
