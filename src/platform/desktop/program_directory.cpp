// program_directory.cpp: where the desktop's program lies: Linux's /proc/self/exe.
#include "platform/platform_env.hpp"

#include <unistd.h>

#include <climits>

namespace cirkulon {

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

} // namespace cirkulon
