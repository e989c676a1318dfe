// platform_env.hpp: the environment below the platform line: its variables, the directory the
// running program lies in, and the date by the wall clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cirkulon {

// The variable's value; none when it is not set.
std::optional<std::string> platform_env_get(const char *name);

// Sets the variable to value, unless it is set already: the player's own choice stands.
void platform_env_default(const char *name, const char *value);

// The directory of the running program's file, with its last slash, where files installed beside
// it are found; empty when the platform cannot tell.
std::string platform_program_directory();

// Seconds since 1970-01-01 UTC by the wall clock, which the player may set anywhere: what the
// high scores date a game by. No rule of the game reads it.
std::int64_t platform_date_now();

} // namespace cirkulon
