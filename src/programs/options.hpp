// options.hpp: the game's command line: a few options, checked before anything opens.
#pragma once

#include "platform/window.hpp"
#include "render/renderer.hpp"
#include "sound/sound.hpp"

#include <optional>
#include <span>
#include <string>

namespace cirkulon {

struct options {
    bool help = false;       // print the help and stop
    bool version = false;    // print the version and stop
    std::string record_path; // record the game into this file; empty: no recording
    bool force = false;      // the recording may overwrite an existing file
    std::string play_path;   // show this recording instead of playing; empty: play
    window_choice window;    // the window's size, or the full screen and how
    renderer_kind renderer = renderer_kind::classic; // how the frame of play is drawn
    sound_choice sound{};                            // muted at first or not, and the sound's level
    // The high scores.
    bool print_scores = false; // print the table of the best games and stop
    int play_best = 0;         // show the recording of the Nth best game (1 the best); 0: play
    bool no_scores = false;    // play without reading or writing the high scores
};

struct options_result {
    options chosen;
    std::optional<std::string> error; // what is wrong, with the usage, as one line
};

constexpr int kUsageStatus = 2; // a bad command line, or a bad recording: nothing ran

// Where an option stands in the usage line: it opens a bracket of its own, it is another choice
// in the bracket before it ("[--scores | --play-best [N]]"), or it goes with the option before
// it, in a bracket inside ("--record FILE [--force]").
enum class usage_place { own, choice, with_previous };

// What the options' setters work on while a command line is read (options.cpp).
struct option_reading;

// One option of the command line. The table of them (options_table) is the one place where an
// option is named: getopt_long's rules, the usage line and --help are made from it.
struct option_rule {
    const char *name;            // the long name, without its dashes
    char short_name = '\0';      // its letter, or none
    const char *value = nullptr; // the name of what follows it: N, WxH, FILE; null: nothing
    bool value_optional = false; // the value may be left out: --play-best [N]
    usage_place place = usage_place::own;
    const char *help = ""; // its words in --help, on one line: the help wraps them
    // What the option sets, from its value (null when it takes none, or it was left out).
    // Returns what is wrong with the value, after the option's name: "takes ..., not 'x'".
    std::optional<std::string> (*set)(option_reading &reading, const char *value) = nullptr;
};

// Every option, in the order of --help and the usage line.
std::span<const option_rule> options_table();

// Reads argv[1..argc-1] with getopt_long: short options may be grouped (-fh), a long one may
// be shortened to any unambiguous start. Every argument is an option; there are no operands.
options_result options_parse(int argc, const char *const argv[]);

// A file named on the command line, as the game opens it: the launcher starts the game in its
// data directory and says in CIRKULON_CALLER_DIR where the player was; an absolute path, or
// one given with no launcher, is taken as it is.
std::string options_caller_path(const std::string &path);

// The usage line, and the text of --help with every option and the controls.
std::string options_usage();
std::string options_help();

} // namespace cirkulon
