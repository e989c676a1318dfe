// options_test.cpp: the command line: every option, their values, and what is refused.
#include "programs/options.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace cirkulon {
namespace {

options_result parse(std::vector<const char *> words) {
    words.insert(words.begin(), "cirkulon");
    return options_parse(static_cast<int>(words.size()), words.data());
}

// The one line that refuses a command line for the reason given, with the usage after it.
std::string refusal(const char *reason) {
    return std::string("cirkulon: ") + reason + " (" + options_usage() + ")";
}

// The window each choice opens, with the desktop at 1920x1080.
window_area opened(const options &chosen) {
    return window_size(chosen.window, 1920, 1080);
}

TEST(OptionsTest, EachOptionSetsItsChoice) {
    struct row {
        std::vector<const char *> words;
        options expected;
    };
    const window_choice standard{};
    const row rows[] = {
        {{}, {}},
        {{"--help"}, {true, false, "", false, "", standard}},
        {{"-h"}, {true, false, "", false, "", standard}},
        {{"--version"}, {false, true, "", false, "", standard}},
        {{"--fullscreen"}, {false, false, "", false, "", {640, 480, window_mode::full_screen}}},
        {{"-f"}, {false, false, "", false, "", {640, 480, window_mode::full_screen}}},
        // Short options group, as with any getopt program.
        {{"-fh"}, {true, false, "", false, "", {640, 480, window_mode::full_screen}}},
        {{"-hf"}, {true, false, "", false, "", {640, 480, window_mode::full_screen}}},
        // A long option may be shortened to any start that names one option alone.
        {{"--full"}, {false, false, "", false, "", {640, 480, window_mode::full_screen}}},
        {{"--record", "game.rec"}, {false, false, "game.rec", false, "", standard}},
        {{"--record=game.rec", "--force"}, {false, false, "game.rec", true, "", standard}},
        {{"--force", "--record", "game.rec", "-f"},
         {false, false, "game.rec", true, "", {640, 480, window_mode::full_screen}}},
        {{"--play", "game.rec"}, {false, false, "", false, "game.rec", standard}},
        {{"--play=game.rec", "--fullscreen"},
         {false, false, "", false, "game.rec", {640, 480, window_mode::full_screen}}},
        // A file name may start with a dash: it follows its option.
        {{"--record", "-odd"}, {false, false, "-odd", false, "", standard}},
        {{"--scale", "1"}, {false, false, "", false, "", standard}},
        {{"--scale", "2"}, {false, false, "", false, "", {1280, 960, window_mode::window}}},
        {{"--scale=8"}, {false, false, "", false, "", {5120, 3840, window_mode::window}}},
        {{"--window", "1920x1080", "--record", "x"},
         {false, false, "x", false, "", {1920, 1080, window_mode::window}}},
        {{"--window=320x240"}, {false, false, "", false, "", {320, 240, window_mode::window}}},
        {{"--change-mode"}, {false, false, "", false, "", {640, 480, window_mode::nearest_mode}}},
        // Help and version win over everything else.
        {{"--record", "x", "--play", "y", "--help"}, {true, false, "x", false, "y", standard}},
    };
    for (const row &r : rows) {
        const options_result result = parse(r.words);
        ASSERT_FALSE(result.error) << *result.error;
        const options &got = result.chosen;
        const std::string words = ::testing::PrintToString(r.words);
        EXPECT_EQ(got.help, r.expected.help) << words;
        EXPECT_EQ(got.version, r.expected.version) << words;
        EXPECT_EQ(got.record_path, r.expected.record_path) << words;
        EXPECT_EQ(got.force, r.expected.force) << words;
        EXPECT_EQ(got.play_path, r.expected.play_path) << words;
        const window_area size = opened(got);
        const window_area wanted = opened(r.expected);
        EXPECT_EQ(got.window.mode, r.expected.window.mode) << words;
        EXPECT_EQ(size.width, wanted.width) << words;
        EXPECT_EQ(size.height, wanted.height) << words;
    }
}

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
        const char *reason;
    };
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
        EXPECT_EQ(*result.error, refusal(r.reason));
        EXPECT_EQ(result.error->find('\n'), std::string::npos);
    }
}

// The high scores' options: their choices, the place that may follow --play-best as a word of
// its own, and what goes with what.
TEST(OptionsTest, TheHighScoresOptionsAndTheirPlace) {
    struct row {
        std::vector<const char *> words;
        bool print_scores;
        int play_best;
        bool no_scores;
    };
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
        EXPECT_EQ(result.chosen.print_scores, r.print_scores) << words;
        EXPECT_EQ(result.chosen.play_best, r.play_best) << words;
        EXPECT_EQ(result.chosen.no_scores, r.no_scores) << words;
    }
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
    ASSERT_TRUE(parse({"-f", "--bogus"}).error);
    const options_result again = parse({"--scale", "2"});
    ASSERT_FALSE(again.error) << *again.error;
    EXPECT_EQ(again.chosen.window.width, 1280);
    EXPECT_EQ(again.chosen.window.mode, window_mode::window);
}

TEST(OptionsTest, HelpNamesEveryOptionAndThePauseKey) {
    const std::string help = options_help();
    for (const char *word :
         {"--fullscreen", "-f,", "--scale N", "--window WxH", "--change-mode", "--record FILE",
          "--force", "--play FILE", "--help", "-h,", "--version", "P, Pause", "4096 balls",
          "--scores", "--play-best [N]", "--no-scores", "~/.local/share/cirkulon/"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
}

// The help is made from the table: each option's words start in one column, a name too long
// for it is followed by two spaces, and the wrapped lines fit 79 columns.
TEST(OptionsTest, HelpSetsTheOptionsWordsInOneColumn) {
    std::istringstream help(options_help());
    std::string line;
    while (std::getline(help, line) && line != "Options:") {
    }
    int options_seen = 0;
    while (std::getline(help, line) && !line.empty()) {
        EXPECT_LE(line.size(), 79U) << line;
        if (line.starts_with("  -") || line.starts_with("      -")) {
            ++options_seen;
            const bool in_column = line[19] == ' ' && line[20] != ' ';
            const std::size_t gap = line.find("  ", 6);
            const bool set_apart = gap != std::string::npos && gap >= 19 &&
                                   line.find_first_not_of(' ', gap) == gap + 2;
            EXPECT_TRUE(in_column || set_apart) << line;
        } else {
            EXPECT_EQ(line.find_first_not_of(' '), 20U) << line;
        }
    }
    EXPECT_EQ(options_seen, static_cast<int>(options_table().size()));
    EXPECT_NE(
        options_help().find("      --play-best [N]  show the recording of your Nth best game"),
        std::string::npos);
}

// The usage line keeps the table's order: choices in one bracket, --force inside --record's.
TEST(OptionsTest, TheUsageLineGroupsTheOptions) {
    EXPECT_EQ(options_usage(),
              "usage: cirkulon [-f|--fullscreen | --scale N | --window WxH | --change-mode] "
              "[--renderer NAME] "
              "[--record FILE [--force] | --play FILE] [--mute] [--volume N] "
              "[--scores | --play-best [N] | --no-scores] [-h|--help] [--version]");
}

// The renderer: the classic unless the shader renderer is asked for by name.
TEST(OptionsTest, TheRendererIsChosenByName) {
    struct row {
        std::vector<const char *> words;
        renderer_kind renderer;
        const char *reason; // null: accepted
    };
    const row rows[] = {
        {{}, renderer_kind::classic, nullptr},
        {{"--renderer", "shader"}, renderer_kind::shader, nullptr},
        {{"--renderer=classic"}, renderer_kind::classic, nullptr},
        {{"--rend", "shader", "--scale", "2"}, renderer_kind::shader, nullptr},
        {{"--renderer", "Shader"},
         renderer_kind::classic,
         "--renderer takes classic or shader, not 'Shader'"},
        {{"--renderer="}, renderer_kind::classic, "--renderer takes classic or shader, not ''"},
        {{"--renderer"}, renderer_kind::classic, "--renderer needs a NAME"},
    };
    for (const row &r : rows) {
        const std::string words = ::testing::PrintToString(r.words);
        const options_result result = parse(r.words);
        if (r.reason != nullptr) {
            ASSERT_TRUE(result.error) << words;
            EXPECT_EQ(*result.error, refusal(r.reason));
            continue;
        }
        ASSERT_FALSE(result.error) << *result.error;
        EXPECT_EQ(result.chosen.renderer, r.renderer) << words;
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
            EXPECT_EQ(*result.error, refusal(r.reason));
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
    EXPECT_NE(options_help().find("  M  "), std::string::npos);
}

// The option lists of the manual page and of the README against the table. Each list is read as
// its own words, not its prose: the manual's OPTIONS entries and SYNOPSIS, the README's
// command-line table and synopsis.

std::string source_file(const std::string &name) {
    std::ifstream in(std::string(CIRKULON_SOURCE_DIR) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A line of roff as it is set: the words of a font macro (an alternating one, .BR or .IR,
// joins them without spaces), with dashes and font changes unescaped. Other requests set
// nothing.
std::string roff_text(const std::string &line) {
    std::string text = line;
    if (line.starts_with(".")) {
        const std::string macro = line.substr(1, line.find(' ') - 1);
        if (macro.empty() || macro.size() > 2 ||
            macro.find_first_not_of("BIR") != std::string::npos ||
            line.find(' ') == std::string::npos) {
            return "";
        }
        std::vector<std::string> words;
        bool quoted = false;
        bool between = true;
        for (const char c : line.substr(line.find(' ') + 1)) {
            if (c == '"') {
                quoted = !quoted;
                if (between) {
                    words.emplace_back();
                    between = false;
                }
            } else if (c == ' ' && !quoted) {
                between = true;
            } else {
                if (between) {
                    words.emplace_back();
                    between = false;
                }
                words.back() += c;
            }
        }
        text.clear();
        for (const std::string &word : words) {
            text += (!text.empty() && macro.size() == 1 ? " " : "") + word;
        }
    }
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'f') {
            i += 2; // a font change: \fB, \fI, \fP
        } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
            plain += '-';
            ++i;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// The lines of a manual page's section, from its .SH to the next.
std::vector<std::string> man_section(const std::vector<std::string> &page,
                                     const std::string &name) {
    std::vector<std::string> section;
    bool inside = false;
    for (const std::string &line : page) {
        if (line.starts_with(".SH")) {
            inside = line == ".SH " + name;
        } else if (inside) {
            section.push_back(line);
        }
    }
    return section;
}

// One entry of an option list as the table writes it: its names, then what follows them:
// "-f, --fullscreen", "--scale N", "--play-best [N]".
std::string entry_of(const std::string &text) {
    std::string names;
    std::string value;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (word.ends_with(",")) {
            word.pop_back();
        }
        std::string &part = word.starts_with("-") ? names : value;
        part += (part.empty() ? "" : (&part == &names ? ", " : " ")) + word;
    }
    return value.empty() ? names : names + " " + value;
}

// Every option in a synopsis with what follows it: "-f", "--scale N", "--play-best [N]". A
// value is a word in capitals after its option; one in brackets of its own may be left out.
std::set<std::string> synopsis_words(std::string text) {
    std::replace(text.begin(), text.end(), '|', ' ');
    std::set<std::string> found;
    std::string option; // the option just read, until the next word says whether a value follows
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const bool bracketed = word.starts_with("[");
        std::erase(word, '[');
        std::erase(word, ']');
        if (!option.empty() && !word.empty() &&
            std::isupper(static_cast<unsigned char>(word[0])) != 0) {
            option.append(bracketed ? " [" : " ").append(word).append(bracketed ? "]" : "");
        }
        if (!option.empty()) {
            found.insert(option);
            option.clear();
        }
        if (word.starts_with("-")) {
            option = word;
        }
    }
    if (!option.empty()) {
        found.insert(option);
    }
    return found;
}

// The table's options as the lists write them, each entry, and each name with its value.
std::string table_value(const option_rule &rule) {
    if (rule.value == nullptr) {
        return "";
    }
    return rule.value_optional ? std::string(" [") + rule.value + "]"
                               : std::string(" ") + rule.value;
}

std::vector<std::string> table_entries() {
    std::vector<std::string> entries;
    for (const option_rule &rule : options_table()) {
        const std::string short_name =
            rule.short_name != '\0' ? std::string("-") + rule.short_name + ", " : "";
        entries.push_back(short_name + "--" + rule.name + table_value(rule));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::set<std::string> table_words() {
    std::set<std::string> words;
    for (const option_rule &rule : options_table()) {
        words.insert(std::string("--") + rule.name + table_value(rule));
        if (rule.short_name != '\0') {
            words.insert(std::string("-") + rule.short_name + table_value(rule));
        }
    }
    return words;
}

// What a list lacks and what it has beyond the table, both sorted; empty when they agree.
template <typename List> std::string disagreement(const List &table, const List &list) {
    std::vector<std::string> missing;
    std::vector<std::string> extra;
    std::set_difference(table.begin(), table.end(), list.begin(), list.end(),
                        std::back_inserter(missing));
    std::set_difference(list.begin(), list.end(), table.begin(), table.end(),
                        std::back_inserter(extra));
    std::string said;
    for (const std::string &entry : missing) {
        said += " missing '" + entry + "';";
    }
    for (const std::string &entry : extra) {
        said += " not in the table '" + entry + "';";
    }
    return said;
}

TEST(OptionsTest, TheManualNamesTheTablesOptions) {
    const std::vector<std::string> page = lines_of(source_file("data/cirkulon.6"));
    const std::vector<std::string> described = man_section(page, "OPTIONS");
    std::vector<std::string> entries;
    for (std::size_t i = 0; i + 1 < described.size(); ++i) {
        if (described[i] == ".TP") {
            entries.push_back(entry_of(roff_text(described[i + 1])));
        }
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(disagreement(table_entries(), entries), "") << "the manual's OPTIONS";
    std::string synopsis;
    for (const std::string &line : man_section(page, "SYNOPSIS")) {
        synopsis += roff_text(line) + " ";
    }
    EXPECT_EQ(disagreement(table_words(), synopsis_words(synopsis)), "")
        << "the manual's SYNOPSIS: " << synopsis;
}

TEST(OptionsTest, TheReadmeNamesTheTablesOptions) {
    // The README's section on the command line, to the next heading: its synopsis is the first
    // block of code, its table the rows whose first cell is code.
    std::string synopsis;
    std::vector<std::string> entries;
    bool inside = false;
    int fences = 0;
    for (const std::string &line : lines_of(source_file("README.md"))) {
        if (line.starts_with("```")) {
            fences += inside ? 1 : 0;
            continue;
        }
        const bool in_code = fences % 2 == 1;
        if (line.starts_with("#") && !in_code) {
            inside = line.ends_with("# Command line");
        } else if (inside && in_code && fences == 1) {
            synopsis += line + " ";
        } else if (inside && line.starts_with("| `")) {
            std::string cell = line.substr(2, line.find(" |", 2) - 2);
            std::erase(cell, '`');
            entries.push_back(entry_of(cell));
        }
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(disagreement(table_entries(), entries), "") << "the README's table";
    EXPECT_EQ(disagreement(table_words(), synopsis_words(synopsis)), "")
        << "the README's synopsis: " << synopsis;
    // The usage line is made from the table: it names the same.
    EXPECT_EQ(disagreement(table_words(), synopsis_words(options_usage())), "");
}

} // namespace
} // namespace cirkulon
