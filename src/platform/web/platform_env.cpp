// platform_env.cpp: the environment in a browser: emscripten's variables (HOME is
// /home/web_user), the file system's root as the program's directory, and the page's clock.
#include "platform/platform_env.hpp"

#include <cstdlib>
#include <ctime>

namespace cirkulon {

std::optional<std::string> platform_env_get(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void platform_env_default(const char *name, const char *value) {
    setenv(name, value, 0);
}

std::string platform_program_directory() {
    return "/"; // where the page's data (the title pictures) lies
}

std::int64_t platform_date_now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace cirkulon
