// scripted_platform.cpp: the script's clock and queue as the seam's hooks.
#include "platform/scripted_platform.hpp"

namespace cirkulon {

scripted_platform g_scripted;

namespace {

// Queued runs come first, and the clock stands still meanwhile. A run of value 5 and count 3 gives
// 5 three times and is then dropped; a count must be at least 1. After that, now 100 with step 16
// gives 100, 116, 132.
std::uint32_t scripted_ticks() {
    ++g_scripted.readings;
    if (!g_scripted.queued.empty()) {
        scripted_reading_run &run = g_scripted.queued.front();
        // Copied out because pop_front destroys the run that the reference names.
        const std::uint32_t reading = run.value;
        if (--run.count == 0) {
            g_scripted.queued.pop_front();
        }
        return reading;
    }
    const std::uint32_t reading = g_scripted.now;
    g_scripted.now += g_scripted.step;
    return reading;
}

// With no event queued, *event is left as it was.
int scripted_poll_event(SDL_Event *event) {
    if (g_scripted.events.empty()) {
        return 0;
    }
    *event = g_scripted.events.front();
    g_scripted.events.pop_front();
    return 1;
}

} // namespace

void scripted_platform_reset() {
    g_scripted = scripted_platform{};
}

platform_hooks scripted_platform_hooks(void (*exit)(int status)) {
    return {scripted_ticks, scripted_poll_event, exit};
}

std::uint32_t scripted_next_reading() {
    return g_scripted.queued.empty() ? g_scripted.now : g_scripted.queued.front().value;
}

std::optional<std::uint32_t> scripted_queued_reading() {
    if (g_scripted.queued.empty()) {
        return std::nullopt;
    }
    return g_scripted.queued.front().value;
}

} // namespace cirkulon
