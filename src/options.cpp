// options.cpp: reading the command line and the texts that explain it.
#include "options.hpp"

#include <array>
#include <cstdlib>
#include <string_view>

namespace cirkulon {

namespace {

enum class option_id { help, version, fullscreen, record, force, play };

struct option_rule {
    const char *long_name;
    char short_name; // 0: none
    bool takes_file;
    option_id id;
};

constexpr std::array<option_rule, 6> kOptions{{
    {"help", 'h', false, option_id::help},
    {"version", 0, false, option_id::version},
    {"fullscreen", 'f', false, option_id::fullscreen},
    {"record", 0, true, option_id::record},
    {"force", 0, false, option_id::force},
    {"play", 0, true, option_id::play},
}};

options_result failure(const std::string &reason) {
    return {options{}, "cirkulon: " + reason + " (" + options_usage() + ")"};
}

const option_rule *find_option(std::string_view word, std::string_view &attached,
                               bool &has_attached) {
    has_attached = false;
    if (word.size() == 2 && word[0] == '-' && word[1] != '-') {
        for (const option_rule &rule : kOptions) {
            if (rule.short_name == word[1]) {
                return &rule;
            }
        }
        return nullptr;
    }
    if (word.substr(0, 2) != "--") {
        return nullptr;
    }
    std::string_view name = word.substr(2);
    if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
        attached = name.substr(equals + 1);
        has_attached = true;
        name = name.substr(0, equals);
    }
    for (const option_rule &rule : kOptions) {
        if (name == rule.long_name) {
            return &rule;
        }
    }
    return nullptr;
}

} // namespace

options_result options_parse(int argc, const char *const argv[]) {
    options chosen;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        std::string_view attached;
        bool has_attached = false;
        const option_rule *rule = find_option(word, attached, has_attached);
        if (rule == nullptr) {
            return failure(word.empty() || word[0] != '-'
                               ? "unexpected argument '" + std::string(word) + "'"
                               : "unknown option '" + std::string(word) + "'");
        }
        std::string file;
        if (rule->takes_file) {
            if (has_attached) {
                file = std::string(attached);
            } else if (i + 1 < argc) {
                file = argv[++i];
            }
            if (file.empty()) {
                return failure(std::string("--") + rule->long_name + " needs a FILE");
            }
        } else if (has_attached) {
            return failure(std::string("--") + rule->long_name + " takes no value");
        }
        switch (rule->id) {
        case option_id::help:
            chosen.help = true;
            break;
        case option_id::version:
            chosen.version = true;
            break;
        case option_id::fullscreen:
            chosen.fullscreen = 1;
            break;
        case option_id::record:
            chosen.record_path = file;
            break;
        case option_id::force:
            chosen.force = true;
            break;
        case option_id::play:
            chosen.play_path = file;
            break;
        }
    }
    if (chosen.help || chosen.version) {
        return {chosen, std::nullopt};
    }
    if (!chosen.record_path.empty() && !chosen.play_path.empty()) {
        return failure("--record and --play do not go together");
    }
    if (chosen.force && chosen.record_path.empty()) {
        return failure("--force goes with --record");
    }
    return {chosen, std::nullopt};
}

std::string options_caller_path(const std::string &path) {
    const char *caller = std::getenv("CIRKULON_CALLER_DIR");
    if (path.empty() || path.front() == '/' || caller == nullptr || *caller == '\0') {
        return path;
    }
    return std::string(caller) + "/" + path;
}

std::string options_usage() {
    return "usage: cirkulon [-f|--fullscreen] [--record FILE [--force] | --play FILE] "
           "[-h|--help] [--version]";
}

std::string options_help() {
    return "Usage: cirkulon [OPTION]...\n"
           "A 3D brick-breaking game: keep the ball in play and knock every brick out of the\n"
           "round field. The red mother brick at the centre counts only once it stands alone.\n"
           "\n"
           "Options:\n"
           "  -f, --fullscreen  play in full screen, the title screen too\n"
           "      --record FILE record the game into FILE; an existing FILE is kept\n"
           "      --force       with --record: overwrite FILE if it exists\n"
           "      --play FILE   show a recorded game (no title screen); Esc stops it\n"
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
           "  Esc, or close the window   quit\n"
           "\n"
           "Each brick is worth 20 points. The game ends when the last ball is lost; it then\n"
           "prints the score.\n";
}

} // namespace cirkulon
