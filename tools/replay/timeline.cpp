// timeline.cpp: reading and checking a replay timeline, every line before the first one runs.
#include "timeline.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace cirkulon::replay {

namespace {

// Held in 64 bits so that a number just past the 32-bit range can be compared with it before it is
// narrowed.
constexpr std::uint64_t kClockMax = std::numeric_limits<std::uint32_t>::max();

// One number a command takes: its name in messages and the values it may hold.
struct number_rule {
    // Both bounds are allowed values.
    const char *name;
    std::uint64_t min;
    std::uint64_t max;
};

// One row describes a command completely: reading, defaults, error texts and the start check all
// work from it. Numbers and defaults share the same slots, so STEP, the second number of clock,
// takes its default from defaults[1].
struct command_rule {
    const char *word;
    command_kind kind;
    int required; // numbers that must follow the word
    int optional; // numbers that may follow those
    std::array<number_rule, 3> numbers;
    std::uint32_t defaults[3]; // values of the optional numbers left out
    const char *usage;
    bool needs_start; // only after start: it touches the game
};

// Fills the slots a command doesn't use; the count check in read_command keeps them from being
// read.
constexpr number_rule kNone{"", 0, 0};
// SDLK_LAST is one past the last key symbol, hence the minus one.
constexpr number_rule kKeySym{"SYM", 0, SDLK_LAST - 1};
// The limits of this and the two below are those of the fields in SDL's mouse button event, so a
// value that passes fits without being cut.
constexpr number_rule kButton{"BUTTON", 0, std::numeric_limits<Uint8>::max()};
constexpr number_rule kMouseX{"X", 0, std::numeric_limits<Uint16>::max()};
constexpr number_rule kMouseY{"Y", 0, std::numeric_limits<Uint16>::max()};

// The array size must match the number of rows: with fewer rows, the rest would have a null word,
// which read_command would then compare with.
const std::array<command_rule, 9> kRules{{
    {"clock",
     command_kind::clock,
     1,
     1,
     {{{"T", 0, kClockMax}, {"STEP", 0, kClockMax}, kNone}},
     {0, 0, 0},
     "clock T [STEP]",
     false},
    {"start", command_kind::start, 0, 0, {{kNone, kNone, kNone}}, {0, 0, 0}, "start", false},
    {"keydown",
     command_kind::keydown,
     1,
     0,
     {{kKeySym, kNone, kNone}},
     {0, 0, 0},
     "keydown SYM",
     true},
    {"keyup", command_kind::keyup, 1, 0, {{kKeySym, kNone, kNone}}, {0, 0, 0}, "keyup SYM", true},
    {"mousedown",
     command_kind::mousedown,
     3,
     0,
     {{kButton, kMouseX, kMouseY}},
     {0, 0, 0},
     "mousedown BUTTON X Y",
     true},
    {"mouseup",
     command_kind::mouseup,
     3,
     0,
     {{kButton, kMouseX, kMouseY}},
     {0, 0, 0},
     "mouseup BUTTON X Y",
     true},
    {"closewindow",
     command_kind::closewindow,
     0,
     0,
     {{kNone, kNone, kNone}},
     {0, 0, 0},
     "closewindow",
     true},
    {"pass",
     command_kind::pass,
     0,
     1,
     {{{"N", 1, kClockMax}, kNone, kNone}},
     {1, 0, 0},
     "pass [N]",
     true},
    {"dump", command_kind::dump, 0, 0, {{kNone, kNone, kNone}}, {0, 0, 0}, "dump", true},
}};

// The words are views into the line, valid only while its text is neither changed nor freed.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t begin = line.find_first_not_of(" \t", at);
        if (begin == std::string_view::npos) {
            break;
        }
        // The last word has no blank after it; find_first_of then gives npos, which min brings
        // down to the end of the line.
        const std::size_t end = std::min(line.find_first_of(" \t", begin), line.size());
        words.push_back(line.substr(begin, end - begin));
        at = end;
    }
    return words;
}

// Decimal digits only: no sign, no spaces, no other base. Values past the rule's range are
// reported with the digits as written, however long.
std::optional<std::string> read_number(std::string_view word, const command_rule &rule,
                                       const number_rule &number, std::uint32_t &value) {
    const std::string where = std::string(rule.word) + " " + number.name + ": ";
    std::uint64_t parsed = 0;
    bool too_big = false;
    for (const char c : word) {
        if (c < '0' || c > '9') {
            return where + "\"" + std::string(word) + "\" is not a whole number";
        }
        // Adding stops once the value is too big, so parsed can't overflow however many digits
        // follow. The loop still checks the remaining characters, so a long number with a letter
        // in it is reported as not a number.
        if (!too_big) {
            parsed = parsed * 10 + static_cast<std::uint64_t>(c - '0');
            too_big = parsed > kClockMax;
        }
    }
    // For "pass 0" the minimum of 1 gives "pass N: 0 is out of range 1 to 4294967295". On a fault,
    // value is left untouched.
    if (too_big || parsed < number.min || parsed > number.max) {
        return where + std::string(word) + " is out of range " + std::to_string(number.min) +
               " to " + std::to_string(number.max);
    }
    value = static_cast<std::uint32_t>(parsed);
    return std::nullopt;
}

// The command of one line, or what is wrong with it.
std::optional<std::string> read_command(const std::vector<std::string_view> &words, int line,
                                        command &out) {
    // The line must have at least one word, which parse_timeline sees to by skipping blank lines
    // first.
    const command_rule *rule = nullptr;
    for (const command_rule &candidate : kRules) {
        if (words[0] == candidate.word) {
            rule = &candidate;
        }
    }
    if (rule == nullptr) {
        return "unknown command \"" + std::string(words[0]) + "\"";
    }
    const int given = static_cast<int>(words.size()) - 1;
    if (given < rule->required) {
        return std::string("missing words: ") + rule->usage;
    }
    if (given > rule->required + rule->optional) {
        return std::string("extra words: ") + rule->usage;
    }
    // Defaults go in first and the numbers given then overwrite them from the left: "pass" keeps
    // 1, "pass 5" holds 5.
    out = command{rule->kind, line, {rule->defaults[0], rule->defaults[1], rule->defaults[2]}};
    for (int i = 0; i < given; ++i) {
        if (auto fault = read_number(words[static_cast<std::size_t>(i) + 1], *rule,
                                     rule->numbers[static_cast<std::size_t>(i)], out.numbers[i])) {
            return fault;
        }
    }
    return std::nullopt;
}

bool needs_start(command_kind kind) {
    for (const command_rule &rule : kRules) {
        if (rule.kind == kind) {
            return rule.needs_start;
        }
    }
    return false;
}

} // namespace

timeline parse_timeline(std::istream &in) {
    timeline result;
    std::string text;
    int line = 0;
    int start_line = 0;
    // Drops the commands read so far, so a timeline with an error never carries any that could be
    // run.
    const auto fail = [&result](int at, std::string message) {
        result.commands.clear();
        result.error = timeline_error{at, std::move(message)};
        return result;
    };
    while (std::getline(in, text)) {
        ++line;
        // A line ending in CR LF leaves the CR behind, and as split_words parts only at blanks and
        // tabs, "start" would otherwise become an unknown command.
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        const std::vector<std::string_view> words = split_words(text);
        // Only a # that begins the first word makes a comment; after a command it counts as an
        // extra word. Skipped lines are still numbered.
        if (words.empty() || words[0].front() == '#') {
            continue;
        }
        command next{};
        if (auto fault = read_command(words, line, next)) {
            return fail(line, *fault);
        }
        // Lines count from 1, so a start_line of 0 means that start hasn't been seen.
        if (next.kind == command_kind::start) {
            if (start_line != 0) {
                return fail(line, "start again: the game already started at line " +
                                      std::to_string(start_line));
            }
            start_line = line;
        } else if (needs_start(next.kind) && start_line == 0) {
            return fail(line, std::string(words[0]) + " before start");
        }
        // Of the commands other than start, only clock gets here before start, so the clock can be
        // set before the game begins.
        result.commands.push_back(next);
    }
    if (start_line == 0) {
        // Reported at the last line, where the reading stopped (line 1 for an empty timeline).
        return fail(std::max(line, 1), "the timeline ends without start");
    }
    return result;
}

} // namespace cirkulon::replay
