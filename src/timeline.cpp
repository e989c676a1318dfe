// timeline.cpp: reading a timeline, every line checked before the first one runs, and writing one.
#include "timeline.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <streambuf>
#include <string_view>

namespace cirkulon {

namespace {

constexpr std::uint64_t kClockMax = std::numeric_limits<std::uint32_t>::max();

// A word quoted in a message is cut to this many characters: a damaged file can hold anything.
constexpr std::size_t kQuotedWordLimit = 40;

// One number a command takes: its name in messages and the values it may hold.
struct number_rule {
    const char *name;
    std::uint64_t min;
    std::uint64_t max;
};

enum class argument_form {
    numbers, // whole numbers, as the rule's number rules say
    ending,  // one word: how the game ended
    json,    // one word: a JSON object, kept as written
};

struct command_rule {
    const char *word;
    timeline_kind kind;
    int required; // words that must follow the command's word
    int optional; // numbers that may follow those
    std::array<number_rule, 3> numbers;
    std::array<std::uint32_t, 3> defaults; // values of the optional numbers left out
    const char *usage;
    bool needs_start; // only after start: it touches the game
    argument_form form = argument_form::numbers;
};

constexpr number_rule kNone{"", 0, 0};
constexpr number_rule kKeySym{"SYM", 0, SDLK_LAST - 1};
constexpr number_rule kButton{"BUTTON", 0, std::numeric_limits<Uint8>::max()};
constexpr number_rule kMouseX{"X", 0, std::numeric_limits<Uint16>::max()};
constexpr number_rule kMouseY{"Y", 0, std::numeric_limits<Uint16>::max()};
constexpr number_rule kEventType{"TYPE", 0, SDL_NUMEVENTS - 1};
constexpr number_rule kGain{"GAIN", 0, std::numeric_limits<Uint8>::max()};
constexpr number_rule kAppState{"STATE", 0, std::numeric_limits<Uint8>::max()};
constexpr number_rule kClockValue{"V", 0, kClockMax};
constexpr number_rule kReadings{"N", 1, kClockMax};

constexpr std::array<const char *, 4> kEndingWords{"escape", "window", "lost", "failed"};

constexpr std::array<command_rule, 14> kRules{{
    {"clock",
     timeline_kind::clock,
     1,
     1,
     {{{"T", 0, kClockMax}, {"STEP", 0, kClockMax}, kNone}},
     {0, 0, 0},
     "clock T [STEP]",
     false},
    {"start", timeline_kind::start, 0, 0, {{kNone, kNone, kNone}}, {0, 0, 0}, "start", false},
    {"keydown",
     timeline_kind::keydown,
     1,
     0,
     {{kKeySym, kNone, kNone}},
     {0, 0, 0},
     "keydown SYM",
     true},
    {"keyup", timeline_kind::keyup, 1, 0, {{kKeySym, kNone, kNone}}, {0, 0, 0}, "keyup SYM", true},
    {"mousedown",
     timeline_kind::mousedown,
     3,
     0,
     {{kButton, kMouseX, kMouseY}},
     {0, 0, 0},
     "mousedown BUTTON X Y",
     true},
    {"mouseup",
     timeline_kind::mouseup,
     3,
     0,
     {{kButton, kMouseX, kMouseY}},
     {0, 0, 0},
     "mouseup BUTTON X Y",
     true},
    {"closewindow",
     timeline_kind::closewindow,
     0,
     0,
     {{kNone, kNone, kNone}},
     {0, 0, 0},
     "closewindow",
     true},
    // Recordings made before the activation had a line of its own hold a bare event 1: it
    // queues an activation with gain 0 and state 0, which pauses nothing, as those games did
    // not pause by themselves either.
    {"event",
     timeline_kind::event,
     1,
     0,
     {{kEventType, kNone, kNone}},
     {0, 0, 0},
     "event TYPE",
     true},
    {"active",
     timeline_kind::active,
     2,
     0,
     {{kGain, kAppState, kNone}},
     {0, 0, 0},
     "active GAIN STATE",
     true},
    // Before start too: the start-up itself reads the clock.
    {"reads",
     timeline_kind::reads,
     1,
     1,
     {{kClockValue, kReadings, kNone}},
     {0, 1, 0},
     "reads V [N]",
     false},
    {"pass",
     timeline_kind::pass,
     0,
     1,
     {{{"N", 1, kClockMax}, kNone, kNone}},
     {1, 0, 0},
     "pass [N]",
     true},
    {"dump", timeline_kind::dump, 0, 0, {{kNone, kNone, kNone}}, {0, 0, 0}, "dump", true},
    {"end",
     timeline_kind::end,
     1,
     0,
     {{kNone, kNone, kNone}},
     {0, 0, 0},
     "end escape|window|lost|failed",
     true,
     argument_form::ending},
    {"state",
     timeline_kind::state,
     1,
     0,
     {{kNone, kNone, kNone}},
     {0, 0, 0},
     "state JSON",
     true,
     argument_form::json},
}};

// The rules stand in the order of the kinds, so a kind finds its rule at once: the recorder
// writes a line or two every pass.
constexpr bool rules_in_kind_order() {
    for (std::size_t i = 0; i < kRules.size(); ++i) {
        if (kRules[i].kind != static_cast<timeline_kind>(i)) {
            return false;
        }
    }
    return true;
}

static_assert(rules_in_kind_order(), "kRules must list the commands in timeline_kind's order");

const command_rule &rule_of(timeline_kind kind) {
    return kRules[static_cast<std::size_t>(kind)];
}

// A command takes at most three words after its own; one more shows that a line has extra
// words. Past that the words are not kept: a long line of short words would need far more
// memory for them than the line itself takes.
constexpr std::size_t kWordsKept = 5;

std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size() && words.size() < kWordsKept) {
        const std::size_t begin = line.find_first_not_of(" \t", at);
        if (begin == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find_first_of(" \t", begin), line.size());
        words.push_back(line.substr(begin, end - begin));
        at = end;
    }
    return words;
}

// A word as a message shows it: bytes that are not printable as \xNN, and a long word cut short.
std::string quoted(std::string_view word) {
    std::string shown = "\"";
    for (std::size_t i = 0; i < word.size() && i < kQuotedWordLimit; ++i) {
        const auto byte = static_cast<unsigned char>(word[i]);
        if (byte < 0x20 || byte >= 0x7f || byte == '"' || byte == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += static_cast<char>(byte);
        }
    }
    if (word.size() > kQuotedWordLimit) {
        shown += "...";
    }
    return shown + "\"";
}

// Decimal digits only: no sign, no spaces, no other base. Values past the rule's range are
// reported with the digits as written, cut short when they are very long.
std::optional<std::string> read_number(std::string_view word, const command_rule &rule,
                                       const number_rule &number, std::uint32_t &value) {
    const std::string where = std::string(rule.word) + " " + number.name + ": ";
    std::uint64_t parsed = 0;
    bool too_big = false;
    for (const char c : word) {
        if (c < '0' || c > '9') {
            return where + quoted(word) + " is not a whole number";
        }
        if (!too_big) {
            parsed = parsed * 10 + static_cast<std::uint64_t>(c - '0');
            too_big = parsed > kClockMax;
        }
    }
    if (too_big || parsed < number.min || parsed > number.max) {
        const std::string shown = word.size() > kQuotedWordLimit
                                      ? std::string(word.substr(0, kQuotedWordLimit)) + "..."
                                      : std::string(word);
        return where + shown + " is out of range " + std::to_string(number.min) + " to " +
               std::to_string(number.max);
    }
    value = static_cast<std::uint32_t>(parsed);
    return std::nullopt;
}

std::optional<std::string> read_ending(std::string_view word, std::uint32_t &value) {
    for (std::size_t i = 0; i < kEndingWords.size(); ++i) {
        if (word == kEndingWords[i]) {
            value = static_cast<std::uint32_t>(i);
            return std::nullopt;
        }
    }
    return "end: " + quoted(word) + " is not one of escape, window, lost, failed";
}

// The command of one line, or what is wrong with it. A state line's JSON goes to json.
std::optional<std::string> read_command(const std::vector<std::string_view> &words, int line,
                                        timeline_command &out, std::string_view &json) {
    const auto rule = std::find_if(kRules.begin(), kRules.end(),
                                   [&words](const command_rule &r) { return words[0] == r.word; });
    if (rule == kRules.end()) {
        return "unknown command " + quoted(words[0]);
    }
    const int given = static_cast<int>(words.size()) - 1;
    if (given < rule->required) {
        return std::string("missing words: ") + rule->usage;
    }
    if (given > rule->required + rule->optional) {
        return std::string("extra words: ") + rule->usage;
    }
    out = timeline_command{
        rule->kind, line, {rule->defaults[0], rule->defaults[1], rule->defaults[2]}};
    switch (rule->form) {
    case argument_form::ending:
        return read_ending(words[1], out.numbers[0]);
    case argument_form::json:
        if (words[1].front() != '{' || words[1].back() != '}') {
            return "state: the state is not a JSON object";
        }
        json = words[1];
        return std::nullopt;
    case argument_form::numbers:
        break;
    }
    for (int i = 0; i < given; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (auto fault = read_number(words[at + 1], *rule, rule->numbers[at], out.numbers[i])) {
            return fault;
        }
    }
    return std::nullopt;
}

// One line of at most kTimelineLineLimit characters, without its newline (nor a carriage return
// before it). False at the end of the text; too_long when the line goes on past the limit.
bool read_line(std::istream &in, std::string &text, bool &too_long) {
    text.clear();
    too_long = false;
    std::streambuf *source = in.rdbuf();
    if (source == nullptr) {
        return false;
    }
    bool any = false;
    for (;;) {
        const int c = source->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            break;
        }
        any = true;
        if (c == '\n') {
            break;
        }
        if (text.size() == kTimelineLineLimit) {
            too_long = true;
            return true;
        }
        text += static_cast<char>(c);
    }
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    return any;
}

// The bytes of a file descriptor for timeline_parse. A read error ends the text and is kept
// here, where a file stream's buffer would throw it out of the middle of the reading.
class descriptor_source : public std::streambuf {
  public:
    explicit descriptor_source(int fd) : fd_(fd) {}

    int error() const { return error_; }

  protected:
    int_type underflow() override {
        while (error_ == 0) {
            const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
            if (got > 0) {
                setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
                return traits_type::to_int_type(buffer_[0]);
            }
            if (got == 0) {
                break;
            }
            if (errno != EINTR) {
                error_ = errno;
            }
        }
        return traits_type::eof();
    }

  private:
    int fd_;
    int error_ = 0;
    std::array<char, 64 * 1024> buffer_{};
};

timeline file_error(const std::string &message) {
    timeline result;
    result.error = timeline_error{0, message};
    return result;
}

} // namespace

timeline timeline_parse(std::istream &in) {
    timeline result;
    std::string text;
    int line = 0;
    int start_line = 0;
    int end_line = 0; // the recording's end line, after which only its state may stand
    bool state_allowed = false;
    const auto fail = [&result](int at, std::string message) {
        result.commands.clear();
        result.state.clear();
        result.error = timeline_error{at, std::move(message)};
        return result;
    };
    bool too_long = false;
    while (read_line(in, text, too_long)) {
        ++line;
        if (too_long) {
            return fail(line, "longer than " + std::to_string(kTimelineLineLimit) + " characters");
        }
        const std::vector<std::string_view> words = split_words(text);
        if (words.empty() || words[0].front() == '#') {
            continue;
        }
        timeline_command next{};
        std::string_view json;
        if (auto fault = read_command(words, line, next, json)) {
            return fail(line, *fault);
        }
        const command_rule &rule = rule_of(next.kind);
        if (next.kind == timeline_kind::state && !state_allowed) {
            return fail(line, end_line == 0 ? "state without end: it follows the end line"
                                            : "state again: the recording's end is at line " +
                                                  std::to_string(end_line));
        }
        if (end_line != 0 && next.kind != timeline_kind::state) {
            return fail(line, std::string(words[0]) + " after the recording's end at line " +
                                  std::to_string(end_line));
        }
        if (next.kind == timeline_kind::start) {
            if (start_line != 0) {
                return fail(line, "start again: the game already started at line " +
                                      std::to_string(start_line));
            }
            start_line = line;
        } else if (rule.needs_start && start_line == 0) {
            return fail(line, std::string(words[0]) + " before start");
        }
        state_allowed = next.kind == timeline_kind::end;
        if (next.kind == timeline_kind::end) {
            end_line = line;
        }
        if (next.kind == timeline_kind::state) {
            result.state = std::string(json);
        }
        result.commands.push_back(next);
    }
    if (start_line == 0) {
        // Reported at the last line, where the reading stopped (line 1 for an empty timeline).
        return fail(std::max(line, 1), "the timeline ends without start");
    }
    return result;
}

timeline read_timeline_file(const std::string &path, const std::string &shown) {
    const bool standard_input = path == "-";
    const std::string name = !shown.empty() ? shown : standard_input ? "standard input" : path;
    const int fd = standard_input ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return file_error("cannot open " + name + ": " + std::strerror(errno));
    }
    descriptor_source source(fd);
    std::istream in(&source);
    timeline result = timeline_parse(in);
    if (!standard_input) {
        ::close(fd);
    }
    // What was read before the error may look whole: it is not the file.
    if (source.error() != 0) {
        return file_error("cannot read " + name + ": " + std::strerror(source.error()));
    }
    return result;
}

void timeline_write(std::string &out, const timeline_command &command) {
    // The recorder writes a line or two every pass: the line is made on the stack, then added
    // in one piece. The longest, a word and three numbers, takes under 48 characters.
    std::array<char, 64> line{};
    char *at = line.data();
    char *const end = line.data() + line.size();
    const auto put_text = [&at](const char *text) {
        while (*text != '\0') {
            *at++ = *text++;
        }
    };
    const command_rule &rule = rule_of(command.kind);
    put_text(rule.word);
    if (rule.form == argument_form::ending) {
        *at++ = ' ';
        put_text(timeline_ending_word(static_cast<timeline_ending>(command.numbers[0])));
    } else if (rule.form == argument_form::numbers) {
        // Trailing optional numbers that hold their default are left out, as a person would.
        int written = rule.required + rule.optional;
        while (written > rule.required &&
               command.numbers[written - 1] ==
                   rule.defaults[static_cast<std::size_t>(written - 1)]) {
            --written;
        }
        for (int i = 0; i < written; ++i) {
            *at++ = ' ';
            at = std::to_chars(at, end, command.numbers[i]).ptr;
        }
    }
    *at++ = '\n';
    out.append(line.data(), static_cast<std::size_t>(at - line.data()));
}

void timeline_write_state(std::string &out, const std::string &json) {
    out += "state ";
    out += json;
    out += '\n';
}

SDL_Event timeline_event(const timeline_command &command) {
    SDL_Event event{};
    const auto key = [&event, &command](Uint8 type) {
        event.type = type;
        event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = static_cast<SDLKey>(command.numbers[0]);
        event.key.keysym.mod = KMOD_NONE;
    };
    const auto button = [&event, &command](Uint8 type) {
        event.type = type;
        event.button.type = type;
        event.button.button = static_cast<Uint8>(command.numbers[0]);
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = static_cast<Uint16>(command.numbers[1]);
        event.button.y = static_cast<Uint16>(command.numbers[2]);
    };
    switch (command.kind) {
    case timeline_kind::keydown:
        key(SDL_KEYDOWN);
        break;
    case timeline_kind::keyup:
        key(SDL_KEYUP);
        break;
    case timeline_kind::mousedown:
        button(SDL_MOUSEBUTTONDOWN);
        break;
    case timeline_kind::mouseup:
        button(SDL_MOUSEBUTTONUP);
        break;
    case timeline_kind::closewindow:
        event.type = SDL_QUIT;
        break;
    case timeline_kind::active:
        event.type = SDL_ACTIVEEVENT;
        event.active.type = SDL_ACTIVEEVENT;
        event.active.gain = static_cast<Uint8>(command.numbers[0]);
        event.active.state = static_cast<Uint8>(command.numbers[1]);
        break;
    default:
        event.type = static_cast<Uint8>(command.numbers[0]);
        break;
    }
    return event;
}

timeline_command timeline_command_for(const SDL_Event &event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return {event.type == SDL_KEYDOWN ? timeline_kind::keydown : timeline_kind::keyup,
                0,
                {static_cast<std::uint32_t>(event.key.keysym.sym), 0, 0}};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return {event.type == SDL_MOUSEBUTTONDOWN ? timeline_kind::mousedown
                                                  : timeline_kind::mouseup,
                0,
                {event.button.button, event.button.x, event.button.y}};
    case SDL_QUIT:
        return {timeline_kind::closewindow, 0, {0, 0, 0}};
    case SDL_ACTIVEEVENT:
        return {timeline_kind::active, 0, {event.active.gain, event.active.state, 0}};
    default:
        return {timeline_kind::event, 0, {event.type, 0, 0}};
    }
}

const char *timeline_ending_word(timeline_ending ending) {
    const std::size_t index = static_cast<std::size_t>(ending);
    return index < kEndingWords.size() ? kEndingWords.at(index) : "failed";
}

timeline_ending timeline_ending_for(play_ending how) {
    switch (how) {
    case play_ending::escape:
        return timeline_ending::escape;
    case play_ending::window:
        return timeline_ending::window;
    case play_ending::lost:
        return timeline_ending::lost;
    case play_ending::none:
    case play_ending::failed:
        break;
    }
    return timeline_ending::failed;
}

play_ending timeline_play_ending(timeline_ending ending) {
    switch (ending) {
    case timeline_ending::escape:
        return play_ending::escape;
    case timeline_ending::window:
        return play_ending::window;
    case timeline_ending::lost:
        return play_ending::lost;
    case timeline_ending::failed:
        break;
    }
    return play_ending::failed;
}

} // namespace cirkulon
