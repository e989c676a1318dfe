// options.cpp: the command line's table of options, reading it, and the texts that explain it.
#include "programs/options.hpp"

#include "platform/platform_env.hpp"
#include "scores/scores.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>
#include <vector>

namespace cirkulon {

// Turns the command line into a checked set of options, and writes the usage line and the help
// from the same table, kRules. options_parse builds getopt_long's rules from that table, then
// matches each value getopt_long returns to its table row and calls the row's setter. A setter
// writes into option_reading and returns nothing, or the words of its complaint. The first
// complaint ends the parse. Options that clash are looked for only after the last word is read, so
// their order on the line does not matter. The parse works through getopt's global variables, so
// two parses must not overlap.
struct option_reading {
    options chosen;
    int window_options = 0; // how many of the options that choose the window were given
};

namespace {

using value_fault = std::optional<std::string>; // what an option's setter found wrong

constexpr int kBestPlaces = static_cast<int>(kScoresKept); // --play-best's places: the table's

// getopt_long's values for the options without a short name: above every character.
constexpr int kFirstLongOnly = 256;

// The help's columns: each option's words start at the one, and no line is longer than the other.
constexpr std::size_t kHelpWordsColumn = 20;
constexpr std::size_t kHelpWidth = 79;

// The number must fill the whole text: "12x" stops from_chars early and fails, as do an empty text
// and a number too big for an int. A minus sign needs its own test, because from_chars accepts
// one. The value can be changed even when the answer is false: "12x" leaves 12 in it.
bool whole_number(std::string_view text, int &value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && !text.empty() &&
           text.front() != '-' && text.front() != '+';
}

// "800x600" is cut at the first x into 800 and 600. "800x600x2" fails, as its second half is no
// whole number. The width is stored before the height is read, so a refused text can leave the
// choice half changed; options_parse then drops all it has read.
bool window_of(std::string_view text, window_choice &choice) {
    const std::size_t by = text.find('x');
    // The test for a missing x has to come first: with none, by + 1 wraps round to 0, and "800"
    // would be read as both the width and the height.
    return by != std::string_view::npos && whole_number(text.substr(0, by), choice.width) &&
           whole_number(text.substr(by + 1), choice.height) &&
           choice.width >= kSmallestWindowWidth && choice.height >= kSmallestWindowHeight;
}

// What each option sets. --scale, --window, --fullscreen and --change-mode each choose the
// window, and are counted: only one of them may be given.

value_fault set_help(option_reading &reading, const char * /*value*/) {
    reading.chosen.help = true;
    return std::nullopt;
}

value_fault set_version(option_reading &reading, const char * /*value*/) {
    reading.chosen.version = true;
    return std::nullopt;
}

value_fault set_full_screen(option_reading &reading, const char * /*value*/) {
    reading.chosen.window.mode = window_mode::full_screen;
    // Repeats count too: --fullscreen given twice makes 2, and options_parse refuses it just as it
    // refuses two different window options.
    ++reading.window_options;
    return std::nullopt;
}

value_fault set_scale(option_reading &reading, const char *value) {
    // Read into a local, so that the range is checked before the multiplication. With the 640x480
    // picture, a scale of 2 asks for a window of 1280x960.
    int scale = 0;
    if (!whole_number(value, scale) || scale < 1 || scale > kLargestScale) {
        return "takes a whole number from 1 to " + std::to_string(kLargestScale) + ", not '" +
               value + "'";
    }
    reading.chosen.window.width = kPictureWidth * scale;
    reading.chosen.window.height = kPictureHeight * scale;
    ++reading.window_options;
    return std::nullopt;
}

value_fault set_window(option_reading &reading, const char *value) {
    if (!window_of(value, reading.chosen.window)) {
        return "takes WIDTHxHEIGHT, at least " + std::to_string(kSmallestWindowWidth) + "x" +
               std::to_string(kSmallestWindowHeight) + ", not '" + value + "'";
    }
    ++reading.window_options;
    return std::nullopt;
}

value_fault set_nearest_mode(option_reading &reading, const char * /*value*/) {
    reading.chosen.window.mode = window_mode::nearest_mode;
    ++reading.window_options;
    return std::nullopt;
}

// --record= and --play= name no file.
value_fault set_path(std::string &path, const char *value) {
    // An empty path in the options means that the option was not given, so an empty FILE is
    // refused here; stored, --record= would quietly record nothing. The value is not null, since
    // both options that come here require one.
    if (*value == '\0') {
        return "needs a FILE";
    }
    path = value;
    return std::nullopt;
}

value_fault set_renderer(option_reading &reading, const char *value) {
    const std::optional<renderer_kind> kind = renderer_named(value);
    if (!kind) {
        return std::string("takes classic or shader, not '") + value + "'";
    }
    reading.chosen.renderer = *kind;
    return std::nullopt;
}

value_fault set_record(option_reading &reading, const char *value) {
    // Given twice, the last FILE stands: unlike the window options, repeats are not counted.
    return set_path(reading.chosen.record_path, value);
}

value_fault set_force(option_reading &reading, const char * /*value*/) {
    reading.chosen.force = true;
    return std::nullopt;
}

value_fault set_play(option_reading &reading, const char *value) {
    return set_path(reading.chosen.play_path, value);
}

value_fault set_mute(option_reading &reading, const char * /*value*/) {
    reading.chosen.sound.muted = true;
    return std::nullopt;
}

value_fault set_volume(option_reading &reading, const char *value) {
    // The level is read straight into the options, and only the top needs a test of its own, since
    // whole_number has already refused a minus sign. 0 is a valid level.
    if (!whole_number(value, reading.chosen.sound.volume) ||
        reading.chosen.sound.volume > kLoudestVolume) {
        return "takes a whole number from 0 to " + std::to_string(kLoudestVolume) + ", not '" +
               value + "'";
    }
    return std::nullopt;
}

value_fault set_print_scores(option_reading &reading, const char * /*value*/) {
    reading.chosen.print_scores = true;
    return std::nullopt;
}

// With no place, the best game.
value_fault set_play_best(option_reading &reading, const char *value) {
    // The default is a text, not a number, so that it passes through the same check as a typed
    // place.
    const char *place = value != nullptr ? value : "1";
    int &best = reading.chosen.play_best;
    // Places start at 1 because 0 in play_best means that no recording was asked for; a typed 0 is
    // refused, not taken for that.
    if (!whole_number(place, best) || best < 1 || best > kBestPlaces) {
        return "takes a place from 1 to " + std::to_string(kBestPlaces) + ", not '" + place + "'";
    }
    return std::nullopt;
}

value_fault set_no_scores(option_reading &reading, const char * /*value*/) {
    reading.chosen.no_scores = true;
    return std::nullopt;
}

// The order of the rows matters. It is the order of the usage line and the help, and a row's index
// gives the getopt value of an option without a letter. A row marked choice or with_previous
// attaches to the row above it, so the first row must be own. The limits named in the help words
// are plain text, while the setters test constants: change the two together.
constexpr auto kRules = std::to_array<option_rule>({
    {.name = "fullscreen",
     .short_name = 'f',
     .help = "play in full screen at the desktop's resolution, the title screen too; the "
             "screen's video mode does not change",
     .set = set_full_screen},
    {.name = "scale",
     .value = "N",
     .place = usage_place::choice,
     .help = "a window N times 640x480 (N from 1 to 8)",
     .set = set_scale},
    {.name = "window",
     .value = "WxH",
     .place = usage_place::choice,
     .help = "a window of W by H pixels (at least 320x240); the picture keeps its 4:3 shape, "
             "with black bars beside or above it",
     .set = set_window},
    {.name = "change-mode",
     .place = usage_place::choice,
     .help = "full screen at 640x480, changing the screen's video mode to the nearest one (the "
             "classic SDL 1.2 only)",
     .set = set_nearest_mode},
    {.name = "renderer",
     .value = "NAME",
     .help = "how play is drawn: classic (the default), or shader, with OpenGL 2.0 shaders, "
             "faster with many balls; without them, the classic",
     .set = set_renderer},
    {.name = "record",
     .value = "FILE",
     .help = "record the first game into FILE; an existing FILE is kept",
     .set = set_record},
    {.name = "force",
     .place = usage_place::with_previous,
     .help = "with --record: overwrite FILE if it exists",
     .set = set_force},
    {.name = "play",
     .value = "FILE",
     .place = usage_place::choice,
     .help = "show a recorded game (no title screen); Esc stops it",
     .set = set_play},
    {.name = "mute", .help = "start with the sound off (M turns it on)", .set = set_mute},
    {.name = "volume",
     .value = "N",
     .help = "the sound's level, from 0 to 100 (100 at first)",
     .set = set_volume},
    {.name = "scores",
     .help = "print your ten best games, and where their recordings are",
     .set = set_print_scores},
    {.name = "play-best",
     .value = "N",
     .value_optional = true,
     .place = usage_place::choice,
     .help = "show the recording of your Nth best game (the best by default, N from 1 to 10); "
             "Esc stops it",
     .set = set_play_best},
    {.name = "no-scores",
     .place = usage_place::choice,
     .help = "play without reading or writing the high scores",
     .set = set_no_scores},
    {.name = "help", .short_name = 'h', .help = "print this help and exit", .set = set_help},
    {.name = "version", .help = "print the version and exit", .set = set_version},
});

// getopt_long's rules, made from the table.
struct getopt_rules {
    std::string short_options;
    // The entries point at the names in kRules, which last as long as the program, so the rules
    // can be returned and moved freely.
    std::vector<option> long_options;
};

// A long option's value is its short name, or its place in the table above every character.
int getopt_value(std::size_t index) {
    // For example, fullscreen gives 'f', while scale, at index 1, gives 257. rule_of_getopt_value
    // turns these back into rows, so the two must change together.
    const char short_name = kRules[index].short_name;
    return short_name != '\0' ? short_name : kFirstLongOnly + static_cast<int>(index);
}

getopt_rules getopt_rules_of_table() {
    // The leading '+' stops at the first word that is no option, which is then refused; the
    // ':' tells a missing value apart from an unknown option.
    getopt_rules rules{"+:", {}};
    for (std::size_t i = 0; i < kRules.size(); ++i) {
        const option_rule &rule = kRules[i];
        // getopt's three constants are 0 for no value, 1 for a required one and 2 for an optional
        // one; the short options below use them as a count of colons.
        const int has_arg = rule.value == nullptr ? no_argument
                            : rule.value_optional ? optional_argument
                                                  : required_argument;
        // The null third member makes getopt_long return the value, instead of storing it through
        // a pointer and returning 0.
        rules.long_options.push_back({rule.name, has_arg, nullptr, getopt_value(i)});
        if (rule.short_name != '\0') {
            rules.short_options += rule.short_name;
            // In the short options, one colon after a letter means a required value and two an
            // optional one. Neither f nor h takes a value, so the table yields "+:fh".
            rules.short_options.append(static_cast<std::size_t>(has_arg), ':');
        }
    }
    // getopt_long is given no length: it stops at this entry of zeros.
    rules.long_options.push_back({nullptr, 0, nullptr, 0});
    return rules;
}

// The rule of a value that getopt_long returned: every value but -1, '?' and ':' is the table's.
const option_rule &rule_of_getopt_value(int value) {
    if (value >= kFirstLongOnly) {
        return kRules[static_cast<std::size_t>(value - kFirstLongOnly)];
    }
    // The search is expected to succeed, and its result is used without a test for the end. The
    // value must therefore be a letter from the table, which is why options_parse deals with -1
    // and '?' first and passes optopt in place of ':'.
    return *std::find_if(kRules.begin(), kRules.end(),
                         [value](const option_rule &rule) { return rule.short_name == value; });
}

// How an option is written with its value: "--scale N", "--play-best [N]".
std::string written(const option_rule &rule) {
    std::string words = std::string("--") + rule.name;
    if (rule.value != nullptr) {
        words += rule.value_optional ? std::string(" [") + rule.value + "]"
                                     : std::string(" ") + rule.value;
    }
    return words;
}

// A missing value by its name: a word (FILE) takes an article, a formula (N, WxH) none.
std::string missing_value(std::string_view value) {
    // FILE and NAME become "a FILE" and "a NAME"; N is too short to be a word, and WxH has a small
    // letter. The cast inside is needed because isupper is undefined for a negative char.
    const bool word = value.size() > 1 && std::all_of(value.begin(), value.end(), [](char c) {
                          return std::isupper(static_cast<unsigned char>(c)) != 0;
                      });
    return word ? "a " + std::string(value) : std::string(value);
}

// Whatever was read before the failure is dropped: the caller gets default options along with the
// error.
options_result failure(const std::string &reason) {
    return {options{}, "cirkulon: " + reason + " (" + options_usage() + ")"};
}

// What getopt_long refused, in the words of the word the player typed.
std::string refusal(std::string_view word, int short_name) {
    // The name is cut at '=', so "--mute=1" is looked up as "--mute". Finding it in the table
    // means that the option exists and its value was what getopt_long refused.
    if (word.substr(0, 2) == "--") {
        const std::string_view name = word.substr(0, word.find('='));
        for (const option_rule &rule : kRules) {
            if (name.substr(2) == rule.name) {
                return std::string(name) + " takes no value";
            }
        }
        return "unknown option '" + std::string(name) + "'";
    }
    // Letters can be grouped, so the word alone does not tell which was refused: in "-fz" it is
    // the z, which getopt leaves in optopt.
    return "unknown option '-" + std::string(1, static_cast<char>(short_name)) + "'";
}

// The high scores' options with the others: one thing to do at a time.
std::optional<std::string> scores_clash(const options &chosen) {
    const bool plays_back = !chosen.play_path.empty() || chosen.play_best != 0;
    if (chosen.print_scores && (plays_back || !chosen.record_path.empty() || chosen.no_scores)) {
        return "--scores only prints the table: it goes with no other option";
    }
    if (chosen.play_best != 0 && (!chosen.play_path.empty() || !chosen.record_path.empty())) {
        return "--play-best goes with neither --play nor --record";
    }
    // --no-scores with --record passes: that is still a game being played.
    if (chosen.no_scores && plays_back) {
        return "--no-scores goes with a game, not with --play or --play-best";
    }
    return std::nullopt;
}

// An option's words in --help, wrapped, each line after the first under the first's words.
void add_help_words(std::string &help, std::string line, std::string_view words) {
    // A name that reaches the words' column is set apart from them by two spaces.
    line.resize(line.size() < kHelpWordsColumn ? kHelpWordsColumn : line.size() + 2, ' ');
    bool first_word = true;
    while (!words.empty()) {
        const std::size_t space = words.find(' ');
        const std::string_view word = words.substr(0, space);
        words = space == std::string_view::npos ? std::string_view{} : words.substr(space + 1);
        // The 1 is the space before the word: a line of 70 characters still takes a word of 8,
        // making 79. A word that starts a line stays there, however long it is.
        if (!first_word && line.size() + 1 + word.size() > kHelpWidth) {
            help += line + "\n";
            line.assign(kHelpWordsColumn, ' ');
            first_word = true;
        }
        line += first_word ? "" : " ";
        line += word;
        first_word = false;
    }
    help += line + "\n";
}

} // namespace

std::span<const option_rule> options_table() {
    return kRules;
}

options_result options_parse(int argc, const char *const argv[]) {
    const getopt_rules rules = getopt_rules_of_table();
    option_reading reading;
    // getopt_long keeps its place in globals: every parse starts afresh, quietly.
    std::vector<char *> words;
    words.reserve(static_cast<std::size_t>(argc) + 1);
    for (int i = 0; i < argc; ++i) {
        // getopt_long's signature wants pointers to plain char, hence the cast. Only the pointers
        // are copied, not the texts, so optarg and the setters' values point into the caller's
        // argv.
        words.push_back(const_cast<char *>(argv[i]));
    }
    words.push_back(nullptr);
    // In glibc, 0 rather than 1 makes getopt_long start over and forget any place it kept inside a
    // group of short options.
    optind = 0;
    opterr = 0;
    for (;;) {
        // Noted before the call, because getopt_long may step past a word that it refuses, and
        // refusal needs that word. At 0 the scan has not begun, and the first word to read is 1.
        const int at = optind == 0 ? 1 : optind;
        const int found = getopt_long(argc, words.data(), rules.short_options.c_str(),
                                      rules.long_options.data(), nullptr);
        if (found == -1) {
            break;
        }
        if (found == '?') {
            return failure(refusal(at < argc ? argv[at] : "", optopt));
        }
        // When a value is missing, getopt_long returns ':' and leaves the option's own value in
        // optopt.
        const option_rule &rule = rule_of_getopt_value(found == ':' ? optopt : found);
        const std::string name = std::string("--") + rule.name;
        if (found == ':') {
            return failure(name + " needs " + missing_value(rule.value));
        }
        // A value that may be left out may also follow as a word of its own, --play-best 3.
        const char *value = optarg;
        int number = 0;
        // getopt_long gives an optional value only when it is joined on, as in --play-best=3. The
        // next word is taken only if it is a whole number, so "--play-best --mute" leaves --mute
        // to be read as an option. A number out of range, such as 99, is taken too, and the setter
        // then refuses it.
        if (rule.value_optional && value == nullptr && optind < argc &&
            whole_number(argv[optind], number)) {
            // Moving optind past the word keeps getopt_long from meeting it next and stopping
            // there, as it does at a word that is no option.
            value = argv[optind++];
        }
        if (const value_fault fault = rule.set(reading, value)) {
            return failure(name + " " + *fault);
        }
    }
    const options &chosen = reading.chosen;
    // The loop also ends at the first word that is not an option, or after "--"; any word still
    // left is refused.
    if (optind < argc) {
        return failure("unexpected argument '" + std::string(argv[optind]) + "'");
    }
    // Help and version come before the checks for clashes, so "--help --force" prints the help. A
    // bad option anywhere on the line has already failed by now, even after --help.
    if (chosen.help || chosen.version) {
        return {chosen, std::nullopt};
    }
    if (reading.window_options > 1) {
        return failure("--scale, --window, --fullscreen and --change-mode: choose one");
    }
    if (!chosen.record_path.empty() && !chosen.play_path.empty()) {
        return failure("--record and --play do not go together");
    }
    if (chosen.force && chosen.record_path.empty()) {
        return failure("--force goes with --record");
    }
    if (const std::optional<std::string> clash = scores_clash(chosen)) {
        return failure(*clash);
    }
    return {chosen, std::nullopt};
}

std::string options_caller_path(const std::string &path) {
    const std::optional<std::string> caller = platform_env_get("CIRKULON_CALLER_DIR");
    // An empty path must stay empty, since it means no file: joined to the directory, it would
    // look like a recording that was asked for. With "/games" as the caller's directory, "a.rec"
    // becomes "/games/a.rec".
    if (path.empty() || path.front() == '/' || !caller || caller->empty()) {
        return path;
    }
    return *caller + "/" + path;
}

std::string options_usage() {
    std::string usage = "usage: cirkulon";
    for (const option_rule &rule : kRules) {
        const std::string words = rule.short_name != '\0'
                                      ? std::string("-") + rule.short_name + "|" + written(rule)
                                      : written(rule);
        switch (rule.place) {
        case usage_place::own:
            // Each own option closes the bracket before it and opens the next; the first has none
            // to close, and the last is closed at the return. The first is known by its address,
            // so the loop must go by reference. The result begins "[-f|--fullscreen | --scale N".
            usage += (&rule == kRules.data() ? " [" : "] [") + words;
            break;
        case usage_place::choice:
            usage += " | " + words;
            break;
        case usage_place::with_previous:
            usage += " [" + words + "]";
            break;
        }
    }
    return usage + "]";
}

std::string options_help() {
    std::string help =
        "Usage: cirkulon [OPTION]...\n"
        "A 3D brick-breaking game: keep the ball in play and knock every brick out of the\n"
        "round field. The red mother brick at the centre counts only once it stands alone.\n"
        "\n"
        "Options:\n";
    for (const option_rule &rule : kRules) {
        // Six spaces are as wide as "  -f, ", so the long names line up whether or not an option
        // has a letter.
        const std::string name = rule.short_name != '\0'
                                     ? std::string("  -") + rule.short_name + ", "
                                     : std::string(6, ' ');
        // "--change-mode" with its indent is 19 characters, so its words start at column 20.
        // "--renderer NAME" makes 21, so its first line of words starts at 23 and the later ones
        // at 20.
        add_help_words(help, name + written(rule), rule.help);
    }
    // The controls and the limits in this part are fixed text, not made from the table, so a
    // change to a key or a duration has to be repeated here by hand.
    return help +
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
