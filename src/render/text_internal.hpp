// text_internal.hpp: the number-to-digits conversion of the counters, open to the tests.
#pragma once

#include <memory>

namespace cirkulon {

// The decimal digits of value, most significant first, with a leading '-' for a negative
// value (the remaining-bricks counter reaches -1), in storage of exactly that size plus the
// terminating NUL.
std::unique_ptr<char[]> text_int_to_string(int value);

} // namespace cirkulon
