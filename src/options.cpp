// options.cpp: reading the command line and the texts that explain it.
#include "options.hpp"

#include "scores.hpp"

#include <getopt.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace cirkulon {

namespace {

// getopt_long's values for the options without a short name: above every character.
enum long_only : int {
    // Each later name counts up from here, to 267 for kVolume, so a value in optopt names exactly
    // one long option and cannot be mistaken for 'h', 'f', '?' or ':'.
    kVersion = 256,
    kRecord,
    kForce,
    kPlay,
    kScale,
    kWindow,
    kChangeMode,
    kScores,
    kPlayBest,
    kNoScores,
    kMute,
    kVolume,
};

// Fourteen options and the all-zero entry that ends the table for getopt_long; a new option needs
// the size raised too. The null third field makes getopt_long return the fourth, which the switch
// in options_parse tests.
constexpr std::array<option, 15> kLongOptions{{
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"fullscreen", no_argument, nullptr, 'f'},
    {"record", required_argument, nullptr, kRecord},
    {"force", no_argument, nullptr, kForce},
    {"play", required_argument, nullptr, kPlay},
    {"scale", required_argument, nullptr, kScale},
    {"window", required_argument, nullptr, kWindow},
    {"change-mode", no_argument, nullptr, kChangeMode},
    {"scores", no_argument, nullptr, kScores},
    {"play-best", optional_argument, nullptr, kPlayBest},
    {"no-scores", no_argument, nullptr, kNoScores},
    {"mute", no_argument, nullptr, kMute},
    {"volume", required_argument, nullptr, kVolume},
    {nullptr, 0, nullptr, 0},
}};

// The leading '+' stops at the first word that is no option, which is then refused; the ':'
// tells a missing value apart from an unknown option.
constexpr const char *kShortOptions = "+:hf";

constexpr int kBestPlaces = static_cast<int>(kScoresKept); // --play-best's places: the table's

// Returns default options beside the message, so nothing read before the error reaches the caller.
// The message has no newline; main adds it.
options_result failure(const std::string &reason) {
    return {options{}, "cirkulon: " + reason + " (" + options_usage() + ")"};
}

// Finds the table entry for the value getopt_long leaves in optopt. The null name test keeps the
// closing entry from matching; null means no entry has the value.
const option *long_option_with_value(int value) {
    for (const option &rule : kLongOptions) {
        if (rule.name != nullptr && rule.val == value) {
            return &rule;
        }
    }
    return nullptr;
}

// What getopt_long refused, in the words of the word the player typed.
std::string refusal(std::string_view word, int short_name) {
    // A known name lands here when it was given a value it does not take: --mute=1 is cut at '='
    // to --mute, found in the table, and answered with "--mute takes no value". Only whole names
    // match, so an ambiguous --pl is reported as unknown.
    if (word.substr(0, 2) == "--") {
        const std::string_view name = word.substr(0, word.find('='));
        for (const option &rule : kLongOptions) {
            if (rule.name != nullptr && name.substr(2) == rule.name) {
                return std::string(name) + " takes no value";
            }
        }
        return "unknown option '" + std::string(name) + "'";
    }
    // Short options can share a word, so the letter comes from optopt and not from the word: -hx
    // accepts h and then reports '-x'.
    return "unknown option '-" + std::string(1, static_cast<char>(short_name)) + "'";
}

// True only when the entire text is an unsigned decimal number that fits an int: "12" passes,
// while "", "12x", "-3" and "+3" fail. The sign test is needed because from_chars reads a minus
// sign. A false result may still have changed value, as "12x" stores 12, so callers must not use
// it then.
bool whole_number(std::string_view text, int &value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && !text.empty() &&
           text.front() != '-' && text.front() != '+';
}

// Splits at the first 'x', so 800x600 gives 800 and 600, while 800x600x2 fails because "600x2" is
// no number. On failure choice may already hold a new width; options_parse drops it by returning
// failure.
bool window_of(std::string_view text, window_choice &choice) {
    const std::size_t by = text.find('x');
    return by != std::string_view::npos && whole_number(text.substr(0, by), choice.width) &&
           whole_number(text.substr(by + 1), choice.height) &&
           choice.width >= kSmallestWindowWidth && choice.height >= kSmallestWindowHeight;
}

// The high scores' options with the others: one thing to do at a time.
std::optional<std::string> scores_clash(const options &chosen) {
    // A play_best of 0 means that option was not given, since accepted places start at 1. The
    // checks run in order and the first clash found is the one reported.
    const bool plays_back = !chosen.play_path.empty() || chosen.play_best != 0;
    if (chosen.scores && (plays_back || !chosen.record_path.empty() || chosen.no_scores)) {
        return "--scores only prints the table: it goes with no other option";
    }
    if (chosen.play_best != 0 && (!chosen.play_path.empty() || !chosen.record_path.empty())) {
        return "--play-best goes with neither --play nor --record";
    }
    if (chosen.no_scores && plays_back) {
        return "--no-scores goes with a game, not with --play or --play-best";
    }
    return std::nullopt;
}

} // namespace

// Each option's own value is checked as it is read, and the first bad one ends the parse. Rules
// between options wait until the loop is over, so their order on the command line does not matter.
options_result options_parse(int argc, const char *const argv[]) {
    options chosen;
    // getopt_long keeps its place in globals: every parse starts afresh, quietly.
    std::vector<char *> words;
    // getopt_long wants an array of non-const pointers ending in null, hence the copy and its
    // extra slot. The strings remain the caller's. Because the leading '+' stops words from being
    // reordered, an index into words is also right for argv, which the code below relies on.
    words.reserve(static_cast<std::size_t>(argc) + 1);
    for (int i = 0; i < argc; ++i) {
        words.push_back(const_cast<char *>(argv[i]));
    }
    words.push_back(nullptr);
    // Zero, unlike 1, makes glibc start over completely, dropping any half-read group of short
    // options from an earlier parse.
    optind = 0;
    opterr = 0;
    int window_options = 0;
    for (;;) {
        // The word about to be read must be noted before the call, which moves optind on; refusal
        // quotes from it. Before the first call optind is still 0, while reading starts at word 1.
        const int at = optind == 0 ? 1 : optind;
        const int found =
            getopt_long(argc, words.data(), kShortOptions, kLongOptions.data(), nullptr);
        if (found == -1) {
            break;
        }
        // Empty both for no value and for an empty one such as --play=, so --play-best tests
        // optarg itself.
        const std::string value = optarg != nullptr ? optarg : "";
        switch (found) {
        case '?':
            return failure(refusal(at < argc ? argv[at] : "", optopt));
        // The value is absent altogether, as when --scale is the last word: optopt then holds
        // kScale and the message is "--scale needs N".
        case ':': {
            const option *rule = long_option_with_value(optopt);
            const char *needed = optopt == kScale || optopt == kVolume ? " needs N"
                                 : optopt == kWindow                   ? " needs WxH"
                                                                       : " needs a FILE";
            return failure(std::string("--") + (rule != nullptr ? rule->name : "?") + needed);
        }
        case 'h':
            chosen.help = true;
            break;
        case kVersion:
            chosen.version = true;
            break;
        case 'f':
            // Both full-screen options set this flag; window.mode is what tells the desktop's
            // resolution from a changed video mode.
            chosen.fullscreen = 1;
            chosen.window.mode = window_mode::full_screen;
            // Counts uses, not different options, so even --scale 2 given twice is refused after
            // the loop.
            ++window_options;
            break;
        case kChangeMode:
            chosen.fullscreen = 1;
            chosen.window.mode = window_mode::nearest_mode;
            ++window_options;
            break;
        case kRecord:
        case kPlay:
            // An empty value, from --record= or an empty quoted word, does not count as missing
            // for getopt_long. Refusing it here lets an empty path mean "not given" everywhere
            // else.
            if (value.empty()) {
                return failure(std::string(found == kRecord ? "--record" : "--play") +
                               " needs a FILE");
            }
            (found == kRecord ? chosen.record_path : chosen.play_path) = value;
            break;
        case kForce:
            chosen.force = true;
            break;
        case kScale: {
            int scale = 0;
            // The range is checked before multiplying, which keeps the products small; --scale 2
            // gives 1280x960.
            if (!whole_number(value, scale) || scale < 1 || scale > kLargestScale) {
                return failure("--scale takes a whole number from 1 to " +
                               std::to_string(kLargestScale) + ", not '" + value + "'");
            }
            chosen.window.width = kPictureWidth * scale;
            chosen.window.height = kPictureHeight * scale;
            ++window_options;
            break;
        }
        case kWindow:
            if (!window_of(value, chosen.window)) {
                return failure("--window takes WIDTHxHEIGHT, at least " +
                               std::to_string(kSmallestWindowWidth) + "x" +
                               std::to_string(kSmallestWindowHeight) + ", not '" + value + "'");
            }
            ++window_options;
            break;
        case kScores:
            chosen.scores = true;
            break;
        case kNoScores:
            chosen.no_scores = true;
            break;
        case kPlayBest: {
            // The place may follow as a word of its own, --play-best 3, or be left out.
            int next = 0;
            // An optional value is picked up by getopt_long only when joined with '=', so the next
            // word is tried by hand. It is taken only if it is a number: --play-best --mute leaves
            // --mute to be parsed and uses place 1.
            const bool place_follows =
                optarg == nullptr && optind < argc && whole_number(argv[optind], next);
            // Stepping optind past the word consumes it; otherwise the next call would stop there
            // and the place would be refused as an unexpected argument.
            const std::string place = optarg != nullptr ? value
                                      : place_follows   ? argv[optind++]
                                                        : "1";
            // All three sources of the place meet the same check, so --play-best=, with its empty
            // value, and --play-best 0 are both refused.
            if (!whole_number(place, chosen.play_best) || chosen.play_best < 1 ||
                chosen.play_best > kBestPlaces) {
                return failure("--play-best takes a place from 1 to " +
                               std::to_string(kBestPlaces) + ", not '" + place + "'");
            }
            break;
        }
        case kMute:
            chosen.sound.muted = true;
            break;
        case kVolume:
            // No lower bound is tested because whole_number already refuses a minus sign; 0 is
            // accepted.
            if (!whole_number(value, chosen.sound.volume) || chosen.sound.volume > kLoudestVolume) {
                return failure("--volume takes a whole number from 0 to " +
                               std::to_string(kLoudestVolume) + ", not '" + value + "'");
            }
            break;
        default:
            break;
        }
    }
    // Parsing stops at the first plain word or after a bare "--", so anything left is refused, and
    // options behind it were not read. This comes before the help test: --help extra is an error.
    if (optind < argc) {
        return failure("unexpected argument '" + std::string(argv[optind]) + "'");
    }
    // Help and version skip the rules between options, so --help --force still prints the help. A
    // bad value has already failed inside the loop.
    if (chosen.help || chosen.version) {
        return {chosen, std::nullopt};
    }
    if (window_options > 1) {
        return failure("--scale, --window, --fullscreen and --change-mode: choose one");
    }
    if (!chosen.record_path.empty() && !chosen.play_path.empty()) {
        return failure("--record and --play do not go together");
    }
    // An empty record_path can only mean that --record was absent.
    if (chosen.force && chosen.record_path.empty()) {
        return failure("--force goes with --record");
    }
    if (const std::optional<std::string> clash = scores_clash(chosen)) {
        return failure(*clash);
    }
    return {chosen, std::nullopt};
}

// Places a relative path under the directory named by CIRKULON_CALLER_DIR: with /work there,
// games/a.rec becomes /work/games/a.rec. Absolute paths, and any path when the variable is unset
// or empty, come back unchanged. An empty path must stay empty, since run passes record_path
// through here even when nothing is to be recorded.
std::string options_caller_path(const std::string &path) {
    const char *caller = std::getenv("CIRKULON_CALLER_DIR");
    if (path.empty() || path.front() == '/' || caller == nullptr || *caller == '\0') {
        return path;
    }
    return std::string(caller) + "/" + path;
}

// Kept to one line without a newline, because failure puts it in parentheses at the end of every
// message.
std::string options_usage() {
    return "usage: cirkulon [-f|--fullscreen|--scale N|--window WxH|--change-mode] "
           "[--record FILE [--force] | --play FILE] [--mute] [--volume N] [-h|--help] "
           "[--version] [--scores | --play-best [N] | --no-scores]";
}

// The limits in this text are typed in, unlike those in the error messages, which come from the
// constants; a changed limit must be changed here by hand. The text ends with its own newline, as
// main prints it with fputs, which adds none.
std::string options_help() {
    return "Usage: cirkulon [OPTION]...\n"
           "A 3D brick-breaking game: keep the ball in play and knock every brick out of the\n"
           "round field. The red mother brick at the centre counts only once it stands alone.\n"
           "\n"
           "Options:\n"
           "  -f, --fullscreen  play in full screen at the desktop's resolution, the title\n"
           "                    screen too; the screen's video mode does not change\n"
           "      --scale N     a window N times 640x480 (N from 1 to 8)\n"
           "      --window WxH  a window of W by H pixels (at least 320x240); the picture\n"
           "                    keeps its 4:3 shape, with black bars beside or above it\n"
           "      --change-mode full screen at 640x480, changing the screen's video mode to\n"
           "                    the nearest one (the classic SDL 1.2 only)\n"
           "      --record FILE record the first game into FILE; an existing FILE is kept\n"
           "      --force       with --record: overwrite FILE if it exists\n"
           "      --play FILE   show a recorded game (no title screen); Esc stops it\n"
           "      --mute        start with the sound off (M turns it on)\n"
           "      --volume N    the sound's level, from 0 to 100 (100 at first)\n"
           "      --scores      print your ten best games, and where their recordings are\n"
           "      --play-best [N]  show the recording of your Nth best game (the best by\n"
           "                    default, N from 1 to 10); Esc stops it\n"
           "      --no-scores   play without reading or writing the high scores\n"
           "  -h, --help        print this help and exit\n"
           "      --version     print the version and exit\n"
           "\n"
           "Controls:\n"
           "  SPACE (release), or click START  start play on the title screen\n"
           "  Left, Right   turn the paddle around the ring\n"
           "  D             split: every ball gains a copy; at most 4096 balls are in play,\n"
           "                and a copy that would pass the limit is not made\n"
           "  F             pass-through: balls go through bricks (5 s)\n"
           "  G             speed: balls move faster (10 s)\n"
           "  H             inverted controls (10 s)\n"
           "  Up, Down      bigger or smaller paddle (10 s)\n"
           "  P, Pause      pause; press again to go on\n"
           "  M             sound off or on, in play, on the title screen and the game over\n"
           "  SPACE, Return, or a click  on the game over: back to the title, for a new game\n"
           "  Esc, or close the window   quit\n"
           "\n"
           "Each brick is worth 20 points. The game is over when the last ball is lost; it\n"
           "then prints the score and shows it until you go back to the title or quit.\n"
           "\n"
           "High scores: every game is recorded, and the ten best are kept with their\n"
           "recordings in $XDG_DATA_HOME/cirkulon/ (~/.local/share/cirkulon/ by default).\n";
}

} // namespace cirkulon
