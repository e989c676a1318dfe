// runner.cpp: play's start-up and passes, and the listeners told of each.
#include "play/runner.hpp"

#include "play/game_pass.hpp"
#include "rules/game.hpp"

namespace cirkulon {

namespace {

void tell_end(const runner &run, play_ending how) {
    for (const runner_listener &listener : run.listeners) {
        if (listener.play_ended != nullptr) {
            listener.play_ended(how);
        }
    }
    g_game->happenings = nullptr;
}

} // namespace

play_ending runner_start(runner &run) {
    // What the seam handed out before play (the title's, the last game's) is none of play's.
    platform_take_pass(run.input);
    run.happenings.clear();
    g_game->happenings = &run.happenings;
    const play_ending how = game_start();
    platform_take_pass(run.input);
    for (const runner_listener &listener : run.listeners) {
        if (listener.started != nullptr) {
            listener.started(run.input);
        }
    }
    if (how != play_ending::none) {
        tell_end(run, how);
    }
    return how;
}

play_ending runner_pass(runner &run) {
    run.happenings.clear();
    g_game->happenings = &run.happenings;
    for (const runner_listener &listener : run.listeners) {
        if (listener.pass_begins != nullptr) {
            listener.pass_begins();
        }
    }
    const play_ending how = game_update();
    platform_take_pass(run.input);
    for (const runner_listener &listener : run.listeners) {
        if (listener.pass_ended != nullptr) {
            listener.pass_ended(run.input, run.happenings);
        }
    }
    if (how != play_ending::none) {
        tell_end(run, how);
    }
    return how;
}

} // namespace cirkulon
