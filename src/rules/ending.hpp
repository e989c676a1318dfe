// ending.hpp: how play ends, as the pass that ends it reports it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cirkulon {

enum class play_ending : std::uint8_t {
    none,   // play goes on
    escape, // Escape pressed
    window, // the window closed; SDL turns SIGTERM and SIGINT into the same event
    lost,   // the last ball lost
    failed, // play could not start: a record could not be made
};

// The process's exit status for play that ended so: 1 when it failed, otherwise 0.
constexpr int play_status(play_ending how) {
    return how == play_ending::failed ? 1 : 0;
}

// The words that name the endings, in a recording's end line and in the happenings' end,
// in the order of play_ending after none: escape, window, lost, failed.
constexpr std::array<const char *, 4> kEndingWords{"escape", "window", "lost", "failed"};

// The word of the ending; play that goes on, which has none, is named as failed.
constexpr const char *play_ending_word(play_ending how) {
    return how == play_ending::none ? kEndingWords[3]
                                    : kEndingWords[static_cast<std::size_t>(how) - 1];
}

} // namespace cirkulon
