// timeline.cpp: reading a timeline, every line checked before the first one runs, and writing one.
#include "record/timeline.hpp"

#include "platform/keys.hpp"
#include "platform/platform_files.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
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
    std::string_view word;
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
constexpr number_rule kKeySym{"SYM", 0, kKeys - 1};
constexpr number_rule kButton{"BUTTON", 0, std::numeric_limits<Uint8>::max()};
constexpr number_rule kMouseX{"X", 0, std::numeric_limits<Uint16>::max()};
constexpr number_rule kMouseY{"Y", 0, std::numeric_limits<Uint16>::max()};
constexpr number_rule kEventType{"TYPE", 0, kEventTypes - 1};
constexpr number_rule kGain{"GAIN", 0, std::numeric_limits<Uint8>::max()};
constexpr number_rule kAppState{"STATE", 0, std::numeric_limits<Uint8>::max()};
constexpr number_rule kClockValue{"V", 0, kClockMax};
constexpr number_rule kReadings{"N", 1, kClockMax};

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
std::optional<std::string> read_command(const std::vector<std::string_view> &words,
                                        std::int64_t line, timeline_command &out,
                                        std::string_view &json) {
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
// before it). False at the end of the text; too_long when the line goes on past the limit (the
// rest of it is passed over, unkept), whole when a newline ended it rather than the text's end.
bool read_line(std::istream &in, std::string &text, bool &too_long, bool &whole) {
    text.clear();
    too_long = false;
    whole = false;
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
            whole = true;
            break;
        }
        if (text.size() == kTimelineLineLimit) {
            too_long = true;
            continue;
        }
        text += static_cast<char>(c);
    }
    if (!text.empty() && text.back() == '\r' && !too_long) {
        text.pop_back();
    }
    return any;
}

// The bytes of a file descriptor for the readings of a timeline file. A read error ends the
// text and is kept here, where a file stream's buffer would throw it out of the middle of the
// reading.
class descriptor_source : public std::streambuf {
  public:
    explicit descriptor_source(int fd) : fd_(fd) {}

    int error() const { return error_; }

  protected:
    int_type underflow() override {
        if (error_ != 0) {
            return traits_type::eof();
        }
        const platform_read got = platform_read_some(fd_, buffer_.data(), buffer_.size());
        if (got.bytes == 0) {
            error_ = got.error;
            return traits_type::eof();
        }
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got.bytes);
        return traits_type::to_int_type(buffer_[0]);
    }

  private:
    int fd_;
    int error_ = 0;
    std::array<char, 64 * 1024> buffer_{};
};

// Text that cannot be read twice, a pipe's, held in memory in blocks, for the second reading.
// Blocks, not one string: a string that grows by doubling would hold up to three times the text.
class held_text : public std::streambuf {
  public:
    static constexpr std::size_t kBlockBytes = 1u << 20;

    // Takes the whole text of fd, at most limit bytes; false when there is more, or on a read
    // error (then in error).
    bool take(int fd, std::size_t limit, int &error) {
        for (;;) {
            if (blocks_.empty() || last_size_ == kBlockBytes) {
                if (blocks_.size() * kBlockBytes >= limit) {
                    char extra = 0;
                    const platform_read got = platform_read_some(fd, &extra, 1);
                    error = got.error;
                    return got.bytes == 0 && got.error == 0;
                }
                blocks_.push_back(std::make_unique<char[]>(kBlockBytes));
                last_size_ = 0;
            }
            const platform_read got =
                platform_read_some(fd, blocks_.back().get() + last_size_, kBlockBytes - last_size_);
            if (got.error != 0) {
                error = got.error;
                return false;
            }
            if (got.bytes == 0) {
                return true;
            }
            last_size_ += got.bytes;
        }
    }

    // Back to the start of the text.
    void rewind() {
        next_block_ = 0;
        setg(nullptr, nullptr, nullptr);
    }

  protected:
    int_type underflow() override {
        while (next_block_ < blocks_.size()) {
            char *block = blocks_[next_block_].get();
            const std::size_t size = next_block_ + 1 == blocks_.size() ? last_size_ : kBlockBytes;
            ++next_block_;
            if (size != 0) {
                setg(block, block, block + size);
                return traits_type::to_int_type(block[0]);
            }
        }
        return traits_type::eof();
    }

  private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t last_size_ = 0;
    std::size_t next_block_ = 0;
};

} // namespace

bool timeline_read(timeline_reader &reader, timeline_command &command,
                   std::optional<timeline_error> &error) {
    const auto fail = [&error](std::int64_t at, std::string message) {
        error = timeline_error{at, std::move(message)};
        return false;
    };
    bool too_long = false;
    bool whole = false;
    while (read_line(*reader.in, reader.text, too_long, whole)) {
        const std::int64_t line = ++reader.line;
        if (!whole && (reader.recorded || !reader.hand_written)) {
            // A recording's last line without its newline: the game was cut short writing it,
            // and the text ends at the line before.
            reader.torn_line = line;
            reader.line = line - 1;
            break;
        }
        if (too_long) {
            return fail(line, "longer than " + std::to_string(kTimelineLineLimit) + " characters");
        }
        const std::vector<std::string_view> words = split_words(reader.text);
        if (words.empty() || words[0].front() == '#') {
            reader.recorded =
                reader.recorded || reader.text.rfind(kTimelineRecordingHeader, 0) == 0;
            continue;
        }
        timeline_command next{};
        std::string_view json;
        if (auto fault = read_command(words, line, next, json)) {
            return fail(line, *fault);
        }
        const command_rule &rule = rule_of(next.kind);
        if (next.kind == timeline_kind::state && !reader.state_allowed) {
            return fail(line, reader.end_line == 0
                                  ? "state without end: it follows the end line"
                                  : "state again: the recording's end is at line " +
                                        std::to_string(reader.end_line));
        }
        if (reader.end_line != 0 && next.kind != timeline_kind::state) {
            return fail(line, std::string(words[0]) + " after the recording's end at line " +
                                  std::to_string(reader.end_line));
        }
        if (next.kind == timeline_kind::start) {
            if (reader.start_line != 0) {
                return fail(line, "start again: the game already started at line " +
                                      std::to_string(reader.start_line));
            }
            reader.start_line = line;
        } else if (rule.needs_start && reader.start_line == 0) {
            return fail(line, std::string(words[0]) + " before start");
        }
        reader.state_allowed = next.kind == timeline_kind::end;
        if (next.kind == timeline_kind::clock || next.kind == timeline_kind::dump) {
            reader.hand_written = true;
        }
        if (next.kind == timeline_kind::end) {
            reader.end_line = line;
        }
        if (next.kind == timeline_kind::state) {
            reader.state = std::string(json);
        }
        command = next;
        return true;
    }
    if (reader.start_line == 0) {
        // Reported at the last line, where the reading stopped (line 1 for an empty timeline).
        return fail(std::max<std::int64_t>(reader.line, 1), "the timeline ends without start");
    }
    return false;
}

timeline timeline_parse(std::istream &in) {
    timeline result;
    timeline_reader reader{};
    reader.in = &in;
    timeline_command command{};
    while (timeline_read(reader, command, result.error)) {
        result.commands.push_back(command);
    }
    if (result.error) {
        result.commands.clear();
        return result;
    }
    result.state = std::move(reader.state);
    result.torn_line = reader.torn_line;
    return result;
}

// The text of a timeline file as it is read: from the file itself, or from what was held.
struct timeline_file_reading {
    int fd = -1; // owned, but for standard input
    bool owns_fd = false;
    std::unique_ptr<descriptor_source> file;
    held_text held;
    bool is_held = false;
    std::istream in{nullptr};
    timeline_reader reader{};

    ~timeline_file_reading() {
        if (owns_fd) {
            platform_file_close(fd);
        }
    }

    // Starts a reading from the first line.
    void restart() {
        if (is_held) {
            held.rewind();
            in.rdbuf(&held);
        } else {
            file = std::make_unique<descriptor_source>(fd);
            in.rdbuf(file.get());
        }
        in.clear();
        reader = timeline_reader{};
        reader.in = &in;
    }

    int read_error() const { return is_held || !file ? 0 : file->error(); }
};

timeline_file::timeline_file() = default;
timeline_file::~timeline_file() = default;

namespace {

// Checks the text of the open descriptor (owned unless it is standard input) for the file.
std::optional<timeline_error> open_reading(std::unique_ptr<timeline_file_reading> reading,
                                           timeline_file &file) {
    // A file is read twice from its start; a pipe, a terminal or a device cannot be, so what it
    // gives is held.
    const bool seekable =
        platform_file_is_regular(reading->fd) && platform_file_rewind(reading->fd) == 0;
    if (!seekable) {
        int error = 0;
        if (!reading->held.take(reading->fd, kTimelineHeldLimit, error)) {
            return timeline_error{
                0, error != 0 ? "cannot read " + file.name + ": " + std::strerror(error)
                              : file.name + " holds more than " +
                                    std::to_string(kTimelineHeldLimit >> 20) +
                                    " MiB: give the timeline as a file, which is read twice"};
        }
        reading->is_held = true;
    }

    // The first reading checks every line and keeps only what the run needs to know ahead.
    reading->restart();
    std::optional<timeline_error> fault;
    timeline_command command{};
    while (timeline_read(reading->reader, command, fault)) {
    }
    if (reading->read_error() != 0) {
        return timeline_error{0, "cannot read " + file.name + ": " +
                                     std::strerror(reading->read_error())};
    }
    if (fault) {
        return fault;
    }
    file.end_line = reading->reader.end_line;
    file.hand_written = reading->reader.hand_written;
    file.torn_line = reading->reader.torn_line;
    file.state = std::move(reading->reader.state);
    if (const int why = reading->is_held ? 0 : platform_file_rewind(reading->fd); why != 0) {
        return timeline_error{0, "cannot read " + file.name + " again: " + std::strerror(why)};
    }
    reading->restart();
    file.reading = std::move(reading);
    return std::nullopt;
}

} // namespace

std::optional<timeline_error> timeline_open(const std::string &path, const std::string &shown,
                                            timeline_file &file) {
    const bool standard_input = path == "-";
    file = timeline_file{};
    file.name = !shown.empty() ? shown : standard_input ? "standard input" : path;
    auto reading = std::make_unique<timeline_file_reading>();
    const platform_opened opened =
        standard_input ? platform_opened{kPlatformStandardInput, 0} : platform_open_to_read(path);
    if (opened.fd < 0) {
        return timeline_error{0, "cannot open " + file.name + ": " + std::strerror(opened.error)};
    }
    reading->fd = opened.fd;
    reading->owns_fd = !standard_input;
    return open_reading(std::move(reading), file);
}

std::optional<timeline_error> timeline_open_descriptor(int fd, const std::string &shown,
                                                       timeline_file &file) {
    file = timeline_file{};
    file.name = shown;
    auto reading = std::make_unique<timeline_file_reading>();
    reading->fd = fd;
    reading->owns_fd = true;
    return open_reading(std::move(reading), file);
}

bool timeline_file_next(timeline_file &file, timeline_command &command,
                        std::optional<timeline_error> &error) {
    timeline_file_reading &reading = *file.reading;
    const bool taken = timeline_read(reading.reader, command, error);
    if (!taken && !error && reading.read_error() != 0) {
        error = timeline_error{0, "cannot read " + file.name + ": " +
                                      std::strerror(reading.read_error())};
    }
    return taken;
}

std::string timeline_error_text(const timeline_error &error, const char *program) {
    if (error.line == 0) {
        return std::string(program) + ": " + error.message;
    }
    return "line " + std::to_string(error.line) + ": " + error.message;
}

void timeline_write(std::string &out, const timeline_command &command) {
    // The recorder writes a line or two every pass: the line is made on the stack, then added
    // in one piece. The longest, a word and three numbers, takes under 48 characters.
    std::array<char, 64> line; // NOLINT(cppcoreguidelines-pro-type-member-init): written below
    char *at = line.data();
    char *const end = line.data() + line.size();
    const auto put_text = [&at](const char *text) {
        while (*text != '\0') {
            *at++ = *text++;
        }
    };
    const command_rule &rule = rule_of(command.kind);
    at = std::copy(rule.word.begin(), rule.word.end(), at);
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

void timeline_write_reads_and_passes(std::string &out, std::uint32_t value, std::uint32_t count,
                                     std::uint32_t passes) {
    constexpr std::string_view kReads = "reads ";
    constexpr std::string_view kPass = "pass";
    constexpr std::ptrdiff_t kDigits = 10; // the most that a 32-bit number takes
    std::array<char, 64> lines; // NOLINT(cppcoreguidelines-pro-type-member-init): written below
    const auto put_number = [](char *at, std::uint32_t number) {
        return std::to_chars(at, at + kDigits, number).ptr;
    };
    char *at = std::copy(kReads.begin(), kReads.end(), lines.data());
    at = put_number(at, value);
    if (count != 1) {
        *at++ = ' ';
        at = put_number(at, count);
    }
    *at++ = '\n';
    at = std::copy(kPass.begin(), kPass.end(), at);
    if (passes != 1) {
        *at++ = ' ';
        at = put_number(at, passes);
    }
    *at++ = '\n';
    out.append(lines.data(), static_cast<std::size_t>(at - lines.data()));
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
        event.key.state = type == kEventKeyDown ? kPressed : kReleased;
        event.key.keysym.sym = static_cast<SDLKey>(command.numbers[0]);
        event.key.keysym.mod = KMOD_NONE;
    };
    const auto button = [&event, &command](Uint8 type) {
        event.type = type;
        event.button.type = type;
        event.button.button = static_cast<Uint8>(command.numbers[0]);
        event.button.state = type == kEventButtonDown ? kPressed : kReleased;
        event.button.x = static_cast<Uint16>(command.numbers[1]);
        event.button.y = static_cast<Uint16>(command.numbers[2]);
    };
    switch (command.kind) {
    case timeline_kind::keydown:
        key(kEventKeyDown);
        break;
    case timeline_kind::keyup:
        key(kEventKeyUp);
        break;
    case timeline_kind::mousedown:
        button(kEventButtonDown);
        break;
    case timeline_kind::mouseup:
        button(kEventButtonUp);
        break;
    case timeline_kind::closewindow:
        event.type = kEventQuit;
        break;
    case timeline_kind::active:
        event.type = kEventActive;
        event.active.type = kEventActive;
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
    case kEventKeyDown:
    case kEventKeyUp:
        return {event.type == kEventKeyDown ? timeline_kind::keydown : timeline_kind::keyup,
                0,
                {static_cast<std::uint32_t>(event.key.keysym.sym), 0, 0}};
    case kEventButtonDown:
    case kEventButtonUp:
        return {event.type == kEventButtonDown ? timeline_kind::mousedown : timeline_kind::mouseup,
                0,
                {event.button.button, static_cast<std::uint32_t>(event.button.x),
                 static_cast<std::uint32_t>(event.button.y)}};
    case kEventQuit:
        return {timeline_kind::closewindow, 0, {0, 0, 0}};
    case kEventActive:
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
