// options.hpp: the game's command line: a few options, checked before anything opens.
#pragma once

#include "sound.hpp"
#include "window.hpp"

#include <optional>
#include <string>

namespace cirkulon {

struct options {
    bool help = false;       // print the help and stop
    bool version = false;    // print the version and stop
    int fullscreen = 0;      // 1: the title screen and play fill the screen
    std::string record_path; // record the game into this file; empty: no recording
    bool force = false;      // the recording may overwrite an existing file
    std::string play_path;   // show this recording instead of playing; empty: play
    window_choice window;    // the window's size, or the full screen and how
    sound_choice sound{};    // muted at first or not, and the sound's level
    // The high scores.
    bool scores = false;    // print the table of the best games and stop
    int play_best = 0;      // show the recording of the Nth best game (1 the best); 0: play
    bool no_scores = false; // play without reading or writing the high scores
};

struct options_result {
    options chosen;
    std::optional<std::string> error; // what is wrong, with the usage, as one line
};

constexpr int kUsageStatus = 2; // a bad command line, or a bad recording: nothing ran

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
