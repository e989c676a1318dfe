// text_file.cpp: files read and written whole, through the standard streams.
#include "text_file.hpp"

#include <fstream>
#include <sstream>

namespace cirkulon::testing {

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace cirkulon::testing
