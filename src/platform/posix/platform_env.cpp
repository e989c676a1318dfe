// platform_env.cpp: the environment of both platforms, on POSIX calls: the process's variables
// and the C library's clock (a browser's are emscripten's: HOME is /home/web_user there). Where
// the program lies is each platform's own (program_directory.cpp).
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

std::int64_t platform_date_now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace cirkulon
