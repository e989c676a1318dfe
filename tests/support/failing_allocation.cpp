// failing_allocation.cpp: the nothrow operator new that the game's records are allocated with,
// able to fail on request.
#include "failing_allocation.hpp"

#include <new>

namespace {
int g_failing_allocation = 0;
} // namespace

void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
    if (g_failing_allocation > 0 && --g_failing_allocation == 0) {
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace cirkulon::testing {

void fail_nth_allocation(int n) {
    g_failing_allocation = n;
}

} // namespace cirkulon::testing
