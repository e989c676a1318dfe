// program_directory.cpp: where the browser's program lies: the root of emscripten's file system.
#include "platform/platform_env.hpp"

namespace cirkulon {

std::string platform_program_directory() {
    return "/"; // where the page's data (the title pictures) lies
}

} // namespace cirkulon
