// text_file.hpp: files read and written whole, for the tests that look at what the game wrote.
#pragma once

#include <string>

namespace cirkulon::testing {

// The file's bytes, or nothing when it cannot be opened.
std::string read_file(const std::string &path);

// Writes the bytes in place of whatever the file held.
void write_file(const std::string &path, const std::string &text);

} // namespace cirkulon::testing
