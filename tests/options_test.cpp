// options_test.cpp: the command line: every option, their values, and what is refused.
#include "options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cirkulon {
namespace {

// Turns command lines into options_parse calls and checks either the chosen options or the full
// error text against tables of rows. Here parse builds an argument list around a row's words, and
// opened resolves the resulting window choice to a size on a fixed desktop. The tests share no
// fixture, so each row stands on its own. Accepted rows are checked for an absent error before
// their choices are read, and refused rows for a present one before its text is read.
options_result parse(std::vector<const char *> words) {
    // The first entry of an argument list is the program's name, not an option, so one is put in
    // front. The vector is a by-value copy, which leaves the row's own words unchanged for the
    // failure messages.
    words.insert(words.begin(), "cirkulon");
    return options_parse(static_cast<int>(words.size()), words.data());
}

// The window each choice opens, with the desktop at 1920x1080.
window_area opened(const options &chosen) {
    // The desktop size is fixed so that full-screen rows have a known answer on any machine: a
    // full_screen choice of 640x480 comes out as 1920x1080.
    return window_size(chosen.window, 1920, 1080);
}

TEST(OptionsTest, EachOptionSetsItsChoice) {
    struct row {
        std::vector<const char *> words;
        // Filled by position: help, version, fullscreen, record path, force, play path, window. A
        // member inserted among these in options shifts the values in every full row below.
        options expected;
    };
    // A default window_choice is what parsing leaves when no window option is given; --scale 1
    // must open the same 640x480 window.
    const window_choice standard{};
    // The scale multiplies 640x480, so 8 gives 5120x3840. Both --fullscreen and --change-mode set
    // the fullscreen flag to 1, and only the window mode tells them apart. The last row joins
    // --record and --play, a pair refused elsewhere, to show that --help lifts the refusal while
    // both paths are still stored.
    const row rows[] = {
        {{}, {}},
        {{"--help"}, {true, false, 0, "", false, "", standard}},
        {{"-h"}, {true, false, 0, "", false, "", standard}},
        {{"--version"}, {false, true, 0, "", false, "", standard}},
        {{"--fullscreen"}, {false, false, 1, "", false, "", {640, 480, window_mode::full_screen}}},
        {{"-f"}, {false, false, 1, "", false, "", {640, 480, window_mode::full_screen}}},
        // Short options group, as with any getopt program.
        {{"-fh"}, {true, false, 1, "", false, "", {640, 480, window_mode::full_screen}}},
        {{"-hf"}, {true, false, 1, "", false, "", {640, 480, window_mode::full_screen}}},
        // A long option may be shortened to any start that names one option alone.
        {{"--full"}, {false, false, 1, "", false, "", {640, 480, window_mode::full_screen}}},
        {{"--record", "game.rec"}, {false, false, 0, "game.rec", false, "", standard}},
        {{"--record=game.rec", "--force"}, {false, false, 0, "game.rec", true, "", standard}},
        {{"--force", "--record", "game.rec", "-f"},
         {false, false, 1, "game.rec", true, "", {640, 480, window_mode::full_screen}}},
        {{"--play", "game.rec"}, {false, false, 0, "", false, "game.rec", standard}},
        {{"--play=game.rec", "--fullscreen"},
         {false, false, 1, "", false, "game.rec", {640, 480, window_mode::full_screen}}},
        // A file name may start with a dash: it follows its option.
        {{"--record", "-odd"}, {false, false, 0, "-odd", false, "", standard}},
        {{"--scale", "1"}, {false, false, 0, "", false, "", standard}},
        {{"--scale", "2"}, {false, false, 0, "", false, "", {1280, 960, window_mode::window}}},
        {{"--scale=8"}, {false, false, 0, "", false, "", {5120, 3840, window_mode::window}}},
        {{"--window", "1920x1080", "--record", "x"},
         {false, false, 0, "x", false, "", {1920, 1080, window_mode::window}}},
        {{"--window=320x240"}, {false, false, 0, "", false, "", {320, 240, window_mode::window}}},
        {{"--change-mode"},
         {false, false, 1, "", false, "", {640, 480, window_mode::nearest_mode}}},
        // Help and version win over everything else.
        {{"--record", "x", "--play", "y", "--help"}, {true, false, 0, "x", false, "y", standard}},
    };
    for (const row &r : rows) {
        const options_result result = parse(r.words);
        // The streamed message is evaluated only when the assertion fails, so the error is
        // dereferenced only when there is one. A failure also leaves the test, and the rows after
        // it do not run.
        ASSERT_FALSE(result.error) << *result.error;
        const options &got = result.chosen;
        const std::string words = ::testing::PrintToString(r.words);
        EXPECT_EQ(got.help, r.expected.help) << words;
        EXPECT_EQ(got.version, r.expected.version) << words;
        EXPECT_EQ(got.fullscreen, r.expected.fullscreen) << words;
        EXPECT_EQ(got.record_path, r.expected.record_path) << words;
        EXPECT_EQ(got.force, r.expected.force) << words;
        EXPECT_EQ(got.play_path, r.expected.play_path) << words;
        // Windows are compared by the size they open. For full_screen both sides become the
        // desktop's 1920x1080, so a different stored width or height would not show here.
        const window_area size = opened(got);
        const window_area wanted = opened(r.expected);
        // Size alone cannot tell the modes apart: no option and --change-mode both open 640x480,
        // the first as standard and the second as nearest_mode.
        EXPECT_EQ(got.window.mode, r.expected.window.mode) << words;
        EXPECT_EQ(size.width, wanted.width) << words;
        EXPECT_EQ(size.height, wanted.height) << words;
    }
}

// Expected sizes are written as plain numbers here, so window_size itself is tested, whereas the
// table above passes both sides through it. Scale 3 gives 1920x1440, taller than the 1080-line
// desktop: the size asked for is kept, not cut down to fit.
TEST(OptionsTest, TheWindowOpensAtTheChosenSizeOrTheDesktops) {
    struct row {
        std::vector<const char *> words;
        int width;
        int height;
    };
    const row rows[] = {
        {{}, 640, 480},
        {{"--scale", "3"}, 1920, 1440},
        {{"--window", "1000x500"}, 1000, 500},
        {{"--fullscreen"}, 1920, 1080}, // the desktop's, whatever the picture's size
        {{"--change-mode"}, 640, 480},  // the screen changes instead
    };
    for (const row &r : rows) {
        const options_result result = parse(r.words);
        ASSERT_FALSE(result.error) << *result.error;
        const window_area size = opened(result.chosen);
        EXPECT_EQ(size.width, r.width) << ::testing::PrintToString(r.words);
        EXPECT_EQ(size.height, r.height) << ::testing::PrintToString(r.words);
    }
}

TEST(OptionsTest, WhatIsRefusedSaysWhyWithTheUsageOnOneLine) {
    struct row {
        std::vector<const char *> words;
        // Only the middle of the message; the program name before it and the usage after it are
        // added at the comparison.
        const char *reason;
    };
    // In -fx the f is accepted and the message names x alone, and --bogus=1 is reported without
    // its value. An empty value counts as missing for --record= and --play=, but as a bad number
    // for --scale=. Numbers must be bare digits, so +2 and 1.5 fail, and a width of 99999999999,
    // too big for a 32-bit int, must be refused rather than wrapped.
    const row rows[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"-fx"}, "unknown option '-x'"},
        // Two options start so: which one is meant cannot be told.
        {{"--f"}, "unknown option '--f'"},
        {{"game.rec"}, "unexpected argument 'game.rec'"},
        {{"-f", "game.rec"}, "unexpected argument 'game.rec'"},
        {{"--", "game.rec"}, "unexpected argument 'game.rec'"},
        {{"--record"}, "--record needs a FILE"},
        {{"--record="}, "--record needs a FILE"},
        {{"--play"}, "--play needs a FILE"},
        {{"--play="}, "--play needs a FILE"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--record", "a", "--play", "b"}, "--record and --play do not go together"},
        {{"--force"}, "--force goes with --record"},
        {{"--scale"}, "--scale needs N"},
        {{"--window"}, "--window needs WxH"},
        {{"--scale", "0"}, "--scale takes a whole number from 1 to 8, not '0'"},
        {{"--scale", "9"}, "--scale takes a whole number from 1 to 8, not '9'"},
        {{"--scale", "1.5"}, "--scale takes a whole number from 1 to 8, not '1.5'"},
        {{"--scale", "+2"}, "--scale takes a whole number from 1 to 8, not '+2'"},
        {{"--scale="}, "--scale takes a whole number from 1 to 8, not ''"},
        {{"--window", "319x240"}, "--window takes WIDTHxHEIGHT, at least 320x240, not '319x240'"},
        {{"--window", "320x239"}, "--window takes WIDTHxHEIGHT, at least 320x240, not '320x239'"},
        {{"--window", "800"}, "--window takes WIDTHxHEIGHT, at least 320x240, not '800'"},
        {{"--window", "800x"}, "--window takes WIDTHxHEIGHT, at least 320x240, not '800x'"},
        {{"--window", "800X600"}, "--window takes WIDTHxHEIGHT, at least 320x240, not '800X600'"},
        {{"--window", "99999999999x600"},
         "--window takes WIDTHxHEIGHT, at least 320x240, not '99999999999x600'"},
        {{"--scale", "2", "--window", "800x600"},
         "--scale, --window, --fullscreen and --change-mode: choose one"},
        {{"-f", "--scale", "2"}, "--scale, --window, --fullscreen and --change-mode: choose one"},
        {{"--fullscreen", "--change-mode"},
         "--scale, --window, --fullscreen and --change-mode: choose one"},
    };
    for (const row &r : rows) {
        const options_result result = parse(r.words);
        ASSERT_TRUE(result.error) << r.reason;
        // The whole text is compared, so rewording a reason in the parser means changing its row
        // here too.
        EXPECT_EQ(*result.error,
                  std::string("cirkulon: ") + r.reason + " (" + options_usage() + ")");
        // The usage is part of every message, so a line break added to options_usage() would fail
        // each row.
        EXPECT_EQ(result.error->find('\n'), std::string::npos);
    }
}

// The high scores' options: their choices, the place that may follow --play-best as a word of
// its own, and what goes with what.
TEST(OptionsTest, TheHighScoresOptionsAndTheirPlace) {
    struct row {
        std::vector<const char *> words;
        bool scores;
        // Zero means the option was not given; a bare --play-best means place 1.
        int play_best;
        bool no_scores;
    };
    // The word after --play-best is optional. A following -f is left as an option and the place
    // stays 1, while a following 2 is taken as the place and parsing goes on to --scale.
    const row rows[] = {
        {{}, false, 0, false},
        {{"--scores"}, true, 0, false},
        {{"--play-best"}, false, 1, false},
        {{"--play-best", "3"}, false, 3, false},
        {{"--play-best=10"}, false, 10, false},
        {{"--play-best", "-f"}, false, 1, false},
        {{"--play-best", "2", "--scale", "2"}, false, 2, false},
        {{"--no-scores"}, false, 0, true},
        {{"--no-scores", "--record", "x"}, false, 0, true},
    };
    for (const row &r : rows) {
        const options_result result = parse(r.words);
        const std::string words = ::testing::PrintToString(r.words);
        ASSERT_FALSE(result.error) << *result.error;
        EXPECT_EQ(result.chosen.scores, r.scores) << words;
        EXPECT_EQ(result.chosen.play_best, r.play_best) << words;
        EXPECT_EQ(result.chosen.no_scores, r.no_scores) << words;
    }
    // A separate word that is a number is taken as the place even when out of range, so 0 gets the
    // range message, while "best" is left over as a stray argument. --no-scores is refused with
    // --play though the table above accepts it with --record.
    const std::pair<std::vector<const char *>, const char *> refused[] = {
        {{"--play-best", "0"}, "--play-best takes a place from 1 to 10, not '0'"},
        {{"--play-best=11"}, "--play-best takes a place from 1 to 10, not '11'"},
        {{"--play-best="}, "--play-best takes a place from 1 to 10, not ''"},
        {{"--play-best", "best"}, "unexpected argument 'best'"},
        {{"--scores", "--play-best"},
         "--scores only prints the table: it goes with no other option"},
        {{"--scores", "--no-scores"},
         "--scores only prints the table: it goes with no other option"},
        {{"--play-best", "--play", "x"}, "--play-best goes with neither --play nor --record"},
        {{"--play-best", "--record", "x"}, "--play-best goes with neither --play nor --record"},
        {{"--no-scores", "--play", "x"},
         "--no-scores goes with a game, not with --play or --play-best"},
    };
    for (const auto &[words, reason] : refused) {
        const options_result result = parse(words);
        ASSERT_TRUE(result.error) << reason;
        EXPECT_EQ(*result.error, std::string("cirkulon: ") + reason + " (" + options_usage() + ")");
    }
}

// getopt_long keeps its place between calls: a second parse must not start where the first
// stopped.
TEST(OptionsTest, EachParseStartsAfresh) {
    // This parse fails on its last word, when getopt_long has already moved past all three
    // entries. Starting from there, the next parse would find nothing left in its own three
    // entries and report the default width of 640.
    ASSERT_TRUE(parse({"-f", "--bogus"}).error);
    const options_result again = parse({"--scale", "2"});
    ASSERT_FALSE(again.error) << *again.error;
    // 1280 is twice 640, so --scale was really read; the zero below shows that -f from the first
    // parse did not carry over.
    EXPECT_EQ(again.chosen.window.width, 1280);
    EXPECT_EQ(again.chosen.fullscreen, 0);
}

TEST(OptionsTest, HelpNamesEveryOptionAndThePauseKey) {
    const std::string help = options_help();
    // The words are searched as plain substrings. The comma in "-f," and "-h," matters: a bare
    // "-f" would also be found inside "--fullscreen", and the short form could vanish from the
    // help unnoticed.
    for (const char *word :
         {"--fullscreen", "-f,", "--scale N", "--window WxH", "--change-mode", "--record FILE",
          "--force", "--play FILE", "--help", "-h,", "--version", "P, Pause", "4096 balls",
          "--scores", "--play-best [N]", "--no-scores", "~/.local/share/cirkulon/"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

// The sound's options: off at first, and the level, with every bad level refused; the help and
// the usage name them and the M key.
TEST(OptionsTest, TheSoundsOptionsSetItsChoice) {
    struct row {
        std::vector<const char *> words;
        bool muted;
        int volume;
        const char *reason; // null: accepted
    };
    // Muting and level are independent: --mute leaves the volume at 100, and --volume 0 does not
    // set muted. Since --volume requires a value, -1 is taken as that value and refused by range,
    // not read as an option. In refused rows the muted and volume columns are fillers.
    const row rows[] = {
        {{}, false, 100, nullptr},
        {{"--mute"}, true, 100, nullptr},
        {{"--volume", "0"}, false, 0, nullptr},
        {{"--volume=35", "--mute", "--play", "x"}, true, 35, nullptr},
        {{"--vol", "100"}, false, 100, nullptr},
        {{"--volume", "101"}, false, 0, "--volume takes a whole number from 0 to 100, not '101'"},
        {{"--volume", "-1"}, false, 0, "--volume takes a whole number from 0 to 100, not '-1'"},
        {{"--volume", "loud"}, false, 0, "--volume takes a whole number from 0 to 100, not 'loud'"},
        {{"--volume="}, false, 0, "--volume takes a whole number from 0 to 100, not ''"},
        {{"--volume"}, false, 0, "--volume needs N"},
        {{"--mute=yes"}, false, 0, "--mute takes no value"},
    };
    for (const row &r : rows) {
        const std::string words = ::testing::PrintToString(r.words);
        const options_result result = parse(r.words);
        if (r.reason != nullptr) {
            ASSERT_TRUE(result.error) << words;
            EXPECT_EQ(*result.error,
                      std::string("cirkulon: ") + r.reason + " (" + options_usage() + ")");
            // A refused row ends here, before its choices are looked at.
            continue;
        }
        ASSERT_FALSE(result.error) << *result.error;
        EXPECT_EQ(result.chosen.sound.muted, r.muted) << words;
        EXPECT_EQ(result.chosen.sound.volume, r.volume) << words;
    }
    for (const std::string &text : {options_help(), options_usage()}) {
        EXPECT_NE(text.find("--mute"), std::string::npos);
        EXPECT_NE(text.find("--volume N"), std::string::npos);
    }
    // The spaces on both sides make this match the key standing alone in its column, not a capital
    // M inside some other word.
    EXPECT_NE(options_help().find("  M  "), std::string::npos);
}

} // namespace
} // namespace cirkulon
