// ending.hpp: how play ends, as the pass that ends it reports it.
#pragma once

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

} // namespace cirkulon
