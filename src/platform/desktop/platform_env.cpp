// platform_env.cpp: the environment of the desktop platform: the process's variables, Linux's
// /proc/self/exe, and the C library's clock.
#include "platform/platform_env.hpp"

#include <unistd.h>

#include <climits>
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
    char executable[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0) {
        return {};
    }
    std::string directory(executable, static_cast<std::size_t>(length));
    directory.erase(directory.rfind('/') + 1);
    return directory;
}

std::int64_t platform_date_now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace cirkulon
