// happenings.cpp: noting what happened in a pass, play's end among it, and the words that name
// it.
#include "rules/happenings.hpp"

#include "platform/keys.hpp"

namespace cirkulon {

namespace {

// Turns the happenings of a pass into one line of words, and makes two kinds of happening itself.
// happenings_line takes each entry's word from word_for and hands each finished run of equal words
// to put_run. Runs are compared as text, so entries that differ only in fields their word leaves
// out still merge. game_end adds play's end to the record's list, while happenings_mute_key only
// returns a value and leaves the noting to its caller.
const char *bonus_word(bonus_kind bonus) {
    switch (bonus) {
    case bonus_kind::transverser:
        return "transverser";
    case bonus_kind::speed:
        return "speed";
    case bonus_kind::inverser:
        return "inverser";
    case bonus_kind::bigger:
        return "bigger";
    case bonus_kind::smaller:
        return "smaller";
    }
    return "?";
}

// Zero points leave the bare name, so touches that counted and touches that did not never share a
// run.
std::string points_word(const char *name, std::int32_t points) {
    return points == 0 ? std::string(name) : std::string(name) + "+" + std::to_string(points);
}

std::string word_for(const happening &what) {
    switch (what.kind) {
    case happening_kind::brick_touched:
        return points_word("touch", what.points);
    case happening_kind::mother_counted:
        return points_word("mother", what.points);
    case happening_kind::paddle_bounce:
        return "paddle";
    case happening_kind::brick_bounce:
        return "bounce";
    case happening_kind::ball_lost:
        return "lost";
    case happening_kind::split:
        return "split:" + std::to_string(what.made) + "/" + std::to_string(what.refused);
    case happening_kind::bonus_taken:
        return std::string("bonus:") + bonus_word(what.bonus);
    case happening_kind::bonus_ended:
        return std::string("over:") + bonus_word(what.bonus);
    case happening_kind::paused:
        return "pause";
    case happening_kind::resumed:
        return "resume";
    case happening_kind::mute_pressed:
        return "mute";
    case happening_kind::mute_released:
        return "mute-up";
    case happening_kind::play_ended:
        return std::string("end:") + play_ending_word(what.ending);
    }
    return "?";
}

void put_run(std::string &line, const std::string &word, std::size_t count) {
    if (!line.empty()) {
        line += ' ';
    }
    line += word;
    if (count > 1) {
        line += '*' + std::to_string(count);
    }
}

} // namespace

void game_end(play_ending how) {
    // Stored apart from the note, which is dropped when the record has no list; physics_update
    // stops its step on this field.
    g_game->ending = how;
    happenings_note({.kind = happening_kind::play_ended, .ending = how});
}

std::optional<happening> happenings_mute_key(const SDL_Event &event) {
    // The type is tested first: the event is a union, and its key part holds only for key events.
    if ((event.type != kEventKeyDown && event.type != kEventKeyUp) ||
        event.key.keysym.sym != kKeyM) {
        return std::nullopt;
    }
    return happening{event.type == kEventKeyDown ? happening_kind::mute_pressed
                                                 : happening_kind::mute_released};
}

std::string happenings_line(const happening_list &list) {
    std::string line;
    std::string run_word;
    std::size_t run_count = 0;
    for (const happening &what : list) {
        std::string word = word_for(what);
        // A count of 0 means no run is open yet. Two touch+20 and then paddle give "touch+20*2
        // paddle".
        if (run_count != 0 && word == run_word) {
            ++run_count;
            continue;
        }
        if (run_count != 0) {
            put_run(line, run_word, run_count);
        }
        run_word = std::move(word);
        run_count = 1;
    }
    // The loop writes a run only when a different word follows, so the last run is still waiting
    // here.
    if (run_count != 0) {
        put_run(line, run_word, run_count);
    }
    return line.empty() ? "-" : line;
}

} // namespace cirkulon
